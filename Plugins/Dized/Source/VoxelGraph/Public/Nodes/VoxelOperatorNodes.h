/*
 * Maps operators on vectors and mixed number types onto scalar operations. When a template node is
 * expanded, ExpandPin looks at the result's type, asks one of four getters for the matching scalar
 * compute node, converts the operands and builds one such node per component. The templates come
 * in three shapes, with one operand, two operands or a list, and a concrete operator inherits the
 * pins of its shape and answers the getters. The scalar nodes know nothing of vectors; each
 * handles one operation in one of the families Float, Double, Int32 and Int64 and supplies it as
 * an expression string.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelOperatorNodes.generated.h"

// Arithmetic operators. The commutative ones take any number of inputs. The template nodes expand
// to one compute node per component of the result. Nodes are immutable once compiled and compute on whichever thread evaluates the query.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_OperatorBase : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// The result's numeric family picks the compute node and the operands are converted to it
	// and to the result's components; then one compute node per component, the operands
	// folded from the end (a, b, c gives Op(a, Op(b, c))). Null for results outside the four
	// families, operands that cannot reach the result's type, and families without a node.
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Pins, TArray<FVoxelCompilePin*> AllPins) const override;

	// The scalar compute node of each family; none here.
	virtual UScriptStruct* GetFloatComputeNode() const
	{
		// Null is a meaningful answer: ExpandPin then has no node for a Float result and returns
		// null itself, so a derived operator can leave out a family it does not support.
		return nullptr;
	}
	// Double is asked for separately from Float, so an operator with a Float node alone does not
	// expand for a Double result; it does not drop to the lower precision.
	virtual UScriptStruct* GetDoubleComputeNode() const
	{
		return nullptr;
	}
	// The family comes from the result, not from the operands: an Int32 operand feeding a Float
	// result goes through the Float getter, not through this one.
	virtual UScriptStruct* GetInt32ComputeNode() const
	{
		return nullptr;
	}
	// Values past the Int32 range need an Int64 result to get here: 3000000000 does not fit in
	// Int32, whose largest value is 2147483647.
	virtual UScriptStruct* GetInt64ComputeNode() const
	{
		return nullptr;
	}
};

// Shape for operators with one operand. There is nothing to fold, so the expansion is one compute
// node per component, each fed that component of Value: a three-component Value gives three nodes.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_UnaryOperator : public FVoxelTemplateNode_OperatorBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_UnaryOperator, Value, Result)

	FVoxelTemplateNode_UnaryOperator();
};

// Shape for operators whose operand order matters. Two fixed pins keep the fold to a single step,
// Op(A, B), which suits operators that cannot be regrouped.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_BinaryOperator : public FVoxelTemplateNode_OperatorBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_BinaryOperator, A, B, Result)

	FVoxelTemplateNode_BinaryOperator();
};

// Shape for operators that take a list of operands. ExpandPin folds from the end, so a derived
// operator has to mean the same however its operands are grouped; inputs 1, 2, 3 under addition
// become 1 + (2 + 3) = 6.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_CommutativeAssociativeOperator : public FVoxelTemplateNode_OperatorBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_CommutativeAssociativeOperator, Input, Result)

	FVoxelTemplateNode_CommutativeAssociativeOperator();
};

// Scalar half of the Add operator: it handles one component, and FVoxelTemplateNode_Add brings the
// vector handling. The result pin is ReturnValue here but Result on the template, so code that
// looks pins up by name cannot swap the two.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Add_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Add_Float, A, B, ReturnValue)

	FVoxelComputeNode_Add_Float();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Add_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Add_Double, A, B, ReturnValue)

	FVoxelComputeNode_Add_Double();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Operands and sum belong to one family, so nothing widens on the way: 2000000000 + 2000000000 =
// 4000000000 is beyond Int32 and needs an Int64 result.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Add_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Add_Int32, A, B, ReturnValue)

	FVoxelComputeNode_Add_Int32();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Add_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Add_Int64, A, B, ReturnValue)

	FVoxelComputeNode_Add_Int64();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Addition fits the list shape, but floating-point rounding still shows the grouping. With Float
// inputs 100000000, -100000000 and 1 the fold first adds -100000000 + 1, which rounds back to
// -100000000, and the total is 0; adding from the left would give 1.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Add : public FVoxelTemplateNode_CommutativeAssociativeOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override;
	// Each getter has to return a node of its own family. ExpandPin converts the operands to the
	// family it asked about, so a Float node returned here would be fed Double operands.
	virtual UScriptStruct* GetDoubleComputeNode() const override;
	virtual UScriptStruct* GetInt32ComputeNode() const override;
	virtual UScriptStruct* GetInt64ComputeNode() const override;
};

// A and B are not interchangeable: 5 - 3 = 2 but 3 - 5 = -2, so the expression must keep the pin
// order.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Subtract_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Subtract_Float, A, B, ReturnValue)

	FVoxelComputeNode_Subtract_Float();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Subtract_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Subtract_Double, A, B, ReturnValue)

	FVoxelComputeNode_Subtract_Double();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Subtract_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Subtract_Int32, A, B, ReturnValue)

	FVoxelComputeNode_Subtract_Int32();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Subtract_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Subtract_Int64, A, B, ReturnValue)

	FVoxelComputeNode_Subtract_Int64();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Has to stay at two operands, since the fold would change the meaning of a list: 10, 4, 3 would
// give 10 - (4 - 3) = 9, not (10 - 4) - 3 = 3.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Subtract : public FVoxelTemplateNode_BinaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override;
	virtual UScriptStruct* GetDoubleComputeNode() const override;
	virtual UScriptStruct* GetInt32ComputeNode() const override;
	virtual UScriptStruct* GetInt64ComputeNode() const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Multiply_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Multiply_Float, A, B, ReturnValue)

	FVoxelComputeNode_Multiply_Float();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Multiply_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Multiply_Double, A, B, ReturnValue)

	FVoxelComputeNode_Multiply_Double();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Products outgrow the type sooner than sums: 65536 * 65536 = 4294967296 is beyond Int32, though
// each factor is small. With an Int64 result ExpandPin converts both factors and takes the Int64
// node instead.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Multiply_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Multiply_Int32, A, B, ReturnValue)

	FVoxelComputeNode_Multiply_Int32();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Multiply_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Multiply_Int64, A, B, ReturnValue)

	FVoxelComputeNode_Multiply_Int64();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Works component by component, so two vectors give a vector and not a dot product: (2, 3) and (4,
// 5) give (8, 15). An operand with another number of components is first converted to the result's
// components.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Multiply : public FVoxelTemplateNode_CommutativeAssociativeOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override;
	virtual UScriptStruct* GetDoubleComputeNode() const override;
	virtual UScriptStruct* GetInt32ComputeNode() const override;
	virtual UScriptStruct* GetInt64ComputeNode() const override;
};

// Serves a Float result even when the operands are integers, since they are converted first: 7 and
// 2 arrive as 7.0 and 2.0 and give 3.5.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Divide_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Divide_Float, A, B, ReturnValue)

	FVoxelComputeNode_Divide_Float();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Divide_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Divide_Double, A, B, ReturnValue)

	FVoxelComputeNode_Divide_Double();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// ExpandPin picks this node when the result itself is Int32. The quotient is then a whole number,
// so 7 / 2 cannot come out as 3.5; a Float or Double result keeps the fraction.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Divide_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Divide_Int32, A, B, ReturnValue)

	FVoxelComputeNode_Divide_Int32();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Divide_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Divide_Int64, A, B, ReturnValue)

	FVoxelComputeNode_Divide_Int64();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Regrouping would change a division, so it takes the A and B pins and not a list: 8 / (4 / 2) =
// 4, but (8 / 4) / 2 = 1.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Divide : public FVoxelTemplateNode_BinaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override;
	virtual UScriptStruct* GetDoubleComputeNode() const override;
	virtual UScriptStruct* GetInt32ComputeNode() const override;
	virtual UScriptStruct* GetInt64ComputeNode() const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Modulus_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Modulus_Float, A, B, ReturnValue)

	FVoxelComputeNode_Modulus_Float();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Modulus_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Modulus_Double, A, B, ReturnValue)

	FVoxelComputeNode_Modulus_Double();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Modulus_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Modulus_Int32, A, B, ReturnValue)

	FVoxelComputeNode_Modulus_Int32();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Modulus_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Modulus_Int64, A, B, ReturnValue)

	FVoxelComputeNode_Modulus_Int64();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Grouping matters here too: 7 % (5 % 3) = 1 while (7 % 5) % 3 = 2. With exactly two operands the
// question does not arise.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Modulus : public FVoxelTemplateNode_BinaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override;
	virtual UScriptStruct* GetDoubleComputeNode() const override;
	virtual UScriptStruct* GetInt32ComputeNode() const override;
	virtual UScriptStruct* GetInt64ComputeNode() const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Min_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Min_Float, A, B, ReturnValue)

	FVoxelComputeNode_Min_Float();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Min_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Min_Double, A, B, ReturnValue)

	FVoxelComputeNode_Min_Double();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Min_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Min_Int32, A, B, ReturnValue)

	FVoxelComputeNode_Min_Int32();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Min_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Min_Int64, A, B, ReturnValue)

	FVoxelComputeNode_Min_Int64();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Any grouping gives the same minimum of ordinary numbers, so the list shape fits: 3, 1, 2 folds
// to Min(3, Min(1, 2)) = 1.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Min : public FVoxelTemplateNode_CommutativeAssociativeOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override;
	virtual UScriptStruct* GetDoubleComputeNode() const override;
	virtual UScriptStruct* GetInt32ComputeNode() const override;
	virtual UScriptStruct* GetInt64ComputeNode() const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Max_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Max_Float, A, B, ReturnValue)

	FVoxelComputeNode_Max_Float();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Max_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Max_Double, A, B, ReturnValue)

	FVoxelComputeNode_Max_Double();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Max_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Max_Int32, A, B, ReturnValue)

	FVoxelComputeNode_Max_Int32();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Max_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Max_Int64, A, B, ReturnValue)

	FVoxelComputeNode_Max_Int64();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// For vectors each component is compared on its own, so the result may equal none of the inputs:
// (1, 5) and (4, 2) give (4, 5).
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Max : public FVoxelTemplateNode_CommutativeAssociativeOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override;
	virtual UScriptStruct* GetDoubleComputeNode() const override;
	virtual UScriptStruct* GetInt32ComputeNode() const override;
	virtual UScriptStruct* GetInt64ComputeNode() const override;
};

// The scalar nodes with one operand name their input Value, as the unary template does, where the
// two-operand ones have A and B.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Abs_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Abs_Float, Value, ReturnValue)

	FVoxelComputeNode_Abs_Float();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Abs_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Abs_Double, Value, ReturnValue)

	FVoxelComputeNode_Abs_Double();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The lowest Int32, -2147483648, has no positive counterpart in the type, whose largest value is
// 2147483647. An Int64 result converts the operand first and has room for it.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Abs_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Abs_Int32, Value, ReturnValue)

	FVoxelComputeNode_Abs_Int32();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Abs_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Abs_Int64, Value, ReturnValue)

	FVoxelComputeNode_Abs_Int64();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Takes the absolute value of each component, not the length of a vector: (-3, 4) gives (3, 4),
// not 5.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Abs : public FVoxelTemplateNode_UnaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override;
	virtual UScriptStruct* GetDoubleComputeNode() const override;
	virtual UScriptStruct* GetInt32ComputeNode() const override;
	virtual UScriptStruct* GetInt64ComputeNode() const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_OneMinus_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_OneMinus_Float, Value, ReturnValue)

	FVoxelComputeNode_OneMinus_Float();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_OneMinus_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_OneMinus_Double, Value, ReturnValue)

	FVoxelComputeNode_OneMinus_Double();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_OneMinus : public FVoxelTemplateNode_UnaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override;
	virtual UScriptStruct* GetDoubleComputeNode() const override;
	// The operation's own scalar nodes are the Float and Double ones. For an integer result the
	// answer of this getter and the next decides: a node of that family to expand to, or null,
	// which makes ExpandPin return null.
	virtual UScriptStruct* GetInt32ComputeNode() const override;
	virtual UScriptStruct* GetInt64ComputeNode() const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sign_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sign_Float, Value, ReturnValue)

	FVoxelComputeNode_Sign_Float();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sign_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sign_Double, Value, ReturnValue)

	FVoxelComputeNode_Sign_Double();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sign_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sign_Int32, Value, ReturnValue)

	FVoxelComputeNode_Sign_Int32();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sign_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sign_Int64, Value, ReturnValue)

	FVoxelComputeNode_Sign_Int64();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The sign comes back in the result's own type, one per component: (-3, 4) gives (-1, 1), not a
// single sign for the vector.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Sign : public FVoxelTemplateNode_UnaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override;
	virtual UScriptStruct* GetDoubleComputeNode() const override;
	virtual UScriptStruct* GetInt32ComputeNode() const override;
	virtual UScriptStruct* GetInt64ComputeNode() const override;
};
