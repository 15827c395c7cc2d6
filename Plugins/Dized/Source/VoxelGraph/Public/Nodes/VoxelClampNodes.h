/*
 * Declares the graph nodes that limit a value to a range or remap it from one range to another.
 * Each operation is a template node whose pins name no numeric type; when it is expanded, its
 * Get...ComputeNode overrides supply the struct for the family in use. The compute nodes fix the
 * element type of each pin, and their values come from a kernel found by struct name. Template and
 * compute nodes list the operands in the same order, Value first and then the bounds, and the
 * kernel receives them by position.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelClampNodes.generated.h"

// Clamping and range mapping. The mapped ranges divide by InMax - InMin unguarded, and have no
// integer forms.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AbstractClampBase : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AbstractClampBase, Value, Result)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	// Result's type settles the numeric family, not the types of the bounds: a double Result leads
	// to a compute node whose Value and bound pins are all double. With a three-component Value of
	// (-1, 0.5, 3), Min 0 and Max 1, three Clamp nodes give (0, 0.5, 1).
	FVoxelOutputPinRef ResultPin = DeclarePromotableOutputPin(ResultPin, ResultPinName);

	// One compute node per component of Result's type, in Result's numeric family; scalar bounds
	// apply to every component.
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;
	// One hook per numeric family. A null default, rather than a pure virtual, keeps this struct
	// constructible for reflection and lets a derived node leave out a family it has no compute
	// node for.
	virtual UScriptStruct* GetFloatComputeNode() const { return nullptr; }
	virtual UScriptStruct* GetDoubleComputeNode() const { return nullptr; }
	// The two mapped-range templates leave the integer hooks at null; FVoxelTemplateNode_Clamp
	// overrides them.
	virtual UScriptStruct* GetInt32ComputeNode() const { return nullptr; }
	virtual UScriptStruct* GetInt64ComputeNode() const { return nullptr; }
};

// Adds the two bounds to the inherited Value and Result. Base members are initialised before
// derived ones, so Value is declared ahead of Min and Max, as in the Clamp compute nodes.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_ClampBase : public FVoxelTemplateNode_AbstractClampBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_ClampBase, Min, Max)

	FVoxelInputPinRef MinPin = DeclarePromotableInputPin(MinPin, MinPinName);
	FVoxelInputPinRef MaxPin = DeclarePromotableInputPin(MaxPin, MaxPinName);
};

// Adds a source range, InMin to InMax, and a target range, OutMin to OutMax. The four pins follow
// the inherited Value in the same order as in the mapped compute nodes; keep the two lists in step
// when adding or moving a pin.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_MappedClampBase : public FVoxelTemplateNode_AbstractClampBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_MappedClampBase, InMin, InMax, OutMin, OutMax)

	FVoxelInputPinRef InMinPin = DeclarePromotableInputPin(InMinPin, InMinPinName);
	FVoxelInputPinRef InMaxPin = DeclarePromotableInputPin(InMaxPin, InMaxPinName);
	FVoxelInputPinRef OutMinPin = DeclarePromotableInputPin(OutMinPin, OutMinPinName);
	FVoxelInputPinRef OutMaxPin = DeclarePromotableInputPin(OutMaxPin, OutMaxPinName);
};

// Value 1.5 with Min 0 and Max 1 gives 1. The kernel is looked up as
// "VoxelComputeNode_Clamp_Float", so renaming this struct without renaming the registration leaves
// the output at its default value.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Clamp_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Clamp_Float, Value, Min, Max, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	// Min and Max share a type, so swapping these two declarations still compiles but hands the
	// kernel its bounds the wrong way round.
	FVoxelInputPinRef MinPin = DeclarePromotableInputPin<float>(MinPin, MinPinName);
	FVoxelInputPinRef MaxPin = DeclarePromotableInputPin<float>(MaxPin, MaxPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	// Describes the kernel's arithmetic and does not drive it: changing the text alone changes no
	// result, so edit it together with the kernel.
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Serves double results, keeping digits that float drops: 16777217 is exact here but rounds to
// 16777216 as a float.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Clamp_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Clamp_Double, Value, Min, Max, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelInputPinRef MinPin = DeclarePromotableInputPin<double>(MinPin, MinPinName);
	FVoxelInputPinRef MaxPin = DeclarePromotableInputPin<double>(MaxPin, MaxPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Keeps int32 values whole through the clamp, with no trip through float and its 24 bits of
// precision.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Clamp_Int32 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Clamp_Int32, Value, Min, Max, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<int32>(ValuePin, ValuePinName);
	FVoxelInputPinRef MinPin = DeclarePromotableInputPin<int32>(MinPin, MinPinName);
	FVoxelInputPinRef MaxPin = DeclarePromotableInputPin<int32>(MaxPin, MaxPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int32>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Needed beside the double form because double is exact only up to 2^53: 9007199254740993 would
// come back as 9007199254740992.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Clamp_Int64 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Clamp_Int64, Value, Min, Max, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<int64>(ValuePin, ValuePinName);
	FVoxelInputPinRef MinPin = DeclarePromotableInputPin<int64>(MinPin, MinPinName);
	FVoxelInputPinRef MaxPin = DeclarePromotableInputPin<int64>(MaxPin, MaxPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<int64>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Fills all four families, so integers clamp as integers. The inline overrides name the compute
// structs, which therefore have to be declared above this one.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Clamp : public FVoxelTemplateNode_ClampBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override { return FVoxelComputeNode_Clamp_Float::StaticStruct(); }
	virtual UScriptStruct* GetDoubleComputeNode() const override { return FVoxelComputeNode_Clamp_Double::StaticStruct(); }
	virtual UScriptStruct* GetInt32ComputeNode() const override { return FVoxelComputeNode_Clamp_Int32::StaticStruct(); }
	virtual UScriptStruct* GetInt64ComputeNode() const override { return FVoxelComputeNode_Clamp_Int64::StaticStruct(); }
};

// Maps Value's position in the source range onto the target range and stops at its ends. With 0 to
// 10 mapped to 100 to 200, Value 5 gives 150 and Value 15 gives 200.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MappedRangeValueClamped_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MappedRangeValueClamped_Float, Value, InMin, InMax, OutMin, OutMax, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	// The five operands have one type, so the compiler can't catch a reordering; the kernel would
	// simply read one bound as another.
	FVoxelInputPinRef InMinPin = DeclarePromotableInputPin<float>(InMinPin, InMinPinName);
	FVoxelInputPinRef InMaxPin = DeclarePromotableInputPin<float>(InMaxPin, InMaxPinName);
	FVoxelInputPinRef OutMinPin = DeclarePromotableInputPin<float>(OutMinPin, OutMinPinName);
	FVoxelInputPinRef OutMaxPin = DeclarePromotableInputPin<float>(OutMaxPin, OutMaxPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The same mapping on double operands, with its own kernel registered under this struct's name.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MappedRangeValueClamped_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MappedRangeValueClamped_Double, Value, InMin, InMax, OutMin, OutMax, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelInputPinRef InMinPin = DeclarePromotableInputPin<double>(InMinPin, InMinPinName);
	FVoxelInputPinRef InMaxPin = DeclarePromotableInputPin<double>(InMaxPin, InMaxPinName);
	FVoxelInputPinRef OutMinPin = DeclarePromotableInputPin<double>(OutMinPin, OutMinPinName);
	FVoxelInputPinRef OutMaxPin = DeclarePromotableInputPin<double>(OutMaxPin, OutMaxPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Overrides just the floating-point hooks. The mapping needs a fraction: 3 in the range 0 to 10
// lies at 0.3, which integer division would cut to 0.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_MappedRangeValueClamped : public FVoxelTemplateNode_MappedClampBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override { return FVoxelComputeNode_MappedRangeValueClamped_Float::StaticStruct(); }
	virtual UScriptStruct* GetDoubleComputeNode() const override { return FVoxelComputeNode_MappedRangeValueClamped_Double::StaticStruct(); }
};

// Carries the same line on past the ends of the range. With 0 to 10 mapped to 100 to 200, Value 15
// gives 250 and Value -5 gives 50.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MappedRangeValueUnclamped_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MappedRangeValueUnclamped_Float, Value, InMin, InMax, OutMin, OutMax, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelInputPinRef InMinPin = DeclarePromotableInputPin<float>(InMinPin, InMinPinName);
	FVoxelInputPinRef InMaxPin = DeclarePromotableInputPin<float>(InMaxPin, InMaxPinName);
	FVoxelInputPinRef OutMinPin = DeclarePromotableInputPin<float>(OutMinPin, OutMinPinName);
	FVoxelInputPinRef OutMaxPin = DeclarePromotableInputPin<float>(OutMaxPin, OutMaxPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Double form of the extrapolating map; the further Value lies outside the source range, the more
// a rounding error in the slope is magnified.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MappedRangeValueUnclamped_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MappedRangeValueUnclamped_Double, Value, InMin, InMax, OutMin, OutMax, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelInputPinRef InMinPin = DeclarePromotableInputPin<double>(InMinPin, InMinPinName);
	FVoxelInputPinRef InMaxPin = DeclarePromotableInputPin<double>(InMaxPin, InMaxPinName);
	FVoxelInputPinRef OutMinPin = DeclarePromotableInputPin<double>(OutMinPin, OutMinPinName);
	FVoxelInputPinRef OutMaxPin = DeclarePromotableInputPin<double>(OutMaxPin, OutMaxPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Has the same pins as the clamped template and differs just in the compute structs it returns, so
// results differ only for a Value outside the source range.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_MappedRangeValueUnclamped : public FVoxelTemplateNode_MappedClampBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetFloatComputeNode() const override { return FVoxelComputeNode_MappedRangeValueUnclamped_Float::StaticStruct(); }
	virtual UScriptStruct* GetDoubleComputeNode() const override { return FVoxelComputeNode_MappedRangeValueUnclamped_Double::StaticStruct(); }
};
