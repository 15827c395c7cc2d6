/*
 * Checks how kernel entry points choose a variant through a cached level, one atomic per kernel
 * file, where -1 stands for not yet probed. The tests reset or overwrite these levels, call the
 * entries, and read back either the levels or the computed results. The levels are shared by the
 * whole process, so each test first creates an FRestoreLevels, which puts the old values back when
 * it ends. KernelFiles supplies the list that the resets, the calls and the restoring go through.
 */
#include "Kernels/VoxelHeightChunkTreeIteratorKernels.h"
#include "Kernels/VoxelHeightLayerKernels.h"
#include "Kernels/VoxelHeightmapStampKernels.h"
#include "Kernels/VoxelKernelDispatch.h"
#include "Kernels/VoxelMesherDistanceFieldBuilderKernels.h"
#include "Kernels/VoxelNode_SampleHeightmapKernels.h"
#include "Kernels/VoxelPointUtilitiesKernels.h"
#include "Kernels/VoxelSamplePreviousStampsNodesKernels.h"
#include "Kernels/VoxelShapeFunctionLibraryKernels.h"
#include "Kernels/VoxelSplineStampKernels.h"
#include "Kernels/VoxelStampUtilitiesKernels.h"
#include "Kernels/VoxelTextureFunctionLibraryColorKernels.h"
#include "Kernels/VoxelTextureFunctionLibraryKernels.h"
#include "Kernels/VoxelVolumeChunkTreeIteratorKernels.h"
#include "WorldKernelTestUtilities.h"

#include <functional>
#include <thread>

// These declarations let KernelFiles take the address of each level. A kernel file without an
// entry there is neither reset, checked nor restored by the tests.
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelHeightLayer)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelHeightmapStamp)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelMesherDistanceFieldBuilder)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelNode_SampleHeightmap)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelPointUtilities)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelSamplePreviousStampsNodes)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelShapeFunctionLibrary)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelSplineStamp)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelStampUtilities)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelTextureFunctionLibrary)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelTextureFunctionLibraryColor)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelHeightChunkTreeIterator)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelVolumeChunkTreeIterator)

using namespace VoxelKernels;

namespace
{
	// Each world kernel file, its cached level and a first call that touches no memory.
	struct FKernelFile
	{
		const char* Name;
		// Points at the live variable the entry points use, so a store here changes dispatch for
		// later calls anywhere in the process.
		std::atomic<int32>* Level;
		// Gets null pointers with zero counts or empty queries, so that only the choice of level
		// has an effect.
		std::function<void()> CallWithNothing;
	};

