#include "Mesher/VoxelCellGenerator.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStamp.h"
#include "Containers/VoxelBitArray.h"
#include "Utilities/VoxelBitGridUtilities.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "Render/VoxelDebugDrawer.h"
#include "Startup/VoxelConsoleVariableHelper.h"
#include "HAL/IConsoleManager.h"

#include <atomic>
#include <emmintrin.h>
#include <cmath>

namespace
{
	std::atomic<float> GVoxelCellGeneratorTolerance = 0.1f;
	std::atomic<bool> GVoxelCellGeneratorPropagate = true;
	std::atomic<bool> GVoxelCellGeneratorCheckSigns = true;
	std::atomic<bool> GVoxelCellGeneratorDebug = false;

	FAutoConsoleVariableRef CVarCellGeneratorTolerance(TEXT("voxel.CellGenerator.Tolerance"), GVoxelCellGeneratorTolerance, TEXT("Used to make the cell generator be less aggressive in cell-skipping"));
	FAutoConsoleVariableRef CVarCellGeneratorPropagate(TEXT("voxel.CellGenerator.Propagate"), GVoxelCellGeneratorPropagate, TEXT("Add a 1-chunk wide border to cell checks"));
	FAutoConsoleVariableRef CVarCellGeneratorCheckSigns(TEXT("voxel.CellGenerator.CheckSigns"), GVoxelCellGeneratorCheckSigns, TEXT("Force mesh if chunk changes sign"));
	FAutoConsoleVariableRef CVarCellGeneratorDebug(TEXT("voxel.CellGenerator.Debug"), GVoxelCellGeneratorDebug, TEXT("If true will draw debug points"));

	// Meshes made with other settings are stale: everything is meshed again when one changes.
	[[maybe_unused]] const bool GCellGeneratorVariablesWatched = (FVoxelConsoleVariableHelper::Register([]
	{
		static float LastTolerance = 0.1f;
		static bool bLastPropagate = true;
		static bool bLastCheckSigns = true;
		static bool bLastDebug = false;
		const float Tolerance = GVoxelCellGeneratorTolerance.load(std::memory_order_relaxed);
		const bool bPropagate = GVoxelCellGeneratorPropagate.load(std::memory_order_relaxed);
		const bool bCheckSigns = GVoxelCellGeneratorCheckSigns.load(std::memory_order_relaxed);
		const bool bDebug = GVoxelCellGeneratorDebug.load(std::memory_order_relaxed);
		if (Tolerance != LastTolerance || bPropagate != bLastPropagate || bCheckSigns != bLastCheckSigns || bDebug != bLastDebug)
		{
			LastTolerance = Tolerance;
			bLastPropagate = bPropagate;
			bLastCheckSigns = bCheckSigns;
			bLastDebug = bDebug;
			FVoxelUtilities::BroadcastRefreshAll();
		}
	}, TFunction<void()>()), true);

	bool IsInside(const float Value)
	{
		return Value < 0.f;
	}

	// Sample indices [Min, Max) of one axis from a world extent relative to the grid origin. The
	// clamping happens in double: a stamp that reaches far (or infinitely far) out of the grid would
	// otherwise overflow the conversion to int32 and leave the range empty.
	void ToSampleRange(const double Lo, const double Hi, const int32 Size, int32& OutMin, int32& OutMax)
	{
		if (!(Lo <= Hi) || Size <= 0)
		{
			OutMin = 0;
			OutMax = 0;
			return;
		}
		const double Min = FMath::Clamp(std::floor(Lo), 0.0, double(Size));
		const double Max = FMath::Clamp(std::ceil(Hi) + 1.0, 0.0, double(Size));
		OutMin = int32(Min);
		OutMax = int32(Max);
	}

	void ToExtent(const double Min, const double Max, const double Origin, const float Step, double& OutLo, double& OutHi)
	{
		const double A = (Min - Origin) / Step;
		const double B = (Max - Origin) / Step;
		OutLo = FMath::Min(A, B);
		OutHi = FMath::Max(A, B);
	}

	int32 FloorDiv4(const int32 Value)
	{
		return Value >= 0 ? Value / 4 : -((-Value + 3) / 4);
	}

