/*
 * Samples the distances of a volume layer on a chunked grid and scatters at most one surface point
 * per grid cell. SampleDistances makes a coarse pass, then queues a background task for each chunk
 * that may be near the surface; its future has to complete before the grid is read. Point
 * generation lists the cell boxes of the sampled chunks, gathers each box into a flat block, finds
 * the cells whose corners change sign and places points in them. Randomness depends only on the
 * seed and the cell's corner position, not on the order of the chunks. Surface types and metadata
 * are sampled last, for all points in one batch.
 */
#include "Elements/VoxelPCGDistanceGrid.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Layers/VoxelLayers.h"
#include "Math/VoxelBox.h"
#include "Mesher/VoxelRegularCellTriangulation.h"
#include "Query/VoxelQuery.h"
#include "Stamps/VoxelStamp.h"
#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Tasks/VoxelTaskContext.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
	uint64 Fmix64(uint64 K)
	{
		K ^= K >> 33;
		K *= 0xFF51AFD7ED558CCDull;
		K ^= K >> 33;
		K *= 0xC4CEB9FE1A85EC53ull;
		K ^= K >> 33;
		return K;
	}

	// Hashing uses the exact bit pattern, so positions that differ only by rounding, or 0.0 and
	// -0.0, count as different.
	uint64 DoubleBits(const double Value)
	{
		uint64 Bits;
		std::memcpy(&Bits, &Value, sizeof(Bits));
		return Bits;
	}

	// One step of a linear congruential generator; the unsigned arithmetic wraps modulo 2^32 by
	// design.
	uint32 Advance(const uint32 State)
	{
		return State * 0x0BB38435u + 0x3619636Bu;
	}

	// The gradient of the trilinear interpolation of the corner values at local point L.
	FVector3f TrilinearGradient(const float (&D)[8], const FVector3f& L)
	{
		const auto Bilinear = [](const float V00, const float V10, const float V01, const float V11, const float U, const float V)
		{
			return FMath::Lerp(FMath::Lerp(V00, V10, U), FMath::Lerp(V01, V11, U), V);
		};
		// Corner index = x + 2 y + 4 z.
		const float X0 = Bilinear(D[0], D[2], D[4], D[6], L.Y, L.Z);
		const float X1 = Bilinear(D[1], D[3], D[5], D[7], L.Y, L.Z);
		const float Y0 = Bilinear(D[0], D[1], D[4], D[5], L.X, L.Z);
		const float Y1 = Bilinear(D[2], D[3], D[6], D[7], L.X, L.Z);
		const float Z0 = Bilinear(D[0], D[1], D[2], D[3], L.X, L.Y);
		const float Z1 = Bilinear(D[4], D[5], D[6], D[7], L.X, L.Y);
		// Each component is the difference between two opposite faces of the cell, so the result
		// is per cell, not per world unit. The caller normalizes it and uses only the direction.
		return FVector3f(X1 - X0, Y1 - Y0, Z1 - Z0);
	}
}

void FVoxelPCGDistanceGrid::SetNumChunks(const int32 Num)
{
	Chunks.SetNum(FMath::Max(Num, 0));
	Chunks.Shrink();
}

void FVoxelPCGDistanceGrid::SampleChunk(const int32 CX, const int32 CY, const int32 CZ, const FVoxelQuery& Query)
{
	FVoxelPCGDistanceChunk& Chunk = Chunks[CX + NumChunks.X * (CY + NumChunks.Y * CZ)];
	// The last chunk on an axis may be partial. With chunks of 16 and Size.X of 40, the chunk at
	// CX 2 gets 40 - 32 = 8 points. Each call writes only its own chunk, which is why chunks can
	// be sampled in parallel.
	Chunk.SizeX = FMath::Min(ChunkSize, Size.X - ChunkSize * CX);
	Chunk.SizeY = FMath::Min(ChunkSize, Size.Y - ChunkSize * CY);
	Chunk.SizeZ = FMath::Min(ChunkSize, Size.Z - ChunkSize * CZ);
	const FVector3d Start = Origin + double(VoxelSize) * double(ChunkSize) * FVector3d(CX, CY, CZ);
	Chunk.Distances = Query.SampleVolumeLayerBulk(Layer, Start, FIntVector(Chunk.SizeX, Chunk.SizeY, Chunk.SizeZ), VoxelSize);
}

