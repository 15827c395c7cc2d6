// The render subsystem: what a state takes over from the previous one, the neighbour signatures
// and records of rendered leaves, the chunks above the maximum level of detail, and a converged
// tree over the fixture plane written to an OBJ file and read back.

#include "Render/VoxelRenderSubsystem.h"

#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Invokers/VoxelCameraInvokerComponent.h"
#include "Materials/Material.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Objects/VoxelMaterialRef.h"
#include "Query/QueryTestFixture.h"
#include "Render/VoxelChunkNaniteBuildTask.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Render/VoxelMegaMaterial.h"
#include "Render/VoxelMegaMaterialGeneratedData.h"
#include "Render/VoxelMegaMaterialTarget.h"
#include "Render/VoxelMegaMaterialTexturePool.h"
#include "Render/VoxelMeshComponent.h"
#include "Render/VoxelMeshSceneProxy.h"
#include "Render/VoxelMeshRenderData.h"
#include "Render/VoxelRenderChunkData.h"
#include "Render/VoxelRenderChunkTree.h"
#include "Render/VoxelRenderInvokers.h"
#include "RHIGlobals.h"
#include "RenderingThread.h"
#include "TestGameThread.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <sstream>
#include <string>

namespace
{
	// Index into the 27 neighbour LODs for offsets from -1 to 1, with X running fastest. (1, 0, 0)
	// gives 2 + 3 + 9 = 14, and the chunk itself sits at 13.
	constexpr int32 Offset(const int32 DX, const int32 DY, const int32 DZ)
	{
		return (DX + 1) + 3 * (DY + 1) + 9 * (DZ + 1);
	}

	// The query stack in a world that renders, with a voxel world actor meshing its volume layer.
	class VoxelRenderSubsystemTest : public FQueryTest
	{
	protected:
		AVoxelWorld* Actor = nullptr;
		bool bWasRendering = false;

		void SetUp() override
		{
			bWasRendering = IsRenderingEnabled();
			// Switched on before the base set-up, so that what the base creates already finds
			// rendering enabled. The former setting is kept because it outlives the fixture.
			SetRenderingEnabled(true);
			FQueryTest::SetUp();
			Actor = World->SpawnActor<AVoxelWorld>();
			ASSERT_TRUE(Actor);
			Actor->LayerStack = Stack;
		}
		void TearDown() override
		{
			// The base goes first, then the game-thread tasks that its release may have queued,
			// and the old rendering setting comes back last, so that the clean-up still runs with
			// rendering on.
			FQueryTest::TearDown();
			FVoxelTaskContext::FlushGameThreadTasks();
			SetRenderingEnabled(bWasRendering);
		}

		TSharedRef<FVoxelWorldConfig> MakeConfig() const
		{
			// Reads the world and the actor at the time of the call, so a test sets the actor's
			// fields first.
			return MakeShared<FVoxelWorldConfig>(*World, *Actor);
		}
		// A complete state of that configuration, never rendered: its context stays for the
		// subsystems the tests drive by hand.
		TSharedRef<FVoxelState> MakeState(const TSharedRef<const FVoxelWorldConfig>& Config)
		{
			const TSharedRef<FVoxelState> State = MakeShared<FVoxelState>(Config, FVoxelLayers::Get(World), nullptr);
			// Completion has to be polled: the loop calls UpdateStatus while the pump lets
			// game-thread work run. The null passed above means that there is no previous state to
			// take over from.
			EXPECT_TRUE(FTestGameThread::PumpUntil([&] { State->UpdateStatus(); return State->IsComplete(); }));
			return State;
		}

		static TSharedRef<FVoxelRenderChunk> AddChunk(FVoxelRenderChunkTree& Tree, const FVoxelRenderChunkKey& Key)
		{
			// Enters the chunk in the map alone. It is not linked to a root or a parent, so a test
			// that needs the link adds the chunk to Children itself.
			const TSharedRef<FVoxelRenderChunk> Chunk = MakeShared<FVoxelRenderChunk>(Key);
			Tree.Chunks.Add(Key, Chunk);
			return Chunk;
		}
		static TSharedRef<FVoxelRenderChunkData> AddRecord(FVoxelRenderChunk& Chunk)
		{
			const TSharedRef<FVoxelRenderChunkData> Data = MakeShared<FVoxelRenderChunkData>(Chunk.Key, FVoxelChunkNeighborLODs());
			Chunk.ChunkData = Data;
			return Data;
		}
		// The records are made at once; the resource tasks still hold the subsystem.
		static void Build(FVoxelRenderSubsystem& Subsystem)
		{
			// Waits before returning, because the subsystem is a local of the test and has to
			// outlive the tasks started here.
			const FVoxelFuture Future = Subsystem.BuildChunkData();
			EXPECT_TRUE(FTestGameThread::PumpUntil([&] { return Future.IsComplete(); }));
		}
		static int32 Count(const TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>>& List, const TSharedPtr<FVoxelRenderChunkData>& Data)
		{
			int32 Num = 0;
			for (int32 Index = 0; Index < List.Num(); Index++)
			{
				// Adds the comparison's bool, so a record queued twice counts as 2. The tests use
				// this to tell a renewed queueing from an untouched one.
				Num += List[Index] == Data;
			}
			return Num;
		}
	};
}

