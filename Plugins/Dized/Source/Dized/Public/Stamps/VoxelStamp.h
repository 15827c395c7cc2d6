#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelVirtualStruct.h"
#include "VoxelStamp.generated.h"

// The fields every stamp has: where it stands, what it affects, its priority among the stamps of
// its layer and the levels of detail it applies to. Concrete stamps (height, volume) derive from it
// and name their layer; a registered stamp is represented by its runtime (Stamps/VoxelStampRuntime.h).
//
//     FVoxelHeightStamp Stamp;
//     Stamp.Transform = FTransform(FVector(0, 0, 100));
//     Stamp.LODRange = {0, 5};   // clamped to [0, 20] by the runtime
UENUM()
enum class EVoxelStampBehavior : uint8
{
	None = 0,
	AffectShape = 1 << 0,
	AffectSurfaceType = 1 << 1,
	AffectMetadata = 1 << 2,
	AffectAll = AffectShape | AffectSurfaceType | AffectMetadata,
};
ENUM_CLASS_FLAGS(EVoxelStampBehavior)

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
	FVoxelStampLODRange LODRange;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bApplyOnVoid = true;

	// Replaced by the volume stamp's BoundsExtensionMultiplier; read only to upgrade old data.
	UPROPERTY()
	float BoundsExtension = 1.f;

	// Repairs stored values after a load or an edit.
	virtual void FixupProperties()
	{
	}
};
