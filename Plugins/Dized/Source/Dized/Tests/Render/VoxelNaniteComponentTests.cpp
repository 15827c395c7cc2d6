// Chunks drawn with Nanite: the static mesh a chunk's build makes and when it is handed out, its
// release, the component's material slots, its proxy and the proxy's displacement, and the
// Nanite step of the component updater.

#include "Render/VoxelRootedTestObjects.h"
#include "Render/VoxelNaniteComponent.h"

#include "Engine/StaticMesh.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureStreamingTypes.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceConstant.h"
#include "Objects/VoxelMaterialRef.h"
#include "Render/VoxelChunkNaniteBuildTask.h"
#include "Render/VoxelMegaMaterial.h"
#include "Render/VoxelMegaMaterialGeneratedData.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Render/VoxelRenderChunkData.h"
#include "Render/VoxelRenderComponentUpdater.h"
#include "Render/VoxelRenderConsoleVariables.h"
#include "Render/VoxelRenderSubsystem.h"
#include "RHIGlobals.h"
#include "RenderingThread.h"
#include "StaticMeshResources.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "TestGameThread.h"
#include "World/VoxelWorldActorTest.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
	// The renderer's features for one test, restored whatever the test did.
	struct FScopedRenderFeatures
	{
		// The whole struct is copied before the constructor body changes it, so scopes can nest:
		// the inner one puts back what the outer one had set, not the values the process started
		// with.
		const FRHIGlobals Old = GRHIGlobals;
		explicit FScopedRenderFeatures(const bool bNanite, const bool bTessellation = false)
		{
			GRHIGlobals.SupportsNanite = bNanite;
			GRHIGlobals.SupportsNaniteTessellation = bTessellation;
		}
		~FScopedRenderFeatures()
		{
			GRHIGlobals = Old;
		}
	};

	// Sets one render console flag for a scope and puts the earlier value back on every way out,
	// including the early return of a failed ASSERT. It keeps a reference, so the flag has to
	// outlive the scope.
	struct FScopedVariable
	{
		std::atomic<bool>& Variable;
		const bool bOld;
		FScopedVariable(std::atomic<bool>& InVariable, const bool bValue)
			: Variable(InVariable)
			, bOld(InVariable.load())
		{
			Variable = bValue;
		}
		~FScopedVariable()
		{
			Variable = bOld;
		}
	};

	// Two triangles over a unit square, bounds (0, 0, 0) to (4, 2, 2); no vertices when empty.
	TSharedRef<FVoxelChunkMesh> MakeMesh(const TArray<FVoxelSurfaceType>& SurfaceTypes = {}, const bool bEmpty = false)
	{
		const TSharedRef<FVoxelChunkMesh> Mesh = MakeShared<FVoxelChunkMesh>();
		Mesh->ChunkSize = 32;
		Mesh->SurfaceTypes = SurfaceTypes;
		// The empty mesh still has its chunk size and surface types, so the missing vertices are
		// the one thing that can stop a build.
		if (bEmpty)
		{
			return Mesh;
		}
		// The fourth corner drops to z = 0, which gives the z range of 0 to 2. Bounds is written
		// by hand below, so it has to follow any change to these positions.
		Mesh->Positions = {FVector3f(0.f, 0.f, 2.f), FVector3f(4.f, 0.f, 2.f), FVector3f(4.f, 2.f, 2.f), FVector3f(0.f, 2.f, 0.f)};
		Mesh->Normals.SetNum(4);
		Mesh->Indices = {0, 1, 2, 0, 2, 3};
		Mesh->Bounds = FVoxelBox(FVector(0.0, 0.0, 0.0), FVector(4.0, 2.0, 2.0));
		return Mesh;
	}

	// Render commands are flushed first, so a game-thread task they queue still runs in the same
	// call. Work that goes from the game thread to the render thread and back can need several
	// calls, which is why callers loop on this. Never call it while HoldRenderThreadUntil is
	// holding: the flush would wait forever.
	void PumpGameAndRenderThreads()
	{
		FlushRenderingCommands();
		FVoxelTaskContext::FlushGameThreadTasks();
	}

	// Holds the render thread, from the commands queued so far on, until bOpen is set.
	void HoldRenderThreadUntil(const std::atomic<bool>& bOpen)
	{
		// The command captures bOpen by reference, so the caller must set it and flush before it
		// goes out of scope. It also needs a separate render thread: without one the command runs
		// inline, and the loop would block the very thread that should set bOpen.
		ENQUEUE_RENDER_COMMAND(HoldRenderThread)([&bOpen]
		{
			while (!bOpen.load())
			{
				FPlatformProcess::Sleep(0.0005f);
			}
		});
	}

	TVoxelFuture<FVoxelChunkNaniteBuildTask::FResult> StartBuild(const TSharedRef<FVoxelChunkMesh>& Mesh)
	{
		// Outside any world state: the build uses its default precision and world id 0.
		static FVoxelRenderSubsystem Subsystem;
		// The function-local static subsystem outlives this call, so a build that finishes later
		// still has it.
		return FVoxelChunkNaniteBuildTask::Create(Subsystem, Mesh, nullptr, FVoxelChunkNeighborLODs());
	}

	// Runs a build to its end. A null result means either that the build gave no task or that the
	// wait ran out; only the second also records a test failure, so a test may expect null from a
	// build that completes.
	TSharedPtr<FVoxelChunkNaniteBuildTask> Build(const TSharedRef<FVoxelChunkMesh>& Mesh)
	{
		const TVoxelFuture<FVoxelChunkNaniteBuildTask::FResult> Future = StartBuild(Mesh);
		EXPECT_TRUE(FTestGameThread::PumpUntil([&] { PumpGameAndRenderThreads(); return Future.IsComplete(); }));
		// EXPECT_TRUE does not leave the function, so completion is checked again before the value
		// is read.
		return Future.IsComplete() ? *Future.GetValueChecked() : nullptr;
	}

	UMaterial* MakeMaterial(const float DisplacementMagnitude = 0.f, const EBlendMode BlendMode = BLEND_Opaque)
	{
		UMaterial* Material = NewObject<UMaterial>();
		Material->DisplacementScaling.Magnitude = DisplacementMagnitude;
		// An off-centre value makes the parts below and above the surface differ, so the
		// displacement test would notice if the two were swapped.
		Material->DisplacementScaling.Center = 0.25f;
		Material->BlendMode = BlendMode;
		return Material;
	}
}

