/*
 * Supplies the arithmetic nodes of the graph in two layers. Typed compute nodes, stamped out by
 * macros, hold the kernel text for one scalar type, while template nodes have wildcard pins and
 * name their compute nodes through typed getters. On expansion, ExpandPin picks a numeric family
 * from the result type, brings the operands to that family and size, and applies the scalar node
 * to each component. Vector operations therefore need no kernel text of their own.
 */
#include "Nodes/VoxelOperatorNodes.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Nodes/VoxelComputeNodePins.h"

namespace
{
const TCHAR* const AddExpression = TEXT("{ReturnValue} = {A} + {B}");
const TCHAR* const SubtractExpression = TEXT("{ReturnValue} = {A} - {B}");
const TCHAR* const MultiplyExpression = TEXT("{ReturnValue} = {A} * {B}");
// A zero divisor yields 0. Otherwise the quotient truncates toward zero, so -7 and 2 give -3.
const TCHAR* const IntDivideExpression = TEXT("IGNORE_PERF_WARNING\n{ReturnValue} = {B} != 0 ? {A} / {B} : 0");
// Floored modulus, whose result takes the sign of B: for A = -1 and B = 3, floor(-1 / 3) is -1 and
// the result is -1 + 3 = 2. A zero B gives 0.
const TCHAR* const FloatModulusExpression = TEXT("IGNORE_PERF_WARNING\n{ReturnValue} = {B} != 0 ? ({A} - floor({A} / {B}) * {B}) : 0");
// Remainder with the sign of A: -1 and 3 give -1, where the floating-point text above gives 2.
const TCHAR* const IntModulusExpression = TEXT("IGNORE_PERF_WARNING\n{ReturnValue} = {B} != 0 ? {A} % {B} : 0");
const TCHAR* const MinExpression = TEXT("{ReturnValue} = min({A}, {B})");
const TCHAR* const MaxExpression = TEXT("{ReturnValue} = max({A}, {B})");
const TCHAR* const AbsExpression = TEXT("{ReturnValue} = abs({Value})");
const TCHAR* const OneMinusExpression = TEXT("{ReturnValue} = 1 - {Value}");
const TCHAR* const IntSignExpression = TEXT("{ReturnValue} = {Value} < 0 ? -1 : {Value} > 0 ? 1 : 0");

// The pin types of compute nodes are plain values: no lookups, safe during static initialisation.
template <typename T>
void DeclareBinaryPins(FVoxelNode& Node)
{
	// The pin names are the placeholders of the binary expressions, so renaming one means changing
	// every text that uses it.
	const FVoxelPinType Type = FVoxelPinType::Make<T>();
	FVoxelComputeNodePins(Node).Input(Type, TEXT("A")).Input(Type, TEXT("B")).Output(Type, TEXT("ReturnValue"));
}

template <typename T>
void DeclareUnaryPins(FVoxelNode& Node)
{
	// The single operand is called Value, not A, so unary expressions have to be written with
	// {Value}.
	const FVoxelPinType Type = FVoxelPinType::Make<T>();
	FVoxelComputeNodePins(Node).Input(Type, TEXT("Value")).Output(Type, TEXT("ReturnValue"));
}
}

// Emits the constructor and GetExpression of one compute node. Name is pasted into the struct
// name, so Add_Float defines members of FVoxelComputeNode_Add_Float, which must already be
// declared with both.
#define DEFINE_BINARY_COMPUTE_NODE(Name, Type, Expression) \
	FVoxelComputeNode_##Name::FVoxelComputeNode_##Name() \
	{ \
		DeclareBinaryPins<Type>(*this); \
	} \
	FString FVoxelComputeNode_##Name::GetExpression(TArray<FString>& Includes) const \
	{ \
		return Expression; \
	}

#define DEFINE_UNARY_COMPUTE_NODE(Name, Type, Expression) \
	FVoxelComputeNode_##Name::FVoxelComputeNode_##Name() \
	{ \
		DeclareUnaryPins<Type>(*this); \
	} \
	FString FVoxelComputeNode_##Name::GetExpression(TArray<FString>& Includes) const \
	{ \
		return Expression; \
	}

