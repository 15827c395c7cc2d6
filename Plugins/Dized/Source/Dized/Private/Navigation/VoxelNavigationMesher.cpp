/*
 * Turns a chunk of sampled distances into an indexed triangle mesh with one vertex per cell that
 * the surface crosses. Build runs Generate, which samples the grid, places vertices and records
 * crossed edges; Triangulate then joins the cells around each edge, and FilterSurfaces removes
 * invisible surfaces and unused vertices. These steps share Vertices, Indices, Edges and
 * CellToVertex and depend on that order. Vertices stay in cell units relative to Origin.
 * DependencyCollector gathers the dependencies of the queries and becomes the mesh's tracker at
 * the end.
 */
#include "Navigation/VoxelNavigationMesher.h"

#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Layers/VoxelLayers.h"
#include "Navigation/VoxelNavigationSubsystem.h"
#include "Query/VoxelQuery.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeTable.h"

namespace
{
	// Gives each coordinate 16 bits, so keys are unique for coordinates from 0 to 65535: cell (1,
	// 2, 3) becomes 0x000300020001.
	FORCEINLINE uint64 PackCell(const int32 X, const int32 Y, const int32 Z)
	{
		return uint64(uint16(X)) | (uint64(uint16(Y)) << 16) | (uint64(uint16(Z)) << 32);
	}

	// The single-precision value with bits 0x322BCC76: smaller quads are degenerate.
	constexpr float MinQuarterSquaredArea = 9.999999e-9f;
}

// Bounds reads InVertices before Vertices moves it away. Members are initialised in declaration
// order, so Bounds has to stay declared ahead of Vertices. An empty mesh gets a default box.
FVoxelNavigationMesh::FVoxelNavigationMesh(TArray<int32> InIndices, TArray<FVector3f> InVertices, const TSharedPtr<FVoxelDependencyTracker>& InTracker)
	: Bounds(InVertices.Num() > 0 ? FVoxelBox::FromPositions(InVertices) : FVoxelBox())
	, Indices(MoveTemp(InIndices))
	, Vertices(MoveTemp(InVertices))
	, DependencyTracker(InTracker)
{
}

FVoxelNavigationMesher::FVoxelNavigationMesher(const FVoxelNavigationSubsystem& InSubsystem, const FVoxelWeakStackLayer& InLayer, const FVector& InOrigin, const int32 InChunkSize, const double InVoxelSize)
	: FVoxelNavigationMesher(&InSubsystem, *InSubsystem.GetLayers(), *InSubsystem.GetSurfaceTypeTable(), InLayer, InOrigin, InChunkSize, InVoxelSize)
{
}

FVoxelNavigationMesher::FVoxelNavigationMesher(const FVoxelLayers& InLayers, const FVoxelSurfaceTypeTable& InSurfaceTypeTable, const FVoxelWeakStackLayer& InLayer, const FVector& InOrigin, const int32 InChunkSize, const double InVoxelSize)
	: FVoxelNavigationMesher(nullptr, InLayers, InSurfaceTypeTable, InLayer, InOrigin, InChunkSize, InVoxelSize)
{
}

// SampleSize is ChunkSize + 2 because cells run from 0 to ChunkSize inclusive and each also reads
// the sample one further along. A ChunkSize of 32 means 33 cells and 34 samples per axis.
FVoxelNavigationMesher::FVoxelNavigationMesher(const FVoxelNavigationSubsystem* InSubsystem, const FVoxelLayers& InLayers, const FVoxelSurfaceTypeTable& InSurfaceTypeTable, const FVoxelWeakStackLayer& InLayer, const FVector& InOrigin, const int32 InChunkSize, const double InVoxelSize)
	: Subsystem(InSubsystem)
	, Layers(InLayers)
	, SurfaceTypeTable(InSurfaceTypeTable)
	, Layer(InLayer)
	, Origin(InOrigin)
	, ChunkSize(InChunkSize)
	, VoxelSize(InVoxelSize)
	, SampleSize(InChunkSize + 2)
	, DependencyCollector(MakeUnique<FVoxelDependencyCollector>(FName(TEXT("FVoxelNavigationMesher"))))
{
	// A surface through the chunk touches a number of cells that grows with its area, not its
	// volume, so the reserves scale with the square: ChunkSize 32 reserves 4096 vertices and 12288
	// edges. The arrays can still grow beyond that.
	const int32 Square = ChunkSize * ChunkSize;
	CellToVertex.Reserve(4 * Square);
	Vertices.Reserve(4 * Square);
	Edges.Reserve(12 * Square);
}

