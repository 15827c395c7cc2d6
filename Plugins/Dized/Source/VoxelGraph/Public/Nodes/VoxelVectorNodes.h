/*
 * Declares vector operations in two layers. The upper layer has one template struct per operation,
 * with pins that name no value type and getters that name typed structs. The lower layer has
 * compute structs, which fix their pin types and answer the text of their calculation from
 * GetExpression. Expansion goes through the ExpandPin of the shared base, which the concrete
 * templates inherit and serve by overriding the getters. LengthXY and Distance2D borrow the 2D
 * structs of Length and Distance, so a change to one of those structs reaches two operations. The
 * compute structs stand above the templates because the inline getters call StaticStruct on them,
 * which needs the complete type.
 */
#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelVectorNodes.generated.h"

// Vector nodes: cross and dot products, normalisation, lengths, distances and normal to slope.
// A template node takes whole vectors and the compiler puts one typed compute node in its place,
// chosen by the widest operand or result (2D, else 3D) and by precision (Double when any pin,
// the result included, is double-based):
//
//     FVoxelTemplateNode_Length (Vector a Vector buffer)          -> FVoxelComputeNode_Length_3D_Float
//     FVoxelTemplateNode_Distance2D (V1 an FVector2D, V2 a Float) -> MakeVector2D(V2), FVoxelComputeNode_Distance_2D_Float
//
// Operands are converted to the chosen precision and a scalar operand is repeated in every
// component; an operand that still does not fit the typed node (a colour, a 2D vector beside a
// 3D one, every pin a scalar) is not expanded (the internal expansion error). The XY nodes work
// in single precision in their Double forms too, and every slope uses the single-precision
// 180 / pi (57.2957763671875).

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_AbstractVectorBase : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_AbstractVectorBase, ReturnValue)

	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin(ReturnValuePin, ReturnValuePinName);

	// Declared once for the whole family: the templates below do not override it and differ only
	// in what their getters return. A new operation therefore needs its typed structs and getters,
	// not an expansion of its own.
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;

	// Whether the typed node for 2D (3D) operands answers a scalar; for editors, not the expansion.
	virtual bool Is2DResultScalar() const
	{
		// The 2D and 3D answers are separate methods because one operation can differ between
		// them: a cross product is a scalar in 2D and a vector in 3D. The concrete templates
		// override both, so this default describes only the abstract bases.
		return false;
	}
	virtual bool Is3DResultScalar() const
	{
		return false;
	}
	// The typed nodes; none for the abstract bases.
	virtual UScriptStruct* Get2DFloatNode() const
	{
		// The getters are not pure virtual, so a derived template that leaves one out still
		// compiles and inherits null for that combination of width and precision. Override all
		// four when adding an operation.
		return nullptr;
	}
	virtual UScriptStruct* Get2DDoubleNode() const
	{
		return nullptr;
	}
	virtual UScriptStruct* Get3DFloatNode() const
	{
		return nullptr;
	}
	virtual UScriptStruct* Get3DDoubleNode() const
	{
		return nullptr;
	}
};

// Base of the operations with one operand. The pin is declared without a type argument, so its
// type is settled in the graph and the typed struct is picked from it. The result pin comes from
// the parent struct and is therefore initialised before this input, whereas the compute structs
// declare their output last: input and output positions are best counted separately.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_VectorUnaryOperator : public FVoxelTemplateNode_AbstractVectorBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_VectorUnaryOperator, Vector)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin(VectorPin, VectorPinName);
};

// Base of the operations with two operands. The two pins are typed independently, so one can hold
// a vector while the other holds a scalar or a different precision, and the expansion has to bring
// them to a common type before a compute struct can take them.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_VectorBinaryOperator : public FVoxelTemplateNode_AbstractVectorBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_VectorBinaryOperator, V1, V2)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin(V1Pin, V1PinName);
	// Members are initialised in declaration order, so V2 comes after V1 here as it does in the
	// binary compute structs. Keep the order the same in both layers: exchanging the operands of a
	// cross product negates its result.
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin(V2Pin, V2PinName);
};

