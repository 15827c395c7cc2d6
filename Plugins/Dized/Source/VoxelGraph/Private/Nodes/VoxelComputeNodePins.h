#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"

// Declares a compute node's pins in order, inputs first, from its constructor:
//
//     FVoxelComputeNodePins(*this).Input(Int32, ValuePinName).Input(Int32, ShiftPinName).Output(Int32, ReturnValuePinName);
//
// Pins are promotable unless told otherwise: each starts as a Wildcard with the given type and
// all of them take one buffer-ness when the node is linked.
class FVoxelComputeNodePins
{
public:
	explicit FVoxelComputeNodePins(FVoxelNode& Node)
		: Node(Node)
	{
	}

	FVoxelComputeNodePins& Input(const FVoxelPinType& Type, const FName Name, const EVoxelPinFlags Flags = EVoxelPinFlags::Promotable, const EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None)
	{
		Node.CreatePin(Type, true, Name, Metadata, Flags);
		return *this;
	}
	FVoxelComputeNodePins& Output(const FVoxelPinType& Type, const FName Name, const EVoxelPinFlags Flags = EVoxelPinFlags::Promotable)
	{
		Node.CreatePin(Type, false, Name, EVoxelPinMetadataFlags::None, Flags);
		return *this;
	}

private:
	FVoxelNode& Node;
};