	int32 CeilDiv4(const int32 Value)
	{
		return -FloorDiv4(-Value);
	}

	FLinearColor GetBlockColor(const int32 LOD, const bool bMarked)
	{
		static const FLinearColor Marked[] = {
			{1.0f, 0.0f, 0.0f}, {1.0f, 0.3f, 0.0f}, {1.0f, 0.5f, 0.0f}, {1.0f, 0.7f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.9f, 0.9f, 0.3f},
			{0.8f, 0.8f, 0.5f}, {0.7f, 0.6f, 0.4f}, {0.6f, 0.4f, 0.3f}, {0.5f, 0.3f, 0.2f}, {0.4f, 0.2f, 0.1f}};
		static const FLinearColor Unmarked[] = {
			{0.0f, 1.0f, 0.0f}, {0.0f, 0.9f, 0.3f}, {0.0f, 0.8f, 0.5f}, {0.0f, 0.7f, 0.7f}, {0.0f, 0.6f, 0.9f}, {0.2f, 0.5f, 1.0f},
			{0.3f, 0.4f, 0.9f}, {0.4f, 0.3f, 0.8f}, {0.5f, 0.2f, 0.7f}, {0.4f, 0.1f, 0.6f}, {0.3f, 0.0f, 0.5f}};
		const int32 Index = FMath::Clamp(LOD, 0, 10);
		return bMarked ? Marked[Index] : Unmarked[Index];
	}
}

FVoxelCellGenerator::FVoxelCellGenerator(
	const int32 InLOD,
	const FVoxelLayers& InLayers,
	const FVoxelSurfaceTypeTable& InSurfaceTypeTable,
	const FVector3d& InOrigin,
	const FIntVector& InSize,
	const float InStep,
	const FVoxelWeakStackLayer& InLayer,
	const TSharedPtr<FVoxelCellGeneratorHeights>& InHeightsCache)
	: FVoxelDependencyCollector("CellGenerator")
	, LOD(InLOD)
	, Layers(InLayers)
	, SurfaceTypeTable(InSurfaceTypeTable)
	, Origin(InOrigin)
	, Size(InSize)
	, Step(InStep)
	, Layer(InLayer)
	, Bounds(
		InOrigin + FVector3d::Min(FVector3d(0), FVector3d(InSize) * double(InStep)),
		InOrigin + FVector3d::Max(FVector3d(0), FVector3d(InSize) * double(InStep)))
	, Query(InLOD, InLayers, InSurfaceTypeTable, *this)
	, HeightsCache(InHeightsCache)
{
	if (const TOptional<FVoxelWeakStackLayer> HeightLayer = Query.GetUnderlyingHeightLayer(Layer))
	{
		HeightRuntime = Layers.FindHeightLayer(*HeightLayer, *this);
	}
	if (Layer.Type == EVoxelLayerType::Volume)
	{
		VolumeRuntime = Layers.FindVolumeLayer(Layer, *this);
	}
}

FVoxelIntBox FVoxelCellGenerator::BoundsToSampleBox(const FVoxelBox& WorldBounds, const FVector3d& GridOrigin, const float GridStep, const FIntVector& GridSize)
{
	FVoxelIntBox Result;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		double Lo = 0;
		double Hi = 0;
		ToExtent(WorldBounds.Min[Axis], WorldBounds.Max[Axis], GridOrigin[Axis], GridStep, Lo, Hi);
		ToSampleRange(Lo, Hi, GridSize[Axis], Result.Min[Axis], Result.Max[Axis]);
	}
	return Result;
}