float FVoxelPCGDistanceGrid::GetDistance(const int32 X, const int32 Y, const int32 Z) const
{
	const int32 CX = X / ChunkSize;
	const int32 CY = Y / ChunkSize;
	const int32 CZ = Z / ChunkSize;
	const FVoxelPCGDistanceChunk& Chunk = Chunks[CX + NumChunks.X * (CY + NumChunks.Y * CZ)];
	// A chunk without samples reads as NaN, which the point generation treats as no surface.
	if (Chunk.Distances.Num() == 0)
	{
		return std::numeric_limits<float>::quiet_NaN();
	}
	const int32 Local = (X - ChunkSize * CX) + Chunk.SizeX * ((Y - ChunkSize * CY) + Chunk.SizeY * (Z - ChunkSize * CZ));
	// A constant chunk stores fewer values than it has points; the index mask folds the local
	// index onto what is stored.
	return Chunk.Distances[Local & Chunk.Distances.GetIndexMask()];
}

FVoxelFuture FVoxelPCGDistanceGrid::SampleDistances(const float Tolerance)
{
	const std::atomic<bool>* CancelFlag = FVoxelTaskContext::GetCurrentCancelFlag();
	// Relaxed order is enough because the flag only asks for an early stop and no other data is
	// read on the strength of it. Without a flag the work is never cancelled.
	const auto IsCancelled = [CancelFlag] { return CancelFlag && CancelFlag->load(std::memory_order_relaxed); };
	if (IsCancelled())
	{
		return {};
	}

	const FVoxelQuery Query(LOD, *Layers, *SurfaceTypeTable, *DependencyCollector);
	const FVoxelBox Box(Origin, Origin + double(VoxelSize) * FVector3d(Size.X, Size.Y, Size.Z));
	// When no stamp that affects the shape meets the box, the chunk array is not allocated. On a
	// fresh grid, GenerateVolumeSurfacePoints then sees zero chunks and returns no points.
	if (!Query.IntersectsBounds(Layer, Box, uint8(EVoxelStampBehavior::AffectShape)))
	{
		return {};
	}

	NumChunks = FIntVector(
		FMath::DivideAndRoundUp(Size.X, ChunkSize),
		FMath::DivideAndRoundUp(Size.Y, ChunkSize),
		FMath::DivideAndRoundUp(Size.Z, ChunkSize));
	SetNumChunks(NumChunks.X * NumChunks.Y * NumChunks.Z);

	// Two coarse samples per chunk and axis, at the centres of its octants.
	const FIntVector CoarseSize = 2 * NumChunks;
	// Samples lie 8 voxels apart starting at 4, so along an axis chunk 0 is covered by those at 4
	// and 12 and chunk 1 by those at 20 and 28.
	const FVector3d CoarseStart = Origin + 4.0 * double(VoxelSize);
	const FVoxelFloatBuffer Coarse = Query.SampleVolumeLayerBulk(Layer, CoarseStart, CoarseSize, 8.f * VoxelSize);
	if (Coarse.Num() == 0)
	{
		return {};
	}

	// A surface point within a cell of a chunk lies at most the distance from an octant centre to
	// the far corner of a cell next to that octant: 5 cells along each axis, 5 sqrt(3) cells.
	const float Threshold = 5.f * VoxelSize * 1.7320508f * FMath::Max(Tolerance + 1.f, 1.f);

	TArray<FVoxelFuture> Futures;
	// The tasks capture this reference, which keeps the grid alive until the last one ends. The
	// grid must therefore already be owned by a shared reference.
	const TSharedRef<FVoxelPCGDistanceGrid> Self = AsShared();
	for (int32 CZ = 0; CZ < NumChunks.Z; CZ++)
	{
		for (int32 CY = 0; CY < NumChunks.Y; CY++)
		{
			for (int32 CX = 0; CX < NumChunks.X; CX++)
			{
				if (IsCancelled())
				{
					return {};
				}
				bool bNear = false;
				for (int32 Octant = 0; Octant < 8 && !bNear; Octant++)
				{
					// The low three bits of Octant select the x, y and z halves: octant 5 is
					// binary 101, the upper half on x and z. For CX = 3 that gives X = 7.
					const int32 X = 2 * CX + (Octant & 1);
					const int32 Y = 2 * CY + ((Octant >> 1) & 1);
					const int32 Z = 2 * CZ + ((Octant >> 2) & 1);
					const float Distance = Coarse[(X + CoarseSize.X * (Y + CoarseSize.Y * Z)) & Coarse.GetIndexMask()];
					// With a VoxelSize of 100 and a Tolerance of 0.5 the threshold is 5 * 100 *
					// 1.732 * 1.5, about 1299; a negative tolerance leaves it at 866. A NaN sample
					// does not make a chunk near, and one near octant is enough to sample the
					// whole chunk.
					bNear = !FMath::IsNaN(Distance) && FMath::Abs(Distance) < Threshold;
				}
				if (!bNear)
				{
					continue;
				}
				const FVoxelPromise Promise;
				Futures.Add(Promise.GetFuture());
				Dized::AsyncTask(EVoxelTaskThread::Background, [Self, CX, CY, CZ, Promise]
				{
					// Each task builds its own query, since the one above is a local that may be
					// gone by the time the task runs.
					const FVoxelQuery ChunkQuery(Self->LOD, *Self->Layers, *Self->SurfaceTypeTable, *Self->DependencyCollector);
					Self->SampleChunk(CX, CY, CZ, ChunkQuery);
					Promise.Set();
				});
			}
		}
	}
	return FVoxelFuture(TConstArrayView<FVoxelFuture>(Futures));
}

