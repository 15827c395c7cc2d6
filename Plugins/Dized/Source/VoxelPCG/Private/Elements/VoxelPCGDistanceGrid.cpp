#include "Elements/VoxelPCGDistanceGrid.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Layers/VoxelLayers.h"
#include "Math/VoxelBox.h"
#include "Query/VoxelQuery.h"
#include "Stamps/VoxelStamp.h"
#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Tasks/VoxelTaskContext.h"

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

	uint64 DoubleBits(const double Value)
	{
		uint64 Bits;
		std::memcpy(&Bits, &Value, sizeof(Bits));
		return Bits;
	}

	uint32 Advance(const uint32 State)
	{
		return State * 0x0BB38435u + 0x3619636Bu;
	}

	// Corner c of a cell sits at (c & 1, (c >> 1) & 1, (c >> 2) & 1); edge e runs along axis e >> 2
	// from corner GEdgeStart[e].
	constexpr int32 GEdgeStart[12] = {0, 2, 4, 6, 0, 4, 1, 5, 0, 1, 2, 3};

	int32 FindEdge(const int32 A, const int32 B)
	{
		const int32 Lo = FMath::Min(A, B);
		const int32 Axis = FMath::FloorLog2(uint32(A ^ B));
		for (int32 Edge = 4 * Axis; Edge < 4 * Axis + 4; Edge++)
		{
			if (GEdgeStart[Edge] == Lo)
			{
				return Edge;
			}
		}
		return -1;
	}

	// Per sign case, the surface inside a cell as triangles of edge vertices. Each face of the cube
	// joins its crossed edges (on a face with four, the segments cut off its inside corners, so the
	// inside stays apart), the segments close into loops around the cube, and each loop is a fan.
	struct FCellTriangulation
	{
		TArray<uint8> Edges[256];

		FCellTriangulation()
		{
			// The faces' corners in cyclic order.
			int32 FaceCorners[6][4];
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				const int32 U = 1 << ((Axis + 1) % 3);
				const int32 V = 1 << ((Axis + 2) % 3);
				for (int32 Side = 0; Side < 2; Side++)
				{
					const int32 Base = Side << Axis;
					int32* Corners = FaceCorners[2 * Axis + Side];
					Corners[0] = Base;
					Corners[1] = Base | U;
					Corners[2] = Base | U | V;
					Corners[3] = Base | V;
				}
			}

			for (int32 Case = 1; Case < 255; Case++)
			{
				const auto Inside = [Case](const int32 Corner) { return ((Case >> Corner) & 1) != 0; };
				// Each crossed edge lies on two faces, so has two neighbours.
				int32 Links[12][2];
				int32 NumLinks[12] = {};
				const auto Link = [&](const int32 A, const int32 B)
				{
					Links[A][NumLinks[A]++] = B;
					Links[B][NumLinks[B]++] = A;
				};
				for (const int32* Corners : FaceCorners)
				{
					int32 Crossed[4];
					int32 FaceEdges[4];
					int32 NumCrossed = 0;
					for (int32 Index = 0; Index < 4; Index++)
					{
						const int32 A = Corners[Index];
						const int32 B = Corners[(Index + 1) % 4];
						FaceEdges[Index] = FindEdge(A, B);
						if (Inside(A) != Inside(B))
						{
							Crossed[NumCrossed++] = FaceEdges[Index];
						}
					}
					if (NumCrossed == 2)
					{
						Link(Crossed[0], Crossed[1]);
					}
					else if (NumCrossed == 4)
					{
						for (int32 Index = 0; Index < 4; Index++)
						{
							if (Inside(Corners[Index]))
							{
								Link(FaceEdges[(Index + 3) % 4], FaceEdges[Index]);
							}
						}
					}
				}

				bool Visited[12] = {};
				for (int32 Start = 0; Start < 12; Start++)
				{
					if (Visited[Start] || NumLinks[Start] != 2)
					{
						continue;
					}
					TArray<int32, TInlineAllocator<12>> Loop;
					int32 Previous = -1;
					int32 Current = Start;
					while (!Visited[Current])
					{
						Visited[Current] = true;
						Loop.Add(Current);
						const int32 Next = Links[Current][0] != Previous ? Links[Current][0] : Links[Current][1];
						Previous = Current;
						Current = Next;
					}
					for (int32 Index = 1; Index + 1 < Loop.Num(); Index++)
					{
						Edges[Case].Add(uint8(Loop[0]));
						Edges[Case].Add(uint8(Loop[Index]));
						Edges[Case].Add(uint8(Loop[Index + 1]));
					}
				}
			}
		}
	};

	const FCellTriangulation& GetCellTriangulation()
	{
		static const FCellTriangulation Triangulation;
		return Triangulation;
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
		return FVector3f(X1 - X0, Y1 - Y0, Z1 - Z0);
	}

	constexpr int32 PageSize = 128;
}

