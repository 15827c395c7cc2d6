/*
 * Meshes one chunk by placing a vertex in each cell the surface crosses and joining the vertices
 * around each crossed edge. Generate runs the cell generator, whose callback AddCell fills the
 * vertex, cell and edge arrays; BuildQuads turns the edges into triangles, and BuildMesh keeps and
 * decorates what the chunk needs. Working vertices include a margin around the chunk, and Remap
 * links them to the smaller kept set. The steps share member arrays and depend on their order, so
 * one object serves one Generate call.
 */
#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Mesher/VoxelCellGenerator.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Stamps/VoxelStamp.h"
#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Mesher/VoxelChunkDistanceFieldBuilder.h"
#include "Mesher/VoxelChunkMeshTransitionBuilder.h"
#include "Utilities/VoxelArrayUtilities.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Containers/VoxelHashSet.h"

#include <emmintrin.h>

namespace
{
	// Bits 0x322BCC76: the smallest squared double area a kept triangle has.
	constexpr float DegenerateAreaThreshold = 9.999999e-9f;

	// The low 10 bits of Value moved to bits 0, 3, 6, ... 27.
	uint32 SpreadBits(uint32 Value)
	{
		Value &= 0x3FFu;
		// Each step splits the bit groups further apart and masks off the stale copies. The value
		// 5 (binary 101) stays 5 for two steps, becomes 0x41 in the third and ends as 65, with
		// bits 0 and 6 set.
		Value = (Value | (Value << 16)) & 0x030000FFu;
		Value = (Value | (Value << 8)) & 0x0300F00Fu;
		Value = (Value | (Value << 4)) & 0x030C30C3u;
		Value = (Value | (Value << 2)) & 0x09249249u;
		return Value;
	}

	// X takes the lowest bit of each triple, then Y, then Z: (1, 0, 1) gives 1 + 4 = 5. A
	// coordinate of -1 wraps to 1023 and so sorts last on its axis, which does no harm because the
	// code decides order, not position.
	uint32 MortonCode(const int32 X, const int32 Y, const int32 Z)
	{
		return SpreadBits(uint32(X) & 1023u) | (SpreadBits(uint32(Y) & 1023u) << 1) | (SpreadBits(uint32(Z) & 1023u) << 2);
	}

	FORCEINLINE FVector3f SafeNormal(const FVector3f& Vector)
	{
		const float SquaredLength = Vector.X * Vector.X + Vector.Y * Vector.Y + Vector.Z * Vector.Z;
		if (SquaredLength == 1.f)
		{
			return Vector;
		}
		// Too short to have a usable direction: a zero vector comes back instead of a division by
		// nearly nothing, so degenerate triangles add nothing to a normal sum.
		if (SquaredLength < 1e-8f)
		{
			return FVector3f(0.f, 0.f, 0.f);
		}
		return Vector / FMath::Sqrt(SquaredLength);
	}

	FORCEINLINE FVector3f Cross(const FVector3f& A, const FVector3f& B)
	{
		return FVector3f(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X);
	}

