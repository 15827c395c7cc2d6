/*
 * Checks scattering on a known slope in two parts. The first evaluates a point graph over nine
 * chunks in four passes and compares their counts and hashes, holding the frame until they end or
 * time out. The second is a state machine that Tick advances: it places a scatter actor and an
 * invoker, waits until the cubes are shown, moves the invoker and counts the chunks kept. GScene
 * holds the state of the first part and the rooted assets, GMesh that of the second. SpawnStamp
 * comes first, as it clears both; Reset finishes waiting work, reports and tears down.
 */
#include "Scenes/KavriScatterScene.h"
#include "Scenes/KavriSceneClock.h"
#include "Scenes/KavriStampSceneGraphs.h"

#include "Async/Fundamental/Scheduler.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SceneComponent.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Math/VoxelBox2D.h"
#include "Math/VoxelInterval.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineSwitches.h"
#include "Misc/Parse.h"
#include "Misc/RunSummary.h"
#include "Misc/TimedWaits.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelOperatorNodes.h"
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "PinTypes/VoxelSeed.h"
#include "Query/VoxelQuery.h"
#include "RenderingThread.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Scatter/VoxelPointCacheNode.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Scatter/VoxelScatterActor.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "Scatter/VoxelScatterGraph.h"
#include "Scatter/VoxelScatterInvokerComponent.h"
#include "Scatter/VoxelScatterInvokersManager.h"
#include "Scatter/VoxelScatterMeshNodeRuntime.h"
#include "Scatter/VoxelScatterNode.h"
#include "Scatter/VoxelScatterSubsystem.h"
#include "Stamps/Graphs/VoxelGraphStampAssets.h"
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/VoxelStampActor.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Startup/DizedNames.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/Package.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

#include <atomic>
#include <bit>

DEFINE_LOG_CATEGORY_STATIC(LogKavriScatter, Log, All);

namespace
{
	using KavriStampScenes::StorePins;
	using KavriStampScenes::AddNode;
	using KavriStampScenes::AddCall;

	FAutoCommandLineSwitch GScatterSwitch(TEXT("-Scatter"), TEXT("scatter points on the terrain: 3 x 3 chunks around the origin, generated, cached and hashed"));

	// In metres, while positions are in centimetres: 32 is the 3200 units that InvokerMoveOffset
	// takes as one chunk. The graphs and CountCachedChunks must use the same ChunkSize and
	// CacheSize, or the count looks for other cache entries than the passes stored.
	constexpr float ChunkSize = 32.f;
	constexpr float CacheSize = 256.f;
	constexpr int32 Seed = 7;
	// What the last pass may take before the run says it did not finish.
	constexpr double ExitTimeout = 30.0;

	// Advance goes through these in the order declared. Generated and Cached share one cache
	// manager; Tight and OneWorker each start with a fresh one.
	enum class EPass : uint8
	{
		Generated,
		Cached,
		Tight,
		OneWorker,
		Done,
	};

	// Num stays -1 when the evaluation gave back no point set, which keeps that case apart from 0,
	// a chunk evaluated to no points.
	struct FChunkResult
	{
		int32 Num = -1;
		uint64 Hash = 0;
	};

	// One pass over the nine chunks, each on a task of its own; the results land by index.
	struct FPassState
	{
		// Raised with release order after a task has written its result and read with acquire in
		// IsPassDone, so whoever reads 9 also sees the nine results.
		std::atomic<int32> NumDone{0};
		// Each task writes its own element, so no lock is needed; the array is read on the game
		// thread once NumDone is 9.
		FChunkResult Results[9];
	};

	struct FScatterScene
	{
		bool bEnabled = false;
		TWeakObjectPtr<AVoxelStampActor> Actor;
		// Graph assets rooted against garbage collection. Reset takes the objects in this list off
		// the root, so a new rooted asset has to be entered here too.
		TArray<UObject*> Rooted;
		// Looseness 0.5, for the Generated, Cached and OneWorker passes, whose hashes are compared
		// with one another. Tight has Looseness 0 and is checked by its point counts.
		FVoxelNodeEvaluator Loose;
		FVoxelNodeEvaluator Tight;
		TSharedPtr<FVoxelLayers> Layers;
		// Whether it is kept or replaced between two passes decides whether the second one can
		// find the points of the first.
		TSharedPtr<FVoxelScatterCacheManager> Manager;
		TSharedPtr<FVoxelInvalidationQueue> Queue;
		TSharedPtr<FVoxelTaskContext> TaskContext;
		// The voxel world, as the owner in cache lookups: the tasks and CountCachedChunks must
		// name the same one to reach the same entries.
		FVoxelObjectPtr Owner;
		EPass Pass = EPass::Generated;
		bool bStarted = false;
		// The pass in flight. Its tasks share ownership, so replacing or clearing this pointer
		// does not free the results under a task still running.
		TSharedPtr<FPassState> Running;
		// The baseline for the Cached and OneWorker passes, copied out because Running is replaced
		// when the next pass starts.
		FChunkResult Generated[9];
		// The scheduler's pools as the run had them before the one-worker pass, restored after it.
		uint32 SavedForegroundWorkers = 0;
		uint32 SavedBackgroundWorkers = 0;
		EThreadPriority SavedForegroundPriority = TPri_Normal;
		EThreadPriority SavedBackgroundPriority = TPri_BelowNormal;
		// -ScatterOneWorker: one worker thread for the whole run.
		bool bOneWorker = false;
		// What the summary checks, per pass: chunks with points, the same as generated, in the cache, of 81 points.
		int32 NumWithPoints = -1;
		int32 NumCachedSame = -1;
		int32 NumInCache = -1;
		int32 NumTight81 = -1;
		int32 NumOneWorkerSame = -1;
	};

	FScatterScene GScene;

	FIntVector ChunkKey(const int32 Index)
	{
		// Rows along X, then Y, centred on the origin: index 0 gives (-1, -1, 0), index 4 gives
		// (0, 0, 0), and index 5 gives 5 % 3 - 1 = 1 and 5 / 3 - 1 = 0, so (1, 0, 0).
		return FIntVector(Index % 3 - 1, Index / 3 - 1, 0);
	}


	// A compute node on float buffers.
	FVoxelSerializedNode& AddFloatOperator(FVoxelSerializedGraph& Graph, const FName Name, UScriptStruct& Struct)
	{
		FVoxelSerializedNode& Node = AddNode(Graph, Name, Struct);
		FVoxelNode& Voxel = *Node.GetNode();
		const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
		// All three pins become buffers before StorePins runs; callers then set defaults and links
		// on the stored pins, so they need the node this returns.
		for (const TCHAR* Pin : {TEXT("A"), TEXT("B"), TEXT("ReturnValue")})
		{
			Voxel.PromotePin(Voxel.GetPin(Pin), FloatBuffer);
		}
		StorePins(Node);
		return Node;
	}

	// A link is written at both ends, and the flag says which kind of pin is named: true for an
	// input, false for an output. FindChecked asserts on an unknown name, so both nodes must be in
	// the graph before they are linked.
	void Link(FVoxelSerializedGraph& Graph, const FName FromNode, const FName FromPin, const FName ToNode, const FName ToPin)
	{
		Graph.NodeNameToNode.FindChecked(FromNode).OutputPins.FindChecked(FromPin).LinkedTo.Add({ToNode, ToPin, true});
		Graph.NodeNameToNode.FindChecked(ToNode).InputPins.FindChecked(ToPin).LinkedTo.Add({FromNode, FromPin, false});
	}

