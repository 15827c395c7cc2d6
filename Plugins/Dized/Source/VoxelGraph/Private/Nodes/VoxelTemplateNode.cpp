/*
 * Turns template nodes into concrete ones while a graph is compiled, and holds the type tables and
 * building blocks that expansions use. ExpandNode collects the pins feeding a template node, lets
 * ExpandPins build replacements, checks their types and moves the output links over. In between,
 * helpers convert between numeric families, split vectors into scalars, call a compute node per
 * component and join the results. While an FVoxelTemplateExpansionScope is alive on the thread,
 * each node made through NewScopedNode gets a numbered reference based on the template node's.
 */
#include "Nodes/VoxelTemplateNode.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Compiler/VoxelCompileGraph.h"
#include "FunctionLibraries/VoxelAutocastFunctionLibrary.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
// Per thread: two graphs compiled at once on two threads must not share node references.
thread_local FVoxelTemplateExpansionScope* GExpansionScope = nullptr;

// Lists the uniform types first and then their buffers in the same order. With four uniforms,
// positions 0 to 3 are the uniform types by component count, which the index arithmetic in
// GetDimension and GetVectorType depends on.
TArray<FVoxelPinType> MakeFamily(std::initializer_list<FVoxelPinType> Uniforms)
{
	TArray<FVoxelPinType> Types(Uniforms);
	for (const FVoxelPinType& Type : Uniforms)
	{
		Types.Add(Type.GetBufferType());
	}
	return Types;
}

// The engine's core structures that have no static accessor here, by name.
FVoxelPinType MakeCoreStruct(const TCHAR* Name)
{
	return FVoxelPinType::MakeStruct(FindObject<UScriptStruct>(nullptr, *(FString(TEXT("/Script/CoreUObject.")) + Name)));
}

// 0 Float, 1 Double, 2 Int32, 3 Int64, -1 none.
int32 GetFamilyIndex(const FVoxelPinType& Type)
{
	if (FVoxelTemplateNode::IsFloatType(Type))
	{
		return 0;
	}
	if (FVoxelTemplateNode::IsDoubleType(Type))
	{
		return 1;
	}
	if (FVoxelTemplateNode::IsInt32Type(Type))
	{
		return 2;
	}
	if (FVoxelTemplateNode::IsInt64Type(Type))
	{
		return 3;
	}
	return -1;
}

// Index has to be 0 to 3. The default case would also answer -1 with the int64 list, so callers
// test for a missing family first.
const TArray<FVoxelPinType>& GetFamily(const int32 Index)
{
	switch (Index)
	{
	case 0: return FVoxelTemplateNode::GetFloatTypes();
	case 1: return FVoxelTemplateNode::GetDoubleTypes();
	case 2: return FVoxelTemplateNode::GetInt32Types();
	default: return FVoxelTemplateNode::GetInt64Types();
	}
}

TSharedPtr<FVoxelNode> MakeLibraryNode(const UClass* Library, const TCHAR* Name)
{
	UFunction* Function = FVoxelNode_UFunction::FindLibraryFunction(Library, Name);
	if (!Function)
	{
		return nullptr;
	}
	TSharedRef<FVoxelNode_UFunction> Node = FVoxelNode_UFunction::Make(Function);
	// Creates the deferred pins now, because callers go on to read and promote them.
	Node->FlushDeferredPins();
	return Node;
}

// The pins of Node in pin order (a node has a handful: no allocation).
TArray<FVoxelPin*, TInlineAllocator<16>> GetPins(FVoxelNode& Node)
{
	// A separate list of pointers, so loops that promote pins do not walk the node's own map while
	// doing so.
	TArray<FVoxelPin*, TInlineAllocator<16>> Pins;
	for (const auto& It : Node.GetNameToPin())
	{
		Pins.Add(It.Value.Get());
	}
	return Pins;
}

// Type made a buffer (a buffer array stays one) or a uniform.
FVoxelPinType WithBufferness(const FVoxelPinType& Type, const bool bIsBuffer)
{
	if (!bIsBuffer)
	{
		return Type.GetInnerType();
	}
	return Type.IsBufferArray() ? Type : Type.GetBufferType();
}

// A conversion node's pins follow the source's buffer-ness.
void FollowBufferness(FVoxelNode& Node, const FVoxelPinType& Source)
{
	for (FVoxelPin* Pin : GetPins(Node))
	{
		Node.PromotePin(*Pin, WithBufferness(Pin->Type, Source.IsBuffer()));
	}
}

TSharedPtr<FVoxelNode> MakeConversionNode(const FVoxelCompilePin& Pin, const TCHAR* const (*Table)[4])
{
	// The column is the component count minus one: an IntVector buffer has dimension 3 and picks
	// column 2, IntVectorToVector. Every other count, including 0, falls back to the scalar
	// column.
	const int32 Dimension = FVoxelTemplateNode::GetDimension(Pin.Type);
	const int32 Column = Dimension >= 2 && Dimension <= 4 ? Dimension - 1 : 0;
	const TSharedPtr<FVoxelNode> Node = MakeLibraryNode(UVoxelAutocastFunctionLibrary::StaticClass(), (*Table)[Column]);
	if (Node)
	{
		FollowBufferness(*Node, Pin.Type);
	}
	return Node;
}