// The cross product of two vectors in a plane points straight out of that plane, so a single
// number carries it. For (1, 0) and (0, 1) only the third component is non-zero, and it is 1; with
// the operands exchanged it is -1.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CrossProduct_2D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CrossProduct_2D_Float, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVector2D>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVector2D>(V2Pin, V2PinName);
	// A float although both inputs are vectors. CrossProduct's Is2DResultScalar has to agree with
	// this type.
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	// Answers the calculation as text instead of computing a value. Includes is passed by
	// non-const reference, so the node can add the headers its text needs to the caller's list.
	// The method is const, so the answer cannot be kept in an ordinary member of the node.
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Double counterpart of the struct above. It is a struct of its own because the pin types are
// template arguments, fixed when this header is compiled; one struct could not switch between
// FVector2D and FVoxelDoubleVector2D.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CrossProduct_2D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CrossProduct_2D_Double, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVoxelDoubleVector2D>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVoxelDoubleVector2D>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// In 3D the result is a full vector at right angles to both operands: (1, 0, 0) and (0, 1, 0) give
// (0, 0, 1), and the reverse order gives (0, 0, -1). Parallel operands give the zero vector, so a
// caller that normalises the result must allow for that case.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CrossProduct_3D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CrossProduct_3D_Float, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVector>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVector>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<FVector>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_CrossProduct_3D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_CrossProduct_3D_Double, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVoxelDoubleVector>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVoxelDoubleVector>(V2Pin, V2PinName);
	// The only double-precision binary node here whose output is a vector; the dot product and
	// distance nodes reduce their operands to one double.
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<FVoxelDoubleVector>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// A dot product does not depend on operand order, and a vector with itself gives its squared
// length: (3, 4) with (3, 4) is 9 + 16 = 25.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_DotProduct_2D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_DotProduct_2D_Float, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVector2D>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVector2D>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_DotProduct_2D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_DotProduct_2D_Double, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVoxelDoubleVector2D>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVoxelDoubleVector2D>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// A scalar operand reaches this struct already spread over three components. For V1 = (1, 2, 3)
// and a scalar 2, V2 arrives as (2, 2, 2) and the result is 2 + 4 + 6 = 12.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_DotProduct_3D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_DotProduct_3D_Float, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVector>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVector>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Same pin layout as the float form, so choosing this struct changes the precision of the operands
// and the result but not how the node is connected.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_DotProduct_3D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_DotProduct_3D_Double, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVoxelDoubleVector>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVoxelDoubleVector>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The result keeps the type of the input, unlike the length nodes: (3, 4) has length 5 and becomes
// (0.6, 0.8).
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Normalize_2D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Normalize_2D_Float, Vector, ReturnValue)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin<FVector2D>(VectorPin, VectorPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<FVector2D>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Normalize_2D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Normalize_2D_Double, Vector, ReturnValue)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin<FVoxelDoubleVector2D>(VectorPin, VectorPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<FVoxelDoubleVector2D>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Normalize_3D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Normalize_3D_Float, Vector, ReturnValue)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin<FVector>(VectorPin, VectorPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<FVector>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The output is FVoxelDoubleVector, so what reads this node receives a double-based vector. A
// float-based reader does not turn this into the float form: one double pin is enough to select
// it.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Normalize_3D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Normalize_3D_Double, Vector, ReturnValue)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin<FVoxelDoubleVector>(VectorPin, VectorPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<FVoxelDoubleVector>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// For (3, 4) the length is 5. This struct also serves LengthXY when the operand is 2D, so its
// result must stay correct for both operations.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Length_2D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Length_2D_Float, Vector, ReturnValue)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin<FVector2D>(VectorPin, VectorPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Shared by Length and LengthXY in the same way as the float form, so both operations use this
// calculation for a 2D operand in double precision.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Length_2D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Length_2D_Double, Vector, ReturnValue)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin<FVoxelDoubleVector2D>(VectorPin, VectorPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Counts all three components: (3, 4, 12) has length 13. A buffer of vectors uses this same struct
// as a single vector does; there is no separate struct for buffers.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Length_3D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Length_3D_Float, Vector, ReturnValue)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin<FVector>(VectorPin, VectorPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Length_3D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Length_3D_Double, Vector, ReturnValue)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin<FVoxelDoubleVector>(VectorPin, VectorPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Takes a 3D vector but measures it in the XY plane, so Z has no effect: (3, 4, 12) gives 5, where
// the full length is 13. There is no 2D form, because a 2D vector has no Z to leave out.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LengthXY_3D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LengthXY_3D_Float, Vector, ReturnValue)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin<FVector>(VectorPin, VectorPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The double pins let this node sit in a double-precision graph without changing the types around
// it, but they do not promise double accuracy. For example, 16777217 has no exact float and
// becomes 16777216 in single precision.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LengthXY_3D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LengthXY_3D_Double, Vector, ReturnValue)

	FVoxelInputPinRef VectorPin = DeclarePromotableInputPin<FVoxelDoubleVector>(VectorPin, VectorPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Distance is the same in either operand order. If V1 is (4, 5) and V2 is the scalar 1, V2 arrives
// as (1, 1), the difference is (3, 4) and the distance is 5. Distance2D uses this struct too.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Distance_2D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Distance_2D_Float, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVector2D>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVector2D>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Distance_2D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Distance_2D_Double, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVoxelDoubleVector2D>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVoxelDoubleVector2D>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Z counts here: (0, 0, 0) and (3, 4, 12) are 13 apart. Distance2D must not use this struct for 3D
// operands, because it would then include the height difference.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Distance_3D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Distance_3D_Float, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVector>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVector>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Matters for coordinates far from the origin. 16777216 and 16777217 are one unit apart as doubles
// but become the same float, so once converted to single precision their difference is lost.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Distance_3D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Distance_3D_Double, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVoxelDoubleVector>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVoxelDoubleVector>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The first 2D in the name is what is measured and the 3D is what comes in: full vectors enter and
// the height difference is ignored. (0, 0, 0) and (3, 4, 12) give 5 instead of 13.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Distance2D_3D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Distance2D_3D_Float, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVector>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVector>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Distance2D_3D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Distance2D_3D_Double, V1, V2, ReturnValue)

	FVoxelInputPinRef V1Pin = DeclarePromotableInputPin<FVoxelDoubleVector>(V1Pin, V1PinName);
	FVoxelInputPinRef V2Pin = DeclarePromotableInputPin<FVoxelDoubleVector>(V2Pin, V2PinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<double>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The pins are called Normal and Slope, while the template this struct replaces calls them Vector
// and ReturnValue. Names alone therefore do not pair the pins of the two, unlike in the other
// operations here.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_NormalToSlope_2D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_NormalToSlope_2D_Float, Normal, Slope)

	FVoxelInputPinRef NormalPin = DeclarePromotableInputPin<FVector2D>(NormalPin, NormalPinName);
	FVoxelOutputPinRef SlopePin = DeclarePromotableOutputPin<float>(SlopePin, SlopePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The result is in degrees. Because the conversion factor has only float accuracy, a double angle
// of pi / 2 multiplied by it gives about 89.999995, so compare slopes with a tolerance and not for
// equality with 90.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_NormalToSlope_2D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_NormalToSlope_2D_Double, Normal, Slope)

	FVoxelInputPinRef NormalPin = DeclarePromotableInputPin<FVoxelDoubleVector2D>(NormalPin, NormalPinName);
	FVoxelOutputPinRef SlopePin = DeclarePromotableOutputPin<double>(SlopePin, SlopePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_NormalToSlope_3D_Float : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_NormalToSlope_3D_Float, Normal, Slope)

	FVoxelInputPinRef NormalPin = DeclarePromotableInputPin<FVector>(NormalPin, NormalPinName);
	FVoxelOutputPinRef SlopePin = DeclarePromotableOutputPin<float>(SlopePin, SlopePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_NormalToSlope_3D_Double : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_NormalToSlope_3D_Double, Normal, Slope)

	FVoxelInputPinRef NormalPin = DeclarePromotableInputPin<FVoxelDoubleVector>(NormalPin, NormalPinName);
	FVoxelOutputPinRef SlopePin = DeclarePromotableOutputPin<double>(SlopePin, SlopePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The one operation here whose result changes kind with the width of its operands, which is why
// its two scalar answers differ. What reads the result must be ready for a number in 2D and a
// vector in 3D.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_CrossProduct : public FVoxelTemplateNode_VectorBinaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool Is2DResultScalar() const override
	{
		return true;
	}
	virtual bool Is3DResultScalar() const override
	{
		// Matches the FVector and FVoxelDoubleVector outputs of the two 3D structs. If an output
		// type changes there, this answer has to change with it, since the compiler does not
		// connect the two.
		return false;
	}
	virtual UScriptStruct* Get2DFloatNode() const override
	{
		// StaticStruct gives the reflected description of the type; no node is created by asking
		// for it.
		return FVoxelComputeNode_CrossProduct_2D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get2DDoubleNode() const override
	{
		// All four getters return the same pointer type, so exchanging the float and double
		// structs, or the 2D and 3D ones, would still compile. Check both parts of the struct name
		// against the name of the getter.
		return FVoxelComputeNode_CrossProduct_2D_Double::StaticStruct();
	}
	virtual UScriptStruct* Get3DFloatNode() const override
	{
		return FVoxelComputeNode_CrossProduct_3D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get3DDoubleNode() const override
	{
		return FVoxelComputeNode_CrossProduct_3D_Double::StaticStruct();
	}
};

// Scalar at either width, so the result pin says nothing about whether 2D or 3D was meant: the
// operands decide that. The result pin still counts for precision.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_DotProduct : public FVoxelTemplateNode_VectorBinaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool Is2DResultScalar() const override
	{
		return true;
	}
	virtual bool Is3DResultScalar() const override
	{
		return true;
	}
	virtual UScriptStruct* Get2DFloatNode() const override
	{
		return FVoxelComputeNode_DotProduct_2D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get2DDoubleNode() const override
	{
		return FVoxelComputeNode_DotProduct_2D_Double::StaticStruct();
	}
	virtual UScriptStruct* Get3DFloatNode() const override
	{
		return FVoxelComputeNode_DotProduct_3D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get3DDoubleNode() const override
	{
		return FVoxelComputeNode_DotProduct_3D_Double::StaticStruct();
	}
};

// The result is a vector too, so its width counts in the choice as well as the operand's. With a
// 2D operand and a 3D result the 3D struct is chosen, the operand does not fit it, and the node is
// not expanded.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Normalize : public FVoxelTemplateNode_VectorUnaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool Is2DResultScalar() const override
	{
		return false;
	}
	virtual bool Is3DResultScalar() const override
	{
		return false;
	}
	virtual UScriptStruct* Get2DFloatNode() const override
	{
		return FVoxelComputeNode_Normalize_2D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get2DDoubleNode() const override
	{
		return FVoxelComputeNode_Normalize_2D_Double::StaticStruct();
	}
	virtual UScriptStruct* Get3DFloatNode() const override
	{
		return FVoxelComputeNode_Normalize_3D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get3DDoubleNode() const override
	{
		return FVoxelComputeNode_Normalize_3D_Double::StaticStruct();
	}
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Length : public FVoxelTemplateNode_VectorUnaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool Is2DResultScalar() const override
	{
		return true;
	}
	virtual bool Is3DResultScalar() const override
	{
		return true;
	}
	virtual UScriptStruct* Get2DFloatNode() const override
	{
		return FVoxelComputeNode_Length_2D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get2DDoubleNode() const override
	{
		// Also reached from a float-based operand when the result pin is a double: an FVector2D is
		// then converted to FVoxelDoubleVector2D before it enters this struct.
		return FVoxelComputeNode_Length_2D_Double::StaticStruct();
	}
	virtual UScriptStruct* Get3DFloatNode() const override
	{
		return FVoxelComputeNode_Length_3D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get3DDoubleNode() const override
	{
		return FVoxelComputeNode_Length_3D_Double::StaticStruct();
	}
};

// Differs from Length only for 3D operands, where its structs leave out Z.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_LengthXY : public FVoxelTemplateNode_VectorUnaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool Is2DResultScalar() const override
	{
		return true;
	}
	virtual bool Is3DResultScalar() const override
	{
		return true;
	}
	virtual UScriptStruct* Get2DFloatNode() const override
	{
		// A 2D vector lies wholly in the XY plane, so its ordinary length is already the wanted
		// value and Length's struct is reused.
		return FVoxelComputeNode_Length_2D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get2DDoubleNode() const override
	{
		return FVoxelComputeNode_Length_2D_Double::StaticStruct();
	}
	virtual UScriptStruct* Get3DFloatNode() const override
	{
		return FVoxelComputeNode_LengthXY_3D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get3DDoubleNode() const override
	{
		return FVoxelComputeNode_LengthXY_3D_Double::StaticStruct();
	}
};

// A vector and a scalar can be mixed, and the scalar then stands for a point with equal
// coordinates, not for a radius or an offset along one axis.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Distance : public FVoxelTemplateNode_VectorBinaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool Is2DResultScalar() const override
	{
		return true;
	}
	virtual bool Is3DResultScalar() const override
	{
		return true;
	}
	virtual UScriptStruct* Get2DFloatNode() const override
	{
		return FVoxelComputeNode_Distance_2D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get2DDoubleNode() const override
	{
		return FVoxelComputeNode_Distance_2D_Double::StaticStruct();
	}
	virtual UScriptStruct* Get3DFloatNode() const override
	{
		return FVoxelComputeNode_Distance_3D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get3DDoubleNode() const override
	{
		return FVoxelComputeNode_Distance_3D_Double::StaticStruct();
	}
};

// With V1 = (4, 5, 9) and the scalar 1, V2 becomes (1, 1, 1); X and Y differ by 3 and 4, so the
// result is 5 and the difference of 8 in Z is ignored.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Distance2D : public FVoxelTemplateNode_VectorBinaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool Is2DResultScalar() const override
	{
		return true;
	}
	virtual bool Is3DResultScalar() const override
	{
		return true;
	}
	virtual UScriptStruct* Get2DFloatNode() const override
	{
		// Two 2D points have no height to ignore, so the plain distance struct serves here. Only
		// the 3D getters below need structs of their own.
		return FVoxelComputeNode_Distance_2D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get2DDoubleNode() const override
	{
		return FVoxelComputeNode_Distance_2D_Double::StaticStruct();
	}
	virtual UScriptStruct* Get3DFloatNode() const override
	{
		return FVoxelComputeNode_Distance2D_3D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get3DDoubleNode() const override
	{
		return FVoxelComputeNode_Distance2D_3D_Double::StaticStruct();
	}
};

// Inherits the general pin names Vector and ReturnValue, so a graph refers to the operand as
// Vector even though it is read as a surface normal.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_NormalToSlope : public FVoxelTemplateNode_VectorUnaryOperator
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool Is2DResultScalar() const override
	{
		return true;
	}
	virtual bool Is3DResultScalar() const override
	{
		return true;
	}
	virtual UScriptStruct* Get2DFloatNode() const override
	{
		return FVoxelComputeNode_NormalToSlope_2D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get2DDoubleNode() const override
	{
		return FVoxelComputeNode_NormalToSlope_2D_Double::StaticStruct();
	}
	virtual UScriptStruct* Get3DFloatNode() const override
	{
		return FVoxelComputeNode_NormalToSlope_3D_Float::StaticStruct();
	}
	virtual UScriptStruct* Get3DDoubleNode() const override
	{
		// Selected as soon as the normal or the slope pin is double-based. The types become
		// double, but the accuracy of the degrees remains limited by the float conversion factor.
		return FVoxelComputeNode_NormalToSlope_3D_Double::StaticStruct();
	}
};
