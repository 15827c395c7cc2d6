/*
 * Finds the cells of a sample grid that the surface crosses and hands each one, with its eight
 * corner values, to a callback. Run splits the grid: cells inside the sample box of the volume
 * stamps come from RunVolume, the others from RunHeights, which needs only one height per column.
 * RunVolume first probes blocks of 4 x 4 x 4 samples, marks those that may hold surface, samples
 * just these and then scans the result for cells. NaN means "no value" throughout, and a cell with
 * a NaN corner is dropped. The generator is its own dependency collector, and Run passes the
 * gathered dependencies on at the end.
 */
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
		// These must start equal to the defaults of the variables above, or the first call would
		// refresh everything with nothing changed.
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
		// Zero counts as outside, and so does NaN. FlagSamples has to keep the same rule, since
		// both decide what a surface cell is.
		return Value < 0.f;
	}

	// Sample indices [Min, Max) of one axis from a world extent relative to the grid origin. The
	// clamping happens in double: a stamp that reaches far (or infinitely far) out of the grid would
	// otherwise overflow the conversion to int32 and leave the range empty.
	void ToSampleRange(const double Lo, const double Hi, const int32 Size, int32& OutMin, int32& OutMax)
	{
		// Written as a negated comparison so that a NaN extent also ends up as an empty range.
		if (!(Lo <= Hi) || Size <= 0)
		{
			OutMin = 0;
			OutMax = 0;
			return;
		}
		// Rounded outwards, with one more on Max because it is exclusive: 2.3 to 5.1 in a grid of
		// 33 gives [2, 7), samples 2 to 6. An extent wholly past the grid, such as 40 to 50,
		// clamps to [33, 33) and is empty.
		const double Min = FMath::Clamp(std::floor(Lo), 0.0, double(Size));
		const double Max = FMath::Clamp(std::ceil(Hi) + 1.0, 0.0, double(Size));
		OutMin = int32(Min);
		OutMax = int32(Max);
	}

	void ToExtent(const double Min, const double Max, const double Origin, const float Step, double& OutLo, double& OutHi)
	{
		const double A = (Min - Origin) / Step;
		const double B = (Max - Origin) / Step;
		// A negative step swaps the two ends, so they are sorted again here.
		OutLo = FMath::Min(A, B);
		OutHi = FMath::Max(A, B);
	}

	int32 FloorDiv4(const int32 Value)
	{
		// Plain integer division rounds towards zero, which would put sample -1 in block 0. Here
		// -1 and -4 give -1, and -5 gives -(8 / 4) = -2.
		return Value >= 0 ? Value / 4 : -((-Value + 3) / 4);
	}

	int32 CeilDiv4(const int32 Value)
	{
		// Mirrors the floor: 33 becomes -FloorDiv4(-33) = 9, while 32 stays at 8.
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
		// Both tables hold eleven colours, so coarser LODs share the last one.
		const int32 Index = FMath::Clamp(LOD, 0, 10);
		return bMarked ? Marked[Index] : Unmarked[Index];
	}
}

// Resolves the runtimes the two passes read. Query is built with this object as its collector, so
// what the lookups and queries depend on is recorded here. A heights cache that is passed in is
// used as it stands: it must have been built for the same height layer, LOD, step and X/Y grid,
// because its range is in sample indices of this grid. With a null cache RunHeights builds one
// when it needs it.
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
	// A volume layer can have a height layer underneath, so both runtimes may be set; RunHeights
	// and RunVolume then share the grid.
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
		// Max is exclusive, and an axis without overlap comes out with Min equal to Max, which is
		// what Run tests for.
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
		// Only stamps that affect the shape can move the surface away from the heights, so the
		// volume pass is limited to their bounds. With no such stamp in reach the heights alone
		// describe the grid.
		if (const TOptional<FVoxelBox> StampBounds = VolumeRuntime->GetStampBounds(Query, Bounds, uint8(EVoxelStampBehavior::AffectShape)))
		{
			VolumeBox = BoundsToSampleBox(*StampBounds, Origin, Step, Size);
			bVolumePath = VolumeBox.Min.X < VolumeBox.Max.X && VolumeBox.Min.Y < VolumeBox.Max.Y && VolumeBox.Min.Z < VolumeBox.Max.Z;
		}
	}

	if (bVolumePath)
	{
		// Heights go first because they fill HeightsCache, which the volume queries of RunVolume
		// read back through CopyCachedHeights. The box is passed so that no cell is handed out by
		// both passes.
		RunHeights(&VolumeBox, Callback, Context, DistanceFieldOutput);
		RunVolume(VolumeBox, Callback, Context, DistanceFieldOutput);
	}
	else
	{
		RunHeights(nullptr, Callback, Context, DistanceFieldOutput);
	}

	// Reached even when no cell was found: an empty chunk still depends on the layers it looked at
	// and has to be built again when they change.
	OutDependencies.AddDependencies(*this);
}