// In each of these tables the columns stand for one, two, three and four components. The entries
// are library function names looked up as text, so both the order and the spelling matter.
const TCHAR* const FromInt32ToFloat[4] = {TEXT("Int32ToFloat"), TEXT("IntPointToVector2D"), TEXT("IntVectorToVector"), TEXT("IntVector4ToLinearColor")};
const TCHAR* const FromInt64ToFloat[4] = {TEXT("Int64ToFloat"), TEXT("Int64PointToVector2D"), TEXT("Int64VectorToVector"), TEXT("Int64Vector4ToLinearColor")};
const TCHAR* const FromDoubleToFloat[4] = {TEXT("DoubleToFloat"), TEXT("DoubleVector2DToVector2D"), TEXT("DoubleVectorToVector"), TEXT("DoubleLinearColorToLinearColor")};
const TCHAR* const FromInt32ToDouble[4] = {TEXT("Int32ToDouble"), TEXT("IntPointToDoubleVector2D"), TEXT("IntVectorToDoubleVector"), TEXT("IntVector4ToDoubleLinearColor")};
const TCHAR* const FromInt64ToDouble[4] = {TEXT("Int64ToDouble"), TEXT("Int64PointToDoubleVector2D"), TEXT("Int64VectorToDoubleVector"), TEXT("Int64Vector4ToDoubleLinearColor")};
const TCHAR* const FromFloatToDouble[4] = {TEXT("FloatToDouble"), TEXT("Vector2DToDoubleVector2D"), TEXT("VectorToDoubleVector"), TEXT("LinearColorToDoubleLinearColor")};
const TCHAR* const FromInt32ToInt64[4] = {TEXT("Int32ToInt64"), TEXT("IntPointToInt64Point"), TEXT("IntVectorToInt64Vector"), TEXT("IntVector4ToInt64Vector4")};

// The node object of a node an expansion makes of a structure: the graph's shared one when
// nothing can change it (no wildcard or promotable pin), else a new one.
struct FNewNodeObject
{
	TSharedRef<FVoxelNode> Node;
	// Kept with the node because a shared object must be handed over through ShareVoxelNode and an
	// own one through SetVoxelNode.
	bool bIsShared;

	// A null Struct skips only the search for a shared node; the fallback still needs a valid
	// structure to create.
	FNewNodeObject(FVoxelCompileGraph& Graph, const UScriptStruct* Struct)
		: FNewNodeObject(Struct ? Graph.FindShareableNode(*Struct) : nullptr, Struct)
	{
	}
	FVoxelNode* operator->() const
	{
		return &Node.Get();
	}
	FVoxelNode& operator*() const
	{
		return Node.Get();
	}
	// Gives the object to the compile node that uses it.
	void AssignTo(FVoxelCompileNode& CompileNode) const
	{
		if (bIsShared)
		{
			CompileNode.ShareVoxelNode(Node);
		}
		else
		{
			CompileNode.SetVoxelNode(Node);
		}
	}

private:
	FNewNodeObject(const TSharedPtr<FVoxelNode>& Shared, const UScriptStruct* Struct)
		: Node(Shared ? Shared.ToSharedRef() : MakeOwnNode(Struct))
		, bIsShared(Shared.IsValid())
	{
	}
	static TSharedRef<FVoxelNode> MakeOwnNode(const UScriptStruct* Struct)
	{
		const TSharedRef<FVoxelNode> Node = FVoxelUtilities::MakeSharedStruct<FVoxelNode>(Struct);
		Node->FlushDeferredPins();
		return Node;
	}
};

// Creates a compile node in Graph. Its reference comes from the active expansion scope, or from
// Near when no scope is active.
FVoxelCompileNode& NewScopedNode(FVoxelCompileGraph& Graph, const EVoxelCompileNodeType Type, const FVoxelCompileNode& Near)
{
	return Graph.NewNode(Type, FVoxelTemplateExpansionScope::MakeNodeRef(Near.NodeRef));
}

// Converts Pin with Node (null: Pin is returned) to TargetScalar's family.
FVoxelCompilePin* Convert(FVoxelCompilePin* Pin, const TSharedPtr<FVoxelNode>& VoxelNode, const FVoxelPinType& TargetScalar)
{
	if (!VoxelNode)
	{
		return Pin;
	}
	// The output keeps the source's component count and buffer-ness and changes only the scalar
	// family: an IntVector buffer with a float target becomes an FVector buffer.
	FVoxelPinType OutputType = FVoxelTemplateNode::GetVectorType(TargetScalar, FVoxelTemplateNode::GetDimension(Pin->Type));
	if (Pin->Type.IsBuffer())
	{
		OutputType = OutputType.GetBufferType();
	}
	FVoxelCompileNode& Node = NewScopedNode(Pin->GetNode().Graph, EVoxelCompileNodeType::Struct, Pin->GetNode());
	FVoxelCompilePin* Result = nullptr;
	for (const FVoxelPin* NodePin : GetPins(*VoxelNode))
	{
		if (NodePin->bIsInput)
		{
			// Input pins take the source's type and are all linked to the same source pin.
			Pin->MakeLinkTo(Node.NewInputPin(NodePin->Name, Pin->Type));
		}
		else
		{
			Result = &Node.NewOutputPin(NodePin->Name, OutputType);
		}
	}
	Node.SetVoxelNode(VoxelNode);
	return Result ? Result : Pin;
}
}

