#pragma once

#include "CoreMinimal.h"
#include "Misc/EnumClassFlags.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelRuntimePinValue.h"

// The pin model of a graph node and the pin references its runtime copy keeps.
//
// A node declares pins from its constructor (FVoxelNode::CreateInputPin and friends); each
// declaration is a FVoxelPinDeclaration, from which the node makes one FVoxelPin per pin and
// one FVoxelVariadicPin per variadic pin (whose element pins are ordinary FVoxelPins):
//
//     FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
//     FVoxelArrayInputPinRef ValuesPin = DeclareArrayInputPin(ValuesPin, FloatType, TEXT("Values"), {}, 2);
//
// Pin objects belong to the node that made them and to the thread that edits or compiles it.
// Pin references are plain values living inside the node; the runtime graph fills them once.

enum class EVoxelPinFlags : int32
{
	None = 0,
	// The pin accepts any type (its base type is Wildcard); all promotable pins of a node
	// are buffers together or uniforms together.
	Promotable = 1 << 0,
	// The declaration makes a variadic pin, whose element pins are separate pins.
	VariadicPin = 1 << 1,
};
ENUM_CLASS_FLAGS(EVoxelPinFlags)

// Named after the function parameter metadata keys that set them. The node base interprets
// ArrayPin and DisplayLast only; every bit travels unchanged into pins and pin references.
enum class EVoxelPinMetadataFlags : uint16
{
	None = 0,
	HidePin = 1 << 0,
	// The declared type becomes a buffer array.
	ArrayPin = 1 << 1,
	PositionPin = 1 << 2,
	SplineKeyPin = 1 << 3,
	// Sorted after every other pin of its direction.
	DisplayLast = 1 << 4,
	// On an output: the producer computes this output alone, through ExecutePin, on every request.
	ExecutePinOnRequest = 1 << 5,
	NoDefault = 1 << 6,
	HideDefault = 1 << 7,
	ShowInDetail = 1 << 8,
};
ENUM_CLASS_FLAGS(EVoxelPinMetadataFlags)

struct FVoxelPinDeclaration
{
	// The variadic pin this pin is an element of; None for ordinary pins.
	FName ArrayOwner;
	// Variadic declarations: the element count they start with and are topped up to on load.
	int32 MinArrayNum = 0;
	FName Name;
	bool bIsInput = false;
	// Among pins of the same direction; 0 until the node assigns one.
	float SortOrder = 0.f;
	EVoxelPinFlags Flags = EVoxelPinFlags::None;
	// Wildcard for promotable pins, else the declared type.
	FVoxelPinType BaseType;
	FVoxelPinType Type;
	EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None;
	// The group the editor shows the pin under ("Layer 0"); empty for none. No run-time meaning.
	FString DisplayGroup;
};

struct FVoxelPin
{
	FName Name;
	bool bIsInput = false;
	float SortOrder = 0.f;
	FName ArrayOwner;
	EVoxelPinFlags Flags = EVoxelPinFlags::None;
	FVoxelPinType BaseType;
	EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None;
	// The current type: promotion changes it.
	FVoxelPinType Type;
	FString DisplayGroup;

	[[nodiscard]] bool IsPromotable() const
	{
		return EnumHasAnyFlags(Flags, EVoxelPinFlags::Promotable);
	}
};

// Not itself a pin: its elements are, named in PinNames in element order.
struct FVoxelVariadicPin
{
	FName Name;
	int32 MinArrayNum = 0;
	bool bIsInput = false;
	float SortOrder = 0.f;
	// The declaration's flags without VariadicPin.
	EVoxelPinFlags Flags = EVoxelPinFlags::None;
	FVoxelPinType BaseType;
	FVoxelPinType Type;
	EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None;
	FString DisplayGroup;
	TArray<FName> PinNames;
};

struct FVoxelNode;
struct FVoxelGraphQuery;

// The first field of every pin reference is the pin's name: the runtime preparation finds the
// pin of a reference by it.
struct FVoxelOutputPinRef
{
	FName Name;
	FVoxelPinType Type;
	const FVoxelNode* Node = nullptr;
	EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None;
	// The query value slot the output is written to; -1 while no consumer reads it.
	int32 ValueSlotIndex = -1;
};

struct FVoxelInputPinRef
{
	FName Name;
	FVoxelPinType Type;
	const FVoxelNode* Node = nullptr;
	// Used while the input has no producer.
	FVoxelRuntimePinValue DefaultValue;
	const FVoxelNode* ProducerNode = nullptr;
	int32 ProducerNodeIndex = -1;
	int32 ProducerValueSlotIndex = -1;
	EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None;

	// The value for Query, computing what it needs first: the default value when unlinked, else
	// the producer's value. A buffer whose length is neither 1 nor the query's position count
	// is reported and read as a one-element default buffer. Runs only the tasks this call
	// queues (and theirs), so it may be called from inside a task.
	[[nodiscard]] FVoxelRuntimePinValue GetSynchronous(FVoxelGraphQuery& Query) const;
	// Runs the producer for Query (through ExecutePin for ExecutePinOnRequest outputs).
	void ComputeUpstream(FVoxelGraphQuery& Query) const;
	// Whether a read must run the producer first.
	[[nodiscard]] bool NeedsCompute(const FVoxelGraphQuery& Query) const;
	// Queues the task running ComputeUpstream.
	void QueueComputeUpstream(FVoxelGraphQuery& Query) const;
	// The value this input reads in Query once its producer ran: the default value when
	// unlinked, else the producer's slot.
	[[nodiscard]] const FVoxelRuntimePinValue& GetValue(const FVoxelGraphQuery& Query) const;
};

// One input reference per element pin, made when the node becomes a runtime node.
struct FVoxelArrayInputPinRef
{
	FName Name;
	TArray<FVoxelInputPinRef> Pins;
};
