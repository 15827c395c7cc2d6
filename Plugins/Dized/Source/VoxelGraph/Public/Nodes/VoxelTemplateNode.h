#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "PinValues/VoxelPinValue.h"
#include "VoxelTemplateNode.generated.h"

class FVoxelCompileGraph;
class FVoxelCompileNode;
class FVoxelCompilePin;

// The base of the type-generic nodes that the compiler replaces by concrete nodes of the right
// value types. A template node never runs: ExpandNode, called by the compiler once every pin of
// the node has a concrete type, builds the replacement from the helpers below, typically by
// converting the inputs to the output's numeric family and dimension, breaking them into
// components, calling a scalar node per component and making the result vector:
//
//     FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override
//     {
//         const int32 Dimension = GetMaxDimension(AllPins);
//         for (FVoxelCompilePin*& Pin : Inputs) { Pin = ConvertToDimension(ConvertToFloat(Pin), Dimension); }
//         return MakePin(CallVector(FVoxelComputeNode_Add::StaticStruct(), {BreakPin(Inputs[0]), BreakPin(Inputs[1])}));
//     }
//
// Unsupported types raise nothing here: makers answer null, conversions hand the pin back. Every
// compile node a helper makes while an expansion scope is open takes the template node's
// reference with the scope's next template instance (1, 2, 3, ...). The scope belongs to the
// compiling thread: compilations on other threads keep their own.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool IsPureNode() const override
	{
		return true;
	}

public:
	// Expands the template compile node Node of Graph: each output's consumers are linked to
	// the pin ExpandPins gives for it. Every input must have exactly one link.
	virtual void ExpandNode(FVoxelCompileGraph& Graph, FVoxelCompileNode& Node) const;
	// The replacement of each output, in output order; by default the single pin of ExpandPin.
	virtual void ExpandPins(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins, TArray<FVoxelCompilePin*>& OutPins) const;
	// The replacement of the single output, of exactly its type; null when the types have no
	// expansion, which fails the node with "{0}: internal error when expanding template node".
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
	{
		return nullptr;
	}