FVoxelTemplateExpansionScope::FVoxelTemplateExpansionScope(const FVoxelGraphNodeRef& TemplateNodeRef)
	: NodeRef(TemplateNodeRef)
{
	// Scopes cannot be nested on one thread, since the destructor resets the pointer to null and
	// does not restore an earlier scope.
	check(!GExpansionScope);
	GExpansionScope = this;
}

FVoxelTemplateExpansionScope::~FVoxelTemplateExpansionScope()
{
	GExpansionScope = nullptr;
}

FVoxelGraphNodeRef FVoxelTemplateExpansionScope::MakeNodeRef(const FVoxelGraphNodeRef& Fallback)
{
	if (!GExpansionScope)
	{
		return Fallback;
	}
	// Every node of one expansion shares the template's reference and differs only in
	// TemplateInstance, which counts up per call. The numbers therefore follow creation order, and
	// reordering the helper calls in an expansion renumbers its nodes.
	FVoxelGraphNodeRef Result = GExpansionScope->NodeRef;
	Result.TemplateInstance = GExpansionScope->NextInstance++;
	return Result;
}

const TArray<FVoxelPinType>& FVoxelTemplateNode::GetFloatTypes()
{
	// Built on the first call and kept; C++ guarantees that the initialization of a local static
	// runs once even with several threads. The types must stay in order of one, two, three and
	// four components.
	static const TArray<FVoxelPinType> Types = MakeFamily({FVoxelPinType::Make<float>(), FVoxelPinType::Make<FVector2D>(), FVoxelPinType::Make<FVector>(), MakeCoreStruct(TEXT("LinearColor"))});
	return Types;
}

const TArray<FVoxelPinType>& FVoxelTemplateNode::GetDoubleTypes()
{
	static const TArray<FVoxelPinType> Types = MakeFamily({FVoxelPinType::Make<double>(), FVoxelPinType::Make<FVoxelDoubleVector2D>(), FVoxelPinType::Make<FVoxelDoubleVector>(), FVoxelPinType::Make<FVoxelDoubleLinearColor>()});
	return Types;
}

const TArray<FVoxelPinType>& FVoxelTemplateNode::GetInt32Types()
{
	static const TArray<FVoxelPinType> Types = MakeFamily({FVoxelPinType::Make<int32>(), FVoxelPinType::Make<FIntPoint>(), FVoxelPinType::Make<FIntVector>(), FVoxelPinType::Make<FIntVector4>()});
	return Types;
}

const TArray<FVoxelPinType>& FVoxelTemplateNode::GetInt64Types()
{
	static const TArray<FVoxelPinType> Types = MakeFamily({FVoxelPinType::Make<int64>(), MakeCoreStruct(TEXT("Int64Point")), MakeCoreStruct(TEXT("Int64Vector")), MakeCoreStruct(TEXT("Int64Vector4"))});
	return Types;
}

bool FVoxelTemplateNode::IsFloatType(const FVoxelPinType& Type)
{
	return GetFloatTypes().Contains(Type);
}

bool FVoxelTemplateNode::IsDoubleType(const FVoxelPinType& Type)
{
	return GetDoubleTypes().Contains(Type);
}

bool FVoxelTemplateNode::IsInt32Type(const FVoxelPinType& Type)
{
	return GetInt32Types().Contains(Type);
}

bool FVoxelTemplateNode::IsInt64Type(const FVoxelPinType& Type)
{
	return GetInt64Types().Contains(Type);
}

bool FVoxelTemplateNode::IsIntType(const FVoxelPinType& Type)
{
	return IsInt32Type(Type) || IsInt64Type(Type);
}

// Returns the number of components, from 1 to 4, or 0 for a type that has none to work on. Buffers
// count like their element type, so an FVector buffer gives 3.
int32 FVoxelTemplateNode::GetDimension(const FVoxelPinType& Type)
{
	const FVoxelPinType Inner = Type.GetInnerType();
	switch (Inner.GetInternalType())
	{
	case EVoxelPinInternalType::Bool:
	case EVoxelPinInternalType::Float:
	case EVoxelPinInternalType::Double:
	case EVoxelPinInternalType::Int32:
	case EVoxelPinInternalType::Int64:
	case EVoxelPinInternalType::Byte:
		return 1;
	default:
		break;
	}
	for (int32 Family = 0; Family < 4; Family++)
	{
		// The inner type is uniform, so a match lies in the first half of the list: FVector sits
		// at index 2 and gives 3.
		const int32 Index = GetFamily(Family).IndexOfByKey(Inner);
		if (Index != INDEX_NONE)
		{
			return Index + 1;
		}
	}
	// An object counts as a single value unless its exposed type is a buffer.
	const FVoxelPinType Exposed = Type.GetInnerExposedType();
	return !Exposed.IsBuffer() && Exposed.GetInternalType() == EVoxelPinInternalType::Object ? 1 : 0;
}

