#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelClampNodes.generated.h"

// Clamping and range-mapping nodes.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AbstractClampBase : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AbstractClampBase, Value, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_ClampBase : public FVoxelTemplateNode_AbstractClampBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_ClampBase, Min, Max)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_MappedClampBase : public FVoxelTemplateNode_AbstractClampBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_MappedClampBase, InMin, InMax, OutMin, OutMax)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Clamp_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Clamp_Float, Value, Min, Max, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Clamp_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Clamp_Double, Value, Min, Max, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Clamp_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Clamp_Int32, Value, Min, Max, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Clamp_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Clamp_Int64, Value, Min, Max, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Clamp : public FVoxelTemplateNode_ClampBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MappedRangeValueClamped_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MappedRangeValueClamped_Float, Value, InMin, InMax, OutMin, OutMax, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MappedRangeValueClamped_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MappedRangeValueClamped_Double, Value, InMin, InMax, OutMin, OutMax, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_MappedRangeValueClamped : public FVoxelTemplateNode_MappedClampBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MappedRangeValueUnclamped_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MappedRangeValueUnclamped_Float, Value, InMin, InMax, OutMin, OutMax, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MappedRangeValueUnclamped_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MappedRangeValueUnclamped_Double, Value, InMin, InMax, OutMin, OutMax, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_MappedRangeValueUnclamped : public FVoxelTemplateNode_MappedClampBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