bool FVoxelCellGenerator::CanSampleHeights() const
{
	// The height pass never looks at the bounds of the volume layer, so under a bounded layer it
	// would emit surface those bounds cut away. Such a layer leaves the cells to the volume pass.
	return HeightRuntime && !(VolumeRuntime && VolumeRuntime->IsBounded());
}

void FVoxelCellGenerator::RunHeights(const FVoxelIntBox* VolumeBox, const FCallback Callback, void* Context, FVoxelChunkDistanceFieldInput* DistanceFieldOutput)
{
	if (!CanSampleHeights() || !HeightRuntime->IntersectsBounds(Query, Bounds, uint8(EVoxelStampBehavior::AffectShape), true))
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

		// The cache covers only the samples the height stamps reach, not the whole grid, so every
		// index into Heights is relative to Range.Min.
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
		// All bits set is a NaN in every float, so a sample the query leaves alone reads as "no
		// height".
		FMemory::Memset(Cache->Heights.GetData(), 0xFF, Cache->Heights.Num() * sizeof(float));
		if (Cache->Heights.Num() > 0)
		{
			// The query records into the cache's own collector rather than into this generator.
			// That way the dependencies stay with the heights, and a generator that is given the
			// cache ready-made can still take them over.
			const FVoxelQuery CacheQuery(LOD, Layers, SurfaceTypeTable, Cache->DependencyCollector);
			const FVoxelHeightBulkQuery HeightQuery(CacheQuery, Cache->Heights, FVector2d(Origin.X, Origin.Y) + FVector2d(Range.Min) * double(Step), RangeSize, Step);
			HeightRuntime->QueryBulk(HeightQuery);
		}
		HeightsCache = Cache;
	}

	// Needed for a reused cache as well, and before the early return below, since the volume pass
	// reads these heights too.
	AddDependencies(HeightsCache->DependencyCollector);

	// The volume box fills the grid, so no cell is left for this pass. The test stands after the
	// cache has been filled because RunVolume still wants the heights.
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
			// A cell needs all four columns; one missing height leaves it without a usable corner.
			if (FMath::IsNaN(Heights[0]) || FMath::IsNaN(Heights[1]) || FMath::IsNaN(Heights[2]) || FMath::IsNaN(Heights[3]))
			{
				continue;
			}

			const float MinHeight = FMath::Min(FMath::Min(Heights[0], Heights[1]), FMath::Min(Heights[2], Heights[3]));
			const float MaxHeight = FMath::Max(FMath::Max(Heights[0], Heights[1]), FMath::Max(Heights[2], Heights[3]));
			// The heights in cells above the origin give the only Z range that can hold surface.
			// One extra cell is taken below because a corner exactly on the surface is outside: at
			// height 5.0 cell 4 has corners at -1 and 0 and is crossed, while cell 5 has 0 and 1
			// and is not.
			const double Lo = (double(MinHeight) - Origin.Z) / Step;
			const double Hi = (double(MaxHeight) - Origin.Z) / Step;
			// In double for the same reason as the sample ranges: a far height must not overflow.
			const double FirstZ = FMath::Max(std::floor(Lo) - 1.0, 0.0);
			// The last cell of a column is Size.Z - 2, as a cell also needs the sample above it.
			const double LastZ = FMath::Min(std::floor(Hi), double(Size.Z - 2));
			if (!(FirstZ <= LastZ))
			{
				continue;
			}

			const int32 CellX = I + Cache.Range.Min.X;
			const int32 CellY = J + Cache.Range.Min.Y;
			for (int32 Z = int32(FirstZ); Z <= int32(LastZ); Z++)
			{
				// A box of samples [Min, Max) holds whole cells only up to Max - 2. With samples 4
				// to 9 (Max 10) the volume pass emits cells 4 to 8; cell 9 needs sample 10 and so
				// belongs to this pass.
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
					// Bit 2 of Corner picks the upper layer and the low two bits the column, in
					// the order of Heights: corner 6 is the upper corner at X, Y + 1. The value is
					// the vertical distance to the height, negative below it.
					const double CornerZ = Origin.Z + double(float(Z + (Corner >> 2)) * Step);
					Values[Corner] = float(CornerZ - double(Heights[Corner & 3]));
					NumInside += IsInside(Values[Corner]) ? 1 : 0;
				}
				// The Z range covers all four columns together, so some cells in it can still lie
				// wholly on one side.
				if (NumInside == 0 || NumInside == 8)
				{
					continue;
				}
				Callback(Context, FIntVector(CellX, CellY, Z), Values);
			}
		}
	}
}

