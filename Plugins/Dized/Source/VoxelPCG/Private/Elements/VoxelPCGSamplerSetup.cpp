/*
 * Prepares a sampler run: it works out the box to sample from the component actor and an optional
 * shape, then creates the point data that receives the result. ComputeBounds returns an all-zero
 * box to mean that nothing can be sampled, and IsUsable turns that marker down. The output is
 * added only after all checks have passed, so each early return leaves the context's output
 * untouched.
 */
#include "Elements/VoxelPCGSamplerSetup.h"
#include "Messages/VoxelMessage.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGPointData.h"

#include <cmath>

namespace
{
	const FName BoundingShapeLabel = TEXT("Bounding Shape");
	const FName DependencyLabel = TEXT("Dependency");

	FBox GetBoundsOf(const UPCGSpatialData* Data)
	{
		return Data ? Data->GetBounds() : FBox(ForceInit);
	}

	FVoxelBox ComputeBounds(const FPCGContext& Context, const UPCGComponent& Component, const bool bUnbounded)
	{
		const FVoxelBox Zero(FVector::ZeroVector, FVector::ZeroVector);
		// An attached shape wins over bUnbounded, so the huge box is used only when the pin is
		// empty.
		if (bUnbounded && Context.InputData.GetInputsByPin(BoundingShapeLabel).Num() == 0)
		{
			return FVoxelBox(FVector(-1e30), FVector(1e30));
		}
		const UPCGSpatialData* ActorData = Component.GetActorPCGData();
		const FBox ActorBounds = GetBoundsOf(ActorData);
		if (const UPCGSpatialData* Shape = Context.InputData.GetSpatialUnionOfInputsByPin(BoundingShapeLabel))
		{
			const FBox ShapeBounds = Shape->GetBounds();
			if (!ShapeBounds.IsValid || !ActorBounds.IsValid || !ShapeBounds.Intersect(ActorBounds))
			{
				return Zero;
			}
			// The overlap is taken per axis: a shape from 0 to 100 and an actor from 50 to 200
			// give 50 to 100.
			return FVoxelBox(FVector::Max(ShapeBounds.Min, ActorBounds.Min), FVector::Min(ShapeBounds.Max, ActorBounds.Max));
		}
		if (!ActorBounds.IsValid)
		{
			return Zero;
		}
		return FVoxelBox(ActorBounds.Min, ActorBounds.Max);
	}

	bool IsUsable(const FVoxelBox& Box)
	{
		const double Values[6] = {Box.Min.X, Box.Min.Y, Box.Min.Z, Box.Max.X, Box.Max.Y, Box.Max.Z};
		bool bAllZero = true;
		for (const double Value : Values)
		{
			if (!std::isfinite(Value))
			{
				return false;
			}
			bAllZero &= Value == 0.;
		}
		// A box that is flat on an axis still passes, and so does the 1e30 box, which is finite
		// and ordered.
		return !bAllZero && Box.Min.X <= Box.Max.X && Box.Min.Y <= Box.Max.Y && Box.Min.Z <= Box.Max.Z;
	}
}

TArray<FPCGPinProperties> FVoxelPCGSamplerSetup::InputPins()
{
	FPCGPinProperties Shape(BoundingShapeLabel, EPCGDataType::Spatial);
	Shape.bAllowMultipleConnections = false;
	Shape.bAllowMultipleData = false;
	return {Shape, FPCGPinProperties(DependencyLabel, EPCGDataType::Any)};
}

TOptional<FVoxelPCGSamplerSetup::FTarget> FVoxelPCGSamplerSetup::Begin(FPCGContext& Context, const FVoxelStackLayer& Layer, const bool bUnbounded)
{
	UPCGComponent* Component = Context.GetComponent();
	if (!Component)
	{
		return {};
	}
	if (!Layer.IsValid())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid layer"));
		return {};
	}
	const FVoxelBox Bounds = ComputeBounds(Context, *Component, bUnbounded);
	if (!IsUsable(Bounds))
	{
		return {};
	}

	UPCGPointData* PointData = NewObject<UPCGPointData>();
	PointData->InitializeMetadata();
	FPCGTaggedData& Output = Context.OutputData.TaggedData.AddDefaulted_GetRef();
	Output.Data = PointData;
	// The node's only output pin, which the executor routes by.
	Output.Pin = PCGPinConstants::DefaultOutputLabel;
	return FTarget{Component, Bounds, PointData};
}