int32 FVoxelTemplateNode::GetMaxDimension(const TConstArrayView<FVoxelCompilePin*> Pins)
{
	int32 Result = 0;
	for (const FVoxelCompilePin* Pin : Pins)
	{
		Result = FMath::Max(Result, GetDimension(Pin->Type));
	}
	return Result;
}

// Finds the type with Dimension components in the family of ScalarType and keeps its buffer-ness:
// a float buffer with 3 gives an FVector buffer. An unknown family or a count outside 1 to 4
// returns ScalarType unchanged, with no sign of failure.
FVoxelPinType FVoxelTemplateNode::GetVectorType(const FVoxelPinType& ScalarType, const int32 Dimension)
{
	const int32 Family = GetFamilyIndex(ScalarType.GetInnerType());
	if (Family < 0 || Dimension < 1 || Dimension > 4)
	{
		return ScalarType;
	}
	const FVoxelPinType Result = GetFamily(Family)[Dimension - 1];
	return ScalarType.IsBuffer() ? Result.GetBufferType() : Result;
}

TSharedPtr<FVoxelNode> FVoxelTemplateNode::MakeBreakNode(const FVoxelPinType& Type)
{
	if (Type.IsBuffer())
	{
		// The break function is chosen by element type, and then the node's input is promoted to
		// the buffer type.
		const TSharedPtr<FVoxelNode> Node = MakeBreakNode(Type.GetInnerType());
		if (Node)
		{
			if (FVoxelPin* Input = FVoxelNode_UFunction::GetLastPin(*Node, true))
			{
				Node->PromotePin(*Input, Type);
			}
		}
		return Node;
	}
	// Rows follow GetFamilyIndex and columns the component count minus one. The null scalar column
	// is never read, because dimensions below 2 return early.
	static const TCHAR* const Names[4][4] = {
		{nullptr, TEXT("BreakVector2D"), TEXT("BreakVector"), TEXT("BreakLinearColor")},
		{nullptr, TEXT("BreakDoubleVector2D"), TEXT("BreakDoubleVector"), TEXT("BreakDoubleLinearColor")},
		{nullptr, TEXT("BreakIntPoint"), TEXT("BreakIntVector"), TEXT("BreakIntVector4")},
		{nullptr, TEXT("BreakInt64Point"), TEXT("BreakInt64Vector"), TEXT("BreakInt64Vector4")},
	};
	const int32 Family = GetFamilyIndex(Type);
	const int32 Dimension = GetDimension(Type);
	if (Family < 0 || Type.GetInternalType() != EVoxelPinInternalType::Struct || Dimension < 2)
	{
		return nullptr;
	}
	return MakeLibraryNode(UVoxelMathFunctionLibrary::StaticClass(), Names[Family][Dimension - 1]);
}

// Returns the node that joins Count scalars of Pin's family into one vector, or null when Pin is
// in no numeric family. Buffers are accepted, as the family lists contain them too.
TSharedPtr<FVoxelNode> FVoxelTemplateNode::MakeMakeNode(const FVoxelCompilePin& Pin, const int32 Count)
{
	static const TCHAR* const Names[4][3] = {
		{TEXT("MakeVector2D"), TEXT("MakeVector"), TEXT("MakeLinearColor")},
		{TEXT("MakeDoubleVector2D"), TEXT("MakeDoubleVector"), TEXT("MakeDoubleLinearColor")},
		{TEXT("MakeIntPoint"), TEXT("MakeIntVector"), TEXT("MakeIntVector4")},
		{TEXT("MakeInt64Point"), TEXT("MakeInt64Vector"), TEXT("MakeInt64Vector4")},
	};
	const int32 Family = GetFamilyIndex(Pin.Type);
	if (Family < 0)
	{
		return nullptr;
	}
	// The table starts at two components, so 3 and 4 map to columns 1 and 2. Any other Count
	// selects the two-component function, so callers must rule out 1 beforehand.
	const int32 Column = Count == 3 ? 1 : Count == 4 ? 2 : 0;
	return MakeLibraryNode(UVoxelMathFunctionLibrary::StaticClass(), Names[Family][Column]);
}

TSharedPtr<FVoxelNode> FVoxelTemplateNode::MakeConvertToFloatNode(const FVoxelCompilePin& Pin)
{
	if (IsInt32Type(Pin.Type))
	{
		return MakeConversionNode(Pin, &FromInt32ToFloat);
	}
	if (IsInt64Type(Pin.Type))
	{
		return MakeConversionNode(Pin, &FromInt64ToFloat);
	}
	if (IsDoubleType(Pin.Type))
	{
		return MakeConversionNode(Pin, &FromDoubleToFloat);
	}
	return nullptr;
}