namespace
{
	// The block tests on bit rows along X, with one zero row of padding around the grid in Y
	// and Z: a 3 x 3 x 3 neighbourhood (clamped to the grid) is a shift along X and two row ORs.
	struct FBlockRows
	{
		FIntVector NumBlocks;
		// Each row of blocks starts on a fresh word: 11 blocks take one word, 70 take two.
		int32 WordsPerRow = 0;
		int32 RowStrideY = 0;
		int32 RowStrideZ = 0;
		int32 NumRowWords = 0;
		// The bits of a row's last word that stand for blocks. With 11 blocks it is 0x7FF; a
		// multiple of 64 needs its own case, because the shift formula would give 0 and wipe the
		// word.
		uint64 LastWordMask = 0;

		explicit FBlockRows(const FIntVector& InNumBlocks)
			: NumBlocks(InNumBlocks)
			, WordsPerRow((InNumBlocks.X + 63) / 64)
			, RowStrideY(WordsPerRow)
			, RowStrideZ((InNumBlocks.Y + 2) * WordsPerRow)
			, NumRowWords((InNumBlocks.Z + 2) * RowStrideZ)
			, LastWordMask(InNumBlocks.X % 64 == 0 ? ~uint64(0) : (uint64(1) << (InNumBlocks.X % 64)) - 1)
		{
		}

		int32 RowOf(const int32 Y, const int32 Z) const
		{
			// The added ones skip the padding, so -1 and NumBlocks are valid rows that read as
			// zero.
			return (Z + 1) * RowStrideZ + (Y + 1) * RowStrideY;
		}

		// Source and Target must be different arrays: a row written in place would be read again
		// as a neighbour of the next one and spread the bits further than one step.
		void OrNeighbourRows(const uint64* Source, uint64* Target, const int32 Stride) const
		{
			for (int32 Z = 0; Z < NumBlocks.Z; Z++)
			{
				for (int32 Y = 0; Y < NumBlocks.Y; Y++)
				{
					const int32 Row = RowOf(Y, Z);
					for (int32 Word = 0; Word < WordsPerRow; Word++)
					{
						Target[Row + Word] = Source[Row + Word - Stride] | Source[Row + Word] | Source[Row + Word + Stride];
					}
				}
			}
		}

		// Into Out, through Temp; only the grid's rows are written, so the padding stays zero.
		void Dilate(const uint64* In, uint64* Out, uint64* Temp) const
		{
			for (int32 Z = 0; Z < NumBlocks.Z; Z++)
			{
				for (int32 Y = 0; Y < NumBlocks.Y; Y++)
				{
					const int32 Row = RowOf(Y, Z);
					for (int32 Word = 0; Word < WordsPerRow; Word++)
					{
						// Shifting both ways adds the X neighbours inside the word. Bits 63 and 0
						// have their neighbour in another word: bit 63 of the word before lands in
						// bit 0, and bit 0 of the word after lands in bit 63.
						const uint64 Value = In[Row + Word];
						uint64 Result = Value | (Value << 1) | (Value >> 1);
						if (Word > 0)
						{
							Result |= In[Row + Word - 1] >> 63;
						}
						if (Word + 1 < WordsPerRow)
						{
							Result |= In[Row + Word + 1] << 63;
						}
						else
						{
							// A left shift can push a bit past the last block; the mask keeps the
							// unused bits of the row zero.
							Result &= LastWordMask;
						}
						Out[Row + Word] = Result;
					}
				}
			}
			// One axis at a time: Out, already widened along X, spreads along Y into Temp, and
			// Temp spreads along Z back into Out. A single set block thus grows to 3 x 3 x 3. Only
			// grid rows of Temp are rewritten, so it can be used again without clearing.
			OrNeighbourRows(Out, Temp, RowStrideY);
			OrNeighbourRows(Temp, Out, RowStrideZ);
		}
	};