	// Output.Height <- 100 + 0.1 * GetPosition2D().X
	UVoxelHeightGraph* MakeSlopeGraph()
	{
		FVoxelSerializedGraph Graph;
		FVoxelSerializedNode& Output = KavriStampScenes::AddOutputNode<FVoxelOutputNode_OutputHeight>(Graph);
		Output.InputPins.FindChecked(TEXT("HeightRange")).DefaultValue = FVoxelPinValue::Make(FVoxelFloatRange(-2000.f, 2000.f));
		// 51200 units are 16 chunks of 3200 to each side, so the stamp covers the nine chunks
		// around the origin as well as the cubes, which stand at Y -12800.
		Output.InputPins.FindChecked(TEXT("Bounds")).DefaultValue = FVoxelPinValue::Make(FVoxelBox2D(FVector2d(-51200.0, -51200.0), FVector2d(51200.0, 51200.0)));
		AddCall(Graph, TEXT("Position"), *UVoxelPositionFunctionLibrary::StaticClass(), TEXT("GetPosition2D"));
		AddCall(Graph, TEXT("Break"), *UVoxelMathFunctionLibrary::StaticClass(), TEXT("BreakVector2D"));
		FVoxelSerializedNode& Scale = AddFloatOperator(Graph, TEXT("Scale"), *FVoxelComputeNode_Multiply_Float::StaticStruct());
		Scale.InputPins.FindChecked(TEXT("B")).DefaultValue = FVoxelPinValue::Make(0.1f);
		FVoxelSerializedNode& Offset = AddFloatOperator(Graph, TEXT("Offset"), *FVoxelComputeNode_Add_Float::StaticStruct());
		Offset.InputPins.FindChecked(TEXT("B")).DefaultValue = FVoxelPinValue::Make(100.f);
		// The chain is Position, Break, Scale, Offset, Output: X = 1000 gives 0.1 * 1000 + 100 =
		// 200, and X = -1000 gives 0.
		Link(Graph, TEXT("Position"), TEXT("ReturnValue"), TEXT("Break"), TEXT("Value"));
		Link(Graph, TEXT("Break"), TEXT("X"), TEXT("Scale"), TEXT("A"));
		Link(Graph, TEXT("Scale"), TEXT("ReturnValue"), TEXT("Offset"), TEXT("A"));
		Link(Graph, TEXT("Offset"), TEXT("ReturnValue"), TEXT("Output"), TEXT("Height"));

		UVoxelHeightGraph* Asset = KavriStampScenes::NewRooted<UVoxelHeightGraph>(GScene.Rooted, TEXT("KavriScatterSlopeGraph"));
		Asset->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = MoveTemp(Graph);
		return Asset;
	}

	// Output <- CachePoints(GeneratePoints(Layer, 400, Grid, Looseness, 0, 7), ChunkSize 32)
	FVoxelNodeEvaluator MakeScatterEvaluator(const FVoxelStackLayer& Layer, const float Looseness, const TCHAR* Name)
	{
		// The Loose and Tight evaluators come from this same graph and differ in Looseness and
		// asset name alone, so a difference in their points comes from Looseness.
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		AddNode(Graph, TEXT("Output"), *FKavriScatterSceneOutputNode::StaticStruct());
		FVoxelSerializedNode& Generate = AddCall(Graph, TEXT("Generate"), *UVoxelScatterFunctionLibrary::StaticClass(), TEXT("GeneratePoints"));
		Generate.InputPins.FindChecked(TEXT("Layer")).DefaultValue = FVoxelPinValue::Make(Layer);
		Generate.InputPins.FindChecked(TEXT("DistanceBetweenPoints")).DefaultValue = FVoxelPinValue::Make(400.f);
		Generate.InputPins.FindChecked(TEXT("HeightScatterType")).DefaultValue = FVoxelPinValue::MakeEnum(StaticEnum<EVoxelHeightScatterType>(), uint8(EVoxelHeightScatterType::Grid));
		Generate.InputPins.FindChecked(TEXT("Looseness")).DefaultValue = FVoxelPinValue::Make(Looseness);
		Generate.InputPins.FindChecked(TEXT("MinCellArea")).DefaultValue = FVoxelPinValue::Make(0.f);
		FKavriScatterSceneSeedNode SeedNode;
		// The seed is set on a node value that is handed to AddNode, so it must be filled in
		// before that call.
		SeedNode.Seed = Seed;
		AddNode(Graph, TEXT("Seed"), *FKavriScatterSceneSeedNode::StaticStruct(), &SeedNode);
		FVoxelSerializedNode& Cache = AddNode(Graph, TEXT("Cache"), *FVoxelNode_CachePoints::StaticStruct());
		// These three values also make up the chunk key and identity that CountCachedChunks
		// builds. A change to one of the pins must be repeated there.
		Cache.InputPins.FindChecked(TEXT("ChunkSize")).DefaultValue = FVoxelPinValue::Make(ChunkSize);
		Cache.InputPins.FindChecked(TEXT("CacheSize")).DefaultValue = FVoxelPinValue::Make(CacheSize);
		Cache.InputPins.FindChecked(TEXT("BoundsExtension")).DefaultValue = FVoxelPinValue::Make(0.f);
		Link(Graph, TEXT("Seed"), TEXT("Seed"), TEXT("Generate"), TEXT("Seed"));
		Link(Graph, TEXT("Generate"), TEXT("ReturnValue"), TEXT("Cache"), TEXT("In"));
		Link(Graph, TEXT("Cache"), TEXT("Out"), TEXT("Output"), TEXT("In"));

		UVoxelGraph* Asset = KavriStampScenes::NewRooted<UVoxelGraph>(GScene.Rooted, Name);
		Asset->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = MoveTemp(Graph);
		const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create({}, *Asset, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
		// The evaluator is created for the output node's type, the one EvaluateChunk later fetches
		// with GetNode to read the result.
		FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FKavriScatterSceneOutputNode::StaticStruct(), Environment);
		// A failed compile is logged here message by message, and the invalid evaluator is still
		// returned: the caller has to test it, as Tick does before it starts a pass.
		if (!Evaluator.IsValid())
		{
			for (const TSharedRef<FVoxelMessage>& Message : Asset->GetMainTerminalGraph().GetRuntime().CompileMessages)
			{
				UE_LOG(LogKavriScatter, Error, TEXT("voxel scatter: %s"), *Message->ToString());
			}
		}
		return Evaluator;
	}

	// FNV-1a over every point's id and position, in order.
	uint64 HashPoints(const FVoxelPointSet& Points)
	{
		const TSharedRef<const FVoxelBuffer>* IdBuffer = Points.Attributes.Find(DizedNames::Point_Id);
		const TSharedRef<const FVoxelBuffer>* PositionBuffer = Points.Attributes.Find(DizedNames::Point_Position);
		// The 64-bit FNV-1a start value. A set without ids, without positions or without points
		// returns it unchanged, so such sets hash alike; that is one reason to compare Num beside
		// the hash.
		uint64 Hash = 0xcbf29ce484222325ull;
		const auto Add = [&](const uint64 Value)
		{
			// Bytes are taken from the lowest up by shifting, so the result does not depend on how
			// the machine orders them in memory.
			for (int32 Byte = 0; Byte < 8; Byte++)
			{
				Hash ^= (Value >> (8 * Byte)) & 0xff;
				Hash *= 0x100000001b3ull;
			}
		};
		if (!IdBuffer || !PositionBuffer || Points.Num == 0)
		{
			return Hash;
		}
		// The casts are unchecked: they rely on the id attribute being a point id buffer and the
		// position attribute a double vector buffer.
		const FVoxelPointIdBuffer& Ids = static_cast<const FVoxelPointIdBuffer&>(**IdBuffer);
		const FVoxelDoubleVectorBuffer& Positions = static_cast<const FVoxelDoubleVectorBuffer&>(**PositionBuffer);
		for (int32 Index = 0; Index < Points.Num; Index++)
		{
			Add(Ids[Index].PointId);
			// The exact bits go in, with no rounding: a coordinate that differs in its last bit,
			// or the same points in another order, gives another hash.
			Add(std::bit_cast<uint64>(Positions.X[Index]));
			Add(std::bit_cast<uint64>(Positions.Y[Index]));
			Add(std::bit_cast<uint64>(Positions.Z[Index]));
		}
		return Hash;
	}

