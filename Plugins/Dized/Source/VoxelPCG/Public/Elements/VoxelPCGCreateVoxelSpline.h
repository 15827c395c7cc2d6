#pragma once

#include "CoreMinimal.h"
#include "PCGElement.h"
#include "PCGSettings.h"
#include "PCGActorHelpers.h"
#include "Stamps/VoxelStamp.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "VoxelPCGCreateVoxelSpline.generated.h"

class UVoxelLayer;
class UVoxelHeightSplineGraph;
class UVoxelVolumeSplineGraph;

// A node turning each spline on "In" into a voxel spline stamp: a stamp actor per spline, holding
// the spline in a voxel spline component, attached to the target actor and owned by the
// component's managed resources (its cleanup destroys them). The splines pass on to "Out", each
// pointing at its stamp actor.
//
//     Settings->bVolumeSpline = false;
//     Settings->HeightGraph = RoadGraph;        // height spline stamps, Max blend by default
//     // "Actor Points": none (the target actor's place), one (for all), or one per spline
//
// Actor points of any other count are logged once per spline and the first is used; data on
// "Actor Points" that is not point data counts no points and is logged. Runs whole in one call on
// the game thread; not cacheable, as every execution spawns.
UCLASS()
class VOXELPCG_API UPCGCreateVoxelSplineSettings : public UPCGSettings
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	bool bVolumeSpline = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	TObjectPtr<UVoxelHeightSplineGraph> HeightGraph;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	EVoxelHeightBlendMode HeightBlendMode = EVoxelHeightBlendMode::Max;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	TObjectPtr<UVoxelVolumeSplineGraph> VolumeGraph;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	EVoxelVolumeBlendMode VolumeBlendMode = EVoxelVolumeBlendMode::Additive;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	float Smoothness = 100.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	int32 Priority = 0;

	// Used only when it is a layer of the stamps' kind.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	TObjectPtr<UVoxelLayer> Layer;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	EVoxelStampBehavior StampBehavior = EVoxelStampBehavior::AffectAll;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Settings")
	EPCGAttachOptions AttachOptions = EPCGAttachOptions::InFolder;

	// The default height layer.
	UPCGCreateVoxelSplineSettings();

	// "Volume Spline" or "Height Spline".
	FString GetAdditionalTitleInformation() const override;
	TArray<FPCGPinProperties> InputPinProperties() const override;
	TArray<FPCGPinProperties> OutputPinProperties() const override;
	FPCGElementPtr CreateElement() const override;
};

class VOXELPCG_API FPCGCreateVoxelSplineElement : public IPCGElement
{
public:
	bool IsCacheable(const UPCGSettings* Settings) const override
	{
		return false;
	}
	bool CanExecuteOnlyOnMainThread(FPCGContext* Context) const override
	{
		return true;
	}

protected:
	bool ExecuteInternal(FPCGContext* Context) const override;
};
