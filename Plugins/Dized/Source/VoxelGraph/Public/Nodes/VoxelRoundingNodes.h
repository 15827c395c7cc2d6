#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelRoundingNodes.generated.h"

// Rounding nodes; each compute node names its source and result types.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AbstractMathConvert : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AbstractMathConvert, Value, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_FloatToFloat : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_FloatToFloat, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_DoubleToDouble : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_DoubleToDouble, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_FloatToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_FloatToInt32, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_FloatToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_FloatToInt64, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_DoubleToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_DoubleToInt32, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_DoubleToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_DoubleToInt64, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Ceil : public FVoxelTemplateNode_AbstractMathConvert
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_FloatToFloat : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_FloatToFloat, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_DoubleToDouble : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_DoubleToDouble, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_FloatToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_FloatToInt32, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_FloatToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_FloatToInt64, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_DoubleToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_DoubleToInt32, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_DoubleToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_DoubleToInt64, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Round : public FVoxelTemplateNode_AbstractMathConvert
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_FloatToFloat : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_FloatToFloat, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_DoubleToDouble : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_DoubleToDouble, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_FloatToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_FloatToInt32, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_FloatToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_FloatToInt64, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_DoubleToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_DoubleToInt32, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_DoubleToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_DoubleToInt64, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Floor : public FVoxelTemplateNode_AbstractMathConvert
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