// With 3 surface types the mesh must have 5 sections and 5 material slots: slot 0 for Nanite, slot
// 1 for the default and slots 2 to 4 for the types. The case of 0 types shows that the first two
// are there regardless.
TEST(VoxelChunkNaniteBuild, EachSurfaceTypeAddsASlotAndAnEmptySectionAfterTheNaniteAndDefaultOnes)
{
	const FScopedRenderFeatures Features(true);
	const int32 NumSurfaceTypes[] = {0, 1, 3};
	for (const int32 Num : NumSurfaceTypes)
	{
		TArray<FVoxelSurfaceType> SurfaceTypes;
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Gives the raw values 2, 4 and 6 for the indices 0, 1 and 2, so no type repeats
			// within a mesh.
			SurfaceTypes.Add(FVoxelSurfaceType::FromRawValue(uint16(2 + 2 * Index)));
		}
		const TSharedPtr<FVoxelChunkNaniteBuildTask> Task = Build(MakeMesh(SurfaceTypes));
		ASSERT_TRUE(Task) << Num;
		ASSERT_TRUE(Task->StaticMesh);
		EXPECT_EQ(Task->WeakStaticMesh.Resolve(), Task->StaticMesh);
		const FStaticMeshRenderData* RenderData = Task->StaticMesh->GetRenderData();
		// Stops the test before LODResources[0] is read below, which would be out of range without
		// a LOD.
		ASSERT_TRUE(RenderData && RenderData->LODResources.Num() > 0);
		EXPECT_TRUE(RenderData->HasValidNaniteData());

		const TArray<FStaticMeshSection>& Sections = RenderData->LODResources[0]->Sections;
		ASSERT_EQ(Sections.Num(), Num + 2) << Num;
		for (int32 Index = 0; Index < Sections.Num(); Index++)
		{
			const FStaticMeshSection& Section = Sections[Index];
			// Section and slot numbers must match one to one, since the component later sets its
			// materials by slot index.
			EXPECT_EQ(Section.MaterialIndex, Index);
			EXPECT_EQ(Section.FirstIndex, 0u);
			// The sections hold no geometry of their own, as the triangles are in the Nanite data.
			// What they carry is the material index and the flags.
			EXPECT_EQ(Section.NumTriangles, 0u);
			EXPECT_EQ(Section.MinVertexIndex, 0u);
			EXPECT_EQ(Section.MaxVertexIndex, 0u);
			EXPECT_FALSE(Section.bEnableCollision);
			EXPECT_TRUE(Section.bCastShadow && Section.bVisibleInRayTracing && Section.bAffectDistanceFieldLighting);
		}

		const TArray<FStaticMaterial>& Materials = Task->StaticMesh->GetStaticMaterials();
		ASSERT_EQ(Materials.Num(), Num + 2);
		for (const FStaticMaterial& Material : Materials)
		{
			// The mesh leaves its slots without materials; the component supplies them as
			// overrides in SetBuildTask.
			EXPECT_FALSE(Material.MaterialInterface);
			EXPECT_TRUE(Material.UVChannelData.bInitialized);
			for (const float Density : Material.UVChannelData.LocalUVDensities)
			{
				EXPECT_EQ(Density, 100.f);
			}
		}
		EXPECT_EQ(Task->StaticMesh->GetBoundingBox().Max, FVector(4.0, 2.0, 2.0)) << "the component's bounds come from the mesh";
	}
}

TEST(VoxelChunkNaniteBuild, AMeshWithoutVerticesBuildsNothing)
{
	const FScopedRenderFeatures Features(true);
	const TVoxelFuture<FVoxelChunkNaniteBuildTask::FResult> Future = StartBuild(MakeMesh({FVoxelSurfaceType::FromRawValue(2)}, true));
	// Nothing is pumped before this check: the future must already be complete when Create
	// returns, holding a null task.
	ASSERT_TRUE(Future.IsComplete()) << "nothing to wait for";
	EXPECT_FALSE(*Future.GetValueChecked());
	EXPECT_FALSE(FVoxelChunkNaniteBuildTask::BuildRenderData(*MakeMesh({}, true), FVoxelChunkNeighborLODs(), 0, 4, true, 0));
}

