#pragma once

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "UObject/ObjectPtr.h"
#include "StaticMeshComponent.generated.h"

class UStaticMesh;
namespace Nanite
{
	struct FMaterialAudit;
}

UCLASS()
class UStaticMeshComponent : public UMeshComponent
{
	GENERATED_BODY()

public:
	// Returns whether the mesh changed.
	virtual bool SetStaticMesh(UStaticMesh* NewMesh);
	UStaticMesh* GetStaticMesh() const { return StaticMesh; }

	// An override, else the mesh's material of the slot.
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	int32 GetNumMaterials() const override;
	// The mesh's bounding box placed by the transform.
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	// Audits the slots' materials and asks CreateStaticMeshSceneProxy for the proxy, with Nanite
	// when the mesh has Nanite data, the component allows it and the renderer draws Nanite.
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	// A Nanite proxy when bCreateNanite; else null, as the stand-in draws no other static mesh.
	virtual FPrimitiveSceneProxy* CreateStaticMeshSceneProxy(Nanite::FMaterialAudit& NaniteMaterials, bool bCreateNanite);
	bool ShouldCreateNaniteProxy() const;

	// Never drawn through the mesh's Nanite data, even when it has some.
	UPROPERTY()
	bool bDisallowNanite = false;

	// Render settings, carried as data: the stand-in's renderer reads none of them.
	UPROPERTY()
	bool bOverrideDistanceFieldSelfShadowBias = false;
	UPROPERTY()
	float DistanceFieldSelfShadowBias = 0.0f;
	UPROPERTY()
	bool bSortTriangles = false;
	UPROPERTY()
	bool bReverseCulling = false;
	UPROPERTY()
	bool bOverrideLightMapRes = false;
	UPROPERTY()
	int32 OverriddenLightMapRes = 64;
	UPROPERTY()
	bool bOverrideWireframeColor = false;
	UPROPERTY()
	FColor WireframeColorOverride = FColor(255, 255, 255, 255);
	UPROPERTY()
	bool bForceNaniteForMasked = false;
	UPROPERTY()
	bool bEvaluateWorldPositionOffsetInRayTracing = false;
	UPROPERTY()
	bool bOverrideMeshPaintTextureCoordinateIndex = false;
	UPROPERTY()
	bool bOverrideMeshPaintTextureResolution = false;
	UPROPERTY()
	int32 OverriddenMeshPaintTextureCoordinateIndex = 0;
	UPROPERTY()
	int32 OverriddenMeshPaintTextureResolution = 0;
	UPROPERTY()
	float StreamingDistanceMultiplier = 1.0f;

private:
	UPROPERTY()
	TObjectPtr<UStaticMesh> StaticMesh;
};