void FVoxelPCGUtilities::AddDefaultMetadataBuffers(const TConstArrayView<FVoxelMetadataRef> Metadatas, FVoxelPCGMetadataValues& Map, const int32 Num)
{
	for (const FVoxelMetadataRef& Metadata : Metadatas)
	{
		// Buffers already in the map are kept as they are, whatever their length; only missing
		// ones are created with Num values.
		if (!Map.Contains(Metadata))
		{
			Map.Add(Metadata, Metadata.MakeDefaultBuffer(Num));
		}
	}
}

uint64 FVoxelPCGUtilities::GetVolumeSeedHash(const uint32 Seed)
{
	// The seed's term is the same for every cell, so it is computed once and passed to
	// HashVolumeCell.
	return Fmix64(uint64(Seed) ^ 0xECAA0261ull);
}

uint32 FVoxelPCGUtilities::HashVolumeCell(const uint64 SeedHash, const FVector3d& Corner)
{
	// Each axis has its own constant. Otherwise swapping two coordinates would leave the hash
	// unchanged, and two equal coordinates would cancel out.
	return uint32(SeedHash
		^ Fmix64(DoubleBits(Corner.X) ^ 0x59D020E0ull)
		^ Fmix64(DoubleBits(Corner.Y) ^ 0xC6F63F5Full)
		^ Fmix64(DoubleBits(Corner.Z) ^ 0x341C5DDEull));
}

uint32 FVoxelPCGUtilities::GetVolumeCellHash(const uint32 Seed, const FVector3d& Corner)
{
	return HashVolumeCell(GetVolumeSeedHash(Seed), Corner);
}

float FVoxelPCGUtilities::GetVolumeCellFraction(const uint32 State)
{
	// The top 23 bits become the mantissa of a float in [1, 2), and subtracting 1 gives [0, 1).
	// State 0x80000000 gives the bits 0x3FC00000, which is 1.5, and so returns 0.5.
	const uint32 Bits = (State >> 9) | 0x3F800000u;
	float Value;
	std::memcpy(&Value, &Bits, sizeof(Value));
	return Value - 1.f;
}

void FVoxelPCGSurfacePointPages::Add(const FVoxelPCGSurfacePoint& Point)
{
	// True for the first point and whenever the last page is full. Pages are reserved at full
	// size, so adding points never moves those already stored.
	if (NumPoints % PageSize == 0)
	{
		Pages.Add(MakeUnique<TArray<FVoxelPCGSurfacePoint>>());
		Pages.Last()->Reserve(PageSize);
	}
	Pages.Last()->Add(Point);
	NumPoints++;
}

TArray<FVoxelPCGSurfacePoint> FVoxelPCGSurfacePointPages::ToArray() const
{
	TArray<FVoxelPCGSurfacePoint> Points;
	Points.Reserve(NumPoints);
	for (const TUniquePtr<TArray<FVoxelPCGSurfacePoint>>& Page : Pages)
	{
		Points.Append(*Page);
	}
	return Points;
}