TEST_F(VoxelRenderSubsystemTest, AConfigurationChangeDiscardsTheTreeOnlyForTheFieldsThatShapeMeshes)
{
	const TSharedRef<FVoxelWorldConfig> Base = MakeConfig();
	const TSharedRef<FVoxelState> OldState = MakeState(Base);
	const struct
	{
		const TCHAR* Name;
		TFunction<void(FVoxelWorldConfig&)> Change;
		// True where the change leaves the meshes usable. Meshes are in local coordinates, so
		// moving the world does not touch them, and the quality values merely decide which chunks
		// exist. The voxel size and the maximum LOD affect what a chunk holds.
		bool bKeepsTree;
	} Cases[] = {
		{TEXT("nothing"), [](FVoxelWorldConfig&) {}, true},
		{TEXT("MeshDistanceFieldBias by a little"), [](FVoxelWorldConfig& C) { C.MeshDistanceFieldBias += 1e-6f; }, false},
		{TEXT("VoxelSize"), [](FVoxelWorldConfig& C) { C.VoxelSize *= 2; }, false},
		{TEXT("MaxLOD"), [](FVoxelWorldConfig& C) { C.MaxLOD = 3; }, false},
		{TEXT("displacement fade below 1e-8"), [](FVoxelWorldConfig& C) { C.DisplacementFade.StartSizePixels += 1e-9f; }, true},
		{TEXT("LODQuality"), [](FVoxelWorldConfig& C) { C.LODQuality.GameQuality.Min *= 2; C.LODQuality.GameQuality.Max *= 2; }, true},
		{TEXT("QualityExponent"), [](FVoxelWorldConfig& C) { C.QualityExponent = 2.0; }, true},
		{TEXT("the transform"), [](FVoxelWorldConfig& C) { C.LocalToWorld.AddToTranslation(FVector(1000, 0, 0)); }, true},
	};
	for (const auto& Case : Cases)
	{
		FVoxelRenderSubsystem Previous;
		// State is a plain pointer, so the states are held by shared references that outlive the
		// subsystems in this scope.
		Previous.State = &OldState.Get();
		// What its Initialize found: the stack's top layer.
		Previous.RenderLayer = Key(Volume);
		const TSharedRef<FVoxelRenderChunkTree> Tree = MakeShared<FVoxelRenderChunkTree>(1);
		Tree->RootLOD = 1;
		const TSharedRef<FVoxelRenderChunk> Chunk = AddChunk(*Tree, {0, 0, 0, 0});
		Chunk->Mesh = TSharedPtr<const FVoxelChunkMesh>(MakeShared<FVoxelChunkMesh>());
		const TSharedRef<FVoxelRenderChunkData> Record = AddRecord(*Chunk);
		Previous.ChunkTree = Tree;

		const TSharedRef<FVoxelWorldConfig> Changed = MakeShared<FVoxelWorldConfig>(*Base);
		Case.Change(*Changed);
		const TSharedRef<FVoxelState> NewState = MakeState(Changed);
		FVoxelRenderSubsystem Next;
		Next.State = &NewState.Get();
		// Takes the tree out of Previous, which is left without one in both outcomes. Next either
		// keeps it or empties it and queues its records for destruction.
		Next.LoadFromPrevious(Previous);

		EXPECT_EQ(Previous.ChunkTree, nullptr) << TCHAR_TO_UTF8(Case.Name);
		if (Case.bKeepsTree)
		{
			EXPECT_EQ(Next.ChunkTree, Tree) << TCHAR_TO_UTF8(Case.Name);
			EXPECT_EQ(Next.ChunkDataToDestroy.Num(), 0) << TCHAR_TO_UTF8(Case.Name);
			// The mesh and record stay with their chunk.
			EXPECT_EQ(Chunk->ChunkData, Record) << TCHAR_TO_UTF8(Case.Name);
			EXPECT_TRUE(Chunk->Mesh.IsSet() && Chunk->Mesh.GetValue()) << TCHAR_TO_UTF8(Case.Name);
		}
		else
		{
			EXPECT_EQ(Next.ChunkTree, nullptr) << TCHAR_TO_UTF8(Case.Name);
			// The record has to be handed over, not just dropped: the chunk lets go of it, and the
			// list is what still leads to its destruction.
			EXPECT_EQ(Count(Next.ChunkDataToDestroy, Record), 1) << TCHAR_TO_UTF8(Case.Name);
			EXPECT_EQ(Chunk->ChunkData, nullptr) << TCHAR_TO_UTF8(Case.Name);
		}
	}

	// The same stack with a layer added on top: another layer is meshed, the tree goes.
	FVoxelRenderSubsystem Previous;
	Previous.State = &OldState.Get();
	Previous.RenderLayer = Key(Volume);
	Previous.ChunkTree = MakeShared<FVoxelRenderChunkTree>(1);
	// Both subsystems use the same state, so the configuration is equal and the layer is the one
	// difference: RenderLayer holds the former top layer, and the stack now ends with another.
	Stack->VolumeLayers.Add(New<UVoxelVolumeLayer>());
	FVoxelRenderSubsystem Next;
	Next.State = &OldState.Get();
	Next.LoadFromPrevious(Previous);
	EXPECT_EQ(Next.ChunkTree, nullptr);
}

