/*
 * Places a spline stamp, built in code, at a fixed step and later logs the volume layer's value at
 * two points, one on the spline and one beside it. Tick drives this through two latches in GScene:
 * bSpawned must be set before a print is considered, and bPrinted ends the work. GScene also holds
 * the actor, by which DescribeStamp recognises the stamp, and the rooted graph, which Reset has to
 * release.
 */
#include "Scenes/KavriSplineStampScene.h"
#include "Scenes/KavriSceneClock.h"
#include "Scenes/KavriStampSceneGraphs.h"

#include "Engine/World.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Math/VoxelInterval.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Stamps/Splines/VoxelHeightSplineStamp.h"
#include "Stamps/Splines/VoxelSplineComponent.h"
#include "Stamps/Splines/VoxelSplineStampGraphs.h"
#include "Stamps/Splines/VoxelSplineStampOutputNodes.h"
#include "Stamps/VoxelStampActor.h"
#include "Stamps/VoxelStampComponent.h"
#include "UObject/Package.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriSplineStamp, Log, All);

namespace
{
	const FVector SplineStart(-3000.0, 0.0, 0.0);
	const FVector SplineEnd(3000.0, 0.0, 0.0);
	// On the spline, and beyond its width.
	const FVector Probes[] = {FVector(-2000.0, 0.0, 0.0), FVector(-2000.0, 500.0, 0.0)};
	// After the graph stamp's and the sphere's own checks, which the spline would cover.
	const FKavriSceneStep GSpawn(TEXT("the spline stamp"), 48);
	const FKavriSceneStep GPrint(TEXT("the spline's queries"), 50);

	struct FSplineStampScene
	{
		TWeakObjectPtr<AVoxelStampActor> Actor;
		// A graph made in code belongs to no package the collector roots.
		UVoxelHeightSplineGraph* Graph = nullptr;
		bool bSpawned = false;
		bool bPrinted = false;
	};

	FSplineStampScene GScene;

	// A height spline graph whose only node is its output, "Height", "HeightRange" and
	// "MaxWidth" set as pin defaults.
	UVoxelHeightSplineGraph* MakeGraph()
	{
		FVoxelSerializedGraph Serialized;
		FVoxelSerializedNode& Node = KavriStampScenes::AddOutputNode<FVoxelOutputNode_OutputHeightSpline>(Serialized);
		// FindChecked asserts when the node has no pin of that name, so these names must match the
		// pins the output node declares. The height of -50 lies inside the range of -100 to 0 set
		// next.
		Node.InputPins.FindChecked(TEXT("Height")).DefaultValue = FVoxelPinValue::Make(-50.f);
		Node.InputPins.FindChecked(TEXT("HeightRange")).DefaultValue = FVoxelPinValue::Make(FVoxelFloatRange(-100.f, 0.f));
		Node.InputPins.FindChecked(TEXT("MaxWidth")).DefaultValue = FVoxelPinValue::Make(100.f);

		UVoxelHeightSplineGraph* Graph = NewObject<UVoxelHeightSplineGraph>(GetTransientPackage(), TEXT("KavriSplineHeightGraph"));
		// The move hands the local graph's contents over, so Node, a reference into it, must not
		// be used from here on.
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = MoveTemp(Serialized);
		return Graph;
	}

	void PrintVolumeAt(UWorld& World, const FVector& Position, const int32 Frame)
	{
		UE_LOG(LogKavriSplineStamp, Display, TEXT("voxel spline stamp: %s"), *KavriStampScenes::DescribeVolumeAt(World, Position, Frame));
	}

	void SpawnStamp(UWorld& World, const int32 Frame)
	{
		GScene.Graph = MakeGraph();
		GScene.Graph->AddToRoot();

		AVoxelStampActor* Actor = World.SpawnActor<AVoxelStampActor>();
		GScene.Actor = Actor;
		// The spline comes first: the stamp takes it when it is set.
		UVoxelSplineComponent* Spline = NewObject<UVoxelSplineComponent>(Actor, TEXT("Spline"));
		Spline->AttachToComponent(Actor->GetStampComponent(), FAttachmentTransformRules::KeepRelativeTransform);
		Spline->RegisterComponent();
		Spline->ClearSplinePoints(false);
		// The points are local, but the actor is spawned without a transform and so sits at the
		// origin, which makes them world positions that Probes can be compared with. Only the last
		// call passes true, so the spline is rebuilt once, with both points in it.
		Spline->AddSplinePoint(SplineStart, ESplineCoordinateSpace::Local, false);
		Spline->AddSplinePoint(SplineEnd, ESplineCoordinateSpace::Local, true);

		FVoxelHeightSplineStamp Stamp;
		Stamp.Graph = GScene.Graph;
		Stamp.Priority = 1;
		Stamp.BlendMode = EVoxelHeightBlendMode::Override;
		Actor->SetStamp(Stamp);

		UE_LOG(LogKavriSplineStamp, Display, TEXT("voxel spline stamp: an override height spline stamp from (%s) to (%s) placed at frame %d"),
			*SplineStart.ToString(),
			*SplineEnd.ToString(),
			Frame);
	}
}

void FKavriSplineStampScene::Tick(UWorld& World, const int32 Frame, const int32 RenderedState)
{
	if (!GScene.bSpawned && GSpawn.HasCome())
	{
		GScene.bSpawned = true;
		SpawnStamp(World, Frame);
	}
	// A print that is due waits, frame after frame, until a state with index 1 or more has been
	// rendered.
	if (GScene.bPrinted || !GScene.bSpawned || !GPrint.HasCome() || RenderedState < 1)
	{
		return;
	}
	GScene.bPrinted = true;
	for (const FVector& Position : Probes)
	{
		PrintVolumeAt(World, Position, Frame);
	}
}

FString FKavriSplineStampScene::DescribeStamp(const USceneComponent* StampComponent)
{
	const AActor* Owner = StampComponent ? StampComponent->GetOwner() : nullptr;
	// The null test on Owner matters: before the spawn GScene.Actor is null too, and a component
	// without an owner would otherwise match.
	if (Owner && Owner == GScene.Actor.Get())
	{
		return TEXT("the spline stamp");
	}
	return {};
}

void FKavriSplineStampScene::Reset()
{
	// The root reference goes first, because the assignment below drops the pointer needed to
	// remove it.
	if (GScene.Graph)
	{
		GScene.Graph->RemoveFromRoot();
	}
	GScene = FSplineStampScene();
}