// For operations whose text is valid for all four scalar types. An operation that needs a
// different text per type has to use the single-node macro.
#define DEFINE_BINARY_COMPUTE_NODES(Operation, Expression) \
	DEFINE_BINARY_COMPUTE_NODE(Operation##_Float, float, Expression) \
	DEFINE_BINARY_COMPUTE_NODE(Operation##_Double, double, Expression) \
	DEFINE_BINARY_COMPUTE_NODE(Operation##_Int32, int32, Expression) \
	DEFINE_BINARY_COMPUTE_NODE(Operation##_Int64, int64, Expression)

// Emits the four getters that ExpandPin chooses between. A null argument means the operation has
// no form for that family, and expansion then fails for such a result type.
#define DEFINE_TYPED_GETTERS(Template, Float, Double, Int32, Int64) \
	UScriptStruct* FVoxelTemplateNode_##Template::GetFloatComputeNode() const \
	{ \
		return Float; \
	} \
	UScriptStruct* FVoxelTemplateNode_##Template::GetDoubleComputeNode() const \
	{ \
		return Double; \
	} \
	UScriptStruct* FVoxelTemplateNode_##Template::GetInt32ComputeNode() const \
	{ \
		return Int32; \
	} \
	UScriptStruct* FVoxelTemplateNode_##Template::GetInt64ComputeNode() const \
	{ \
		return Int64; \
	}

// Needs compute nodes with all four type suffixes; an operation that lacks one has to use the
// macro above and pass null.
#define DEFINE_OPERATOR_GETTERS(Operation) \
	DEFINE_TYPED_GETTERS( \
		Operation, \
		FVoxelComputeNode_##Operation##_Float::StaticStruct(), \
		FVoxelComputeNode_##Operation##_Double::StaticStruct(), \
		FVoxelComputeNode_##Operation##_Int32::StaticStruct(), \
		FVoxelComputeNode_##Operation##_Int64::StaticStruct())

// These five share one text across all types. Divide and Modulus are listed type by type further
// down because their handling of a zero divisor or of signs depends on the type.
DEFINE_BINARY_COMPUTE_NODES(Add, AddExpression)
DEFINE_BINARY_COMPUTE_NODES(Subtract, SubtractExpression)
DEFINE_BINARY_COMPUTE_NODES(Multiply, MultiplyExpression)
DEFINE_BINARY_COMPUTE_NODES(Min, MinExpression)
DEFINE_BINARY_COMPUTE_NODES(Max, MaxExpression)
// Only the float division guards a zero divisor with a big number; the double one is plain.
DEFINE_BINARY_COMPUTE_NODE(Divide_Float, float, TEXT("{ReturnValue} = {B} != 0.f ? {A} / {B} : {A} > 0.f ? BIG_NUMBER : {A} < 0.f ? -BIG_NUMBER : 1.f"))
DEFINE_BINARY_COMPUTE_NODE(Divide_Double, double, TEXT("{ReturnValue} = {A} / {B}"))
DEFINE_BINARY_COMPUTE_NODE(Divide_Int32, int32, IntDivideExpression)
DEFINE_BINARY_COMPUTE_NODE(Divide_Int64, int64, IntDivideExpression)
DEFINE_BINARY_COMPUTE_NODE(Modulus_Float, float, FloatModulusExpression)
DEFINE_BINARY_COMPUTE_NODE(Modulus_Double, double, FloatModulusExpression)
DEFINE_BINARY_COMPUTE_NODE(Modulus_Int32, int32, IntModulusExpression)
DEFINE_BINARY_COMPUTE_NODE(Modulus_Int64, int64, IntModulusExpression)

DEFINE_UNARY_COMPUTE_NODE(Abs_Float, float, AbsExpression)
DEFINE_UNARY_COMPUTE_NODE(Abs_Double, double, AbsExpression)
DEFINE_UNARY_COMPUTE_NODE(Abs_Int32, int32, AbsExpression)
DEFINE_UNARY_COMPUTE_NODE(Abs_Int64, int64, AbsExpression)
DEFINE_UNARY_COMPUTE_NODE(OneMinus_Float, float, OneMinusExpression)
DEFINE_UNARY_COMPUTE_NODE(OneMinus_Double, double, OneMinusExpression)
DEFINE_UNARY_COMPUTE_NODE(Sign_Float, float, TEXT("{ReturnValue} = {Value} < 0.f ? -1.f : {Value} > 0.f ? 1.f : 0.f"))
// The second test compares with a float literal; it still compares in double precision.
DEFINE_UNARY_COMPUTE_NODE(Sign_Double, double, TEXT("{ReturnValue} = {Value} < 0.d ? -1.d : {Value} > 0.f ? 1.d : 0.d"))
DEFINE_UNARY_COMPUTE_NODE(Sign_Int32, int32, IntSignExpression)
DEFINE_UNARY_COMPUTE_NODE(Sign_Int64, int64, IntSignExpression)

DEFINE_OPERATOR_GETTERS(Add)
DEFINE_OPERATOR_GETTERS(Subtract)
DEFINE_OPERATOR_GETTERS(Multiply)
DEFINE_OPERATOR_GETTERS(Divide)
DEFINE_OPERATOR_GETTERS(Modulus)
DEFINE_OPERATOR_GETTERS(Min)
DEFINE_OPERATOR_GETTERS(Max)
DEFINE_OPERATOR_GETTERS(Abs)
DEFINE_OPERATOR_GETTERS(Sign)
// One minus has no integer form.
DEFINE_TYPED_GETTERS(OneMinus, FVoxelComputeNode_OneMinus_Float::StaticStruct(), FVoxelComputeNode_OneMinus_Double::StaticStruct(), nullptr, nullptr)

#undef DEFINE_BINARY_COMPUTE_NODE
#undef DEFINE_UNARY_COMPUTE_NODE
#undef DEFINE_BINARY_COMPUTE_NODES
#undef DEFINE_TYPED_GETTERS
#undef DEFINE_OPERATOR_GETTERS

FVoxelTemplateNode_UnaryOperator::FVoxelTemplateNode_UnaryOperator()
{
	// Both pins start without a type. Expansion needs the result pin's type to be settled by then,
	// since a wildcard belongs to no numeric family and makes ExpandPin return null.
	CreatePin(FVoxelPinType::MakeWildcard(), true, ValuePinName, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
	CreatePin(FVoxelPinType::MakeWildcard(), false, ResultPinName, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
}

FVoxelTemplateNode_BinaryOperator::FVoxelTemplateNode_BinaryOperator()
{
	CreatePin(FVoxelPinType::MakeWildcard(), true, APinName, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
	CreatePin(FVoxelPinType::MakeWildcard(), true, BPinName, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
	CreatePin(FVoxelPinType::MakeWildcard(), false, ResultPinName, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
}

FVoxelTemplateNode_CommutativeAssociativeOperator::FVoxelTemplateNode_CommutativeAssociativeOperator()
{
	// The operands form an array pin created with a count of 2; ExpandPin folds however many there
	// are into one result.
	CreateArrayInputPin(FVoxelPinType::MakeWildcard(), InputPinName, EVoxelPinMetadataFlags::None, 2, EVoxelPinFlags::Promotable);
	CreatePin(FVoxelPinType::MakeWildcard(), false, ResultPinName, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
}

// Builds the nodes that replace this template node and returns the pin carrying the result, or
// null when the types cannot be served. Pins is a copy, so its entries can be swapped for
// converted pins while AllPins and the original links stay as they were.
FVoxelCompilePin* FVoxelTemplateNode_OperatorBase::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Pins, TArray<FVoxelCompilePin*> AllPins) const
{
	if (Node.OutputPins.Num() == 0 || Pins.Num() == 0)
	{
		return nullptr;
	}
	const FVoxelPinType ResultType = Node.OutputPins[0]->Type;
	const int32 Dimension = GetDimension(ResultType);

	// The result's family decides; operands of other families are converted to it. Nothing
	// converts to int32, so an int32 result takes int32 operands only.
	UScriptStruct* Struct = nullptr;
	// Set together with Struct in each branch, and used afterwards to check that every operand
	// really reached the chosen family.
	bool (*IsInFamily)(const FVoxelPinType&) = nullptr;
	if (IsInt32Type(ResultType))
	{
		Struct = GetInt32ComputeNode();
		IsInFamily = &IsInt32Type;
	}
	else if (IsInt64Type(ResultType))
	{
		// Only int32 operands are widened here. A float comes back unchanged and is caught by the
		// family check below.
		for (FVoxelCompilePin*& Pin : Pins)
		{
			Pin = ConvertToInt64(Pin);
		}
		Struct = GetInt64ComputeNode();
		IsInFamily = &IsInt64Type;
	}
	else if (IsFloatType(ResultType))
	{
		for (FVoxelCompilePin*& Pin : Pins)
		{
			Pin = ConvertToFloat(Pin);
		}
		Struct = GetFloatComputeNode();
		IsInFamily = &IsFloatType;
	}
	else if (IsDoubleType(ResultType))
	{
		for (FVoxelCompilePin*& Pin : Pins)
		{
			Pin = ConvertToDouble(Pin);
		}
		Struct = GetDoubleComputeNode();
		IsInFamily = &IsDoubleType;
	}
	// Reached with null when the result type is in no family or the operation has no node for it,
	// as with an int32 OneMinus.
	if (!Struct)
	{
		return nullptr;
	}
	// Bool, byte or structure operands stay unconverted: they cannot reach the result's type.
	// Nor can a wider operand reach a scalar result: components are never summed up.
	if (!All(Pins, [&](const FVoxelCompilePin* Pin) { return IsInFamily(Pin->Type); }) ||
		(Dimension == 1 && Any(Pins, [](const FVoxelCompilePin* Pin) { return GetDimension(Pin->Type) > 1; })))
	{
		return nullptr;
	}

	// Brings every operand to the result's size. For a three-component result a scalar 2 becomes
	// (2, 2, 2), while a Vector2D (x, y) becomes (x, y, 0): scalars are repeated, shorter vectors
	// are padded with zero, and longer ones lose their last components.
	for (FVoxelCompilePin*& Pin : Pins)
	{
		Pin = ChangeDimension(ConvertToDimension(Pin, Dimension), Dimension);
	}

	// Unary nodes have just one operand, so there is nothing to fold.
	if (GetStruct()->IsChildOf(FVoxelTemplateNode_UnaryOperator::StaticStruct()))
	{
		return MakePin(CallVector(Struct, {BreakPin(Pins[0])}));
	}
	// A single operand of a many-operand node is the result itself.
	return Reduce(Pins, [&](FVoxelCompilePin* A, FVoxelCompilePin* B) -> FVoxelCompilePin*
	{
		// A failed step yields null, which is passed on through the remaining steps so that the
		// whole expansion fails.
		if (!A || !B)
		{
			return nullptr;
		}
		// One scalar node is made per component and step: adding three Vector operands takes two
		// steps of three nodes each.
		return MakePin(CallVector(Struct, {BreakPin(A), BreakPin(B)}));
	});
}
