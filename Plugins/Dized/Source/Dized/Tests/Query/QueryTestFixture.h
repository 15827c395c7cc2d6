/*
 * Sets up a fresh layer stack for each test and turns registered stamps into a query. A test makes
 * its stamps, passes them to Register, then calls MakeQuery, and addresses a layer of the stack
 * through Key. The position helpers turn plain points into the buffers that queries read.
 */
#pragma once

// A stack of one height and one volume layer (MaxDistance 1000) in a game world of its own, the
// stamps of the query tests, and a query context over the world's current snapshot.

#include "CoreMinimal.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelLayerQueries.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Query/QueryTestStamps.h"

class FQueryTest : public FLayerTest
{
protected:
	UVoxelHeightLayer* Height = nullptr;
	UVoxelVolumeLayer* Volume = nullptr;
	UVoxelLayerStack* Stack = nullptr;
	TSharedPtr<FVoxelLayers> Layers;
	TSharedPtr<const FVoxelSurfaceTypeTable> Table;

	void SetUp() override
	{
		FLayerTest::SetUp();
		Height = New<UVoxelHeightLayer>();
		Volume = New<UVoxelVolumeLayer>();
		Stack = NewStack({Height}, {Volume});
		Stack->MaxDistance = 1000.f;
		Table = FVoxelSurfaceTypeTable::Get();
	}
	void TearDown() override
	{
		// Lets go of the snapshot before the base class takes its world down.
		Layers.Reset();
		FLayerTest::TearDown();
	}

	FVoxelStampManager& Manager() const
	{
		return FVoxelStampManager::Get(*World);
	}
	template <typename RuntimeType>
	TSharedRef<RuntimeType> Register(const TSharedRef<RuntimeType>& Runtime) const
	{
		Manager().Register(Runtime);
		return Runtime;
	}
	FVoxelWeakStackLayer Key(UVoxelLayer* Layer) const
	{
		return FVoxelWeakStackLayer(FVoxelStackLayer(Stack, Layer));
	}
	// Takes the snapshot once the stamps are registered.
	FVoxelQuery MakeQuery(const int32 LOD = 0, const FVoxelQueryHooks* Hooks = nullptr)
	{
		// The member keeps the snapshot alive after this call, as the query is given only the
		// object behind the pointer. A second call replaces it, so finish with one query before
		// making the next.
		Layers = FVoxelLayers::Get(World);
		return FVoxelQuery(LOD, *Layers, *Table, FVoxelDependencyCollector::Null, Hooks);
	}

	static FVoxelDoubleVector2DBuffer Positions2D(const TArray<FVector2d>& Points)
	{
		FVoxelDoubleVector2DBuffer Buffer;
		// Each component is a buffer of its own and needs its size before Edit can write to it.
		Buffer.X.Allocate(Points.Num());
		Buffer.Y.Allocate(Points.Num());
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			Buffer.X.Edit(Index) = Points[Index].X;
			Buffer.Y.Edit(Index) = Points[Index].Y;
		}
		return Buffer;
	}
	static FVoxelDoubleVectorBuffer Positions3D(const TArray<FVector>& Points)
	{
		FVoxelDoubleVectorBuffer Buffer;
		Buffer.X.Allocate(Points.Num());
		Buffer.Y.Allocate(Points.Num());
		Buffer.Z.Allocate(Points.Num());
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			Buffer.X.Edit(Index) = Points[Index].X;
			Buffer.Y.Edit(Index) = Points[Index].Y;
			Buffer.Z.Edit(Index) = Points[Index].Z;
		}
		return Buffer;
	}
};
