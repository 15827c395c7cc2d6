// A first try with every node of scatter graphs: each one at its default settings (the layer
// aside, which names the world's), in the smallest scatter graph that runs it, placed by a scatter
// actor in a small height world and in a small volume world with one scatter invoker; and the
// nodes that feed the others once more with the one setting they need. The world settles, and
// the node ends with instances or a message saying why there are none.

#include "VoxelScatterDefaultsTestTypes.h"
#include "Query/QueryTestStamps.h"
#include "Scatter/VoxelPointCacheNode.h"
#include "Scatter/VoxelScatterActor.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "Scatter/VoxelScatterGraph.h"
#include "Scatter/VoxelScatterInvokerComponent.h"
#include "Scatter/VoxelScatterMeshNodeRuntime.h"
#include "Scatter/VoxelScatterNode.h"
#include "Scatter/VoxelScatterSubsystem.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Startup/DizedNames.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Layers/VoxelLayerStack.h"
#include "Messages/VoxelMessage.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Tasks/VoxelTaskContext.h"
#include "TestGameThread.h"
#include "UObject/Package.h"
#include "UObject/UObjectHash.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <mutex>

FVoxelObjectPtr FVoxelScatterDefaultsTestNode_Mesh::Mesh;

void FVoxelScatterDefaultsTestNode_Mesh::Compute(FVoxelGraphQuery& Query) const
{
	for (const FVoxelInputPinRef* Pin : {&InPin, &BoundsPin})
	{
		if (Pin->NeedsCompute(Query))
		{
			Pin->QueueComputeUpstream(Query);
		}
	}
	Query.Context.QueueTask([this, &Query]
	{
		if (OutPin.ValueSlotIndex == -1)
		{
			return;
		}
		const FVoxelRuntimePinValue& In = InPin.GetValue(Query);
		const FVoxelPointSet* Points = In.GetStruct() ? static_cast<const FVoxelPointSet*>(In.GetStructMemory(FVoxelPointSet::StaticStruct())) : nullptr;
		const FVoxelBox Bounds = BoundsPin.GetValue(Query).Get<FVoxelBox>();

		const TSharedRef<FVoxelPointSet> Result = FVoxelPointSet::Create();
		if (Points && Points->Num > 0)
		{
			Result->SetNum(Points->Num);
			for (const auto& Element : Points->Attributes)
			{
				Result->Add(Element.Key, Element.Value);
			}
		}
		else if (Bounds.Min.X < Bounds.Max.X && Bounds.Min.Y < Bounds.Max.Y && Bounds.Min.Z < Bounds.Max.Z)
		{
			const FVector Centre = (Bounds.Min + Bounds.Max) / 2.0;
			const TSharedRef<FVoxelDoubleVectorBuffer> Positions = MakeShared<FVoxelDoubleVectorBuffer>();
			Positions->X.Allocate(1);
			Positions->Y.Allocate(1);
			Positions->Z.Allocate(1);
			Positions->X.Edit(0) = Centre.X;
			Positions->Y.Edit(0) = Centre.Y;
			Positions->Z.Edit(0) = Centre.Z;
			Result->SetNum(1);
			Result->Add(DizedNames::Point_Position, Positions);
		}
		if (Result->Num > 0)
		{
			const TSharedRef<FVoxelGraphStaticMeshBuffer> Meshes = MakeShared<FVoxelGraphStaticMeshBuffer>();
			Meshes->Allocate(1);
			Meshes->Edit(0) = FVoxelGraphStaticMesh{Mesh};
			Result->Add(DizedNames::Point_Mesh, Meshes);
		}
		FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Result.Get());
		Value.SetType(OutPin.Type);
		Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
	});
}

namespace
{
	// Metres: around an invoker at the origin, 19 chunks of 1000 units, the middle one holding the
	// whole terrain of either world.
	constexpr float WorkingChunkSize = 10.f;
	// The spacing of the points that feed a node under test.
	constexpr float WorkingSpacing = 100.f;

	// The lines of the log at warning or worse: what chunk tasks report goes there, off the game
	// thread.
	struct FWarningLog : FOutputDevice
	{
		std::mutex Mutex;
		TArray<FString> Lines;

		void Serialize(const TCHAR* Message, const ELogVerbosity::Type Verbosity, const FName&) override
		{
			if (Verbosity <= ELogVerbosity::Warning)
			{
				const std::lock_guard Lock(Mutex);
				Lines.Add(Message);
			}
		}
		bool CanBeUsedOnAnyThread() const override
		{
			return true;
		}
		void Add(const FString& Line)
		{
			const std::lock_guard Lock(Mutex);
			Lines.Add(Line);
		}
		TArray<FString> Get()
		{
			const std::lock_guard Lock(Mutex);
			return Lines;
		}
	};

