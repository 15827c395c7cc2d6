#include "Mesher/VoxelChunkMeshTransitionBuilder.h"

#include "Containers/VoxelHashMap.h"
#include "Query/VoxelQuery.h"
#include "Render/VoxelChunkNeighbourLOD.h"

namespace
{
	// Vertex lists of the groups grow in small blocks, so that the many small groups of a border
	// share a few allocations instead of one array each.
	constexpr int32 GroupBlockSize = 14;

	struct FGroupBlock
	{
		int32 Indices[GroupBlockSize];
		int32 Num = 0;
		int32 Next = -1;
	};

	struct FGroup
	{
		FIntVector Cell;
		int32 FirstBlock = -1;
		int32 LastBlock = -1;
	};

	float ValueAt(const FVoxelFloatBuffer& Buffer, const int32 Index)
	{
		if (Buffer.Num() == 1)
		{
			return Buffer[0];
		}
		return Index < Buffer.Num() ? Buffer[Index] : NAN;
	}

	bool IsInside(const float Value)
	{
		return Value < 0.f;
	}
}

FVoxelChunkMeshTransition FVoxelChunkMeshTransitionBuilder::Build(const FVoxelChunkTransitionInputs& Inputs, const int32 K)
{
	FVoxelChunkMeshTransition Transition;
	// Levels past 60 would shift cell steps out of 64 bits; no world gets there.
	if (K < 1 || K > 3 ||
		Inputs.LOD < 0 || Inputs.LOD + K > 60 ||
		Inputs.Remap.Num() != Inputs.VertexCells.Num() ||
		Inputs.NumKept <= 0)
	{
		return Transition;
	}

	const int32 N = Inputs.ChunkSize;
	const int32 Band = 1 << (K - 1);

	// 1. Kept vertices within the band of the border, grouped by the coarse cell they lie in.
	TVoxelHashMap<FIntVector, int32> CellToGroup;
	TArray<FGroup> Groups;
	TArray<FGroupBlock> Blocks;
	for (int32 Vertex = 0; Vertex < Inputs.Remap.Num(); Vertex++)
	{
		const int32 Kept = Inputs.Remap[Vertex];
		if (Kept < 0 || Kept >= Inputs.NumKept)
		{
			continue;
		}
		const FVoxelChunkCell& Cell = Inputs.VertexCells[Vertex];
		const bool bNearBorder =
			Cell.X < Band || Cell.X > N - Band ||
			Cell.Y < Band || Cell.Y > N - Band ||
			Cell.Z < Band || Cell.Z > N - Band;
		if (!bNearBorder)
		{
			continue;
		}

		const FIntVector CoarseCell(int32(Cell.X) >> K, int32(Cell.Y) >> K, int32(Cell.Z) >> K);
		int32* GroupIndex = CellToGroup.Find(CoarseCell);
		if (!GroupIndex)
		{
			GroupIndex = &CellToGroup.Add_CheckNew(CoarseCell, Groups.Num());
			Groups.Add(FGroup{CoarseCell});
		}
		FGroup& Group = Groups[*GroupIndex];
		if (Group.LastBlock == -1 || Blocks[Group.LastBlock].Num == GroupBlockSize)
		{
			const int32 NewBlock = Blocks.AddDefaulted();
			if (Group.LastBlock == -1)
			{
				Group.FirstBlock = NewBlock;
			}
			else
			{
				Blocks[Group.LastBlock].Next = NewBlock;
			}
			Group.LastBlock = NewBlock;
		}
		FGroupBlock& Block = Blocks[Group.LastBlock];
		Block.Indices[Block.Num++] = Kept;
	}

	// 2. Nothing near the border: no transition at all.
	if (Groups.Num() == 0)
	{
		return Transition;
	}

	// 3. Each distinct corner of the coarse cells once, in order of first use.
	TVoxelHashMap<FIntVector, int32> CornerToIndex;
	CornerToIndex.Reserve(Groups.Num() * 2);
	TArray<FIntVector> Corners;
	TArray<int32> GroupCorners;
	GroupCorners.Reserve(Groups.Num() * 8);
	for (const FGroup& Group : Groups)
	{
		for (int32 Corner = 0; Corner < 8; Corner++)
		{
			const FIntVector Position = Group.Cell + FIntVector(Corner & 1, (Corner >> 1) & 1, Corner >> 2);
			int32* Index = CornerToIndex.Find(Position);
			if (!Index)
			{
				Index = &CornerToIndex.Add_CheckNew(Position, Corners.Num());
				Corners.Add(Position);
			}
			GroupCorners.Add(*Index);
		}
	}

	const int32 CoarseLOD = Inputs.LOD + K;
	const double CoarseStep = double(int64(1) << CoarseLOD);
	FVoxelDoubleVectorBuffer Positions;
	Positions.Allocate(Corners.Num());
	for (int32 Index = 0; Index < Corners.Num(); Index++)
	{
		const FIntVector& Corner = Corners[Index];
		Positions.X.Edit(Index) = (double(Inputs.ChunkKey.X) + Corner.X * CoarseStep) * Inputs.VoxelSize;
		Positions.Y.Edit(Index) = (double(Inputs.ChunkKey.Y) + Corner.Y * CoarseStep) * Inputs.VoxelSize;
		Positions.Z.Edit(Index) = (double(Inputs.ChunkKey.Z) + Corner.Z * CoarseStep) * Inputs.VoxelSize;
	}

	const bool bBlockiness = Inputs.BlockinessMetadata.IsValid();
	FVoxelFloatBuffer Blockiness;
	FVoxelMetadataOutputs MetadataOutputs;
	if (bBlockiness)
	{
		Blockiness.AllocateZeroed(Corners.Num());
		MetadataOutputs.Add(Inputs.BlockinessMetadata, &Blockiness);
	}

	// The neighbour's level of detail, so that the samples are the ones the neighbour meshes.
	const FVoxelQuery Query(CoarseLOD, Inputs.Layers, Inputs.SurfaceTypeTable, Inputs.DependencyCollector);
	const FVoxelFloatBuffer Values = Query.SampleVolumeLayerWithAttributes(
		Inputs.Layer,
		Positions,
		{},
		bBlockiness ? &MetadataOutputs : nullptr);

	// 4. One coarse vertex per group that holds surface, shared by all of the group's vertices.
	Transition.Indices.Init(-1, Inputs.NumKept);
	const float Scale = float(1 << K);
	for (int32 GroupIndex = 0; GroupIndex < Groups.Num(); GroupIndex++)
	{
		const FGroup& Group = Groups[GroupIndex];
		float CornerValues[8];
		bool bValid = true;
		int32 NumInside = 0;
		for (int32 Corner = 0; Corner < 8; Corner++)
		{
			CornerValues[Corner] = ValueAt(Values, GroupCorners[8 * GroupIndex + Corner]);
			bValid &= !FMath::IsNaN(CornerValues[Corner]);
			NumInside += IsInside(CornerValues[Corner]) ? 1 : 0;
		}
		if (!bValid || NumInside == 0 || NumInside == 8)
		{
			continue;
		}

		// The average of the crossing points of the crossing edges, X edges from corners 0, 2, 4,
		// 6, then Y edges from 0, 1, 4, 5, then Z edges from 0, 1, 2, 3. Unlike a fine cell, a
		// coarse one never snaps to a face: the neighbour's vertex is the plain average.
		FVector3f Sum(0.f);
		int32 NumCrossings = 0;
		static constexpr int32 EdgeStarts[3][4] = {{0, 2, 4, 6}, {0, 1, 4, 5}, {0, 1, 2, 3}};
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			for (const int32 Start : EdgeStarts[Axis])
			{
				const int32 End = Start + (1 << Axis);
				const float A = CornerValues[Start];
				const float B = CornerValues[End];
				if (IsInside(A) == IsInside(B))
				{
					continue;
				}
				FVector3f Point(float(Start & 1), float((Start >> 1) & 1), float(Start >> 2));
				Point[Axis] = A / (A - B);
				Sum += Point;
				NumCrossings++;
			}
		}
		const FVector3f Cell(float(Group.Cell.X), float(Group.Cell.Y), float(Group.Cell.Z));
		FVector3f Vertex = Cell + Sum / float(NumCrossings);

		if (bBlockiness)
		{
			float MetadataSum = 0.f;
			for (int32 Corner = 0; Corner < 8; Corner++)
			{
				MetadataSum += ValueAt(Blockiness, GroupCorners[8 * GroupIndex + Corner]);
			}
			// A NaN blockiness counts as full, as it does for the fine vertices.
			const float Average = MetadataSum * 0.125f;
			const float Alpha = FMath::IsNaN(Average) ? 1.f : FMath::Clamp(Average, 0.f, 1.f);
			Vertex += Alpha * ((Cell + FVector3f(0.5f)) - Vertex);
		}

		const int32 PositionIndex = Transition.Positions.Add(Vertex * Scale);
		for (int32 BlockIndex = Group.FirstBlock; BlockIndex != -1; BlockIndex = Blocks[BlockIndex].Next)
		{
			const FGroupBlock& Block = Blocks[BlockIndex];
			for (int32 Index = 0; Index < Block.Num; Index++)
			{
				Transition.Indices[Block.Indices[Index]] = PositionIndex;
			}
		}
	}
	return Transition;
}