	// Builds a new list on each call, but in a fixed order, which FRestoreLevels relies on to
	// match saved values with files.
	std::vector<FKernelFile> KernelFiles()
	{
		// Static, so the lambdas can name these objects without a capture and still use them after
		// the return. Their initialisation is also thread-safe, which the racing test needs
		// because its threads call this function at the same time.
		static const FVoxelVolumeBulkQuery EmptyVolume{};
		static const FVoxelHeightBulkQuery EmptyHeight{};
		static const FVoxelHeightSparseQuery EmptySparse{};
		static const FVoxelHeightTransform HeightTransform{};
		static const FVoxelVolumeTransform VolumeTransform{};
		// The two iterator kernels write their record count even for an empty box, so they need a
		// real address. It is thread_local because racing threads would otherwise write the same
		// integer.
		return {
			{"VoxelHeightLayer", &VOXEL_KERNEL_FILE_LEVEL(VoxelHeightLayer), [] { VoxelHeightLayer_HeightToVolume_Dense(EmptyVolume, nullptr, 1.0f); }},
			{"VoxelHeightmapStamp", &VOXEL_KERNEL_FILE_LEVEL(VoxelHeightmapStamp), [] { VoxelHeightmapStamp_BlendMetadata(EmptySparse, nullptr, nullptr, nullptr); }},
			{"VoxelMesherDistanceFieldBuilder", &VOXEL_KERNEL_FILE_LEVEL(VoxelMesherDistanceFieldBuilder),
				[] { VoxelMesherDistanceFieldBuilder_ComputeVolumeDistanceFields(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, nullptr, 0, 1, 1, 0, 0, 7, nullptr); }},
			{"VoxelNode_SampleHeightmap", &VOXEL_KERNEL_FILE_LEVEL(VoxelNode_SampleHeightmap),
				[] { VoxelNode_SampleHeightmap_float(nullptr, nullptr, nullptr, 0, false, 1, 0, 1, 8, 8, nullptr); }},
			{"VoxelPointUtilities", &VOXEL_KERNEL_FILE_LEVEL(VoxelPointUtilities), [] { VoxelPointUtilities_PointIdToSeed(nullptr, 0, nullptr, 0); }},
			{"VoxelSamplePreviousStampsNodes", &VOXEL_KERNEL_FILE_LEVEL(VoxelSamplePreviousStampsNodes),
				[] { VoxelSamplePreviousStampsNodes_TransformDistances(VolumeTransform, nullptr, 0); }},
			{"VoxelShapeFunctionLibrary", &VOXEL_KERNEL_FILE_LEVEL(VoxelShapeFunctionLibrary),
				[] { VoxelShapeFunctionLibrary_MakeSphere({}, {}, nullptr, 0); }},
			{"VoxelSplineStamp", &VOXEL_KERNEL_FILE_LEVEL(VoxelSplineStamp), [] { VoxelSplineStamp_FindNearest2D(nullptr, nullptr, nullptr, 0, nullptr, 0); }},
			{"VoxelStampUtilities", &VOXEL_KERNEL_FILE_LEVEL(VoxelStampUtilities),
				[] { VoxelStampUtilities_ComputePositions_SparseHeight(EmptySparse, HeightTransform, nullptr, nullptr); }},
			{"VoxelTextureFunctionLibrary", &VOXEL_KERNEL_FILE_LEVEL(VoxelTextureFunctionLibrary),
				[] { VoxelTextureFunctionLibrary_SampleNearest_float(nullptr, nullptr, nullptr, nullptr, false, false, 0, 1, 1, 1); }},
			{"VoxelTextureFunctionLibraryColor", &VOXEL_KERNEL_FILE_LEVEL(VoxelTextureFunctionLibraryColor),
				[] { VoxelTextureFunctionLibrary_SampleNearest_Color(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, false, 0, false, 1, 1, 1); }},
			{"VoxelHeightChunkTreeIterator", &VOXEL_KERNEL_FILE_LEVEL(VoxelHeightChunkTreeIterator),
				[] { thread_local int32 Count; VoxelHeightChunkTreeIterator_CreateIterator_Bulk(EmptyHeight, HeightTransform, 0.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Count); }},
			{"VoxelVolumeChunkTreeIterator", &VOXEL_KERNEL_FILE_LEVEL(VoxelVolumeChunkTreeIterator),
				[] { thread_local int32 Count; VoxelVolumeChunkTreeIterator_CreateIterator_Bulk(EmptyVolume, VolumeTransform, 0.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Count); }},
		};
	}

	// Puts every file's level back as the test found it.
	struct FRestoreLevels
	{
		// Entry i belongs to entry i of KernelFiles.
		std::vector<int32> Saved;

		// Has to be constructed before the test's first store, or it would save the altered
		// levels.
		FRestoreLevels()
		{
			for (const FKernelFile& File : KernelFiles())
			{
				Saved.push_back(File.Level->load());
			}
		}

		// Also runs when a failed ASSERT returns from the test early.
		~FRestoreLevels()
		{
			const std::vector<FKernelFile> Files = KernelFiles();
			for (size_t Index = 0; Index < Files.size(); Index++)
			{
				Files[Index].Level->store(Saved[Index]);
			}
		}
	};
}

TEST(WorldKernelDispatchTest, EachFileProbesOnceForItself)
{
	FRestoreLevels Restore;
	const std::vector<FKernelFile> Files = KernelFiles();
	for (const FKernelFile& File : Files)
	{
		// All levels are cleared before the first call, since earlier tests may already have
		// caused a probe.
		File.Level->store(-1);
	}
	for (size_t Index = 0; Index < Files.size(); Index++)
	{
		// The first call of a file sets its level, the probe's classification, and no other file's.
		Files[Index].CallWithNothing();
		for (size_t Other = 0; Other < Files.size(); Other++)
		{
			// After the call for file Index, files 0 to Index hold the machine's level and the
			// later ones must still be -1. This catches both a missing probe and one that sets a
			// neighbour's level.
			EXPECT_EQ(Files[Other].Level->load(), Other <= Index ? GetMachineKernelLevel() : -1) << Files[Index].Name << " then " << Files[Other].Name;
		}
	}
	// A probed level is kept.
	Files[0].Level->store(LevelSse4);
	Files[0].CallWithNothing();
	EXPECT_EQ(Files[0].Level->load(), LevelSse4);
}

