#pragma once

// A game world with flat ground for the tool tests: square bodies that the tools' traces hit, and
// helpers to read what their previews show.

#include "Collision/VoxelCollider.h"
#include "Collision/VoxelCollisionComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Misc/PackageName.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Tasks/VoxelTaskContext.h"
#include "Tools/VoxelTool.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

class FVoxelToolTestWorld : public testing::Test
{
public:
	UWorld* World = nullptr;
	UVoxelSurfaceTypeAsset* Surface = nullptr;

	void SetUp() override
	{
		// The basic shapes and the tool materials, mounted as the engine mounts them.
		FPackageName::RegisterMountPoint(TEXT("/Engine/"), TEXT(ENGINE_CONTENT_DIR));
		FPackageName::RegisterMountPoint(TEXT("/Dized/"), TEXT(DIZED_CONTENT_DIR));
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_TRUE(World);
		Surface = NewObject<UVoxelSurfaceTypeAsset>();
		Surface->AddToRoot();
	}
	void TearDown() override
	{
		for (UObject* Tool : Tools)
		{
			Tool->RemoveFromRoot();
		}
		World->DestroyWorld(false);
		Surface->RemoveFromRoot();
		FVoxelTaskContext::FlushGameThreadTasks();
	}

	// A tool kept alive for the test, in the world unless bInWorld is false.
	template<typename T>
	T* NewTool(const bool bInWorld = true)
	{
		T* Tool = NewObject<T>();
		Tool->AddToRoot();
		Tools.Add(Tool);
		if (bInWorld)
		{
			Tool->World = FVoxelObjectPtr(World);
		}
		return Tool;
	}

	// Ground facing up over [Min, Max] in X and Y at height Z, on an actor of its own.
	AActor* AddGround(const FVector2D& Min, const FVector2D& Max, const double Z) const
	{
		AActor* Owner = World->SpawnActor<AActor>();
		UVoxelCollisionComponent* Component = NewObject<UVoxelCollisionComponent>(Owner);
		Component->RegisterComponent();

		// Two triangles over the unit square, front faces up.
		const TArray<int32> Indices = {0, 2, 1, 0, 3, 2};
		const TArray<FVector3f> Positions = {FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(1, 1, 0), FVector3f(0, 1, 0)};
		FVoxelSurfaceTypeBlend Blend;
		Blend.AddLayer(FVoxelSurfaceType(Surface), 65535);
		TArray<FVoxelSurfaceTypeBlend> Blends;
		Blends.Init(Blend, 4);

		FBodyInstance Body;
		Body.SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
		const FVector2D Size = Max - Min;
		Component->SetCollider(
			FVoxelCollider::Create(Indices, Positions, Blends),
			Body,
			false,
			false,
			FTransform(FQuat::Identity, FVector(Min.X, Min.Y, Z), FVector(Size.X, Size.Y, 1)));
		return Owner;
	}

	static FString GetMeshPath(const AStaticMeshActor* Actor)
	{
		const UStaticMesh* Mesh = Actor ? Actor->GetStaticMeshComponent()->GetStaticMesh() : nullptr;
		return Mesh ? Mesh->GetPathName() : FString(TEXT("<none>"));
	}
	static UMaterialInterface* GetSlot0(const AStaticMeshActor* Actor)
	{
		return Actor->GetStaticMeshComponent()->GetMaterial(0);
	}

private:
	TArray<UObject*> Tools;
};

inline void ExpectVectorNear(const FVector& Actual, const FVector& Expected, const double Tolerance = 1e-6)
{
	EXPECT_NEAR(Actual.X, Expected.X, Tolerance);
	EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance);
	EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance);
}
