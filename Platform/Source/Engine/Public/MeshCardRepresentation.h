#pragma once

#include "CoreMinimal.h"

#include <atomic>

// A mesh's card representation for the global-illumination scene: oriented boxes (cards) that the
// scene captures the mesh through. Plain records, built once and then only read (any thread).
//
// 	FCardRepresentationData* Data = new FCardRepresentationData();
// 	Data->MeshCardsBuildData.Bounds = MeshBounds;
// 	Data->MeshCardsBuildData.CardBuildData.Add(Card);
struct FLumenCardOBBf
{
	FVector3f Origin = FVector3f(0.f, 0.f, 0.f);
	FVector3f AxisX = FVector3f(1.f, 0.f, 0.f);
	FVector3f AxisY = FVector3f(0.f, 1.f, 0.f);
	// The card's normal: it looks at the mesh along -AxisZ.
	FVector3f AxisZ = FVector3f(0.f, 0.f, 1.f);
	// Half sizes along AxisX, AxisY, AxisZ.
	FVector3f Extent = FVector3f(0.f, 0.f, 0.f);
};

struct FLumenCardBuildData
{
	FLumenCardOBBf OBB;
	// 0 to 5: -X, +X, -Y, +Y, -Z, +Z.
	uint8 AxisAlignedDirectionIndex = 0;
};

struct FMeshCardsBuildData
{
	FBox Bounds = FBox(ForceInit);
	bool bMostlyTwoSided = false;
	TArray<FLumenCardBuildData> CardBuildData;
};

class FCardRepresentationData
{
public:
	FMeshCardsBuildData MeshCardsBuildData;
	int32 CardRepresentationDataId = 0;

	// Process-wide, from 1; any thread.
	static int32 MakeNextId()
	{
		static std::atomic<int32> NextId{0};
		return ++NextId;
	}
};
