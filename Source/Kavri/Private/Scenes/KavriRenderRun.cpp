#include "Scenes/KavriRenderRun.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Invokers/VoxelCameraInvokerComponent.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineSwitches.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Parse.h"
#include "Misc/RunSummary.h"
#include "Misc/TimedWaits.h"
#include "Collision/VoxelCollisionComponent.h"
#include "Mesher/VoxelChunkMesh.h"
#include "PrimitiveSceneProxy.h"
#include "Render/VoxelMegaMaterialTexturePool.h"
#include "Render/VoxelMeshComponent.h"
#include "Render/VoxelRenderChunkData.h"
#include "Render/VoxelRenderChunkTree.h"
#include "RenderingThread.h"
#include "Render/VoxelRenderSubsystem.h"
#include "RHIGlobals.h"
#include "Tasks/VoxelTaskContext.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriRender, Log, All);

namespace
{
	FAutoCommandLineSwitch GRenderSwitch(TEXT("-Render"), TEXT("render the voxel world: mesh the terrain around the walker"));

	// What the report waits at most for the refinement to settle at exit.
	constexpr double SettleTimeout = 20.0;

	struct FRenderRun
	{
		bool bEnabled = false;
		bool bWasRendering = false;
		// Once the totals are printed: states that later exit work renders (a scene finishing its
		// steps) are not printed, so that the printed passes are those the totals count.
		bool bReported = false;
		TWeakObjectPtr<UWorld> World;
		TWeakObjectPtr<APawn> Walker;
		TWeakObjectPtr<UVoxelCameraInvokerComponent> Invoker;
		int32 LastPrintedState = -1;
		int32 NumFrames = 0;
		// What the printed passes add up to, against the meshes built in all at exit.
		int32 NumPassesPrinted = 0;
		int64 NumChunksPrinted = 0;
		int64 NumTrianglesPrinted = 0;
		// The printed passes' meshing spans: how long chunks were being meshed, whatever the frames did.
		int64 MeshingNanosecondsPrinted = 0;
		// The states whose chunk tree stopped subdividing at voxel.MaxRenderChunks, and the first.
		int32 NumStatesAtMaxChunks = 0;
		FString FirstStateAtMaxChunks;
	};

	FRenderRun GRun;
	FDelegateHandle GPreExitHandle;
	FDelegateHandle GTickHandle;
	FDelegateHandle GStateRenderedHandle;

	AVoxelWorld* FindVoxelWorld(UWorld& World)
	{
		for (TActorIterator<AVoxelWorld> It(&World); It; ++It)
		{
			return *It;
		}
		return nullptr;
	}

