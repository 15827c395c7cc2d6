#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelComparisonNodes.generated.h"

// Ordered comparisons of two values.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_CompareBase : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_CompareBase, A, B, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Less_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Less_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Less_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Less_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Less_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Less_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Less_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Less_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Less : public FVoxelTemplateNode_CompareBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Greater_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Greater_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Greater_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Greater_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Greater_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Greater_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Greater_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Greater_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Greater : public FVoxelTemplateNode_CompareBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LessEqual_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LessEqual_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LessEqual_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LessEqual_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LessEqual_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LessEqual_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LessEqual_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LessEqual_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_LessEqual : public FVoxelTemplateNode_CompareBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GreaterEqual_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GreaterEqual_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GreaterEqual_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GreaterEqual_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GreaterEqual_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GreaterEqual_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GreaterEqual_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GreaterEqual_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_GreaterEqual : public FVoxelTemplateNode_CompareBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
