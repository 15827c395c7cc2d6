/*
 * Fixtures for procedural nodes and voxel graphs: an element that makes point data with
 * predictable positions and heights, and two graph nodes that rewrite attributes of a point set.
 * Both graph nodes queue whatever their input pins still need, then queue a task that reads the
 * pins from the query, builds a new point set and stores it in the output pin's value slot. The
 * input set itself is not written to; its attributes are added to the new set under their own
 * keys.
 */
#include "VoxelPCGGraphTestTypes.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "PCGElement.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"

namespace
{
	class FVoxelPCGTestPointsElement : public FSimplePCGElement
	{
	protected:
		bool ExecuteInternal(FPCGContext* Context) const override
		{
			const UVoxelPCGTestPointsSettings* Settings = Context->GetInputSettings<UVoxelPCGTestPointsSettings>();
			// Without settings the loop is skipped and the element still finishes, with no output.
			for (int32 DataIndex = 0; Settings && DataIndex < Settings->NumDatas; DataIndex++)
			{
				UPCGPointData* Data = NewObject<UPCGPointData>();
				Data->InitializeMetadata();
				FPCGMetadataAttribute<float>* Height = Data->MutableMetadata()->FindOrCreateAttribute<float>("Height", 0.f, true, true, true);
				for (int32 Index = 0; Index < Settings->NumPoints; Index++)
				{
					FPCGPoint& Point = Data->GetMutablePoints().AddDefaulted_GetRef();
					Point.Transform.SetLocation(FVector(100. * Index, 0., 0.));
					// The height is stored per metadata entry, so each point needs one of its own:
					// point 2 lies at x = 200 and its entry holds 2.
					Point.MetadataEntry = Data->MutableMetadata()->AddEntry();
					Height->SetValue(Point.MetadataEntry, float(Index));
				}
				FPCGTaggedData& Output = Context->OutputData.TaggedData.AddDefaulted_GetRef();
				Output.Data = Data;
				Output.Pin = PCGPinConstants::DefaultOutputLabel;
			}
			return true;
		}
	};
}

FPCGElementPtr UVoxelPCGTestPointsSettings::CreateElement() const
{
	return MakeShared<FVoxelPCGTestPointsElement, ESPMode::ThreadSafe>();
}

void FVoxelPCGTestNode_Mark::Compute(FVoxelGraphQuery& Query) const
{
	// Counted on the call, before the task runs, so a compute that ends up with no input counts
	// too.
	NumComputes()++;
	if (InPin.NeedsCompute(Query))
	{
		InPin.QueueComputeUpstream(Query);
	}
	// The pins are read inside the task because the upstream work queued above may not have
	// produced their values yet. The node and the query are captured by address, so both must
	// outlive it.
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelPointSet* Input = static_cast<const FVoxelPointSet*>(InPin.GetValue(Query).GetStructMemory(FVoxelPointSet::StaticStruct()));
		// Without a point set there is nothing to pass on, and a slot of -1 would index outside
		// Values.
		if (!Input || OutPin.ValueSlotIndex == -1)
		{
			return;
		}
		const TSharedRef<FVoxelPointSet> Output = FVoxelPointSet::Create();
		Output->SetNum(Input->Num);
		for (const auto& It : Input->Attributes)
		{
			Output->Add(It.Key, It.Value);
		}
		const TSharedRef<FVoxelFloatBuffer> Marks = MakeShared<FVoxelFloatBuffer>();
		Marks->Allocate(Input->Num);
		for (int32 Index = 0; Index < Input->Num; Index++)
		{
			Marks->Edit(Index) = Value;
		}
		Output->Add("Mark", Marks);
		Output->Add("Density", Marks);

		FVoxelRuntimePinValue Result = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &*Output);
		Result.SetType(OutPin.Type);
		Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Result);
	});
}

void FVoxelPCGTestNode_SetDensity::Compute(FVoxelGraphQuery& Query) const
{
	if (InPin.NeedsCompute(Query))
	{
		InPin.QueueComputeUpstream(Query);
	}
	if (ValuePin.NeedsCompute(Query))
	{
		ValuePin.QueueComputeUpstream(Query);
	}
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelPointSet* Input = static_cast<const FVoxelPointSet*>(InPin.GetValue(Query).GetStructMemory(FVoxelPointSet::StaticStruct()));
		if (!Input || OutPin.ValueSlotIndex == -1)
		{
			return;
		}
		const float Value = ValuePin.GetValue(Query).Get<float>();
		const TSharedRef<FVoxelPointSet> Output = FVoxelPointSet::Create();
		Output->SetNum(Input->Num);
		for (const auto& It : Input->Attributes)
		{
			Output->Add(It.Key, It.Value);
		}
		const TSharedRef<FVoxelFloatBuffer> Densities = MakeShared<FVoxelFloatBuffer>();
		// One element stands for all points, where the other node fills one per point.
		Densities->Allocate(1);
		Densities->Edit(0) = Value;
		Output->Add("Density", Densities);

		FVoxelRuntimePinValue Result = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &*Output);
		Result.SetType(OutPin.Type);
		Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Result);
	});
}