TArray<FVoxelPCGCellBox> FVoxelPCGUtilities::GetVolumeCellBoxes(const FVoxelPCGDistanceGrid& Grid)
{
	constexpr int32 N = FVoxelPCGDistanceGrid::ChunkSize;
	TArray<FVoxelPCGCellBox> Boxes;
	for (int32 CZ = 0; CZ < Grid.NumChunks.Z; CZ++)
	{
		for (int32 CY = 0; CY < Grid.NumChunks.Y; CY++)
		{
			for (int32 CX = 0; CX < Grid.NumChunks.X; CX++)
			{
				const FVoxelPCGDistanceChunk& Chunk = Grid.Chunks[CX + Grid.NumChunks.X * (CY + Grid.NumChunks.Y * CZ)];
				if (Chunk.Distances.Num() == 0)
				{
					continue;
				}
				FVoxelPCGCellBox Box;
				Box.Chunk = FIntVector(CX, CY, CZ);
				Box.Min = FIntVector(N * CX, N * CY, N * CZ);
				// A cell needs the next point on each axis, so cells stop at Size - 1. With chunks
				// of 16 and Size.X of 40, chunk 0 has cells 0 to 15, the last one reading point 16
				// of its neighbour, and chunk 2 has only cells 32 to 38.
				Box.Max = FIntVector(
					FMath::Min(N * CX + Chunk.SizeX, Grid.Size.X - 1),
					FMath::Min(N * CY + Chunk.SizeY, Grid.Size.Y - 1),
					FMath::Min(N * CZ + Chunk.SizeZ, Grid.Size.Z - 1));
				// A last chunk that is one point thick starts no cells; its points serve only as
				// the border of the chunk before it.
				if (Box.Min.X < Box.Max.X && Box.Min.Y < Box.Max.Y && Box.Min.Z < Box.Max.Z)
				{
					Boxes.Add(Box);
				}
			}
		}
	}
	return Boxes;
}

void FVoxelPCGUtilities::GatherVolumeCellBox(const FVoxelPCGDistanceGrid& Grid, const FVoxelPCGCellBox& Box, TArray<float>& OutBlock)
{
	const FVoxelPCGDistanceChunk& Chunk = Grid.Chunks[Box.Chunk.X + Grid.NumChunks.X * (Box.Chunk.Y + Grid.NumChunks.Y * Box.Chunk.Z)];
	const FIntVector BlockSize = Box.GetBlockSize();
	// The allocation is kept from box to box. Leaving the values uninitialized is fine because the
	// loops below write every one of them.
	OutBlock.SetNumUninitialized(BlockSize.X * BlockSize.Y * BlockSize.Z, EAllowShrinking::No);
	for (int32 LZ = 0; LZ < BlockSize.Z; LZ++)
	{
		for (int32 LY = 0; LY < BlockSize.Y; LY++)
		{
			float* Row = OutBlock.GetData() + BlockSize.X * (LY + BlockSize.Y * LZ);
			// The row's chunk: this one, or the next on Y or Z for the border rows.
			const bool bNextY = LY >= Chunk.SizeY;
			const bool bNextZ = LZ >= Chunk.SizeZ;
			// A border row exists only where there is a next chunk, because boxes end at Size - 1,
			// so these indices stay in range. With 16 points on Y, LY 16 is read from row 0 of the
			// next chunk.
			const FVoxelPCGDistanceChunk& Source = Grid.Chunks[Box.Chunk.X + Grid.NumChunks.X * ((Box.Chunk.Y + bNextY) + Grid.NumChunks.Y * (Box.Chunk.Z + bNextZ))];
			int32 LX = 0;
			// Only a buffer with one value per point can be copied as a row. Others go through
			// GetDistance, which handles constant chunks and gives NaN for empty ones.
			if (Source.Distances.Num() == Source.SizeX * Source.SizeY * Source.SizeZ && Source.Distances.Num() > 0)
			{
				const int32 SourceY = bNextY ? 0 : LY;
				const int32 SourceZ = bNextZ ? 0 : LZ;
				LX = FMath::Min(BlockSize.X, Source.SizeX);
				FMemory::Memcpy(Row, &Source.Distances[0] + Source.SizeX * (SourceY + Source.SizeY * SourceZ), LX * sizeof(float));
			}
			// The border column, constant chunks and chunks without data, point by point.
			for (; LX < BlockSize.X; LX++)
			{
				Row[LX] = Grid.GetDistance(Box.Min.X + LX, Box.Min.Y + LY, Box.Min.Z + LZ);
			}
		}
	}
}