	// Runs on a task thread, so what it works on comes in as arguments and it reads nothing from
	// GScene. It returns -1 points and hash 0 when the graph yields no point set.
	FChunkResult EvaluateChunk(const FVoxelNodeEvaluator& Evaluator, const FVoxelLayers& Layers, const TSharedRef<FVoxelScatterCacheManager>& Manager, FVoxelInvalidationQueue& Queue, const FVoxelObjectPtr& Owner, const FIntVector& Key)
	{
		FChunkResult Result;
		// Declared outside the inner block so that the context, the query and the value are
		// destroyed before the collector is finalized.
		FVoxelDependencyCollector Collector(TEXT("KavriScatterChunk"));
		{
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(Collector);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
			const FVoxelQuery LayerQuery(0, Layers, *Table, Collector);
			// The parameter keeps the address of LayerQuery, a local, so LayerQuery has to live
			// until the evaluation below has ended.
			Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
			// The box is made from the key by the cache node's own function with the same
			// ChunkSize as its pin, so the requested bounds are those of one cache chunk.
			FVoxelGraphParameters::FPointSetChunkBounds::Add(Query, FVoxelNode_CachePoints::MakeChunkBox(Key, ChunkSize), true);
			FVoxelGraphParameters::FScatterCacheManager& Cache = Query.AddParameter<FVoxelGraphParameters::FScatterCacheManager>();
			Cache.Manager = Manager;
			Cache.Owner = Owner;
			Cache.InvalidationQueue = &Queue;
			const FVoxelRuntimePinValue Value = Evaluator.GetNode<FKavriScatterSceneOutputNode>().InPin.GetSynchronous(Query);
			// GetStruct is null when the value holds no struct; it is tested before the memory is
			// asked for as a point set.
			if (const FVoxelPointSet* Points = Value.GetStruct() ? static_cast<const FVoxelPointSet*>(Value.GetStructMemory(FVoxelPointSet::StaticStruct())) : nullptr)
			{
				Result.Num = Points->Num;
				Result.Hash = HashPoints(*Points);
			}
		}
		(void)Collector.Finalize(&Queue, [](const FVoxelInvalidationToken&) {});
		return Result;
	}

	void StartPass(const FVoxelNodeEvaluator& Evaluator)
	{
		// A new state for each pass starts the counter at 0 and keeps late tasks of an earlier
		// pass from counting towards this one.
		const TSharedRef<FPassState> State = MakeShared<FPassState>();
		GScene.Running = State;
		// ToSharedRef asserts on null, so Tick must have set Layers, Manager, Queue and
		// TaskContext before the first pass.
		const TSharedRef<FVoxelLayers> Layers = GScene.Layers.ToSharedRef();
		const TSharedRef<FVoxelScatterCacheManager> Manager = GScene.Manager.ToSharedRef();
		const TSharedRef<FVoxelInvalidationQueue> Queue = GScene.Queue.ToSharedRef();
		const FVoxelObjectPtr Owner = GScene.Owner;
		for (int32 Index = 0; Index < 9; Index++)
		{
			// The capture by value copies the evaluator too, although it arrives by reference,
			// along with the shared references and the index. A task therefore does not read
			// GScene, which may change while it runs.
			GScene.TaskContext->Dispatch(EVoxelTaskThread::Background, [=]
			{
				State->Results[Index] = EvaluateChunk(Evaluator, *Layers, Manager, *Queue, Owner, ChunkKey(Index));
				State->NumDone.fetch_add(1, std::memory_order_release);
			});
		}
	}

	bool IsPassDone()
	{
		// False as well when no pass is running, since Running is then null.
		return GScene.Running && GScene.Running->NumDone.load(std::memory_order_acquire) == 9;
	}

	void PrintPass(const TCHAR* What, const FChunkResult (&Results)[9])
	{
		for (int32 Index = 0; Index < 9; Index++)
		{
			const FIntVector Key = ChunkKey(Index);
			UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: %s chunk (%d, %d, %d): %d points, hash %016llx"), What, Key.X, Key.Y, Key.Z, Results[Index].Num, (unsigned long long)Results[Index].Hash);
		}
	}

	int32 CountCachedChunks(const FVoxelNodeEvaluator& Evaluator)
	{
		// The cache files its entries under the node's guid, which is read from the compiled graph
		// because AddNode is not given one here. If a graph held several cache nodes, the last
		// would be taken.
		FGuid CacheGuid;
		for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
		{
			if (Node->GetStruct() == FVoxelNode_CachePoints::StaticStruct())
			{
				CacheGuid = Node->NodeGuid;
			}
		}
		int32 Num = 0;
		for (int32 Index = 0; Index < 9; Index++)
		{
			const FIntVector Key = ChunkKey(Index);
			const FVoxelScatterChunkIdentity Identity{Key, ChunkSize, CacheSize, 0.f};
			// The comparison adds 1 for a chunk found and 0 for one that is not, so a full cache
			// gives 9.
			Num += GScene.Manager->Find(GScene.Owner, CacheGuid, FVoxelNode_CachePoints::MakeChunkKey(Key, ChunkSize, CacheSize, 0.f), Identity) != nullptr;
		}
		return Num;
	}

	// The chunks whose points are those of the generated pass, by count and hash.
	int32 CountSameAsGenerated(const FChunkResult (&Results)[9])
	{
		int32 NumSame = 0;
		for (int32 Index = 0; Index < 9; Index++)
		{
			// Count and hash must both match. Two evaluations that failed (-1 and 0) also match,
			// so the summary checks separately that the chunks have points.
			NumSame += Results[Index].Num == GScene.Generated[Index].Num && Results[Index].Hash == GScene.Generated[Index].Hash;
		}
		return NumSame;
	}

	// This changes the scheduler's workers for the whole process, not just for this scene's tasks,
	// which is why Advance restores them after its one-worker pass.
	void SetWorkerThreads(const uint32 Num)
	{
		IConsoleManager::Get().ProcessUserConsoleInput(*FString::Printf(TEXT("voxel.SetNumWorkerThreads %u"), Num), *GLog, nullptr);
	}

	void FreshCache()
	{
		// Tasks hold their own reference to the manager they were started with, so the old one
		// lives until the last of them lets go. The next pass finds no stored points and has to
		// generate them.
		GScene.Manager = FVoxelScatterCacheManager::Create();
	}