protected:
	// An operand or result pin whose type the editor resolves; Type is the declared element type
	// (Wildcard when left open).
	FVoxelInputPinRef DeclarePromotableInputPin(const FVoxelInputPinRef& Member, const FName Name, const FVoxelPinType& Type = FVoxelPinType::MakeWildcard())
	{
		return DeclareInputPin(Member, Type, Name, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
	}
	FVoxelOutputPinRef DeclarePromotableOutputPin(const FVoxelOutputPinRef& Member, const FName Name, const FVoxelPinType& Type = FVoxelPinType::MakeWildcard())
	{
		return DeclareOutputPin(Member, Type, Name, EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
	}

public:
	// The four numeric families: the uniform types of 1 to 4 components, then the same as buffers.
	static const TArray<FVoxelPinType>& GetFloatTypes();
	static const TArray<FVoxelPinType>& GetDoubleTypes();
	static const TArray<FVoxelPinType>& GetInt32Types();
	static const TArray<FVoxelPinType>& GetInt64Types();
	static bool IsFloatType(const FVoxelPinType& Type);
	static bool IsDoubleType(const FVoxelPinType& Type);
	static bool IsInt32Type(const FVoxelPinType& Type);
	static bool IsInt64Type(const FVoxelPinType& Type);
	static bool IsIntType(const FVoxelPinType& Type);

	// Components of a type (of its inner type for buffers): 1 to 4 for numbers and vectors, 1
	// for objects, 0 for anything else.
	static int32 GetDimension(const FVoxelPinType& Type);
	static int32 GetMaxDimension(TConstArrayView<FVoxelCompilePin*> Pins);
	// The member of ScalarType's family with Dimension components, a buffer when ScalarType is.
	static FVoxelPinType GetVectorType(const FVoxelPinType& ScalarType, int32 Dimension);

	static TSharedPtr<FVoxelNode> MakeBreakNode(const FVoxelPinType& Type);
	static TSharedPtr<FVoxelNode> MakeMakeNode(const FVoxelCompilePin& Pin, int32 Count);
	static TSharedPtr<FVoxelNode> MakeConvertToFloatNode(const FVoxelCompilePin& Pin);
	static TSharedPtr<FVoxelNode> MakeConvertToDoubleNode(const FVoxelCompilePin& Pin);
	static TSharedPtr<FVoxelNode> MakeConvertToInt64Node(const FVoxelCompilePin& Pin);

	// A compile node carrying VoxelNode, with its pins (made buffers as ReferencePin is), unlinked.
	static FVoxelCompileNode& CreateCompileNode(const FVoxelCompilePin& ReferencePin, const TSharedRef<FVoxelNode>& VoxelNode);

	static FVoxelCompilePin* ConvertToFloat(FVoxelCompilePin* Pin);
	static FVoxelCompilePin* ConvertToDouble(FVoxelCompilePin* Pin);
	static FVoxelCompilePin* ConvertToInt64(FVoxelCompilePin* Pin);
	// A scalar broadcast to Count components; other pins are returned as they are.
	static FVoxelCompilePin* ConvertToDimension(FVoxelCompilePin* Pin, int32 Count);
	// Components dropped, or added as zeros.
	static FVoxelCompilePin* ChangeDimension(FVoxelCompilePin* Pin, int32 Count);

	static TArray<FVoxelCompilePin*> BreakPin(FVoxelCompilePin* Pin);
	static TArray<FVoxelCompilePin*> BreakPinWithNode(FVoxelCompilePin* Pin, const TSharedPtr<FVoxelNode>& BreakNode);
	// Null when the components cannot be joined.
	static FVoxelCompilePin* MakePin(TConstArrayView<FVoxelCompilePin*> Components);
	static FVoxelCompilePin* MakeConstant(FVoxelCompileNode& Node, const FVoxelPinValue& Value);

	template <typename PredicateType>
	static bool Any(TConstArrayView<FVoxelCompilePin*> Pins, PredicateType&& Predicate)
	{
		for (FVoxelCompilePin* Pin : Pins)
		{
			if (Predicate(Pin))
			{
				return true;
			}
		}
		return false;
	}
	template <typename PredicateType>
	static bool All(TConstArrayView<FVoxelCompilePin*> Pins, PredicateType&& Predicate)
	{
		return !Any(Pins, [&](FVoxelCompilePin* Pin) { return !Predicate(Pin); });
	}
	template <typename PredicateType>
	static TArray<FVoxelCompilePin*> Filter(TConstArrayView<FVoxelCompilePin*> Pins, PredicateType&& Predicate)
	{
		TArray<FVoxelCompilePin*> Result;
		for (FVoxelCompilePin* Pin : Pins)
		{
			if (Predicate(Pin))
			{
				Result.Add(Pin);
			}
		}
		return Result;
	}
	// Folds from the end: for a, b, c the result is Operation(a, Operation(b, c)). Pins must
	// not be empty.
	template <typename OperationType>
	static FVoxelCompilePin* Reduce(TArray<FVoxelCompilePin*> Pins, OperationType&& Operation)
	{
		check(Pins.Num() > 0);
		while (Pins.Num() > 1)
		{
			FVoxelCompilePin* B = Pins.Pop();
			FVoxelCompilePin* A = Pins.Pop();
			Pins.Add(Operation(A, B));
		}
		return Pins[0];
	}

	// One node of Struct fed by Pins; its single output, null when it has none or several.
	static FVoxelCompilePin* Call(const UScriptStruct* Struct, TConstArrayView<FVoxelCompilePin*> Pins, const FVoxelPinType* OutputType = nullptr);
	// One node of Struct per component of the operands (component arrays, one per input); the
	// outputs of each node in turn. None when an operand's type is not the one its input
	// declares (a Bool fed to a Float input).
	static TArray<FVoxelCompilePin*> CallVector(const UScriptStruct* Struct, TConstArrayView<TArray<FVoxelCompilePin*>> Operands, const FVoxelPinType* OutputType = nullptr);
	// A compile node for VoxelNode (a library call, say) fed by Pins in input order, its
	// buffer-ness that of the first pin; its outputs in order. Pins must not be empty.
	static TArray<FVoxelCompilePin*> CallNode(const TSharedRef<FVoxelNode>& VoxelNode, TConstArrayView<FVoxelCompilePin*> Pins);
	// The expansion of float-only families: one Struct node per component of the output of
	// Node. Each input named in SharedInputs feeds every node as it is; every other input is
	// converted to float, broadcast to the output's dimension and broken into components. Null
	// when an input does not fit the output's dimension.
	static FVoxelCompilePin* ExpandFloatComponents(const FVoxelCompileNode& Node, TConstArrayView<FVoxelCompilePin*> Inputs, const UScriptStruct* Struct, TConstArrayView<FName> SharedInputs);
	// Count nodes of Struct, which takes no inputs; their outputs in turn. A Wildcard output
	// takes OutputType, a promotable one its buffer-ness.
	static TArray<FVoxelCompilePin*> CreateOutputNodes(FVoxelCompileNode& Node, const UScriptStruct* Struct, int32 Count, const FVoxelPinType* OutputType = nullptr);
};

// Open while one template node is expanded: the nodes made meanwhile on this thread take
// TemplateNodeRef with the next template instance, starting at 1. Scopes do not nest on one thread.
class VOXELGRAPH_API FVoxelTemplateExpansionScope
{
public:
	explicit FVoxelTemplateExpansionScope(const FVoxelGraphNodeRef& TemplateNodeRef);
	~FVoxelTemplateExpansionScope();
	UE_NONCOPYABLE(FVoxelTemplateExpansionScope);

	// TemplateNodeRef with the next instance inside a scope; Fallback outside one.
	static FVoxelGraphNodeRef MakeNodeRef(const FVoxelGraphNodeRef& Fallback);

private:
	FVoxelGraphNodeRef NodeRef;
	int32 NextInstance = 1;
};