	// Set bits of a 4-bit mask.
	constexpr uint8 NumBitsOf4[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
}

// SampleSize is four more than the chunk size, 36 for 32 cells. With the origin one step below the
// chunk, sampling reaches past both ends, which gives border vertices the surrounding triangles
// their normals need.
FVoxelHeightChunkGenerator::FVoxelHeightChunkGenerator(
	const FVoxelLayers& InLayers,
	const FVoxelSurfaceTypeTable& InSurfaceTypeTable,
	FVoxelDependencyCollector& InDependencyCollector,
	const FVoxelWeakStackLayer& InLayer,
	const int32 InLOD,
	const FInt64Vector& InChunkKey,
	const int32 InVoxelSize,
	const int32 InChunkSize,
	const FVoxelMegaMaterialProxy& InMegaMaterial,
	const FVoxelMetadataRef& InBlockinessMetadata,
	const bool bInGenerateDistanceField,
	const float InDistanceFieldBias,
	const int32 InDistanceFieldBricksPerChunk)
	: Layers(InLayers)
	, SurfaceTypeTable(InSurfaceTypeTable)
	, DependencyCollector(InDependencyCollector)
	, Layer(InLayer)
	, LOD(InLOD)
	, ChunkKey(InChunkKey)
	, VoxelSize(InVoxelSize)
	, ChunkSize(InChunkSize)
	, MegaMaterial(InMegaMaterial)
	, BlockinessMetadata(InBlockinessMetadata)
	, bGenerateDistanceField(bInGenerateDistanceField)
	, DistanceFieldBias(InDistanceFieldBias)
	, DistanceFieldBricksPerChunk(InDistanceFieldBricksPerChunk)
	, SampleSize(InChunkSize + 4)
{
}

FVoxelHeightChunkGenerator::~FVoxelHeightChunkGenerator() = default;

// Returns null when the chunk has no surface to show. The working arrays are appended to and not
// cleared here, so a second call on the same object would mix two runs.
TSharedPtr<FVoxelChunkMesh> FVoxelHeightChunkGenerator::Generate(TSharedPtr<FVoxelCellGeneratorHeights>& InOutHeightsCache)
{
	const double Scale = double(int64(1) << LOD);
	// One cell below the chunk on each axis. For key 64, level 1 and voxel size 100 this is (64 -
	// 2) * 100 = 6200, with a step of 200.
	const FVector3d Origin = (FVector3d(double(ChunkKey.X), double(ChunkKey.Y), double(ChunkKey.Z)) - Scale) * double(VoxelSize);
	const float Step = float(double(VoxelSize) * Scale);
	const FVoxelBox Bounds(Origin, Origin + FVector3d(double(Step) * double(ChunkSize + 4)));

	const FVoxelQuery Query(LOD, Layers, SurfaceTypeTable, DependencyCollector);
	// Leaves before any sampling when no stamp that affects shape touches the sampled box; the
	// caller's heights cache is then unchanged.
	if (!Query.IntersectsBounds(Layer, Bounds, uint8(EVoxelStampBehavior::AffectShape)))
	{
		return nullptr;
	}

	// Room for about four layers of cells, 4 * 34 * 34 = 4624 for a chunk of 32. It is a starting
	// capacity, not a limit.
	const int32 NumReserved = 4 * (ChunkSize + 2) * (ChunkSize + 2);
	Vertices.Reserve(NumReserved);
	VertexCells.Reserve(NumReserved);
	Edges.Reserve(NumReserved);

	CellGenerator = MakeShared<FVoxelCellGenerator>(LOD, Layers, SurfaceTypeTable, Origin, FIntVector(SampleSize), Step, Layer, InOutHeightsCache);
	CellGenerator->Run(DependencyCollector, &FVoxelHeightChunkGenerator::AddCellCallback, this, bGenerateDistanceField ? &DistanceFieldInput : nullptr);
	// Written back only when the generator holds a cache, so that a null one does not wipe what
	// the caller passed in.
	if (CellGenerator->HeightsCache)
	{
		InOutHeightsCache = CellGenerator->HeightsCache;
	}

	// Needs the complete cell list: an edge joins vertices of neighbouring cells, which may be
	// reported after the edge itself.
	BuildQuads();
	return BuildMesh();
}

// Bridge from a plain function pointer to the object. Context must be the generator that Generate
// passed to Run.
void FVoxelHeightChunkGenerator::AddCellCallback(void* Context, const FIntVector& Cell, const float (&Values)[8])
{
	static_cast<FVoxelHeightChunkGenerator*>(Context)->AddCell(Cell, Values);
}

void FVoxelHeightChunkGenerator::AddCell(const FIntVector& GridCell, const float (&Values)[8])
{
	// The sampling grid starts one step below the chunk, so grid cell (1, 1, 1) is the chunk's
	// cell (0, 0, 0) and margin cells can be -1.
	const FIntVector Cell = GridCell - FIntVector(1, 1, 1);

	// Corners 0-3 and 4-7; bit c of InsideMask set when corner c is inside.
	const __m128 Low = _mm_loadu_ps(Values);
	const __m128 High = _mm_loadu_ps(Values + 4);
	const __m128 Zero = _mm_setzero_ps();
	// Corner numbers hold X in bit 0, Y in bit 1 and Z in bit 2. Inside means strictly below zero,
	// so a value of exactly zero counts as outside, and so does NaN.
	const uint32 InsideMask = uint32(_mm_movemask_ps(_mm_cmplt_ps(Low, Zero))) | (uint32(_mm_movemask_ps(_mm_cmplt_ps(High, Zero))) << 4);
	if (InsideMask == 0 || InsideMask == 0xFF)
	{
		return;
	}

	// The four edges of one axis at once, in visit order: X from corners 0, 2, 4, 6, Y from
	// 0, 1, 4, 5, Z from 0, 1, 2, 3. A crossing edge gets a / (a - b), any other 0 (its
	// quotient, maybe 0 / 0, is masked off), so that no branch depends on the corner signs.
	// Crossed holds 1 for a crossing edge, else 0.
	float Crossings[12];
	float Crossed[12];
	const __m128 One = _mm_set1_ps(1.f);
	const auto CrossAxis = [&](const __m128 Start, const __m128 End, float* Out, float* OutCrossed)
	{
		// An edge crosses when just one end is inside. From -1 to 3 the quotient is -1 / (-1 - 3)
		// = 0.25, a quarter of the way from the start corner.
		const __m128 Mask = _mm_xor_ps(_mm_cmplt_ps(Start, Zero), _mm_cmplt_ps(End, Zero));
		_mm_storeu_ps(Out, _mm_and_ps(_mm_div_ps(Start, _mm_sub_ps(Start, End)), Mask));
		_mm_storeu_ps(OutCrossed, _mm_and_ps(One, Mask));
		return uint32(_mm_movemask_ps(Mask));
	};
	// The shuffles pair each start corner with its end: 0, 2, 4, 6 with 1, 3, 5, 7 for X, and 0,
	// 1, 4, 5 with 2, 3, 6, 7 for Y. Z needs none, as Low already holds the starts and High the
	// ends.
	const uint32 CrossX = CrossAxis(_mm_shuffle_ps(Low, High, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(Low, High, _MM_SHUFFLE(3, 1, 3, 1)), Crossings, Crossed);
	const uint32 CrossY = CrossAxis(_mm_shuffle_ps(Low, High, _MM_SHUFFLE(1, 0, 1, 0)), _mm_shuffle_ps(Low, High, _MM_SHUFFLE(3, 2, 3, 2)), Crossings + 4, Crossed + 4);
	const uint32 CrossZ = CrossAxis(Low, High, Crossings + 8, Crossed + 8);

	// The crossing points summed edge by edge in visit order, one coordinate at a time: the
	// edge's own axis adds its quotient, the other two the start corner's coordinate (0 or 1).
	// Terms that are exactly +0 are left out, which changes no sum: every partial sum is +0 or
	// positive.
	const float SumX = 0.f + Crossings[0] + Crossings[1] + Crossings[2] + Crossings[3]
		+ Crossed[4 + 1] + Crossed[4 + 3]
		+ Crossed[8 + 1] + Crossed[8 + 3];
	// Crossed[1] and Crossed[3] are the X edges from corners 2 and 6, and the last two terms the Z
	// edges from corners 2 and 3: all of them lie at Y = 1.
	const float SumY = 0.f + Crossed[1] + Crossed[3]
		+ Crossings[4] + Crossings[5] + Crossings[6] + Crossings[7]
		+ Crossed[8 + 2] + Crossed[8 + 3];
	const float SumZ = 0.f + Crossed[2] + Crossed[3]
		+ Crossed[4 + 2] + Crossed[4 + 3]
		+ Crossings[8] + Crossings[9] + Crossings[10] + Crossings[11];
	// Not zero here: corners of both kinds are present, so some cube edge joins an inside corner
	// to an outside one. The average below divides by this.
	const int32 NumCrossings = NumBitsOf4[CrossX] + NumBitsOf4[CrossY] + NumBitsOf4[CrossZ];

	// The edges from the minimum corner, in axis order: all three written, the crossing ones
	// kept.
	{
		const uint32 Code = MortonCode(Cell.X, Cell.Y, Cell.Z);
		const int32 NumEdges = Edges.Num();
		// Room for three, though fewer may stay. The slot index advances only past a crossing
		// edge: if Y alone crosses, Y overwrites what X wrote in slot 0, Z writes slot 1, and the
		// final count of one drops it.
		Edges.SetNumUninitialized(NumEdges + 3, EAllowShrinking::No);
		FVoxelChunkEdge* OutEdges = Edges.GetData() + NumEdges;
		// Bit 0 of each mask is the edge that starts at corner 0. A cell records just these three,
		// so an edge shared by four cells is listed once.
		const uint32 FromMin[3] = {CrossX & 1u, CrossY & 1u, CrossZ & 1u};
		int32 NumAdded = 0;
		for (uint8 Axis = 0; Axis < 3; Axis++)
		{
			FVoxelChunkEdge& ChunkEdge = OutEdges[NumAdded];
			ChunkEdge.X = int16(Cell.X);
			ChunkEdge.Y = int16(Cell.Y);
			ChunkEdge.Z = int16(Cell.Z);
			ChunkEdge.Axis = Axis;
			ChunkEdge.bStartInside = uint8(InsideMask & 1u);
			ChunkEdge.MortonCode = Code;
			NumAdded += int32(FromMin[Axis]);
		}
		Edges.SetNumUnsafeInternal(NumEdges + NumAdded);
	}
	FVector3f Offset = FVector3f(SumX, SumY, SumZ) / float(NumCrossings);

	// Two lone corners on the diagonal of one face: the vertex goes on that face, so that the
	// surface does not cut the face's other corners off.
	const int32 NumInside = NumBitsOf4[InsideMask & 15u] + NumBitsOf4[InsideMask >> 4];
	// With six corners inside, the two outside ones are the lone pair, so the mask is inverted and
	// both cases run the same code.
	if (NumInside == 2 || NumInside == 6)
	{
		const uint32 LoneMask = NumInside == 2 ? InsideMask : (~InsideMask & 0xFFu);
		const int32 Lone0 = FMath::CountTrailingZeros(LoneMask);
		const int32 Lone1 = FMath::CountTrailingZeros(LoneMask & (LoneMask - 1));
		const int32 Difference = Lone0 ^ Lone1;
		// Two differing bits mean a face diagonal; one would be a cube edge and three the cube's
		// diagonal, which both keep the average.
		if (FMath::CountBits(uint64(Difference)) == 2)
		{
			// The axis is the one bit the corners share. Corners 5 and 6 differ by 3, so the axis
			// is Z, and bit 2 of corner 5 puts the vertex on the face at Z = 1.
			const int32 Axis = Difference == 3 ? 2 : Difference == 5 ? 1 : 0;
			Offset[Axis] = float((Lone0 >> Axis) & 1);
		}
	}

	// CellToVertex is filled from VertexCells when BuildQuads needs it.
	Vertices.Add(FVector3f(float(Cell.X), float(Cell.Y), float(Cell.Z)) + Offset);
	// Added together with the vertex, so both arrays share one index. Look-ups, range flags and
	// blockiness all rely on that pairing.
	VertexCells.Add(FVoxelChunkCell{int16(Cell.X), int16(Cell.Y), int16(Cell.Z)});
}

// Each recorded edge is surrounded by four cells, and their vertices form a quad of up to two
// triangles. Indices made here refer to the full vertex list, margin included, and not yet to the
// kept vertices.
void FVoxelHeightChunkGenerator::BuildQuads()
{
	// Sorting by Morton code puts triangles that are close in space close together in the index
	// list. Edges of the same cell share a code, and their order among themselves is not promised.
	Edges.Sort([](const FVoxelChunkEdge& A, const FVoxelChunkEdge& B)
	{
		return A.MortonCode < B.MortonCode;
	});

	// Four vertex look-ups per edge: over a box of cells small enough, a dense table answers them
	// instead of the hash map (same answers: both hold every vertex's cell).
	FIntVector GridMin(0, 0, 0);
	FIntVector GridSize(0, 0, 0);
	// Kept per thread and reused up to a chunk's size, so that each chunk does not map and fault
	// in fresh pages. Nothing here runs other work, but a nested use would take its own.
	constexpr int64 MaxScratchCells = int64(1) << 18;
	static thread_local TArray<int32> ScratchGrid;
	static thread_local bool bScratchInUse = false;
	TArray<int32> OwnGrid;
	TArray<int32>* GridArray = &OwnGrid;
	if (VertexCells.Num() > 0)
	{
		FIntVector Min(MAX_int32, MAX_int32, MAX_int32);
		FIntVector Max(MIN_int32, MIN_int32, MIN_int32);
		for (const FVoxelChunkCell& Cell : VertexCells)
		{
			Min = Min.ComponentMin(FIntVector(Cell.X, Cell.Y, Cell.Z));
			Max = Max.ComponentMax(FIntVector(Cell.X, Cell.Y, Cell.Z));
		}
		// One cell of margin below: the look-ups reach p - 1 on two axes.
		GridMin = Min - FIntVector(1, 1, 1);
		// With the margin, cells from -1 to 33 give GridMin -2 and a size of 36.
		GridSize = Max - GridMin + FIntVector(1, 1, 1);
		constexpr int64 MaxGridCells = int64(1) << 20;
		const int64 NumGridCells = int64(GridSize.X) * GridSize.Y * GridSize.Z;
		if (NumGridCells <= MaxGridCells)
		{
			// The shared table serves one user at a time and modest sizes. Larger boxes, or a call
			// made while it is in use, take the local array, which is freed on return.
			GridArray = NumGridCells <= MaxScratchCells && !bScratchInUse ? &ScratchGrid : &OwnGrid;
			TArray<int32>& Grid = *GridArray;
			Grid.SetNumUninitialized(int32(NumGridCells), EAllowShrinking::No);
			// Bytes of 0xFF make each entry -1, the mark for a cell without a vertex. The table
			// may hold another chunk's data, so it has to be filled before use.
			FMemory::Memset(Grid.GetData(), 0xFF, Grid.Num() * sizeof(int32));
			for (int32 Vertex = 0; Vertex < VertexCells.Num(); Vertex++)
			{
				const FVoxelChunkCell& Cell = VertexCells[Vertex];
				Grid[(Cell.X - GridMin.X) + GridSize.X * ((Cell.Y - GridMin.Y) + GridSize.Y * (Cell.Z - GridMin.Z))] = Vertex;
			}
		}
	}
	// Marks the shared table as taken until the function returns, because the edge loop below
	// still reads it. If it was already taken, the flag stays set.
	const TGuardValue<bool> ScratchGuard(bScratchInUse, bScratchInUse || GridArray == &ScratchGrid);
	// If the box was too big for a table, GridArray still points at the empty OwnGrid, and the
	// hash map is used instead.
	const bool bUseGrid = GridArray->Num() > 0 && GridSize.X > 0;
	if (!bUseGrid)
	{
		CellToVertex.Reserve(VertexCells.Num());
		for (int32 Vertex = 0; Vertex < VertexCells.Num(); Vertex++)
		{
			const FVoxelChunkCell& Cell = VertexCells[Vertex];
			// The cell generator reports each cell once.
			CellToVertex.Add_CheckNew(PackCell(Cell.X, Cell.Y, Cell.Z), Vertex);
		}
	}
	const int32* GridData = GridArray->GetData();
	const int32 GridStride[3] = {1, GridSize.X, GridSize.X * GridSize.Y};

	const int32 FirstIndex = Indices.Num();
	// Six indices per edge is the most two triangles can need. Triangles are written through a
	// moving pointer, and the unused tail is cut off at the end.
	Indices.SetNumUninitialized(FirstIndex + 6 * Edges.Num());
	int32* OutIndices = Indices.GetData() + FirstIndex;
	const FVector3f* Positions = Vertices.GetData();
	// With blockiness the vertices still move in SampleBlendsAndApplyBlockiness, so an area
	// measured now would not be the final one.
	const bool bCheckDegenerate = !BlockinessMetadata.IsValid();
	const auto AddTriangle = [&](const int32 A, const int32 B, const int32 C)
	{
		if (bCheckDegenerate)
		{
			const FVector3f Normal = Cross(Positions[B] - Positions[A], Positions[C] - Positions[A]);
			// The cross product is twice the area long, so a quarter of its squared length is the
			// squared area: 0.25 for legs of 1 and 1. Written as a negated test so that a NaN area
			// also drops the triangle.
			if (!(0.25f * (Normal.X * Normal.X + Normal.Y * Normal.Y + Normal.Z * Normal.Z) > DegenerateAreaThreshold))
			{
				return;
			}
		}
		OutIndices[0] = A;
		OutIndices[1] = B;
		OutIndices[2] = C;
		OutIndices += 3;
	};

	for (const FVoxelChunkEdge& Edge : Edges)
	{
		const int32 AxisA = (Edge.Axis + 1) % 3;
		const int32 AxisB = (Edge.Axis + 2) % 3;
		const FIntVector P(Edge.X, Edge.Y, Edge.Z);
		FIntVector UnitA(0, 0, 0);
		FIntVector UnitB(0, 0, 0);
		UnitA[AxisA] = 1;
		UnitB[AxisB] = 1;

		// Q0 to Q3 go round the edge: the cell below on both axes, below on B, the edge's own
		// cell, below on A. The quad is split along Q0 to Q2.
		int32 Q0, Q1, Q2, Q3;
		if (bUseGrid)
		{
			// Edges start at vertex cells, so P and the three cells below it lie in the table
			// (and the hash map is never needed with it).
			const int32 Base = (P.X - GridMin.X) + GridStride[1] * (P.Y - GridMin.Y) + GridStride[2] * (P.Z - GridMin.Z);
			const int32 StepA = GridStride[AxisA];
			const int32 StepB = GridStride[AxisB];
			Q0 = GridData[Base - StepA - StepB];
			Q1 = GridData[Base - StepB];
			Q2 = GridData[Base];
			Q3 = GridData[Base - StepA];
		}
		else
		{
			const auto Find = [&](const FIntVector& Cell) -> int32
			{
				const int32* Vertex = CellToVertex.Find(PackCell(Cell.X, Cell.Y, Cell.Z));
				return Vertex ? *Vertex : -1;
			};
			Q0 = Find(P - UnitA - UnitB);
			Q1 = Find(P - UnitB);
			Q2 = Find(P);
			Q3 = Find(P - UnitA);
		}
		// Both triangles use the diagonal, so losing either of its ends loses the quad. A missing
		// Q1 or Q3 costs one triangle, as happens at the rim of the sampled cells.
		if (Q0 == -1 || Q2 == -1)
		{
			continue;
		}
		if (Q1 != -1)
		{
			// The winding depends on which end of the edge is inside, so that the normals
			// ComputeKeptNormals derives point toward the outside end.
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
	Indices.SetNum(int32(OutIndices - Indices.GetData()), EAllowShrinking::No);
}

namespace
{
	// Per vertex, bit 0: its cell lies in [0, N] on every axis; bit 1: below N on every axis (one
	// of the chunk's own cells). The triangle loops then read one byte per corner.
	constexpr uint8 InRangeBit = 1;
	constexpr uint8 OwnBit = 2;
}

// What the mesh keeps of each selected vertex, in kept order: its position in the layer's space,
// its blend and its normal (per axis, as the octahedron packing reads them).
struct FVoxelHeightChunkGenerator::FKeptVertices
{
	// All arrays below hold this many entries and are indexed by the values in Remap, so any
	// change to the kept set must change them and Remap together.
	int32 Num = 0;
	FVoxelDoubleVectorBuffer Positions;
	TArray<FVoxelSurfaceTypeBlend> Blends;
	TArray<float> NormalX;
	TArray<float> NormalY;
	TArray<float> NormalZ;
};

void FVoxelHeightChunkGenerator::FlagVertexCells(TArray<uint8>& OutCellFlags) const
{
	const int32 NumVertices = Vertices.Num();
	OutCellFlags.SetNumUninitialized(NumVertices);
	uint8* FlagData = OutCellFlags.GetData();
	const FVoxelChunkCell* Cells = VertexCells.GetData();
	const uint32 Size = uint32(ChunkSize);
	for (int32 Vertex = 0; Vertex < NumVertices; Vertex++)
	{
		const FVoxelChunkCell& Cell = Cells[Vertex];
		// Negative coordinates wrap to large unsigned values.
		const uint32 X = uint32(int32(Cell.X));
		const uint32 Y = uint32(int32(Cell.Y));
		const uint32 Z = uint32(int32(Cell.Z));
		const bool bInRange = (X <= Size) & (Y <= Size) & (Z <= Size);
		// Checks the upper end alone, so a cell at -1 gets this bit too. That is harmless in
		// EmitOwnTriangles, which first requires kept vertices, and those are in range. With size
		// 32, cell 32 is in range but not own.
		const bool bOwn = (int32(Cell.X) < ChunkSize) & (int32(Cell.Y) < ChunkSize) & (int32(Cell.Z) < ChunkSize);
		FlagData[Vertex] = uint8(bInRange) | uint8(uint8(bOwn) << 1);
	}
}

void FVoxelHeightChunkGenerator::SelectVerticesOfInRangeTriangles(const TArray<uint8>& CellFlags, TArray<bool>& OutSelected) const
{
	OutSelected.SetNumZeroed(Vertices.Num());
	// Every index is below the vertex count (BuildQuads makes them): plain pointers.
	bool* SelectedData = OutSelected.GetData();
	const uint8* FlagData = CellFlags.GetData();
	const int32* IndexData = Indices.GetData();
	for (int32 Index = 0; Index + 2 < Indices.Num(); Index += 3)
	{
		const int32 A = IndexData[Index + 0];
		const int32 B = IndexData[Index + 1];
		const int32 C = IndexData[Index + 2];
		// All three corners must be in range. A margin triangle selects nothing, yet still counts
		// toward the normals of the vertices it touches.
		if (FlagData[A] & FlagData[B] & FlagData[C] & InRangeBit)
		{
			SelectedData[A] = true;
			SelectedData[B] = true;
			SelectedData[C] = true;
		}
	}
}

// Numbers the selected vertices in their existing order and marks the rest -1: selected, not
// selected, selected gives 0, -1, 1 and returns 2. DropInvisibleVertices relies on this order.
int32 FVoxelHeightChunkGenerator::RemapSelectedVertices(const TArray<bool>& Selected)
{
	const int32 NumVertices = Vertices.Num();
	Remap.SetNumUninitialized(NumVertices);
	int32* RemapData = Remap.GetData();
	const bool* SelectedData = Selected.GetData();
	int32 NumKept = 0;
	for (int32 Vertex = 0; Vertex < NumVertices; Vertex++)
	{
		RemapData[Vertex] = SelectedData[Vertex] ? NumKept++ : -1;
	}
	return NumKept;
}

void FVoxelHeightChunkGenerator::GatherKeptPositions(FKeptVertices& Kept) const
{
	const int32 NumVertices = Vertices.Num();
	const double Scale = double(int64(1) << LOD);
	const FVector3d Key(double(ChunkKey.X), double(ChunkKey.Y), double(ChunkKey.Z));
	Kept.Positions.X.Allocate(Kept.Num);
	Kept.Positions.Y.Allocate(Kept.Num);
	Kept.Positions.Z.Allocate(Kept.Num);
	// Taking the address of element 0 needs at least one kept vertex, which BuildMesh has checked.
	double* PositionX = &Kept.Positions.X.Edit(0);
	double* PositionY = &Kept.Positions.Y.Edit(0);
	double* PositionZ = &Kept.Positions.Z.Edit(0);
	const FVector3f* VertexData = Vertices.GetData();
	const int32* RemapData = Remap.GetData();
	for (int32 Vertex = 0; Vertex < NumVertices; Vertex++)
	{
		const int32 KeptIndex = RemapData[Vertex];
		if (KeptIndex == -1)
		{
			continue;
		}
		// Vertex coordinates are in cells from the chunk's corner. With key 64, level 1 and voxel
		// size 100, a coordinate of 1.5 becomes (64 + 3) * 100 = 6700. Doubles keep precision far
		// from the origin.
		const FVector Position = (Key + FVector3d(VertexData[Vertex]) * Scale) * double(VoxelSize);
		PositionX[KeptIndex] = Position.X;
		PositionY[KeptIndex] = Position.Y;
		PositionZ[KeptIndex] = Position.Z;
	}
}

void FVoxelHeightChunkGenerator::SampleBlendsAndApplyBlockiness(const FVoxelQuery& Query, FKeptVertices& Kept)
{
	// Zero bytes are an empty blend. Sized exactly, as every array that goes into the record:
	// shrinking the record's arrays then copies nothing.
	Kept.Blends.Reserve(Kept.Num);
	Kept.Blends.SetNumZeroed(Kept.Num);
	FVoxelFloatBuffer Blockiness;
	FVoxelMetadataOutputs Outputs;
	if (BlockinessMetadata.IsValid())
	{
		Blockiness.AllocateZeroed(Kept.Num);
		Outputs.Add(BlockinessMetadata, &Blockiness);
	}
	(void)Query.SampleVolumeLayerWithAttributes(Layer, Kept.Positions, Kept.Blends, BlockinessMetadata.IsValid() ? &Outputs : nullptr);
	if (!BlockinessMetadata.IsValid())
	{
		return;
	}
	// Blockiness pulls each vertex toward its cell's centre; the kept positions stay where they were.
	for (int32 Vertex = 0; Vertex < Vertices.Num(); Vertex++)
	{
		if (Remap[Vertex] == -1)
		{
			continue;
		}
		const float Value = Blockiness[Remap[Vertex]];
		// NaN counts as full blockiness, which puts the vertex at the centre. At 0.5, a coordinate
		// of 4.2 in cell 4 moves halfway to 4.5, giving 4.35.
		const float Amount = FMath::IsNaN(Value) ? 1.f : FMath::Clamp(Value, 0.f, 1.f);
		const FVoxelChunkCell& Cell = VertexCells[Vertex];
		const FVector3f Centre(float(Cell.X) + 0.5f, float(Cell.Y) + 0.5f, float(Cell.Z) + 0.5f);
		Vertices[Vertex] += Amount * (Centre - Vertices[Vertex]);
	}
}

// Sums unit face normals, so each triangle weighs the same whatever its size. It runs over margin
// triangles as well, so a border vertex sees the surface on both sides of the border, and it must
// follow blockiness because it reads the moved vertices.
void FVoxelHeightChunkGenerator::ComputeKeptNormals(FKeptVertices& Kept) const
{
	const int32 NumVertices = Vertices.Num();
	TArray<FVector3f> Sums;
	Sums.SetNumZeroed(NumVertices);
	FVector3f* SumData = Sums.GetData();
	const FVector3f* VertexData = Vertices.GetData();
	const int32* IndexData = Indices.GetData();
	for (int32 Index = 0; Index + 2 < Indices.Num(); Index += 3)
	{
		const int32 A = IndexData[Index + 0];
		const int32 B = IndexData[Index + 1];
		const int32 C = IndexData[Index + 2];
		// C comes before B to match the winding from BuildQuads; swapping them would turn the
		// normals inward.
		const FVector3f Normal = SafeNormal(Cross(VertexData[C] - VertexData[A], VertexData[B] - VertexData[A]));
		SumData[A] += Normal;
		SumData[B] += Normal;
		SumData[C] += Normal;
	}
	Kept.NormalX.SetNumUninitialized(Kept.Num);
	Kept.NormalY.SetNumUninitialized(Kept.Num);
	Kept.NormalZ.SetNumUninitialized(Kept.Num);
	const int32* RemapData = Remap.GetData();
	for (int32 Vertex = 0; Vertex < NumVertices; Vertex++)
	{
		const int32 KeptIndex = RemapData[Vertex];
		if (KeptIndex == -1)
		{
			continue;
		}
		const FVector3f Normal = SafeNormal(SumData[Vertex]);
		Kept.NormalX[KeptIndex] = Normal.X;
		Kept.NormalY[KeptIndex] = Normal.Y;
		Kept.NormalZ[KeptIndex] = Normal.Z;
	}
}

void FVoxelHeightChunkGenerator::ResolveSmartSurfaces(FKeptVertices& Kept) const
{
	// Without smart surface types in the table there is nothing to resolve, and no inputs to
	// gather for it.
	if (SurfaceTypeTable.SmartSurfaceTypeToData.Num() == 0)
	{
		return;
	}
	FVoxelVectorBuffer Normals;
	Normals.X.Allocate(Kept.Num);
	Normals.Y.Allocate(Kept.Num);
	Normals.Z.Allocate(Kept.Num);
	FMemory::Memcpy(&Normals.X.Edit(0), Kept.NormalX.GetData(), Kept.Num * sizeof(float));
	FMemory::Memcpy(&Normals.Y.Edit(0), Kept.NormalY.GetData(), Kept.Num * sizeof(float));
	FMemory::Memcpy(&Normals.Z.Edit(0), Kept.NormalZ.GetData(), Kept.Num * sizeof(float));
	// The blends are passed by pointer, so the array must not be resized while this object is in
	// use.
	FVoxelSmartSurfaceInputs SmartSurfaces(LOD, Layer, &Layers, &SurfaceTypeTable, &DependencyCollector, Kept.Positions, Normals, Kept.Blends.GetData(), Kept.Blends.Num());
	SmartSurfaces.Resolve();
}

// Returns each type found in any blend layer once. For the run A, A, B, A, the second A is skipped
// by the last-type test and the final A is found in the set. Sorting makes the result independent
// of vertex order.
TArray<FVoxelSurfaceType> FVoxelHeightChunkGenerator::CollectSurfaceTypes(const TArray<FVoxelSurfaceTypeBlend>& Blends)
{
	TArray<FVoxelSurfaceType> SurfaceTypes;
	// Neighbouring vertices mostly share their types: a repeat of the last type needs no
	// look-up.
	TVoxelHashSet<FVoxelSurfaceType> Seen;
	bool bHasLast = false;
	FVoxelSurfaceType Last;
	for (const FVoxelSurfaceTypeBlend& Blend : Blends)
	{
		for (const FVoxelSurfaceTypeBlendLayer& BlendLayer : Blend.GetLayers())
		{
			if (bHasLast && BlendLayer.Type == Last)
			{
				continue;
			}
			bHasLast = true;
			Last = BlendLayer.Type;
			if (!Seen.Contains(BlendLayer.Type))
			{
				Seen.Add(BlendLayer.Type);
				SurfaceTypes.Add(BlendLayer.Type);
			}
		}
	}
	SurfaceTypes.Sort();
	return SurfaceTypes;
}

// Removes kept vertices whose top layer is an invisible type and closes the gaps in all kept
// arrays. Returns false when no vertex is left, and the chunk then has no mesh.
bool FVoxelHeightChunkGenerator::DropInvisibleVertices(const TArray<FVoxelSurfaceType>& SurfaceTypes, TArray<bool>& Selected, FKeptVertices& Kept)
{
	if (SurfaceTypeTable.InvisibleSurfacesDependency)
	{
		// Registered before the early return, so that a chunk without invisible types also depends
		// on the set.
		DependencyCollector.AddDependency(*SurfaceTypeTable.InvisibleSurfacesDependency);
	}
	const TArray<FVoxelSurfaceType>& Invisible = SurfaceTypeTable.InvisibleSurfaceTypes;
	bool bHasInvisible = false;
	for (const FVoxelSurfaceType& Type : Invisible)
	{
		bHasInvisible |= SurfaceTypes.Contains(Type);
	}
	if (!bHasInvisible)
	{
		return true;
	}
	double* PositionX = &Kept.Positions.X.Edit(0);
	double* PositionY = &Kept.Positions.Y.Edit(0);
	double* PositionZ = &Kept.Positions.Z.Edit(0);
	int32 NumWritten = 0;
	int32 KeptIndex = 0;
	for (int32 Vertex = 0; Vertex < Vertices.Num(); Vertex++)
	{
		if (!Selected[Vertex])
		{
			continue;
		}
		// Counts selected vertices in order, which equals the vertex's current Remap value.
		// Selected may therefore be cleared during the loop, but Remap is not rebuilt until it
		// ends.
		const int32 Read = KeptIndex++;
		if (Invisible.Contains(Kept.Blends[Read].GetTopLayer().Type))
		{
			Selected[Vertex] = false;
			continue;
		}
		// Compacts in place: the write position never passes the read position, so no unread entry
		// is lost. If entry 1 of three is dropped, entry 2 moves to slot 1.
		PositionX[NumWritten] = PositionX[Read];
		PositionY[NumWritten] = PositionY[Read];
		PositionZ[NumWritten] = PositionZ[Read];
		Kept.Blends[NumWritten] = Kept.Blends[Read];
		Kept.NormalX[NumWritten] = Kept.NormalX[Read];
		Kept.NormalY[NumWritten] = Kept.NormalY[Read];
		Kept.NormalZ[NumWritten] = Kept.NormalZ[Read];
		NumWritten++;
	}
	if (NumWritten == 0)
	{
		return false;
	}
	if (NumWritten != Kept.Num)
	{
		// Shrinking a buffer keeps its elements.
		Kept.Positions.X.Allocate(NumWritten);
		Kept.Positions.Y.Allocate(NumWritten);
		Kept.Positions.Z.Allocate(NumWritten);
		Kept.Blends.SetNum(NumWritten);
		Kept.NormalX.SetNum(NumWritten);
		Kept.NormalY.SetNum(NumWritten);
		Kept.NormalZ.SetNum(NumWritten);
		// Removed vertices now map to -1 and later ones shift down, in step with the compacted
		// arrays. The returned count equals NumWritten.
		Kept.Num = RemapSelectedVertices(Selected);
	}
	return true;
}

void FVoxelHeightChunkGenerator::SampleUsedMetadata(const FVoxelQuery& Query, const FKeptVertices& Kept, const TArray<FVoxelSurfaceType>& SurfaceTypes, FVoxelChunkMesh& Mesh) const
{
	// The set filters repeats, while Refs keeps the order of first use and pairs each reference
	// with the buffer at the same index.
	TVoxelHashSet<FVoxelMetadataRef> Used;
	Used.Reserve(32);
	TArray<FVoxelMetadataRef> Refs;
	for (const FVoxelSurfaceType& Type : SurfaceTypes)
	{
		const auto RenderIndex = MegaMaterial.GetRenderIndex(Type);
		for (const FVoxelMetadataRef& Ref : MegaMaterial.GetUsedMetadatas(RenderIndex))
		{
			if (!Used.Contains(Ref))
			{
				Used.Add(Ref);
				Refs.Add(Ref);
			}
		}
	}
	if (Refs.Num() == 0)
	{
		return;
	}
	TArray<TSharedRef<FVoxelBuffer>> Buffers;
	FVoxelMetadataOutputs Outputs;
	for (const FVoxelMetadataRef& Ref : Refs)
	{
		const TSharedRef<FVoxelBuffer> Buffer = Ref.MakeDefaultBuffer(Kept.Num);
		// Outputs gets a bare pointer to the buffer, so this array is what keeps it alive through
		// the query.
		Buffers.Add(Buffer);
		Outputs.Add(Ref, &*Buffer);
	}
	(void)Query.SampleVolumeLayerWithAttributes(Layer, Kept.Positions, {}, &Outputs);
	for (int32 Index = 0; Index < Refs.Num(); Index++)
	{
		Mesh.Metadata.Add(Refs[Index], Buffers[Index]);
	}
}

void FVoxelHeightChunkGenerator::EmitOwnTriangles(const TArray<uint8>& CellFlags, FVoxelChunkMesh& Mesh) const
{
	// Mostly every triangle is emitted.
	Mesh.Indices.Reserve(Indices.Num() - Indices.Num() % 3);
	Mesh.Indices.SetNumUninitialized(Indices.Num() - Indices.Num() % 3);
	int32* OutIndices = Mesh.Indices.GetData();
	const int32* RemapData = Remap.GetData();
	const uint8* FlagData = CellFlags.GetData();
	const int32* IndexData = Indices.GetData();
	for (int32 Index = 0; Index + 2 < Indices.Num(); Index += 3)
	{
		const int32 A = IndexData[Index + 0];
		const int32 B = IndexData[Index + 1];
		const int32 C = IndexData[Index + 2];
		// Dropping an invisible vertex removes each triangle that used it, leaving a hole there.
		if (RemapData[A] == -1 || RemapData[B] == -1 || RemapData[C] == -1)
		{
			continue;
		}
		// One corner in an own cell is enough. With size 32, corners in X cells 31, 32, 32 can be
		// emitted, but a triangle with all corners in X cell 32 is left out: those cells are cell
		// 0 of the next chunk.
		if (!((FlagData[A] | FlagData[B] | FlagData[C]) & OwnBit))
		{
			continue;
		}
		OutIndices[0] = RemapData[A];
		OutIndices[1] = RemapData[B];
		OutIndices[2] = RemapData[C];
		OutIndices += 3;
	}
	Mesh.Indices.SetNum(int32(OutIndices - Mesh.Indices.GetData()), EAllowShrinking::No);
}

void FVoxelHeightChunkGenerator::FillMeshVertices(FKeptVertices& Kept, FVoxelChunkMesh& Mesh) const
{
	Mesh.Positions.Reserve(Kept.Num);
	Mesh.Positions.SetNumUninitialized(Kept.Num);
	Mesh.Cells.Reserve(Kept.Num);
	Mesh.Cells.SetNumUninitialized(Kept.Num);
	FVector3f* OutPositions = Mesh.Positions.GetData();
	FVoxelChunkCell* OutCells = Mesh.Cells.GetData();
	const FVector3f* VertexData = Vertices.GetData();
	const FVoxelChunkCell* CellData = VertexCells.GetData();
	const int32* RemapData = Remap.GetData();
	for (int32 Vertex = 0; Vertex < Vertices.Num(); Vertex++)
	{
		const int32 KeptIndex = RemapData[Vertex];
		if (KeptIndex != -1)
		{
			// Positions stay in cells relative to the chunk, with blockiness applied, unlike the
			// unmoved layer-space positions in Kept.
			OutPositions[KeptIndex] = VertexData[Vertex];
			OutCells[KeptIndex] = CellData[Vertex];
		}
	}
	Mesh.Normals = FVoxelUtilities::MakeOctahedrons(Kept.NormalX, Kept.NormalY, Kept.NormalZ);
	// Empties Kept.Blends, so nothing may read the blends from Kept after this.
	Mesh.SurfaceTypeBlends = MoveTemp(Kept.Blends);

	// Starting from the first position requires a mesh that is not empty; BuildMesh has returned
	// by now if no vertex was kept.
	FVector3f Min = Mesh.Positions[0];
	FVector3f Max = Mesh.Positions[0];
	for (const FVector3f& Position : Mesh.Positions)
	{
		Min = FVector3f::Min(Min, Position);
		Max = FVector3f::Max(Max, Position);
	}
	Mesh.Bounds = FVoxelBox(FVector(Min), FVector(Max));
}

// Narrows the working vertices to the kept set, samples their attributes and assembles the mesh.
// It returns null if no triangles, kept vertices, visible vertices or own triangles remain, each
// tested as soon as it is known.
TSharedPtr<FVoxelChunkMesh> FVoxelHeightChunkGenerator::BuildMesh()
{
	if (Indices.Num() == 0)
	{
		return nullptr;
	}
	TArray<uint8> CellFlags;
	FlagVertexCells(CellFlags);
	TArray<bool> Selected;
	SelectVerticesOfInRangeTriangles(CellFlags, Selected);
	FKeptVertices Kept;
	Kept.Num = RemapSelectedVertices(Selected);
	if (Kept.Num == 0)
	{
		return nullptr;
	}

	// The kept vertices in the layer's space, taken before blockiness moves them: the attribute
	// queries and the smart surfaces read these.
	GatherKeptPositions(Kept);
	const FVoxelQuery Query(LOD, Layers, SurfaceTypeTable, DependencyCollector);
	SampleBlendsAndApplyBlockiness(Query, Kept);
	ComputeKeptNormals(Kept);
	ResolveSmartSurfaces(Kept);
	// Follows ResolveSmartSurfaces, which is handed these same blends, and comes before the
	// invisible types are looked for in the list.
	TArray<FVoxelSurfaceType> SurfaceTypes = CollectSurfaceTypes(Kept.Blends);
	if (!DropInvisibleVertices(SurfaceTypes, Selected, Kept))
	{
		return nullptr;
	}

	const TSharedRef<FVoxelChunkMesh> Mesh = MakeShared<FVoxelChunkMesh>();
	if (bComputeMetadata)
	{
		SampleUsedMetadata(Query, Kept, SurfaceTypes, *Mesh);
	}
	{
		// Uses Remap and the count as they stand after invisible vertices are gone, so that each
		// transition's indices line up with the final mesh vertices.
		const FVoxelChunkTransitionInputs Inputs{Layers, SurfaceTypeTable, DependencyCollector, Layer, LOD, ChunkKey, VoxelSize, ChunkSize, BlockinessMetadata, Remap, VertexCells, Kept.Num};
		for (int32 K = 1; K <= 3; K++)
		{
			// K is how many levels coarser the neighbour is, so slot 0 serves a neighbour one
			// level up and slot 2 one three levels up.
			Mesh->Transitions[K - 1] = FVoxelChunkMeshTransitionBuilder::Build(Inputs, K);
		}
	}
	EmitOwnTriangles(CellFlags, *Mesh);
	// Possible even with kept vertices: the in-range triangles may all lie in the layer of cells
	// that belongs to the next chunk.
	if (Mesh->Indices.Num() == 0)
	{
		return nullptr;
	}

	Mesh->LOD = LOD;
	Mesh->ChunkKey = ChunkKey;
	Mesh->ChunkSize = ChunkSize;
	Mesh->SurfaceTypes = MoveTemp(SurfaceTypes);
	FillMeshVertices(Kept, *Mesh);

	Mesh->Indices.Shrink();
	Mesh->Positions.Shrink();
	Mesh->Normals.Shrink();
	Mesh->SurfaceTypeBlends.Shrink();
	Mesh->Cells.Shrink();

	if (bGenerateDistanceField)
	{
		// DistanceFieldInput was filled during Generate under the same flag. The builder may
		// return null, in which case the mesh simply has no distance field.
		Mesh->DistanceField = FVoxelChunkDistanceFieldBuilder::Build(LOD, ChunkKey, VoxelSize, ChunkSize, DistanceFieldBricksPerChunk, DistanceFieldBias, SampleSize, DistanceFieldInput);
	}
	return Mesh;
}