TEST_F(VoxelRenderSubsystemTest, NeighbourSignaturesReadLeavesUpToTheRootAndRenewOnlyTheRecord)
{
	const TSharedRef<FVoxelState> State = MakeState(MakeConfig());
	FVoxelRenderSubsystem Subsystem;
	Subsystem.State = &State.Get();
	const TSharedRef<FVoxelRenderChunkTree> Tree = MakeShared<FVoxelRenderChunkTree>(3);
	Tree->RootLOD = 3;
	// Removes the eight LOD-3 roots that the constructor made. Left in the map, they would be
	// found by the climb towards the root level and turn an expected 0 into 3.
	Tree->Chunks.Reset();
	Subsystem.ChunkTree = Tree;

	// C = (1, 2, 0, 0), the upper X half of (2, 0, 0, 0); +X of it is the LOD-2 leaf (2, 4, 0, 0).
	const TSharedRef<FVoxelRenderChunk> Parent = AddChunk(*Tree, {2, 0, 0, 0});
	for (int32 Index = 0; Index < 8; Index++)
	{
		// Child index 1 adds the child size of 2 to X, which makes it the chunk C looked up below.
		Parent->Children.Add(AddChunk(*Tree, Parent->Key.GetChild(Index)));
	}
	const TSharedRef<FVoxelRenderChunk> C = Tree->Chunks.FindChecked({1, 2, 0, 0}).ToSharedRef();
	const TSharedRef<FVoxelRenderChunk> Coarse = AddChunk(*Tree, {2, 4, 0, 0});
	const TSharedPtr<const FVoxelChunkMesh> Mesh = MakeShared<FVoxelChunkMesh>();
	C->Mesh = Mesh;
	// The list and its flag are filled by hand here; in a pass CollectChunksToRender does it.
	Tree->ChunksToRender = {C->Key};
	Tree->bChunksToRenderFilled = true;

	Build(Subsystem);
	ASSERT_TRUE(C->ChunkData);
	const TSharedRef<FVoxelRenderChunkData> First = C->ChunkData.ToSharedRef();
	EXPECT_EQ(First->Key, C->Key);
	for (int32 DX = -1; DX <= 1; DX++)
	{
		for (int32 DY = -1; DY <= 1; DY++)
		{
			for (int32 DZ = -1; DZ <= 1; DZ++)
			{
				if (DX == 0 && DY == 0 && DZ == 0)
				{
					continue;
				}
				// Below 0 on Y or Z no chunk exists up to the root level: 0. On +X the search
				// climbs to the coarse leaf; elsewhere it finds a LOD-1 sibling.
				const uint8 Expected = DY < 0 || DZ < 0 ? 0 : DX == 1 ? 2 : 1;
				// From C at (2, 0, 0), offset (1, 1, 1) asks for (1, 4, 2, 2); that is missing,
				// and its parent (2, 4, 0, 0) gives 2. Offset (0, -1, 0) climbs through (1, 2, -2,
				// 0), (2, 0, -4, 0) and (3, 0, -8, 0) without a match and gives 0.
				EXPECT_EQ(First->NeighborLODs.LODs[Offset(DX, DY, DZ)], Expected) << DX << " " << DY << " " << DZ;
			}
		}
	}
	EXPECT_EQ(Count(Subsystem.ChunkDataToApply, First), 1);
	EXPECT_EQ(Subsystem.ChunkDataToDestroy.Num(), 0);

	// The same signature again, its render data bound to the current material by the component
	// updater: nothing happens.
	ASSERT_TRUE(First->MeshRenderData);
	Subsystem.Materials[0] = FVoxelMaterialRef::Default();
	// The component updater does not run here, so the test sets the material it would have bound.
	// With another material the record would be queued again.
	First->Material = Subsystem.Materials[0];
	Build(Subsystem);
	EXPECT_EQ(C->ChunkData, First);
	EXPECT_EQ(Count(Subsystem.ChunkDataToApply, First), 1);

	// The coarse neighbour subdivides: +X now reads its LOD-1 child, a new record replaces the
	// old one and the mesh stays.
	for (int32 Index = 0; Index < 8; Index++)
	{
		Coarse->Children.Add(AddChunk(*Tree, Coarse->Key.GetChild(Index)));
	}
	Build(Subsystem);
	ASSERT_TRUE(C->ChunkData);
	EXPECT_NE(C->ChunkData, First);
	// The lookup starts at C's own level, so it now finds (1, 4, 0, 0) before it would climb to
	// the parent (2, 4, 0, 0).
	EXPECT_EQ(C->ChunkData->NeighborLODs.LODs[Offset(1, 0, 0)], 1);
	EXPECT_EQ(Count(Subsystem.ChunkDataToDestroy, First), 1);
	// The same mesh object, since the neighbours' LODs are applied to the vertices afterwards and
	// not when the mesh is generated.
	EXPECT_EQ(C->Mesh.GetValue(), Mesh);
}

TEST_F(VoxelRenderSubsystemTest, ANewNonNaniteInstanceRequeuesTheRecordsDrawnWithTheOldOneUnbuilt)
{
	const TSharedRef<FVoxelState> State = MakeState(MakeConfig());
	FVoxelRenderSubsystem Subsystem;
	Subsystem.State = &State.Get();
	const TSharedRef<FVoxelRenderChunkTree> Tree = MakeShared<FVoxelRenderChunkTree>(1);
	Tree->RootLOD = 1;
	Tree->Chunks.Reset();
	Subsystem.ChunkTree = Tree;
	const TSharedRef<FVoxelRenderChunk> C = AddChunk(*Tree, {0, 0, 0, 0});
	C->Mesh = TSharedPtr<const FVoxelChunkMesh>(MakeShared<FVoxelChunkMesh>());
	Tree->ChunksToRender = {C->Key};
	Tree->bChunksToRenderFilled = true;
	Subsystem.Materials[0] = FVoxelMaterialRef::Default();

	Build(Subsystem);
	const TSharedPtr<FVoxelRenderChunkData> Record = C->ChunkData;
	ASSERT_TRUE(Record && Record->MeshRenderData);
	const TSharedPtr<FVoxelMeshRenderData> RenderData = Record->MeshRenderData;
	// Marks the record as drawn with the first material. Replacing Materials[0] afterwards is then
	// the one difference between the two builds.
	Record->Material = Subsystem.Materials[0];

	Subsystem.Materials[0] = FVoxelMaterialRef::Make(NewObject<UMaterial>());
	Build(Subsystem);
	EXPECT_EQ(C->ChunkData, Record) << "the same record";
	EXPECT_EQ(Record->MeshRenderData, RenderData) << "not rebuilt";
	EXPECT_EQ(Count(Subsystem.ChunkDataToApply, Record), 2) << "queued again for the component updater";
	EXPECT_EQ(Subsystem.ChunkDataToDestroy.Num(), 0);
}

