#include "Scenes/KavriGraphStampScene.h"
#include "Scenes/KavriSceneClock.h"
#include "Scenes/KavriStampSceneGraphs.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Math/VoxelBox2D.h"
#include "Math/VoxelInterval.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Stamps/Graphs/VoxelGraphStampAssets.h"
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Stamps/VoxelStampActor.h"
#include "UObject/Package.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriGraphStamps, Log, All);

namespace
{
	const FKavriSceneStep GSphereMove(TEXT("the sphere's move"), 45);
	// The spline stamp comes at frame 48: a state started before it is the sphere's.
	const FKavriSceneStep GSphereMoveEnd(TEXT("the end of the sphere's move"), 47);
	const FVector SphereStart(0.0, 0.0, -100.0);
	const FVector SphereOffset(2000.0, 0.0, 0.0);
	const FVector Probes[] = {FVector(0.0, 0.0, 0.0), FVector(1000.0, 0.0, 0.0), FVector(6000.0, 0.0, 0.0)};

	struct FGraphStampScene
	{
		TWeakObjectPtr<AVoxelStampActor> HeightActor;
		TWeakObjectPtr<AVoxelStampActor> SphereActor;
		// A graph made in code belongs to no package the collector roots.
		UVoxelHeightGraph* Graph = nullptr;
		bool bPrintedFirstState = false;
		// Until the origin has been queried again after the move.
		bool bSphereMoved = false;
		// The newest state when the sphere moved, until a newer one is seen or the wait ends.
		int32 StateAtMove = -1;
	};

	FGraphStampScene GScene;

	// A height graph whose only node is its output, "Height", "HeightRange" and "Bounds" set as
	// pin defaults: what an author gets by typing the values into the output node.
	UVoxelHeightGraph* MakeFlatHeightGraph()
	{
		FVoxelSerializedGraph Serialized;
		FVoxelSerializedNode& Node = KavriStampScenes::AddOutputNode<FVoxelOutputNode_OutputHeight>(Serialized);
		Node.InputPins.FindChecked(TEXT("Height")).DefaultValue = FVoxelPinValue::Make(-100.f);
		Node.InputPins.FindChecked(TEXT("HeightRange")).DefaultValue = FVoxelPinValue::Make(FVoxelFloatRange(-200.f, 0.f));
		Node.InputPins.FindChecked(TEXT("Bounds")).DefaultValue = FVoxelPinValue::Make(FVoxelBox2D(FVector2d(-5000.0, -5000.0), FVector2d(5000.0, 5000.0)));

		UVoxelHeightGraph* Graph = NewObject<UVoxelHeightGraph>(GetTransientPackage(), TEXT("KavriFlatHeightGraph"));
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = MoveTemp(Serialized);
		return Graph;
	}

	void PrintVolumeAt(UWorld& World, const FVector& Position, const int32 Frame)
	{
		UE_LOG(LogKavriGraphStamps, Display, TEXT("voxel stamps: %s"), *KavriStampScenes::DescribeVolumeAt(World, Position, Frame));
	}

	// The voxel world's newest state, computing or rendered; null without a runtime.
	const FVoxelState* FindNewestState(UWorld& World)
	{
		for (TActorIterator<AVoxelWorld> It(&World); It; ++It)
		{
			const TSharedPtr<FVoxelWorldRuntime> Runtime = It->GetRuntime();
			if (Runtime)
			{
				return Runtime->NewState ? Runtime->NewState.Get() : Runtime->State.Get();
			}
		}
		return nullptr;
	}

}

void FKavriGraphStampScene::SpawnStamps(UWorld& World)
{
	GScene.Graph = MakeFlatHeightGraph();
	GScene.Graph->AddToRoot();

	FVoxelHeightGraphStamp Height;
	Height.Graph = GScene.Graph;
	AVoxelStampActor* HeightActor = World.SpawnActor<AVoxelStampActor>();
	HeightActor->SetStamp(Height);
	GScene.HeightActor = HeightActor;

	FVoxelShapeStamp Sphere;
	Sphere.Shape.InitializeAs<FVoxelSphereShape>().Radius = 300.0;
	Sphere.BlendMode = EVoxelVolumeBlendMode::Subtractive;
	AVoxelStampActor* SphereActor = World.SpawnActor<AVoxelStampActor>();
	SphereActor->SetActorLocation(SphereStart);
	SphereActor->SetStamp(Sphere);
	GScene.SphereActor = SphereActor;

	UE_LOG(LogKavriGraphStamps, Display, TEXT("voxel stamps: a height graph stamp and a subtractive sphere at (%s) placed before begin play"), *SphereStart.ToString());
}

void FKavriGraphStampScene::Tick(UWorld& World, const int32 Frame, const int32 RenderedState)
{
	if (!GScene.bPrintedFirstState && RenderedState >= 1)
	{
		GScene.bPrintedFirstState = true;
		for (const FVector& Position : Probes)
		{
			PrintVolumeAt(World, Position, Frame);
		}
	}
	if (GSphereMove.IsDue())
	{
		if (AVoxelStampActor* Sphere = GScene.SphereActor.Get())
		{
			const FVoxelState* Newest = FindNewestState(World);
			GScene.StateAtMove = Newest ? Newest->Index : -1;
			Sphere->SetActorLocation(Sphere->GetActorLocation() + SphereOffset);
			GScene.bSphereMoved = true;
			UE_LOG(LogKavriGraphStamps, Display, TEXT("voxel stamps: the sphere moved 2000 units on X at frame %d"), Frame);
		}
	}
	else if (GScene.bSphereMoved)
	{
		// Queries read the layers as the stamp manager last flushed them, which the query itself
		// does: the next frame sees the moved sphere.
		GScene.bSphereMoved = false;
		PrintVolumeAt(World, Probes[0], Frame);
	}
	// The chunks meshed around the camera read the sphere's old and new places: its move
	// invalidates them and starts a state.
	if (GScene.StateAtMove != -1 && GSphereMove.HasCome() && !GSphereMove.IsDue())
	{
		const FVoxelState* Newest = FindNewestState(World);
		if (Newest && Newest->Index > GScene.StateAtMove)
		{
			UE_LOG(LogKavriGraphStamps, Display, TEXT("voxel stamps: the sphere's move started %s at frame %d"), *Newest->Name.ToString(), Frame);
			GScene.StateAtMove = -1;
		}
		else if (GSphereMoveEnd.HasCome())
		{
			UE_LOG(LogKavriGraphStamps, Display, TEXT("voxel stamps: the sphere's move started no state by frame %d"), Frame);
			GScene.StateAtMove = -1;
		}
	}
}

FString FKavriGraphStampScene::DescribeStamp(const USceneComponent* StampComponent)
{
	const AActor* Owner = StampComponent ? StampComponent->GetOwner() : nullptr;
	if (Owner && Owner == GScene.HeightActor.Get())
	{
		return TEXT("the height graph stamp");
	}
	if (Owner && Owner == GScene.SphereActor.Get())
	{
		return TEXT("the sphere");
	}
	return {};
}

void FKavriGraphStampScene::Reset()
{
	if (GScene.Graph)
	{
		GScene.Graph->RemoveFromRoot();
	}
	GScene = FGraphStampScene();
}
