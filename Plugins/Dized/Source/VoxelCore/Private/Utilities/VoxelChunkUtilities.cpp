/*
 * Collects the coordinates of the chunks near a set of world-space spheres. Spheres that are not
 * finite are dropped, the rest are sorted by radius and big ones inside another are removed. The
 * remainder is converted to chunk units, where chunk N spans N to N + 1 on an axis. Each sphere
 * then scans its chunk range row by row and adds the chunks that pass a distance test, until the
 * caller's limit is exceeded.
 */
#include "Utilities/VoxelChunkUtilities.h"

#include "Trees/VoxelAABBTree.h"
#include "Startup/VoxelCoreGlobals.h"

#include <algorithm>

namespace
{
	// Half the diagonal of a unit cube, as the single-precision constant.
	constexpr double HalfDiagonal = double(0.8660254037844386f);
	constexpr int32 MaxReservedChunks = 32768;

	// Marks the big spheres that lie inside an earlier (larger or equal) one, and removes them.
	void RemoveContainedSpheres(TArray<FVector4>& Spheres, const double ChunkSize)
	{
		int32 NumBig = 0;
		while (NumBig < Spheres.Num() && Spheres[NumBig].W > 2 * ChunkSize)
		{
			NumBig++;
		}
		if (NumBig < 2)
		{
			return;
		}

		FVoxelAABBTree::FElements Elements;
		Elements.Reserve(NumBig);
		for (int32 Index = 0; Index < NumBig; Index++)
		{
			const FVector Centre(Spheres[Index].X, Spheres[Index].Y, Spheres[Index].Z);
			const double Radius = Spheres[Index].W;
			FVector Min = Centre - Radius;
			FVector Max = Centre + Radius;
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				if (Min[Axis] > Max[Axis])
				{
					Min[Axis] = Centre[Axis];
					Max[Axis] = Centre[Axis];
				}
			}
			Elements.Add(FVoxelFloatBox::FromDouble(FVoxelBox(Min, Max)), Index);
		}
		FVoxelAABBTree Tree(12, 1);
		Tree.Build(MoveTemp(Elements));

		TArray<bool> Marked;
		Marked.SetNumZeroed(NumBig);
		for (int32 Index = 0; Index < NumBig; Index++)
		{
			const FVector4& Sphere = Spheres[Index];
			const FVector Centre(Sphere.X, Sphere.Y, Sphere.Z);
			// A sphere that contains this one also contains its centre, so querying with the
			// centre point is enough to find the candidates.
			Tree.ForEachIntersection(FVoxelFloatBox::FromPoint(Centre), [&](const int32 Other)
			{
				// Looking only at earlier spheres keeps one of two identical spheres. A marked
				// sphere can be passed over because whatever contains it also contains this one.
				if (Other >= Index || Marked[Other])
				{
					return true;
				}
				const FVector4& Outer = Spheres[Other];
				const double DistanceSquared = FVector::DistSquared(FVector(Outer.X, Outer.Y, Outer.Z), Centre);
				// Contained when the centre distance is at most the difference of the radii. Radii
				// 10 and 4 at distance 5 give 36 >= 25, so the smaller one goes; at distance 7, 36
				// < 49 keeps it.
				if (FMath::Square(Outer.W - Sphere.W) >= DistanceSquared)
				{
					Marked[Index] = true;
					return false;
				}
				return true;
			});
		}

		// Runs backwards because RemoveAtSwap fills the gap from the end, leaving the lower marked
		// indices valid. The array is no longer sorted afterwards.
		for (int32 Index = NumBig - 1; Index >= 0; Index--)
		{
			if (Marked[Index])
			{
				Spheres.RemoveAtSwap(Index, EAllowShrinking::No);
			}
		}
	}

	// NaN fails both comparisons and counts as out of range.
	bool IsInInt32Range(const double Value)
	{
		return Value >= double(MIN_int32) && Value <= double(MAX_int32);
	}
}