// Turns one crossed cell into at most one point. All random values derive from the cell's hash, so
// the same settings, corner and distances give the same point wherever the cell comes in the
// traversal.
bool FVoxelPCGUtilities::MakeVolumeSurfacePoint(const FVoxelPCGCellSettings& Settings, const FVector3d& Corner, const float (&D)[8], const uint8 Case, FVoxelPCGSurfacePoint& OutPoint)
{
	using FTriangulation = FVoxelRegularCellTriangulation;
	// The sampler keeps triangles whose squared area is strictly above the threshold.
	static constexpr float MinAreaSquared = std::bit_cast<float>(std::bit_cast<uint32>(FTriangulation::MinTriangleAreaSquared) + 1);

	const uint32 Hash = HashVolumeCell(Settings.SeedHash, Corner);
	const uint32 State1 = Advance(Hash);
	const float R0 = GetVolumeCellFraction(State1);
	// R0 is in [0, 1), so a Probability of 1 accepts every draw and 0 accepts none. Drawing before
	// triangulating spares rejected cells the costly part.
	if (!(R0 < Settings.Probability))
	{
		return false;
	}
	const uint32 State2 = Advance(State1);
	const uint32 State3 = Advance(State2);
	const uint32 State4 = Advance(State3);
	// P is a target in cell units, not the final position: a Looseness of 0 leaves it at the
	// minimum corner and 1 spreads it over the whole cell. Using a named state per component fixes
	// which draw goes to which axis, whatever order the arguments are evaluated in.
	const FVector3f P = Settings.Looseness * FVector3f(GetVolumeCellFraction(State2), GetVolumeCellFraction(State3), GetVolumeCellFraction(State4));

	FTriangulation::FCell Cell;
	FTriangulation::Triangulate(D, Case, Cell);
	FTriangulation::FNearestPoint Nearest;
	// Without a usable triangle there is no surface point in the cell: corner 0 would lie off the
	// surface.
	if (!FTriangulation::FindNearestPoint(Cell, P, MinAreaSquared, Nearest))
	{
		return false;
	}

	const FVector3d Position = Corner + Settings.VoxelSize * FVector3d(Nearest.Position);
	// The gradient points towards growing distance; since negative means inside, the normal faces
	// out of the surface.
	FVector3f Normal = TrilinearGradient(D, FVector3f((Position - Corner) / Settings.VoxelSize));
	const float SquaredLength = Normal.SizeSquared();
	// A nearly flat gradient has no reliable direction, so the normal falls back to up instead of
	// dividing by almost zero.
	if (SquaredLength < 1e-8f)
	{
		Normal = FVector3f(0.f, 0.f, 1.f);
	}
	else if (SquaredLength != 1.f)
	{
		Normal /= FMath::Sqrt(SquaredLength);
	}

	OutPoint.Position = Position;
	OutPoint.Normal = Normal;
	OutPoint.Seed = Hash;
	// With a Probability of 0.8 and R0 of 0.2 the density is 0.6 / 0.8 = 0.75. The earlier test
	// ensures R0 < Probability, so the divisor is above zero and the density is positive and at
	// most 1.
	OutPoint.Density = Settings.bApplyDensityToPoints ? (Settings.Probability - R0) / Settings.Probability : 1.f;
	return true;
}