	// The blocks whose probe is near the surface, those whose neighbourhood changes sign and (with
	// propagation) one ring around them, X fastest.
	FVoxelBitArray MarkBlocksNearSurface(const TArray<float>& Probes, const FIntVector& NumBlocks, const float Threshold)
	{
		const FBlockRows Rows(NumBlocks);
		const int32 NumRowWords = Rows.NumRowWords;
		TArray<uint64> RowWords;
		// Six arrays in one allocation, zeroed because the padding rows are read but never
		// written.
		RowWords.SetNumZeroed(6 * NumRowWords);
		uint64* MarkRows = RowWords.GetData();
		uint64* InsideRows = MarkRows + NumRowWords;
		uint64* OutsideRows = InsideRows + NumRowWords;
		uint64* AnyInsideRows = OutsideRows + NumRowWords;
		uint64* AnyOutsideRows = AnyInsideRows + NumRowWords;
		uint64* TempRows = AnyOutsideRows + NumRowWords;
		int32 Index = 0;
		for (int32 Z = 0; Z < NumBlocks.Z; Z++)
		{
			for (int32 Y = 0; Y < NumBlocks.Y; Y++)
			{
				const int32 Offset = Rows.RowOf(Y, Z);
				for (int32 X = 0; X < NumBlocks.X; X++, Index++)
				{
					const float Value = Probes[Index];
					const int32 Word = Offset + X / 64;
					const int32 Shift = X % 64;
					// NaN compares false: never near and never inside, so outside.
					MarkRows[Word] |= uint64(FMath::Abs(Value) <= Threshold) << Shift;
					// The inside and outside rows are not complements of each other: blocks beyond
					// the grid are in neither, so the grid's edge does not pass for a change of
					// sign.
					InsideRows[Word] |= uint64(IsInside(Value)) << Shift;
					OutsideRows[Word] |= uint64(!IsInside(Value)) << Shift;
				}
			}
		}

		if (GVoxelCellGeneratorCheckSigns.load(std::memory_order_relaxed))
		{
			// A block changes sign when its neighbourhood holds a value on the other side: some
			// inside around an outside block, some outside around an inside one (NaN is outside).
			Rows.Dilate(InsideRows, AnyInsideRows, TempRows);
			Rows.Dilate(OutsideRows, AnyOutsideRows, TempRows);
			for (int32 Word = 0; Word < NumRowWords; Word++)
			{
				// Catches surface the distance test misses, for instance where values are larger
				// than the true distance. With neighbouring probes at -500 and 900 and a threshold
				// of 381, neither is near, yet both are marked: each has the other side next to
				// it.
				MarkRows[Word] |= (InsideRows[Word] & AnyOutsideRows[Word]) | (OutsideRows[Word] & AnyInsideRows[Word]);
			}
		}
		if (GVoxelCellGeneratorPropagate.load(std::memory_order_relaxed))
		{
			// One ring around the marks as they stand, not a flood.
			Rows.Dilate(MarkRows, InsideRows, TempRows);
			// InsideRows is no longer needed and serves as the output, since Dilate cannot write
			// over its input. The ring matters for cells between blocks: a cell on a block's edge
			// has corners in the next block and would be dropped if that one were not sampled.
			MarkRows = InsideRows;
		}

		FVoxelBitArray Marks;
		Marks.ResizeTo(NumBlocks.X * NumBlocks.Y * NumBlocks.Z);
		for (int32 Z = 0; Z < NumBlocks.Z; Z++)
		{
			for (int32 Y = 0; Y < NumBlocks.Y; Y++)
			{
				const uint64* Row = MarkRows + Rows.RowOf(Y, Z);
				for (int32 X = 0; X < NumBlocks.X; X++)
				{
					Marks.Add(((Row[X / 64] >> (X % 64)) & 1) != 0);
				}
			}
		}
		return Marks;
	}

