#pragma once

#include "CoreMinimal.h"
#include "Interfaces/Interface_AssetUserData.h"
#include "StaticMeshResources.h"
#include "Templates/UniquePtr.h"
#include "UObject/Object.h"
#include "StaticMesh.generated.h"

class UAssetUserData;
class UMaterialInterface;

// How densely a slot's UV channels cover the mesh, for texture streaming.
struct FMeshUVChannelInfo
{
	static constexpr int32 MaxTexCoords = 4;

	bool bInitialized = false;
	bool bOverrideDensities = false;
	float LocalUVDensities[MaxTexCoords] = {0.f, 0.f, 0.f, 0.f};
};

struct FStaticMaterial
{
	// A constructor, so that a slot made from a material and a name leaves the UV data default.
	FStaticMaterial(UMaterialInterface* InMaterialInterface = nullptr, const FName InMaterialSlotName = NAME_None)
		: MaterialInterface(InMaterialInterface)
		, MaterialSlotName(InMaterialSlotName)
	{
	}

	UMaterialInterface* MaterialInterface = nullptr;
	FName MaterialSlotName;
	FMeshUVChannelInfo UVChannelData;
};

// A mesh asset, or a transient one made at run time around render data built elsewhere. Game thread.
UCLASS()
class UStaticMesh : public UObject, public IInterface_AssetUserData
{
	GENERATED_BODY()

public:
	// The mesh's bounds in its own space (the imported bounds with any extension).
	FBoxSphereBounds GetBounds() const { return ExtendedBounds; }
	FBox GetBoundingBox() const { return ExtendedBounds.GetBox(); }
	void SetExtendedBounds(const FBoxSphereBounds& InExtendedBounds) { ExtendedBounds = InExtendedBounds; }

	TArray<FStaticMaterial>& GetStaticMaterials()
	{
		return StaticMaterials;
	}
	const TArray<FStaticMaterial>& GetStaticMaterials() const
	{
		return StaticMaterials;
	}

	FStaticMeshRenderData* GetRenderData() const
	{
		return RenderData.Get();
	}
	// Takes ownership; the previous render data is deleted.
	void SetRenderData(TUniquePtr<FStaticMeshRenderData>&& InRenderData)
	{
		RenderData = MoveTemp(InRenderData);
	}

	// Makes the render data's vertex factories ready and, when the renderer draws Nanite, has it
	// register the Nanite resources in a render command (their RuntimeResourceID is set once that
	// command ran). Nothing without render data.
	void InitResources();
	// Has the renderer release the resources in a render command; the render data stays.
	void ReleaseResources();
	// Transient meshes are never compiled: always false.
	bool IsCompiling() const
	{
		return false;
	}
	bool HasValidRenderData() const
	{
		return RenderData && RenderData->LODResources.Num() > 0;
	}
	bool HasValidNaniteData() const
	{
		return RenderData && RenderData->HasValidNaniteData();
	}

protected:
	TArray<TObjectPtr<UAssetUserData>>& GetMutableAssetUserDataArray() const override { return const_cast<UStaticMesh*>(this)->AssetUserData; }

private:
	UPROPERTY()
	TArray<TObjectPtr<UAssetUserData>> AssetUserData;

	FBoxSphereBounds ExtendedBounds = FBoxSphereBounds(ForceInit);
	TArray<FStaticMaterial> StaticMaterials;
	TUniquePtr<FStaticMeshRenderData> RenderData;
};
