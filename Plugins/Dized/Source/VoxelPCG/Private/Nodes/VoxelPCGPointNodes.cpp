/*
 * Hands whole point sets on without working on single points. One node forwards the set found in
 * the query's parameters, and another merges the sets of its inputs in a task queued after them.
 * The output node rebuilds its extra input pins from PinNames.
 */
#include "Nodes/VoxelPCGPointNodes.h"
#include "Nodes/VoxelPCGPointNodeValues.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Graph/VoxelGraphMessageTokens.h"

void FVoxelNode_GetInputPoints::Compute(FVoxelGraphQuery& Query) const
{
	const FVoxelGraphParameters::FPointSet* Parameter = Query.FindParameter<FVoxelGraphParameters::FPointSet>();
	if (!Parameter || !Parameter->PointSet)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: No points passed in input"), FVoxelMessageToken_NodeRef::Make(GetNodeRef()));
		return;
	}
	VoxelPCGPointNodeValues::StoreSharedPointSet(Query, PointsPin, Parameter->PointSet.ToSharedRef());
}

void FVoxelNode_MergePoints::Compute(FVoxelGraphQuery& Query) const
{
	for (const FVoxelInputPinRef& Pin : InputPin.Pins)
	{
		if (Pin.NeedsCompute(Query))
		{
			Pin.QueueComputeUpstream(Query);
		}
	}
	Query.Context.QueueTask([this, &Query]
	{
		TArray<TSharedRef<const FVoxelPointSet>> Sets;
		for (const FVoxelInputPinRef& Pin : InputPin.Pins)
		{
			const FVoxelRuntimePinValue& Value = Pin.GetValue(Query);
			// Inputs that hold no set are skipped, so Merge may receive an empty array.
			if (const FVoxelPointSet* Points = static_cast<const FVoxelPointSet*>(Value.GetStructMemory(FVoxelPointSet::StaticStruct())))
			{
				Sets.Add(Points->AsShared());
			}
		}
		// One non-empty input comes back as it is, and goes on as that very set.
		VoxelPCGPointNodeValues::StoreSharedPointSet(Query, OutPin, FVoxelPointSet::Merge(MoveTemp(Sets)));
	});
}

// Drops the extra pins and creates them again from PinNames. Names are edited in place, so list
// and pins stay equal: A, A, A becomes A, A_0, A_1. The fixed pin's name counts as taken from the
// start.
void FVoxelOutputNode_OutputPoints::FixupPins()
{
	for (const FVoxelInputPinRef& Pin : ExtraPins)
	{
		RemovePin(Pin.Name);
	}
	ExtraPins.Reset();

	static const FName PointsName = FVoxelOutputNode_OutputPoints().PointsPin.Name;
	TSet<FName> Taken{PointsName};
	for (FName& Name : PinNames)
	{
		while (Taken.Contains(Name))
		{
			Name.SetNumber(Name.GetNumber() + 1);
		}
		Taken.Add(Name);
		ExtraPins.Add(CreateInputPin(FVoxelPinType::Make<FVoxelPointSet>(), Name));
	}
}

// The pointers lead into ExtraPins and go stale when FixupPins rebuilds it.
TArray<const FVoxelInputPinRef*> FVoxelOutputNode_OutputPoints::GetPointPins() const
{
	TArray<const FVoxelInputPinRef*> Pins{&PointsPin};
	for (const FVoxelInputPinRef& Pin : ExtraPins)
	{
		Pins.Add(&Pin);
	}
	return Pins;
}

void FVoxelOutputNode_OutputPoints::Initialize(FVoxelPinRefInitializer& Initializer)
{
	for (FVoxelInputPinRef& Pin : ExtraPins)
	{
		Initializer.InitializeInputPinRef(Pin);
	}
}

void FVoxelOutputNode_OutputPoints::PostSerialize()
{
	// Runs first so that the base class step finds the extra pins in place.
	FixupPins();
	FVoxelOutputNode::PostSerialize();
}