	// One flag byte per sample: bit 0 inside, bit 1 not inside, bit 2 NaN. A cell's flags are the
	// OR of its eight corners', so it holds surface exactly when they read 3: some corner inside,
	// some not, none NaN. Built sixteen samples a step, without a branch per sample.
	void FlagSamples(const float* __restrict Values, const int32 NumSamples, uint8* __restrict SampleFlags)
	{
		const __m128 Zero = _mm_setzero_ps();
		const __m128i One = _mm_set1_epi32(1);
		const __m128i Two = _mm_set1_epi32(2);
		const __m128i Four = _mm_set1_epi32(4);
		const auto MakeFlags = [&](const float* Samples)
		{
			const __m128 Value = _mm_loadu_ps(Samples);
			// Each comparison yields all ones or all zeros per lane, which the masks below turn
			// into a flag.
			const __m128i Inside = _mm_castps_si128(_mm_cmplt_ps(Value, Zero));
			const __m128i NaN = _mm_castps_si128(_mm_cmpunord_ps(Value, Value));
			// Inside 2 - 1 = 1, otherwise 2; NaN adds 4.
			return _mm_or_si128(_mm_sub_epi32(Two, _mm_and_si128(Inside, One)), _mm_and_si128(NaN, Four));
		};
		int32 Index = 0;
		for (; Index + 16 <= NumSamples; Index += 16)
		{
			// Two packing steps bring 32-bit lanes down to bytes in sample order; the flags are at
			// most 6, so the saturation of the packs never changes them.
			const __m128i Low = _mm_packs_epi32(MakeFlags(Values + Index), MakeFlags(Values + Index + 4));
			const __m128i High = _mm_packs_epi32(MakeFlags(Values + Index + 8), MakeFlags(Values + Index + 12));
			_mm_storeu_si128(reinterpret_cast<__m128i*>(SampleFlags + Index), _mm_packus_epi16(Low, High));
		}
		for (; Index < NumSamples; Index++)
		{
			const float Value = Values[Index];
			// The samples after the last full sixteen, with the same flags: -1 gives 1, 0 gives 2
			// and NaN gives 6.
			SampleFlags[Index] = uint8((Value < 0.f ? 1 : 2) | (Value != Value ? 4 : 0));
		}
	}

	// The surface cells of a box of samples, found in memory order (Z outermost), each setting its
	// bit in its column's Z mask; columns are X outermost, then Y, WordsPerColumn words each.
	// SampleFlags holds 15 readable bytes past the last sample.
	void FindSurfaceColumns(const uint8* __restrict SampleFlags, const FIntVector& BoxSize, const int32 WordsPerColumn, uint64* __restrict ColumnBits)
	{
		const int32 StrideY = BoxSize.X;
		const int32 StrideZ = BoxSize.X * BoxSize.Y;
		const int32 NumCellsX = BoxSize.X - 1;
		const int32 NumCellsY = BoxSize.Y - 1;
		const int32 NumCellsZ = BoxSize.Z - 1;
		const __m128i Seven = _mm_set1_epi8(7);
		const __m128i Three = _mm_set1_epi8(3);
		const auto Load = [](const uint8* Bytes)
		{
			return _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes));
		};
		for (int32 Z = 0; Z < NumCellsZ; Z++)
		{
			const uint64 Bit = uint64(1) << (Z % 64);
			const int32 Word = Z / 64;
			for (int32 Y = 0; Y < NumCellsY; Y++)
			{
				const uint8* Row = SampleFlags + StrideY * Y + StrideZ * Z;
				// Sixteen cells per step. The corners are unaligned loads shifted by one sample,
				// one row or one layer, so lane N holds the flags of cell X + N.
				for (int32 X = 0; X < NumCellsX; X += 16)
				{
					const uint8* Corner = Row + X;
					const __m128i Near = _mm_or_si128(
						_mm_or_si128(Load(Corner), Load(Corner + 1)),
						_mm_or_si128(Load(Corner + StrideY), Load(Corner + StrideY + 1)));
					const __m128i Far = _mm_or_si128(
						_mm_or_si128(Load(Corner + StrideZ), Load(Corner + StrideZ + 1)),
						_mm_or_si128(Load(Corner + StrideZ + StrideY), Load(Corner + StrideZ + StrideY + 1)));
					const __m128i Cell = _mm_and_si128(_mm_or_si128(Near, Far), Seven);
					// One bit per lane that reads exactly 3. A NaN corner adds 4, giving 6 or 7,
					// so its cell fails the comparison even when the other corners change sign.
					uint32 Surface = uint32(_mm_movemask_epi8(_mm_cmpeq_epi8(Cell, Three)));
					if (NumCellsX - X < 16)
					{
						// The lanes past the row's last cell.
						Surface &= (1u << (NumCellsX - X)) - 1;
					}
					while (Surface)
					{
						const int32 CellX = X + int32(FMath::CountTrailingZeros(Surface));
						// Clears the lowest set bit, so the loop runs once per surface cell.
						Surface &= Surface - 1;
						// The scan follows memory order, but cells must come out by column.
						// Setting one bit per cell gives that order without sorting: each column's
						// Z values can later be read from the low bit up.
						ColumnBits[(CellX * NumCellsY + Y) * WordsPerColumn + Word] |= Bit;
					}
				}
			}
		}
	}

	// Hands out the surface cells by column (X outermost, then Y) with Z ascending.
	void EmitSurfaceCells(const float* DenseData, const uint64* ColumnBits, const FVoxelIntBox& Box, const int32 WordsPerColumn, const FVoxelCellGenerator::FCallback Callback,
		void* Context)
	{
		const FIntVector BoxSize = Box.Max - Box.Min;
		const int32 StrideY = BoxSize.X;
		const int32 StrideZ = BoxSize.X * BoxSize.Y;
		const int32 NumCellsX = BoxSize.X - 1;
		const int32 NumCellsY = BoxSize.Y - 1;
		for (int32 X = 0; X < NumCellsX; X++)
		{
			for (int32 Y = 0; Y < NumCellsY; Y++)
			{
				const uint64* Column = ColumnBits + (X * NumCellsY + Y) * WordsPerColumn;
				for (int32 Word = 0; Word < WordsPerColumn; Word++)
				{
					uint64 Cells = Column[Word];
					while (Cells)
					{
						// Bit 1 of word 1 is Z = 65.
						const int32 Z = Word * 64 + int32(FMath::CountTrailingZeros64(Cells));
						Cells &= Cells - 1;
						const int32 Index = X + StrideY * Y + StrideZ * Z;
						const float* Corner = DenseData + Index;
						// The corner order is that of RunHeights, X fastest, then Y, then Z, so
						// the callback can treat the cells of both passes alike.
						const float Values[8] = {
							Corner[0], Corner[1], Corner[StrideY], Corner[StrideY + 1],
							Corner[StrideZ], Corner[StrideZ + 1], Corner[StrideZ + StrideY], Corner[StrideZ + StrideY + 1]};
						// Adding Box.Min turns indices of the box back into cells of the whole
						// grid.
						Callback(Context, Box.Min + FIntVector(X, Y, Z), Values);
					}
				}
			}
		}
	}
}