namespace
{
	// Copies the bytes instead of casting the pointer, because offsets into the packed page data
	// need not be aligned for T. T has to be trivially copyable.
	template <typename T>
	T ReadAt(const uint8* Data)
	{
		T Value;
		FMemory::Memcpy(&Value, Data, sizeof(T));
		return Value;
	}

	// The two header words of the vertex-index block of a page's first cluster.
	TPair<uint32, uint32> ReadFirstBlockHeaders(const Nanite::FResources& Resources)
	{
		// Reads page 0 straight from RootData, so the resources must have at least one page and
		// that page must lie in the root data.
		const uint8* Data = Resources.RootData.GetData() + Resources.PageStreamingStates[0].BulkOffset;
		const Nanite::FFixupChunkHeader Fixup = ReadAt<Nanite::FFixupChunkHeader>(Data);
		// The fixup chunk varies in length: its header is followed by as many hierarchy and
		// cluster fixups as it announces. All of it has to be skipped to reach the page's disk
		// header.
		Data += sizeof(Fixup) + Fixup.NumHierarchyFixups * sizeof(Nanite::FHierarchyFixup) + Fixup.NumClusterFixups * sizeof(Nanite::FClusterFixup);
		const Nanite::FPageDiskHeader DiskHeader = ReadAt<Nanite::FPageDiskHeader>(Data);
		// Offsets from here on count from this pointer, past the disk header and one header per
		// cluster. Cluster data are stored by column, with one 16-byte entry per cluster in each,
		// so seven columns take 7 * NumClusters entries after the first 16 bytes. With one cluster
		// column 7 starts at byte 128, with two at byte 240.
		const uint8* GPU = Data + sizeof(DiskHeader) + DiskHeader.NumClusters * sizeof(Nanite::FClusterDiskHeader);
		// Column 7 of cluster 0 starts with its vertex-index block offset.
		const uint32 BlockOffset = ReadAt<uint32>(GPU + 16 + 16 * (7 * DiskHeader.NumClusters));
		return {ReadAt<uint32>(GPU + BlockOffset), ReadAt<uint32>(GPU + BlockOffset + 4)};
	}
}

// The material selection finds a world's pixels by the world id and the chunk's material table.
TEST(VoxelChunkNaniteBuild, ClustersCarryTheWorldIdAndTheChunkIndex)
{
	// BuildRenderData returns its result directly, so this test needs neither a pump nor the
	// renderer's features. The last argument must come back as the first header word and the third
	// argument as the second; the two values differ, so a swap would show.
	const TUniquePtr<FStaticMeshRenderData> RenderData = FVoxelChunkNaniteBuildTask::BuildRenderData(*MakeMesh(), FVoxelChunkNeighborLODs(), 77, 4, true, 0x2f66ed03);
	ASSERT_TRUE(RenderData && RenderData->HasValidNaniteData());
	const TPair<uint32, uint32> Headers = ReadFirstBlockHeaders(*RenderData->NaniteResourcesPtr);
	EXPECT_EQ(Headers.Key, 0x2f66ed03u);
	EXPECT_EQ(Headers.Value, 77u);
}

TEST(VoxelChunkNaniteBuild, TheTaskIsHandedOutOnlyOnceTheRendererRegisteredItsResources)
{
	{
		// A renderer that draws no Nanite never registers the resources: the chunk gets no task.
		const FScopedRenderFeatures Features(false);
		// The future still completes, with a null task; if it never did, the wait inside Build
		// would fail the test.
		EXPECT_FALSE(Build(MakeMesh()));
	}

	const FScopedRenderFeatures Features(true);
	StopRenderingThread();
	StartRenderingThread();
	// Without a render thread of its own the hold below would run inline and never return, so the
	// test stops here instead.
	ASSERT_TRUE(GIsThreadedRendering.load());
	// Holds the render thread until the test has looked at the future.
	std::atomic<bool> bOpen{false};
	// Queued before the build starts, so every render command of the build, its registration
	// included, waits behind it.
	HoldRenderThreadUntil(bOpen);

	const TVoxelFuture<FVoxelChunkNaniteBuildTask::FResult> Future = StartBuild(MakeMesh());
	// Runs the game-thread part of the build only. Flushing render commands here would deadlock,
	// because the render thread is still held.
	FVoxelTaskContext::FlushGameThreadTasks();
	// Kept in a local and checked after the gate opens, so the render thread is never left waiting
	// because of a failed check.
	const bool bCompleteBeforeRegistration = Future.IsComplete();
	bOpen = true;
	EXPECT_FALSE(bCompleteBeforeRegistration) << "the static mesh exists, the renderer has not registered it yet";

	EXPECT_TRUE(FTestGameThread::PumpUntil([&] { PumpGameAndRenderThreads(); return Future.IsComplete(); }));
	ASSERT_TRUE(Future.IsComplete());
	const TSharedPtr<FVoxelChunkNaniteBuildTask> Task = *Future.GetValueChecked();
	ASSERT_TRUE(Task && Task->StaticMesh);
	EXPECT_TRUE(Task->StaticMesh->GetRenderData()->NaniteResourcesPtr->IsRegistered());
	StopRenderingThread();
}