	FVoxelSerializedNode& AddCall(FVoxelSerializedGraphBuilder& Builder, const FName Name, const TCHAR* Function)
	{
		UFunction* Found = UVoxelScatterFunctionLibrary::StaticClass()->FindFunctionByName(Function);
		check(Found);
		FVoxelSerializedNode& Node = Builder.Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode.InitializeAs(FVoxelNode_UFunction::StaticStruct(), &*FVoxelNode_UFunction::Make(Found));
		Node.StructName = FName(FVoxelNode_UFunction::StaticStruct()->GetName());
		Node.EdGraphNodeName = Name;
		Node.EdGraphNodeTitle = Name;
		FVoxelSerializedGraphBuilder::StorePins(Node);
		return Node;
	}

	// Scatter <- Mesh: a scatter node, at its defaults or with a chunk size that works, showing what
	// reaches the mesh node.
	void AddScatter(FVoxelSerializedGraphBuilder& Builder, const bool bDefaults)
	{
		Builder.AddNode<FVoxelNode_ScatterMesh>("Scatter");
		if (!bDefaults)
		{
			Builder.Input("Scatter", "ChunkSize").DefaultValue = FVoxelPinValue::Make(WorkingChunkSize);
		}
		Builder.AddNode<FVoxelScatterDefaultsTestNode_Mesh>("Mesh");
		Builder.Link("Mesh", "Out", "Scatter", "Points_0");
	}

	void AddGenerate(FVoxelSerializedGraphBuilder& Builder, const FVoxelStackLayer& Layer, const bool bDefaults)
	{
		AddCall(Builder, "Generate", TEXT("GeneratePoints"));
		Builder.Input("Generate", "Layer").DefaultValue = FVoxelPinValue::Make(Layer);
		if (!bDefaults)
		{
			Builder.Input("Generate", "DistanceBetweenPoints").DefaultValue = FVoxelPinValue::Make(WorkingSpacing);
		}
	}

	struct FCase
	{
		// The node's structure, or the library function its call node calls.
		const TCHAR* Node;
		// What differs from its defaults.
		const TCHAR* Settings;
		TFunction<void(FVoxelSerializedGraphBuilder&, const FVoxelStackLayer&)> Build;
		// What it reports; null when it makes instances.
		const TCHAR* Message;
	};

	TArray<FCase> MakeCases()
	{
		TArray<FCase> Cases;
		Cases.Add({TEXT("VoxelNode_ScatterMesh"), TEXT("defaults"), [](FVoxelSerializedGraphBuilder& Builder, const FVoxelStackLayer& Layer)
		{
			AddScatter(Builder, true);
			AddGenerate(Builder, Layer, false);
			Builder.Link("Generate", "ReturnValue", "Mesh", "In");
		}, TEXT("ChunkSize must be a positive finite number, not 0")});
		Cases.Add({TEXT("GeneratePoints"), TEXT("defaults"), [](FVoxelSerializedGraphBuilder& Builder, const FVoxelStackLayer& Layer)
		{
			AddScatter(Builder, false);
			AddGenerate(Builder, Layer, true);
			Builder.Link("Generate", "ReturnValue", "Mesh", "In");
		}, TEXT("DistanceBetweenPoints must be positive and finite, not 0")});
		// What feeds the other nodes: points on the terrain of either world.
		Cases.Add({TEXT("GeneratePoints"), TEXT("a spacing"), [](FVoxelSerializedGraphBuilder& Builder, const FVoxelStackLayer& Layer)
		{
			AddScatter(Builder, false);
			AddGenerate(Builder, Layer, false);
			Builder.Link("Generate", "ReturnValue", "Mesh", "In");
		}, nullptr});
		Cases.Add({TEXT("VoxelNode_CachePoints"), TEXT("defaults"), [](FVoxelSerializedGraphBuilder& Builder, const FVoxelStackLayer& Layer)
		{
			AddScatter(Builder, false);
			AddGenerate(Builder, Layer, false);
			Builder.AddNode<FVoxelNode_CachePoints>("Cache");
			Builder.Link("Generate", "ReturnValue", "Cache", "In");
			Builder.Link("Cache", "Out", "Mesh", "In");
		}, TEXT("ChunkSize must be a positive finite number, not 0")});
		// The cache and bounds extension sizes stay at 0.
		Cases.Add({TEXT("VoxelNode_CachePoints"), TEXT("a chunk size"), [](FVoxelSerializedGraphBuilder& Builder, const FVoxelStackLayer& Layer)
		{
			AddScatter(Builder, false);
			AddGenerate(Builder, Layer, false);
			Builder.AddNode<FVoxelNode_CachePoints>("Cache");
			Builder.Input("Cache", "ChunkSize").DefaultValue = FVoxelPinValue::Make(WorkingChunkSize);
			Builder.Link("Generate", "ReturnValue", "Cache", "In");
			Builder.Link("Cache", "Out", "Mesh", "In");
		}, nullptr});
		Cases.Add({TEXT("GetScatterBounds"), TEXT("defaults"), [](FVoxelSerializedGraphBuilder& Builder, const FVoxelStackLayer&)
		{
			AddScatter(Builder, false);
			AddCall(Builder, "Bounds", TEXT("GetScatterBounds"));
			Builder.Link("Bounds", "ReturnValue", "Mesh", "Bounds");
		}, nullptr});
		return Cases;
	}