	void Advance()
	{
		// Does not block: it returns until the nine results are in, then judges the pass and
		// starts the next. This lets Tick, RunPassesThrough and Reset all call it repeatedly.
		if (!IsPassDone())
		{
			return;
		}
		// Refers into Running, which StartPass replaces, so each case below finishes with State
		// before it starts the next pass or clears Running.
		const FPassState& State = *GScene.Running;
		switch (GScene.Pass)
		{
		case EPass::Generated:
		{
			FMemory::Memcpy(GScene.Generated, State.Results, sizeof(GScene.Generated));
			PrintPass(TEXT("generated"), State.Results);
			GScene.NumWithPoints = 0;
			for (const FChunkResult& Result : State.Results)
			{
				GScene.NumWithPoints += Result.Num > 0;
			}
			// Counted before the next pass starts, while the cache holds what this pass alone has
			// stored.
			GScene.NumInCache = CountCachedChunks(GScene.Loose);
			UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: %d of 9 chunks in the cache"), GScene.NumInCache);
			GScene.Pass = EPass::Cached;
			// The same graph on the same manager: points that differ now would show that the cache
			// does not give back what was stored.
			StartPass(GScene.Loose);
			break;
		}
		case EPass::Cached:
		{
			PrintPass(TEXT("cached"), State.Results);
			const int32 NumSame = CountSameAsGenerated(State.Results);
			UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: %d of 9 chunks the same from the cache"), NumSame);
			GScene.NumCachedSame = NumSame;
			GScene.Pass = EPass::Tight;
			FreshCache();
			StartPass(GScene.Tight);
			break;
		}
		case EPass::Tight:
		{
			PrintPass(TEXT("Looseness 0"), State.Results);
			GScene.NumTight81 = 0;
			for (const FChunkResult& Result : State.Results)
			{
				// 81 is 9 x 9: a 3200 unit chunk at a spacing of 400 has 8 steps to a side, which
				// makes 9 grid points with both borders counted.
				GScene.NumTight81 += Result.Num == 81;
			}
			// Each pool as it is: a worker count alone would be split anew, not as the run started.
			LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
			GScene.SavedForegroundWorkers = Scheduler.GetNumForegroundWorkers();
			GScene.SavedBackgroundWorkers = Scheduler.GetNumBackgroundWorkers();
			GScene.SavedForegroundPriority = Scheduler.GetForegroundPriority();
			GScene.SavedBackgroundPriority = Scheduler.GetBackgroundPriority();
			// Must come after the four saves above, since the command changes the values they
			// read.
			SetWorkerThreads(1);
			GScene.Pass = EPass::OneWorker;
			// Without a fresh manager, points from an earlier pass could be read back, and the
			// comparison would say nothing about generating them on one thread.
			FreshCache();
			StartPass(GScene.Loose);
			break;
		}
		case EPass::OneWorker:
		{
			PrintPass(TEXT("one worker"), State.Results);
			const int32 NumSame = CountSameAsGenerated(State.Results);
			UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: %d of 9 chunks the same at one worker thread"), NumSame);
			GScene.NumOneWorkerSame = NumSame;
			// With -ScatterOneWorker the run has been at one thread since SpawnStamp and stays
			// there, so nothing is restored.
			if (!GScene.bOneWorker)
			{
				LowLevelTasks::FScheduler::Get().RestartWorkers(GScene.SavedForegroundWorkers, GScene.SavedBackgroundWorkers, FThread::NonForkable,
					GScene.SavedForegroundPriority, GScene.SavedBackgroundPriority);
				UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: the task scheduler restored to %u foreground and %u background workers"),
					LowLevelTasks::FScheduler::Get().GetNumForegroundWorkers(), LowLevelTasks::FScheduler::Get().GetNumBackgroundWorkers());
			}
			GScene.Pass = EPass::Done;
			GScene.Running.Reset();
			break;
		}
		case EPass::Done:
			break;
		}
	}

	// Holds the frame until the last pass is done. The other scenes edit the terrain at set
	// frames, and an edit landing between a pass and the count after it would take the pass's
	// chunks out of the cache: on a loaded machine a pass spans more frames. The wait runs this
	// scene's tasks itself when no worker has taken them.
	void RunPassesThrough()
	{
		// Taken once, before the loop: the passes share the 30 seconds rather than getting 30
		// each.
		const double Start = FPlatformTime::Seconds();
		const auto IsDoneOrLate = [Start]
		{
			return IsPassDone() || FPlatformTime::Seconds() - Start >= ExitTimeout;
		};
		while (GScene.Pass != EPass::Done)
		{
			// The predicate is also true when time has run out, so the wait can end with the pass
			// unfinished, and it has to be tested again below.
			GScene.TaskContext->FlushTasksUntil(IsDoneOrLate);
			if (!IsPassDone())
			{
				FTimedWaits::CountTimeout();
				UE_LOG(LogKavriScatter, Error, TEXT("voxel scatter: a pass did not finish within %.0f s"), ExitTimeout);
				// The pass stays as it is and its tasks go on; later ticks call Advance, and Reset
				// waits once more for what is left.
				return;
			}
			Advance();
		}
	}
}

namespace
{
	FAutoCommandLineSwitch GScatterOneWorkerSwitch(TEXT("-ScatterOneWorker"), TEXT("with -Scatter, run at one voxel worker thread from the start"), FCommandLineSwitchNeeds{TEXT("Scatter")});

	const TCHAR* const CubePath = TEXT("/Engine/BasicShapes/Cube.Cube");
	// Where the scatter actor and its invoker stand: on the slope alone, four chunks off the
	// origin, where the run's other scenes change the terrain (a heightmap stamp, sculpts, a
	// spline) and would take cubes out of the chunks there.
	const FVector CubeOrigin(0.0, -12800.0, 0.0);
	// Where the invoker goes once the first chunks are shown: one chunk on X.
	const FVector InvokerMoveOffset(3200.0, 0.0, 0.0);
	// Equals (3200, -12800, 0). Constants of a file are initialized in the order they are
	// declared, so this line must stay below the two it adds.
	const FVector InvokerMove = CubeOrigin + InvokerMoveOffset;
	// The run's other scenes change the terrain up to frame 48 (the voxel world moves at 30, a
	// sphere at 45, a spline comes at 48): the cubes come once the world has settled after that,
	// so that what they print does not depend on how fast the states were computed.
	const FKavriSceneStep GPlace(TEXT("the cubes"), 50);
	const FKavriSceneStep GInvokerMove(TEXT("the invoker's move"), 60);

	using FMeshRuntime = FVoxelScatterMeshNodeRuntime;

	// AdvanceCubes moves through these in order, one per call at most; a placement that fails goes
	// from Waiting straight to Done.
	enum class EMeshStep : uint8
	{
		Waiting,
		Placed,
		Shown,
		Moved,
		Done,
	};

	struct FMeshScene
	{
		EMeshStep Step = EMeshStep::Waiting;
		TWeakObjectPtr<AVoxelWorld> VoxelWorld;
		TWeakObjectPtr<AVoxelScatterActor> ScatterActor;
		TWeakObjectPtr<UVoxelScatterInvokerComponent> Invoker;
		// The chunks shown just before the invoker moved.
		TMap<FIntVector, TSharedPtr<FMeshRuntime::FChunk>> Before;
		// World and Frame are noted on each tick because Reset receives neither, yet goes on
		// advancing the cubes after the last frame.
		TWeakObjectPtr<UWorld> World;
		int32 Frame = 0;
		// What the summary checks: chunks shown at the first place and their full ones, then after the move.
		int32 NumShown = -1;
		int32 NumShownFull = -1;
		int32 NumKept = -1;
		int32 NumMade = -1;
		int32 NumReleased = -1;
		int32 NumMovedFull = -1;
		int32 NumMovedChunks = -1;
		// PrintInstanceCounts overwrites this at both places of the invoker, so the first total is
		// copied to NumShownInstances before the move.
		int32 NumInstances = 0;
		int32 NumShownInstances = 0;
	};

	// The chunks on the slope's level around the invoker, each with a cube per point of its grid.
	constexpr int32 NumLevelChunks = 9;
	// The same 9 x 9 grid as in the Tight pass, one cube to a point: nine full chunks hold 9 * 81
	// = 729 instances.
	constexpr int32 NumCubesPerChunk = 81;

	FMeshScene GMesh;