FVoxelNavigationMesher::~FVoxelNavigationMesher() = default;

// Call once per instance: Generate appends to the member arrays without clearing them first. The
// tracker is made after Generate, since both the distance query and the surface query add
// dependencies.
TSharedRef<FVoxelNavigationMesh> FVoxelNavigationMesher::Build()
{
	Generate();
	Indices.Shrink();
	Vertices.Shrink();

	TSharedPtr<FVoxelDependencyTracker> Tracker;
	if (Subsystem)
	{
		Tracker = Subsystem->CreateDependencyTracker(*DependencyCollector);
	}
	else
	{
		Tracker = DependencyCollector->Finalize(nullptr, {});
	}
	return MakeShared<FVoxelNavigationMesh>(Indices, Vertices, Tracker);
}

void FVoxelNavigationMesher::Generate()
{
	const int32 Size = SampleSize;
	const int32 NumSamples = Size * Size * Size;
	{
		const FVoxelQuery Query(0, Layers, SurfaceTypeTable, *DependencyCollector);
		const FVoxelFloatBuffer Samples = Query.SampleVolumeLayerBulk(Layer, Origin, FIntVector(Size), float(VoxelSize));
		Distances.SetNumUninitialized(NumSamples);
		// A buffer of any other length cannot be indexed per sample, so it is treated as having no
		// values.
		if (Samples.Num() == NumSamples)
		{
			for (int32 Index = 0; Index < NumSamples; Index++)
			{
				Distances[Index] = Samples[Index];
			}
		}
		else
		{
			// No value anywhere: every cell is skipped.
			for (float& Distance : Distances)
			{
				Distance = NAN;
			}
		}
	}

	const int32 N = ChunkSize;
	const auto Sample = [&](const int32 X, const int32 Y, const int32 Z)
	{
		// X varies fastest, then Y, then Z.
		return Distances[X + Size * (Y + Size * Z)];
	};

	// Start corners of the X, Y and Z edges, in visiting order; each edge ends at start + axis bit.
	static constexpr int32 EdgeStarts[12] = {0, 2, 4, 6, 0, 1, 4, 5, 0, 1, 2, 3};

	// Cells up to and including N are visited so that edges on the far border find the cells on
	// both sides of them.
	for (int32 Z = 0; Z <= N; Z++)
	{
		for (int32 Y = 0; Y <= N; Y++)
		{
			for (int32 X = 0; X <= N; X++)
			{
				float Values[8];
				bool bAnyInside = false;
				bool bAnyOutside = false;
				bool bAnyNaN = false;
				for (int32 Corner = 0; Corner < 8; Corner++)
				{
					const float Value = Sample(X + (Corner & 1), Y + ((Corner >> 1) & 1), Z + ((Corner >> 2) & 1));
					Values[Corner] = Value;
					// NaN fails both comparisons below, so without its own flag a cell with one
					// NaN corner could still look crossed and put NaN into its vertex.
					bAnyNaN |= FMath::IsNaN(Value);
					bAnyInside |= Value < 0.f;
					// A distance of exactly zero counts as outside, here and in the edge test.
					bAnyOutside |= Value >= 0.f;
				}
				if (bAnyNaN || !bAnyInside || !bAnyOutside)
				{
					continue;
				}

				FVector3f Sum(0.f);
				int32 NumCrossings = 0;
				for (int32 Edge = 0; Edge < 12; Edge++)
				{
					// Edges 0 to 3 run along X, 4 to 7 along Y and 8 to 11 along Z. Edge 5 has
					// axis 1 and start corner 1, so it ends at corner 1 + 2 = 3.
					const int32 Axis = Edge / 4;
					const int32 Start = EdgeStarts[Edge];
					const int32 End = Start + (1 << Axis);
					const float A = Values[Start];
					const float B = Values[End];
					if ((A < 0.f) == (B < 0.f))
					{
						continue;
					}
					FVector3f Point(float(Start & 1), float((Start >> 1) & 1), float((Start >> 2) & 1));
					// Linear zero crossing between the two corners: A = -1 and B = 3 give -1 / -4
					// = 0.25. One value is negative and the other is not, so the divisor cannot be
					// zero.
					Point[Axis] = A / (A - B);
					Sum += Point;
					NumCrossings++;
					// Up to four cells share an edge. Recording it just from the cell whose corner
					// 0 it starts at keeps it from being triangulated more than once.
					if (Start == 0)
					{
						Edges.Add(FVoxelNavigationEdge{uint16(X), uint16(Y), uint16(Z), uint8(Axis), uint8(A < 0.f)});
					}
				}
				// The vertex is the average of the crossings. A cell with corners on both sides
				// has at least one crossed edge, so NumCrossings is not zero.
				const FVector3f Vertex = FVector3f(float(X), float(Y), float(Z)) + Sum * (1.f / float(NumCrossings));
				CellToVertex.Add_CheckNew(PackCell(X, Y, Z), Vertices.Num());
				Vertices.Add(Vertex);
			}
		}
	}

	if (Vertices.Num() == 0)
	{
		return;
	}
	Triangulate();
	if (Indices.Num() == 0)
	{
		return;
	}
	FilterSurfaces();
}

