#pragma once

// A height stamp whose runtime has a box of chosen extent as local bounds, or fails to initialize;
// and the query tests' plane and sphere as stamps a component can hold: their runtimes are made by
// the stamp manager from the stamp and hand the evaluation to the fixture's runtimes (the sphere
// centred on the stamp's placement, so that moving its component moves it).

#include "CoreMinimal.h"
#include "Query/QueryTestStamps.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampRuntime.h"
#include "StampComponentTestTypes.generated.h"

USTRUCT()
struct FStampComponentTestBoxStamp : public FVoxelHeightStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	FVector Extent = FVector(500, 300, 50);

	UPROPERTY()
	bool bFailInitialize = false;
};

USTRUCT()
struct FStampComponentTestBoxStampRuntime : public FVoxelHeightStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	const FStampComponentTestBoxStamp& GetBoxStamp() const
	{
		return static_cast<const FStampComponentTestBoxStamp&>(GetStamp());
	}
	bool Initialize(FVoxelDependencyCollector& DependencyCollector) override
	{
		return !GetBoxStamp().bFailInitialize;
	}
	FVoxelBox GetLocalBounds() const override
	{
		return FVoxelBox(-GetBoxStamp().Extent, GetBoxStamp().Extent);
	}
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FStampComponentTestBoxStampRuntime)

USTRUCT()
struct FStampComponentTestPlaneStamp : public FVoxelHeightStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct FStampComponentTestPlaneStampRuntime : public FVoxelHeightStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	TSharedPtr<FTestPlaneStampRuntime> Plane;

	bool Initialize(FVoxelDependencyCollector& DependencyCollector) override
	{
		Plane = FTestPlaneStampRuntime::Make(GetHeightStamp().Layer);
		return true;
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		return Plane->GetAllLocalBounds();
	}
	void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const override
	{
		Plane->ApplyBulk(Query, Payload);
	}
	void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Payload) const override
	{
		Plane->ApplySparse(Query, Payload);
	}
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FStampComponentTestPlaneStampRuntime)

USTRUCT()
struct FStampComponentTestSphereStamp : public FVoxelVolumeStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	double Radius = 50;
};

USTRUCT()
struct FStampComponentTestSphereStampRuntime : public FVoxelVolumeStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	TSharedPtr<FTestSphereStampRuntime> Sphere;

	bool Initialize(FVoxelDependencyCollector& DependencyCollector) override
	{
		const FStampComponentTestSphereStamp& Stamp = static_cast<const FStampComponentTestSphereStamp&>(GetStamp());
		Sphere = FTestSphereStampRuntime::Make(Stamp.Layer, GetTransform().GetTranslation(), Stamp.Radius, Stamp.BlendMode);
		return true;
	}
	FVoxelBox GetLocalBounds() const override
	{
		return FVoxelBox(FVector(-Sphere->Radius), FVector(Sphere->Radius));
	}
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const override
	{
		Sphere->ApplySparse(Query, Payload);
	}
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FStampComponentTestSphereStampRuntime)