	// Output <- ScatterMesh(Points_0 = Cube(CachePoints(GeneratePoints(Layer, 400, Grid, 0, 0, 7), 32)), ChunkSize 32, NumChunks_0 1)
	UVoxelScatterGraph* MakeCubeScatterGraph(const FVoxelStackLayer& Layer, UStaticMesh& Cube)
	{
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		FVoxelSerializedNode& Scatter = AddNode(Graph, TEXT("Scatter"), *FVoxelNode_ScatterMesh::StaticStruct());
		Scatter.InputPins.FindChecked(TEXT("ChunkSize")).DefaultValue = FVoxelPinValue::Make(ChunkSize);
		Scatter.InputPins.FindChecked(TEXT("NumChunks_0")).DefaultValue = FVoxelPinValue::Make(1);
		FVoxelSerializedNode& Generate = AddCall(Graph, TEXT("Generate"), *UVoxelScatterFunctionLibrary::StaticClass(), TEXT("GeneratePoints"));
		// Spacing, grid type, seed and Looseness 0 repeat those of the Tight evaluator, so its 81
		// points per chunk hold for the cubes too.
		Generate.InputPins.FindChecked(TEXT("Layer")).DefaultValue = FVoxelPinValue::Make(Layer);
		Generate.InputPins.FindChecked(TEXT("DistanceBetweenPoints")).DefaultValue = FVoxelPinValue::Make(400.f);
		Generate.InputPins.FindChecked(TEXT("HeightScatterType")).DefaultValue = FVoxelPinValue::MakeEnum(StaticEnum<EVoxelHeightScatterType>(), uint8(EVoxelHeightScatterType::Grid));
		Generate.InputPins.FindChecked(TEXT("Looseness")).DefaultValue = FVoxelPinValue::Make(0.f);
		Generate.InputPins.FindChecked(TEXT("MinCellArea")).DefaultValue = FVoxelPinValue::Make(0.f);
		FKavriScatterSceneSeedNode SeedNode;
		SeedNode.Seed = Seed;
		AddNode(Graph, TEXT("Seed"), *FKavriScatterSceneSeedNode::StaticStruct(), &SeedNode);
		FVoxelSerializedNode& Cache = AddNode(Graph, TEXT("Cache"), *FVoxelNode_CachePoints::StaticStruct());
		Cache.InputPins.FindChecked(TEXT("ChunkSize")).DefaultValue = FVoxelPinValue::Make(ChunkSize);
		Cache.InputPins.FindChecked(TEXT("CacheSize")).DefaultValue = FVoxelPinValue::Make(CacheSize);
		Cache.InputPins.FindChecked(TEXT("BoundsExtension")).DefaultValue = FVoxelPinValue::Make(0.f);
		FKavriScatterSceneCubeNode CubeNode;
		CubeNode.Mesh = &Cube;
		AddNode(Graph, TEXT("Cube"), *FKavriScatterSceneCubeNode::StaticStruct(), &CubeNode);
		Link(Graph, TEXT("Seed"), TEXT("Seed"), TEXT("Generate"), TEXT("Seed"));
		Link(Graph, TEXT("Generate"), TEXT("ReturnValue"), TEXT("Cache"), TEXT("In"));
		Link(Graph, TEXT("Cache"), TEXT("Out"), TEXT("Cube"), TEXT("In"));
		// The cube node sits after the cache, so the cached points carry no mesh and the mesh is
		// added on the way to the scatter node.
		Link(Graph, TEXT("Cube"), TEXT("Out"), TEXT("Scatter"), TEXT("Points_0"));

		UVoxelScatterGraph* Asset = KavriStampScenes::NewRooted<UVoxelScatterGraph>(GScene.Rooted, TEXT("KavriCubeScatterGraph"));
		Asset->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = MoveTemp(Graph);
		return Asset;
	}

	// The cube scatter of the state on screen, when no newer state is computing (so that nothing
	// writes its chunks) and every chunk it made is shown.
	const FMeshRuntime* FindShownRuntime()
	{
		const AVoxelWorld* VoxelWorld = GMesh.VoxelWorld.Get();
		const AVoxelScatterActor* ScatterActor = GMesh.ScatterActor.Get();
		const TSharedPtr<FVoxelWorldRuntime> Runtime = VoxelWorld ? VoxelWorld->GetRuntime() : nullptr;
		// While NewState is set its tasks may still write the chunks, so nothing is read until it
		// has become the current state.
		if (!ScatterActor || !Runtime || Runtime->NewState || !Runtime->State)
		{
			return nullptr;
		}
		const FVoxelScatterSubsystem* Subsystem = Runtime->State->FindSubsystem<FVoxelScatterSubsystem>();
		if (!Subsystem)
		{
			return nullptr;
		}
		const FVoxelObjectPtr Actor(ScatterActor);
		for (const auto& Element : Subsystem->NodeRuntimes)
		{
			// Index and serial number are compared together, as an index can be reused for another
			// object once the first is destroyed.
			if (Element.Key.Actor.ObjectIndex != Actor.ObjectIndex || Element.Key.Actor.SerialNumber != Actor.SerialNumber || !Element.Value)
			{
				continue;
			}
			// An unchecked cast: it relies on ScatterMesh being the one scatter node in the graph
			// PlaceCubes gives this actor. Another kind of node there would need a type test.
			const FMeshRuntime& MeshRuntime = static_cast<const FMeshRuntime&>(*Element.Value);
			// Chunks still queued to be shown or removed mean that the components on screen do not
			// match the chunk map yet; the caller then gets null and tries again later.
			return MeshRuntime.ChunksToRender.IsEmpty() && MeshRuntime.ChunksToDestroy.IsEmpty() ? &MeshRuntime : nullptr;
		}
		return nullptr;
	}

	// True when the runtime holds every chunk an invoker at Position wants.
	bool HasChunksAround(const FMeshRuntime& MeshRuntime, const FVector& Position)
	{
		TVoxelHashMap<FIntVector, int32> Wanted;
		MeshRuntime.Layout.FindWantedChunks({Position}, Wanted);
		// Equal counts together with each wanted key being found mean that the two sets are the
		// same. Just after a move the count can already match while the keys are still the old
		// ones, so the loop is needed too.
		if (Wanted.Num() == 0 || Wanted.Num() != MeshRuntime.Chunks.Num())
		{
			return false;
		}
		for (const auto& Element : Wanted)
		{
			if (!MeshRuntime.Chunks.Find(Element.Key))
			{
				return false;
			}
		}
		return true;
	}

	// A hash map has no order to rely on, so the keys are sorted by X, then Y, then Z: (-1, 5, 0)
	// comes before (0, -4, 0). The printed lines and the instance hash depend on it.
	TArray<FIntVector> SortedKeys(const FMeshRuntime& MeshRuntime)
	{
		TArray<FIntVector> Keys;
		for (const auto& Element : MeshRuntime.Chunks)
		{
			Keys.Add(Element.Key);
		}
		Keys.Sort([](const FIntVector& A, const FIntVector& B)
		{
			return A.X != B.X ? A.X < B.X : A.Y != B.Y ? A.Y < B.Y : A.Z < B.Z;
		});
		return Keys;
	}

	int32 CountInstances(const FMeshRuntime::FChunk& Chunk)
	{
		int32 Num = 0;
		for (const FVoxelObjectPtr& Pointer : Chunk.Components)
		{
			// A component that no longer resolves, or is of another class, counts as no instances.
			if (const UInstancedStaticMeshComponent* Component = Cast<UInstancedStaticMeshComponent>(Pointer.Resolve()))
			{
				Num += Component->GetInstanceCount();
			}
		}
		return Num;
	}

	// Returns the chunks with 81 instances.
	int32 PrintInstanceCounts(const FMeshRuntime& MeshRuntime)
	{
		int32 NumFull = 0;
		int32 Total = 0;
		for (const FIntVector& Key : SortedKeys(MeshRuntime))
		{
			const int32 Num = CountInstances(*(*MeshRuntime.Chunks.Find(Key)));
			UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: cube chunk (%d, %d, %d): %d instances"), Key.X, Key.Y, Key.Z, Num);
			NumFull += Num == 81;
			Total += Num;
		}
		UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: cubes in %d chunks, %d of them with 81 instances, %d in all"), MeshRuntime.Chunks.Num(), NumFull, Total);
		GMesh.NumInstances = Total;
		return NumFull;
	}