// Each crossed edge yields a quad between the vertices of the four cells around it, split into two
// triangles along the Q0-Q2 diagonal.
void FVoxelNavigationMesher::Triangulate()
{
	Indices.Reserve(6 * Edges.Num());
	const auto FindVertex = [&](const FIntVector& Cell) -> int32
	{
		// Cells at -1 do not exist; their coordinates would wrap in the packed key.
		if (Cell.X < 0 || Cell.Y < 0 || Cell.Z < 0)
		{
			return -1;
		}
		const int32* Index = CellToVertex.Find(PackCell(Cell.X, Cell.Y, Cell.Z));
		return Index ? *Index : -1;
	};
	const auto AddTriangle = [&](const int32 A, const int32 B, const int32 C)
	{
		const FVector3f PA = Vertices[A];
		const FVector3f Cross = FVector3f::CrossProduct(Vertices[B] - PA, Vertices[C] - PA);
		// The cross product is twice the triangle's area, so a quarter of its squared length is
		// the squared area: legs of 1 and 1 give 0.25. Coinciding or collinear vertices give 0 and
		// are dropped.
		if (0.25f * Cross.SizeSquared() > MinQuarterSquaredArea)
		{
			Indices.Add(A);
			Indices.Add(B);
			Indices.Add(C);
		}
	};

	for (const FVoxelNavigationEdge& Edge : Edges)
	{
		const FIntVector P(Edge.X, Edge.Y, Edge.Z);
		FIntVector DA(0);
		FIntVector DB(0);
		// The two axes across the edge. For an X edge, DA steps along Y and DB along Z, and the
		// surrounding cells are P, P - Y, P - Z and P - Y - Z.
		DA[(Edge.Axis + 1) % 3] = 1;
		DB[(Edge.Axis + 2) % 3] = 1;

		const int32 Q0 = FindVertex(P - DA - DB);
		const int32 Q2 = FindVertex(P);
		// Both triangles use Q0 and Q2, so neither can exist without them. A missing Q1 or Q3
		// costs just its own half of the quad.
		if (Q0 == -1 || Q2 == -1)
		{
			continue;
		}
		const int32 Q1 = FindVertex(P - DB);
		const int32 Q3 = FindVertex(P - DA);
		if (Q1 != -1)
		{
			// The two branches list the same vertices in reverse order, so the winding follows
			// which end of the edge is inside.
			if (Edge.bStartInside)
			{
				AddTriangle(Q0, Q2, Q1);
			}
			else
			{
				AddTriangle(Q1, Q2, Q0);
			}
		}
		if (Q3 != -1)
		{
			if (Edge.bStartInside)
			{
				AddTriangle(Q0, Q3, Q2);
			}
			else
			{
				AddTriangle(Q2, Q3, Q0);
			}
		}
	}
}