void FVoxelPCGDistanceGrid::SetNumChunks(const int32 Num)
{
	Chunks.SetNum(FMath::Max(Num, 0));
	Chunks.Shrink();
}

void FVoxelPCGDistanceGrid::SampleChunk(const int32 CX, const int32 CY, const int32 CZ, const FVoxelQuery& Query)
{
	FVoxelPCGDistanceChunk& Chunk = Chunks[CX + NumChunks.X * (CY + NumChunks.Y * CZ)];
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
	if (Chunk.Distances.Num() == 0)
	{
		return std::numeric_limits<float>::quiet_NaN();
	}
	const int32 Local = (X - ChunkSize * CX) + Chunk.SizeX * ((Y - ChunkSize * CY) + Chunk.SizeY * (Z - ChunkSize * CZ));
	return Chunk.Distances[Local & Chunk.Distances.GetIndexMask()];
}

FVoxelFuture FVoxelPCGDistanceGrid::SampleDistances(const float Tolerance)
{
	const std::atomic<bool>* CancelFlag = FVoxelTaskContext::GetCurrentCancelFlag();
	const auto IsCancelled = [CancelFlag] { return CancelFlag && CancelFlag->load(std::memory_order_relaxed); };
	if (IsCancelled())
	{
		return {};
	}

	const FVoxelQuery Query(LOD, *Layers, *SurfaceTypeTable, *DependencyCollector);
	const FVoxelBox Box(Origin, Origin + double(VoxelSize) * FVector3d(Size.X, Size.Y, Size.Z));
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
					const int32 X = 2 * CX + (Octant & 1);
					const int32 Y = 2 * CY + ((Octant >> 1) & 1);
					const int32 Z = 2 * CZ + ((Octant >> 2) & 1);
					const float Distance = Coarse[(X + CoarseSize.X * (Y + CoarseSize.Y * Z)) & Coarse.GetIndexMask()];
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
		if (!Map.Contains(Metadata))
		{
			Map.Add(Metadata, Metadata.MakeDefaultBuffer(Num));
		}
	}
}

uint32 FVoxelPCGUtilities::GetVolumeCellHash(const uint32 Seed, const FVector3d& Corner)
{
	const uint64 SeedHash = Fmix64(uint64(Seed) ^ 0xECAA0261ull);
	return uint32(SeedHash
		^ Fmix64(DoubleBits(Corner.X) ^ 0x59D020E0ull)
		^ Fmix64(DoubleBits(Corner.Y) ^ 0xC6F63F5Full)
		^ Fmix64(DoubleBits(Corner.Z) ^ 0x341C5DDEull));
}