void FVoxelCellGenerator::QueryBlockProbes(const FIntVector& BlockMin, const FIntVector& NumBlocks, TArray<float>& OutProbes)
{
	const int32 NumProbes = NumBlocks.X * NumBlocks.Y * NumBlocks.Z;
	OutProbes.SetNumUninitialized(NumProbes);
	// Probes the query does not write stay NaN and count as outside and not near.
	FMemory::Memset(OutProbes.GetData(), 0xFF, NumProbes * sizeof(float));
	// Block 0 covers samples 0 to 3, whose middle is 1.5, and block 1 has its middle at 5.5. The
	// probes are therefore an even grid with a spacing of four steps.
	const FVector3d Start = Origin + (FVector3d(BlockMin) * 4.0 + 1.5) * double(Step);
	const FVoxelVolumeBulkQuery ProbeQuery(Query, OutProbes, Start, NumBlocks, 4.f * Step);
	VolumeRuntime->QueryBulk(ProbeQuery);
	NumProbeQueries++;
	NumProbePoints += NumProbes;
}

void FVoxelCellGenerator::DrawBlockMarks(const FIntVector& BlockMin, const FIntVector& NumBlocks, const FVoxelBitArray& Marks) const
{
	FVoxelDebugDrawer Drawer(Layers.World);
	for (int32 Z = 0; Z < NumBlocks.Z; Z++)
	{
		for (int32 Y = 0; Y < NumBlocks.Y; Y++)
		{
			for (int32 X = 0; X < NumBlocks.X; X++)
			{
				const FVector3d Probe = Origin + (FVector3d(BlockMin + FIntVector(X, Y, Z)) * 4.0 + 1.5) * double(Step);
				// The marks are indexed X fastest, as MarkBlocksNearSurface adds them.
				Drawer.Color(GetBlockColor(LOD, Marks[X + NumBlocks.X * (Y + NumBlocks.Y * Z)]));
				Drawer.DrawBox(FVoxelBox(Probe - 2.0 * Step, Probe + 2.0 * Step), FTransform::Identity);
				Drawer.DrawPoint(Probe, 10);
			}
		}
	}
}