void FVoxelPCGUtilities::AddVolumeCellBoxPoints(
	const FVoxelPCGDistanceGrid& Grid,
	const FVoxelPCGCellSettings& Settings,
	const FVoxelPCGCellBox& Box,
	const TConstArrayView<float> Block,
	TArray<uint8>& Scratch,
	FVoxelPCGSurfacePointPages& OutPoints)
{
	constexpr int32 N = FVoxelPCGDistanceGrid::ChunkSize;
	const FIntVector BlockSize = Box.GetBlockSize();
	check(Block.Num() == BlockSize.X * BlockSize.Y * BlockSize.Z);
	const int32 StrideY = BlockSize.X;
	const int32 StrideZ = BlockSize.X * BlockSize.Y;
	const int32 RowCells = Box.Max.X - Box.Min.X;
	// NumInside below has room for N cells, so a wider box would overrun it.
	check(RowCells <= N);

	// One byte per point, 1 inside: rows of cells then count their inside corners as byte sums
	// over a fixed width, past the row end into padding that is never read back.
	constexpr int32 Padding = 2 * N;
	TArray<uint8>& Negative = Scratch;
	// The furthest byte read is at Block.Num() - BlockSize.X + N, in the last row, which the
	// padding covers even for the narrowest box.
	Negative.SetNumUninitialized(Block.Num() + Padding, EAllowShrinking::No);
	for (int32 Index = 0; Index < Block.Num(); Index++)
	{
		Negative[Index] = Block[Index] < 0.f;
	}
	FMemory::Memzero(Negative.GetData() + Block.Num(), Padding);

	for (int32 Z = Box.Min.Z; Z < Box.Max.Z; Z++)
	{
		for (int32 Y = Box.Min.Y; Y < Box.Max.Y; Y++)
		{
			const int32 RowStart = StrideY * (Y - Box.Min.Y) + StrideZ * (Z - Box.Min.Z);
			const float* Row = Block.GetData() + RowStart;
			// The inside corners of each cell of the row, counted without branches so that the
			// count runs over several cells at once; only crossed cells go further.
			uint8 NumInside[N];
			const uint8* Signs = Negative.GetData() + RowStart;
			// The width is fixed at N even for short rows. With 7 cells, entries 7 to 15 of a
			// 16-wide row hold meaningless sums, which the next loop skips by stopping at
			// RowCells.
			for (int32 LX = 0; LX < N; LX++)
			{
				NumInside[LX] = uint8(
					Signs[LX] + Signs[LX + 1] +
					Signs[LX + StrideY] + Signs[LX + StrideY + 1] +
					Signs[LX + StrideZ] + Signs[LX + StrideZ + 1] +
					Signs[LX + StrideZ + StrideY] + Signs[LX + StrideZ + StrideY + 1]);
			}
			for (int32 LX = 0; LX < RowCells; LX++)
			{
				// All corners outside or all inside means that the surface does not cross the
				// cell. A distance of exactly zero counts as outside.
				if (NumInside[LX] == 0 || NumInside[LX] == 8)
				{
					continue;
				}
				const float* Base = Row + LX;
				// The order is x + 2 y + 4 z, the corner numbering that TrilinearGradient relies
				// on.
				const float D[8] = {
					Base[0], Base[1], Base[StrideY], Base[StrideY + 1],
					Base[StrideZ], Base[StrideZ + 1], Base[StrideZ + StrideY], Base[StrideZ + StrideY + 1]};
				// A NaN compares as not inside, so it can only matter in a crossed cell.
				bool bHasNaN = false;
				for (int32 Corner = 0; Corner < 8; Corner++)
				{
					bHasNaN |= FMath::IsNaN(D[Corner]);
				}
				if (bHasNaN)
				{
					continue;
				}
				const int32 X = Box.Min.X + LX;
				// Computed from the whole-grid index rather than by adding steps, so no rounding
				// error builds up along a row. The cell's hash depends on the exact bits of these
				// values.
				const FVector3d Corner(
					Grid.Origin.X + Settings.VoxelSize * X,
					Grid.Origin.Y + Settings.VoxelSize * Y,
					Grid.Origin.Z + Settings.VoxelSize * Z);
				FVoxelPCGSurfacePoint Point;
				if (MakeVolumeSurfacePoint(Settings, Corner, D, FVoxelRegularCellTriangulation::GetCase(D), Point))
				{
					OutPoints.Add(Point);
				}
			}
		}
	}
}