TSharedPtr<FVoxelNode> FVoxelTemplateNode::MakeConvertToDoubleNode(const FVoxelCompilePin& Pin)
{
	if (IsInt32Type(Pin.Type))
	{
		return MakeConversionNode(Pin, &FromInt32ToDouble);
	}
	if (IsInt64Type(Pin.Type))
	{
		return MakeConversionNode(Pin, &FromInt64ToDouble);
	}
	if (IsFloatType(Pin.Type))
	{
		return MakeConversionNode(Pin, &FromFloatToDouble);
	}
	return nullptr;
}

TSharedPtr<FVoxelNode> FVoxelTemplateNode::MakeConvertToInt64Node(const FVoxelCompilePin& Pin)
{
	// Does not test the source type: the pin must be of the int32 family, which ConvertToInt64
	// makes sure of.
	return MakeConversionNode(Pin, &FromInt32ToInt64);
}

// Wraps VoxelNode in a new compile node with matching pins but no links. Wildcard and promotable
// pins take the buffer-ness of ReferencePin, so the caller should pass a pin that is
// representative of all the operands.
FVoxelCompileNode& FVoxelTemplateNode::CreateCompileNode(const FVoxelCompilePin& ReferencePin, const TSharedRef<FVoxelNode>& VoxelNode)
{
	FVoxelCompileNode& Node = NewScopedNode(ReferencePin.GetNode().Graph, EVoxelCompileNodeType::Struct, ReferencePin.GetNode());
	VoxelNode->FlushDeferredPins();
	for (FVoxelPin* Pin : GetPins(*VoxelNode))
	{
		if (Pin->BaseType.IsWildcard() || Pin->IsPromotable())
		{
			const FVoxelPinType Type = WithBufferness(Pin->Type, ReferencePin.Type.IsBuffer());
			VoxelNode->PromotePin(*Pin, Type);
			// PromotePin changes only wildcard types and the buffer-ness of promotable pins.
			Pin->Type = Type;
		}
	}
	// A second pass, so that the compile pins are created from the types left after every
	// promotion is done.
	for (const FVoxelPin* Pin : GetPins(*VoxelNode))
	{
		if (Pin->bIsInput)
		{
			Node.NewInputPin(Pin->Name, Pin->Type);
		}
		else
		{
			Node.NewOutputPin(Pin->Name, Pin->Type);
		}
	}
	Node.SetVoxelNode(VoxelNode);
	return Node;
}

FVoxelCompilePin* FVoxelTemplateNode::ConvertToFloat(FVoxelCompilePin* Pin)
{
	// A type with no conversion, such as a bool, comes back as the same pin. Callers that need a
	// float must therefore check the type afterwards. ConvertToDouble behaves alike.
	return IsFloatType(Pin->Type) ? Pin : Convert(Pin, MakeConvertToFloatNode(*Pin), FVoxelPinType::Make<float>());
}

FVoxelCompilePin* FVoxelTemplateNode::ConvertToDouble(FVoxelCompilePin* Pin)
{
	return IsDoubleType(Pin->Type) ? Pin : Convert(Pin, MakeConvertToDoubleNode(*Pin), FVoxelPinType::Make<double>());
}

FVoxelCompilePin* FVoxelTemplateNode::ConvertToInt64(FVoxelCompilePin* Pin)
{
	// Widens only the int32 family; every other type passes through untouched.
	return IsInt32Type(Pin->Type) ? Convert(Pin, MakeConvertToInt64Node(*Pin), FVoxelPinType::Make<int64>()) : Pin;
}

// Repeats a scalar into a vector of Count components by linking the one source to every input of a
// make node. Pins that already have several components are returned as they are, so the result may
// still differ from Count.
FVoxelCompilePin* FVoxelTemplateNode::ConvertToDimension(FVoxelCompilePin* Pin, const int32 Count)
{
	if (Count == 1 || GetDimension(Pin->Type) != 1)
	{
		return Pin;
	}
	const TSharedPtr<FVoxelNode> MakeNode = MakeMakeNode(*Pin, Count);
	if (!MakeNode)
	{
		return Pin;
	}
	FVoxelCompileNode& Node = CreateCompileNode(*Pin, MakeNode.ToSharedRef());
	for (FVoxelCompilePin* Input : Node.InputPins)
	{
		Pin->MakeLinkTo(*Input);
	}
	return Node.OutputPins.Num() > 0 ? Node.OutputPins[0] : Pin;
}

