#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelFloatMathNodes.generated.h"

// Floating-point math nodes, for Float and Double.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_FloatMathNode : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Frac_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Frac_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Frac_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Frac_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Frac : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Frac, A, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sqrt_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sqrt_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sqrt_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sqrt_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Sqrt : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Sqrt, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Power_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Power_Float, Base, Exp, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Power_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Power_Double, Base, Exp, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Power : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Power, Base, Exp, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sin_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sin_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sin_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sin_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Sin : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Sin, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_SinDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_SinDegrees_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_SinDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_SinDegrees_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_SinDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_SinDegrees, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Cos_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Cos_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Cos_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Cos_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Cos : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Cos, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CosDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CosDegrees_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CosDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CosDegrees_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_CosDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_CosDegrees, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Tan_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Tan_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Tan_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Tan_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Tan : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Tan, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_TanDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_TanDegrees_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_TanDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_TanDegrees_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_TanDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_TanDegrees, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Asin_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Asin_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Asin_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Asin_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Asin : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Asin, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AsinDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AsinDegrees_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AsinDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AsinDegrees_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AsinDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AsinDegrees, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Acos_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Acos_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Acos_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Acos_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Acos : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Acos, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AcosDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AcosDegrees_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AcosDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AcosDegrees_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AcosDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AcosDegrees, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Atan : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Atan, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AtanDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AtanDegrees_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AtanDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AtanDegrees_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AtanDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AtanDegrees, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan2_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan2_Float, Y, X, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan2_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan2_Double, Y, X, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Atan2 : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Atan2, Y, X, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan2Degrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan2Degrees_Float, Y, X, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan2Degrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan2Degrees_Double, Y, X, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Atan2Degrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Atan2Degrees, Y, X, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GetPI_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GetPI_Float, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GetPI_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GetPI_Double, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_GetPI : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_GetPI, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_RadiansToDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_RadiansToDegrees_Float, A, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_RadiansToDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_RadiansToDegrees_Double, A, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_RadiansToDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_RadiansToDegrees, A, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_DegreesToRadians_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_DegreesToRadians_Float, A, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_DegreesToRadians_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_DegreesToRadians_Double, A, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_DegreesToRadians : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_DegreesToRadians, A, ReturnValue)
};