	void AddInvokerToWalker(UWorld& World)
	{
		for (TActorIterator<APlayerController> It(&World); It; ++It)
		{
			APawn* Walker = It->GetPawn();
			if (!Walker)
			{
				continue;
			}
			UVoxelCameraInvokerComponent* Invoker = NewObject<UVoxelCameraInvokerComponent>(Walker, TEXT("CameraInvoker"));
			Invoker->AttachToComponent(Walker->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
			Invoker->SetWorldLocation(Walker->GetActorLocation());
			Invoker->RegisterComponent();
			GRun.Walker = Walker;
			GRun.Invoker = Invoker;
			UE_LOG(LogKavriRender, Display, TEXT("voxel render: the walker carries a camera invoker at frame %d"), GRun.NumFrames);
			return;
		}
	}

	// The side of each GPU data pool's texture (0 before its first upload) and its bytes in use.
	void PrintPools(const FVoxelState& State, const FVoxelRenderSubsystem& Render)
	{
		const TSharedPtr<FVoxelMegaMaterialTexturePools>& Pools = Render.MegaMaterialPools;
		if (!Pools)
		{
			return;
		}
		// The blocks of the chunks a state replaced go back to the pools as the render thread lets
		// go of their meshes: the bytes in use are those the state holds once it has.
		FlushRenderingCommands();
		FString Line;
		const auto Add = [&Line](const FVoxelMegaMaterialTexturePool& Pool)
		{
			const UTexture2D* Texture = Pool.GetTexture();
			Line += FString::Printf(TEXT(", %s %d (%lld used bytes)"), *Pool.Name, Texture ? Texture->GetSizeX() : 0, static_cast<long long>(Pool.GetUsedMemory()));
		};
		Add(*Pools->ChunkIndicesPool);
		Add(*Pools->MaterialsPool);
		for (const auto& Element : Pools->MetadataPools)
		{
			Add(*Element.Value);
		}
		UE_LOG(LogKavriRender, Display, TEXT("voxel render: %s pools%s"), *State.Name.ToString(), *Line);
	}

	// Called for every state the moment it renders: several can render within one frame (a scene
	// that waits for the world to settle ticks it on), and each prints its own pass.
	void PrintRenderedState(const FVoxelState& State)
	{
		if (GRun.bReported || State.Index == GRun.LastPrintedState)
		{
			return;
		}
		GRun.LastPrintedState = State.Index;
		const FVoxelRenderSubsystem* Render = State.FindSubsystem<FVoxelRenderSubsystem>();
		if (!Render)
		{
			UE_LOG(LogKavriRender, Display, TEXT("voxel render: %s has no render subsystem"), *State.Name.ToString());
			return;
		}
		// The limit cuts what the state meshes: the terrain it shows has holes or coarse chunks. The
		// tree stops subdividing once it holds more chunks than the limit, and its balancing says
		// when it stopped there.
		const bool bAtMaxChunks = Render->ChunkTree.IsValid()
			&& (Render->ChunkTree->bMaxRenderChunksReached || Render->ChunkTree->Chunks.Num() > FVoxelRenderChunkTreeSettings::Make(*State.Config).MaxRenderChunks);
		if (bAtMaxChunks && GRun.NumStatesAtMaxChunks++ == 0)
		{
			GRun.FirstStateAtMaxChunks = State.Name.ToString();
		}
		const FVoxelRenderPassStats& Stats = Render->Stats;
		const int32 NumMeshed = Stats.NumChunksMeshed.load();
		const double MeanMs = NumMeshed > 0 ? double(Stats.TotalNanoseconds.load()) / NumMeshed / 1e6 : 0.0;
		GRun.NumPassesPrinted++;
		GRun.NumChunksPrinted += NumMeshed;
		GRun.NumTrianglesPrinted += Stats.NumTriangles.load();
		GRun.MeshingNanosecondsPrinted += Stats.GetMeshingSpanNanoseconds();
		UE_LOG(LogKavriRender, Display, TEXT("voxel render: %s: %d leaves, %d chunks meshed (%d empty), %lld triangles, %.3f ms mean, %.3f ms longest per chunk, %.3f ms meshing in all"),
			*State.Name.ToString(),
			Stats.NumLeaves,
			NumMeshed,
			Stats.NumEmptyChunks.load(),
			static_cast<long long>(Stats.NumTriangles.load()),
			MeanMs,
			double(Stats.LongestNanoseconds.load()) / 1e6,
			double(Stats.GetMeshingSpanNanoseconds()) / 1e6);
		PrintPools(State, *Render);
	}

	void OnStateRendered(FVoxelWorldRuntime& Runtime, FVoxelState& State)
	{
		const AVoxelWorld* VoxelWorld = Cast<AVoxelWorld>(Runtime.World.Resolve());
		const UWorld* World = VoxelWorld ? VoxelWorld->GetWorld() : nullptr;
		if (World && World->IsGameWorld())
		{
			PrintRenderedState(State);
		}
	}

	// What the settled state put on screen: per class the components the runtime made and those
	// the rendered leaves use, the triangles of the leaves' static batches against those of their
	// meshes, and the leaves whose components do not match their record (a mesh without a
	// component, proxy or single batch, a collider without a "BlockAll" collision component).
	// Returns the leaves that do not match.
	int32 PrintComponents(const FVoxelWorldRuntime& Runtime, const FVoxelRenderSubsystem& Render)
	{
		// The proxies and their batches are made on the render thread.
		FlushRenderingCommands();

		TMap<FString, int32> MadePerClass;
		for (const FVoxelObjectPtr& Object : Runtime.Components)
		{
			if (const UObject* Component = Object.Resolve())
			{
				MadePerClass.FindOrAdd(Component->GetClass()->GetName())++;
			}
		}

		int32 NumLeaves = 0;
		int32 NumLeavesWithMesh = 0;
		int32 NumMeshComponents = 0;
		int32 NumCollisionComponents = 0;
		int32 NumMismatches = 0;
		int64 NumBatchTriangles = 0;
		int64 NumMeshTriangles = 0;
		const FBodyInstance& Visibility = Runtime.State->Config->VisibilityCollision;
		const bool bBlockAll = Visibility.GetCollisionProfileName() == FName(TEXT("BlockAll"));
		const auto CollidesAs = [](const FBodyInstance& A, const FBodyInstance& B)
		{
			return A.GetCollisionEnabled() == B.GetCollisionEnabled()
				&& FMemory::Memcmp(&A.GetResponseToChannels(), &B.GetResponseToChannels(), sizeof(FCollisionResponseContainer)) == 0;
		};
		if (Render.ChunkTree)
		{
			for (const FVoxelRenderChunkKey& Key : Render.ChunkTree->ChunksToRender)
			{
				NumLeaves++;
				const TSharedPtr<FVoxelRenderChunk>* Chunk = Render.ChunkTree->Chunks.Find(Key);
				const FVoxelRenderChunkData* Record = Chunk && *Chunk ? (*Chunk)->ChunkData.Get() : nullptr;
				if (!Record)
				{
					continue;
				}
				if (Record->MeshRenderData)
				{
					NumLeavesWithMesh++;
					if ((*Chunk)->Mesh.IsSet() && (*Chunk)->Mesh.GetValue())
					{
						NumMeshTriangles += (*Chunk)->Mesh.GetValue()->Indices.Num() / 3;
					}
					const UVoxelMeshComponent* Component = Cast<UVoxelMeshComponent>(Record->MeshComponent.Resolve());
					const FPrimitiveSceneProxy* Proxy = Component ? Component->SceneProxy : nullptr;
					if (!Proxy || Proxy->StaticMeshes.Num() != 1)
					{
						if (NumMismatches++ == 0)
						{
							UE_LOG(LogKavriRender, Display, TEXT("voxel render: leaf %d %d %d %d: mesh component %s, %d static batches"),
								Key.LOD, Key.X, Key.Y, Key.Z, Proxy ? TEXT("with a proxy") : TEXT("without a proxy"), Proxy ? Proxy->StaticMeshes.Num() : 0);
						}
					}
					else
					{
						NumMeshComponents++;
						NumBatchTriangles += Proxy->StaticMeshes[0].Mesh.Elements[0].NumPrimitives;
					}
				}
				if (Record->Collider)
				{
					// The components take the world's collision responses and setting, not its
					// profile's name: they collide as "BlockAll" when those are the profile's.
					const UVoxelCollisionComponent* Component = Cast<UVoxelCollisionComponent>(Record->CollisionComponent.Resolve());
					if (!Component || !bBlockAll || !CollidesAs(Component->BodyInstance, Visibility))
					{
						if (NumMismatches++ == 0)
						{
							UE_LOG(LogKavriRender, Display, TEXT("voxel render: leaf %d %d %d %d: collision component %s, world profile %s"),
								Key.LOD, Key.X, Key.Y, Key.Z, Component ? TEXT("colliding otherwise") : TEXT("missing"), *Visibility.GetCollisionProfileName().ToString());
						}
					}
					else
					{
						NumCollisionComponents++;
					}
				}
			}
		}

		MadePerClass.KeySort([](const FString& A, const FString& B) { return A < B; });
		FString Made;
		for (const TPair<FString, int32>& Element : MadePerClass)
		{
			Made += FString::Printf(TEXT("%s%s %d"), Made.IsEmpty() ? TEXT("") : TEXT(", "), *Element.Key, Element.Value);
		}
		UE_LOG(LogKavriRender, Display, TEXT("voxel render: components made: %s"), Made.IsEmpty() ? TEXT("none") : *Made);
		UE_LOG(LogKavriRender, Display, TEXT("voxel render: %d leaves, %d with a mesh: %d VoxelMeshComponent with one static batch, %d VoxelCollisionComponent colliding as BlockAll, %d mismatched"),
			NumLeaves, NumLeavesWithMesh, NumMeshComponents, NumCollisionComponents, NumMismatches);
		UE_LOG(LogKavriRender, Display, TEXT("voxel render: %lld batch triangles, %lld mesh triangles"),
			static_cast<long long>(NumBatchTriangles), static_cast<long long>(NumMeshTriangles));
		return NumMismatches + (NumBatchTriangles != NumMeshTriangles ? 1 : 0);
	}

	void OnWorldTick(UWorld* World)
	{
		if (!World || !World->IsGameWorld())
		{
			return;
		}
		GRun.World = World;
		++GRun.NumFrames;
		if (!GRun.Invoker.IsValid())
		{
			AddInvokerToWalker(*World);
		}
		// The engine's stand-in does not carry attached components along with their parent.
		if (UVoxelCameraInvokerComponent* Invoker = GRun.Invoker.Get(); Invoker && GRun.Walker.IsValid())
		{
			Invoker->SetWorldLocation(GRun.Walker->GetActorLocation());
		}
	}

	void Report()
	{
		// A run of no frame has its world from the engine alone.
		UWorld* World = GRun.World.IsValid() ? GRun.World.Get() : GEngine ? GEngine->GetGameWorld() : nullptr;
		AVoxelWorld* VoxelWorld = World ? FindVoxelWorld(*World) : nullptr;
		const TSharedPtr<FVoxelWorldRuntime> Runtime = VoxelWorld ? VoxelWorld->GetRuntime() : nullptr;
		FRunSummary::FScene Scene(TEXT("render"));
		if (!Runtime)
		{
			Scene.What = TEXT("no voxel world");
			Scene.Expect(false, TEXT("no voxel world to render"));
			FRunSummary::Report(Scene);
			return;
		}
		// Refinement goes on state after state until a pass meshes nothing: let it end. No frame
		// comes after this one, so no procedural generation goes on either: a state is not held
		// back for one.
		const double Start = FPlatformTime::Seconds();
		while (true)
		{
			Runtime->TickWithoutPCGWait();
			bool bAnyProcessed = false;
			FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);
			if (!Runtime->NewState)
			{
				break;
			}
			if (FPlatformTime::Seconds() - Start >= SettleTimeout)
			{
				FTimedWaits::CountTimeout();
				break;
			}
			if (!bAnyProcessed)
			{
				FPlatformProcess::Sleep(0.001f);
			}
		}
		const FVoxelRenderSubsystem* Render = Runtime->State ? Runtime->State->FindSubsystem<FVoxelRenderSubsystem>() : nullptr;
		if (!Render)
		{
			UE_LOG(LogKavriRender, Display, TEXT("voxel render: no state rendered"));
			Scene.What = TEXT("no state rendered");
			Scene.Expect(false, TEXT("no state rendered"));
			FRunSummary::Report(Scene);
			return;
		}
		const bool bSettled = !Runtime->NewState && Render->Stats.NumChunksMeshed.load() == 0;

		bool bWalkerLeaf = false;
		FString WalkerChunk = TEXT("no walker");
		if (const APawn* Walker = GRun.Walker.Get())
		{
			WalkerChunk = TEXT("not in the tree");
			const FVoxelWorldConfig& Config = *Runtime->State->Config;
			const double ChunkWorldSize = double(Config.VoxelSize) * Config.RenderChunkSize;
			const FVector Local = Config.LocalToWorld.InverseTransformPosition(Walker->GetActorLocation()) / ChunkWorldSize;
			const FVoxelRenderChunkKey Key{0, FMath::FloorToInt32(Local.X), FMath::FloorToInt32(Local.Y), FMath::FloorToInt32(Local.Z)};
			if (Render->ChunkTree)
			{
				if (const TSharedPtr<FVoxelRenderChunk>* Chunk = Render->ChunkTree->Chunks.Find(Key); Chunk && *Chunk)
				{
					bWalkerLeaf = (*Chunk)->IsLeaf();
					WalkerChunk = bWalkerLeaf ? TEXT("a LOD-0 leaf") : TEXT("subdivided");
				}
			}
			else
			{
				WalkerChunk = TEXT("without a tree");
			}
		}
		UE_LOG(LogKavriRender, Display, TEXT("voxel render: %s %s; the walker's chunk is %s"),
			*Runtime->State->Name.ToString(),
			bSettled ? TEXT("meshed nothing, the refinement has ended") : TEXT("is still refining"),
			*WalkerChunk);
		const int32 NumMismatches = PrintComponents(*Runtime, *Render);
		PrintPools(*Runtime->State, *Render);
		UE_LOG(LogKavriRender, Display, TEXT("voxel render: %d passes printed: %lld chunks meshed, %lld triangles; %lld chunks meshed, %lld triangles built in all"),
			GRun.NumPassesPrinted,
			static_cast<long long>(GRun.NumChunksPrinted),
			static_cast<long long>(GRun.NumTrianglesPrinted),
			static_cast<long long>(FVoxelRenderPassStats::TotalChunksMeshed.load()),
			static_cast<long long>(FVoxelRenderPassStats::TotalTriangles.load()));
		GRun.bReported = true;
		const double MeshingSeconds = double(GRun.MeshingNanosecondsPrinted) / 1e9;
		UE_LOG(LogKavriRender, Display, TEXT("voxel render: the printed passes meshed for %.3f s, %.0f chunks per second of meshing"),
			MeshingSeconds,
			MeshingSeconds > 0.0 ? double(GRun.NumChunksPrinted) / MeshingSeconds : 0.0);

		const int64 TotalChunks = FVoxelRenderPassStats::TotalChunksMeshed.load();
		if (GRun.NumFrames == 0)
		{
			// The walker gets its camera invoker on the first frame: a run of none meshes nothing around it.
			Scene.What = TEXT("no frame ran, so nothing was meshed around the walker");
			Scene.NotReached(TEXT("the walker's camera invoker"), 1);
			FRunSummary::Report(Scene);
			return;
		}
		const int64 TotalTriangles = FVoxelRenderPassStats::TotalTriangles.load();
		Scene.What = FString::Printf(TEXT("%d pass(es), %lld chunks meshed, %lld triangles; the walker's chunk is %s"),
			GRun.NumPassesPrinted, static_cast<long long>(TotalChunks), static_cast<long long>(TotalTriangles), *WalkerChunk);
		Scene.Expect(TotalChunks > 0 && TotalTriangles > 0, TEXT("nothing was meshed"));
		Scene.Expect(bSettled, TEXT("the refinement did not end"));
		Scene.Expect(bWalkerLeaf, FString::Printf(TEXT("the walker's chunk is %s, not a LOD-0 leaf"), *WalkerChunk));
		Scene.Expect(GRun.NumChunksPrinted == TotalChunks && GRun.NumTrianglesPrinted == TotalTriangles, TEXT("the printed passes do not add up to what was meshed"));
		Scene.Expect(NumMismatches == 0, FString::Printf(TEXT("%d leaves do not match their components"), NumMismatches));
		Scene.Expect(GRun.NumStatesAtMaxChunks == 0, FString::Printf(TEXT("%d state(s) reached voxel.MaxRenderChunks and meshed less than they should, the first %s"),
			GRun.NumStatesAtMaxChunks, *GRun.FirstStateAtMaxChunks));
		FRunSummary::Report(Scene);
	}
}