// Resizes a vector by splitting and rejoining it: (x, y) taken to 4 gives (x, y, 0, 0), and (x, y,
// z) taken to 2 gives (x, y). A scalar has no break node and is returned unchanged; use
// ConvertToDimension for those.
FVoxelCompilePin* FVoxelTemplateNode::ChangeDimension(FVoxelCompilePin* Pin, const int32 Count)
{
	if (Count == GetDimension(Pin->Type))
	{
		return Pin;
	}
	const TSharedPtr<FVoxelNode> BreakNode = MakeBreakNode(Pin->Type);
	const TSharedPtr<FVoxelNode> MakeNode = MakeMakeNode(*Pin, Count);
	if (!BreakNode || !MakeNode)
	{
		return Pin;
	}
	FVoxelCompileNode& Break = CreateCompileNode(*Pin, BreakNode.ToSharedRef());
	if (Break.InputPins.Num() == 0 || Break.OutputPins.Num() == 0)
	{
		return Pin;
	}
	Pin->MakeLinkTo(*Break.InputPins[0]);

	const FVoxelPinType ComponentType = Break.OutputPins[0]->Type;
	// A single pass-through node supplies the zero for all the missing components. Its value is a
	// default of the element type, even when the components are buffers.
	FVoxelCompileNode& Zero = NewScopedNode(Pin->GetNode().Graph, EVoxelCompileNodeType::Passthrough, Pin->GetNode());
	Zero.NewInputPin(TEXT("ZeroScalarInput"), ComponentType, FVoxelPinValue(ComponentType.GetInnerExposedType()));
	FVoxelCompilePin& ZeroOutput = Zero.NewOutputPin(TEXT("ZeroScalarOutput"), ComponentType);

	FVoxelCompileNode& Make = CreateCompileNode(*Pin, MakeNode.ToSharedRef());
	for (int32 Index = 0; Index < Make.InputPins.Num(); Index++)
	{
		(Index < Break.OutputPins.Num() ? *Break.OutputPins[Index] : ZeroOutput).MakeLinkTo(*Make.InputPins[Index]);
	}
	return Make.OutputPins.Num() > 0 ? Make.OutputPins[0] : Pin;
}

// Returns one pin per component. A scalar is its own component and needs no node; a type that
// cannot be split gives an empty array, which CallVector and MakePin turn into a failure.
TArray<FVoxelCompilePin*> FVoxelTemplateNode::BreakPin(FVoxelCompilePin* Pin)
{
	if (GetDimension(Pin->Type) == 1)
	{
		return {Pin};
	}
	return BreakPinWithNode(Pin, MakeBreakNode(Pin->Type));
}

TArray<FVoxelCompilePin*> FVoxelTemplateNode::BreakPinWithNode(FVoxelCompilePin* Pin, const TSharedPtr<FVoxelNode>& BreakNode)
{
	if (!BreakNode)
	{
		return {};
	}
	if (Pin->Type.IsBuffer())
	{
		// The input is promoted to the exact source type first, so the node already works on
		// buffers when its compile pins are made.
		if (FVoxelPin* Input = FVoxelNode_UFunction::GetLastPin(*BreakNode, true))
		{
			BreakNode->PromotePin(*Input, Pin->Type);
		}
	}
	FVoxelCompileNode& Node = CreateCompileNode(*Pin, BreakNode.ToSharedRef());
	if (Node.InputPins.Num() == 0)
	{
		return {};
	}
	Pin->MakeLinkTo(*Node.InputPins[0]);
	return TArray<FVoxelCompilePin*>(Node.OutputPins);
}

// The reverse of BreakPin. The first component alone decides the family and buffer-ness, so the
// others should match it. An empty list gives null, which lets a failed CallVector carry through
// to the caller.
FVoxelCompilePin* FVoxelTemplateNode::MakePin(const TConstArrayView<FVoxelCompilePin*> Components)
{
	if (Components.Num() == 0)
	{
		return nullptr;
	}
	if (Components.Num() == 1)
	{
		return Components[0];
	}
	const TSharedPtr<FVoxelNode> MakeNode = MakeMakeNode(*Components[0], Components.Num());
	if (!MakeNode)
	{
		return nullptr;
	}
	FVoxelCompileNode& Node = CreateCompileNode(*Components[0], MakeNode.ToSharedRef());
	for (int32 Index = 0; Index < FMath::Min(Components.Num(), Node.InputPins.Num()); Index++)
	{
		Components[Index]->MakeLinkTo(*Node.InputPins[Index]);
	}
	return Node.OutputPins.Num() > 0 ? Node.OutputPins[0] : nullptr;
}

FVoxelCompilePin* FVoxelTemplateNode::MakeConstant(FVoxelCompileNode& Node, const FVoxelPinValue& Value)
{
	// The constant lives as the default value of an unlinked input on a pass-through node; Node
	// only supplies the graph and the fallback reference.
	FVoxelCompileNode& Constant = NewScopedNode(Node.Graph, EVoxelCompileNodeType::Passthrough, Node);
	Constant.NewInputPin(TEXT("ConstantInput"), Value.GetType(), Value);
	return &Constant.NewOutputPin(TEXT("ConstantOutput"), Value.GetType());
}