	// The nodes a user finds for scatter graphs: the concrete scatter nodes (the base makes no
	// runtime and is no node of its own), the point cache and the functions of the scatter library.
	TArray<FString> GetScatterGraphNodes()
	{
		TArray<FString> Names;
		TArray<UScriptStruct*> ScatterNodes;
		GetDerivedStructs(FVoxelNode_ScatterBase::StaticStruct(), ScatterNodes);
		for (const UScriptStruct* Struct : ScatterNodes)
		{
			Names.Add(Struct->GetName());
		}
		Names.Add(FVoxelNode_CachePoints::StaticStruct()->GetName());
		for (TFieldIterator<UFunction> It(UVoxelScatterFunctionLibrary::StaticClass(), EFieldIteratorFlags::ExcludeSuper); It; ++It)
		{
			Names.Add(It->GetName());
		}
		return Names;
	}

	// A world of its own: a voxel world over one height and one volume layer, the terrain on one of
	// them (a sloped plane 2000 wide, or a sphere of radius 300 at the origin), a scatter invoker
	// at the origin and a scatter actor placing Graph. Released whatever the test asserted.
	struct FScatterWorld
	{
		UWorld* World = nullptr;
		TArray<UObject*> Objects;
		UVoxelLayerStack* Stack = nullptr;
		FVoxelStackLayer Layer;
		AVoxelWorld* VoxelWorld = nullptr;
		AVoxelScatterActor* ScatterActor = nullptr;

		explicit FScatterWorld(const bool bVolume)
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			UVoxelHeightLayer* Height = NewObject<UVoxelHeightLayer>();
			UVoxelVolumeLayer* Volume = NewObject<UVoxelVolumeLayer>();
			Stack = NewObject<UVoxelLayerStack>();
			Objects = {Height, Volume, Stack};
			Stack->HeightLayers.Reset();
			Stack->VolumeLayers.Reset();
			Stack->HeightLayers.Add(Height);
			Stack->VolumeLayers.Add(Volume);
			Stack->MaxDistance = 1000.f;
			FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
			if (bVolume)
			{
				Manager.Register(FTestSphereStampRuntime::Make(Volume, FVector::ZeroVector, 300.0));
				Layer = FVoxelStackLayer(Stack, Volume);
			}
			else
			{
				Manager.Register(FTestPlaneStampRuntime::Make(Height));
				Layer = FVoxelStackLayer(Stack, Height);
			}
			Manager.FlushPendingStamps();

			VoxelWorld = World->SpawnActor<AVoxelWorld>();
			VoxelWorld->LayerStack = Stack;
			VoxelWorld->bUseCameraAsScatterInvoker = false;

			AActor* Owner = World->SpawnActor<AActor>();
			UVoxelScatterInvokerComponent* Invoker = NewObject<UVoxelScatterInvokerComponent>(Owner);
			Owner->SetRootComponent(Invoker);
			Invoker->SetWorldLocation(FVector::ZeroVector);
			Invoker->RegisterComponent();
		}
		~FScatterWorld()
		{
			if (ScatterActor)
			{
				ScatterActor->DestroyRuntime();
			}
			VoxelWorld->DestroyRuntime();
			FVoxelStampTreeTaskQueue::Drain();
			World->DestroyWorld(false);
			for (UObject* Object : Objects)
			{
				Object->MarkAsGarbage();
			}
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		void Place(UVoxelScatterGraph* Graph)
		{
			ScatterActor = World->SpawnActor<AVoxelScatterActor>();
			ScatterActor->Graph = Graph;
			ScatterActor->RecreateRuntime();
		}
		// Ticks the voxel world until a state is rendered and none computes.
		bool Settle() const
		{
			VoxelWorld->CreateRuntime();
			return FTestGameThread::PumpUntil([&]
			{
				const TSharedPtr<FVoxelWorldRuntime> Runtime = VoxelWorld->GetRuntime();
				if (!Runtime)
				{
					return false;
				}
				Runtime->Tick();
				return Runtime->State && Runtime->State->IsRendered() && !Runtime->NewState;
			}, 60.0);
		}
		// The runtime of the scatter actor's node in the state on screen.
		const FVoxelScatterMeshNodeRuntime* FindRuntime() const
		{
			const TSharedPtr<FVoxelWorldRuntime> Runtime = VoxelWorld->GetRuntime();
			const FVoxelScatterSubsystem* Subsystem = Runtime && Runtime->State ? Runtime->State->FindSubsystem<FVoxelScatterSubsystem>() : nullptr;
			if (!Subsystem)
			{
				return nullptr;
			}
			for (const auto& Element : Subsystem->NodeRuntimes)
			{
				if (Element.Key.Actor == FVoxelObjectPtr(ScatterActor) && Element.Value)
				{
					return static_cast<const FVoxelScatterMeshNodeRuntime*>(Element.Value.Get());
				}
			}
			return nullptr;
		}
	};

