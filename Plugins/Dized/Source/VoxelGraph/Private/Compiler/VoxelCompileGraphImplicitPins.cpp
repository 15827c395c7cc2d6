/*
 * Feeds unlinked position and spline-key buffer pins by generating the function calls that compute
 * their values. Both passes select pins by metadata flag, create call nodes through
 * NewFunctionNode and link the result to the pin. A position pin gets one call chosen by its type,
 * while a spline-key pin gets a spline call that is itself fed by a 3D position call. Pins that
 * are already linked are left alone.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelPositionSpace.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "UObject/UObjectGlobals.h"

namespace
{
const TCHAR* const SplineStampLibraryPath = TEXT("/Script/Dized.VoxelSplineStampFunctionLibrary");

// The position function that feeds a position pin of this type; None for other types.
FName GetPositionFunctionName(const FVoxelPinType& Type)
{
	// Comparing inner types lets a buffer match through its element type: a buffer of FVector
	// selects GetPosition3D.
	const FVoxelPinType Inner = Type.GetInnerType();
	if (Inner == FVoxelPinType::Make<FVector2D>())
	{
		return TEXT("GetPosition2D");
	}
	if (Inner == FVoxelPinType::Make<FVector>())
	{
		return TEXT("GetPosition3D");
	}
	if (Inner == FVoxelPinType::Make<FVoxelDoubleVector2D>())
	{
		return TEXT("GetPosition2D_Double");
	}
	if (Inner == FVoxelPinType::Make<FVoxelDoubleVector>())
	{
		return TEXT("GetPosition3D_Double");
	}
	return {};
}

// A Struct node calling Function, referenced as a child of Owner's node.
FVoxelCompileNode& NewFunctionNode(FVoxelCompileGraph& Graph, const FVoxelCompileNode& Owner, const TCHAR* Suffix, UFunction& Function, TSharedPtr<FVoxelNode_UFunction>& OutVoxelNode)
{
	FVoxelGraphNodeRef NodeRef = Owner.NodeRef.MakeChild(Suffix);
	NodeRef.bIsGenerated = true;
	FVoxelCompileNode& Node = Graph.NewNode(EVoxelCompileNodeType::Struct, NodeRef);
	OutVoxelNode = FVoxelNode_UFunction::Make(&Function);
	// Pins are flushed here so that callers can look them up on the returned voxel node right
	// away.
	OutVoxelNode->FlushDeferredPins();
	Node.SetVoxelNode(OutVoxelNode);
	return Node;
}
}

FVoxelCompilePin* FVoxelCompileGraph::AddPositionNode(const FVoxelCompileNode& Owner, const FName FunctionName)
{
	UFunction* Function = FVoxelNode_UFunction::FindLibraryFunction(UVoxelPositionFunctionLibrary::StaticClass(), FunctionName);
	if (!Function)
	{
		return nullptr;
	}
	TSharedPtr<FVoxelNode_UFunction> VoxelNode;
	FVoxelCompileNode& Node = NewFunctionNode(*this, Owner, TEXT("GetPosition"), *Function, VoxelNode);
	Node.NewInputPin(TEXT("Space"), FVoxelPinType::MakeEnum(StaticEnum<EVoxelPositionSpace>()), FVoxelPinValue::MakeEnum(StaticEnum<EVoxelPositionSpace>(), uint8(EVoxelPositionSpace::LocalSpace)));
	// Only some position functions have this pin, and the compile node gets it only when the voxel
	// node does.
	if (VoxelNode->FindPin(TEXT("bFallbackTo2D")))
	{
		Node.NewInputPin(TEXT("bFallbackTo2D"), FVoxelPinType::Make<bool>(), FVoxelPinValue::Make(true));
	}
	// The last output pin is taken as the function's result. The caller gets that pin unlinked and
	// must connect it.
	const FVoxelPin* Output = FVoxelNode_UFunction::GetLastPin(*VoxelNode, false);
	check(Output);
	return &Node.NewOutputPin(Output->Name, Output->Type);
}

void FVoxelCompileGraph::FixPositionPins()
{
	// AddPositionNode appends to Nodes, which could reallocate the array during the walk. The copy
	// also means generated nodes are not visited by this pass.
	const TArray<FVoxelCompileNode*> NodesCopy = Nodes;
	for (FVoxelCompileNode* Node : NodesCopy)
	{
		for (FVoxelCompilePin* Pin : TArray<FVoxelCompilePin*, TInlineAllocator<8>>(Node->Pins))
		{
			if (Pin->LinkedTo.Num() > 0 || !Pin->Type.IsBuffer() || !HasNodePinMetadata(*Pin, EVoxelPinMetadataFlags::PositionPin))
			{
				continue;
			}
			const FName FunctionName = GetPositionFunctionName(Pin->Type);
			if (FunctionName.IsNone())
			{
				continue;
			}
			if (FVoxelCompilePin* Position = AddPositionNode(*Node, FunctionName))
			{
				Position->MakeLinkTo(*Pin);
			}
		}
	}
}

void FVoxelCompileGraph::FixSplineKeyPins()
{
	// Looked up each time: the library belongs to another module, which may not be loaded, and
	// then spline-key pins are left as they are.
	const UClass* Library = FindObject<UClass>(nullptr, SplineStampLibraryPath);
	// Null when the library or the function is absent; each candidate pin is then skipped below,
	// before any node is created.
	UFunction* Function = Library ? Library->FindFunctionByName(TEXT("GetClosestSplineKeyGeneric")) : nullptr;

	const TArray<FVoxelCompileNode*> NodesCopy = Nodes;
	for (FVoxelCompileNode* Node : NodesCopy)
	{
		for (FVoxelCompilePin* Pin : TArray<FVoxelCompilePin*, TInlineAllocator<8>>(Node->Pins))
		{
			if (Pin->LinkedTo.Num() > 0 || !Pin->Type.IsBuffer() || !HasNodePinMetadata(*Pin, EVoxelPinMetadataFlags::SplineKeyPin))
			{
				continue;
			}
			// Only float pins are handled; a spline-key pin of any other internal type stays
			// unlinked.
			if (Pin->Type.GetInternalType() != EVoxelPinInternalType::Float || !Function)
			{
				continue;
			}

			TSharedPtr<FVoxelNode_UFunction> VoxelNode;
			FVoxelCompileNode& SplineKeyNode = NewFunctionNode(*this, *Node, TEXT("GetClosestSplineKeyGeneric"), *Function, VoxelNode);
			const FVoxelPin* Input = FVoxelNode_UFunction::GetLastPin(*VoxelNode, true);
			const FVoxelPin* Output = FVoxelNode_UFunction::GetLastPin(*VoxelNode, false);
			if (!Input || !Output)
			{
				// Not the function this pass knows: nothing to feed the pin with.
				RemoveNode(SplineKeyNode);
				continue;
			}
			// The finished chain runs from GetPosition3D into this input, then from the spline
			// call's output into Pin. If the position function is not found, this input stays
			// unlinked and the spline call still feeds Pin.
			FVoxelCompilePin& Position = SplineKeyNode.NewInputPin(Input->Name, Input->Type);
			SplineKeyNode.NewOutputPin(Output->Name, Output->Type).MakeLinkTo(*Pin);
			if (FVoxelCompilePin* PositionSource = AddPositionNode(*Node, TEXT("GetPosition3D")))
			{
				PositionSource->MakeLinkTo(Position);
			}
		}
	}
}