// Creates one Struct node per component and feeds component i of each operand to node i, matching
// operands to input pins by position. Two operands of three components give three nodes. The
// outputs are returned node after node, so a Struct with a single output gives a list that MakePin
// can join directly.
TArray<FVoxelCompilePin*> FVoxelTemplateNode::CallVector(const UScriptStruct* Struct, const TConstArrayView<TArray<FVoxelCompilePin*>> Operands, const FVoxelPinType* OutputType)
{
	TArray<FVoxelCompilePin*> Result;
	if (Operands.Num() == 0)
	{
		return Result;
	}
	// The first operand sets the number of nodes, so it must be as long as the vector being
	// computed.
	const int32 NumComponents = Operands[0].Num();
	const TArray<FVoxelCompilePin*>* FirstNonEmpty = Operands.FindByPredicate([](const TArray<FVoxelCompilePin*>& Operand) { return Operand.Num() > 0; });
	if (!FirstNonEmpty || NumComponents < 1)
	{
		return Result;
	}
	FVoxelCompileNode& Reference = (*FirstNonEmpty)[0]->GetNode();

	for (int32 Component = 0; Component < NumComponents; Component++)
	{
		FVoxelCompileNode& Node = NewScopedNode(Reference.Graph, EVoxelCompileNodeType::Struct, Reference);
		const FNewNodeObject VoxelNode(Node.Graph, Struct);
		int32 OperandIndex = 0;
		for (FVoxelPin* Pin : GetPins(*VoxelNode))
		{
			if (Pin->bIsInput)
			{
				FVoxelCompilePin* Source = Operands.IsValidIndex(OperandIndex) && Operands[OperandIndex].IsValidIndex(Component) ? Operands[OperandIndex][Component] : nullptr;
				if (!Source)
				{
					Node.NewInputPin(Pin->Name, Pin->Type);
					continue;
				}
				// A kernel reads its inputs as the types it declares: a Bool or a Double where
				// it takes a Float would be read past its end. Only a damaged graph gets here.
				if (!Pin->Type.IsWildcard() && !Source->Type.GetInnerType().CanBeUsedAs(Pin->Type.GetInnerType()))
				{
					// The compile node already exists in the graph, so it is given its node object
					// before the call gives up.
					VoxelNode.AssignTo(Node);
					return {};
				}
				// A uniform operand beside buffer ones (a scalar tolerance) feeds a buffer pin as it
				// is: it must not turn the node's promotable pins back into uniforms.
				const bool bKeepsBuffers = Pin->IsPromotable() && !Pin->Type.IsWildcard() && !Source->Type.IsBuffer() && VoxelNode->ArePromotablePinsBuffers().Get(false);
				if ((Pin->Type.IsWildcard() || Pin->IsPromotable()) && !bKeepsBuffers)
				{
					VoxelNode->PromotePin(*Pin, Source->Type);
				}
				Source->MakeLinkTo(Node.NewInputPin(Pin->Name, Source->Type));
				OperandIndex++;
				continue;
			}
			FVoxelPinType Type = Pin->Type;
			// No input can settle a wildcard output, so the caller supplies its type; without
			// OutputType the pin stays a wildcard.
			if (Type.IsWildcard() && OutputType)
			{
				Type = *OutputType;
				VoxelNode->PromotePin(*Pin, Type);
			}
			Result.Add(&Node.NewOutputPin(Pin->Name, Type));
		}
		VoxelNode.AssignTo(Node);
	}
	return Result;
}

// Calls Struct once with whole pins, whatever their dimension, by passing each as a one-component
// operand. Returns null for a failed call and also for a structure that does not have exactly one
// output.
FVoxelCompilePin* FVoxelTemplateNode::Call(const UScriptStruct* Struct, const TConstArrayView<FVoxelCompilePin*> Pins, const FVoxelPinType* OutputType)
{
	TArray<TArray<FVoxelCompilePin*>> Operands;
	for (FVoxelCompilePin* Pin : Pins)
	{
		Operands.Add({Pin});
	}
	const TArray<FVoxelCompilePin*> Outputs = CallVector(Struct, Operands, OutputType);
	return Outputs.Num() == 1 ? Outputs[0] : nullptr;
}

TArray<FVoxelCompilePin*> FVoxelTemplateNode::CallNode(const TSharedRef<FVoxelNode>& VoxelNode, const TConstArrayView<FVoxelCompilePin*> Pins)
{
	// The first pin supplies the graph and the buffer-ness, so an empty list is not allowed.
	// Surplus pins are ignored, and inputs beyond the list stay unlinked.
	check(Pins.Num() > 0);
	FVoxelCompileNode& Node = CreateCompileNode(*Pins[0], VoxelNode);
	for (int32 Index = 0; Index < FMath::Min(Pins.Num(), Node.InputPins.Num()); Index++)
	{
		Pins[Index]->MakeLinkTo(*Node.InputPins[Index]);
	}
	return TArray<FVoxelCompilePin*>(Node.OutputPins);
}