void FVoxelNavigationMesher::FilterSurfaces()
{
	const int32 NumVertices = Vertices.Num();
	TArray<bool> Used;
	Used.SetNumZeroed(NumVertices);
	for (const int32 Index : Indices)
	{
		Used[Index] = true;
	}

	// Registered even when the invisible list is empty, so the mesh depends on that list whatever
	// it holds now.
	if (SurfaceTypeTable.InvisibleSurfacesDependency)
	{
		DependencyCollector->AddDependency(*SurfaceTypeTable.InvisibleSurfacesDependency);
	}

	const TArray<FVoxelSurfaceType>& Invisible = SurfaceTypeTable.InvisibleSurfaceTypes;
	if (Invisible.Num() > 0)
	{
		// Sampling surface types is limited to vertices that some triangle uses.
		TArray<int32> UsedVertices;
		for (int32 Vertex = 0; Vertex < NumVertices; Vertex++)
		{
			if (Used[Vertex])
			{
				UsedVertices.Add(Vertex);
			}
		}
		const int32 NumUsed = UsedVertices.Num();
		FVoxelDoubleVectorBuffer Positions;
		Positions.X.Allocate(NumUsed);
		Positions.Y.Allocate(NumUsed);
		Positions.Z.Allocate(NumUsed);
		for (int32 Index = 0; Index < NumUsed; Index++)
		{
			const FVector3f& Vertex = Vertices[UsedVertices[Index]];
			// From cell units to world space, in double precision: origin 1000, vertex 2.5 and
			// voxel size 100 give 1250.
			Positions.X.Edit(Index) = Origin.X + double(Vertex.X) * VoxelSize;
			Positions.Y.Edit(Index) = Origin.Y + double(Vertex.Y) * VoxelSize;
			Positions.Z.Edit(Index) = Origin.Z + double(Vertex.Z) * VoxelSize;
		}
		// Zero bytes are an empty blend.
		TArray<FVoxelSurfaceTypeBlend> Blends;
		Blends.SetNumZeroed(NumUsed);
		const FVoxelQuery Query(0, Layers, SurfaceTypeTable, *DependencyCollector);
		(void)Query.SampleVolumeLayerWithAttributes(Layer, Positions, Blends, nullptr);
		for (int32 Index = 0; Index < NumUsed; Index++)
		{
			// Just the top layer of the blend decides; an invisible type lower down does not hide
			// the vertex.
			if (Invisible.Contains(Blends[Index].GetTopLayer().Type))
			{
				Used[UsedVertices[Index]] = false;
			}
		}
	}

	// Compacts Vertices in place. NumKept never exceeds Vertex, so no unread entry is overwritten.
	// Used = {true, false, true} gives Remap = {0, -1, 1}.
	TArray<int32> Remap;
	Remap.SetNumUninitialized(NumVertices);
	int32 NumKept = 0;
	for (int32 Vertex = 0; Vertex < NumVertices; Vertex++)
	{
		if (Used[Vertex])
		{
			Vertices[NumKept] = Vertices[Vertex];
			Remap[Vertex] = NumKept++;
		}
		else
		{
			Remap[Vertex] = -1;
		}
	}
	Vertices.SetNum(NumKept);

	TArray<int32> NewIndices;
	NewIndices.Reserve(Indices.Num());
	for (int32 Index = 0; Index + 2 < Indices.Num(); Index += 3)
	{
		const int32 A = Remap[Indices[Index]];
		const int32 B = Remap[Indices[Index + 1]];
		const int32 C = Remap[Indices[Index + 2]];
		// One removed corner is enough to drop the whole triangle; a remaining -1 would be an
		// invalid index.
		if (A != -1 && B != -1 && C != -1)
		{
			NewIndices.Add(A);
			NewIndices.Add(B);
			NewIndices.Add(C);
		}
	}
	Indices = MoveTemp(NewIndices);
}