float FVoxelPCGUtilities::GetVolumeCellFraction(const uint32 State)
{
	const uint32 Bits = (State >> 9) | 0x3F800000u;
	float Value;
	std::memcpy(&Value, &Bits, sizeof(Value));
	return Value - 1.f;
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
		AddDefaultMetadataBuffers(Metadatas, OutMetadataValues, 0);
		return {};
	}

	constexpr int32 N = FVoxelPCGDistanceGrid::ChunkSize;
	const FCellTriangulation& Triangulation = GetCellTriangulation();
	const uint64 SeedHash = Fmix64(uint64(Seed) ^ 0xECAA0261ull);
	const double VoxelSize = Grid.VoxelSize;

	// Pages of fixed size, so that no point moves while the list grows.
	TArray<TUniquePtr<TArray<FVoxelPCGSurfacePoint>>> Pages;
	int32 NumPoints = 0;
	TArray<float> Block;
	TArray<uint8> Negative;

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
				const FIntVector Min(N * CX, N * CY, N * CZ);
				const FIntVector Max(
					FMath::Min(N * CX + Chunk.SizeX, Grid.Size.X - 1),
					FMath::Min(N * CY + Chunk.SizeY, Grid.Size.Y - 1),
					FMath::Min(N * CZ + Chunk.SizeZ, Grid.Size.Z - 1));
				if (Min.X >= Max.X || Min.Y >= Max.Y || Min.Z >= Max.Z)
				{
					continue;
				}
				if (FVoxelTaskContext::ShouldCancel())
				{
					return {};
				}

				// The box's cells read one point past it on each axis: gather the chunk and that
				// border into one block, so the cell walk reads every corner the same way.
				const int32 BX = Max.X - Min.X + 1;
				const int32 BY = Max.Y - Min.Y + 1;
				const int32 BZ = Max.Z - Min.Z + 1;
				Block.SetNumUninitialized(BX * BY * BZ, EAllowShrinking::No);
				for (int32 LZ = 0; LZ < BZ; LZ++)
				{
					for (int32 LY = 0; LY < BY; LY++)
					{
						float* Row = Block.GetData() + BX * (LY + BY * LZ);
						// The row's chunk: this one, or the next on Y or Z for the border rows.
						const bool bNextY = LY >= Chunk.SizeY;
						const bool bNextZ = LZ >= Chunk.SizeZ;
						const FVoxelPCGDistanceChunk& Source = Grid.Chunks[CX + Grid.NumChunks.X * ((CY + bNextY) + Grid.NumChunks.Y * (CZ + bNextZ))];
						int32 LX = 0;
						if (Source.Distances.Num() == Source.SizeX * Source.SizeY * Source.SizeZ && Source.Distances.Num() > 0)
						{
							const int32 SourceY = bNextY ? 0 : LY;
							const int32 SourceZ = bNextZ ? 0 : LZ;
							LX = FMath::Min(BX, Source.SizeX);
							FMemory::Memcpy(Row, &Source.Distances[0] + Source.SizeX * (SourceY + Source.SizeY * SourceZ), LX * sizeof(float));
						}
						for (; LX < BX; LX++)
						{
							Row[LX] = Grid.GetDistance(Min.X + LX, Min.Y + LY, Min.Z + LZ);
						}
					}
				}
				const int32 StrideY = BX;
				const int32 StrideZ = BX * BY;
				// One byte per point, 1 inside: rows of cells then count their inside corners as
				// byte sums over a fixed width, past the row end into padding that is never read back.
				constexpr int32 Padding = 2 * N;
				Negative.SetNumUninitialized(Block.Num() + Padding, EAllowShrinking::No);
				for (int32 Index = 0; Index < Block.Num(); Index++)
				{
					Negative[Index] = Block[Index] < 0.f;
				}
				FMemory::Memzero(Negative.GetData() + Block.Num(), Padding);
				for (int32 Z = Min.Z; Z < Max.Z; Z++)
				{
					for (int32 Y = Min.Y; Y < Max.Y; Y++)
					{
						const float* Row = Block.GetData() + StrideY * (Y - Min.Y) + StrideZ * (Z - Min.Z);
						// The inside corners of each cell of the row, counted without branches so that
						// the count runs over several cells at once; only crossed cells go further.
						uint8 NumInside[N];
						const int32 RowCells = Max.X - Min.X;
						const uint8* Signs = Negative.GetData() + StrideY * (Y - Min.Y) + StrideZ * (Z - Min.Z);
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
							if (NumInside[LX] == 0 || NumInside[LX] == 8)
							{
								continue;
							}
							const int32 X = Min.X + LX;
							const float* Base = Row + LX;
							float D[8];
							D[0] = Base[0];
							D[1] = Base[1];
							D[2] = Base[StrideY];
							D[3] = Base[StrideY + 1];
							D[4] = Base[StrideZ];
							D[5] = Base[StrideZ + 1];
							D[6] = Base[StrideZ + StrideY];
							D[7] = Base[StrideZ + StrideY + 1];
							int32 Case = 0;
							for (int32 Corner = 0; Corner < 8; Corner++)
							{
								Case |= (D[Corner] < 0.f ? 1 : 0) << Corner;
							}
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

							const FVector3d W(
								Grid.Origin.X + VoxelSize * X,
								Grid.Origin.Y + VoxelSize * Y,
								Grid.Origin.Z + VoxelSize * Z);
							const uint32 Hash = uint32(SeedHash
								^ Fmix64(DoubleBits(W.X) ^ 0x59D020E0ull)
								^ Fmix64(DoubleBits(W.Y) ^ 0xC6F63F5Full)
								^ Fmix64(DoubleBits(W.Z) ^ 0x341C5DDEull));
							const uint32 State1 = Advance(Hash);
							const float R0 = GetVolumeCellFraction(State1);
							if (!(R0 < Probability))
							{
								continue;
							}
							const uint32 State2 = Advance(State1);
							const uint32 State3 = Advance(State2);
							const uint32 State4 = Advance(State3);
							const FVector3f P = Looseness * FVector3f(GetVolumeCellFraction(State2), GetVolumeCellFraction(State3), GetVolumeCellFraction(State4));

							const TArray<uint8>& Edges = Triangulation.Edges[Case];
							FVector3f Vertices[12];
							for (int32 Edge = 0; Edge < 12; Edge++)
							{
								const int32 A = GEdgeStart[Edge];
								const int32 Axis = Edge >> 2;
								const int32 B = A + (1 << Axis);
								if ((D[A] < 0.f) == (D[B] < 0.f))
								{
									continue;
								}
								FVector3f Vertex(float(A & 1), float((A >> 1) & 1), float((A >> 2) & 1));
								Vertex[Axis] += D[A] / (D[A] - D[B]);
								Vertices[Edge] = Vertex;
							}

							float Best = std::numeric_limits<float>::max();
							bool bFound = false;
							FVector3f Q = FVector3f::ZeroVector;
							for (int32 Index = 0; Index + 2 < Edges.Num(); Index += 3)
							{
								const FVector3f& A = Vertices[Edges[Index]];
								const FVector3f& B = Vertices[Edges[Index + 1]];
								const FVector3f& C = Vertices[Edges[Index + 2]];
								if (!(0.25f * ((B - A) ^ (C - A)).SizeSquared() > 1.0000001e-06f))
								{
									continue;
								}
								const FVector3f Closest = FMath::ClosestPointOnTriangleToPoint(P, A, B, C);
								const float Distance = (Closest - P).SizeSquared();
								if (Distance <= Best)
								{
									Best = Distance;
									Q = Closest;
									bFound = true;
								}
							}
							// Without a usable triangle there is no surface point in the cell: corner 0
							// would lie off the surface.
							if (!bFound)
							{
								continue;
							}

							const FVector3d Position = W + VoxelSize * FVector3d(Q);
							const FVector3f Local = FVector3f((Position - W) / VoxelSize);
							FVector3f Normal = TrilinearGradient(D, Local);
							const float SquaredLength = Normal.SizeSquared();
							if (SquaredLength < 1e-8f)
							{
								Normal = FVector3f(0.f, 0.f, 1.f);
							}
							else if (SquaredLength != 1.f)
							{
								Normal /= FMath::Sqrt(SquaredLength);
							}

							if (NumPoints % PageSize == 0)
							{
								Pages.Add(MakeUnique<TArray<FVoxelPCGSurfacePoint>>());
								Pages.Last()->Reserve(PageSize);
							}
							FVoxelPCGSurfacePoint& Point = Pages.Last()->AddDefaulted_GetRef();
							Point.Position = Position;
							Point.Normal = Normal;
							Point.Seed = Hash;
							Point.Density = bApplyDensityToPoints ? (Probability - R0) / Probability : 1.f;
							NumPoints++;
						}
					}
				}
			}
		}
	}

	TArray<FVoxelPCGSurfacePoint> Points;
	Points.Reserve(NumPoints);
	for (const TUniquePtr<TArray<FVoxelPCGSurfacePoint>>& Page : Pages)
	{
		Points.Append(*Page);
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

	OutSurfaceTypes.Reset();
	OutSurfaceTypes.SetNum(NumPoints);
	AddDefaultMetadataBuffers(Metadatas, OutMetadataValues, NumPoints);
	if (NumPoints == 0)
	{
		return Points;
	}

	FVoxelMetadataOutputs MetadataOutputs;
	for (const FVoxelMetadataRef& Metadata : Metadatas)
	{
		if (const TSharedRef<FVoxelBuffer>* Buffer = OutMetadataValues.Find(Metadata))
		{
			MetadataOutputs.Add(Metadata, &Buffer->Get());
		}
	}
	const FVoxelQuery Query(Grid.LOD, *Grid.Layers, *Grid.SurfaceTypeTable, *Grid.DependencyCollector);
	(void)Query.SampleVolumeLayerWithAttributes(Grid.Layer, Positions, OutSurfaceTypes, &MetadataOutputs);

	if (Grid.bResolveSmartSurfaceTypes)
	{
		FVoxelSmartSurfaceInputs(0, Grid.Layer, Grid.Layers.Get(), Grid.SurfaceTypeTable.Get(), Grid.DependencyCollector.Get(), Positions, Normals, OutSurfaceTypes.GetData(), NumPoints).Resolve();
	}
	return Points;
}
