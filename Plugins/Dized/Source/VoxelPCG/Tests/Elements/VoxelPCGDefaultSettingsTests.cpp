// A first try with every procedural node of the module: each one, at its default settings (the
// layer aside, which names the world's), alone in a graph on a small height world and on a small
// volume world, fed the points of a default sampler when it takes data. Each generation ends, with
// output data or a message saying why there is none.

#include "Elements/VoxelPCGSampler.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformTime.h"
#include "Layers/VoxelLayerStack.h"
#include "Messages/VoxelMessage.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Stamps/VoxelTestShapeStamps.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/UObjectHash.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
	// The procedural nodes of the module that can be placed in a graph.
	TArray<UClass*> GetModuleSettingsClasses()
	{
		TArray<UClass*> Classes;
		GetDerivedClasses(UPCGSettings::StaticClass(), Classes);
		Classes.RemoveAll([](const UClass* Class)
		{
			// The frame's base is no node of its own.
			return Class->HasAnyClassFlags(CLASS_Abstract) || Class == UVoxelPCGSettings::StaticClass() || !Class->GetPathName().StartsWith(TEXT("/Script/VoxelPCG."));
		});
		Classes.Sort([](const UClass& A, const UClass& B) { return A.GetName() < B.GetName(); });
		return Classes;
	}

	// Points the settings' "Layer" at Layer, when they have one.
	void SetLayer(UPCGSettings& Settings, const FVoxelStackLayer& Layer)
	{
		const FStructProperty* Property = CastField<FStructProperty>(Settings.GetClass()->FindPropertyByName(TEXT("Layer")));
		if (Property && Property->Struct == FVoxelStackLayer::StaticStruct())
		{
			*Property->ContainerPtrToValuePtr<FVoxelStackLayer>(&Settings) = Layer;
		}
	}
}

TEST(VoxelPCGDefaultSettings, EveryNodeEndsWithDataOrAMessageOnHeightAndVolumeWorlds)
{
	const TArray<UClass*> Classes = GetModuleSettingsClasses();
	ASSERT_TRUE(Classes.Contains(UPCGVoxelSamplerSettings::StaticClass()));

	for (const bool bVolume : {false, true})
	{
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
		UVoxelHeightLayer* Height = NewObject<UVoxelHeightLayer>();
		UVoxelVolumeLayer* Volume = NewObject<UVoxelVolumeLayer>();
		UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>();
		Stack->HeightLayers.Reset();
		Stack->VolumeLayers.Reset();
		Stack->HeightLayers.Add(Height);
		Stack->VolumeLayers.Add(Volume);
		FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
		if (bVolume)
		{
			Manager.Register(FVoxelTestSphereStamp::Make(Volume, FVector(0., 0., 100.), 300., 100.));
		}
		else
		{
			Manager.Register(FVoxelTestPlaneStamp::Make(Height, 100., 0., 2000.));
		}
		Manager.FlushPendingStamps();
		const FVoxelStackLayer Layer(Stack, bVolume ? static_cast<UVoxelLayer*>(Volume) : Height);

		for (UClass* Class : Classes)
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(*FString::Printf(TEXT("%s on a %s world"), *Class->GetName(), bVolume ? TEXT("volume") : TEXT("height"))));
			AActor* Actor = World->SpawnActor<AActor>();
			UPCGComponent* Component = NewObject<UPCGComponent>(Actor);
			Component->ActorData = NewObject<UPCGVolumeData>();
			Component->ActorData->Bounds = FBox(FVector(-1000., -1000., -200.), FVector(1000., 1000., 400.));
			UPCGGraph* Graph = NewObject<UPCGGraph>();
			UPCGSettings* Settings = NewObject<UPCGSettings>(Graph, Class);
			SetLayer(*Settings, Layer);
			UPCGNode* Node = Graph->AddNode(Settings);
			// A node working on data gets the points a sampler at its defaults lays on the world.
			const TArray<FPCGPinProperties> Inputs = Settings->InputPinProperties();
			if (Inputs.Num() > 0 && Class != UPCGVoxelSamplerSettings::StaticClass())
			{
				UPCGVoxelSamplerSettings* Sampler = NewObject<UPCGVoxelSamplerSettings>(Graph);
				Sampler->Layer = Layer;
				Graph->AddEdge(Graph->AddNode(Sampler), "Out", Node, Inputs[0].Label);
			}
			Component->Graph = Graph;

			TArray<FString> Messages;
			{
				FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
				Component->Generate();
				const double Deadline = FPlatformTime::Seconds() + 60.;
				while (!Component->TickGeneration() && FPlatformTime::Seconds() < Deadline)
				{
					FVoxelTaskContext::FlushGameThreadTasks();
				}
				FVoxelTaskContext::FlushGameThreadTasks();
			}
			EXPECT_FALSE(Component->IsGenerating()) << "the generation did not end";
			const int32 NumData = Component->GetGeneratedGraphOutput().TaggedData.Num();
			EXPECT_TRUE(NumData > 0 || !Messages.IsEmpty()) << "neither data nor a message";
			Component->Cleanup();
			Actor->Destroy();
		}

		FVoxelStampTreeTaskQueue::Drain();
		World->DestroyWorld(false);
		for (UObject* Object : {static_cast<UObject*>(Height), static_cast<UObject*>(Volume), static_cast<UObject*>(Stack)})
		{
			Object->MarkAsGarbage();
		}
		FVoxelTaskContext::FlushGameThreadTasks();
	}
}