void FVoxelCellGenerator::SampleMarkedBlocks(const FVoxelIntBox& Box, const FIntVector& BlockMin, const FIntVector& NumBlocks, FVoxelBitArray& Marks, const bool bDebug,
	TArray<float>& Dense)
{
	const FIntVector BoxSize = Box.Max - Box.Min;
	// Has to be set before the queries below: CopyCachedHeights uses it to turn their box-relative
	// range into grid indices.
	VolumeMin = Box.Min;
	// Merging marked blocks into boxes means fewer and larger queries than one per block.
	const TArray<FVoxelIntBox> BlockBoxes = FVoxelUtilities::MergeBitsIntoBoxes(Marks, NumBlocks);
	for (const FVoxelIntBox& BlockBox : BlockBoxes)
	{
		FVoxelIntBox SampleBox((BlockBox.Min + BlockMin) * 4, (BlockBox.Max + BlockMin) * 4);
		// Marks include the blocks around the box, so a block may stick out or miss it altogether:
		// block -1 covers samples -4 to -1 and is skipped when the box starts at 0.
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

		// Each query writes its part of the one dense array: the origin is that of the whole box,
		// the range is relative to it, and the strides are those of the full array rather than of
		// the sampled part.
		FVoxelVolumeBulkQuery DenseQuery(
			Query,
			Dense,
			Origin + FVector3d(Box.Min) * double(Step),
			FVoxelIntBox(SampleBox.Min - Box.Min, SampleBox.Max - Box.Min),
			Step,
			BoxSize.X,
			BoxSize.X * BoxSize.Y);
		// Lets the evaluation copy heights from RunHeights instead of computing them again. Only
		// the dense queries get this, as the probes do not lie on the samples the cache holds.
		DenseQuery.HeightProvider = {&FVoxelCellGenerator::CopyCachedHeights, this};
		VolumeRuntime->QueryBulk(DenseQuery);
		NumDensePoints += int64(SampleBox.Max.X - SampleBox.Min.X) * (SampleBox.Max.Y - SampleBox.Min.Y) * (SampleBox.Max.Z - SampleBox.Min.Z);
	}
}