TEST_F(VoxelRenderSubsystemTest, WithNaniteRecordsGetABuildTaskAndOnlyTheMeshesOtherPassesNeed)
{
	struct FRestoreGlobals
	{
		// Copies the globals on construction and writes them back in the destructor, so they are
		// restored even when an ASSERT leaves the test early. Declared first, it is destroyed
		// after the subsystem and the tree below.
		const FRHIGlobals Old = GRHIGlobals;
		~FRestoreGlobals()
		{
			GRHIGlobals = Old;
		}
	} Restore;
	GRHIGlobals.SupportsNanite = true;
	// Has to be set before MakeConfig, which takes the value into the configuration checked below.
	Actor->bEnableNanite = true;
	const TSharedRef<const FVoxelWorldConfig> Config = MakeConfig();
	ASSERT_TRUE(Config->bEnableNanite);
	const TSharedRef<FVoxelState> State = MakeState(Config);
	FVoxelRenderSubsystem Subsystem;
	Subsystem.State = &State.Get();
	const TSharedRef<FVoxelRenderChunkTree> Tree = MakeShared<FVoxelRenderChunkTree>(1);
	Tree->RootLOD = 1;
	Tree->Chunks.Reset();
	Subsystem.ChunkTree = Tree;

	// A mesh with vertices, and one without: the latter gets a record but no Nanite mesh.
	const TSharedRef<FVoxelChunkMesh> Mesh = MakeShared<FVoxelChunkMesh>();
	Mesh->ChunkSize = 32;
	// A single triangle is enough to count as a surface; Normals has an entry for each position.
	Mesh->Positions = {FVector3f(0.f, 0.f, 0.f), FVector3f(1.f, 0.f, 0.f), FVector3f(0.f, 1.f, 0.f)};
	Mesh->Normals.SetNum(3);
	Mesh->Indices = {0, 1, 2};
	const TSharedRef<FVoxelRenderChunk> Full = AddChunk(*Tree, {0, 0, 0, 0});
	const TSharedRef<FVoxelRenderChunk> Empty = AddChunk(*Tree, {0, 1, 0, 0});
	Full->Mesh = TSharedPtr<const FVoxelChunkMesh>(Mesh);
	Empty->Mesh = TSharedPtr<const FVoxelChunkMesh>(MakeShared<FVoxelChunkMesh>());
	Tree->ChunksToRender = {Full->Key, Empty->Key};
	Tree->bChunksToRenderFilled = true;

	// Build is not used here because its wait does not flush the rendering commands, and part of
	// this work is handed out by the render thread.
	const FVoxelFuture Future = Subsystem.BuildChunkData();
	// The static meshes are made on the game thread, the tasks handed out by the render thread.
	EXPECT_TRUE(FTestGameThread::PumpUntil([&]
	{
		FlushRenderingCommands();
		FVoxelTaskContext::FlushGameThreadTasks();
		return Future.IsComplete();
	}));
	ASSERT_TRUE(Full->ChunkData && Empty->ChunkData);
	ASSERT_TRUE(Full->ChunkData->NaniteBuildTask);
	EXPECT_EQ(Full->ChunkData->NaniteBuildTask->Mesh, Mesh);
	EXPECT_TRUE(Full->ChunkData->NaniteBuildTask->StaticMesh);
	EXPECT_FALSE(Empty->ChunkData->NaniteBuildTask);
	EXPECT_FALSE(Full->ChunkData->MeshRenderData) << "no ray tracing, distance field or virtual texture needs the mesh";
	EXPECT_FALSE(Empty->ChunkData->MeshRenderData);

	// Releases the records first, so that the flushes then run what their destruction queues while
	// the globals still report Nanite support.
	Full->ChunkData.Reset();
	Empty->ChunkData.Reset();
	FlushRenderingCommands();
	FVoxelTaskContext::FlushGameThreadTasks();
}

TEST_F(VoxelRenderSubsystemTest, ChunksAboveTheMaximumLODRenderNothingAndAreNotTracked)
{
	Actor->bLimitMaxLOD = true;
	Actor->MaxLOD = 3;
	const TSharedRef<FVoxelState> State = MakeState(MakeConfig());
	FVoxelRenderSubsystem Subsystem;
	Subsystem.State = &State.Get();
	const TSharedRef<FVoxelRenderChunkTree> Tree = MakeShared<FVoxelRenderChunkTree>(5);
	Tree->RootLOD = 5;
	Tree->Chunks.Reset();
	Subsystem.ChunkTree = Tree;

	const TSharedRef<FVoxelRenderChunk> High = AddChunk(*Tree, {4, 0, 0, 0});
	const TSharedRef<FVoxelRenderChunk> Higher = AddChunk(*Tree, {5, -32, 0, 0});
	const TSharedRef<FVoxelRenderChunkData> OldRecord = AddRecord(*High);
	High->DependencyTracker = nullptr;
	Tree->ChunksToRender = {High->Key, Higher->Key};
	Tree->bChunksToRenderFilled = true;

	const FVoxelFuture Meshing = Subsystem.LaunchMeshing();
	// Complete without pumping, because chunks above the limit start no task.
	EXPECT_TRUE(Meshing.IsComplete());
	EXPECT_FALSE(Subsystem.bNeedsAnotherPass);
	for (const FVoxelRenderChunk* Chunk : {&High.Get(), &Higher.Get()})
	{
		ASSERT_TRUE(Chunk->Mesh.IsSet());
		// Set but null, so the chunk counts as generated and empty. An unset mesh would make it
		// pending again in the next pass.
		EXPECT_EQ(Chunk->Mesh.GetValue(), nullptr);
		EXPECT_EQ(Chunk->DependencyTracker, nullptr);
	}
	// The records go when BuildChunkData finds the null meshes.
	Build(Subsystem);
	EXPECT_EQ(High->ChunkData, nullptr);
	EXPECT_EQ(Count(Subsystem.ChunkDataToDestroy, OldRecord), 1);

	// Not awaiting generation any more: the next pass starts nothing for them.
	(void)Subsystem.LaunchMeshing();
	EXPECT_FALSE(Subsystem.bNeedsAnotherPass);
}