TArray<FVector3f> FVoxelChunkMeshTransitionBuilder::GetTransitionedVertices(const FVoxelChunkMesh& Mesh, const FVoxelChunkNeighborLODs& NeighborLODs)
{
	return GetTransitionedVertices(Mesh.Positions, Mesh.Cells, Mesh.Transitions, Mesh.LOD, Mesh.ChunkSize, NeighborLODs);
}

TArray<FVector3f> FVoxelChunkMeshTransitionBuilder::GetTransitionedVertices(
	const TConstArrayView<FVector3f> Positions,
	const TConstArrayView<FVoxelChunkCell> Cells,
	const FVoxelChunkMeshTransition (&Transitions)[3],
	const int32 LOD,
	const int32 ChunkSize,
	const FVoxelChunkNeighborLODs& NeighborLODs)
{
	TArray<FVector3f> Result(Positions);
	if (Cells.Num() != Positions.Num())
	{
		return Result;
	}
	// A transition is used only when it has one entry per vertex.
	bool bUsable[3];
	for (int32 Index = 0; Index < 3; Index++)
	{
		bUsable[Index] = Transitions[Index].Indices.Num() == Positions.Num();
	}
	if (!bUsable[0] && !bUsable[1] && !bUsable[2])
	{
		return Result;
	}

	for (int32 Vertex = 0; Vertex < Positions.Num(); Vertex++)
	{
		const FVoxelChunkCell& Cell = Cells[Vertex];
		const int32 NeighborLOD = GetNeighbourLOD(NeighborLODs.LODs, uint32(LOD), ChunkSize, Cell.X, Cell.Y, Cell.Z);
		const int32 K = NeighborLOD - LOD;
		// The render tree keeps leaves within three levels of each other; anything coarser has no
		// transition to go to.
		if (K < 1 || K > 3 || !bUsable[K - 1])
		{
			continue;
		}
		const FVoxelChunkMeshTransition& Transition = Transitions[K - 1];
		const int32 Index = Transition.Indices[Vertex];
		if (Index >= 0 && Index < Transition.Positions.Num())
		{
			Result[Vertex] = Transition.Positions[Index];
		}
	}
	return Result;
}