// Returns false for an invalid chunk size or when more than MaxChunks distinct chunks are found;
// in the latter case OutChunks keeps the partial result. Skipped spheres are logged but do not
// make the call fail.
bool FVoxelUtilities::GetChunksInSpheres(
	TVoxelHashSet<FIntVector>& OutChunks,
	TArray<FVector4> Spheres,
	const FTransform& LocalToWorld,
	const int32 MaxChunks,
	const double ChunkSize)
{
	OutChunks.Reset();
	// The negated comparison also rejects NaN.
	if (!(ChunkSize > 0) || !FMath::IsFinite(ChunkSize))
	{
		UE_LOG(LogVoxel, Error, TEXT("GetChunksInSpheres: invalid chunk size %f"), ChunkSize);
		return false;
	}

	// Before sorting: a NaN radius would break the ordering.
	for (int32 Index = Spheres.Num() - 1; Index >= 0; Index--)
	{
		const FVector4& Sphere = Spheres[Index];
		if (!FMath::IsFinite(Sphere.X) || !FMath::IsFinite(Sphere.Y) || !FMath::IsFinite(Sphere.Z) || !FMath::IsFinite(Sphere.W))
		{
			UE_LOG(LogVoxel, Error, TEXT("GetChunksInSpheres: sphere (%f, %f, %f) radius %f is not finite, skipped"), Sphere.X, Sphere.Y, Sphere.Z, Sphere.W);
			Spheres.RemoveAtSwap(Index, EAllowShrinking::No);
		}
	}

	if (Spheres.Num() > 1)
	{
		std::sort(Spheres.GetData(), Spheres.GetData() + Spheres.Num(), [](const FVector4& A, const FVector4& B)
		{
			return A.W > B.W;
		});
	}
	RemoveContainedSpheres(Spheres, ChunkSize);

	const FMatrix WorldToLocal = LocalToWorld.ToMatrixWithScale().Inverse();
	const double Scale = double(float(WorldToLocal.GetMaximumAxisScale()));

	double EstimatedChunks = 0;
	for (FVector4& Sphere : Spheres)
	{
		const FVector Centre = FVector(WorldToLocal.TransformPosition(FVector(Sphere.X, Sphere.Y, Sphere.Z))) / ChunkSize;
		// From here on positions and radii are in chunk units. With a uniform scale of 2 and
		// chunks of 32, a world radius of 128 becomes 128 * 0.5 / 32 = 2.
		Sphere = FVector4(Centre, Sphere.W * Scale / ChunkSize);
		// Counts the cube around the sphere, 125 chunks for radius 2. It only sizes the
		// reservation, which is capped at MaxReservedChunks.
		EstimatedChunks += FMath::Cube(2 * Sphere.W + 1);
	}
	// A NaN estimate fails both tests and reserves nothing.
	OutChunks.Reserve(EstimatedChunks >= MaxReservedChunks ? MaxReservedChunks : EstimatedChunks > 0 ? FMath::CeilToInt32(EstimatedChunks) : 0);

	for (const FVector4& Sphere : Spheres)
	{
		const double R = Sphere.W;
		// The 0.5 accounts for chunk centres lying at N + 0.5. A sphere at 4.2 with radius 2 gives
		// floor(1.7) = 1 to ceil(5.7) = 6.
		const double MinX = FMath::FloorToDouble(Sphere.X - R - 0.5);
		const double MaxX = FMath::CeilToDouble(Sphere.X + R - 0.5);
		const double MinY = FMath::FloorToDouble(Sphere.Y - R - 0.5);
		const double MaxY = FMath::CeilToDouble(Sphere.Y + R - 0.5);
		const double MinZ = FMath::FloorToDouble(Sphere.Z - R - 0.5);
		const double MaxZ = FMath::CeilToDouble(Sphere.Z + R - 0.5);
		// Checked while still in doubles, since casting an out-of-range value to an integer is
		// undefined.
		if (!IsInInt32Range(MinX) || !IsInInt32Range(MaxX) || !IsInInt32Range(MinY) || !IsInInt32Range(MaxY) || !IsInInt32Range(MinZ) || !IsInInt32Range(MaxZ))
		{
			UE_LOG(LogVoxel, Error, TEXT("GetChunksInSpheres: sphere (%f, %f, %f) radius %f leaves the chunk coordinate range, skipped"),
				Sphere.X * ChunkSize, Sphere.Y * ChunkSize, Sphere.Z * ChunkSize, R * ChunkSize);
			continue;
		}

		// Measures to the chunk's centre and widens the radius by half a chunk diagonal, so a
		// chunk that comes close without touching the sphere can be included.
		const double RadiusSquared = FMath::Square(R + HalfDiagonal);
		// Each row only walks the span the sphere can reach (widened by one against rounding; the
		// exact test decides), so rows of a huge sphere that miss it cost nothing. In 64 bits: a
		// range can end at the int32 limit.
		const auto Span = [](const double Centre, const double Remaining, const double Min, const double Max, int64& OutStart, int64& OutEnd)
		{
			// Remaining cannot be negative, because callers first skip rows whose distance exceeds
			// the squared radius. For centre 4.2 and Remaining 4, the span is 0 to 7 before
			// clamping to Min and Max.
			const double HalfWidth = FMath::Sqrt(Remaining);
			OutStart = int64(FMath::Max(Min, FMath::FloorToDouble(Centre - 0.5 - HalfWidth) - 1));
			OutEnd = int64(FMath::Min(Max, FMath::CeilToDouble(Centre - 0.5 + HalfWidth) + 1));
		};
		for (int64 X = int64(MinX); X <= int64(MaxX); X++)
		{
			const double DX2 = FMath::Square(double(X) + 0.5 - Sphere.X);
			if (DX2 > RadiusSquared)
			{
				continue;
			}
			int64 StartY;
			int64 EndY;
			Span(Sphere.Y, RadiusSquared - DX2, MinY, MaxY, StartY, EndY);
			for (int64 Y = StartY; Y <= EndY; Y++)
			{
				const double DXY2 = DX2 + FMath::Square(double(Y) + 0.5 - Sphere.Y);
				if (DXY2 > RadiusSquared)
				{
					continue;
				}
				int64 StartZ;
				int64 EndZ;
				Span(Sphere.Z, RadiusSquared - DXY2, MinZ, MaxZ, StartZ, EndZ);
				for (int64 Z = StartZ; Z <= EndZ; Z++)
				{
					if (DXY2 + FMath::Square(double(Z) + 0.5 - Sphere.Z) > RadiusSquared)
					{
						continue;
					}
					bool bAlreadyInSet = false;
					OutChunks.Add(FIntVector(int32(X), int32(Y), int32(Z)), &bAlreadyInSet);
					// Chunks shared by overlapping spheres count once, so only a new entry can
					// exceed the limit.
					if (!bAlreadyInSet && OutChunks.Num() > MaxChunks)
					{
						return false;
					}
				}
			}
		}
		if (OutChunks.Num() > MaxChunks)
		{
			return false;
		}
	}
	return true;
}