TEST_F(VoxelRenderSubsystemTest, AConvergedPlaneWritesAnObjWhoseVerticesLieOnThePlane)
{
	const TSharedRef<FTestPlaneStampRuntime> Plane = FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 100, 0.25, -50000, 50000);
	Plane->Extent = 50000;
	Register(Plane);
	UVoxelCameraInvokerComponent* Invoker = NewObject<UVoxelCameraInvokerComponent>(Actor);
	Invoker->SetWorldLocation(FVector(0, 0, 100));
	Invoker->RegisterComponent();

	const TSharedRef<const FVoxelWorldConfig> Config = MakeConfig();
	FVoxelWorldRuntime Runtime(*Actor);
	TSharedPtr<FVoxelState> State;
	bool bConverged = false;
	// Each state takes the tree over from the one before and carries it further, so reaching the
	// final tree needs several rounds. The cap on passes turns a tree that does not settle into a
	// failure.
	for (int32 Pass = 0; Pass < 200 && !bConverged; Pass++)
	{
		const TSharedRef<FVoxelState> Next = MakeShared<FVoxelState>(Config, FVoxelLayers::Get(World), State);
		ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Next->UpdateStatus(); return Next->IsComplete(); }, 60.0));
		// Rendering is part of each round, so that queued component work is done and the state
		// after convergence can be expected to have empty queues.
		Next->Render(Runtime);
		State = Next;
		const FVoxelRenderSubsystem* Render = State->FindSubsystem<FVoxelRenderSubsystem>();
		ASSERT_TRUE(Render);
		// Both are needed: a pass may have had nothing left to mesh while something the state
		// depends on has changed since.
		bConverged = !Render->bNeedsAnotherPass && !State->IsInvalidated();
	}
	ASSERT_TRUE(bConverged);
	{
		// One more state of the same configuration takes every chunk over as it is: same tree,
		// same meshes and records, nothing meshed, nothing to apply or destroy.
		const FVoxelRenderSubsystem& Converged = *State->FindSubsystem<FVoxelRenderSubsystem>();
		const TSharedPtr<FVoxelRenderChunkTree> Tree = Converged.ChunkTree;
		ASSERT_TRUE(Tree);
		// Holding shared pointers keeps the old records alive, so a new record can't end up at the
		// same address and pass the comparison by chance.
		TArray<TSharedPtr<FVoxelRenderChunkData>> Records;
		for (const FVoxelRenderChunkKey& Key : Tree->ChunksToRender)
		{
			Records.Add(Tree->Chunks.FindChecked(Key)->ChunkData);
		}
		const TSharedRef<FVoxelState> Next = MakeShared<FVoxelState>(Config, FVoxelLayers::Get(World), State);
		ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Next->UpdateStatus(); return Next->IsComplete(); }, 60.0));
		const FVoxelRenderSubsystem& Same = *Next->FindSubsystem<FVoxelRenderSubsystem>();
		EXPECT_EQ(Same.ChunkTree, Tree);
		EXPECT_EQ(Same.Stats.NumChunksMeshed.load(), 0);
		EXPECT_EQ(Same.ChunkDataToApply.Num(), 0);
		EXPECT_EQ(Same.ChunkDataToDestroy.Num(), 0);
		for (int32 Index = 0; Index < Records.Num(); Index++)
		{
			EXPECT_EQ(Tree->Chunks.FindChecked(Tree->ChunksToRender[Index])->ChunkData, Records[Index]);
		}
		Next->Render(Runtime);
		State = Next;
	}
	const FVoxelRenderSubsystem& Render = *State->FindSubsystem<FVoxelRenderSubsystem>();
	ASSERT_TRUE(Render.ChunkTree);

	// World positions of the drawn (transitioned) vertices, one OBJ object per chunk. The files are
	// named after the process: another run of this test may be writing its own beside them.
	const std::string Prefix = testing::TempDir() + "VoxelRenderConvergedPlane_" + std::to_string(getpid());
	const std::string Path = Prefix + ".obj";
	int32 NumVertices = 0;
	int32 NumTriangles = 0;
	{
		// The enclosing block closes the stream before the file is read back; otherwise the end of
		// the text could still be in the buffer.
		std::ofstream File(Path);
		ASSERT_TRUE(File.good());
		char Line[128];
		for (const FVoxelRenderChunkKey& Key : Render.ChunkTree->ChunksToRender)
		{
			const FVoxelRenderChunk& Chunk = *Render.ChunkTree->Chunks.FindChecked(Key);
			// Leaves with a null mesh are listed too but draw nothing and have no record, which is
			// why ChunkData is asserted after this.
			if (!Chunk.Mesh.IsSet() || !Chunk.Mesh.GetValue())
			{
				continue;
			}
			ASSERT_TRUE(Chunk.ChunkData);
			const FVoxelChunkMesh& Mesh = *Chunk.Mesh.GetValue();
			const TArray<FVector3f> Vertices = Mesh.GetTransitionedVertices(Chunk.ChunkData->NeighborLODs);
			// The transition may move vertices but has to keep their number, so that the mesh's
			// own indices still apply.
			ASSERT_EQ(Vertices.Num(), Mesh.Positions.Num());
			// Vertices are in cells of the mesh's own LOD, while ChunkKey counts LOD-0 voxels.
			// With a voxel size of 100 and LOD 1 the step is 200, so key 64 and vertex 3 give 6400
			// + 600 = 7000.
			const double Step = double(Config->VoxelSize) * double(int64(1) << Mesh.LOD);
			for (const FVector3f& Vertex : Vertices)
			{
				std::snprintf(Line, sizeof(Line), "v %.6f %.6f %.6f\n",
					double(Mesh.ChunkKey.X) * Config->VoxelSize + Vertex.X * Step,
					double(Mesh.ChunkKey.Y) * Config->VoxelSize + Vertex.Y * Step,
					double(Mesh.ChunkKey.Z) * Config->VoxelSize + Vertex.Z * Step);
				File << Line;
			}
			for (int32 Index = 0; Index + 2 < Mesh.Indices.Num(); Index += 3)
			{
				// OBJ indices start at 1 and run over the whole file, so the vertices of the
				// earlier chunks are added: index 0 of a chunk that follows 10 vertices is written
				// as 11.
				std::snprintf(Line, sizeof(Line), "f %d %d %d\n", NumVertices + Mesh.Indices[Index] + 1, NumVertices + Mesh.Indices[Index + 1] + 1, NumVertices + Mesh.Indices[Index + 2] + 1);
				File << Line;
			}
			// Raised after the faces are written, because they need the count before this chunk.
			NumVertices += Vertices.Num();
			NumTriangles += Mesh.Indices.Num() / 3;
		}
	}
	// Guards against passing with an empty file, where no vertex could be off the plane.
	ASSERT_GT(NumTriangles, 0);

	std::ifstream File(Path);
	ASSERT_TRUE(File.good());
	int32 NumReadVertices = 0;
	int32 NumReadTriangles = 0;
	// The largest error found. Dividing the vertical error by sqrt(1 + 0.25^2) = 1.031 makes it
	// perpendicular to the plane: at X = 400 the plane is at 200, and Z = 201.031 is 1 unit away.
	double WorstCells = 0.0;
	std::string Line;
	while (std::getline(File, Line))
	{
		std::istringstream Stream(Line);
		std::string Tag;
		Stream >> Tag;
		if (Tag == "v")
		{
			double X = 0, Y = 0, Z = 0;
			Stream >> X >> Y >> Z;
			++NumReadVertices;
			// Perpendicular distance to z = 100 + 0.25 x, in cells of the finest level.
			WorstCells = FMath::Max(WorstCells, FMath::Abs(Z - (100 + 0.25 * X)) / FMath::Sqrt(1 + 0.0625) / Config->VoxelSize);
		}
		else if (Tag == "f")
		{
			int32 A = 0, B = 0, C = 0;
			Stream >> A >> B >> C;
			EXPECT_TRUE(A >= 1 && B >= 1 && C >= 1 && A <= NumVertices && B <= NumVertices && C <= NumVertices) << Line;
			++NumReadTriangles;
		}
	}
	EXPECT_EQ(NumReadVertices, NumVertices);
	EXPECT_EQ(NumReadTriangles, NumTriangles);
	EXPECT_LE(WorstCells, 1e-3);

	// The same frame as the renderer draws it: each leaf's mesh component has a proxy with one
	// static batch, whose "Indices" and "Vertices" through the proxy's local-to-world give the
	// OBJ above again.
	FlushRenderingCommands();
	const std::string DrawnPath = Prefix + "_Drawn.obj";
	{
		std::ofstream Drawn(DrawnPath);
		ASSERT_TRUE(Drawn.good());
		char Buffer[128];
		int32 NumDrawnVertices = 0;
		for (const FVoxelRenderChunkKey& Key : Render.ChunkTree->ChunksToRender)
		{
			const FVoxelRenderChunk& Chunk = *Render.ChunkTree->Chunks.FindChecked(Key);
			if (!Chunk.Mesh.IsSet() || !Chunk.Mesh.GetValue())
			{
				continue;
			}
			const UVoxelMeshComponent* Component = Cast<UVoxelMeshComponent>(Chunk.ChunkData->MeshComponent.Resolve());
			ASSERT_TRUE(Component && Component->SceneProxy);
			const FVoxelMeshSceneProxy& Proxy = static_cast<const FVoxelMeshSceneProxy&>(*Component->SceneProxy);
			ASSERT_EQ(Proxy.StaticMeshes.Num(), 1);
			const FMeshBatchElement& Element = Proxy.StaticMeshes[0].Mesh.Elements[0];
			ASSERT_TRUE(Element.IndexBuffer && Proxy.RenderData->VertexBuffer);
			EXPECT_EQ(Element.IndexBuffer->GetName(), TEXT("Indices"));
			const FRHIBuffer& Vertices = *Proxy.RenderData->VertexBuffer;
			EXPECT_EQ(Vertices.GetName(), TEXT("Vertices"));
			const FVector4f* Positions = reinterpret_cast<const FVector4f*>(Vertices.GetData());
			// Positions are stored as four floats, 16 bytes each, so 48 bytes hold 3 vertices. The
			// fourth component is ignored below.
			const int32 NumChunkVertices = int32(Vertices.GetSize() / sizeof(FVector4f));
			for (int32 Index = 0; Index < NumChunkVertices; Index++)
			{
				// Uses the proxy's own transform instead of the chunk key, so a wrongly placed
				// component shows up as a difference.
				const FVector World = Proxy.GetLocalToWorld().TransformPosition(FVector(Positions[Index].X, Positions[Index].Y, Positions[Index].Z));
				std::snprintf(Buffer, sizeof(Buffer), "v %.6f %.6f %.6f\n", World.X, World.Y, World.Z);
				Drawn << Buffer;
			}
			const int32* Indices = reinterpret_cast<const int32*>(Element.IndexBuffer->GetData());
			for (uint32 Triangle = 0; Triangle < Element.NumPrimitives; Triangle++)
			{
				std::snprintf(Buffer, sizeof(Buffer), "f %d %d %d\n", NumDrawnVertices + Indices[3 * Triangle] + 1, NumDrawnVertices + Indices[3 * Triangle + 1] + 1, NumDrawnVertices + Indices[3 * Triangle + 2] + 1);
				Drawn << Buffer;
			}
			NumDrawnVertices += NumChunkVertices;
		}
	}
	// Reads the v and f lines and skips the rest, keeping the order of the file so that two files
	// can be compared entry by entry.
	const auto ReadObj = [](const std::string& ObjPath, TArray<FVector>& OutVertices, TArray<FIntVector>& OutFaces)
	{
		std::ifstream Obj(ObjPath);
		std::string ObjLine;
		while (std::getline(Obj, ObjLine))
		{
			std::istringstream Stream(ObjLine);
			std::string Tag;
			Stream >> Tag;
			if (Tag == "v")
			{
				FVector Vertex;
				Stream >> Vertex.X >> Vertex.Y >> Vertex.Z;
				OutVertices.Add(Vertex);
			}
			else if (Tag == "f")
			{
				FIntVector Face;
				Stream >> Face.X >> Face.Y >> Face.Z;
				OutFaces.Add(Face);
			}
		}
	};
	TArray<FVector> MeshedVertices;
	TArray<FIntVector> MeshedFaces;
	TArray<FVector> DrawnVertices;
	TArray<FIntVector> DrawnFaces;
	ReadObj(Path, MeshedVertices, MeshedFaces);
	ReadObj(DrawnPath, DrawnVertices, DrawnFaces);
	// Removed before the comparisons, since a failed ASSERT there returns at once and would leave
	// the files behind.
	std::remove(Path.c_str());
	std::remove(DrawnPath.c_str());
	ASSERT_EQ(DrawnVertices.Num(), MeshedVertices.Num());
	// Faces are whole numbers in the same order and compare exactly. Positions took different
	// routes through float and double arithmetic and are printed with six decimals, so they get a
	// tolerance of 1e-3 units.
	EXPECT_EQ(DrawnFaces, MeshedFaces);
	double WorstUnits = 0.0;
	for (int32 Index = 0; Index < MeshedVertices.Num(); Index++)
	{
		WorstUnits = FMath::Max(WorstUnits, FVector::Distance(DrawnVertices[Index], MeshedVertices[Index]));
	}
	EXPECT_LE(WorstUnits, 1e-3);
}

