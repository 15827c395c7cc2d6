/*
 * Ceil, Round and Floor for graph values, in float, double, int32 and int64 results. A template
 * node with open pin types stands in the graph until it is expanded; the shared base's ExpandPin
 * then picks a concrete compute node from the source and result types, through six virtual getters
 * that Ceil, Round and Floor override. Each compute node has one fixed type pair and supplies the
 * expression text that does the rounding. The three operations thus share one expansion and differ
 * in the structs their getters return.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelRoundingNodes.generated.h"

// Rounding nodes; each compute node names its source and result types. Round sends halves to
// the even integer; a NaN, infinite or out-of-range value converts to the integer type's minimum.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AbstractMathConvert : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AbstractMathConvert, Value, Result)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	// Declared without a type, so it starts as a wildcard resolved apart from Value: a double
	// Value may feed an int32 Result. The pin is called Result here and ReturnValue on the compute
	// nodes, which is harmless because expansion links consumers to the pin that ExpandPin
	// returns, not by name.
	FVoxelOutputPinRef ResultPin = DeclarePromotableOutputPin(ResultPin, ResultPinName);

	// A float or double Result rounds in its own precision after converting Value to it; an
	// integer Result keeps Value's floating-point precision and converts the rounded value.
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;
	// The getters return a struct type, not a node instance, and the base answers null because it
	// has no operation of its own. This one also serves a double Value with a float Result, as
	// Value is converted first: 0.9999999999 becomes 1.0f, so Floor gives 1, while an int32 Result
	// keeps the double and gives 0.
	virtual UScriptStruct* GetFloatToFloatComputeNode() const { return nullptr; }
	// Also serves a float Value with a double Result; widening float to double is exact, so the
	// rounding sees the same number.
	virtual UScriptStruct* GetDoubleToDoubleComputeNode() const { return nullptr; }
	// For integer results the source precision selects the getter, which is why each integer type
	// needs a float and a double variant.
	virtual UScriptStruct* GetFloatToInt32ComputeNode() const { return nullptr; }
	virtual UScriptStruct* GetDoubleToInt32ComputeNode() const { return nullptr; }
	virtual UScriptStruct* GetFloatToInt64ComputeNode() const { return nullptr; }
	// Doubles of magnitude 2^53 and above are already whole numbers, so for them only the
	// conversion to int64 matters.
	virtual UScriptStruct* GetDoubleToInt64ComputeNode() const { return nullptr; }
};

// Rounds towards positive infinity: 1.2 gives 2 and -1.2 gives -1. The result stays a float, so
// large magnitudes do not meet an integer range limit.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_FloatToFloat : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_FloatToFloat, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	// Returns the expression as text and can add to the caller's Includes array; being const, it
	// leaves the node unchanged.
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The double counterpart, for values whose fraction a float would lose: 16777216.5 gives 16777217,
// a number float cannot represent.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_DoubleToDouble : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_DoubleToDouble, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The rounded value must fit int32. The largest float below 2^31 is 2147483520; the next one up is
// 2147483648, which is out of range and gives -2147483648.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_FloatToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_FloatToInt32, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	// The output type differs from the input's here. It has to match the struct's place in the
	// getters, since a template's replacement pin must have exactly the type of the output it
	// replaces.
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int32>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Rounding can itself leave the range: 2147483647.5 goes up to 2147483648, which no longer fits
// and gives -2147483648.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_DoubleToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_DoubleToInt32, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int32>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Takes float values beyond int32: 3000000000 converts as it is, where the int32 variant would
// give its minimum.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_FloatToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_FloatToInt64, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int64>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The largest double below 2^63 is 9223372036854774784; from 2^63 up the result is the int64
// minimum.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Ceil_DoubleToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Ceil_DoubleToInt64, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int64>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Inherits the Value and Result pins and ExpandPin, and adds only the choice of structs. Each
// getter must return the struct whose pins have the types in the getter's name: CallVector, for
// one, makes no nodes when an operand's type is not the one the input declares.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Ceil : public FVoxelTemplateNode_AbstractMathConvert
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatToFloatComputeNode() const override { return FVoxelComputeNode_Ceil_FloatToFloat::StaticStruct(); }
	virtual UScriptStruct* GetDoubleToDoubleComputeNode() const override { return FVoxelComputeNode_Ceil_DoubleToDouble::StaticStruct(); }
	virtual UScriptStruct* GetFloatToInt32ComputeNode() const override { return FVoxelComputeNode_Ceil_FloatToInt32::StaticStruct(); }
	virtual UScriptStruct* GetDoubleToInt32ComputeNode() const override { return FVoxelComputeNode_Ceil_DoubleToInt32::StaticStruct(); }
	virtual UScriptStruct* GetFloatToInt64ComputeNode() const override { return FVoxelComputeNode_Ceil_FloatToInt64::StaticStruct(); }
	virtual UScriptStruct* GetDoubleToInt64ComputeNode() const override { return FVoxelComputeNode_Ceil_DoubleToInt64::StaticStruct(); }
};

// Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. From 8388608 (2^23)
// up a float has no fraction left, so the value comes back unchanged.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_FloatToFloat : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_FloatToFloat, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Keeps halves that float cannot hold: 16777217.5 lies between 16777217 and 16777218 and goes to
// the even 16777218.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_DoubleToDouble : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_DoubleToDouble, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The tie rule applies before the conversion, so -2.5 gives -2 and -3.5 gives -4.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_FloatToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_FloatToInt32, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int32>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// At the upper edge 2147483647.5 is a tie whose even neighbour is 2147483648, outside int32, so
// the result is -2147483648; 2147483647.25 still gives 2147483647.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_DoubleToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_DoubleToInt32, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int32>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Only magnitudes below 2^23 can carry a fraction in a float; larger ones are converted without
// being changed by the rounding.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_FloatToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_FloatToInt64, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int64>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Halves exist in a double only below 2^52, so the tie rule has no effect on larger magnitudes.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Round_DoubleToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Round_DoubleToInt64, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int64>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Same wiring as Ceil with the Round structs. A getter left out here would fall back to the base's
// null and leave that type pair without a compute node.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Round : public FVoxelTemplateNode_AbstractMathConvert
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatToFloatComputeNode() const override { return FVoxelComputeNode_Round_FloatToFloat::StaticStruct(); }
	virtual UScriptStruct* GetDoubleToDoubleComputeNode() const override { return FVoxelComputeNode_Round_DoubleToDouble::StaticStruct(); }
	virtual UScriptStruct* GetFloatToInt32ComputeNode() const override { return FVoxelComputeNode_Round_FloatToInt32::StaticStruct(); }
	virtual UScriptStruct* GetDoubleToInt32ComputeNode() const override { return FVoxelComputeNode_Round_DoubleToInt32::StaticStruct(); }
	virtual UScriptStruct* GetFloatToInt64ComputeNode() const override { return FVoxelComputeNode_Round_FloatToInt64::StaticStruct(); }
	virtual UScriptStruct* GetDoubleToInt64ComputeNode() const override { return FVoxelComputeNode_Round_DoubleToInt64::StaticStruct(); }
};

// Rounds towards negative infinity: 1.8 gives 1 and -0.5 gives -1.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_FloatToFloat : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_FloatToFloat, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Keeps small distances below a whole number: 0.9999999999 gives 0 here, but would already be 1 as
// a float.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_DoubleToDouble : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_DoubleToDouble, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Differs from a plain C++ cast for negative fractions: a cast truncates -1.2 to -1, while this
// gives -2.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_FloatToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_FloatToInt32, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int32>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The range edges mirror those of Ceil: 2147483647.5 goes down to 2147483647 and fits, while
// -2147483648.5 goes down to -2147483649, which is out of range and gives -2147483648.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_DoubleToInt32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_DoubleToInt32, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int32>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// For negative values beyond int32 as well: -3000000000 fits int64 and is kept.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_FloatToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_FloatToInt64, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int64>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The double source keeps fractions at sizes where float has none: 3000000000.75 gives 3000000000.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Floor_DoubleToInt64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Floor_DoubleToInt64, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int64>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Same wiring again with the Floor structs. A further rounding operation would need its own six
// compute nodes and a node like this one, with no change to ExpandPin.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Floor : public FVoxelTemplateNode_AbstractMathConvert
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatToFloatComputeNode() const override { return FVoxelComputeNode_Floor_FloatToFloat::StaticStruct(); }
	virtual UScriptStruct* GetDoubleToDoubleComputeNode() const override { return FVoxelComputeNode_Floor_DoubleToDouble::StaticStruct(); }
	virtual UScriptStruct* GetFloatToInt32ComputeNode() const override { return FVoxelComputeNode_Floor_FloatToInt32::StaticStruct(); }
	virtual UScriptStruct* GetDoubleToInt32ComputeNode() const override { return FVoxelComputeNode_Floor_DoubleToInt32::StaticStruct(); }
	virtual UScriptStruct* GetFloatToInt64ComputeNode() const override { return FVoxelComputeNode_Floor_FloatToInt64::StaticStruct(); }
	virtual UScriptStruct* GetDoubleToInt64ComputeNode() const override { return FVoxelComputeNode_Floor_DoubleToInt64::StaticStruct(); }
};