	// FNV-1a over every instance transform (local to its chunk), chunk keys in order.
	uint64 HashInstances(const FMeshRuntime& MeshRuntime)
	{
		// The same hash as in HashPoints, over ten doubles per instance: four of rotation, three
		// of translation, three of scale. The order of components and instances within a chunk
		// counts.
		uint64 Hash = 0xcbf29ce484222325ull;
		const auto Add = [&](const double Value)
		{
			const uint64 Bits = std::bit_cast<uint64>(Value);
			for (int32 Byte = 0; Byte < 8; Byte++)
			{
				Hash ^= (Bits >> (8 * Byte)) & 0xff;
				Hash *= 0x100000001b3ull;
			}
		};
		for (const FIntVector& Key : SortedKeys(MeshRuntime))
		{
			for (const FVoxelObjectPtr& Pointer : (*MeshRuntime.Chunks.Find(Key))->Components)
			{
				const UInstancedStaticMeshComponent* Component = Cast<UInstancedStaticMeshComponent>(Pointer.Resolve());
				// The component is tested in the loop condition, so one that did not resolve is
				// skipped without adding to the hash.
				for (int32 Index = 0; Component && Index < Component->GetInstanceCount(); Index++)
				{
					FTransform Transform;
					Component->GetInstanceTransform(Index, Transform, false);
					const FQuat Rotation = Transform.GetRotation();
					const FVector Translation = Transform.GetTranslation();
					const FVector Scale = Transform.GetScale3D();
					for (const double Value : {Rotation.X, Rotation.Y, Rotation.Z, Rotation.W, Translation.X, Translation.Y, Translation.Z, Scale.X, Scale.Y, Scale.Z})
					{
						Add(Value);
					}
				}
			}
		}
		return Hash;
	}

	void PlaceCubes(UWorld& World, AVoxelWorld& VoxelWorld, const int32 Frame)
	{
		UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, CubePath);
		UVoxelLayerStack* Stack = VoxelWorld.LayerStack.Get() ? VoxelWorld.LayerStack.Get() : UVoxelLayerStack::GetDefaultStack();
		// A missing cube or layer ends this part at Done with its counts still -1, which makes the
		// first check in ReportCubes fail.
		if (!Cube || !Stack || Stack->HeightLayers.Num() == 0 || !Stack->HeightLayers[0])
		{
			UE_LOG(LogKavriScatter, Error, TEXT("voxel scatter: no cube mesh or no height layer to scatter cubes on"));
			GMesh.Step = EMeshStep::Done;
			return;
		}
		// Only the invoker placed here decides where the cubes go.
		VoxelWorld.bUseCameraAsScatterInvoker = false;

		AActor* InvokerActor = World.SpawnActor<AActor>();
		UVoxelScatterInvokerComponent* Invoker = NewObject<UVoxelScatterInvokerComponent>(InvokerActor, TEXT("ScatterInvoker"));
		// A plain actor has no root component of its own, so the invoker becomes the root. It gets
		// its location before it is registered and is thus registered at the right place.
		InvokerActor->SetRootComponent(Invoker);
		Invoker->SetWorldLocation(CubeOrigin);
		Invoker->RegisterComponent();
		GMesh.Invoker = Invoker;

		// Spawned without a graph, it begins play with no runtime: the graph makes one.
		AVoxelScatterActor* ScatterActor = World.SpawnActor<AVoxelScatterActor>();
		ScatterActor->SetActorLocation(CubeOrigin);
		// The graph samples the first height layer of the stack the voxel world uses, or of the
		// default stack, and must be set before RecreateRuntime, which builds from it.
		ScatterActor->Graph = MakeCubeScatterGraph(FVoxelStackLayer(Stack, Stack->HeightLayers[0]), *Cube);
		ScatterActor->RecreateRuntime();
		GMesh.ScatterActor = ScatterActor;
		GMesh.Step = EMeshStep::Placed;
		UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: a scatter actor of cubes and an invoker at %s placed at frame %d"), *CubeOrigin.ToString(), Frame);
	}

	// Makes one step at most and never waits: when a condition is not met it changes nothing, and
	// the next call tries again. Tick calls it on frames, Reset in a loop.
	void AdvanceCubes(UWorld* World, const int32 Frame)
	{
		AVoxelWorld* VoxelWorld = GMesh.VoxelWorld.Get();
		if (!VoxelWorld)
		{
			return;
		}
		switch (GMesh.Step)
		{
		case EMeshStep::Waiting:
		{
			const TSharedPtr<FVoxelWorldRuntime> Runtime = VoxelWorld->GetRuntime();
			// Besides the step's time having come, no newer state may be computing, so that the
			// cubes are placed on settled terrain.
			if (World && GPlace.HasCome() && Runtime && Runtime->State && !Runtime->NewState)
			{
				PlaceCubes(*World, *VoxelWorld, Frame);
			}
			break;
		}
		case EMeshStep::Placed:
		{
			const FMeshRuntime* MeshRuntime = FindShownRuntime();
			if (!MeshRuntime || !HasChunksAround(*MeshRuntime, CubeOrigin))
			{
				break;
			}
			GMesh.NumShownFull = PrintInstanceCounts(*MeshRuntime);
			GMesh.NumShown = MeshRuntime->Chunks.Num();
			// Copied right after PrintInstanceCounts, which overwrites NumInstances when it runs
			// again after the move.
			GMesh.NumShownInstances = GMesh.NumInstances;
			GMesh.Step = EMeshStep::Shown;
			break;
		}
		case EMeshStep::Shown:
		{
			UVoxelScatterInvokerComponent* Invoker = GMesh.Invoker.Get();
			const FMeshRuntime* MeshRuntime = FindShownRuntime();
			// The chunks are checked again although Placed already did so, because the terrain or
			// the states may have changed since, and the snapshot below must be of a complete set.
			if (!GInvokerMove.HasCome() || !Invoker || !MeshRuntime || !HasChunksAround(*MeshRuntime, CubeOrigin))
			{
				break;
			}
			GMesh.Before.Reset();
			for (const auto& Element : MeshRuntime->Chunks)
			{
				// The shared pointers keep the old chunks alive until the comparison, so a new
				// chunk cannot be given the address of a freed one and pass for it.
				GMesh.Before.Add(Element.Key, Element.Value);
			}
			Invoker->SetWorldLocation(InvokerMove);
			GMesh.Step = EMeshStep::Moved;
			UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: the invoker moved %g on X"), InvokerMoveOffset.X);
			break;
		}
		case EMeshStep::Moved:
		{
			const FMeshRuntime* MeshRuntime = FindShownRuntime();
			if (!MeshRuntime || !HasChunksAround(*MeshRuntime, InvokerMove))
			{
				break;
			}
			int32 NumKept = 0;
			for (const auto& Element : MeshRuntime->Chunks)
			{
				const TSharedPtr<FMeshRuntime::FChunk>* Old = GMesh.Before.Find(Element.Key);
				// Kept means the same chunk object under the same key; a chunk rebuilt at an old
				// key counts as made and as released.
				NumKept += Old && *Old == Element.Value;
			}
			// Both numbers follow from the kept ones: with 9 chunks before, 9 after and 6 kept, 9
			// - 6 = 3 were made and 3 released.
			const int32 NumMade = MeshRuntime->Chunks.Num() - NumKept;
			const int32 NumReleased = GMesh.Before.Num() - NumKept;
			UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: after the invoker moved: %d chunks kept, %d made, %d released"), NumKept, NumMade, NumReleased);
			GMesh.NumKept = NumKept;
			GMesh.NumMade = NumMade;
			GMesh.NumReleased = NumReleased;
			GMesh.NumMovedFull = PrintInstanceCounts(*MeshRuntime);
			GMesh.NumMovedChunks = MeshRuntime->Chunks.Num();
			UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: cube instance transforms hash %016llx"), (unsigned long long)HashInstances(*MeshRuntime));
			// Gives up the references that kept the released chunks alive.
			GMesh.Before.Reset();
			GMesh.Step = EMeshStep::Done;
			break;
		}
		case EMeshStep::Done:
			break;
		}
	}
}

namespace
{
	void ReportPasses(FRunSummary::FScene& Scene);
	void ReportCubes();

