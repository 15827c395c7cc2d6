/*
 * Declares the less, greater, less-or-equal and greater-or-equal nodes of the graph. Each operator
 * has one template node, whose operand pins name no type, and four compute nodes with fixed
 * operand types. Expansion derives a common family from the two operands, asks the template's
 * matching hook for a struct, and that struct's kernel produces the Bool. The sixteen compute
 * nodes share one pin layout, A then B then ReturnValue, and differ in operand type and operator.
 * A new operator needs the same set: four compute nodes, their registered kernels and a template
 * that returns them.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelComparisonNodes.generated.h"

// Ordered comparisons of two numbers into Bool; any comparison with a NaN operand is false.
// The template nodes expand to one compute node per component. Nodes are immutable once compiled and compute on whichever thread evaluates the query.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_CompareBase : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_CompareBase, A, B, Result)

	FVoxelInputPinRef APin = DeclarePromotableInputPin(APin, APinName);
	// A and B are declared without a type and may differ, for instance an int32 against a float;
	// the family chosen on expansion decides the type in which they meet.
	FVoxelInputPinRef BPin = DeclarePromotableInputPin(BPin, BPinName);
	// Result is fixed to Bool here, unlike the clamp templates, where it takes the numeric type.
	// It therefore says nothing about the family, which has to come from the operands.
	FVoxelOutputPinRef ResultPin = DeclarePromotableOutputPin(ResultPin, ResultPinName, FVoxelPinType::Make<bool>());

	// Int32 when both operands are, Int64 when both are integers, Float when both are floats,
	// else Double; scalar numbers only.
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;
	// Used when both operands are floats. An int32 against a float goes to the double hook
	// instead, since 16777217 has no exact float but does have an exact double.
	virtual UScriptStruct* GetFloatComputeNode() const { return nullptr; }
	virtual UScriptStruct* GetDoubleComputeNode() const { return nullptr; }
	// Integer pairs stay out of floating point. An int32 with an int64 uses the Int64 hook, which
	// holds both ranges exactly. All four hooks default to null, so a derived template has to
	// override each one it supports.
	virtual UScriptStruct* GetInt32ComputeNode() const { return nullptr; }
	virtual UScriptStruct* GetInt64ComputeNode() const { return nullptr; }
};

// Strict comparison: 1 < 2 is true and 2 < 2 is false. The kernel is found as
// "VoxelComputeNode_Less_Float"; if no kernel is registered under that name, the output takes its
// default value instead of a comparison.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Less_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Less_Float, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
	// Both operands have the same type, so declaring B before A would compile and quietly turn the
	// operator round.
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<float>(BPin, BPinName);
	// The result is bool whatever the operand type. Kernels receive outputs as untyped pointers,
	// so the compiler doesn't check that the kernel writes the element type declared here.
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	// Text form of the comparison, with pins in braces. It has to agree with the kernel, which
	// alone decides the result.
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Also takes mixed pairs, such as float with double or an integer with either. An int64 beyond
// 2^53 can round on the way: 9007199254740993 becomes 9007199254740992, so it is not less than,
// nor greater than, a double of that value.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Less_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Less_Double, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<double>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<double>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Used only when both operands are int32; one int64 operand moves the pair to the Int64 node.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Less_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Less_Int32, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<int32>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<int32>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Tells neighbouring large integers apart: 9007199254740992 < 9007199254740993 is true here, while
// as doubles the two would be equal.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Less_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Less_Int64, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<int64>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<int64>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Binds the four Less structs to their families. Each hook has to return the struct whose operand
// type matches its name, because the return type is a plain UScriptStruct and a mix-up would
// compile.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Less : public FVoxelTemplateNode_CompareBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override { return FVoxelComputeNode_Less_Float::StaticStruct(); }
	virtual UScriptStruct* GetDoubleComputeNode() const override { return FVoxelComputeNode_Less_Double::StaticStruct(); }
	virtual UScriptStruct* GetInt32ComputeNode() const override { return FVoxelComputeNode_Less_Int32::StaticStruct(); }
	virtual UScriptStruct* GetInt64ComputeNode() const override { return FVoxelComputeNode_Less_Int64::StaticStruct(); }
};

// A > B gives the same answer as B < A, NaN included, but it has its own struct and so its own
// kernel entry.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Greater_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Greater_Float, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<float>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// A float meeting a double is widened, not rounded to match: float 0.1 becomes about 0.1000000015,
// so it is greater than the double 0.1.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Greater_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Greater_Double, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<double>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<double>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// For int32 pairs this is the exact opposite of LessEqual, as integers have no NaN.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Greater_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Greater_Int32, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<int32>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<int32>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Covers int64 pairs and int32 with int64; the int32 side widens without loss, so signs and order
// are kept.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Greater_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Greater_Int64, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<int64>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<int64>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Differs from FVoxelTemplateNode_Less only in the structs returned; pins and the choice of family
// come from the shared base.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Greater : public FVoxelTemplateNode_CompareBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override { return FVoxelComputeNode_Greater_Float::StaticStruct(); }
	virtual UScriptStruct* GetDoubleComputeNode() const override { return FVoxelComputeNode_Greater_Double::StaticStruct(); }
	virtual UScriptStruct* GetInt32ComputeNode() const override { return FVoxelComputeNode_Greater_Int32::StaticStruct(); }
	virtual UScriptStruct* GetInt64ComputeNode() const override { return FVoxelComputeNode_Greater_Int64::StaticStruct(); }
};

// True for equal operands, so 2 <= 2 holds, and -0.0 <= 0.0 holds as well. It can't be replaced by
// negating Greater: with a NaN operand both are false, while the negation would be true.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LessEqual_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LessEqual_Float, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<float>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Equality is judged after widening, so float 0.1 against double 0.1 is false here although both
// were written as 0.1. Values such as 0.5, exact in both types, compare as equal.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LessEqual_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LessEqual_Double, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<double>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<double>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The boundary case is exact: 7 <= 7 is true and 8 <= 7 is false, with no rounding to blur it.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LessEqual_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LessEqual_Int32, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<int32>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<int32>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Keeps the equal case reliable beyond 2^53, where distinct integers can turn into the same double
// and pass as equal.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LessEqual_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LessEqual_Int64, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<int64>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<int64>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// All four hooks are overridden, so every family the base can choose has a compute struct.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_LessEqual : public FVoxelTemplateNode_CompareBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override { return FVoxelComputeNode_LessEqual_Float::StaticStruct(); }
	virtual UScriptStruct* GetDoubleComputeNode() const override { return FVoxelComputeNode_LessEqual_Double::StaticStruct(); }
	virtual UScriptStruct* GetInt32ComputeNode() const override { return FVoxelComputeNode_LessEqual_Int32::StaticStruct(); }
	virtual UScriptStruct* GetInt64ComputeNode() const override { return FVoxelComputeNode_LessEqual_Int64::StaticStruct(); }
};

// True when A is above or equal to B: 2 >= 2 holds. With a NaN operand it is false, as Less is, so
// neither can stand in for the negation of the other.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GreaterEqual_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GreaterEqual_Float, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<float>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// An int32 converts to double exactly, so int32 3 against float 2.5 is compared as 3.0 >= 2.5 and
// no fraction is cut off.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GreaterEqual_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GreaterEqual_Double, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<double>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<double>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// For int32 pairs A >= B and A < B are exact opposites, which the floating-point forms can't
// promise.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GreaterEqual_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GreaterEqual_Int32, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<int32>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<int32>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Exact over the full int64 range. For 9007199254740992 >= 9007199254740993 it gives false, where
// a comparison in double would give true.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GreaterEqual_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GreaterEqual_Int64, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<int64>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<int64>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Completes the operator set on the same base. The compute structs have to stay declared above it,
// since these inline bodies call their StaticStruct.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_GreaterEqual : public FVoxelTemplateNode_CompareBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override { return FVoxelComputeNode_GreaterEqual_Float::StaticStruct(); }
	virtual UScriptStruct* GetDoubleComputeNode() const override { return FVoxelComputeNode_GreaterEqual_Double::StaticStruct(); }
	virtual UScriptStruct* GetInt32ComputeNode() const override { return FVoxelComputeNode_GreaterEqual_Int32::StaticStruct(); }
	virtual UScriptStruct* GetInt64ComputeNode() const override { return FVoxelComputeNode_GreaterEqual_Int64::StaticStruct(); }
};
