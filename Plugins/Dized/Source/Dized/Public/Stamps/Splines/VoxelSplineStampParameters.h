#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelExternalParameter.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelPinValue.h"
#include "PinValues/VoxelPinValueOps.h"
#include "VoxelSplineStampParameters.generated.h"

// Graph parameters whose value is not one number per stamp but one per spline point: a spline
// graph declares one (a road's width), the spline's metadata keeps a value per point under the
// parameter's GUID, and UVoxelSplineStampFunctionLibrary interpolates them at spline keys.
//
//     const FVoxelFloatBuffer Widths = Library->GetFloatSplineParameterValue(WidthParameter, Keys);
//
// GetValueType is the type of one point's value; GetDefaultValue what a new parameter's points
// hold. Their pin-value operations mark them as spline parameters, without a typed default on a
// pin. Plain values, any thread.
USTRUCT()
struct FVoxelSplineParameter : public FVoxelExternalParameter
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual FVoxelPinType GetValueType() const
	{
		return {};
	}
	virtual FVoxelPinValue GetDefaultValue() const
	{
		return {};
	}
};

USTRUCT()
struct FVoxelFloatSplineParameter : public FVoxelSplineParameter
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	float Default = 0.f;

	FVoxelPinType GetValueType() const override
	{
		return FVoxelPinType::Make<float>();
	}
	FVoxelPinValue GetDefaultValue() const override
	{
		return FVoxelPinValue::Make(Default);
	}
};

USTRUCT()
struct FVoxelVector2DSplineParameter : public FVoxelSplineParameter
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	FVector2D Default = FVector2D::ZeroVector;

	FVoxelPinType GetValueType() const override
	{
		return FVoxelPinType::Make<FVector2D>();
	}
	FVoxelPinValue GetDefaultValue() const override
	{
		return FVoxelPinValue::Make(Default);
	}
};

USTRUCT()
struct FVoxelVectorSplineParameter : public FVoxelSplineParameter
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	FVector Default = FVector::ZeroVector;

	FVoxelPinType GetValueType() const override
	{
		return FVoxelPinType::Make<FVector>();
	}
	FVoxelPinValue GetDefaultValue() const override
	{
		return FVoxelPinValue::Make(Default);
	}
};

USTRUCT()
struct FVoxelPinValueOps_FVoxelFloatSplineParameter : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override
	{
		return EVoxelPinValueOpsUsage::IsSplineParameter;
	}
	bool IsSplineParameter() const override
	{
		return true;
	}
};

USTRUCT()
struct FVoxelPinValueOps_FVoxelVector2DSplineParameter : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override
	{
		return EVoxelPinValueOpsUsage::IsSplineParameter;
	}
	bool IsSplineParameter() const override
	{
		return true;
	}
};

USTRUCT()
struct FVoxelPinValueOps_FVoxelVectorSplineParameter : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override
	{
		return EVoxelPinValueOpsUsage::IsSplineParameter;
	}
	bool IsSplineParameter() const override
	{
		return true;
	}
};
