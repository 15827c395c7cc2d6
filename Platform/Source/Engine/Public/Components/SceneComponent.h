#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Containers/EnumAsByte.h"
#include "Engine/EngineTypes.h"
#include "Engine/PrimitiveRenderSettings.h"
#include "Engine/TeleportType.h"
#include "PrimitiveComponentId.h"
#include "PhysicsEngine/BodyInstance.h"
#include "UObject/WeakObjectPtr.h"
#include "SceneComponent.generated.h"

class FSceneInterface;
class FPrimitiveSceneProxy;
class URuntimeVirtualTexture;
struct FStreamingRenderAssetPrimitiveInfo;
struct FStreamingTextureLevelContext;
class UBodySetup;
class UMaterialInterface;
struct FHitResult;

namespace EComponentMobility
{
	enum Type
	{
		Static,
		Stationary,
		Movable,
	};
}

// How a component keeps its transform when attached.
struct FAttachmentTransformRules
{
	bool bKeepRelative = true;

	static ENGINE_API const FAttachmentTransformRules KeepRelativeTransform;
	static ENGINE_API const FAttachmentTransformRules KeepWorldTransform;
};

// A component with a place in the world, relative to its attach parent. Attaching keeps the
// world placement (the relative one is taken from it); from then on the component follows every
// move of its parent, its relative placement unchanged. Each change of the world placement ends in
// UpdateBounds, then OnUpdateTransform, then the children's own updates.
UCLASS()
class USceneComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	FVector GetComponentLocation() const { return ComponentLocation; }
	FRotator GetComponentRotation() const { return ComponentRotation; }
	FQuat GetComponentQuat() const { return ComponentRotation.Quaternion(); }
	void SetWorldLocation(const FVector& NewLocation);
	void SetWorldRotation(const FRotator& NewRotation);
	FVector GetComponentScale() const { return ComponentScale; }
	void SetWorldScale3D(const FVector& NewScale);
	FTransform GetComponentTransform() const { return FTransform(ComponentRotation, ComponentLocation, ComponentScale); }
	void SetWorldTransform(const FTransform& NewTransform);
	// The placement relative to the attach parent (the world placement when unattached);
	// setting it places the component from the parent's current placement.
	FTransform GetRelativeTransform() const { return RelativeTransform; }
	FVector GetRelativeLocation() const { return RelativeTransform.GetLocation(); }
	FRotator GetRelativeRotation() const { return RelativeTransform.Rotator(); }
	FVector GetRelativeScale3D() const { return RelativeTransform.GetScale3D(); }
	// The stand-in does not sweep: the move always happens and OutSweepHitResult is left alone.
	void SetRelativeTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetRelativeLocation(const FVector& NewLocation);
	void SetRelativeRotation(const FRotator& NewRotation);
	void SetRelativeScale3D(const FVector& NewScale);
	void SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
	// After the world placement changed (bounds already updated), before the children move.
	virtual void OnUpdateTransform() {}

	// Moves the component by Delta and turns it to NewRotation. The stand-in neither sweeps nor
	// collides: the move always succeeds, and OutHit, when given, is left alone.
	bool MoveComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit = nullptr, EMoveComponentFlags MoveFlags = MOVECOMP_NoFlags, ETeleportType Teleport = ETeleportType::None);
	// Observations for tests: the moves made and the teleport kind of the last one.
	int32 NumMoves = 0;
	ETeleportType LastMoveTeleport = ETeleportType::None;

	TEnumAsByte<EComponentMobility::Type> Mobility = EComponentMobility::Movable;

	// Returns false for a null parent, itself, or a parent attached below this component.
	bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
	void DetachFromComponent();
	USceneComponent* GetAttachParent() const { return AttachParent.Get(); }
	// The children still alive, in attachment order.
	TArray<USceneComponent*> GetAttachChildren() const;
	FName GetAttachSocketName() const { return AttachSocketName; }

	void OnComponentDestroyed(bool bDestroyingHierarchy) override;
	// An unattached component's location and bounds move by InOffset in place, as the engine
	// shifts them: no UpdateBounds, so nothing that hooks a move hears of it. Attached ones stay.
	void ApplyWorldOffset(const FVector& InOffset, bool bWorldShift) override;

	// Visible: the visible flag set and not hidden in game. The setters run their hook only
	// when the flag changes; the owner's hiding runs OnActorVisibilityChanged.
	bool IsVisible() const { return bVisible && !bHiddenInGame; }
	bool GetVisibleFlag() const { return bVisible; }
	void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
	void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);
	virtual void OnVisibilityChanged() {}
	virtual void OnHiddenInGameChanged() {}
	virtual void OnActorVisibilityChanged() {}

	// The component's box and sphere in world space for a placement; a point at the placement's
	// origin unless the component has a shape. UpdateBounds keeps it in Bounds.
	virtual FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const;
	virtual void UpdateBounds() { Bounds = CalcBounds(GetComponentTransform()); }
	FBoxSphereBounds Bounds;

