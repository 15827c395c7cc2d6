/*
 * Spawns a voxel stamp actor for each usable input spline, gives it a spline component filled from
 * the spline data and a height or volume stamp, and forwards the spline data to the output pin.
 * The actor takes its transform from the optional points pin or else from the actor that owns the
 * PCG component, is attached to that owner, and is registered as a managed resource of the
 * component. The settings class describes the pins and holds the stamp parameters, and the element
 * reads them in a single execution call.
 */
#include "Elements/VoxelPCGCreateVoxelSpline.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGLog.h"
#include "PCGManagedResources.h"
#include "PCGPointData.h"
#include "PCGSplineData.h"
#include "Layers/VoxelLayer.h"
#include "Stamps/Splines/VoxelHeightSplineStamp.h"
#include "Stamps/Splines/VoxelSplineComponent.h"
#include "Stamps/Splines/VoxelSplineStampGraphs.h"
#include "Stamps/VoxelStampActor.h"
#include "Stamps/Splines/VoxelVolumeSplineStamp.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Components/SceneComponent.h"

namespace
{
	const FName ActorPointsLabel = "Actor Points";
}

UPCGCreateVoxelSplineSettings::UPCGCreateVoxelSplineSettings()
{
	Layer = UVoxelHeightLayer::GetDefaultLayer();
}

FString UPCGCreateVoxelSplineSettings::GetAdditionalTitleInformation() const
{
	return bVolumeSpline ? TEXT("Volume Spline") : TEXT("Height Spline");
}

TArray<FPCGPinProperties> UPCGCreateVoxelSplineSettings::InputPinProperties() const
{
	FPCGPinProperties Splines(PCGPinConstants::DefaultInputLabel, EPCGDataType::Spline);
	Splines.PinStatus = EPCGPinStatus::Required;
	FPCGPinProperties ActorPoints(ActorPointsLabel, EPCGDataType::Point);
	ActorPoints.Tooltip = FText::FromString(TEXT("Spline actor transforms, if not provided, will use owning actor transform"));
	return {Splines, ActorPoints};
}

TArray<FPCGPinProperties> UPCGCreateVoxelSplineSettings::OutputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel, EPCGDataType::Spline)};
}

FPCGElementPtr UPCGCreateVoxelSplineSettings::CreateElement() const
{
	return MakeShared<FPCGCreateVoxelSplineElement, ESPMode::ThreadSafe>();
}