void FVoxelCellGenerator::RunVolume(const FVoxelIntBox& Box, const FCallback Callback, void* Context, FVoxelChunkDistanceFieldInput* DistanceFieldOutput)
{
	// One block more on each side, so that blocks at the edge of the box have neighbours for the
	// sign test. A box of samples 0 to 32 (Max 33) gives blocks -1 to 9, which is 11 per axis.
	const FIntVector BlockMin(FloorDiv4(Box.Min.X) - 1, FloorDiv4(Box.Min.Y) - 1, FloorDiv4(Box.Min.Z) - 1);
	const FIntVector BlockMax(CeilDiv4(Box.Max.X) + 1, CeilDiv4(Box.Max.Y) + 1, CeilDiv4(Box.Max.Z) + 1);
	const FIntVector NumBlocks = BlockMax - BlockMin;
	TArray<float> Probes;
	QueryBlockProbes(BlockMin, NumBlocks, Probes);
	const float Tolerance = GVoxelCellGeneratorTolerance.load(std::memory_order_relaxed);
	// The distance from a block's middle to its corner is 4 steps times 0.8660254. If values are
	// true distances, a block with a larger one holds no surface. The tolerance widens this: a
	// step of 100 and 0.1 give 346.4 * 1.1 = 381.
	const float Threshold = Step * 4.f * 0.8660254f * (1.f + Tolerance);
	FVoxelBitArray Marks = MarkBlocksNearSurface(Probes, NumBlocks, Threshold);

	const FIntVector BoxSize = Box.Max - Box.Min;
	const int32 NumDense = BoxSize.X * BoxSize.Y * BoxSize.Z;
	// Without a distance-field output the dense samples die with the run: a chunk-sized array is
	// kept per thread and reused, so that each chunk does not map and fault in fresh pages.
	// A query may run other work on this thread while it waits (a nested run then takes arrays
	// of its own).
	constexpr int32 MaxScratchSamples = 1 << 18;
	static thread_local TArray<float> ScratchDense;
	static thread_local TArray<uint8> ScratchFlags;
	static thread_local TArray<uint64> ScratchColumns;
	static thread_local bool bScratchInUse = false;
	const bool bUseScratch = !bScratchInUse && NumDense <= MaxScratchSamples;
	// Set until the run ends, on every way out, so a nested run on this thread sees the arrays
	// taken. A run too large for them leaves the flag as it found it, and a nested one may then
	// use them.
	const TGuardValue<bool> ScratchGuard(bScratchInUse, bScratchInUse || bUseScratch);
	TArray<float> OwnDense;
	// With an output the samples are moved out at the end, so they need an array of their own;
	// otherwise the thread's array would be given away. The flags and columns never leave the run
	// and can use the scratch arrays in both cases.
	TArray<float>& Dense = bUseScratch && !DistanceFieldOutput ? ScratchDense : OwnDense;
	Dense.SetNumUninitialized(NumDense, EAllowShrinking::No);
	// A reused array still holds an earlier chunk's samples. Filling it with NaN clears them and
	// also makes the blocks that are not sampled below read as "no value", so no cell is found
	// there.
	FMemory::Memset(Dense.GetData(), 0xFF, NumDense * sizeof(float));

	// With no block marked there is nothing to sample; the array stays NaN and the scan below
	// finds no cell.
	if (!FVoxelUtilities::AllEqual(Marks, false))
	{
		const bool bDebug = GVoxelCellGeneratorDebug.load(std::memory_order_relaxed);
		if (bDebug)
		{
			DrawBlockMarks(BlockMin, NumBlocks, Marks);
		}
		SampleMarkedBlocks(Box, BlockMin, NumBlocks, Marks, bDebug, Dense);
	}

	// A cell needs two samples on each axis, so a thinner box has none.
	if (BoxSize.X >= 2 && BoxSize.Y >= 2 && BoxSize.Z >= 2)
	{
		// The cell pass reads sixteen bytes from every cell's corners: at most 15 past the last sample.
		constexpr int32 FlagPadding = 16;
		TArray<uint8> OwnFlags;
		TArray<uint8>& Flags = bUseScratch ? ScratchFlags : OwnFlags;
		Flags.SetNumUninitialized(NumDense + FlagPadding, EAllowShrinking::No);
		FlagSamples(Dense.GetData(), NumDense, Flags.GetData());
		// Zero flags in the padding add nothing to a cell, and a reused array could hold anything
		// there.
		FMemory::Memzero(Flags.GetData() + NumDense, FlagPadding);

		// One bit per cell along Z, rounded up: 66 samples make 65 cells and take two words.
		const int32 WordsPerColumn = (BoxSize.Z - 1 + 63) / 64;
		TArray<uint64> OwnColumns;
		TArray<uint64>& Columns = bUseScratch ? ScratchColumns : OwnColumns;
		Columns.SetNumUninitialized((BoxSize.X - 1) * (BoxSize.Y - 1) * WordsPerColumn, EAllowShrinking::No);
		// FindSurfaceColumns only sets bits, so the words have to start at zero.
		FMemory::Memzero(Columns.GetData(), Columns.Num() * sizeof(uint64));
		FindSurfaceColumns(Flags.GetData(), BoxSize, WordsPerColumn, Columns.GetData());
		EmitSurfaceCells(Dense.GetData(), Columns.GetData(), Box, WordsPerColumn, Callback, Context);
	}

	if (DistanceFieldOutput)
	{
		// Comes last because the scan above still reads Dense. The output may hold NaN wherever no
		// block was marked.
		DistanceFieldOutput->Distances = MoveTemp(Dense);
		DistanceFieldOutput->DistancesRange = Box;
		DistanceFieldOutput->bHasDistances = true;
	}
}

// The height provider of the dense queries, with the generator as Context. It fills OutHeights, X
// fastest, for a range relative to the volume box; false means there are no cached heights to
// give.
bool FVoxelCellGenerator::CopyCachedHeights(const void* Context, const TArrayView<float> OutHeights, const FVoxelIntBox2D& RequestedRange)
{
	const FVoxelCellGenerator& Generator = *static_cast<const FVoxelCellGenerator*>(Context);
	// Empty when RunHeights left before building a cache and none was passed in, for example
	// because no height stamp is in reach.
	if (!Generator.HeightsCache)
	{
		return false;
	}
	const FVoxelCellGeneratorHeights& Cache = *Generator.HeightsCache;
	// The cache's range counts from the grid origin, the request from the volume box: with the box
	// at X = 10, a request for 0 to 5 means samples 10 to 15.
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
		// Samples outside the cache have no height and must read as NaN. The fill is skipped when
		// the copy below will write every value.
		FMemory::Memset(OutHeights.GetData(), 0xFF, RequestedSizeX * RequestedSizeY * sizeof(float));
	}

	// Only the overlap is copied, row by row because the two arrays differ in width. With 10 to 15
	// requested and 12 to 20 cached, three floats go from column 0 of the cache to column 2 of the
	// output.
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
