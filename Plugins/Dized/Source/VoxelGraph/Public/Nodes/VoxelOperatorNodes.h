#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelOperatorNodes.generated.h"

// Arithmetic operators. The commutative ones take any number of inputs.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_OperatorBase : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_UnaryOperator : public FVoxelTemplateNode_OperatorBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_UnaryOperator, Value, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_BinaryOperator : public FVoxelTemplateNode_OperatorBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_BinaryOperator, A, B, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_CommutativeAssociativeOperator : public FVoxelTemplateNode_OperatorBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_CommutativeAssociativeOperator, Input, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Add_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Add_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Add_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Add_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Add_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Add_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Add_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Add_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Add : public FVoxelTemplateNode_CommutativeAssociativeOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Subtract_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Subtract_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Subtract_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Subtract_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Subtract_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Subtract_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Subtract_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Subtract_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Subtract : public FVoxelTemplateNode_BinaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Multiply_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Multiply_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Multiply_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Multiply_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Multiply_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Multiply_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Multiply_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Multiply_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Multiply : public FVoxelTemplateNode_CommutativeAssociativeOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Divide_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Divide_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Divide_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Divide_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Divide_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Divide_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Divide_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Divide_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Divide : public FVoxelTemplateNode_BinaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Modulus_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Modulus_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Modulus_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Modulus_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Modulus_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Modulus_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Modulus_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Modulus_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Modulus : public FVoxelTemplateNode_BinaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Min_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Min_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Min_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Min_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Min_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Min_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Min_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Min_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Min : public FVoxelTemplateNode_CommutativeAssociativeOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Max_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Max_Float, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Max_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Max_Double, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Max_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Max_Int32, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Max_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Max_Int64, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Max : public FVoxelTemplateNode_CommutativeAssociativeOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Abs_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Abs_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Abs_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Abs_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Abs_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Abs_Int32, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Abs_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Abs_Int64, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Abs : public FVoxelTemplateNode_UnaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_OneMinus_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_OneMinus_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_OneMinus_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_OneMinus_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_OneMinus : public FVoxelTemplateNode_UnaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sign_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sign_Float, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sign_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sign_Double, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sign_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sign_Int32, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sign_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sign_Int64, Value, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Sign : public FVoxelTemplateNode_UnaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