	void ReportSummary()
	{
		FRunSummary::FScene Scene(TEXT("scatter"));
		// -1 means that the first pass was not evaluated to its end; a finished pass sets at least
		// 0.
		if (GScene.NumWithPoints < 0)
		{
			Scene.What = TEXT("no pass finished");
			// Fails only when the passes had been started. A run too short to start them is
			// reported as not having reached them.
			Scene.Expect(!GScene.bStarted, TEXT("the passes did not finish"));
			// The passes start once the world's first state is rendered.
			Scene.NotReached(TEXT("the first pass"));
		}
		else
		{
			ReportPasses(Scene);
		}
		FRunSummary::Report(Scene);
		ReportCubes();
	}

	void ReportPasses(FRunSummary::FScene& Scene)
	{
		// The text shows a pass that did not run as 0 instead of -1, while the checks below
		// compare the raw numbers and fail for it either way.
		Scene.What = FString::Printf(TEXT("points made in %d of 9 chunks, %d the same from the cache, %d with 81 points at Looseness 0, %d the same at one worker"),
			GScene.NumWithPoints, FMath::Max(GScene.NumCachedSame, 0), FMath::Max(GScene.NumTight81, 0), FMath::Max(GScene.NumOneWorkerSame, 0));
		Scene.Expect(GScene.NumWithPoints == 9, FString::Printf(TEXT("%d of 9 chunks made no point"), 9 - GScene.NumWithPoints));
		Scene.Expect(GScene.NumInCache == 9, FString::Printf(TEXT("%d of 9 chunks in the cache"), GScene.NumInCache));
		Scene.Expect(GScene.NumCachedSame == 9, FString::Printf(TEXT("%d of 9 chunks the same from the cache"), FMath::Max(GScene.NumCachedSame, 0)));
		Scene.Expect(GScene.NumTight81 == 9, FString::Printf(TEXT("%d of 9 chunks with 81 points at Looseness 0"), FMath::Max(GScene.NumTight81, 0)));
		Scene.Expect(GScene.NumOneWorkerSame == 9, FString::Printf(TEXT("%d of 9 chunks the same at one worker"), FMath::Max(GScene.NumOneWorkerSame, 0)));
	}

	void ReportCubes()
	{
		// The cubes come once the world has settled after the other scenes' changes: a short run ends before.
		FRunSummary::FScene Cubes(TEXT("scatter cubes"));
		if (GMesh.Step == EMeshStep::Waiting)
		{
			Cubes.What = TEXT("not placed");
			// Tells two short runs apart: the step's time came but the world had not settled, or
			// the time did not come at all.
			if (GPlace.HasCome())
			{
				Cubes.NotReached(TEXT("the cubes, placed once the world has settled"));
			}
			else
			{
				Cubes.NotReached(GPlace.Name, GPlace.GetFrame());
			}
		}
		else
		{
			Cubes.What = GMesh.NumMovedChunks < 0
				? FString::Printf(TEXT("%d chunk(s) shown, %d instances; the invoker did not move"), FMath::Max(GMesh.NumShown, 0), GMesh.NumShownInstances)
				: FString::Printf(TEXT("%d chunk(s) shown, %d instances; after the move %d kept, %d made, %d released, %d instances"),
					GMesh.NumShown, GMesh.NumShownInstances, GMesh.NumKept, GMesh.NumMade, GMesh.NumReleased, GMesh.NumInstances);
			// Full chunks are compared rather than chunks shown, as the invoker may want chunks
			// off the slope's level that hold no cube. The total of 729 also shows that no
			// instance lies outside the nine.
			Cubes.Expect(GMesh.NumShownFull == NumLevelChunks && GMesh.NumShownInstances == NumLevelChunks * NumCubesPerChunk,
				FString::Printf(TEXT("%d chunk(s) of %d instances and %d instances in all, not %d and %d"),
					FMath::Max(GMesh.NumShownFull, 0), NumCubesPerChunk, GMesh.NumShownInstances, NumLevelChunks, NumLevelChunks * NumCubesPerChunk));
			// NumMovedChunks is -1 until the move has been shown, and this check and the next then
			// pass: a run that ended before it is not failed here for the missing move.
			Cubes.Expect(GMesh.NumMovedChunks < 0 || (GMesh.NumMovedFull == NumLevelChunks && GMesh.NumInstances == NumLevelChunks * NumCubesPerChunk),
				FString::Printf(TEXT("after the move %d chunk(s) of %d instances and %d instances in all, not %d and %d"),
					GMesh.NumMovedFull, NumCubesPerChunk, GMesh.NumInstances, NumLevelChunks, NumLevelChunks * NumCubesPerChunk));
			// Moved by one chunk, the invoker keeps some chunks and trades the others one for one.
			Cubes.Expect(GMesh.NumMovedChunks < 0 || (GMesh.NumKept > 0 && GMesh.NumMade > 0 && GMesh.NumMade == GMesh.NumReleased),
				FString::Printf(TEXT("after the move %d chunk(s) kept, %d made, %d released"), GMesh.NumKept, GMesh.NumMade, GMesh.NumReleased));
			// Shown at the end means that the move has not been made, so it is listed as not
			// reached instead of as a wrong count.
			if (GMesh.Step == EMeshStep::Shown)
			{
				Cubes.NotReached(GInvokerMove.Name, GInvokerMove.GetFrame());
			}
		}
		FRunSummary::Report(Cubes);
	}
}

void FKavriScatterSceneCubeNode::Compute(FVoxelGraphQuery& Query) const
{
	// The upstream pin is queued first and the work below is queued as a task after it, which is
	// what lets that task read the pin's value.
	if (InPin.NeedsCompute(Query))
	{
		InPin.QueueComputeUpstream(Query);
	}
	Query.Context.QueueTask([this, &Query]
	{
		// Without a slot there is nowhere to put the value, and -1 must not be used as an index
		// into Values.
		if (OutPin.ValueSlotIndex == -1)
		{
			return;
		}
		const FVoxelRuntimePinValue& In = InPin.GetValue(Query);
		const FVoxelPointSet* Points = In.GetStruct() ? static_cast<const FVoxelPointSet*>(In.GetStructMemory(FVoxelPointSet::StaticStruct())) : nullptr;
		const TSharedRef<FVoxelPointSet> Result = FVoxelPointSet::Create();
		// No points give an empty set without attributes; the output is still written, so whoever
		// reads the pin finds a point set.
		if (Points && Points->Num > 0)
		{
			Result->SetNum(Points->Num);
			for (const auto& Element : Points->Attributes)
			{
				Result->Add(Element.Key, Element.Value);
			}
			const TSharedRef<FVoxelGraphStaticMeshBuffer> Meshes = MakeShared<FVoxelGraphStaticMeshBuffer>();
			// One element is allocated whatever the number of points, since they share the same
			// mesh.
			Meshes->Allocate(1);
			Meshes->Edit(0) = FVoxelGraphStaticMesh{FVoxelObjectPtr(Mesh.Get())};
			Result->Add(DizedNames::Point_Mesh, Meshes);
		}
		FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Result.Get());
		Value.SetType(OutPin.Type);
		Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
	});
}

void FKavriScatterSceneSeedNode::Compute(FVoxelGraphQuery& Query) const
{
	// There is no input to wait for, so the value is written at once without queuing a task; the
	// slot test is that of the cube node.
	if (OutPin.ValueSlotIndex == -1)
	{
		return;
	}
	FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(FVoxelSeed(Seed));
	Value.SetType(OutPin.Type);
	Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
}

