#include "Nodes/VoxelNode_HeightSplitter.h"
#include "Nodes/VoxelNodeBufferInputs.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Kernels/VoxelNodeHeightSplitterKernels.h"
#include "Messages/VoxelMessage.h"

using namespace VoxelNodeBufferInputs;

namespace
{
	// A boundary's buffers, read once its producers ran.
	struct FBoundary
	{
		const FVoxelFloatBuffer* Height = nullptr;
		const FVoxelFloatBuffer* Falloff = nullptr;
	};
}

FVoxelNode_HeightSplitter::FVoxelNode_HeightSplitter()
{
	FixupLayerPins();
}

void FVoxelNode_HeightSplitter::FixupLayerPins()
{
	for (const FVoxelHeightSplitterBoundaryPins& Boundary : BoundaryPins)
	{
		RemovePin(Boundary.HeightPin.Name);
		RemovePin(Boundary.FalloffPin.Name);
	}
	BoundaryPins.Reset();
	for (const FVoxelOutputPinRef& Strength : StrengthPins)
	{
		RemovePin(Strength.Name);
	}
	StrengthPins.Reset();

	const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
	StrengthPins.Add(CreateOutputPin(FloatBuffer, FName(TEXT("Strength_0"))));

	// The count comes from saved data: NumLayerPins itself is kept as saved, and Initialize
	// reports the boundaries left without pins.
	const int32 NumBoundaries = FMath::Min(NumLayerPins, GVoxelMaxGeneratedPins);
	for (int32 Index = 0; Index < NumBoundaries; Index++)
	{
		FVoxelHeightSplitterBoundaryPins& Boundary = BoundaryPins.Emplace_GetRef();
		Boundary.HeightPin = CreateInputPin(FloatBuffer, FName(TEXT("Height"), Index + 1));
		Boundary.FalloffPin = CreateInputPin(FloatBuffer, FName(TEXT("Falloff"), Index + 1));
		StrengthPins.Add(CreateOutputPin(FloatBuffer, FName(TEXT("Strength"), Index + 2)));
	}
}

void FVoxelNode_HeightSplitter::PostSerialize()
{
	FVoxelNode::PostSerialize();
	FixupLayerPins();
}

void FVoxelNode_HeightSplitter::Initialize(FVoxelPinRefInitializer& Initializer)
{
	if (NumLayerPins > GVoxelMaxGeneratedPins)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("{0}: NumLayerPins is {1}, more than the {2} layers a node can have: only the first {2} are computed"),
			FVoxelMessageToken_NodeRef::Make(GetNodeRef()), FString::FromInt(NumLayerPins), FString::FromInt(GVoxelMaxGeneratedPins));
	}
	for (FVoxelHeightSplitterBoundaryPins& Boundary : BoundaryPins)
	{
		Initializer.InitializeInputPinRef(Boundary.HeightPin);
		Initializer.InitializeInputPinRef(Boundary.FalloffPin);
	}
	for (FVoxelOutputPinRef& Strength : StrengthPins)
	{
		Initializer.InitializeOutputPinRef(Strength);
	}
}

void FVoxelNode_HeightSplitter::Compute(FVoxelGraphQuery& Query) const
{
	if (BoundaryPins.IsEmpty() || BoundaryPins.Num() + 1 != StrengthPins.Num())
	{
		return;
	}
	QueueUpstream(HeightPin, Query);
	for (const FVoxelHeightSplitterBoundaryPins& Boundary : BoundaryPins)
	{
		QueueUpstream(Boundary.HeightPin, Query);
		QueueUpstream(Boundary.FalloffPin, Query);
	}

	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelFloatBuffer* Height = FindBuffer<FVoxelFloatBuffer>(HeightPin.GetValue(Query));
		if (!Height)
		{
			return;
		}
		TArray<FBoundary, TInlineAllocator<8>> Boundaries;
		for (const FVoxelHeightSplitterBoundaryPins& Pins : BoundaryPins)
		{
			FBoundary& Boundary = Boundaries.Emplace_GetRef();
			Boundary.Height = FindBuffer<FVoxelFloatBuffer>(Pins.HeightPin.GetValue(Query));
			Boundary.Falloff = FindBuffer<FVoxelFloatBuffer>(Pins.FalloffPin.GetValue(Query));
			if (!Boundary.Height || !Boundary.Falloff)
			{
				return;
			}
		}

		// Layer Layer lies between boundaries Layer - 1 and Layer; the first and the last have
		// one of them only.
		const int32 NumBoundaries = Boundaries.Num();
		for (int32 Layer = 0; Layer <= NumBoundaries; Layer++)
		{
			const FBoundary* Lower = Layer > 0 ? &Boundaries[Layer - 1] : nullptr;
			const FBoundary* Upper = Layer < NumBoundaries ? &Boundaries[Layer] : nullptr;

			FVoxelNodeBufferCount Count;
			Count.Add(*Height);
			for (const FBoundary* Boundary : {Lower, Upper})
			{
				if (Boundary)
				{
					Count.Add(*Boundary->Height);
					Count.Add(*Boundary->Falloff);
				}
			}
			if (!Count.bValid)
			{
				RaiseBufferSizeError();
				return;
			}

			FVoxelFloatBuffer Strength;
			Strength.Allocate(Count.Num);
			if (Lower && Upper)
			{
				VoxelNode_HeightSplitter_MiddleLayer(GetData(*Height), IsConstant(*Height),
					GetData(*Lower->Height), IsConstant(*Lower->Height), GetData(*Lower->Falloff), IsConstant(*Lower->Falloff),
					GetData(*Upper->Height), IsConstant(*Upper->Height), GetData(*Upper->Falloff), IsConstant(*Upper->Falloff),
					Count.Num, GetData(Strength));
			}
			else if (Upper)
			{
				VoxelNode_HeightSplitter_FirstLayer(GetData(*Height), IsConstant(*Height),
					GetData(*Upper->Height), IsConstant(*Upper->Height), GetData(*Upper->Falloff), IsConstant(*Upper->Falloff),
					Count.Num, GetData(Strength));
			}
			else
			{
				VoxelNode_HeightSplitter_LastLayer(GetData(*Height), IsConstant(*Height),
					GetData(*Lower->Height), IsConstant(*Lower->Height), GetData(*Lower->Falloff), IsConstant(*Lower->Falloff),
					Count.Num, GetData(Strength));
			}
			StoreOutput(Query, StrengthPins[Layer], MoveTemp(Strength));
		}
	});
}