TEST_F(VoxelRenderSubsystemTest, WithoutInvokersTheComputeDiscardsTheTreeAndQueuesEveryRecord)
{
	const TSharedRef<FVoxelState> State = MakeState(MakeConfig());
	FVoxelRenderSubsystem Subsystem;
	Subsystem.State = &State.Get();
	const TSharedRef<FVoxelRenderChunkTree> Tree = MakeShared<FVoxelRenderChunkTree>(1);
	const TSharedRef<FVoxelRenderChunkData> Record = AddRecord(*AddChunk(*Tree, {0, 0, 0, 0}));
	Subsystem.ChunkTree = Tree;

	Subsystem.Compute();
	// This world has no invoker, so there is nothing to refine around and the tree is let go. Its
	// record still has to reach the destroy list, as checked below.
	EXPECT_EQ(Subsystem.ChunkTree, nullptr);
	EXPECT_FALSE(Subsystem.BoundsToGenerate.IsSet());
	EXPECT_EQ(Count(Subsystem.ChunkDataToDestroy, Record), 1);
}

TEST_F(VoxelRenderSubsystemTest, EachColumnSamplesItsHeightsOnce)
{
	// Counts the dense height queries: the column's cell generators share one.
	class FCountingPlane : public FTestPlaneStampRuntime
	{
	public:
		using FTestPlaneStampRuntime::FTestPlaneStampRuntime;
		// Mutable because ApplyBulk is const, and atomic because the columns may be meshed by
		// several tasks at once.
		mutable std::atomic<int32> NumBulkQueries{0};
		void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform) const override
		{
			++NumBulkQueries;
			FTestPlaneStampRuntime::ApplyBulk(Query, Transform);
		}
	};
	FVoxelHeightStamp Stamp;
	Stamp.Layer = Height;
	Stamp.LODRange = {0, 20};
	const TSharedRef<FCountingPlane> Plane = MakeShared<FCountingPlane>(Stamp);
	// The height is 100 + 2 * X: 100 to 6500 over the first column and 6500 to 12900 over the
	// second, so the surface passes through Z chunks 0 to 2, then 2 to 4.
	Plane->Slope = 2.0;
	Plane->MinX = -10000;
	Plane->MaxX = 10000;
	Plane->Extent = 10000;
	Register(Plane);

	const TSharedRef<FVoxelState> State = MakeState(MakeConfig());
	FVoxelRenderSubsystem Subsystem;
	Subsystem.State = &State.Get();
	// Run here because LaunchMeshing meshes real data in this test and needs the layer that
	// Initialize finds.
	Subsystem.Initialize();
	const TSharedRef<FVoxelRenderChunkTree> Tree = MakeShared<FVoxelRenderChunkTree>(3);
	Tree->Chunks.Reset();
	Subsystem.ChunkTree = Tree;
	// Two columns of LOD 0 around the plane's height at X = 0 (100) and X = 1 chunk (6500): the
	// slope of 2 crosses three chunks of 3,200 units in each.
	Tree->ChunksToRender.Reset();
	for (const int32 X : {0, 1})
	{
		// The heights are not listed from bottom to top, so sharing the query can't depend on that
		// order.
		for (const int32 Z : {2, 0, 1, -1})
		{
			AddChunk(*Tree, {0, X, 0, Z});
			Tree->ChunksToRender.Add({0, X, 0, Z});
		}
	}
	Tree->bChunksToRenderFilled = true;

	const FVoxelFuture Meshing = Subsystem.LaunchMeshing();
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return Meshing.IsComplete(); }));
	EXPECT_TRUE(Subsystem.bNeedsAnotherPass);
	// One dense query for each of the two columns, not one for each of the eight chunks.
	EXPECT_EQ(Plane->NumBulkQueries.load(), 2);
	EXPECT_EQ(Subsystem.Stats.NumChunksMeshed.load(), 8);
	int32 NumWithSurface = 0;
	for (const FVoxelRenderChunkKey& Key : Tree->ChunksToRender)
	{
		const FVoxelRenderChunk& Chunk = *Tree->Chunks.FindChecked(Key);
		ASSERT_TRUE(Chunk.Mesh.IsSet());
		// Empty chunks are tracked as well, so a later change that puts a surface into them can be
		// noticed.
		EXPECT_TRUE(Chunk.DependencyTracker);
		NumWithSurface += Chunk.Mesh.GetValue() != nullptr;
	}
	EXPECT_GE(NumWithSurface, 2);
	EXPECT_EQ(Subsystem.Stats.NumEmptyChunks.load(), 8 - NumWithSurface);
}

