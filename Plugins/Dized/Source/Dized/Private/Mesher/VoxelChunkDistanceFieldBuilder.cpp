/*
 * Fills a sparse distance field for one chunk from volume samples, terrain heights or both.
 * GetNumBricks first settles how many bricks the field has along each axis, and a result of zero
 * makes Build return null. Build then has the kernels write voxels into those bricks, the volume
 * pass before the height pass, and clears the bricks whose voxels are all alike. The finished
 * volume data is made from what remains.
 */
#include "Mesher/VoxelChunkDistanceFieldBuilder.h"

#include "DistanceFieldAtlas.h"
#include "Kernels/VoxelMesherDistanceFieldBuilderKernels.h"
#include "Messages/VoxelMessage.h"
#include "Render/VoxelSparseDistanceField.h"

#include <atomic>

// Bricks scale with whole blocks of 32 cells and stop at one brick per 8 cells. With 64 cells, 3
// bricks per chunk give 2 * 3 = 6, while 5 would give 10 and are cut to 8. Chunks under 32 cells
// get 0, which means no distance field.
int32 FVoxelChunkDistanceFieldBuilder::GetNumBricks(const int32 ChunkSize, const int32 BricksPerChunk)
{
	if (ChunkSize < 32 || BricksPerChunk <= 0)
	{
		return 0;
	}
	// In 64 bits: a saved count near the int32 limit must not wrap into a small one.
	const int64 Wanted = int64(ChunkSize / 32) * BricksPerChunk;
	const int32 Limit = ChunkSize / 8;
	if (Wanted <= Limit)
	{
		return int32(Wanted);
	}
	// Every chunk would ask again: say it once a run.
	static std::atomic<bool> bReported{false};
	if (!bReported.exchange(true))
	{
		FVoxelMessage::Report(
			EVoxelMessageSeverity::Warning,
			TEXT("MeshDistanceFieldBricksPerChunk {0} asks for {1} distance-field bricks per axis on chunks of {2} cells; using {3}"),
			FString::FromInt(BricksPerChunk),
			FString::Printf(TEXT("%lld"), Wanted),
			FString::FromInt(ChunkSize),
			FString::FromInt(Limit));
	}
	return Limit;
}

