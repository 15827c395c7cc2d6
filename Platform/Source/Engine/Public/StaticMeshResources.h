#pragma once

#include "CoreMinimal.h"
#include "GlobalShader.h"
#include "Rendering/NaniteResources.h"

// What a static mesh draws with: per LOD its vertex buffers and sections, and optionally Nanite
// resources. Plain records, built on any thread and handed to a UStaticMesh on the game thread.
struct FStaticMeshSection
{
	int32 MaterialIndex = 0;
	uint32 FirstIndex = 0;
	uint32 NumTriangles = 0;
	uint32 MinVertexIndex = 0;
	uint32 MaxVertexIndex = 0;
	bool bEnableCollision = false;
	bool bCastShadow = true;
	bool bVisibleInRayTracing = true;
	bool bAffectDistanceFieldLighting = true;
};

struct FPositionVertexBuffer
{
	TArray<FVector3f> Positions;

	void Init(const TArray<FVector3f>& InPositions)
	{
		Positions = InPositions;
	}
	uint32 GetNumVertices() const
	{
		return uint32(Positions.Num());
	}
};

struct FStaticMeshVertexBuffer
{
	uint32 NumVertices = 0;
	uint32 NumTexCoords = 0;
	// NumVertices x NumTexCoords, vertex after vertex.
	TArray<FVector2f> TexCoords;

	void Init(uint32 InNumVertices, uint32 InNumTexCoords)
	{
		NumVertices = InNumVertices;
		NumTexCoords = InNumTexCoords;
		TexCoords.SetNumZeroed(int32(InNumVertices * InNumTexCoords));
	}
};

struct FColorVertexBuffer
{
	TArray<FColor> Colors;

	void Init(uint32 NumVertices)
	{
		Colors.Init(FColor::White, int32(NumVertices));
	}
	uint32 GetNumVertices() const
	{
		return uint32(Colors.Num());
	}
};

struct FStaticMeshVertexBuffers
{
	FPositionVertexBuffer PositionVertexBuffer;
	FStaticMeshVertexBuffer StaticMeshVertexBuffer;
	FColorVertexBuffer ColorVertexBuffer;
};

struct FStaticMeshLODResources
{
	FStaticMeshVertexBuffers VertexBuffers;
	TArray<FStaticMeshSection> Sections;
};

// A vertex factory as a record of what it was made for; InitResource marks it ready to render.
struct FLocalVertexFactory
{
	ERHIFeatureLevel::Type FeatureLevel = GMaxRHIFeatureLevel;
	FString DebugName;
	bool bInitialized = false;

	FLocalVertexFactory() = default;
	FLocalVertexFactory(ERHIFeatureLevel::Type InFeatureLevel, const TCHAR* InDebugName)
		: FeatureLevel(InFeatureLevel)
		, DebugName(InDebugName)
	{
	}
};

struct FStaticMeshVertexFactories
{
	FLocalVertexFactory VertexFactory;
	FLocalVertexFactory VertexFactoryOverrideColorVertexBuffer;

	explicit FStaticMeshVertexFactories(ERHIFeatureLevel::Type InFeatureLevel)
		: VertexFactory(InFeatureLevel, TEXT("FStaticMeshVertexFactories"))
		, VertexFactoryOverrideColorVertexBuffer(InFeatureLevel, TEXT("FStaticMeshVertexFactories_Override"))
	{
	}
};

class FStaticMeshRenderData
{
public:
	FBoxSphereBounds Bounds;
	TArray<TUniquePtr<FStaticMeshLODResources>> LODResources;
	TArray<FStaticMeshVertexFactories> LODVertexFactories;
	TUniquePtr<Nanite::FResources> NaniteResourcesPtr;
	bool bIsInitialized = false;

	bool HasValidNaniteData() const
	{
		return NaniteResourcesPtr && NaniteResourcesPtr->PageStreamingStates.Num() > 0;
	}
};