TEST(WorldKernelDispatchTest, RacingFirstCallsAgree)
{
	FRestoreLevels Restore;
	for (const FKernelFile& File : KernelFiles())
	{
		File.Level->store(-1);
	}
	constexpr int32 NumThreads = 8;
	std::atomic<int32> Ready{0};
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; Thread++)
	{
		Threads.emplace_back([&]
		{
			// Each thread counts itself in before it spins, so none gets past the loop until all
			// eight are running. That makes their first calls overlap as closely as possible.
			Ready.fetch_add(1);
			while (Ready.load() < NumThreads)
			{
			}
			for (const FKernelFile& File : KernelFiles())
			{
				File.CallWithNothing();
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		// The threads use Ready by reference and write the levels, so all must have finished
		// before the checks and before Ready goes out of scope.
		Thread.join();
	}
	for (const FKernelFile& File : KernelFiles())
	{
		EXPECT_EQ(File.Level->load(), GetMachineKernelLevel()) << File.Name;
	}
}

TEST(WorldKernelDispatchTest, EntryRunsTheVariantOfItsLevel)
{
	// The spline search rounds differently with and without fused multiply-adds: the entry's keys match
	// the variant its level selects, bit for bit.
	FRestoreLevels Restore;
	FSegment Segment{};
	Segment.Type = 2;
	Segment.EndPosition = {10.0f, 3.0f, 0.0f};
	Segment.StartTangent = {7.0f, 9.0f, 1.0f};
	Segment.EndTangent = {3.0f, -11.0f, 2.0f};
	std::mt19937 Random(67);
	const std::vector<float> X = RandomFloats(Random, 64, -5.0f, 15.0f);
	const std::vector<float> Y = RandomFloats(Random, 64, -5.0f, 15.0f);
	// Takes the entry or any variant, as they share one signature, and feeds each the same 64
	// points and single segment, so differing keys can only come from the function.
	const auto Run = [&](decltype(&VoxelSplineStamp_FindNearest2D) Function)
	{
		std::vector<float> Keys(64);
		Function(Keys.data(), X.data(), Y.data(), 64, &Segment, 1);
		return Keys;
	};
	struct FLevel
	{
		int32 Level;
		decltype(&VoxelSplineStamp_FindNearest2D) Variant;
	};
	// Several levels share a variant: 4, 5 and 6 run the avx2 one, 7 and 9 the avx512skx one.
	const FLevel Levels[] = {
		{2, VoxelSplineStamp_FindNearest2D_sse4}, {3, VoxelSplineStamp_FindNearest2D_avx}, {4, VoxelSplineStamp_FindNearest2D_avx2},
		{5, VoxelSplineStamp_FindNearest2D_avx2}, {6, VoxelSplineStamp_FindNearest2D_avx2}, {7, VoxelSplineStamp_FindNearest2D_avx512skx},
		{9, VoxelSplineStamp_FindNearest2D_avx512skx},
	};
	// The check only means something where the two roundings give different keys.
	if (GetMachineKernelLevel() >= LevelAvx2)
	{
		// Guarded by the machine level because calling the avx2 variant needs a processor that
		// supports it.
		ASSERT_NE(Run(VoxelSplineStamp_FindNearest2D_sse4), Run(VoxelSplineStamp_FindNearest2D_avx2));
	}
	for (const FLevel& Level : Levels)
	{
		// The lowest level that selects the same variant: 9 becomes 7, 5 and 6 become 4, and 2 and
		// 3 stay. A level 4 machine can therefore test levels 5 and 6 too, as they run nothing
		// beyond avx2, while 7 and 9 are skipped.
		const int32 MinLevel = Level.Level >= 7 ? 7 : Level.Level >= 4 ? 4 : Level.Level;
		if (MinLevel > GetMachineKernelLevel())
		{
			continue;
		}
		// With a level already stored, the entry dispatches on it instead of probing, even if it
		// is higher than the machine's own.
		VOXEL_KERNEL_FILE_LEVEL(VoxelSplineStamp).store(Level.Level);
		const std::vector<float> Entry = Run(VoxelSplineStamp_FindNearest2D);
		const std::vector<float> Variant = Run(Level.Variant);
		ExpectKernelArraysMatch(Entry.data(), Variant.data(), 64, 0, "Keys");
	}
}