	int32 CountInstances(const FVoxelScatterMeshNodeRuntime& Runtime)
	{
		int32 Num = 0;
		for (const auto& Element : Runtime.Chunks)
		{
			for (const FVoxelObjectPtr& Pointer : Element.Value->Components)
			{
				if (const UInstancedStaticMeshComponent* Component = Cast<UInstancedStaticMeshComponent>(Pointer.Resolve()))
				{
					Num += Component->GetInstanceCount();
				}
			}
		}
		return Num;
	}
}

TEST(VoxelScatterDefaultSettings, EveryNodeEndsWithInstancesOrAMessageOnHeightAndVolumeWorlds)
{
	// The table runs those nodes, each of them.
	const TArray<FCase> Cases = MakeCases();
	const TArray<FString> Nodes = GetScatterGraphNodes();
	for (const FString& Node : Nodes)
	{
		EXPECT_TRUE(Cases.ContainsByPredicate([&](const FCase& Case) { return Node == Case.Node; })) << "no case for " << TCHAR_TO_UTF8(*Node);
	}
	for (const FCase& Case : Cases)
	{
		EXPECT_TRUE(Nodes.Contains(Case.Node)) << TCHAR_TO_UTF8(Case.Node) << " is not a node of scatter graphs";
	}

	UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage(), TEXT("ScatterDefaultsMesh"));
	FVoxelScatterDefaultsTestNode_Mesh::Mesh = FVoxelObjectPtr(Mesh);

	for (const bool bVolume : {false, true})
	{
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(*FString::Printf(TEXT("%s at %s on a %s world"), Case.Node, Case.Settings, bVolume ? TEXT("volume") : TEXT("height"))));
			FScatterWorld World(bVolume);
			FVoxelSerializedGraphBuilder Builder;
			Case.Build(Builder, World.Layer);
			UVoxelScatterGraph* Graph = NewObject<UVoxelScatterGraph>(GetTransientPackage());
			Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
			World.Objects.Add(Graph);

			FWarningLog Log;
			GLog->AddOutputDevice(&Log);
			bool bSettled = false;
			{
				const FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message)
				{
					if (Message->Severity >= EVoxelMessageSeverity::Warning)
					{
						Log.Add(Message->ToString());
					}
				});
				World.Place(Graph);
				bSettled = World.Settle();
			}
			GLog->RemoveOutputDevice(&Log);
			const TArray<FString> Messages = Log.Get();
			const FString AllMessages = FString::Join(Messages, TEXT("\n"));

			EXPECT_TRUE(bSettled) << "the world did not settle";
			const FVoxelScatterMeshNodeRuntime* Runtime = World.FindRuntime();
			ASSERT_TRUE(Runtime) << "no runtime for the scatter node\n" << TCHAR_TO_UTF8(*AllMessages);
			EXPECT_EQ(Runtime->ChunksToRender.Num(), 0) << "chunks left to show";
			const int32 NumInstances = CountInstances(*Runtime);
			if (Case.Message)
			{
				EXPECT_TRUE(Messages.ContainsByPredicate([&](const FString& Message) { return Message.Contains(Case.Message); })) << "no message saying " << TCHAR_TO_UTF8(Case.Message) << "\n" << TCHAR_TO_UTF8(*AllMessages);
				EXPECT_EQ(NumInstances, 0);
			}
			else
			{
				EXPECT_GT(NumInstances, 0) << "neither instances nor a message";
				EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*AllMessages);
			}
		}
	}
	FVoxelScatterDefaultsTestNode_Mesh::Mesh = FVoxelObjectPtr();
	Mesh->MarkAsGarbage();
}
