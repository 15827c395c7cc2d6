#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Objects/VoxelObjectPtr.h"
#include "PinTypes/VoxelSeed.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "VoxelStamp.generated.h"

class FArchive;
class FVoxelStampRefInner;
class IVoxelStampComponentInterface;
struct FVoxelStampRuntime;

// One placed terrain edit: where it stands, what it affects, its priority among the stamps of its
// layer and the levels of detail it applies to. Height and volume stamps derive from it and name
// their layer; every stamp kind derives from one of them. A stamp is plain data, read and written
// on the game thread, normally through a stamp reference (Stamps/VoxelStampRef.h); a registered
// stamp is evaluated through its runtime (Stamps/VoxelStampRuntime.h), which holds a frozen copy.
//
//     FVoxelVolumeStamp Stamp;                        // Behavior AffectAll, LODRange 0..32
//     Stamp.Transform = FTransform(FVector(0, 0, 100));
//     Stamp.FixupProperties();                        // an empty seed becomes eight capitals
//     const FVoxelStampRef Ref(Stamp);                // the reference owns a copy
UENUM()
enum class EVoxelStampBehavior : uint8
{
	None = 0,
	AffectShape = 1 << 0,
	AffectSurfaceType = 1 << 1,
	AffectMetadata = 1 << 2,
	AffectAll = AffectShape | AffectSurfaceType | AffectMetadata,
	AffectShapeAndSurfaceType = AffectShape | AffectSurfaceType,
	AffectShapeAndMetadata = AffectShape | AffectMetadata,
	AffectSurfaceTypeAndMetadata = AffectSurfaceType | AffectMetadata,
};
ENUM_CLASS_FLAGS(EVoxelStampBehavior)

// Levels of detail, both ends included.
USTRUCT()
struct FVoxelStampLODRange
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	int32 Min = 0;

	UPROPERTY(EditAnywhere, Category = "Config")
	int32 Max = 32;
};

USTRUCT()
struct FVoxelStamp : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	FTransform Transform = FTransform::Identity;

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelStampBehavior Behavior = EVoxelStampBehavior::AffectAll;

	UPROPERTY(EditAnywhere, Category = "Config")
	int32 Priority = 0;

	UPROPERTY(EditAnywhere, Category = "Config")
	float Smoothness = 100.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelMetadataOverrides MetadataOverrides;

	// Empty until FixupProperties draws one.
	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelExposedSeed StampSeed;

	// The runtime clamps both ends to [0, 20].
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	FVoxelStampLODRange LODRange;

	// For editing tools; evaluation does not read it.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	bool bDisableStampSelection = false;

	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	bool bApplyOnVoid = true;

	// Replaced by the height stamp's HeightPaddingMultiplier and the volume stamp's
	// BoundsExtensionMultiplier; read only to upgrade old data.
	UPROPERTY()
	float BoundsExtension = 1.f;

	// For editing tools; evaluation does not read it.
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	bool bExcludeFromPriorityIncrements = false;

	// The reference holder this stamp is the stamp of (set whenever a stamp is put into a holder),
	// copied with the stamp. Weak: the holder owns the stamp.
	TWeakPtr<FVoxelStampRefInner> WeakHolder;

	void Internal_UpdateWeakReference(const TSharedPtr<void>& SharedPtr) override
	{
		WeakSelf.Update(this, SharedPtr);
	}

	// Repairs stored values after property initialization, a load or an edit: metadata override
	// values take their channel's type, an empty seed is drawn with rand().
	virtual void FixupProperties();
	// Called with the components beside the owning stamp component.
	virtual void FixupComponents(const IVoxelStampComponentInterface& Interface)
	{
	}
	// Upgrades of old data, after every load.
	virtual void PostSerialize(const FArchive& Ar)
	{
	}
	// The asset the stamp draws from, if any.
	virtual UObject* GetAsset() const
	{
		return nullptr;
	}
	// Component classes the stamp needs beside its stamp component.
	virtual TArray<UClass*> GetRequiredComponents() const
	{
		return {};
	}

	// The runtime the stamp's holder is registered with, when this stamp is the holder's current
	// stamp; else null. May flush the manager.
	TSharedPtr<const FVoxelStampRuntime> GetRuntime() const;
	// The object that registered the stamp, taken from its runtime; empty without runtime.
	FVoxelObjectPtr GetOwner() const;

	TVoxelWeakSelf<FVoxelStamp> WeakSelf;
};