void FVoxelCellGenerator::Run(FVoxelDependencyCollector& OutDependencies, const FCallback Callback, void* Context, FVoxelChunkDistanceFieldInput* DistanceFieldOutput)
{
	bool bVolumePath = false;
	FVoxelIntBox VolumeBox;
	if (VolumeRuntime)
	{
		if (const TOptional<FVoxelBox> StampBounds = VolumeRuntime->GetStampBounds(Query, Bounds, uint8(EVoxelStampBehavior::AffectShape)))
		{
			VolumeBox = BoundsToSampleBox(*StampBounds, Origin, Step, Size);
			bVolumePath = VolumeBox.Min.X < VolumeBox.Max.X && VolumeBox.Min.Y < VolumeBox.Max.Y && VolumeBox.Min.Z < VolumeBox.Max.Z;
		}
	}

	if (bVolumePath)
	{
		RunHeights(&VolumeBox, Callback, Context, DistanceFieldOutput);
		RunVolume(VolumeBox, Callback, Context, DistanceFieldOutput);
	}
	else
	{
		RunHeights(nullptr, Callback, Context, DistanceFieldOutput);
	}

	OutDependencies.AddDependencies(*this);
}

void FVoxelCellGenerator::RunHeights(const FVoxelIntBox* VolumeBox, const FCallback Callback, void* Context, FVoxelChunkDistanceFieldInput* DistanceFieldOutput)
{
	if (VolumeRuntime && VolumeRuntime->IsBounded())
	{
		return;
	}
	if (!HeightRuntime || !HeightRuntime->IntersectsBounds(Query, Bounds, uint8(EVoxelStampBehavior::AffectShape), true))
	{
		return;
	}

	if (!HeightsCache)
	{
		const FVoxelBox2D Area(FVector2d(Bounds.Min.X, Bounds.Min.Y), FVector2d(Bounds.Max.X, Bounds.Max.Y));
		const TOptional<FVoxelBox2D> StampBounds = HeightRuntime->GetStampBounds(Query, Area, uint8(EVoxelStampBehavior::AffectShape));
		if (!StampBounds)
		{
			return;
		}

		const TSharedRef<FVoxelCellGeneratorHeights> Cache = MakeShared<FVoxelCellGeneratorHeights>();
		FVoxelIntBox2D Range;
		for (int32 Axis = 0; Axis < 2; Axis++)
		{
			double Lo = 0;
			double Hi = 0;
			ToExtent(StampBounds->Min[Axis], StampBounds->Max[Axis], Origin[Axis], Step, Lo, Hi);
			ToSampleRange(Lo, Hi, Size[Axis], Range.Min[Axis], Range.Max[Axis]);
		}
		if (!Range.IsValid())
		{
			Range = FVoxelIntBox2D();
		}
		Cache->Range = Range;

		const FIntPoint RangeSize = Range.Max - Range.Min;
		Cache->Heights.SetNumUninitialized(RangeSize.X * RangeSize.Y);
		FMemory::Memset(Cache->Heights.GetData(), 0xFF, Cache->Heights.Num() * sizeof(float));
		if (Cache->Heights.Num() > 0)
		{
			const FVoxelQuery CacheQuery(LOD, Layers, SurfaceTypeTable, Cache->DependencyCollector);
			const FVoxelHeightBulkQuery HeightQuery(CacheQuery, Cache->Heights, FVector2d(Origin.X, Origin.Y) + FVector2d(Range.Min) * double(Step), RangeSize, Step);
			HeightRuntime->QueryBulk(HeightQuery);
		}
		HeightsCache = Cache;
	}

	AddDependencies(HeightsCache->DependencyCollector);

	if (VolumeBox &&
		VolumeBox->Min == FIntVector(0) &&
		VolumeBox->Max == Size)
	{
		return;
	}

	const FVoxelCellGeneratorHeights& Cache = *HeightsCache;
	if (DistanceFieldOutput)
	{
		DistanceFieldOutput->Heights = Cache.Heights;
		DistanceFieldOutput->HeightsRange = Cache.Range;
		DistanceFieldOutput->bHasHeights = true;
	}

	const int32 SizeX = Cache.Range.Max.X - Cache.Range.Min.X;
	const int32 SizeY = Cache.Range.Max.Y - Cache.Range.Min.Y;
	for (int32 J = 0; J + 1 < SizeY; J++)
	{
		for (int32 I = 0; I + 1 < SizeX; I++)
		{
			const float Heights[4] = {
				Cache.Heights[I + J * SizeX],
				Cache.Heights[I + 1 + J * SizeX],
				Cache.Heights[I + (J + 1) * SizeX],
				Cache.Heights[I + 1 + (J + 1) * SizeX]};
			if (FMath::IsNaN(Heights[0]) || FMath::IsNaN(Heights[1]) || FMath::IsNaN(Heights[2]) || FMath::IsNaN(Heights[3]))
			{
				continue;
			}

			const float MinHeight = FMath::Min(FMath::Min(Heights[0], Heights[1]), FMath::Min(Heights[2], Heights[3]));
			const float MaxHeight = FMath::Max(FMath::Max(Heights[0], Heights[1]), FMath::Max(Heights[2], Heights[3]));
			const double Lo = (double(MinHeight) - Origin.Z) / Step;
			const double Hi = (double(MaxHeight) - Origin.Z) / Step;
			// In double for the same reason as the sample ranges: a far height must not overflow.
			const double FirstZ = FMath::Max(std::floor(Lo) - 1.0, 0.0);
			const double LastZ = FMath::Min(std::floor(Hi), double(Size.Z - 2));
			if (!(FirstZ <= LastZ))
			{
				continue;
			}

			const int32 CellX = I + Cache.Range.Min.X;
			const int32 CellY = J + Cache.Range.Min.Y;
			for (int32 Z = int32(FirstZ); Z <= int32(LastZ); Z++)
			{
				if (VolumeBox &&
					CellX >= VolumeBox->Min.X && CellX < VolumeBox->Max.X - 1 &&
					CellY >= VolumeBox->Min.Y && CellY < VolumeBox->Max.Y - 1 &&
					Z >= VolumeBox->Min.Z && Z < VolumeBox->Max.Z - 1)
				{
					continue;
				}

				float Values[8];
				int32 NumInside = 0;
				for (int32 Corner = 0; Corner < 8; Corner++)
				{
					const double CornerZ = Origin.Z + double(float(Z + (Corner >> 2)) * Step);
					Values[Corner] = float(CornerZ - double(Heights[Corner & 3]));
					NumInside += IsInside(Values[Corner]) ? 1 : 0;
				}
				if (NumInside == 0 || NumInside == 8)
				{
					continue;
				}
				Callback(Context, FIntVector(CellX, CellY, Z), Values);
			}
		}
	}
}