TEST_F(VoxelRenderSubsystemTest, TheFirstInvokerOfAnEmptyWorldInvalidatesItsState)
{
	Register(FTestPlaneStampRuntime::Make(Height));
	const TSharedRef<FVoxelState> State = MakeState(MakeConfig());
	const FVoxelRenderSubsystem* Render = State->FindSubsystem<FVoxelRenderSubsystem>();
	ASSERT_TRUE(Render);
	// There is no tree without invokers, but computing the state has read the empty invoker
	// snapshot. That dependency is what the tick below invalidates; without it the state would
	// stay valid and the new camera would have no effect.
	EXPECT_EQ(Render->ChunkTree, nullptr);
	EXPECT_FALSE(State->IsInvalidated());

	UVoxelCameraInvokerComponent* Invoker = NewObject<UVoxelCameraInvokerComponent>(Actor);
	Invoker->RegisterComponent();
	FVoxelRenderInvokersManager::Get(*World)->Tick();
	// Pumped, because the tick publishes the new snapshot in an update that may complete later.
	EXPECT_TRUE(FTestGameThread::PumpUntil([&] { return State->IsInvalidated(); }));
}

TEST_F(VoxelRenderSubsystemTest, RenderBindsThePoolTexturesToEveryTargetInstance)
{
	// A mega-material with a material for each of the five targets, so every entry of Materials
	// is a dynamic instance.
	UVoxelMegaMaterialGeneratedData* Data = New<UVoxelMegaMaterialGeneratedData>();
	for (int32 Target = 0; Target < int32(EVoxelMegaMaterialTarget::Max); Target++)
	{
		Data->TargetToMaterial.Add(EVoxelMegaMaterialTarget(Target), New<UMaterial>());
	}
	UVoxelMegaMaterial* MegaMaterial = New<UVoxelMegaMaterial>();
	MegaMaterial->SetGeneratedData(Data);
	Actor->MegaMaterial = MegaMaterial;

	Register(FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 100, 0.25, -50000, 50000));
	UVoxelCameraInvokerComponent* Invoker = NewObject<UVoxelCameraInvokerComponent>(Actor);
	Invoker->SetWorldLocation(FVector(0, 0, 100));
	Invoker->RegisterComponent();

	const TSharedRef<const FVoxelWorldConfig> Config = MakeConfig();
	FVoxelWorldRuntime Runtime(*Actor);
	TSharedPtr<FVoxelState> State;
	const auto Instances = [&]
	{
		// Reads State at the moment of the call, so it follows the replacement of states in the
		// loop below. An entry that is empty or not a dynamic instance gives null.
		TArray<UMaterialInstanceDynamic*> Result;
		for (const TSharedPtr<FVoxelMaterialRef>& Material : State->FindSubsystem<FVoxelRenderSubsystem>()->Materials)
		{
			Result.Add(Material ? Cast<UMaterialInstanceDynamic>(Material->GetMaterial()) : nullptr);
		}
		return Result;
	};

	// Until a state with meshes renders, the pools have no texture and the instances no parameter.
	for (int32 Pass = 0; Pass < 50; Pass++)
	{
		const TSharedRef<FVoxelState> Next = MakeShared<FVoxelState>(Config, FVoxelLayers::Get(World), State);
		ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Next->UpdateStatus(); return Next->IsComplete(); }, 60.0));
		State = Next;
		const FVoxelRenderSubsystem& Render = *State->FindSubsystem<FVoxelRenderSubsystem>();
		// Stops at the first state with something to apply, before it is rendered, so that the
		// instances can be checked on both sides of its Render call.
		if (Render.ChunkDataToApply.Num() > 0)
		{
			break;
		}
		Next->Render(Runtime);
	}
	const FVoxelRenderSubsystem& Render = *State->FindSubsystem<FVoxelRenderSubsystem>();
	ASSERT_GT(Render.ChunkDataToApply.Num(), 0);
	ASSERT_TRUE(Render.MegaMaterialPools);
	for (UMaterialInstanceDynamic* Instance : Instances())
	{
		ASSERT_TRUE(Instance);
		EXPECT_FALSE(Instance->HasScalarParameter(TEXT("VOXEL_Materials_TextureSizeLog2")));
	}

	State->Render(Runtime);
	const FVoxelMegaMaterialTexturePools& Pools = *Render.MegaMaterialPools;
	ASSERT_TRUE(Pools.MaterialsPool->GetTexture());
	ASSERT_TRUE(Pools.ChunkIndicesPool->GetTexture());
	const TArray<UMaterialInstanceDynamic*> Bound = Instances();
	for (int32 Target = 0; Target < Bound.Num(); Target++)
	{
		UMaterialInstanceDynamic* Instance = Bound[Target];
		// A log2 of 10 means a texture size of 2^10 = 1024.
		EXPECT_EQ(Instance->K2_GetScalarParameterValue(TEXT("VOXEL_Materials_TextureSizeLog2")), 10.f) << Target;
		EXPECT_EQ(Instance->K2_GetScalarParameterValue(TEXT("VOXEL_ChunkIndices_TextureSizeLog2")), 10.f) << Target;
		EXPECT_EQ(Instance->K2_GetTextureParameterValue(TEXT("VOXEL_Materials_Texture")), Pools.MaterialsPool->GetTexture()) << Target;
		EXPECT_EQ(Instance->K2_GetTextureParameterValue(TEXT("VOXEL_ChunkIndices_Texture")), Pools.ChunkIndicesPool->GetTexture()) << Target;
	}
	// Each target has an instance of its own.
	TSet<UMaterialInstanceDynamic*> Unique;
	for (UMaterialInstanceDynamic* Instance : Bound)
	{
		Unique.Add(Instance);
	}
	EXPECT_EQ(Unique.Num(), int32(EVoxelMegaMaterialTarget::Max));
	// Lets the queued rendering work finish before the locals and the fixture are destroyed.
	FlushRenderingCommands();
}