void FVoxelPCGUtilities::SampleVolumeSurfaceAttributes(
	const FVoxelPCGDistanceGrid& Grid,
	const TConstArrayView<FVoxelPCGSurfacePoint> Points,
	TArray<FVoxelSurfaceTypeBlend>& OutSurfaceTypes,
	const TConstArrayView<FVoxelMetadataRef> Metadatas,
	FVoxelPCGMetadataValues& OutMetadataValues)
{
	const int32 NumPoints = Points.Num();
	OutSurfaceTypes.Reset();
	// Both outputs are sized before the early return, so surface types match the number of points
	// even when there are none.
	OutSurfaceTypes.SetNum(NumPoints);
	AddDefaultMetadataBuffers(Metadatas, OutMetadataValues, NumPoints);
	if (NumPoints == 0)
	{
		return;
	}

	FVoxelDoubleVectorBuffer Positions;
	Positions.Allocate(NumPoints);
	FVoxelVectorBuffer Normals;
	Normals.Allocate(NumPoints);
	for (int32 Index = 0; Index < NumPoints; Index++)
	{
		Positions.X.Edit(Index) = Points[Index].Position.X;
		Positions.Y.Edit(Index) = Points[Index].Position.Y;
		Positions.Z.Edit(Index) = Points[Index].Position.Z;
		Normals.X.Edit(Index) = Points[Index].Normal.X;
		Normals.Y.Edit(Index) = Points[Index].Normal.Y;
		Normals.Z.Edit(Index) = Points[Index].Normal.Z;
	}

	FVoxelMetadataOutputs MetadataOutputs;
	for (const FVoxelMetadataRef& Metadata : Metadatas)
	{
		if (const TSharedRef<FVoxelBuffer>* Buffer = OutMetadataValues.Find(Metadata))
		{
			// The query gets raw pointers and writes straight into buffers owned by
			// OutMetadataValues, so no copy back is needed.
			MetadataOutputs.Add(Metadata, &Buffer->Get());
		}
	}
	const FVoxelQuery Query(Grid.LOD, *Grid.Layers, *Grid.SurfaceTypeTable, *Grid.DependencyCollector);
	(void)Query.SampleVolumeLayerWithAttributes(Grid.Layer, Positions, OutSurfaceTypes, &MetadataOutputs);

	// Works in place on the surface types filled by the query above, so it has to come after it.
	if (Grid.bResolveSmartSurfaceTypes)
	{
		// Smart types are resolved at full detail, whatever the grid's LOD.
		FVoxelSmartSurfaceInputs(0, Grid.Layer, Grid.Layers.Get(), Grid.SurfaceTypeTable.Get(), Grid.DependencyCollector.Get(), Positions, Normals, OutSurfaceTypes.GetData(), NumPoints).Resolve();
	}
}

TArray<FVoxelPCGSurfacePoint> FVoxelPCGUtilities::GenerateVolumeSurfacePoints(
	const FVoxelPCGDistanceGrid& Grid,
	const uint32 Seed,
	const bool bApplyDensityToPoints,
	TArray<FVoxelSurfaceTypeBlend>& OutSurfaceTypes,
	const float Looseness,
	const float Probability,
	const TConstArrayView<FVoxelMetadataRef> Metadatas,
	FVoxelPCGMetadataValues& OutMetadataValues)
{
	if (FVoxelTaskContext::ShouldCancel() || Grid.Chunks.Num() == 0)
	{
		// Gives callers an empty buffer for each requested metadata that is not in the map yet, so
		// lookups by key still succeed.
		AddDefaultMetadataBuffers(Metadatas, OutMetadataValues, 0);
		return {};
	}

	FVoxelPCGCellSettings Settings;
	Settings.SeedHash = GetVolumeSeedHash(Seed);
	Settings.VoxelSize = Grid.VoxelSize;
	Settings.Looseness = Looseness;
	Settings.Probability = Probability;
	Settings.bApplyDensityToPoints = bApplyDensityToPoints;

	FVoxelPCGSurfacePointPages Pages;
	// Declared outside the loop so that the boxes reuse the same allocations.
	TArray<float> Block;
	TArray<uint8> Scratch;
	for (const FVoxelPCGCellBox& Box : GetVolumeCellBoxes(Grid))
	{
		if (FVoxelTaskContext::ShouldCancel())
		{
			return {};
		}
		GatherVolumeCellBox(Grid, Box, Block);
		AddVolumeCellBoxPoints(Grid, Settings, Box, Block, Scratch, Pages);
	}

	TArray<FVoxelPCGSurfacePoint> Points = Pages.ToArray();
	// Attributes are written in the order of Points, so index i refers to the same point in the
	// returned array, the surface types and the newly created metadata buffers.
	SampleVolumeSurfaceAttributes(Grid, Points, OutSurfaceTypes, Metadatas, OutMetadataValues);
	return Points;
}