// The last holder may let go on the game thread, or on the render thread (a proxy), also while no
// voxel task context is there to take the work (before the voxel module starts, or after it
// stopped), or while the context goes between the release and its render-thread step: either way
// the mesh's render data are freed on the game thread after the renderer released them.
TEST(VoxelChunkNaniteBuild, DroppingTheLastHolderFreesTheRenderDataAndMarksTheMeshGarbage)
{
	const FScopedRenderFeatures Features(true);
	// Together the cases cover a drop on the game thread, a drop on the render thread, a drop with
	// no context at all, and a context that disappears halfway. The last one needs a real render
	// thread, as it uses the hold.
	struct FCase
	{
		bool bRenderThread;
		bool bGlobalContext;
		// The global context is there for the release and gone by its render-thread step.
		bool bContextGoneAtRenderStep = false;
	};
	for (const FCase Case : {FCase{false, true}, FCase{true, true}, FCase{true, false}, FCase{true, true, true}})
	{
		SCOPED_TRACE(testing::Message() << "render thread " << Case.bRenderThread << ", global context " << Case.bGlobalContext
			<< ", gone at the render step " << Case.bContextGoneAtRenderStep);
		if (Case.bRenderThread)
		{
			StopRenderingThread();
			StartRenderingThread();
		}
		TSharedPtr<FVoxelChunkNaniteBuildTask> Task = Build(MakeMesh());
		ASSERT_TRUE(Task && Task->StaticMesh);
		// The raw pointer is taken now because Task is moved away below, and the mesh is still
		// examined after its last holder has gone.
		UStaticMesh* Mesh = Task->StaticMesh;
		const Nanite::FResources* Resources = Mesh->GetRenderData()->NaniteResourcesPtr.Get();
		ASSERT_TRUE(Resources);

		FVoxelTaskContext* const GlobalContext = GVoxelGlobalTaskContext;
		if (!Case.bGlobalContext)
		{
			// Cleared before the drop is queued, so the release already finds no context.
			GVoxelGlobalTaskContext = nullptr;
		}
		// The task is moved into the command, which makes Held the last reference. Reset then
		// drops it on the render thread, or on the calling thread when rendering has no thread of
		// its own.
		ENQUEUE_RENDER_COMMAND(DropNaniteBuildTask)([Held = MoveTemp(Task)]() mutable
		{
			Held.Reset();
		});
		// Waits until the drop has happened; from here on nothing in the test keeps the task
		// alive.
		FlushRenderingCommands();
		if (Case.bContextGoneAtRenderStep)
		{
			// The release runs on the game thread and queues its render-thread step behind a
			// command that holds the render thread until the context has gone.
			std::atomic<bool> bOpen{false};
			HoldRenderThreadUntil(bOpen);
			FVoxelTaskContext::FlushGameThreadTasks();
			GVoxelGlobalTaskContext = nullptr;
			bOpen = true;
			// Besides running the render-thread step without a context, this flush makes sure the
			// holding command has finished before bOpen goes out of scope.
			FlushRenderingCommands();
		}
		// Written only when it changed: the render thread may be reading it.
		if (GVoxelGlobalTaskContext != GlobalContext)
		{
			GVoxelGlobalTaskContext = GlobalContext;
		}
		// The context is back by now, so the loop can run whatever is left. Freeing takes a
		// render-thread step and then a game-thread step, which one pump need not cover.
		EXPECT_TRUE(FTestGameThread::PumpUntil([&] { PumpGameAndRenderThreads(); return Mesh->IsGarbage(); }));
		EXPECT_FALSE(Mesh->GetRenderData());
		if (Case.bRenderThread)
		{
			StopRenderingThread();
		}
	}
}

namespace
{
	// A voxel world with a runtime and a mega-material listing Grass at render index 2 and Rock
	// at 3; Snow is not listed.
	class VoxelNaniteComponentTest : public FVoxelWorldActorTest
	{
	protected:
		// Holds the objects made through New until TearDown releases them.
		FVoxelRootedTestObjects Objects;
		UVoxelSurfaceTypeAsset* Grass = nullptr;
		UVoxelSurfaceTypeAsset* Rock = nullptr;
		UVoxelSurfaceTypeAsset* Snow = nullptr;
		TSharedPtr<const FVoxelMegaMaterialProxy> Proxy;

		template <typename T>
		T* New()
		{
			return Objects.New<T>();
		}

		void SetUp() override
		{
			// The base class comes first, because it provides the Actor whose runtime is created
			// next.
			FVoxelWorldActorTest::SetUp();
			Actor->CreateRuntime();
			Grass = New<UVoxelSurfaceTypeAsset>();
			Rock = New<UVoxelSurfaceTypeAsset>();
			Snow = New<UVoxelSurfaceTypeAsset>();

			UVoxelMegaMaterialGeneratedData* Data = New<UVoxelMegaMaterialGeneratedData>();
			const TPair<uint8, UVoxelSurfaceTypeAsset*> Entries[] = {{2, Grass}, {3, Rock}};
			for (const TPair<uint8, UVoxelSurfaceTypeAsset*>& Entry : Entries)
			{
				FVoxelMegaMaterialSurfaceInfo Info;
				Info.SurfaceType = Entry.Value;
				// Each listed index gets an entry in both maps: the surface type here, and a
				// generated material with an instance below.
				Data->IndexToSurfaceInfo.Add(FVoxelMaterialRenderIndex(Entry.Key), Info);
				FVoxelMegaMaterialMaterialGeneratedMaterial Generated;
				Generated.Instance = New<UMaterialInstanceConstant>();
				Data->IndexToGeneratedMaterial.Add(FVoxelMaterialRenderIndex(Entry.Key), Generated);
			}
			UVoxelMegaMaterial* MegaMaterial = New<UVoxelMegaMaterial>();
			// The generated data go in before the proxy is fetched, so the proxy knows Grass and
			// Rock. The assertion below confirms this for Rock.
			MegaMaterial->SetGeneratedData(Data);
			Proxy = MegaMaterial->GetProxy();
			ASSERT_EQ(Proxy->GetRenderIndex(FVoxelSurfaceType(Rock)), 3);
		}
		void TearDown() override
		{
			// The order matters: the test objects are let go first, then the flush finishes render
			// commands that may still concern them, and only then is the world taken down.
			Objects.Release();
			FlushRenderingCommands();
			FVoxelWorldActorTest::TearDown();
		}