void FKavriRenderRun::Register()
{
	GRun = FRenderRun();
	GRun.bEnabled = FParse::Param(FCommandLine::Get(), TEXT("Render"));
	if (!GRun.bEnabled)
	{
		return;
	}
	// Before the game world opens: its voxel world's first state already renders.
	GRun.bWasRendering = IsRenderingEnabled();
	SetRenderingEnabled(true);
	FRunSummary::Announce(TEXT("render"));
	GPreExitHandle = FCoreDelegates::OnEnginePreExit.AddLambda([]() { Report(); });
	GTickHandle = FWorldDelegates::OnWorldTickStart.AddLambda([](UWorld* World, ELevelTick, float) { OnWorldTick(World); });
	GStateRenderedHandle = FVoxelWorldRuntime::OnStateRendered.AddLambda([](FVoxelWorldRuntime& Runtime, FVoxelState& State) { OnStateRendered(Runtime, State); });
}

void FKavriRenderRun::Unregister()
{
	if (!GRun.bEnabled)
	{
		return;
	}
	FCoreDelegates::OnEnginePreExit.Remove(GPreExitHandle);
	FWorldDelegates::OnWorldTickStart.Remove(GTickHandle);
	FVoxelWorldRuntime::OnStateRendered.Remove(GStateRenderedHandle);
	SetRenderingEnabled(GRun.bWasRendering);
	GRun = FRenderRun();
}