private:
	bool bVisible = true;
	bool bHiddenInGame = false;

	// Weak both ways: either side may be collected first.
	TWeakObjectPtr<USceneComponent> AttachParent;
	TArray<TWeakObjectPtr<USceneComponent>> AttachChildren;
	FName AttachSocketName;

	FVector ComponentLocation = FVector::ZeroVector;
	FRotator ComponentRotation = FRotator::ZeroRotator;
	FVector ComponentScale = FVector::OneVector;
	// Kept, not derived, so that a child keeps its exact placement however often its parent moves.
	FTransform RelativeTransform = FTransform::Identity;

	// Places the component (world placement given), then its children from their relative ones.
	void ApplyComponentTransform(const FTransform& NewWorld);
	// The world placement a relative one gives under the current parent.
	FTransform ToWorld(const FTransform& Relative) const;
};

struct FCustomPrimitiveData
{
	TArray<float> Data;
};

// A scene component that can be rendered or simulate physics; the stand-in keeps the flags and
// the render times a renderer would write.
UCLASS()
class UPrimitiveComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	bool IsSimulatingPhysics(FName BoneName = NAME_None) const { return bSimulatePhysics; }

	void SetCollisionProfileName(FName InCollisionProfileName, bool bUpdateOverlaps = true) { CollisionProfileName = InCollisionProfileName; }
	FName GetCollisionProfileName() const { return CollisionProfileName; }
	void SetGenerateOverlapEvents(bool bInGenerateOverlapEvents) { bGenerateOverlapEvents = bInGenerateOverlapEvents; }
	bool GetGenerateOverlapEvents() const { return bGenerateOverlapEvents; }
	bool bGenerateOverlapEvents = true;
	TEnumAsByte<ECanBeCharacterBase> CanCharacterStepUpOn = ECB_Yes;
	void SetSimulatePhysics(bool bSimulate) { bSimulatePhysics = bSimulate; }

	// The component's own body: what it collides with.
	FBodyInstance BodyInstance;
	// The body's shapes; null for a component without collision geometry.
	virtual UBodySetup* GetBodySetup() { return nullptr; }
	// The material of a slot, and how many slots there are; a triangle's material index is a slot.
	virtual UMaterialInterface* GetMaterial(int32 ElementIndex) const { return nullptr; }
	virtual int32 GetNumMaterials() const { return 0; }
	// The physics scene of the component's world holds its body from CreatePhysicsState on.
	void OnCreatePhysicsState() override;
	void OnDestroyPhysicsState() override;
	void OnUpdateTransform() override;
	void SetCollisionEnabled(ECollisionEnabled::Type NewType) { BodyInstance.SetCollisionEnabled(NewType); }
	ECollisionEnabled::Type GetCollisionEnabled() const { return BodyInstance.GetCollisionEnabled(); }

	// Extra floats for the materials, read through the slots their parameters are bound to. Only
	// the run-time values are kept (no serialized defaults); a write past the end grows the data
	// with zeros.
	void SetCustomPrimitiveDataFloat(int32 DataIndex, float Value);
	const FCustomPrimitiveData& GetCustomPrimitiveData() const { return CustomPrimitiveData; }

	// World times of the last render in any view, and on screen.
	float LastRenderTime = -1000.0f;
	float LastRenderTimeOnScreen = -1000.0f;

	// The scene the component's render state is in (FSceneInterface::AddPrimitive); null while it has none.
	FSceneInterface* GetScene() const { return Scene; }

	// Render flags, carried as data for what sets them (the stand-in's renderer reads none).
	UPROPERTY()
	bool CastShadow = true;
	UPROPERTY()
	TEnumAsByte<EIndirectLightingCacheQuality> IndirectLightingCacheQuality = ILCQ_Point;
	UPROPERTY()
	bool bEmissiveLightSource = false;
	UPROPERTY()
	bool bCastDynamicShadow = true;
	UPROPERTY()
	bool bCastStaticShadow = true;
	UPROPERTY()
	EShadowCacheInvalidationBehavior ShadowCacheInvalidationBehavior = EShadowCacheInvalidationBehavior::Auto;
	UPROPERTY()
	bool bCastVolumetricTranslucentShadow = false;
	UPROPERTY()
	bool bCastContactShadow = true;
	UPROPERTY()
	bool bSelfShadowOnly = false;
	UPROPERTY()
	bool bCastFarShadow = false;
	UPROPERTY()
	bool bCastInsetShadow = false;
	UPROPERTY()
	bool bCastCinematicShadow = false;
	UPROPERTY()
	bool bCastHiddenShadow = false;
	UPROPERTY()
	bool bCastShadowAsTwoSided = false;
	UPROPERTY()
	bool bLightAttachmentsAsGroup = false;
	UPROPERTY()
	bool bExcludeFromLightAttachmentGroup = false;
	UPROPERTY()
	bool bSingleSampleShadowFromStationaryLights = false;
	UPROPERTY()
	FLightingChannels LightingChannels;
	UPROPERTY()
	bool bVisibleInReflectionCaptures = true;
	UPROPERTY()
	bool bVisibleInRealTimeSkyCaptures = true;
	UPROPERTY()
	bool bRenderInMainPass = true;
	UPROPERTY()
	bool bRenderInDepthPass = true;
	UPROPERTY()
	bool bReceivesDecals = true;
	UPROPERTY()
	bool bOwnerNoSee = false;
	UPROPERTY()
	bool bOnlyOwnerSee = false;
	UPROPERTY()
	bool bTreatAsBackgroundForOcclusion = false;
	UPROPERTY()
	bool bUseAsOccluder = false;
	UPROPERTY()
	bool bRenderCustomDepth = false;
	UPROPERTY()
	int32 CustomDepthStencilValue = 0;
	UPROPERTY()
	bool bVisibleInSceneCaptureOnly = false;
	UPROPERTY()
	bool bHiddenInSceneCapture = false;
	UPROPERTY()
	int32 TranslucencySortPriority = 0;
	UPROPERTY()
	float TranslucencySortDistanceOffset = 0.0f;
	UPROPERTY()
	ERendererStencilMask CustomDepthStencilWriteMask = ERendererStencilMask::ERSM_Default;
	// Kept together, in this order, as the engine keeps them.
	UPROPERTY()
	int8 VirtualTextureLodBias = 0;
	UPROPERTY()
	int8 VirtualTextureCullMips = 0;
	UPROPERTY()
	int8 VirtualTextureMinCoverage = 0;
	UPROPERTY()
	ERuntimeVirtualTextureMainPassType VirtualTextureRenderPassType = ERuntimeVirtualTextureMainPassType::Exclusive;
	UPROPERTY()
	bool bCastDistanceFieldIndirectShadow = false;
	UPROPERTY()
	float DistanceFieldIndirectShadowMinVisibility = 0.1f;
	UPROPERTY()
	bool bAffectDynamicIndirectLighting = true;
	UPROPERTY()
	bool bAffectIndirectLightingWhileHidden = false;
	UPROPERTY()
	bool bAffectDistanceFieldLighting = true;
	UPROPERTY()
	bool bEvaluateWorldPositionOffset = true;
	UPROPERTY()
	bool bWorldPositionOffsetWritesVelocity = true;
	UPROPERTY()
	int32 WorldPositionOffsetDisableDistance = 0;
	UPROPERTY()
	bool bVisibleInRayTracing = true;
	UPROPERTY()
	float BoundsScale = 1.0f;
	UPROPERTY()
	bool bEnableVertexColorMeshPainting = false;
	UPROPERTY()
	bool bEnableTextureColorMeshPainting = false;
	UPROPERTY()
	bool bIgnoreInstanceForTextureStreaming = false;
	// Hit proxies per instance rather than one for the component (editor selection).
	UPROPERTY()
	bool bHasPerInstanceHitProxies = false;

	ELightmapType GetLightmapType() const { return LightmapType; }
	// The engine's setter also refreshes the static lighting it caches; the stand-in only stores.
	void SetLightmapType(ELightmapType InLightmapType) { LightmapType = InLightmapType; }

	UPROPERTY()
	bool bRayTracingFarField = false;
	UPROPERTY()
	bool bHasNoStreamableTextures = false;
	UPROPERTY()
	TArray<TObjectPtr<URuntimeVirtualTexture>> RuntimeVirtualTextures;

	// The render thread's side of the component, made on registration and whenever the render
	// state is marked dirty (null when CreateSceneProxy makes none); read it on the render thread.
	FPrimitiveSceneProxy* SceneProxy = nullptr;
	virtual FPrimitiveSceneProxy* CreateSceneProxy() { return nullptr; }
	void CreateRenderState_Concurrent() override;
	void DestroyRenderState_Concurrent() override;
	virtual void GetUsedMaterials(TArray<UMaterialInterface*>& OutMaterials, bool bGetDebugMaterials = false) const {}
	virtual void GetStreamingRenderAssetInfo(FStreamingTextureLevelContext& LevelContext, TArray<FStreamingRenderAssetPrimitiveInfo>& OutStreamingRenderAssets) const {}

	// Local to world of what is drawn.
	FMatrix GetRenderMatrix() const;
	FPrimitiveComponentId ComponentId = MakeComponentId();

private:
	friend class FSceneInterface;
	static FPrimitiveComponentId MakeComponentId();
	FSceneInterface* Scene = nullptr;

	FCustomPrimitiveData CustomPrimitiveData;
	bool bSimulatePhysics = false;
	UPROPERTY()
	ELightmapType LightmapType = ELightmapType::Default;
	FName CollisionProfileName = FName(TEXT("BlockAllDynamic"));
};