		FVoxelWorldRuntime& Runtime() const
		{
			// Dereferenced without a check, so it may be used only after SetUp has created the
			// runtime.
			return *Actor->GetRuntime();
		}
		FVoxelWorldConfig MakeConfig() const
		{
			FVoxelWorldConfig Config;
			// The expected sizes in the updater test follow from this value: a chunk at LOD 3 is
			// scaled by 100 * 8 = 800.
			Config.VoxelSize = 100;
			Config.RenderChunkSize = 32;
			Config.MegaMaterialProxy = Proxy;
			return Config;
		}
		// Returns raw pointers, so a whole list can be compared at once. An empty slot appears as
		// null and still counts towards the length.
		TArray<UMaterialInterface*> GetSlots(const UVoxelNaniteComponent& Component) const
		{
			TArray<UMaterialInterface*> Slots;
			for (int32 Index = 0; Index < Component.OverrideMaterials.Num(); Index++)
			{
				Slots.Add(Component.OverrideMaterials[Index].Get());
			}
			return Slots;
		}
	};
}

TEST_F(VoxelNaniteComponentTest, SurfaceTypesTakeTheNextSlotsAndUnusableMaterialsNone)
{
	const FScopedRenderFeatures Features(true);
	UMaterial* NaniteMaterial = MakeMaterial();
	UMaterial* Default = MakeMaterial();
	UMaterial* GrassMaterial = MakeMaterial();
	UMaterial* RockMaterial = MakeMaterial();
	UMaterial* Translucent = MakeMaterial(0.f, BLEND_Translucent);
	const TSharedRef<FVoxelMaterialRef> DefaultRef = FVoxelMaterialRef::Make(Default);
	const TSharedRef<FVoxelMaterialRef> GrassRef = FVoxelMaterialRef::Make(GrassMaterial);
	const TSharedRef<FVoxelMaterialRef> RockRef = FVoxelMaterialRef::Make(RockMaterial);
	const TSharedRef<FVoxelMaterialRef> TranslucentRef = FVoxelMaterialRef::Make(Translucent);

	const FVoxelSurfaceType None;
	const FVoxelSurfaceType GrassType(Grass);
	const FVoxelSurfaceType RockType(Rock);
	const FVoxelSurfaceType SnowType(Snow);

	struct FCase
	{
		const char* Name;
		TArray<FVoxelSurfaceType> SurfaceTypes;
		TSharedPtr<FVoxelMaterialRef> DefaultMaterial;
		TArray<TPair<uint8, TSharedPtr<FVoxelMaterialRef>>> IndexToMaterial;
		bool bEmptyProxy;
		TArray<UMaterialInterface*> Slots;
	};
	// In the first case slots 0 and 1 hold the Nanite and default materials, the null type takes
	// slot 2 with the default, Grass 3, Rock 4, and the unlisted Snow 5 with the default again. A
	// listed type without a material is skipped, so later types move up. Without a default, Snow
	// has nothing to draw and is skipped too, leaving Rock at slot 2. A translucent material
	// differs from a missing one: it keeps its slot, but as null.
	const FCase Cases[] = {
		{"listed, null and unlisted types", {None, GrassType, RockType, SnowType}, DefaultRef, {{2, GrassRef}, {3, RockRef}}, false,
			{NaniteMaterial, Default, Default, GrassMaterial, RockMaterial, Default}},
		{"a render index without a material takes no slot", {GrassType, RockType}, DefaultRef, {{2, GrassRef}}, false,
			{NaniteMaterial, Default, GrassMaterial}},
		{"without a default, surface slots start after slot 0", {GrassType, SnowType, RockType}, nullptr, {{2, GrassRef}, {3, RockRef}}, false,
			{NaniteMaterial, GrassMaterial, RockMaterial}},
		{"translucent materials are set as none", {GrassType, RockType}, TranslucentRef, {{2, TranslucentRef}, {3, RockRef}}, false,
			{NaniteMaterial, nullptr, nullptr, RockMaterial}},
		{"a mega-material without surface table draws the default", {GrassType, RockType}, DefaultRef, {{2, GrassRef}, {3, RockRef}}, true,
			{NaniteMaterial, Default, Default, Default}},
	};
	for (const FCase& Case : Cases)
	{
		const TSharedPtr<FVoxelChunkNaniteBuildTask> Task = Build(MakeMesh(Case.SurfaceTypes));
		ASSERT_TRUE(Task) << Case.Name;
		TVoxelHashMap<uint8, TSharedPtr<FVoxelMaterialRef>> IndexToMaterial;
		for (const TPair<uint8, TSharedPtr<FVoxelMaterialRef>>& Entry : Case.IndexToMaterial)
		{
			IndexToMaterial.Add(Entry.Key, Entry.Value);
		}
		FVoxelWorldConfig Config = MakeConfig();
		if (Case.bEmptyProxy)
		{
			Config.MegaMaterialProxy = FVoxelMegaMaterialProxy::GetDefault();
		}

		UVoxelNaniteComponent* Component = Runtime().CreateComponent<UVoxelNaniteComponent>();
		ASSERT_TRUE(Component);
		// A pooled component still holding a longer list from its previous chunk.
		for (int32 Index = 0; Index < 8; Index++)
		{
			// Eight entries are more than the longest expected list of six, so any entry left over
			// from before makes the comparison fail.
			Component->SetMaterial(Index, RockMaterial);
		}
		// The Nanite material is set before the build task, so it is in place when SetBuildTask
		// fills in the slots.
		Component->SetNaniteMaterial(FVoxelMaterialRef::Make(NaniteMaterial));
		Component->SetBuildTask(Task, Config, Case.DefaultMaterial, IndexToMaterial);
		EXPECT_EQ(GetSlots(*Component), Case.Slots) << Case.Name;
		EXPECT_EQ(Component->GetStaticMesh(), Task->StaticMesh) << Case.Name;
		EXPECT_EQ(Component->GetBuildTask(), Task) << Case.Name;

		// Clearing must empty everything a chunk had set: the task, the Nanite material, the
		// static mesh and the overrides. Otherwise the next user of a pooled component would
		// inherit them.
		Component->ClearBuildTask();
		EXPECT_FALSE(Component->GetBuildTask());
		EXPECT_FALSE(Component->GetNaniteMaterial());
		EXPECT_FALSE(Component->GetStaticMesh());
		EXPECT_TRUE(Component->OverrideMaterials.IsEmpty());
		Runtime().RemoveComponent(Component);
	}
}