TSharedPtr<FDistanceFieldVolumeData> FVoxelChunkDistanceFieldBuilder::Build(
	const int32 LOD,
	const FInt64Vector& ChunkKey,
	const int32 VoxelSize,
	const int32 ChunkSize,
	const int32 DistanceFieldBricksPerChunk,
	const float DistanceFieldBias,
	const int32 SampleSize,
	const FVoxelChunkDistanceFieldInput& DistanceFieldInput)
{
	const int32 NumBricks = GetNumBricks(ChunkSize, DistanceFieldBricksPerChunk);
	// Levels past 60 would shift the cell step out of 64 bits; no world gets there.
	if (NumBricks <= 0 || LOD < 0 || LOD > 60)
	{
		return nullptr;
	}

	constexpr int32 BrickSize = DistanceField::BrickSize;
	constexpr int32 UniqueBrickSize = DistanceField::UniqueDataBrickSize;

	FVoxelSparseDistanceField Field;
	// The bounds are in cells of the chunk, whatever its level or voxel size; CellStep carries the
	// world scale separately.
	Field.Bounds = FBox(FVector(0), FVector(ChunkSize));
	if (!Field.Initialize(FIntVector(NumBricks)))
	{
		return nullptr;
	}
	FVoxelSparseDistanceFieldMip& Mip = Field.Mips[0];

	// Cells per texel: the chunk's width is spread over all unique texels of the axis but two.
	const float TexelSize = float(ChunkSize) / float(UniqueBrickSize * NumBricks - 2);
	const float CellStep = float(double(int64(1) << LOD) * VoxelSize);
	const float VolumeScale = Mip.LocalToVolumeScale;
	const float VolumeDistanceRange = float(Mip.DistanceFieldToVolumeScaleBias.X);
	const float VolumeDistanceMin = float(Mip.DistanceFieldToVolumeScaleBias.Y);

	if (DistanceFieldInput.bHasDistances)
	{
		const FVoxelIntBox& Range = DistanceFieldInput.DistancesRange;
		const FIntVector Size = Range.Size();
		// The kernel reads Size.X × Size.Y × Size.Z values: an input that holds fewer is not read.
		if (Size.X > 0 && Size.Y > 0 && Size.Z > 0 &&
			int64(Size.X) * Size.Y * Size.Z == DistanceFieldInput.Distances.Num())
		{
			for (int32 Z = 0; Z < NumBricks; Z++)
			{
				for (int32 Y = 0; Y < NumBricks; Y++)
				{
					for (int32 X = 0; X < NumBricks; X++)
					{
						const TSharedPtr<FVoxelSparseDistanceFieldBrick> Brick = Field.FindOrAddBrick(0, X, Y, Z);
						VoxelMesherDistanceFieldBuilder_ComputeVolumeDistanceFields(
							X, Y, Z,
							Size.X, Size.Y, Size.Z,
							Range.Min.X, Range.Min.Y, Range.Min.Z,
							CellStep,
							TexelSize,
							SampleSize,
							DistanceFieldInput.Distances.GetData(),
							DistanceFieldBias,
							VolumeScale,
							VolumeDistanceRange,
							VolumeDistanceMin,
							BrickSize,
							UniqueBrickSize,
							Brick->Voxels);
					}
				}
			}
		}
	}

	if (DistanceFieldInput.bHasHeights)
	{
		const FVoxelIntBox2D& Range = DistanceFieldInput.HeightsRange;
		const FIntPoint Size = Range.Max - Range.Min;
		if (Size.X > 0 && Size.Y > 0 &&
			int64(Size.X) * Size.Y == DistanceFieldInput.Heights.Num())
		{
			// World height of the first sample layer, one cell below the chunk, matching the
			// origin used for sampling. The subtraction is done on integers: key 64 at level 2
			// with voxel size 100 gives (64 - 4) * 100 = 6000.
			const float OriginZ = float(double(ChunkKey.Z - (int64(1) << LOD)) * VoxelSize);
			TArray<uint8*> Column;
			Column.SetNum(NumBricks);
			for (int32 Y = 0; Y < NumBricks; Y++)
			{
				for (int32 X = 0; X < NumBricks; X++)
				{
					for (int32 Z = 0; Z < NumBricks; Z++)
					{
						// A height affects the whole column, so the kernel gets all its bricks at
						// once. These raw pointers hold no reference: the field must keep the
						// bricks alive until the kernel returns.
						Column[Z] = Field.FindOrAddBrick(0, X, Y, Z)->Voxels;
					}
					VoxelMesherDistanceFieldBuilder_ComputeHeightDistanceFields(
						X, Y,
						Size.X, Size.Y,
						Range.Min.X, Range.Min.Y,
						CellStep,
						TexelSize,
						SampleSize,
						DistanceFieldInput.Heights.GetData(),
						DistanceFieldBias,
						VolumeScale,
						VolumeDistanceRange,
						VolumeDistanceMin,
						NumBricks,
						OriginZ,
						BrickSize,
						UniqueBrickSize,
						Column.GetData());
				}
			}
		}
	}

	// Uniform bricks (all empty space, or all inside) say nothing the indirection's default doesn't.
	for (TSharedPtr<FVoxelSparseDistanceFieldBrick>& Brick : Mip.Bricks)
	{
		if (!Brick)
		{
			continue;
		}
		const uint8 First = Brick->Voxels[0];
		bool bUniform = true;
		for (const uint8 Voxel : Brick->Voxels)
		{
			if (Voxel != First)
			{
				bUniform = false;
				break;
			}
		}
		if (bUniform)
		{
			// The loop variable is a reference, so this empties the slot in the mip itself and
			// must happen before the field is built.
			Brick.Reset();
		}
	}

	return Field.Build();
}