void FVoxelCellGenerator::RunVolume(const FVoxelIntBox& Box, const FCallback Callback, void* Context, FVoxelChunkDistanceFieldInput* DistanceFieldOutput)
{
	const FIntVector BlockMin(FloorDiv4(Box.Min.X) - 1, FloorDiv4(Box.Min.Y) - 1, FloorDiv4(Box.Min.Z) - 1);
	const FIntVector BlockMax(CeilDiv4(Box.Max.X) + 1, CeilDiv4(Box.Max.Y) + 1, CeilDiv4(Box.Max.Z) + 1);
	const FIntVector NumBlocks = BlockMax - BlockMin;
	const int32 NumProbes = NumBlocks.X * NumBlocks.Y * NumBlocks.Z;

	TArray<float> Probes;
	Probes.SetNumUninitialized(NumProbes);
	FMemory::Memset(Probes.GetData(), 0xFF, NumProbes * sizeof(float));
	{
		const FVector3d Start = Origin + (FVector3d(BlockMin) * 4.0 + 1.5) * double(Step);
		const FVoxelVolumeBulkQuery ProbeQuery(Query, Probes, Start, NumBlocks, 4.f * Step);
		VolumeRuntime->QueryBulk(ProbeQuery);
	}
	NumProbeQueries++;
	NumProbePoints += NumProbes;

	const auto BlockIndex = [&](const int32 X, const int32 Y, const int32 Z)
	{
		return X + NumBlocks.X * (Y + NumBlocks.Y * Z);
	};

	const float Tolerance = GVoxelCellGeneratorTolerance.load(std::memory_order_relaxed);
	const float Threshold = Step * 4.f * 0.8660254f * (1.f + Tolerance);

	// The block tests as byte grids: the 3 x 3 x 3 neighbourhoods (clamped to the grid) are
	// separable, one pass per axis.
	const auto Dilate = [&](TArray<uint8>& Bytes)
	{
		TArray<uint8> Pass;
		Pass.SetNumUninitialized(NumProbes);
		const int32 Strides[3] = {1, NumBlocks.X, NumBlocks.X * NumBlocks.Y};
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const uint8* In = Bytes.GetData();
			uint8* Out = Pass.GetData();
			const int32 Stride = Strides[Axis];
			for (int32 Z = 0; Z < NumBlocks.Z; Z++)
			{
				for (int32 Y = 0; Y < NumBlocks.Y; Y++)
				{
					for (int32 X = 0; X < NumBlocks.X; X++)
					{
						const int32 Index = BlockIndex(X, Y, Z);
						const int32 Coordinate = Axis == 0 ? X : Axis == 1 ? Y : Z;
						uint8 Value = In[Index];
						if (Coordinate > 0)
						{
							Value |= In[Index - Stride];
						}
						if (Coordinate + 1 < NumBlocks[Axis])
						{
							Value |= In[Index + Stride];
						}
						Out[Index] = Value;
					}
				}
			}
			Swap(Bytes, Pass);
		}
	};

	TArray<uint8> MarkBytes;
	MarkBytes.SetNumUninitialized(NumProbes);
	for (int32 Index = 0; Index < NumProbes; Index++)
	{
		// NaN compares false: never marked.
		MarkBytes[Index] = FMath::Abs(Probes[Index]) <= Threshold;
	}

	if (GVoxelCellGeneratorCheckSigns.load(std::memory_order_relaxed))
	{
		// A block changes sign when its neighbourhood holds a value on the other side: some
		// inside around an outside block, some outside around an inside one (NaN is outside).
		TArray<uint8> AnyInside;
		TArray<uint8> AnyOutside;
		AnyInside.SetNumUninitialized(NumProbes);
		AnyOutside.SetNumUninitialized(NumProbes);
		for (int32 Index = 0; Index < NumProbes; Index++)
		{
			AnyInside[Index] = IsInside(Probes[Index]);
			AnyOutside[Index] = !IsInside(Probes[Index]);
		}
		Dilate(AnyInside);
		Dilate(AnyOutside);
		for (int32 Index = 0; Index < NumProbes; Index++)
		{
			MarkBytes[Index] |= IsInside(Probes[Index]) ? AnyOutside[Index] : AnyInside[Index];
		}
	}

	if (GVoxelCellGeneratorPropagate.load(std::memory_order_relaxed))
	{
		Dilate(MarkBytes);
	}

	FVoxelBitArray Marks;
	Marks.ResizeTo(NumProbes);
	for (int32 Index = 0; Index < NumProbes; Index++)
	{
		Marks.Add(MarkBytes[Index] != 0);
	}

	const FIntVector BoxSize = Box.Max - Box.Min;
	const int32 NumDense = BoxSize.X * BoxSize.Y * BoxSize.Z;
	// Without a distance-field output the dense samples die with the run: a chunk-sized array is
	// kept per thread and reused, so that each chunk does not map and fault in fresh pages.
	// A query may run other work on this thread while it waits (a nested run then takes arrays
	// of its own).
	constexpr int32 MaxScratchSamples = 1 << 18;
	static thread_local TArray<float> ScratchDense;
	static thread_local TArray<uint8> ScratchFlags;
	static thread_local bool bScratchInUse = false;
	const bool bUseScratch = !bScratchInUse && NumDense <= MaxScratchSamples;
	const TGuardValue<bool> ScratchGuard(bScratchInUse, bScratchInUse || bUseScratch);
	TArray<float> OwnDense;
	TArray<float>& Dense = bUseScratch && !DistanceFieldOutput ? ScratchDense : OwnDense;
	Dense.SetNumUninitialized(NumDense, EAllowShrinking::No);
	FMemory::Memset(Dense.GetData(), 0xFF, NumDense * sizeof(float));

	if (!FVoxelUtilities::AllEqual(Marks, false))
	{
		const bool bDebug = GVoxelCellGeneratorDebug.load(std::memory_order_relaxed);
		if (bDebug)
		{
			FVoxelDebugDrawer Drawer(Layers.World);
			for (int32 Z = 0; Z < NumBlocks.Z; Z++)
			{
				for (int32 Y = 0; Y < NumBlocks.Y; Y++)
				{
					for (int32 X = 0; X < NumBlocks.X; X++)
					{
						const FVector3d Probe = Origin + (FVector3d(BlockMin + FIntVector(X, Y, Z)) * 4.0 + 1.5) * double(Step);
						Drawer.Color(GetBlockColor(LOD, Marks[BlockIndex(X, Y, Z)]));
						Drawer.DrawBox(FVoxelBox(Probe - 2.0 * Step, Probe + 2.0 * Step), FTransform::Identity);
						Drawer.DrawPoint(Probe, 10);
					}
				}
			}
		}

		VolumeMin = Box.Min;
		const TArray<FVoxelIntBox> BlockBoxes = FVoxelUtilities::MergeBitsIntoBoxes(Marks, NumBlocks);
		for (const FVoxelIntBox& BlockBox : BlockBoxes)
		{
			FVoxelIntBox SampleBox((BlockBox.Min + BlockMin) * 4, (BlockBox.Max + BlockMin) * 4);
			SampleBox.Min = SampleBox.Min.ComponentMax(Box.Min);
			SampleBox.Max = SampleBox.Max.ComponentMin(Box.Max);
			if (!(SampleBox.Min.X < SampleBox.Max.X && SampleBox.Min.Y < SampleBox.Max.Y && SampleBox.Min.Z < SampleBox.Max.Z))
			{
				continue;
			}

			if (bDebug)
			{
				FVoxelDebugDrawer Drawer(Layers.World);
				Drawer.Color(FLinearColor::MakeRandomColor());
				for (int32 Z = SampleBox.Min.Z; Z < SampleBox.Max.Z; Z++)
				{
					for (int32 Y = SampleBox.Min.Y; Y < SampleBox.Max.Y; Y++)
					{
						for (int32 X = SampleBox.Min.X; X < SampleBox.Max.X; X++)
						{
							Drawer.DrawPoint(Origin + FVector3d(X, Y, Z) * double(Step), 10);
						}
					}
				}
			}

			FVoxelVolumeBulkQuery DenseQuery(
				Query,
				Dense,
				Origin + FVector3d(Box.Min) * double(Step),
				FVoxelIntBox(SampleBox.Min - Box.Min, SampleBox.Max - Box.Min),
				Step,
				BoxSize.X,
				BoxSize.X * BoxSize.Y);
			DenseQuery.HeightProvider = {&FVoxelCellGenerator::CopyCachedHeights, this};
			VolumeRuntime->QueryBulk(DenseQuery);
			NumDensePoints += int64(SampleBox.Max.X - SampleBox.Min.X) * (SampleBox.Max.Y - SampleBox.Min.Y) * (SampleBox.Max.Z - SampleBox.Min.Z);
		}
	}

	const int32 StrideY = BoxSize.X;
	const int32 StrideZ = BoxSize.X * BoxSize.Y;
	const int32 Offsets[8] = {0, 1, StrideY, StrideY + 1, StrideZ, StrideZ + 1, StrideZ + StrideY, StrideZ + StrideY + 1};

	// Per cell, at its minimum corner's index: Any has bit 0 when some corner is inside; All has
	// bit 0 when every corner is inside and bit 1 when every corner is valid. Reduced along X, Y
	// and Z in memory order, eight bytes at a time, so that the visit below reads one byte per
	// cell instead of eight scattered values.
	TArray<uint8> OwnFlags;
	TArray<uint8>& Flags = bUseScratch ? ScratchFlags : OwnFlags;
	Flags.SetNumUninitialized(2 * NumDense + 8, EAllowShrinking::No);
	uint8* __restrict Any = Flags.GetData();
	uint8* __restrict All = Any + NumDense;
	FMemory::Memzero(All + NumDense, 8);
	{
		const float* __restrict Values = Dense.GetData();
		int32 Index = 0;
		// Four samples a step: the two compares give whole-lane masks, narrowed to one byte each.
		const __m128 Zero = _mm_setzero_ps();
		const __m128i One = _mm_set1_epi32(1);
		const __m128i Two = _mm_set1_epi32(2);
		for (; Index + 4 <= NumDense; Index += 4)
		{
			const __m128 Value = _mm_loadu_ps(Values + Index);
			const __m128i Inside = _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(Value, Zero)), One);
			const __m128i Valid = _mm_and_si128(_mm_castps_si128(_mm_cmpeq_ps(Value, Value)), Two);
			const __m128i InsideBytes = _mm_packus_epi16(_mm_packs_epi32(Inside, Inside), _mm_setzero_si128());
			const __m128i AllBytes = _mm_packus_epi16(_mm_packs_epi32(_mm_or_si128(Inside, Valid), _mm_setzero_si128()), _mm_setzero_si128());
			const int32 AnyWord = _mm_cvtsi128_si32(InsideBytes);
			const int32 AllWord = _mm_cvtsi128_si32(AllBytes);
			FMemory::Memcpy(Any + Index, &AnyWord, 4);
			FMemory::Memcpy(All + Index, &AllWord, 4);
		}
		for (; Index < NumDense; Index++)
		{
			const uint8 Inside = Values[Index] < 0.f;
			Any[Index] = Inside;
			All[Index] = Inside | (uint8(Values[Index] == Values[Index]) << 1);
		}
		for (const int32 Stride : {1, StrideY, StrideZ})
		{
			Index = 0;
			for (; Index + Stride + 8 <= NumDense; Index += 8)
			{
				uint64 AnyWord, AnyNext, AllWord, AllNext;
				FMemory::Memcpy(&AnyWord, Any + Index, 8);
				FMemory::Memcpy(&AnyNext, Any + Index + Stride, 8);
				FMemory::Memcpy(&AllWord, All + Index, 8);
				FMemory::Memcpy(&AllNext, All + Index + Stride, 8);
				AnyWord |= AnyNext;
				AllWord &= AllNext;
				FMemory::Memcpy(Any + Index, &AnyWord, 8);
				FMemory::Memcpy(All + Index, &AllWord, 8);
			}
			for (; Index + Stride < NumDense; Index++)
			{
				Any[Index] |= Any[Index + Stride];
				All[Index] &= All[Index + Stride];
			}
		}
	}

	// The surface cells in memory order (Z outermost), eight cells a word, then handed out by
	// column (X outermost, then Y) with Z ascending inside each column: a counting sort over the
	// columns keeps the memory order within one.
	if (BoxSize.X >= 2 && BoxSize.Y >= 2 && BoxSize.Z >= 2)
	{
		TArray<int32> SurfaceCells;
		SurfaceCells.Reserve(4096);
		TArray<int32> ColumnStarts;
		const int32 NumColumns = (BoxSize.X - 1) * (BoxSize.Y - 1);
		ColumnStarts.SetNumZeroed(NumColumns + 1);
		int32* Starts = ColumnStarts.GetData();
		const auto ColumnOf = [&](const int32 X, const int32 Y)
		{
			return X * (BoxSize.Y - 1) + Y;
		};
		constexpr uint64 LowBits = 0x0101010101010101ull;
		for (int32 Z = 0; Z + 1 < BoxSize.Z; Z++)
		{
			for (int32 Y = 0; Y + 1 < BoxSize.Y; Y++)
			{
				const int32 Row = StrideY * Y + StrideZ * Z;
				for (int32 X = 0; X + 1 < BoxSize.X; X += 8)
				{
					// Whole words: the flags end with eight spare bytes. The bytes past the row's
					// last cell are masked off.
					const int32 Count = FMath::Min(8, BoxSize.X - 1 - X);
					const uint64 CountMask = Count == 8 ? ~uint64(0) : (uint64(1) << (8 * Count)) - 1;
					uint64 AnyWord;
					uint64 AllWord;
					FMemory::Memcpy(&AnyWord, Any + Row + X, 8);
					FMemory::Memcpy(&AllWord, All + Row + X, 8);
					// Some corner inside, every corner valid, not every corner inside.
					uint64 Surface = AnyWord & (AllWord >> 1) & ~AllWord & LowBits & CountMask;
					while (Surface)
					{
						const int32 Byte = int32(FMath::CountTrailingZeros64(Surface)) / 8;
						Surface &= Surface - 1;
						const int32 CellX = X + Byte;
						SurfaceCells.Add(CellX + StrideY * Y + StrideZ * Z);
						Starts[ColumnOf(CellX, Y) + 1]++;
					}
				}
			}
		}

		if (SurfaceCells.Num() > 0)
		{
			for (int32 Column = 0; Column < NumColumns; Column++)
			{
				Starts[Column + 1] += Starts[Column];
			}
			TArray<int32> Sorted;
			Sorted.SetNumUninitialized(SurfaceCells.Num());
			int32* SortedData = Sorted.GetData();
			for (const int32 Index : SurfaceCells)
			{
				const int32 X = Index % StrideY;
				const int32 Y = (Index / StrideY) % BoxSize.Y;
				SortedData[Starts[ColumnOf(X, Y)]++] = Index;
			}
			// A surface cell's corners lie in the box: it is below the box maximum on every axis.
			const float* DenseData = Dense.GetData();
			for (const int32 Index : Sorted)
			{
				const int32 X = Index % StrideY;
				const int32 Y = (Index / StrideY) % BoxSize.Y;
				const int32 Z = Index / StrideZ;
				float Values[8];
				for (int32 Corner = 0; Corner < 8; Corner++)
				{
					Values[Corner] = DenseData[Index + Offsets[Corner]];
				}
				Callback(Context, Box.Min + FIntVector(X, Y, Z), Values);
			}
		}
	}

	if (DistanceFieldOutput)
	{
		DistanceFieldOutput->Distances = MoveTemp(Dense);
		DistanceFieldOutput->DistancesRange = Box;
		DistanceFieldOutput->bHasDistances = true;
	}
}