bool FPCGCreateVoxelSplineElement::ExecuteInternal(FPCGContext* Context) const
{
	const UPCGCreateVoxelSplineSettings* Settings = Context->GetInputSettings<UPCGCreateVoxelSplineSettings>();
	if (!Settings)
	{
		// True tells PCG that the element has finished, not that it produced anything; false would
		// make it be called again.
		return true;
	}
	const TArray<FPCGTaggedData> Splines = Context->InputData.GetInputsByPin(PCGPinConstants::DefaultInputLabel);
	const TArray<FPCGTaggedData> ActorPointInputs = Context->InputData.GetInputsByPin(ActorPointsLabel);
	UPCGComponent* Component = Context->GetComponent();
	if (!Component)
	{
		return true;
	}

	// Only point data holds points: anything else on the pin would be read as such otherwise.
	TArray<const UPCGPointData*> ActorPoints;
	int32 NumActorPoints = 0;
	for (const FPCGTaggedData& Input : ActorPointInputs)
	{
		const UPCGPointData* Points = Cast<UPCGPointData>(Input.Data.Get());
		if (!Points)
		{
			PCGLog::LogWarningOnGraph(FText::FromString(FString::Printf(TEXT("Data on pin '%s' is not point data and holds no points."), *ActorPointsLabel.ToString())), Context);
			continue;
		}
		ActorPoints.Add(Points);
		NumActorPoints += Points->GetPoints().Num();
	}
	// Treats the points of all accepted inputs as one list. With inputs of 3 and 2 points, index 4
	// becomes 4 - 3 = 1 and gives the second point of the second input. An index past the end
	// gives null.
	const auto GetActorPoint = [&](int32 Index) -> const FPCGPoint*
	{
		for (const UPCGPointData* Points : ActorPoints)
		{
			if (Index < Points->GetPoints().Num())
			{
				return &Points->GetPoints()[Index];
			}
			Index -= Points->GetPoints().Num();
		}
		return nullptr;
	};

	AActor* TargetActor = Component->GetOwner();
	for (int32 SplineIndex = 0; SplineIndex < Splines.Num(); SplineIndex++)
	{
		const FPCGTaggedData& Input = Splines[SplineIndex];
		UPCGSplineData* SplineData = const_cast<UPCGSplineData*>(Cast<UPCGSplineData>(Input.Data.Get()));
		if (!SplineData || !TargetActor)
		{
			continue;
		}

		// The fallback when no point applies: the owner's root transform, or identity for an owner
		// without a root component.
		FTransform Transform = TargetActor->GetRootComponent() ? TargetActor->GetRootComponent()->GetComponentTransform() : FTransform::Identity;
		if (NumActorPoints >= 1)
		{
			int32 PointIndex = 0;
			// Equal counts pair spline and point by index, so with 3 splines and 3 points the last
			// spline takes point 2. A single point is shared by all splines without a warning,
			// while 5 points for 3 splines warn and use point 0. Splines.Num() counts every entry
			// on the pin, including skipped ones, so the pairing follows pin order.
			if (NumActorPoints == Splines.Num())
			{
				PointIndex = SplineIndex;
			}
			else if (NumActorPoints != 1)
			{
				PCGLog::LogWarningOnGraph(FText::FromString(FString::Printf(TEXT("The data provided on pin '%s' does not have a consistent size with the input index '%d'. Will use the first one."), *ActorPointsLabel.ToString(), SplineIndex)), Context);
			}
			if (const FPCGPoint* Point = GetActorPoint(PointIndex))
			{
				Transform = Point->Transform;
			}
		}

		UWorld* World = TargetActor->GetWorld();
		AVoxelStampActor* Actor = World ? World->SpawnActor<AVoxelStampActor>() : nullptr;
		if (!Actor)
		{
			continue;
		}
		Actor->SetActorTransform(Transform);

		UPCGManagedActors* Managed = NewObject<UPCGManagedActors>(Component);
		Actor->Tags = TargetActor->Tags;
		// The tags were just copied from the owner, which may itself carry the PCG tag, hence
		// AddUnique.
		Actor->Tags.AddUnique(PCGHelpers::DefaultPCGActorTag);
		PCGActorHelpers::AttachToParent(Actor, TargetActor, Settings->AttachOptions, Context);
		SplineData->TargetActor = Actor;
		Managed->GeneratedActorsArray.Add(TSoftObjectPtr<AActor>(Actor));
		// Registered before the spline component is created, so the actor is already tracked by
		// the PCG component if the loop moves on early below.
		Component->AddToManagedResources(Managed);

		UVoxelSplineComponent* SplineComponent = NewObject<UVoxelSplineComponent>(Actor, NAME_None, RF_Transactional);
		if (!SplineComponent)
		{
			continue;
		}
		Actor->AddInstanceComponent(SplineComponent);
		if (USceneComponent* Root = Actor->GetRootComponent())
		{
			SplineComponent->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform);
		}
		// Places the spline component exactly on the actor's root, so the chosen actor transform
		// alone positions it.
		SplineComponent->SetRelativeTransform(FTransform::Identity);
		SplineComponent->RegisterComponent();
		SplineData->ApplyTo(*SplineComponent);

		if (Settings->bVolumeSpline)
		{
			FVoxelVolumeSplineStamp Stamp;
			Stamp.Graph = Settings->VolumeGraph;
			Stamp.BlendMode = Settings->VolumeBlendMode;
			Stamp.Smoothness = Settings->Smoothness;
			Stamp.Priority = Settings->Priority;
			Stamp.Behavior = Settings->StampBehavior;
			// The kind of Layer has to agree with bVolumeSpline, since the cast gives null for any
			// other layer class. The same holds for the height branch.
			Stamp.Layer = Cast<UVoxelVolumeLayer>(Settings->Layer.Get());
			Actor->SetStamp(Stamp);
		}
		else
		{
			FVoxelHeightSplineStamp Stamp;
			Stamp.Graph = Settings->HeightGraph;
			Stamp.BlendMode = Settings->HeightBlendMode;
			Stamp.Smoothness = Settings->Smoothness;
			Stamp.Priority = Settings->Priority;
			Stamp.Behavior = Settings->StampBehavior;
			Stamp.Layer = Cast<UVoxelHeightLayer>(Settings->Layer.Get());
			Actor->SetStamp(Stamp);
		}

		// Starting from a copy of the input entry keeps its tags; only the data and pin are then
		// set. Skipped splines add no output, so output indices can differ from input indices.
		FPCGTaggedData& Output = Context->OutputData.TaggedData.Add_GetRef(Input);
		Output.Data = SplineData;
		Output.Pin = PCGPinConstants::DefaultOutputLabel;
	}

	// Settings objects that arrive as input data are passed on unchanged, pin label included.
	for (const FPCGTaggedData& Input : Context->InputData.TaggedData)
	{
		if (Cast<UPCGSettings>(Input.Data.Get()))
		{
			Context->OutputData.TaggedData.Add(Input);
		}
	}
	return true;
}