void FKavriScatterScene::SpawnStamp(UWorld& World)
{
	// Both states are cleared before the switch is read, so a run without -Scatter leaves nothing
	// for Tick and Reset to act on. The graph below goes into GScene.Rooted, which a later clear
	// would lose.
	GScene = FScatterScene();
	GMesh = FMeshScene();
	GScene.bEnabled = FParse::Param(FCommandLine::Get(), TEXT("Scatter"));
	if (!GScene.bEnabled)
	{
		return;
	}
	GScene.bOneWorker = FParse::Param(FCommandLine::Get(), TEXT("ScatterOneWorker"));
	if (GScene.bOneWorker)
	{
		// Done before the stamp is spawned, so that the work it sets off already runs at one
		// thread.
		SetWorkerThreads(1);
	}
	FVoxelHeightGraphStamp Height;
	Height.Graph = MakeSlopeGraph();
	AVoxelStampActor* Actor = World.SpawnActor<AVoxelStampActor>();
	Actor->SetStamp(Height);
	GScene.Actor = Actor;
	UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: a height graph stamp 100 + 0.1 X placed before begin play"));
}

void FKavriScatterScene::Tick(UWorld& World, AVoxelWorld* VoxelWorld, const int32 Frame, const int32 RenderedState)
{
	if (!GScene.bEnabled)
	{
		return;
	}
	// The cubes advance ahead of the test on the passes, because they are placed and moved on
	// frames long after the passes are done.
	if (VoxelWorld && RenderedState >= 1)
	{
		GMesh.VoxelWorld = VoxelWorld;
		GMesh.World = &World;
		GMesh.Frame = Frame;
		AdvanceCubes(&World, Frame);
	}
	if (GScene.Pass == EPass::Done)
	{
		return;
	}
	if (!GScene.bStarted)
	{
		if (RenderedState < 1 || !VoxelWorld)
		{
			return;
		}
		// Set before the checks that can fail: a missing layer or a graph that does not compile
		// ends the passes for good instead of being tried again on each frame.
		GScene.bStarted = true;
		UVoxelLayerStack* Stack = VoxelWorld->LayerStack.Get() ? VoxelWorld->LayerStack.Get() : UVoxelLayerStack::GetDefaultStack();
		if (!Stack || Stack->HeightLayers.Num() == 0 || !Stack->HeightLayers[0])
		{
			UE_LOG(LogKavriScatter, Error, TEXT("voxel scatter: the voxel world's stack has no height layer"));
			GScene.Pass = EPass::Done;
			return;
		}
		const FVoxelStackLayer Layer(Stack, Stack->HeightLayers[0]);
		GScene.Loose = MakeScatterEvaluator(Layer, 0.5f, TEXT("KavriScatterGraph"));
		GScene.Tight = MakeScatterEvaluator(Layer, 0.f, TEXT("KavriTightScatterGraph"));
		if (!GScene.Loose.IsValid() || !GScene.Tight.IsValid())
		{
			UE_LOG(LogKavriScatter, Error, TEXT("voxel scatter: the scatter graph did not compile"));
			GScene.Pass = EPass::Done;
			return;
		}
		GScene.Layers = FVoxelLayers::GetForActor(&World, VoxelWorld);
		GScene.Queue = FVoxelInvalidationQueue::Create();
		GScene.TaskContext = FVoxelTaskContext::Create(FName(TEXT("KavriScatter")));
		GScene.Owner = FVoxelObjectPtr(VoxelWorld);
		// The first manager; StartPass needs it, and the Cached pass reads from this same one.
		FreshCache();
		UE_LOG(LogKavriScatter, Display, TEXT("voxel scatter: evaluating 3 x 3 chunks of %g m on tasks at frame %d"), ChunkSize, Frame);
		StartPass(GScene.Loose);
		// The passes normally end within this call, so the tick that starts them is the one that
		// holds the frame.
		RunPassesThrough();
		return;
	}
	// Reached on later frames only if the passes timed out in RunPassesThrough; it takes up the
	// results once they are in.
	Advance();
}

FString FKavriScatterScene::DescribeStamp(const USceneComponent* StampComponent)
{
	const AActor* Owner = StampComponent ? StampComponent->GetOwner() : nullptr;
	// The owner is tested for null first, since without a stamp both sides would be null and
	// compare equal.
	if (Owner && Owner == GScene.Actor.Get())
	{
		return TEXT("the scatter slope");
	}
	return {};
}

void FKavriScatterScene::Reset()
{
	if (GScene.bEnabled && GScene.bStarted && GScene.Pass != EPass::Done)
	{
		// The run is closing: let the passes left finish, as later frames would.
		const double Start = FPlatformTime::Seconds();
		// Advance does not run tasks, so this loop counts on the workers to finish them and sleeps
		// a millisecond between looks. The limit covers the passes still left together.
		while (GScene.Pass != EPass::Done && FPlatformTime::Seconds() - Start < ExitTimeout)
		{
			Advance();
			FPlatformProcess::Sleep(0.001f);
		}
		if (GScene.Pass != EPass::Done)
		{
			FTimedWaits::CountTimeout();
			UE_LOG(LogKavriScatter, Error, TEXT("voxel scatter: the passes did not finish before the run closed"));
		}
	}
	// A step whose game time came waits on voxel work (a settled world, chunks shown): the run is
	// closing, so that work is let finish here, within a limit of wall time, by the voxel world's
	// runtime and the scatter invokers as later frames would tick them. The world itself is not
	// ticked: the run's frames are the ones asked for. A step whose time did not come is not reached.
	const auto IsWaitingOnWork = []
	{
		// Asked again on each round, as AdvanceCubes changes the step. When the cubes' time has
		// come but not the invoker's move, the wait ends at Shown.
		return (GMesh.Step == EMeshStep::Waiting && GPlace.HasCome()) || GMesh.Step == EMeshStep::Placed
			|| (GMesh.Step == EMeshStep::Shown && GInvokerMove.HasCome()) || GMesh.Step == EMeshStep::Moved;
	};
	if (GScene.bEnabled && IsWaitingOnWork() && GMesh.World.IsValid() && GMesh.VoxelWorld.IsValid())
	{
		const double Start = FPlatformTime::Seconds();
		// The world and the voxel world are tested on each round because the ticks below could end
		// with either of them gone.
		while (IsWaitingOnWork() && GMesh.World.IsValid() && GMesh.VoxelWorld.IsValid() && FPlatformTime::Seconds() - Start < ExitTimeout)
		{
			// The order follows the data: the invokers report where chunks are wanted, the runtime
			// moves its states on, finished tasks are applied, and AdvanceCubes then looks at the
			// outcome.
			FVoxelScatterInvokersManager::Get(*GMesh.World)->Tick();
			if (const TSharedPtr<FVoxelWorldRuntime> Runtime = GMesh.VoxelWorld->GetRuntime())
			{
				Runtime->TickWithoutPCGWait();
			}
			FlushRenderingCommands();
			bool bAnyProcessed = false;
			FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);
			AdvanceCubes(GMesh.World.Get(), GMesh.Frame);
			// Sleeps when no game thread task was processed, which leaves the processor to the
			// workers instead of spinning.
			if (!bAnyProcessed)
			{
				FPlatformProcess::Sleep(0.001f);
			}
		}
		if (IsWaitingOnWork())
		{
			FTimedWaits::CountTimeout();
			UE_LOG(LogKavriScatter, Error, TEXT("voxel scatter: the cubes were not all shown within %.0f s of the run's end"), ExitTimeout);
		}
	}
	if (GScene.bEnabled)
	{
		// Must come before the states are cleared below, since the summary reads its numbers from
		// GScene and GMesh.
		ReportSummary();
	}
	if (AVoxelScatterActor* ScatterActor = GMesh.ScatterActor.Get())
	{
		// The runtime is destroyed before the graphs come off the root, because it was built from
		// one of them.
		ScatterActor->DestroyRuntime();
	}
	for (UObject* Object : GScene.Rooted)
	{
		Object->RemoveFromRoot();
	}
	// Drops the evaluators, the cache and the task context along with the counts; a later
	// SpawnStamp then starts from the defaults.
	GScene = FScatterScene();
	GMesh = FMeshScene();
}
