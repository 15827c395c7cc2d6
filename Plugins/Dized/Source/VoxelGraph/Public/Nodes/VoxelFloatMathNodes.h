/*
 * Declares both halves of the floating-point math operations: the nodes a graph stores and the
 * typed nodes that replace them on compilation. The base template node holds the shared expansion,
 * so an operation adds just its pins and two getters. ExpandPin receives the template node's pins,
 * the output type settles the precision, the matching getter names the struct to create per
 * component, and a single pin comes back as the result. The created nodes then supply their
 * operation as text through GetExpression. Both getters need overriding, and the two compute
 * structs have to stand before the template struct that names them.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelFloatMathNodes.generated.h"

// Floating-point math nodes: fraction, root, power, trigonometry, inverse trigonometry, pi and
// angle conversion. Each operation is a template node, which graphs hold, and a Float and a
// Double compute node, which the compiler puts in its place, one per component of the template
// node's output type:
//
//     FVoxelTemplateNode_Sin (ReturnValue a Vector buffer)
//         -> BreakVector, three FVoxelComputeNode_Sin_Float, MakeVector
//
// The precision follows the output type alone: the inputs are converted to it, a scalar input
// of a vector result is repeated in every component. An output of neither floating-point family
// is not expanded (the internal expansion error). The Double nodes keep the single-precision
// factors of pi (PI / 180.f and 180.f / PI, widened exactly) and the single-precision pi, like
// the expressions they state.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_FloatMathNode : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;

	// The compute nodes of the operation in single and in double precision; none for this base.
	virtual UScriptStruct* GetFloatNode() const
	{
		// Null means that the node has no operation of its own. The getter is not pure virtual, so
		// a derived struct that forgets to override it still compiles and answers null for this
		// precision.
		return nullptr;
	}
	// Separate from GetFloatNode so that the expansion can ask for either precision without
	// creating a compute node first. What comes back is a reflection descriptor, which the caller
	// must not free.
	virtual UScriptStruct* GetDoubleNode() const
	{
		return nullptr;
	}
};

// Single-precision leaf of the fraction operation. It works on one scalar: splitting a vector and
// converting its components happen before this node is reached. 2.75 has the fraction 0.75.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Frac_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Frac_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	// Member initialisers run in declaration order, so the input pin is declared before this
	// output. Moving the members changes the order in which the pins are declared.
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	// Gives back source text, not a computed number. Includes is passed by reference, so headers
	// that the text depends on travel back to the caller together with it.
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Twin of the float node with double on both pins. Input and output have to change together: a
// float on either side would cut the value to about seven significant digits.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Frac_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Frac_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The node that graphs hold for the fraction. Its input pin is named A while the compute nodes
// call theirs Value, so the pairing of inputs cannot rest on pin names.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Frac : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Frac, A, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin(APin, APinName);
	// Unlike the compute pins, this one is given no C++ type. The type it ends up with decides
	// which of the two getters below is used.
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	// The inline body calls StaticStruct on the compute node, which needs that struct's full
	// definition. A forward declaration would not do, hence the compute structs come first.
	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Frac_Float::StaticStruct();
	}
	// Has to name the same operation as GetFloatNode. The compiler cannot notice a mismatch, since
	// both getters return a plain UScriptStruct pointer; the graph would simply compute something
	// else in double precision.
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Frac_Double::StaticStruct();
	}
};

// Scalar square root in single precision: 9 gives 3. A real root exists for zero and above.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sqrt_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sqrt_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Root in double precision. The root of 2 keeps about 15 significant digits here, against about 7
// in the float node.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sqrt_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sqrt_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Works per component, so a vector (4, 9, 16) becomes (2, 3, 4). It is not the length of the
// vector.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Sqrt : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Sqrt, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	// Used when ReturnValue is of the float family, whatever precision the input arrived in; a
	// double input is converted first and loses its extra digits.
	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Sqrt_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Sqrt_Double::StaticStruct();
	}
};

// Raises Base to Exp. The operation is not symmetric, so the order of the two inputs matters: 2 to
// the power 3 is 8, while 3 to the power 2 is 9.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Power_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Power_Float, Base, Exp, ReturnValue)

	FVoxelInputPinRef BasePin = DeclarePromotableInputPin<float>(BasePin, BasePinName);
	// Second input, after Base, in both compute nodes and in the template node. A change of order
	// in one of the three would need the same change in the others.
	FVoxelInputPinRef ExpPin = DeclarePromotableInputPin<float>(ExpPin, ExpPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Both operands are double. Leaving one of them as float would limit the result to that operand's
// precision, even with the output pin declared double.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Power_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Power_Double, Base, Exp, ReturnValue)

	FVoxelInputPinRef BasePin = DeclarePromotableInputPin<double>(BasePin, BasePinName);
	// Declared after BasePin, as in the float node, so that one expansion can serve either
	// precision with the same list of inputs.
	FVoxelInputPinRef ExpPin = DeclarePromotableInputPin<double>(ExpPin, ExpPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Base and Exp may differ in width. With Base (2, 3, 4) and a scalar Exp of 2, the exponent is
// repeated and the result is (4, 9, 16), made by three compute nodes.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Power : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Power, Base, Exp, ReturnValue)

	FVoxelInputPinRef BasePin = DeclarePromotableInputPin(BasePin, BasePinName);
	// Keeps the place that Exp has in the compute nodes. Putting it before Base would make the
	// template's inputs line up differently from theirs.
	FVoxelInputPinRef ExpPin = DeclarePromotableInputPin(ExpPin, ExpPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Power_Float::StaticStruct();
	}
	// Returns the two-input double node; its pins have to stay equal in number to those of this
	// template node.
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Power_Double::StaticStruct();
	}
};

// Sine of an angle in radians: about 1.570796 gives 1. An input of 90 is taken as 90 radians and
// gives about 0.894, not 1.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sin_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sin_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Radians need no conversion factor, so the rounding of that factor, which limits the double
// degree node, does not arise here.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Sin_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Sin_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Nothing in the pins records the unit of the angle; the choice of node does. Replacing this node
// by its degree counterpart leaves the connections valid but changes the meaning of Value.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Sin : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Sin, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Sin_Float::StaticStruct();
	}
	// Chosen by the type of ReturnValue, not by that of Value: a float angle with a double output
	// comes here after widening, which adds no digits to the angle.
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Sin_Double::StaticStruct();
	}
};

// Takes the angle in degrees and scales it before the sine: 30 times PI / 180 is about 0.523599,
// whose sine is 0.5.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_SinDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_SinDegrees_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The double result carries the rounding of the single-precision factor. For 30 degrees that gives
// roughly 0.4999999965, so agreement with 0.5 ends near the eighth digit although the pins are
// double.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_SinDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_SinDegrees_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Each component of a vector is an angle of its own: (0, 30, 90) gives about (0, 0.5, 1).
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_SinDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_SinDegrees, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_SinDegrees_Float::StaticStruct();
	}
	// Leads to the node with the widened factor. Exchanging it for the plain Sin node would
	// compile and treat degrees as radians.
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_SinDegrees_Double::StaticStruct();
	}
};

// Cosine of an angle in radians: 0 gives 1 and about 3.141593 gives -1. Results lie from -1 to 1.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Cos_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Cos_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Takes the radians unscaled in double precision, so its accuracy is not tied to a rounded factor
// of pi.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Cos_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Cos_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Cosine per component. Used on a vector it gives three separate cosines, not the cosine of an
// angle between two directions.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Cos : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Cos, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	// The returned descriptor identifies the node type to create; no compute node exists yet when
	// this getter is called.
	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Cos_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Cos_Double::StaticStruct();
	}
};

// Cosine of degrees, with the angle scaled first: 60 becomes about 1.047198, whose cosine is 0.5.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CosDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CosDegrees_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// A right angle does not give exactly zero: 90 times the widened factor falls short of half of pi
// by about 0.000000012, and the cosine is about that size. Tests against zero need a tolerance of
// that order.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CosDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CosDegrees_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Same pin layout as the radian node, with the unit fixed by the compute nodes named in the
// getters. Both getters have to name degree nodes, or the unit would change with the precision.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_CosDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_CosDegrees, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_CosDegrees_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_CosDegrees_Double::StaticStruct();
	}
};

// Tangent of an angle in radians: about 0.785398 gives 1. Near odd multiples of half of pi the
// magnitude grows without bound, so small input errors become large output errors there.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Tan_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Tan_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The wider type helps most near the poles of the tangent, where the rounding of a float angle
// alone can change the result greatly.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Tan_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Tan_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Tangent per component, so a pole in one component of a vector leaves the results of the others
// as they are.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Tan : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Tan, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Tan_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Tan_Double::StaticStruct();
	}
};

// Tangent of degrees: 45 is scaled to about 0.785398 and gives 1. The poles lie at 90 degrees and
// at each further step of 180.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_TanDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_TanDegrees_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The rounded factor shows more here than in sine or cosine because the tangent is steeper: 45
// degrees gives roughly 0.999999988 instead of 1, and the gap widens towards 90.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_TanDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_TanDegrees_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Degree form of the tangent. The scaling belongs to the compute nodes, so Value has to reach this
// node in degrees; converting it beforehand would apply the factor twice.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_TanDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_TanDegrees, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_TanDegrees_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_TanDegrees_Double::StaticStruct();
	}
};

// Inverse of the sine, with the result in radians: 0.5 gives about 0.523599. Real results exist
// for inputs from -1 to 1 and lie between minus and plus half of pi.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Asin_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Asin_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Near -1 and 1 the arcsine is very steep, so the extra digits of a double input matter most at
// the ends of the range.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Asin_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Asin_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Value is a ratio and ReturnValue an angle, the reverse of the Sin node. Sin followed by Asin
// gives the first angle back only if it lay within a quarter turn of zero.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Asin : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Asin, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Asin_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Asin_Double::StaticStruct();
	}
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AsinDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AsinDegrees_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// An input of 1 gives a result within 0.00001 of 90 but not 90 to full double precision, because
// 180.f / PI is rounded to float before it is widened.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AsinDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AsinDegrees_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Value stays a plain ratio here; the unit concerns ReturnValue alone, which runs from -90 to 90.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AsinDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AsinDegrees, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_AsinDegrees_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_AsinDegrees_Double::StaticStruct();
	}
};

// Inverse of the cosine, in radians: 0.5 gives about 1.047198. Results lie from 0 to pi, so unlike
// those of the arcsine they are not negative.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Acos_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Acos_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// For the same input the arccosine and arcsine add up to half of pi, which is a handy check when
// either expression is changed.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Acos_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Acos_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Arccosine per component. The sign of the first angle is lost on the way through Cos and back, as
// an angle and its negative share one cosine.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Acos : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Acos, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Acos_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Acos_Double::StaticStruct();
	}
};

// Arccosine scaled to degrees afterwards: 0.5 gives 60, and -1 gives 180, the largest result.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AcosDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AcosDegrees_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The error from the rounded factor is proportional to the angle, so it is greatest near 180
// degrees and vanishes at 0.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AcosDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AcosDegrees_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Gives degrees from 0 to 180. Feeding the result to the radian Cos node would need a conversion
// first; CosDegrees takes it as it is.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AcosDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AcosDegrees, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_AcosDegrees_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_AcosDegrees_Double::StaticStruct();
	}
};

// Inverse of the tangent, in radians: 1 gives about 0.785398. All real inputs are in its domain,
// and results stay between minus and plus half of pi.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// For large inputs the results crowd together just below half of pi, where double pins still tell
// apart values that a float would round to one.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Takes one ratio, so opposite directions cannot be told apart: 1 / 1 and -1 / -1 are both 1.
// Atan2 takes the two parts separately for that reason.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Atan : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Atan, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Atan_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Atan_Double::StaticStruct();
	}
};

// Arctangent scaled to degrees afterwards: 1 gives 45, and results stay between -90 and 90.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AtanDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AtanDegrees_Float, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<float>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The arctangent is taken in double and then multiplied by the widened float factor, so the final
// step sets the accuracy at about seven significant digits.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_AtanDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_AtanDegrees_Double, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin<double>(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Degree form for a single ratio; results cover half a turn. For a full turn Atan2Degrees is the
// counterpart.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AtanDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AtanDegrees, Value, ReturnValue)

	FVoxelInputPinRef ValuePin = DeclarePromotableInputPin(ValuePin, ValuePinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_AtanDegrees_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_AtanDegrees_Double::StaticStruct();
	}
};

// Angle in radians from two parts, with Y first. The signs of both pick the quadrant: Y 1 and X -1
// give about 2.356194, where the arctangent of their quotient would give -0.785398.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan2_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan2_Float, Y, X, ReturnValue)

	FVoxelInputPinRef YPin = DeclarePromotableInputPin<float>(YPin, YPinName);
	// Second input, following the usual atan2 argument order. Swapping the two would turn the
	// angle for Y 1 and X 0, about 1.570796, into 0.
	FVoxelInputPinRef XPin = DeclarePromotableInputPin<float>(XPin, XPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Same order of inputs as the float node. Both parts are double, as the quadrant and the angle
// depend on the two together.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan2_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan2_Double, Y, X, ReturnValue)

	FVoxelInputPinRef YPin = DeclarePromotableInputPin<double>(YPin, YPinName);
	FVoxelInputPinRef XPin = DeclarePromotableInputPin<double>(XPin, XPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// On vectors the angle is formed component by component from Y and X; it is not the angle between
// the two vectors. A scalar on one pin pairs with every component of the other.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Atan2 : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Atan2, Y, X, ReturnValue)

	FVoxelInputPinRef YPin = DeclarePromotableInputPin(YPin, YPinName);
	// Stays after YPin to agree with the compute nodes. As both pins accept the same types, a swap
	// would raise no type error and just give wrong angles.
	FVoxelInputPinRef XPin = DeclarePromotableInputPin(XPin, XPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Atan2_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Atan2_Double::StaticStruct();
	}
};

// Angle scaled to degrees afterwards: Y 1 and X -1 give 135. Y and X are lengths along the axes
// and are not scaled.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan2Degrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan2Degrees_Float, Y, X, ReturnValue)

	FVoxelInputPinRef YPin = DeclarePromotableInputPin<float>(YPin, YPinName);
	FVoxelInputPinRef XPin = DeclarePromotableInputPin<float>(XPin, XPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The quadrant is settled before the float factor is applied, so rounding of the factor changes
// the size of the angle slightly but not its sign.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Atan2Degrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Atan2Degrees_Double, Y, X, ReturnValue)

	FVoxelInputPinRef YPin = DeclarePromotableInputPin<double>(YPin, YPinName);
	FVoxelInputPinRef XPin = DeclarePromotableInputPin<double>(XPin, XPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Results cover a full turn, from -180 to 180. Directions just above and just below the negative X
// axis therefore give values almost 360 apart, which matters when angles are blended.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Atan2Degrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_Atan2Degrees, Y, X, ReturnValue)

	FVoxelInputPinRef YPin = DeclarePromotableInputPin(YPin, YPinName);
	FVoxelInputPinRef XPin = DeclarePromotableInputPin(XPin, XPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_Atan2Degrees_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_Atan2Degrees_Double::StaticStruct();
	}
};

// A constant with no input pins; the float value is about 3.1415927.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GetPI_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GetPI_Float, ReturnValue)

	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The output is double but the value is the float one, about 3.14159274 instead of 3.14159265, a
// difference of roughly 0.00000009. Code that needs pi to full double precision cannot take it
// from here.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_GetPI_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_GetPI_Double, ReturnValue)

	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Having no inputs, the node gets its precision from ReturnValue alone. A vector output holds the
// same constant in each component.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_GetPI : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_GetPI, ReturnValue)

	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_GetPI_Float::StaticStruct();
	}
	// A double output changes the type and not the digits: both nodes state the same
	// single-precision pi.
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_GetPI_Double::StaticStruct();
	}
};

// Multiplies by 180 / PI, about 57.29578: an angle of 3.141593 becomes about 180. Angles beyond a
// full turn are scaled like the others, since a plain product does not wrap.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_RadiansToDegrees_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_RadiansToDegrees_Float, A, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The input keeps its double digits, but the factor limits the product to about seven correct
// ones.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_RadiansToDegrees_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_RadiansToDegrees_Double, A, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<double>(APin, APinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Needed between a radian result such as that of Atan and an input in degrees. The degree variants
// of the inverse functions already include this step, so adding it after them would scale twice.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_RadiansToDegrees : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_RadiansToDegrees, A, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin(APin, APinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_RadiansToDegrees_Float::StaticStruct();
	}
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_RadiansToDegrees_Double::StaticStruct();
	}
};

// Multiplies by PI / 180, about 0.0174533: 180 becomes about 3.141593 and -90 about -1.570796.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_DegreesToRadians_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_DegreesToRadians_Float, A, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Uses the same widened float factor as the double degree nodes, so this node followed by Sin
// should agree closely with SinDegrees.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_DegreesToRadians_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_DegreesToRadians_Double, A, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<double>(APin, APinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Opposite of RadiansToDegrees, though not an exact one: the two factors are rounded separately,
// so a round trip returns a value close to the first and not necessarily equal to it.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_DegreesToRadians : public FVoxelTemplateNode_FloatMathNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_DegreesToRadians, A, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin(APin, APinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	virtual UScriptStruct* GetFloatNode() const override
	{
		return FVoxelComputeNode_DegreesToRadians_Float::StaticStruct();
	}
	// As with the other operations, both precisions have to convert in the same direction; naming
	// a RadiansToDegrees node here would compile without complaint.
	virtual UScriptStruct* GetDoubleNode() const override
	{
		return FVoxelComputeNode_DegreesToRadians_Double::StaticStruct();
	}
};