// Runs a scalar float node over each component of the result. Ordinary inputs are converted to
// float, widened and split; those named in SharedInputs go whole to every component. For an
// FVector result with one shared input, three nodes are made, each reading its own component of
// the others and the same shared pin.
FVoxelCompilePin* FVoxelTemplateNode::ExpandFloatComponents(const FVoxelCompileNode& Node, const TConstArrayView<FVoxelCompilePin*> Inputs, const UScriptStruct* Struct, const TConstArrayView<FName> SharedInputs)
{
	const int32 Dimension = Node.OutputPins.Num() == 1 ? GetDimension(Node.OutputPins[0]->Type) : 0;
	// Inputs must line up with Node's input pins, because the shared names are looked up by index.
	if (!Struct || Dimension < 1 || Inputs.Num() != Node.InputPins.Num())
	{
		return nullptr;
	}
	TArray<FVoxelCompilePin*> Pins(Inputs);
	TArray<bool> IsShared;
	for (int32 Index = 0; Index < Pins.Num(); Index++)
	{
		IsShared.Add(SharedInputs.Contains(Node.InputPins[Index]->Name));
	}
	for (int32 Index = 0; Index < Pins.Num(); Index++)
	{
		Pins[Index] = IsShared[Index] ? Pins[Index] : ConvertToFloat(Pins[Index]);
	}
	for (int32 Index = 0; Index < Pins.Num(); Index++)
	{
		Pins[Index] = IsShared[Index] ? Pins[Index] : ConvertToDimension(Pins[Index], Dimension);
	}
	TArray<TArray<FVoxelCompilePin*>> Operands;
	for (int32 Index = 0; Index < Pins.Num(); Index++)
	{
		TArray<FVoxelCompilePin*>& Components = Operands.Emplace_GetRef();
		if (IsShared[Index])
		{
			// The pin is repeated once per component so that every operand has the same length for
			// CallVector.
			Components.Init(Pins[Index], Dimension);
			continue;
		}
		Components = BreakPin(Pins[Index]);
		if (Components.Num() != Dimension)
		{
			// A Vector2D blended into a Vector: a component would be left unlinked.
			return nullptr;
		}
	}
	return MakePin(CallVector(Struct, Operands));
}

// Makes Count nodes that are used only for their outputs and returns those pins in creation order.
// Input pins get no compile pin at all. Node serves for its graph and reference and is not
// changed.
TArray<FVoxelCompilePin*> FVoxelTemplateNode::CreateOutputNodes(FVoxelCompileNode& Node, const UScriptStruct* Struct, const int32 Count, const FVoxelPinType* OutputType)
{
	TArray<FVoxelCompilePin*> Result;
	for (int32 Index = 0; Index < Count; Index++)
	{
		FVoxelCompileNode& NewNode = NewScopedNode(Node.Graph, EVoxelCompileNodeType::Struct, Node);
		const FNewNodeObject VoxelNode(Node.Graph, Struct);
		for (FVoxelPin* Pin : GetPins(*VoxelNode))
		{
			if (Pin->bIsInput)
			{
				continue;
			}
			// A promotable output of a typed node takes OutputType's buffer-ness: these nodes have
			// no input to take it from.
			if (OutputType && (Pin->Type.IsWildcard() || Pin->IsPromotable()))
			{
				VoxelNode->PromotePin(*Pin, *OutputType);
			}
			Result.Add(&NewNode.NewOutputPin(Pin->Name, Pin->Type));
		}
		VoxelNode.AssignTo(NewNode);
	}
	return Result;
}

void FVoxelTemplateNode::ExpandPins(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins, TArray<FVoxelCompilePin*>& OutPins) const
{
	// Adapts ExpandPin, which yields one result, to the list that ExpandNode expects. A null
	// result leaves the list empty, and ExpandNode reports that as an error for a node with
	// outputs.
	OutPins.Reset();
	if (FVoxelCompilePin* Pin = ExpandPin(Node, MoveTemp(Inputs), MoveTemp(AllPins)))
	{
		OutPins.Add(Pin);
	}
}

// Replaces the role of Node in the graph: its sources feed the new nodes and its consumers are
// linked to their results. Node itself is not removed here.
void FVoxelTemplateNode::ExpandNode(FVoxelCompileGraph& Graph, FVoxelCompileNode& Node) const
{
	TArray<FVoxelCompilePin*> Sources;
	for (const FVoxelCompilePin* Input : Node.InputPins)
	{
		if (Input->LinkedTo.Num() == 0)
		{
			// Isolated template pins always have their pass-through source.
			return;
		}
		Sources.Add(Input->LinkedTo[0]);
	}
	// Sources come first and the node's own outputs after them, so a dimension measured over this
	// list also takes the result into account.
	TArray<FVoxelCompilePin*> AllPins = Sources;
	AllPins.Append(Node.OutputPins);

	TArray<FVoxelCompilePin*> Results;
	// Neither list is read again.
	ExpandPins(Node, MoveTemp(Sources), MoveTemp(AllPins), Results);
	for (int32 Index = 0; Index < Node.OutputPins.Num(); Index++)
	{
		FVoxelCompilePin& Output = *Node.OutputPins[Index];
		// A missing replacement is an error too: the output's consumers would lose their source
		// when the template node goes, and the graph would compute defaults without a word.
		if (!Results.IsValidIndex(Index) || !Results[Index] || !(Results[Index]->Type == Output.Type))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: internal error when expanding template node"), Node.MakeToken());
			return;
		}
		// Consumers are moved only after the type matched exactly, buffer-ness included, because
		// they were set up for the type of the old output.
		Output.CopyAllLinksToUnique(*Results[Index]);
	}
}