bool FVoxelCellGenerator::CopyCachedHeights(const void* Context, const TArrayView<float> OutHeights, const FVoxelIntBox2D& RequestedRange)
{
	const FVoxelCellGenerator& Generator = *static_cast<const FVoxelCellGenerator*>(Context);
	if (!Generator.HeightsCache)
	{
		return false;
	}
	const FVoxelCellGeneratorHeights& Cache = *Generator.HeightsCache;
	const FIntPoint Offset(Generator.VolumeMin.X, Generator.VolumeMin.Y);
	const FVoxelIntBox2D Requested(RequestedRange.Min + Offset, RequestedRange.Max + Offset);
	const int32 RequestedSizeX = Requested.Max.X - Requested.Min.X;
	const int32 RequestedSizeY = Requested.Max.Y - Requested.Min.Y;
	if (RequestedSizeX <= 0 || RequestedSizeY <= 0 || OutHeights.Num() < RequestedSizeX * RequestedSizeY)
	{
		return true;
	}

	const bool bContained =
		Requested.Min.X >= Cache.Range.Min.X && Requested.Max.X <= Cache.Range.Max.X &&
		Requested.Min.Y >= Cache.Range.Min.Y && Requested.Max.Y <= Cache.Range.Max.Y;
	if (!bContained)
	{
		FMemory::Memset(OutHeights.GetData(), 0xFF, RequestedSizeX * RequestedSizeY * sizeof(float));
	}

	const int32 MinX = FMath::Max(Requested.Min.X, Cache.Range.Min.X);
	const int32 MaxX = FMath::Min(Requested.Max.X, Cache.Range.Max.X);
	const int32 MinY = FMath::Max(Requested.Min.Y, Cache.Range.Min.Y);
	const int32 MaxY = FMath::Min(Requested.Max.Y, Cache.Range.Max.Y);
	const int32 CacheSizeX = Cache.Range.Max.X - Cache.Range.Min.X;
	for (int32 Y = MinY; Y < MaxY && MinX < MaxX; Y++)
	{
		FMemory::Memcpy(
			&OutHeights[(MinX - Requested.Min.X) + (Y - Requested.Min.Y) * RequestedSizeX],
			&Cache.Heights[(MinX - Cache.Range.Min.X) + (Y - Cache.Range.Min.Y) * CacheSizeX],
			(MaxX - MinX) * sizeof(float));
	}
	return true;
}