TEST_F(VoxelNaniteComponentTest, TheComponentNeverCollidesAndTakesTheWorldsDisplacementFade)
{
	const FScopedRenderFeatures Features(true);
	UVoxelNaniteComponent* Component = Runtime().CreateComponent<UVoxelNaniteComponent>();
	ASSERT_TRUE(Component);
	EXPECT_EQ(Component->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	EXPECT_FALSE(Component->CanEverAffectNavigation());
	// These are the component's own values before any world config has reached it. The config
	// below uses 8 and 2, so a fade that was not taken over would show.
	EXPECT_EQ(Component->GetDisplacementFade().StartSizePixels, 4.f);
	EXPECT_EQ(Component->GetDisplacementFade().EndSizePixels, 1.f);

	FVoxelWorldConfig Config = MakeConfig();
	Config.DisplacementFade.StartSizePixels = 8.f;
	Config.DisplacementFade.EndSizePixels = 2.f;
	Component->SetBuildTask(Build(MakeMesh()), Config, nullptr, {});
	EXPECT_EQ(Component->GetDisplacementFade().StartSizePixels, 8.f);
	EXPECT_EQ(Component->GetDisplacementFade().EndSizePixels, 2.f);
	Component->ClearBuildTask();
	Runtime().RemoveComponent(Component);
}

TEST_F(VoxelNaniteComponentTest, CachedStreamingListsTheNaniteMaterialsTexturesScaledByTheMultiplier)
{
	const FScopedRenderFeatures Features(true);
	UMaterial* Material = MakeMaterial();
	UTexture2D* Texture = NewObject<UTexture2D>();
	Material->UsedTextures = {Texture};

	struct FCase
	{
		const char* Name;
		bool bCache;
		bool bIgnore;
		bool bMesh;
		int32 NumInfos;
	};
	const FCase Cases[] = {
		{"cached", true, false, true, 1},
		{"the component is ignored", true, true, true, 0},
		{"no static mesh", true, false, false, 0},
		{"not cached: the engine's own listing", false, false, true, 0},
	};
	for (const FCase& Case : Cases)
	{
		UVoxelNaniteComponent* Component = Runtime().CreateComponent<UVoxelNaniteComponent>();
		ASSERT_TRUE(Component);
		FVoxelWorldConfig Config = MakeConfig();
		Config.bCacheTextureStreaming = Case.bCache;
		Component->SetNaniteMaterial(FVoxelMaterialRef::Make(Material));
		// A null build task leaves the component without a static mesh, which is the third case.
		Component->SetBuildTask(Case.bMesh ? Build(MakeMesh()) : nullptr, Config, nullptr, {});
		Component->bIgnoreInstanceForTextureStreaming = Case.bIgnore;
		Component->StreamingDistanceMultiplier = 3.f;

		// Left bound to another component's build data: a listing rebinds it to none.
		const TArray<FStreamingTextureBuildInfo> OtherBuildData = {{0xFFFF0000u, 0, 2.f}};
		FStreamingTextureLevelContext LevelContext;
		// Shows whether the component made its own listing: doing so must unbind this data, while
		// the cases that list nothing must leave the binding alone.
		LevelContext.BindBuildData(&OtherBuildData);
		TArray<FStreamingRenderAssetPrimitiveInfo> Infos;
		Component->GetStreamingRenderAssetInfo(LevelContext, Infos);
		ASSERT_EQ(Infos.Num(), Case.NumInfos) << Case.Name;
		EXPECT_EQ(LevelContext.GetBuildData(), Case.NumInfos > 0 ? nullptr : &OtherBuildData) << Case.Name;
		if (Case.NumInfos > 0)
		{
			EXPECT_EQ(Infos[0].RenderAsset, Texture);
			// A factor of 1 times the multiplier of 3. The mesh is 4 units long, so scaling by its
			// bounds would give another number.
			EXPECT_EQ(Infos[0].TexelFactor, 3.f) << "scaled by the multiplier, not by the bounds";
		}
		Component->ClearBuildTask();
		Runtime().RemoveComponent(Component);
	}
}

TEST_F(VoxelNaniteComponentTest, ANaniteProxyOnlyWhenTheRendererDrawsNaniteAndNoMeshViewIsOn)
{
	struct FCase
	{
		bool bNanite;
		bool bShowRaytracedMeshes;
		bool bShowDistanceFieldMeshes;
		bool bProxy;
	};
	const FCase Cases[] = {
		{true, false, false, true},
		{false, false, false, false},
		{true, true, false, false},
		{true, false, true, false},
	};
	for (const FCase& Case : Cases)
	{
		const FScopedRenderFeatures Features(Case.bNanite);
		const FScopedVariable Raytraced(GVoxelRenderShowRaytracedMeshes, Case.bShowRaytracedMeshes);
		const FScopedVariable DistanceField(GVoxelRenderShowDistanceFieldMeshes, Case.bShowDistanceFieldMeshes);
		TSharedPtr<FVoxelChunkNaniteBuildTask> Task;
		{
			// Built with Nanite on, so that the mesh has registered resources in every case.
			const FScopedRenderFeatures BuildFeatures(true);
			// The inner scope ends right after the build, which brings back the case's own
			// features before the component creates its render state.
			Task = Build(MakeMesh());
		}
		ASSERT_TRUE(Task);

		UVoxelNaniteComponent* Component = Runtime().CreateComponent<UVoxelNaniteComponent>();
		ASSERT_TRUE(Component);
		Component->SetBuildTask(Task, MakeConfig(), nullptr, {});
		FlushRenderingCommands();
		// The cast relies on the component creating no other kind of proxy; in the cases without
		// Nanite drawing the pointer is simply null.
		const FVoxelNaniteSceneProxy* Proxy = static_cast<const FVoxelNaniteSceneProxy*>(Component->SceneProxy);
		EXPECT_EQ(Proxy != nullptr, Case.bProxy) << Case.bNanite << Case.bShowRaytracedMeshes << Case.bShowDistanceFieldMeshes;
		if (Proxy)
		{
			EXPECT_TRUE(Proxy->CanBeOccluded());
			EXPECT_EQ(Proxy->GetResources(), Task->StaticMesh->GetRenderData()->NaniteResourcesPtr.Get());
			EXPECT_EQ(Proxy->MaterialSections.Num(), 2) << "the Nanite and default slots of a mesh without surface types";
		}

		// The proxy keeps the static mesh alive after the component and the record let go.
		UStaticMesh* Mesh = Task->StaticMesh;
		// The test's reference goes first, then the component's. That leaves the old proxy as the
		// last holder until its render state is replaced, and a single pump must then be enough to
		// release the mesh.
		Task.Reset();
		Component->SetBuildTask(nullptr, MakeConfig(), nullptr, {});
		PumpGameAndRenderThreads();
		EXPECT_TRUE(Mesh->IsGarbage()) << "the new render state has no proxy: the mesh goes";
		Component->ClearBuildTask();
		Runtime().RemoveComponent(Component);
	}
}

TEST_F(VoxelNaniteComponentTest, DisplacementFadesOnDisplacingSectionsAndScalesIntoCellUnits)
{
	// At a cell size of 400 the magnitude of 800 becomes 800 / 400 = 2 cells. With the centre at
	// 0.25 the range is -0.25 * 2 = -0.5 to 0.75 * 2 = 1.5.
	UMaterial* Displacing = MakeMaterial(800.f);
	UMaterial* Flat = MakeMaterial(0.f);
	UVoxelNaniteComponent* Component = NewObject<UVoxelNaniteComponent>();
	// The order of the audit sets the section numbers: section 0 displaces, section 1 is flat.
	const Nanite::FMaterialAudit Audit{{Displacing, Flat}};

	struct FCase
	{
		float Start;
		float End;
		bool bTessellation;
		float SectionStart;
		float MinFadeSize;
	};
	// The minimum fade size is the smaller of the two ends, whichever comes first: 4 and 1 give 1,
	// and so do 1 and 4. If either end is 0, fading is off and both expected values are 0.
	const FCase Cases[] = {
		{4.f, 1.f, true, 4.f, 1.f},
		{1.f, 4.f, true, 1.f, 1.f},
		// Without tessellation nothing fades, the proxy's minimum still follows the world.
		{4.f, 1.f, false, 0.f, 1.f},
		{0.f, 1.f, true, 0.f, 0.f},
		{4.f, 0.f, true, 0.f, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		// A fresh proxy for each case, so that none starts from values an earlier case has
		// adjusted.
		FVoxelNaniteSceneProxy Proxy(Audit, *Component);
		FDisplacementFadeRange Fade;
		Fade.StartSizePixels = Case.Start;
		Fade.EndSizePixels = Case.End;
		// LOD 2 at voxel size 100.
		Proxy.AdjustDisplacement(Fade, 400.0, Case.bTessellation);
		ASSERT_EQ(Proxy.MaterialSections.Num(), 2);
		EXPECT_EQ(Proxy.MaterialSections[0].DisplacementFadeRange.StartSizePixels, Case.SectionStart) << Case.Start << " " << Case.End;
		EXPECT_EQ(Proxy.MaterialSections[1].DisplacementFadeRange.StartSizePixels, 0.f) << "a flat material does not fade";
		EXPECT_EQ(Proxy.MinDisplacementFadeSize, Case.MinFadeSize);
		// Expected in every case: the magnitude is scaled to cells even when tessellation or
		// fading is off.
		EXPECT_FLOAT_EQ(Proxy.MaterialSections[0].DisplacementScaling.Magnitude, 2.f);
		// Centre 0.25: a quarter below the surface, three quarters above.
		EXPECT_FLOAT_EQ(Proxy.MinMaxMaterialDisplacement.X, -0.5f);
		EXPECT_FLOAT_EQ(Proxy.MinMaxMaterialDisplacement.Y, 1.5f);
	}
}

TEST_F(VoxelNaniteComponentTest, TheUpdaterGivesNaniteRecordsAComponentWithTheMaterialOfTheirLevel)
{
	const FScopedRenderFeatures Features(true);
	FVoxelRenderSubsystem Subsystem;
	for (int32 Target = 0; Target < 5; Target++)
	{
		// Every target gets a material of its own, so comparing pointers tells which one the
		// updater picked.
		Subsystem.Materials[Target] = FVoxelMaterialRef::Make(MakeMaterial());
	}
	const TSharedPtr<FVoxelMaterialRef> WPO = Subsystem.Materials[1];
	const TSharedPtr<FVoxelMaterialRef> Displacement = Subsystem.Materials[2];

	// Runs one complete update for a single record: release, update, then return what is unused.
	// The updater is new each time, so a component carries over to the next pass only through the
	// record and the runtime.
	const auto Pass = [&](const FVoxelWorldConfig& Config, const TSharedPtr<FVoxelRenderChunkData>& Record)
	{
		TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>> Apply;
		Apply.Add(Record);
		FVoxelRenderComponentUpdater Updater(Runtime(), Config, Subsystem);
		Updater.ReleaseChunkComponents({});
		Updater.UpdateChunkComponents(Apply);
		Updater.ReturnUnusedComponents();
	};

	struct FCase
	{
		int32 LOD;
		int32 MaxTessellationLOD;
		bool bWPO;
	};
	// Displacement is used up to and including the maximum tessellation LOD: with a maximum of 2,
	// LOD 2 still displaces and LOD 3 takes the WPO material. A maximum of -1 lies below every
	// LOD, so even LOD 0 gets WPO.
	const FCase Cases[] = {
		{3, 2, true},
		{2, 2, false},
		{0, 2, false},
		// Tessellation off.
		{0, -1, true},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelWorldConfig Config = MakeConfig();
		Config.NaniteMaxTessellationLOD = Case.MaxTessellationLOD;
		const TSharedRef<FVoxelRenderChunkData> Record = MakeShared<FVoxelRenderChunkData>(FVoxelRenderChunkKey{Case.LOD, 4, -4, 0}, FVoxelChunkNeighborLODs());
		Record->NaniteBuildTask = Build(MakeMesh());
		ASSERT_TRUE(Record->NaniteBuildTask);

		Pass(Config, Record);
		UVoxelNaniteComponent* Component = Cast<UVoxelNaniteComponent>(Record->NaniteComponent.Resolve());
		ASSERT_TRUE(Component) << Case.LOD;
		EXPECT_FALSE(Record->MeshComponent.Resolve()) << "no mesh render data: no mesh component";
		const TSharedPtr<FVoxelMaterialRef>& Expected = Case.bWPO ? WPO : Displacement;
		EXPECT_EQ(Component->GetNaniteMaterial(), Expected) << Case.LOD << " " << Case.MaxTessellationLOD;
		EXPECT_EQ(Component->GetMaterial(0), Expected->GetMaterial());
		EXPECT_EQ(Component->GetBuildTask(), Record->NaniteBuildTask);
		EXPECT_EQ(Component->GetStaticMesh(), Record->NaniteBuildTask->StaticMesh);
		// The scale is the voxel size doubled per level: 100 at LOD 0, 400 at LOD 2 and 800 at LOD
		// 3.
		EXPECT_EQ(Component->GetRelativeTransform().GetScale3D(), FVector(100.0 * double(1 << Case.LOD)));
		FlushRenderingCommands();
		EXPECT_TRUE(Component->SceneProxy);

		// Built without a mesh: the component goes back emptied in the same pass.
		Record->NaniteBuildTask.Reset();
		// The second pass sees the same record without a task, so the record must lose its
		// component. Component is still read afterwards, because it is handed back for reuse and
		// not destroyed.
		Pass(Config, Record);
		EXPECT_FALSE(Record->NaniteComponent.Resolve());
		EXPECT_FALSE(Component->GetBuildTask());
		EXPECT_FALSE(Component->GetStaticMesh());
		EXPECT_FALSE(Component->SceneProxy);
	}
}
