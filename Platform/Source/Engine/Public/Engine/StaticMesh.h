#pragma once

#include "CoreMinimal.h"
#include "StaticMeshResources.h"
#include "Templates/UniquePtr.h"
#include "UObject/Object.h"
#include "StaticMesh.generated.h"

class UMaterialInterface;

struct FStaticMaterial
{
	UMaterialInterface* MaterialInterface = nullptr;
	FName MaterialSlotName;
};

/** A mesh asset, or a transient one made at run time around render data built elsewhere. Game thread. */
UCLASS()
class UStaticMesh : public UObject
{
	GENERATED_BODY()

public:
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
	/** Takes ownership; the previous render data is deleted. */
	void SetRenderData(TUniquePtr<FStaticMeshRenderData>&& InRenderData)
	{
		RenderData = MoveTemp(InRenderData);
	}

	/** Makes the render data's vertex factories ready; nothing without render data. */
	void InitResources();
	bool HasValidNaniteData() const
	{
		return RenderData && RenderData->HasValidNaniteData();
	}

private:
	TArray<FStaticMaterial> StaticMaterials;
	TUniquePtr<FStaticMeshRenderData> RenderData;
};
