/*
 * Lets a voxel graph edit the heights inside a circle. MakeRuntime checks the modifier and
 * prepares an evaluator for the graph's sculpt output node; Apply gathers the samples within the
 * radius, hands their positions and current heights to the graph in one query, and writes the
 * returned heights back. The grid is touched only once the graph has returned a usable number of
 * heights, so a failed evaluation leaves it as it was.
 */
#include "Sculpt/Height/VoxelHeightGraphModifier.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Height/VoxelHeightSculptApply.h"
#include "Sculpt/VoxelSculptGraphFunctionLibrary.h"
#include "Sculpt/VoxelSculptGraphNodes.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"

// Returns null when there is no graph, when the centre or radius is not finite, or when the graph
// gives no valid evaluator. Only the non-finite case reports a message here.
TSharedPtr<FVoxelHeightModifierRuntime> FVoxelGraphHeightModifier::MakeRuntime() const
{
	if (!Graph.Graph)
	{
		return nullptr;
	}
	// Modifiers arrive from clients: a non-finite value would size the edit from garbage.
	if (!FMath::IsFinite(Center.X) || !FMath::IsFinite(Center.Y) || !FMath::IsFinite(Radius))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: graph height modifier with a non-finite centre or radius: edit not applied"), Graph.Graph.Get());
		return nullptr;
	}

	// The graph's transform sits at the edit's centre with a Z of 0, so its local space is centred
	// on the edit.
	const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create(
		FVoxelObjectPtr(Graph.Graph.Get()),
		*Graph.Graph,
		Graph.ParameterOverrides,
		FTransform(FVector(Center.X, Center.Y, 0.)),
		FVoxelDependencyCollector::Null);

	FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputSculptHeight::StaticStruct(), Environment);
	if (!Evaluator.IsValid())
	{
		return nullptr;
	}

	const TSharedRef<FVoxelGraphHeightModifierRuntime> Runtime = MakeShared<FVoxelGraphHeightModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	Runtime->Evaluator = MoveTemp(Evaluator);
	return Runtime;
}

// The square around the circle; Apply leaves out the samples in its corners.
FVoxelBox2D FVoxelGraphHeightModifierRuntime::GetBounds() const
{
	return FVoxelBox2D(Center - double(Radius), Center + double(Radius));
}

void FVoxelGraphHeightModifierRuntime::Apply(const FVoxelHeightModifierContext& Context) const
{
	const FVoxelIntBox2D& Bounds = Context.Bounds;
	const FIntPoint Size = Bounds.Max - Bounds.Min;
	// Max is exclusive, so equal corners mean no samples. Returning here also keeps Edit(0) below
	// from running on empty buffers.
	if (Size.X <= 0 || Size.Y <= 0)
	{
		return;
	}
	if (Context.HeightScale == 0.f || !FMath::IsFinite(Context.HeightScale))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Graph height modifier: the sculpt's vertical scale is zero or not finite: edit not applied"));
		return;
	}

	float* Heights = Context.Grid.Heights.GetData();
	// Room for the whole box, as the number of samples inside the circle is known only after the
	// loop. The buffers are cut down to Num afterwards.
	const int32 Capacity = Size.X * Size.Y;

	FVoxelInt32Buffer Indices;
	FVoxelDoubleVector2DBuffer Positions;
	FVoxelFloatBuffer Previous;
	FVoxelBoolBuffer IsValid;
	Indices.Allocate(Capacity);
	Positions.Allocate(Capacity);
	Previous.Allocate(Capacity);
	IsValid.Allocate(Capacity);

	const double RadiusSquared = double(Radius * Radius);
	// Raw pointers for the gathering loop. OutIndices is read again in the write-back after
	// SetNumUnsafe, so the storage must not move in between.
	int32* OutIndices = &Indices.Edit(0);
	double* OutX = &Positions.X.Edit(0);
	double* OutY = &Positions.Y.Edit(0);
	float* OutPrevious = &Previous.Edit(0);
	bool* OutIsValid = &IsValid.Edit(0);
	int32 Num = 0;
	for (int32 Y = Bounds.Min.Y; Y < Bounds.Max.Y; Y++)
	{
		for (int32 X = Bounds.Min.X; X < Bounds.Max.X; X++)
		{
			const FVector2D Position = Context.GetWorldPosition(X, Y);
			if ((Center - Position).SizeSquared() > RadiusSquared)
			{
				continue;
			}
			const int32 Index = Context.GetIndex(X, Y);
			// Samples inside the circle are packed into consecutive slots: a slot is the sample's
			// place in the query, and Indices leads from it back to the grid.
			OutIndices[Num] = Index;
			OutX[Num] = Position.X;
			OutY[Num] = Position.Y;
			OutPrevious[Num] = Heights[Index];
			// A sample without a finite height is still passed to the graph, marked as not valid,
			// so the graph can give it a height.
			OutIsValid[Num] = FMath::IsFinite(Heights[Index]);
			Num++;
		}
	}
	if (Num == 0)
	{
		return;
	}
	Indices.SetNumUnsafe(Num);
	Positions.SetNumUnsafe(Num);
	Previous.SetNumUnsafe(Num);
	IsValid.SetNumUnsafe(Num);

	const TUniquePtr<FVoxelGraphContext> GraphContext = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = GraphContext->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FPosition2D>().SetWorldDouble(Positions);
	FVoxelGraphParameters::FHeightSculpt& Sculpt = Query.AddParameter<FVoxelGraphParameters::FHeightSculpt>();
	Sculpt.Height.Set(Previous);
	Sculpt.IsValid.Set(IsValid);

	const FVoxelRuntimePinValue Value = Evaluator.GetNode<FVoxelOutputNode_OutputSculptHeight>().HeightPin.GetSynchronous(Query);
	const FVoxelFloatBuffer* Out = Value.IsValid() ? &Value.Get<FVoxelFloatBuffer>() : nullptr;
	// One height is a constant that serves every sample; otherwise there must be one height per
	// sample. For 50 samples, 1 or 50 heights are accepted and 49 are refused.
	if (!Out || (Out->Num() != 1 && Out->Num() != Num))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: the graph returned {1} heights for {2} samples: edit not applied"),
			Evaluator.Environment ? Evaluator.Environment->Owner.Resolve() : nullptr,
			FString::FromInt(Out ? Out->Num() : 0),
			FString::FromInt(Num));
		return;
	}

	// Set only after the checks above, so a refused edit does not mark the heights as modified.
	Context.Grid.bHeightsModified = true;
	for (int32 Slot = 0; Slot < Num; Slot++)
	{
		// The graph's height replaces the old one outright: any falloff towards the edge has to
		// come from the graph.
		Heights[OutIndices[Slot]] = (*Out)[Slot];
	}
}
