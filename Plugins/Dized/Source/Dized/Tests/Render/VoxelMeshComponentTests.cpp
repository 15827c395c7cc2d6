// The chunk mesh's GPU form, its scene proxy and component, and the pass that hands pooled
// components to render records: buffer layouts, batches, ray-tracing answers, the chunk
// transform and the return of components a record no longer needs.

#include "Render/VoxelMeshComponent.h"

#include "Collision/VoxelCollisionComponent.h"
#include "Engine/Engine.h"
#include "Engine/Texture2D.h"
#include "HAL/IConsoleManager.h"
#include "Materials/Material.h"
#include "MeshCardRepresentation.h"
#include "Objects/VoxelMaterialRef.h"
#include "RayTracingGeometry.h"
#include "Render/VoxelMeshRenderData.h"
#include "Render/VoxelMeshSceneProxy.h"
#include "Render/VoxelRenderChunkData.h"
#include "Render/VoxelRenderComponentUpdater.h"
#include "Render/VoxelRenderConsoleVariables.h"
#include "Render/VoxelRenderSubsystem.h"
#include "RenderingThread.h"
#include "SceneManagement.h"
#include "SceneView.h"
#include "TestGameThread.h"
#include "Utilities/VoxelHashUtilities.h"
#include "World/VoxelWorldActorTest.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"
#include "VT/RuntimeVirtualTexture.h"

#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace
{
	// Two triangles over a unit square lifted to z = 2, with bounds (0, 0, 0) to (4, 2, 2).
	TSharedRef<FVoxelChunkMesh> MakeMesh()
	{
		// Four vertices are shared by two triangles, so the six indices make two primitives; the
		// tests below count on 4 vertices, 6 indices and 2 primitives. The bounds are set by hand
		// and not computed from the positions, so a change to the positions needs the bounds
		// changed as well.
		const TSharedRef<FVoxelChunkMesh> Mesh = MakeShared<FVoxelChunkMesh>();
		Mesh->ChunkSize = 32;
		Mesh->Positions = {FVector3f(0.f, 0.f, 2.f), FVector3f(4.f, 0.f, 2.f), FVector3f(4.f, 2.f, 2.f), FVector3f(0.f, 2.f, 0.f)};
		Mesh->Normals.SetNum(4);
		// The two bytes of a normal run in opposite directions, (10, 200) up to (13, 197), so
		// swapped components or a shifted entry would show in the byte comparison of the normal
		// buffer.
		for (int32 Index = 0; Index < 4; Index++)
		{
			Mesh->Normals[Index].X = uint8(10 + Index);
			Mesh->Normals[Index].Y = uint8(200 - Index);
		}
		Mesh->Indices = {0, 1, 2, 0, 2, 3};
		Mesh->Bounds = FVoxelBox(FVector(0.0, 0.0, 0.0), FVector(4.0, 2.0, 2.0));
		return Mesh;
	}

	// The defaults describe a chunk drawn in the main pass with no extras. A test switches on just
	// what it needs, so whatever it finds in the render data comes from that switch.
	struct FRenderDataOptions
	{
		bool bRenderMainPass = true;
		bool bLumen = false;
		bool bRayTracing = false;
		bool bDistanceField = false;
		TArray<TWeakObjectPtr<URuntimeVirtualTexture>> RuntimeVirtualTextures;
	};

	// Initialised as the render pass does it, and deleted on the render thread.
	TSharedRef<FVoxelMeshRenderData> MakeRenderData(const FRenderDataOptions& Options = {}, const TSharedRef<FVoxelChunkMesh>& Mesh = MakeMesh())
	{
		// The deleter queues the deletion instead of doing it, so dropping the last reference does
		// not yet run the destructor. A test that checks what the destructor releases must call
		// FlushRenderingCommands first.
		const TSharedRef<FVoxelMeshRenderData> RenderData = MakeShareable(
			new FVoxelMeshRenderData(Mesh, nullptr, Options.bRenderMainPass, Options.bLumen, Options.bRayTracing, Options.bDistanceField, Options.RuntimeVirtualTextures, FVoxelChunkNeighborLODs()),
			[](FVoxelMeshRenderData* Object)
			{
				ENQUEUE_RENDER_COMMAND(DeleteTestRenderData)([Object] { delete Object; });
			});
		// One subsystem serves all calls and lives until the process ends, so it is still there
		// for initialisation work that outlasts a single call.
		static FVoxelRenderSubsystem Subsystem;
		// The flush lets the queued render commands run, and pumping the game thread then lets the
		// future complete. Returning earlier would hand out render data whose buffers may not
		// exist yet. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
		// function that returns a value.
		const FVoxelFuture Future = RenderData->InitializeAsync(Subsystem);
		FlushRenderingCommands();
		EXPECT_TRUE(FTestGameThread::PumpUntil([&] { return Future.IsComplete(); }));
		return RenderData;
	}

	// Builds a component that is not registered with a world; the tests construct its proxy
	// themselves. The Lumen material is a new object on each call and so differs from the default
	// main material, which lets a test tell which of the two a batch uses.
	UVoxelMeshComponent* MakeComponent(const TSharedRef<FVoxelMeshRenderData>& RenderData, const TSharedPtr<FVoxelMaterialRef>& Material = FVoxelMaterialRef::Default())
	{
		UVoxelMeshComponent* Component = NewObject<UVoxelMeshComponent>();
		Component->SetRenderData(RenderData, Material, FVoxelMaterialRef::Make(NewObject<UMaterial>()), false);
		return Component;
	}

	// Restores a drawing variable whatever the test did with it.
	struct FScopedVariable
	{
		// A reference to the global itself, so the change is seen by all code that reads it until
		// the scope ends. Nested scopes on one variable unwind correctly, because destructors run
		// in reverse order.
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
			// This also runs when a failed ASSERT returns from the test early, so a failure does
			// not leak the setting into later tests.
			Variable = bOld;
		}
	};

	// Makes the proxy cache its static batches and returns a copy of the list, so the result stays
	// valid whatever happens to the proxy afterwards.
	TArray<FStaticMeshBatchRecord> DrawStatic(FVoxelMeshSceneProxy& Proxy)
	{
		Proxy.CacheStaticElements();
		return Proxy.StaticMeshes;
	}
}

// Sizes follow from stride times count: 6 indices of 4 bytes are 24 bytes, 4 vertices of 16 bytes
// are 64, and 4 normals of 2 bytes are 8. The view must point at the buffer it is listed with.
TEST(VoxelMeshRenderData, BuffersHoldTheMeshInTheLayoutsTheShadersRead)
{
	const TSharedRef<FVoxelMeshRenderData> RenderData = MakeRenderData();
	const FVoxelChunkMesh& Mesh = *RenderData->Mesh;

	struct FExpected
	{
		const FRHIBuffer* Buffer;
		const FRHIShaderResourceView* View;
		const TCHAR* Name;
		uint32 Stride;
		uint32 Usage;
		EPixelFormat Format;
		uint32 Size;
	};
	const FExpected Cases[] = {
		{RenderData->IndexBuffer, RenderData->IndicesSRV, TEXT("Indices"), 4, 0x8101, PF_R32_UINT, 4 * 6},
		{RenderData->VertexBuffer, RenderData->VerticesSRV, TEXT("Vertices"), 16, 0x4101, PF_A32B32G32R32F, 16 * 4},
		{RenderData->NormalBuffer, RenderData->NormalsSRV, TEXT("Normals"), 2, 0x4101, PF_R8G8, 2 * 4},
	};
	for (const FExpected& Case : Cases)
	{
		// An ASSERT, since the checks that follow dereference both pointers.
		ASSERT_TRUE(Case.Buffer && Case.View) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Case.Buffer->GetName(), FString(Case.Name));
		EXPECT_EQ(Case.Buffer->GetStride(), Case.Stride) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Case.Buffer->GetUsage(), Case.Usage) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Case.Buffer->GetSize(), Case.Size) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Case.View->GetBuffer(), Case.Buffer) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Case.View->GetFormat(), Case.Format) << TCHAR_TO_UTF8(Case.Name);
	}

	EXPECT_EQ(FMemory::Memcmp(RenderData->IndexBuffer->GetData(), Mesh.Indices.GetData(), 4 * 6), 0);
	EXPECT_EQ(FMemory::Memcmp(RenderData->NormalBuffer->GetData(), Mesh.Normals.GetData(), 2 * 4), 0);
	// Indices and normals are uploaded as they are and compare as raw bytes. Positions are widened
	// from three floats to four with W = 1, so they are compared vertex by vertex.
	const FVector4f* Vertices = reinterpret_cast<const FVector4f*>(RenderData->VertexBuffer->GetData());
	for (int32 Index = 0; Index < 4; Index++)
	{
		EXPECT_EQ(Vertices[Index], FVector4f(Mesh.Positions[Index].X, Mesh.Positions[Index].Y, Mesh.Positions[Index].Z, 1.f)) << Index;
	}

	// Num() alone could be zero with the memory still held, hence the second check on the
	// allocation.
	EXPECT_EQ(RenderData->Vertices.Num(), 0);
	EXPECT_EQ(RenderData->Vertices.GetAllocatedSize(), 0u) << "the CPU copy is freed once uploaded";
	// Ray tracing is off in the default options, so there is neither geometry nor a registered
	// group; -1 is the handle that stands for no group.
	EXPECT_FALSE(RenderData->RayTracingGeometry);
	EXPECT_EQ(RenderData->RayTracingGeometryGroupHandle, -1);
}

TEST(VoxelMeshRenderData, TheUploadedVerticesAreTheTransitionedOnes)
{
	// A chunk of 4 cells: vertices 1 and 2 lie on its +X face, 0 and 3 on its -X face. The
	// one-level transition moves vertex 0 and 1; vertex 2's entry points past the positions.
	const auto MakeTransitionedMesh = []
	{
		const TSharedRef<FVoxelChunkMesh> Mesh = MakeMesh();
		Mesh->ChunkSize = 4;
		Mesh->Cells = {{0, 0, 2}, {4, 0, 2}, {4, 2, 2}, {0, 2, 0}};
		// One entry per vertex, indexing the two transition positions: vertex 0 takes position 1,
		// vertex 1 takes position 0, vertex 2 asks for position 5, which does not exist, and
		// vertex 3 has -1 for none. The crossed order of the first two catches code that uses the
		// vertex number as the position index.
		Mesh->Transitions[0].Indices = {1, 0, 5, -1};
		Mesh->Transitions[0].Positions = {FVector3f(4.f, 0.5f, 2.f), FVector3f(0.5f, 0.f, 2.f)};
		return Mesh;
	};
	const struct
	{
		const char* Name;
		// Index into the 3 x 3 x 3 block around the chunk, x + 3y + 9z with offsets 0 to 2 and the
		// chunk itself at 1. So 2 + 3 + 9 = 14 is the +X neighbour, 0 + 3 + 9 = 12 is the -X one,
		// and 1 + 3 + 9 = 13 is the chunk's own entry.
		int32 Neighbour;
		// How many levels coarser the neighbour is. Level 1 uses Transitions[0]; level 2 finds no
		// transition in this mesh, and level 0 needs none, so in both cases the vertices stay
		// where they are.
		uint8 Level;
		bool bWithCells;
		// Per vertex: its transition position, or none.
		TOptional<FVector3f> Moved[4];
	} Cases[] = {
		{"+X one level coarser", 2 + 3 + 9, 1, true, {{}, FVector3f(4.f, 0.5f, 2.f), {}, {}}},
		{"-X one level coarser", 0 + 3 + 9, 1, true, {FVector3f(0.5f, 0.f, 2.f), {}, {}, {}}},
		{"+X two levels coarser, without that transition", 2 + 3 + 9, 2, true, {}},
		{"no coarser neighbour", 2 + 3 + 9, 0, true, {}},
		{"the chunk's own entry is not a neighbour", 13, 1, true, {}},
		{"no cells", 2 + 3 + 9, 1, false, {}},
	};
	for (const auto& Case : Cases)
	{
		const TSharedRef<FVoxelChunkMesh> Mesh = MakeTransitionedMesh();
		if (!Case.bWithCells)
		{
			// The cells tell which face a vertex lies on. Without them no vertex can be matched to
			// a neighbour, and all must keep their positions even though the transition itself is
			// present.
			Mesh->Cells.Reset();
		}
		FVoxelChunkNeighborLODs NeighborLODs;
		NeighborLODs.LODs[Case.Neighbour] = Case.Level;

		// The same transition is read in two forms, the three-float list from the mesh and the
		// four-float list that the render data's constructor prepares for upload. Both must move
		// the same vertices, otherwise users of the two forms would see different surfaces.
		const TArray<FVector3f> Meshed = Mesh->GetTransitionedVertices(NeighborLODs);
		// Built directly on the stack and never initialised, so nothing is uploaded and the CPU
		// copy in Vertices can still be read.
		const FVoxelMeshRenderData RenderData(Mesh, nullptr, true, false, false, false, {}, NeighborLODs);
		ASSERT_EQ(RenderData.Vertices.Num(), 4) << Case.Name;
		ASSERT_EQ(Meshed.Num(), 4) << Case.Name;
		for (int32 Index = 0; Index < 4; Index++)
		{
			// Get returns the stored transition position, or the mesh's own position when the
			// optional is empty. Cases with {} therefore expect an unchanged mesh.
			const FVector3f Expected = Case.Moved[Index].Get(Mesh->Positions[Index]);
			EXPECT_EQ(RenderData.Vertices[Index], FVector4f(Expected.X, Expected.Y, Expected.Z, 1.f)) << Case.Name << " vertex " << Index;
			EXPECT_EQ(Meshed[Index], Expected) << Case.Name << " vertex " << Index;
		}
	}
}

TEST(VoxelMeshRenderData, WideningKeepsEveryPositionBitForBitAtAnyCount)
{
	// The vertices are widened four lanes at a time, each load taking the next position's X: every
	// count, the last vertex included (it has no next X), must come out as its own X, Y, Z
	// (negative zero, a NaN and denormals kept as bits) and W = 1.
	const float Specials[] = {-0.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(), -3.e38f, 1.f, 0.25f, -7.f};
	// The counts cover no vertices, fewer than four, exactly four, one more than four, and several
	// groups of four with one left over (17 = 4 x 4 + 1).
	for (const int32 Count : {0, 1, 2, 3, 4, 5, 17})
	{
		FVoxelChunkMesh Mesh;
		for (int32 Index = 0; Index < Count; Index++)
		{
			// Three consecutive picks walk through the seven special values, so they land on
			// different components from vertex to vertex. Vertex 0 is (-0, NaN, denormal); vertex
			// 1 is (-3e38, 1, 0.25 + 1). Adding the index to Z helps to tell vertices apart when
			// the pattern repeats.
			Mesh.Positions.Add(FVector3f(Specials[(3 * Index) % 7], Specials[(3 * Index + 1) % 7], Specials[(3 * Index + 2) % 7] + float(Index)));
		}
		TArray<FVector4f> Vertices;
		// The mesh has no cells and the neighbour levels are left at their defaults, so no vertex
		// is moved and the widening is tested on its own.
		FVoxelMeshRenderData::MakeTransitionedVertices(Mesh, FVoxelChunkNeighborLODs(), Vertices);
		ASSERT_EQ(Vertices.Num(), Count);
		for (int32 Index = 0; Index < Count; Index++)
		{
			const FVector3f& Position = Mesh.Positions[Index];
			const float Expected[4] = {Position.X, Position.Y, Position.Z, 1.f};
			// Compared as bytes because == would not do: a NaN is unequal to itself, and -0 equals
			// +0, so a correct copy could fail and a lost sign could pass.
			EXPECT_EQ(std::memcmp(&Vertices[Index], Expected, sizeof(Expected)), 0) << Count << " vertices, vertex " << Index;
		}
	}
}

TEST(VoxelMeshRenderData, RayTracingGeometryCoversTheMeshInOneNumberedSegment)
{
	// Counted first and compared as a difference, so groups registered elsewhere in the process do
	// not disturb the test.
	const int32 GroupsBefore = FRayTracingGeometryManager::Get().GetNumRegisteredGroups();
	int32 FirstNumber = 0;
	{
		// The inner scope ends the life of both render data objects before the final count is
		// taken.
		FRenderDataOptions Options;
		Options.bRayTracing = true;
		TSharedPtr<FVoxelMeshRenderData> First = MakeRenderData(Options);
		TSharedPtr<FVoxelMeshRenderData> Second = MakeRenderData(Options);
		ASSERT_TRUE(First->RayTracingGeometry && Second->RayTracingGeometry);

		const FRayTracingGeometryInitializer& Initializer = First->RayTracingGeometry->Initializer;
		EXPECT_TRUE(First->RayTracingGeometry->IsInitialized());
		EXPECT_EQ(Initializer.IndexBuffer, First->IndexBuffer);
		EXPECT_EQ(Initializer.TotalPrimitiveCount, 2u);
		EXPECT_EQ(Initializer.GeometryGroupHandle, First->RayTracingGeometryGroupHandle);
		EXPECT_TRUE(FRayTracingGeometryManager::Get().IsGroupRegistered(First->RayTracingGeometryGroupHandle));
		EXPECT_EQ(Initializer.DebugName.GetPlainNameString(), TEXT("FVoxelMeshSceneProxy"));
		// The test does not expect exactly 1, because geometry made earlier in the same process
		// has already moved the counter. What matters is that the second geometry gets the next
		// number.
		FirstNumber = Initializer.DebugName.GetNumber();
		EXPECT_GE(FirstNumber, 1);
		EXPECT_EQ(Second->RayTracingGeometry->Initializer.DebugName.GetNumber(), FirstNumber + 1) << "one process-wide counter";

		ASSERT_EQ(Initializer.Segments.Num(), 1);
		const FRayTracingGeometrySegment& Segment = Initializer.Segments[0];
		// The segment reads the same vertex buffer as the raster path: 16-byte vertices from
		// offset 0. Six indices give two primitives, and MaxVertices is the number of vertices, 4.
		EXPECT_EQ(Segment.VertexBuffer, First->VertexBuffer);
		EXPECT_EQ(Segment.VertexBufferElementType, VET_Float4);
		EXPECT_EQ(Segment.VertexBufferStride, 16u);
		EXPECT_EQ(Segment.VertexBufferOffset, 0u);
		EXPECT_EQ(Segment.FirstPrimitive, 0u);
		EXPECT_EQ(Segment.MaxVertices, 4u);
		EXPECT_EQ(Segment.NumPrimitives, 2u);
		EXPECT_FALSE(Segment.bForceOpaque);
		EXPECT_TRUE(Segment.bAllowDuplicateAnyHitShaderInvocation);
		EXPECT_TRUE(Segment.bEnabled);
		EXPECT_EQ(FRayTracingGeometryManager::Get().GetNumRegisteredGroups(), GroupsBefore + 2);
	}
	// Leaving the scope merely queued the two deletions. Without this flush the groups could still
	// be registered when they are counted.
	FlushRenderingCommands();
	EXPECT_EQ(FRayTracingGeometryManager::Get().GetNumRegisteredGroups(), GroupsBefore) << "the destructor releases its group";
}

TEST(VoxelMeshRenderData, SixCardsAroundTheBoundsOneVoxelWider)
{
	const TSharedRef<FVoxelMeshRenderData> RenderData = MakeRenderData();
	ASSERT_TRUE(RenderData->CardRepresentation);
	const FMeshCardsBuildData& Build = RenderData->CardRepresentation->MeshCardsBuildData;
	EXPECT_TRUE(Build.Bounds.IsValid);
	// The stored bounds remain the mesh's own; the extra voxel goes into the card extents checked
	// below.
	EXPECT_EQ(Build.Bounds.Min, FVector(0.0, 0.0, 0.0));
	EXPECT_EQ(Build.Bounds.Max, FVector(4.0, 2.0, 2.0));
	EXPECT_GT(RenderData->CardRepresentation->CardRepresentationDataId, 0);

	// Half size (2, 1, 1) + 1.
	const FVector3f Extent(3.f, 2.f, 2.f);
	ASSERT_EQ(Build.CardBuildData.Num(), 6);
	for (int32 Direction = 0; Direction < 6; Direction++)
	{
		const FLumenCardBuildData& Card = Build.CardBuildData[Direction];
		FVector3f Normal(0.f, 0.f, 0.f);
		// Directions go in pairs per axis, negative side first: 0 is -X, 1 is +X, 2 is -Y and 5 is
		// +Z.
		Normal[Direction / 2] = Direction % 2 == 0 ? -1.f : 1.f;
		EXPECT_EQ(Card.AxisAlignedDirectionIndex, Direction);
		EXPECT_EQ(Card.OBB.Origin, FVector3f(2.f, 1.f, 1.f)) << Direction;
		EXPECT_EQ(Card.OBB.AxisZ, Normal) << Direction;
		// The test does not fix which world axes X and Y of the card lie on. It asks that both are
		// perpendicular to the normal and to each other, so either assignment passes as long as
		// the extents follow it.
		EXPECT_NEAR(FVector3f::DotProduct(Card.OBB.AxisX, Normal), 0.f, 1e-6f) << Direction;
		EXPECT_NEAR(FVector3f::DotProduct(Card.OBB.AxisY, Normal), 0.f, 1e-6f) << Direction;
		EXPECT_NEAR(FVector3f::DotProduct(Card.OBB.AxisX, Card.OBB.AxisY), 0.f, 1e-6f) << Direction;
		// Each axis reads the extent of the world axis it lies on.
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const FVector3f& CardAxis = Axis == 0 ? Card.OBB.AxisX : Axis == 1 ? Card.OBB.AxisY : Card.OBB.AxisZ;
			// Finds the world axis by its dominant component, ignoring the sign. For direction 2
			// the card's Z axis is (0, -1, 0), so world axis 1 is chosen and the expected extent
			// is 2.
			const int32 WorldAxis = FMath::Abs(CardAxis.X) > 0.5f ? 0 : FMath::Abs(CardAxis.Y) > 0.5f ? 1 : 2;
			EXPECT_FLOAT_EQ(Card.OBB.Extent[Axis], Extent[WorldAxis]) << Direction << " " << Axis;
		}
	}
}

TEST(VoxelMeshSceneProxy, TheMainPassDrawsOneBatchOverTheWholeMesh)
{
	const TSharedRef<FVoxelMeshRenderData> RenderData = MakeRenderData();
	UVoxelMeshComponent* Component = MakeComponent(RenderData);
	FVoxelMeshSceneProxy Proxy(*Component);

	const TArray<FStaticMeshBatchRecord> Batches = DrawStatic(Proxy);
	ASSERT_EQ(Batches.Num(), 1);
	// The largest finite float.
	EXPECT_EQ(Batches[0].ScreenSize, 3.4028235e38f);
	const FMeshBatch& Mesh = Batches[0].Mesh;
	ASSERT_EQ(Mesh.Elements.Num(), 1);
	EXPECT_EQ(Mesh.Elements[0].IndexBuffer, RenderData->IndexBuffer.GetReference());
	EXPECT_EQ(Mesh.Elements[0].FirstIndex, 0u);
	EXPECT_EQ(Mesh.Elements[0].NumPrimitives, 2u);
	EXPECT_EQ(Mesh.Elements[0].MinVertexIndex, 0u);
	EXPECT_EQ(Mesh.Elements[0].MaxVertexIndex, 5u);
	EXPECT_EQ(Mesh.Type, PT_TriangleList);
	EXPECT_EQ(Mesh.DepthPriorityGroup, SDPG_World);
	EXPECT_TRUE(Mesh.bCanApplyViewModeOverrides);
	EXPECT_FALSE(Mesh.ReverseCulling);
	EXPECT_TRUE(Mesh.CastShadow && Mesh.bUseForMaterial && Mesh.bUseForDepthPass && Mesh.bUseAsOccluder);
	// The main batch takes the main material; the component's Lumen material is a different
	// object, so a mix-up would fail here.
	EXPECT_EQ(Mesh.MaterialRenderProxy, FVoxelMaterialRef::Default()->GetMaterial()->GetRenderProxy());

	// Drawn once per proxy: the renderer caches the static batches.
	Proxy.CacheStaticElements();
	// DrawStatic has already cached the elements once, so this was the second request. The call
	// count and the number of batches must both stay at one.
	EXPECT_EQ(Proxy.NumDrawStaticElementsCalls, 1);
	EXPECT_EQ(Proxy.StaticMeshes.Num(), 1);

	EXPECT_FALSE(Proxy.HasDeformableMesh());
	EXPECT_TRUE(Proxy.SupportsDistanceFieldRepresentation());
	EXPECT_TRUE(Proxy.SupportsRuntimeVirtualTexture());
	EXPECT_EQ(Proxy.GetMeshCardRepresentation(), RenderData->CardRepresentation.Get());
	EXPECT_GE(Proxy.GetMemoryFootprint(), uint32(sizeof(FVoxelMeshSceneProxy)));

	// A mirrored chunk culls the other faces.
	Component->SetRelativeTransform(FTransform(FQuat::Identity, FVector::ZeroVector, FVector(-1.0, 1.0, 1.0)));
	// A scale with one negative axis turns the winding of the triangles around. A second proxy is
	// built after the transform is set, and the first one is left alone.
	FVoxelMeshSceneProxy Mirrored(*Component);
	EXPECT_TRUE(DrawStatic(Mirrored)[0].Mesh.ReverseCulling);
}

TEST(VoxelMeshSceneProxy, ANaniteChunkDrawsOnlyTheLumenBatchWhenLumenIsOn)
{
	// With the main pass off, the Lumen option alone decides whether there is a batch at all and
	// whether the proxy reports an indirect shadow representation.
	for (const bool bLumen : {true, false})
	{
		FRenderDataOptions Options;
		Options.bRenderMainPass = false;
		Options.bLumen = bLumen;
		const TSharedRef<FVoxelMeshRenderData> RenderData = MakeRenderData(Options);
		UVoxelMeshComponent* Component = MakeComponent(RenderData);
		FVoxelMeshSceneProxy Proxy(*Component);
		EXPECT_EQ(Proxy.CastsDynamicIndirectShadow(), bLumen);
		EXPECT_EQ(Proxy.HasDynamicIndirectShadowCasterRepresentation(), bLumen);
		EXPECT_FALSE(Proxy.GetViewRelevance(nullptr).bRenderInMainPass);

		const TArray<FStaticMeshBatchRecord> Batches = DrawStatic(Proxy);
		if (!bLumen)
		{
			EXPECT_EQ(Batches.Num(), 0);
			continue;
		}
		ASSERT_EQ(Batches.Num(), 1);
		const FMeshBatch& Mesh = Batches[0].Mesh;
		EXPECT_EQ(Mesh.MaterialRenderProxy, Component->GetLumenMaterialRef()->GetMaterial()->GetRenderProxy());
		// The batch must stay out of shadows, depth, occlusion, dithering and virtual textures.
		// Taking part in any of them would draw this mesh a second time on top of the chunk's
		// other representation.
		EXPECT_FALSE(Mesh.CastShadow || Mesh.bUseForDepthPass || Mesh.bUseAsOccluder || Mesh.bDitheredLODTransition || Mesh.bRenderToVirtualTexture);
	}
}

TEST(VoxelMeshSceneProxy, EachRuntimeVirtualTextureGetsAVirtualTextureOnlyBatch)
{
	URuntimeVirtualTexture* Height = NewObject<URuntimeVirtualTexture>();
	Height->MaterialType = ERuntimeVirtualTextureMaterialType::WorldHeight;
	URuntimeVirtualTexture* Color = NewObject<URuntimeVirtualTexture>();
	URuntimeVirtualTexture* Dead = NewObject<URuntimeVirtualTexture>();
	FRenderDataOptions Options;
	// The texture that will die sits between two live ones, so the test shows both that it is
	// skipped and that the others keep their order.
	Options.RuntimeVirtualTextures = {Height, Dead, Color};
	const TSharedRef<FVoxelMeshRenderData> RenderData = MakeRenderData(Options);
	// Done after the render data has stored its weak pointers and before the component reads them,
	// so the pointer goes stale in between.
	Dead->MarkAsGarbage();

	UVoxelMeshComponent* Component = MakeComponent(RenderData);
	ASSERT_EQ(Component->RuntimeVirtualTextures.Num(), 3);
	EXPECT_EQ(Component->RuntimeVirtualTextures[1].Get(), nullptr) << "a dead texture stays in place as null";

	FVoxelMeshSceneProxy Proxy(*Component);
	const TArray<FStaticMeshBatchRecord> Batches = DrawStatic(Proxy);
	// One main batch plus one for each of the two live textures; the dead texture adds none.
	ASSERT_EQ(Batches.Num(), 3);
	// Color never sets its material type, so the second entry relies on BaseColor being the
	// default of a new texture.
	const ERuntimeVirtualTextureMaterialType Types[] = {ERuntimeVirtualTextureMaterialType::WorldHeight, ERuntimeVirtualTextureMaterialType::BaseColor};
	for (int32 Index = 0; Index < 2; Index++)
	{
		// Batch 0 is the main one, so the virtual texture batches start at 1.
		const FMeshBatch& Mesh = Batches[1 + Index].Mesh;
		EXPECT_TRUE(Mesh.bRenderToVirtualTexture);
		EXPECT_FALSE(Mesh.CastShadow || Mesh.bUseForMaterial || Mesh.bUseForDepthPass || Mesh.bUseAsOccluder || Mesh.bDitheredLODTransition);
		EXPECT_EQ(Mesh.RuntimeVirtualTextureMaterialType, Types[Index]);
	}
}

TEST(VoxelMeshSceneProxy, OcclusionAndRayTracingFollowTheirVariables)
{
	struct FCase
	{
		bool bRenderMainPass;
		bool bAllowOcclusion;
		bool bCanBeOccluded;
	};
	// A main pass chunk follows the variable in both directions. A chunk outside the main pass can
	// be occluded even with the variable off.
	for (const FCase& Case : {FCase{true, false, false}, FCase{true, true, true}, FCase{false, false, true}})
	{
		// Set before the proxy is constructed, so the new value applies whether the proxy reads it
		// while being built or later.
		FScopedVariable AllowOcclusion(GVoxelRenderAllowOcclusion, Case.bAllowOcclusion);
		FRenderDataOptions Options;
		Options.bRenderMainPass = Case.bRenderMainPass;
		const FVoxelMeshSceneProxy Proxy(*MakeComponent(MakeRenderData(Options)));
		EXPECT_EQ(Proxy.CanBeOccluded(), Case.bCanBeOccluded) << Case.bRenderMainPass << Case.bAllowOcclusion;
	}

	FRenderDataOptions Options;
	Options.bRayTracing = true;
	const TSharedRef<FVoxelMeshRenderData> RenderData = MakeRenderData(Options);
	UVoxelMeshComponent* Component = MakeComponent(RenderData);
	for (const bool bFarField : {false, true})
	{
		// Set on the component before its proxy is made, so that the proxy can pick it up.
		Component->bRayTracingFarField = bFarField;
		FVoxelMeshSceneProxy Proxy(*Component);
		EXPECT_TRUE(Proxy.IsRayTracingRelevant() && Proxy.IsRayTracingStaticRelevant() && Proxy.HasRayTracingRepresentation());
		EXPECT_EQ(Proxy.GetStaticRayTracingGeometries(), TArray<FRayTracingGeometry*>{RenderData->RayTracingGeometry.Get()});
		EXPECT_EQ(Proxy.GetRayTracingGeometryGroupHandle(), RenderData->RayTracingGeometryGroupHandle);
		FRayTracingInstance Instance;
		// The far field adds the bit 0x40 to the 0x10 that the instance has without it.
		EXPECT_EQ(uint32(Proxy.GetCachedRayTracingInstance(Instance)), bFarField ? 0x50u : 0x10u);
		EXPECT_EQ(Instance.Geometry, RenderData->RayTracingGeometry.Get());
		ASSERT_EQ(Instance.Materials.Num(), 1);
		EXPECT_EQ(Instance.Materials[0].MaterialRenderProxy, Component->GetLumenMaterialRef()->GetMaterial()->GetRenderProxy());

		// The proxy already exists when the variable changes, and its answers still change. They
		// are therefore read from the variable at the time of the call and not stored when the
		// proxy is built.
		FScopedVariable DisableRaytracing(GVoxelRenderDisableRaytracing, true);
		FRayTracingInstance Excluded;
		EXPECT_FALSE(Proxy.IsRayTracingRelevant() || Proxy.IsRayTracingStaticRelevant() || Proxy.HasRayTracingRepresentation());
		// A fresh instance is passed in so that the next check can show the geometry was left
		// unset.
		EXPECT_EQ(uint32(Proxy.GetCachedRayTracingInstance(Excluded)), 2u);
		EXPECT_FALSE(Excluded.Geometry);
	}

	// Without geometry: excluded even when relevant.
	FVoxelMeshSceneProxy NoGeometry(*MakeComponent(MakeRenderData()));
	// The variable has been restored by the end of the loop, so the missing geometry is what
	// excludes this proxy.
	FRayTracingInstance Instance;
	EXPECT_EQ(uint32(NoGeometry.GetCachedRayTracingInstance(Instance)), 2u);
	EXPECT_TRUE(NoGeometry.GetStaticRayTracingGeometries().IsEmpty());
}

TEST(VoxelMeshSceneProxy, DynamicBatchesOnlyInRichViewsAndDebugModesWithStableColours)
{
	const TSharedRef<FVoxelMeshRenderData> A = MakeRenderData();
	const TSharedRef<FVoxelMeshRenderData> B = MakeRenderData();
	const FVoxelMeshSceneProxy ProxyA(*MakeComponent(A));
	const FVoxelMeshSceneProxy ProxyB(*MakeComponent(B));

	FSceneViewFamily Family;
	FSceneView View0;
	FSceneView View1;
	View0.Family = &Family;
	View1.Family = &Family;
	const TArray<const FSceneView*> Views = {&View0, &View1};
	{
		FMeshElementCollector Collector;
		// Both views are in the mask, so an empty result is due to the kind of view and not to the
		// mask.
		ProxyA.GetDynamicMeshElements(Views, Family, 0b11, Collector);
		EXPECT_EQ(Collector.MeshBatches.Num(), 0) << "normal views use the cached static batches";
		EXPECT_TRUE(ProxyA.GetViewRelevance(&View0).bStaticRelevance);
		EXPECT_FALSE(ProxyA.GetViewRelevance(&View0).bDynamicRelevance);
	}
	{
		Family.bRichView = true;
		FMeshElementCollector Collector;
		// The mask has one bit per view index; 0b10 selects the view at index 1, which is also the
		// key the batch is stored under.
		ProxyA.GetDynamicMeshElements(Views, Family, 0b10, Collector);
		ASSERT_EQ(Collector.MeshBatches.Num(), 1) << "only the views of the mask";
		EXPECT_EQ(Collector.MeshBatches[0].Key, 1);
		// A rich view draws with the chunk's ordinary material, so no material proxy has to be
		// made for the frame.
		EXPECT_EQ(Collector.GetNumOneFrameMaterialProxies(), 0);
		EXPECT_TRUE(ProxyA.GetViewRelevance(&View0).bDynamicRelevance);
		// Switched off again so that the section colours below are the sole reason for a dynamic
		// batch.
		Family.bRichView = false;
	}

	// The section colours draw over the engine's debug material.
	UEngine* const PreviousEngine = GEngine;
	// The engine global is replaced so that the debug material is known to exist; RestoreEngine
	// puts the old one back however the test ends.
	GEngine = NewObject<UEngine>();
	GEngine->DebugMeshMaterial = NewObject<UMaterial>();
	struct FRestoreEngine
	{
		UEngine* Engine;
		~FRestoreEngine()
		{
			GEngine = Engine;
		}
	} RestoreEngine{PreviousEngine};
	FScopedVariable ShowMeshSections(GVoxelRenderShowMeshSections, true);
	const auto ColorOf = [&](const FVoxelMeshSceneProxy& Proxy)
	{
		FMeshElementCollector Collector;
		Proxy.GetDynamicMeshElements(Views, Family, 0b1, Collector);
		EXPECT_EQ(Collector.MeshBatches.Num(), 1);
		EXPECT_EQ(Collector.GetNumOneFrameMaterialProxies(), 1);
		FLinearColor Color;
		// The size test comes first and guards the access to element 0, since a failed EXPECT
		// above does not stop the lambda. The colour is copied out here because the one-frame
		// material belongs to the collector, which is gone after the return.
		EXPECT_TRUE(Collector.MeshBatches.Num() == 1 && Collector.MeshBatches[0].Value.MaterialRenderProxy->GetVectorValue(FName(TEXT("Color")), Color));
		return Color;
	};
	const FLinearColor ColorA = ColorOf(ProxyA);
	EXPECT_EQ(ColorOf(ProxyA), ColorA) << "the same chunk keeps its colour between frames";
	EXPECT_NE(ColorOf(ProxyB), ColorA);
	// The colour comes from the address of the render data, not of the proxy, so a proxy rebuilt
	// over the same render data keeps its colour.
	EXPECT_EQ(ColorA, FVoxelMeshSceneProxy::GetMeshSectionColor(&*A));

	const uint64 Hash = FVoxelUtilities::MurmurHash64(uint64(reinterpret_cast<UPTRINT>(&*A)));
	// The low 32 bits of the hashed address are taken as a packed colour and converted from sRGB
	// to linear.
	EXPECT_EQ(ColorA, FLinearColor::FromSRGBColor(FColor(uint32(Hash))));
}

namespace
{
	class VoxelMeshComponent : public FVoxelWorldActorTest
	{
	protected:
		// Dereferences the actor's runtime, so a test must call CreateRuntime on the actor before
		// using this.
		FVoxelWorldRuntime& Runtime() const
		{
			return *Actor->GetRuntime();
		}
	};
}

TEST_F(VoxelMeshComponent, TheProxyIsMadeOnRegisterAndOnEveryDirtyRenderState)
{
	Actor->CreateRuntime();
	UVoxelMeshComponent* Component = Runtime().CreateComponent<UVoxelMeshComponent>();
	ASSERT_TRUE(Component && Component->IsRegistered());
	EXPECT_FALSE(Component->SceneProxy) << "no render data: nothing to draw";
	EXPECT_FALSE(Component->CanEverAffectNavigation());
	EXPECT_EQ(Component->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	EXPECT_TRUE(Component->CastShadow && Component->bUseAsOccluder);

	FRenderDataOptions Options;
	Options.bLumen = true;
	Options.bDistanceField = true;
	const TSharedRef<FVoxelMeshRenderData> RenderData = MakeRenderData(Options);
	Component->SetRenderData(RenderData, FVoxelMaterialRef::Default(), nullptr, true);
	// These flags follow the options of the render data: Lumen and distance field are on, ray
	// tracing is off.
	EXPECT_TRUE(Component->bAffectDynamicIndirectLighting);
	EXPECT_FALSE(Component->bVisibleInRayTracing);
	EXPECT_TRUE(Component->bAffectDistanceFieldLighting);
	EXPECT_TRUE(Component->bAffectIndirectLightingWhileHidden);

	// Static batches are recorded by render commands, so the counters below can be read only after
	// a flush.
	FlushRenderingCommands();
	const FPrimitiveSceneProxy* Proxy = Component->SceneProxy;
	ASSERT_TRUE(Proxy);
	EXPECT_EQ(Proxy->NumDrawStaticElementsCalls, 1);
	EXPECT_EQ(Proxy->StaticMeshes.Num(), 1);
	EXPECT_TRUE(Proxy->IsVisibleInLumenScene());

	// SetRenderData may have marked the state dirty already, so the test compares against the
	// count at this point and not against zero.
	const int32 Marks = Component->GetNumRenderStateDirtyMarks();
	{
		FScopedVariable AllowOcclusion(GVoxelRenderAllowOcclusion, true);
		Component->MarkRenderStateDirty();
		FlushRenderingCommands();
		ASSERT_TRUE(Component->SceneProxy);
		EXPECT_TRUE(Component->SceneProxy->CanBeOccluded()) << "the new proxy reads the variable again";
		EXPECT_EQ(Component->SceneProxy->NumDrawStaticElementsCalls, 1);
	}
	EXPECT_EQ(Component->GetNumRenderStateDirtyMarks(), Marks + 1);

	TArray<UMaterialInterface*> Materials;
	Component->GetUsedMaterials(Materials);
	// The Lumen material was passed as null and must not appear as a null entry in the list.
	EXPECT_EQ(Materials, TArray<UMaterialInterface*>{FVoxelMaterialRef::Default()->GetMaterial()}) << "no Lumen material set";

	Component->ClearRenderData();
	// The proxy is gone as soon as the data is cleared, with no flush in between.
	EXPECT_FALSE(Component->SceneProxy);
	EXPECT_FALSE(Component->GetRenderData());
	// Render data alone is not enough: a proxy needs a main material too.
	Component->SetRenderData(RenderData, nullptr, nullptr, false);
	EXPECT_FALSE(Component->SceneProxy) << "no material: no proxy";
	Component->ClearRenderData();
	FlushRenderingCommands();
}

TEST_F(VoxelMeshComponent, BoundsAreTheMeshBoundsPlacedByTheTransform)
{
	UVoxelMeshComponent* Component = NewObject<UVoxelMeshComponent>();
	const FTransform Transform(FQuat::Identity, FVector(100.0, 0.0, -50.0), FVector(10.0));
	// Without render data the bounds shrink to a point at the transform's translation, with no
	// extent.
	const FBoxSphereBounds Empty = Component->CalcBounds(Transform);
	EXPECT_EQ(Empty.Origin, FVector(100.0, 0.0, -50.0));
	EXPECT_EQ(Empty.BoxExtent, FVector::ZeroVector);

	Component->SetRenderData(MakeRenderData(), FVoxelMaterialRef::Default(), nullptr, false);
	const FBoxSphereBounds Bounds = Component->CalcBounds(Transform);
	// The mesh box has centre (2, 1, 1) and half size (2, 1, 1). Scaled by 10 and moved by (100,
	// 0, -50), the centre becomes (120, 10, -40) and the extent (20, 10, 10), giving a radius of
	// about 24.49.
	EXPECT_EQ(Bounds.Origin, FVector(120.0, 10.0, -40.0));
	EXPECT_EQ(Bounds.BoxExtent, FVector(20.0, 10.0, 10.0));
	EXPECT_DOUBLE_EQ(Bounds.SphereRadius, FVector(20.0, 10.0, 10.0).Size());
}

TEST_F(VoxelMeshComponent, TheChunkTransformPlacesAndScalesCellUnits)
{
	struct FCase
	{
		FVoxelRenderChunkKey Key;
		int32 ChunkSize;
		int32 VoxelSize;
		FVector Translation;
		double Scale;
	};
	// The first number of a key is the level, which doubles the scale: level 2 with voxels of 100
	// gives 100 x 4 = 400. The position is counted in level 0 chunks and is not multiplied by the
	// level: 4 x 32 x 100 = 12800.
	const FCase Cases[] = {
		{{2, 4, -4, 0}, 32, 100, FVector(12800.0, -12800.0, 0.0), 400.0},
		{{0, 0, 0, 0}, 32, 1, FVector(0.0, 0.0, 0.0), 1.0},
		// Large keys in doubles: no int32 overflow of 2^20 × 256 × 1000.
		{{5, 1 << 20, 0, -(1 << 20)}, 256, 1000, FVector(268435456000.0, 0.0, -268435456000.0), 32000.0},
	};
	for (const FCase& Case : Cases)
	{
		const FTransform Transform = FVoxelRenderComponentUpdater::GetChunkTransform(Case.Key, Case.ChunkSize, Case.VoxelSize);
		// Exact equality is intended. The products are whole numbers that a double holds without
		// rounding.
		EXPECT_EQ(Transform.GetTranslation(), Case.Translation);
		EXPECT_EQ(Transform.GetScale3D(), FVector(Case.Scale));
		EXPECT_TRUE(Transform.GetRotation().Equals(FQuat::Identity));
	}
}

TEST_F(VoxelMeshComponent, AnUpdatePassHandsOutMeshComponentsAndTakesBackTheUnneeded)
{
	Actor->CreateRuntime();
	FVoxelWorldConfig Config;
	Config.VoxelSize = 100;
	Config.RenderChunkSize = 32;
	FVoxelRenderSubsystem Subsystem;
	// Slot 0 supplies the main material and slot 4 the Lumen material, as the checks after the
	// first pass show.
	Subsystem.Materials[0] = FVoxelMaterialRef::Default();
	Subsystem.Materials[4] = FVoxelMaterialRef::Make(NewObject<UMaterial>());

	const TSharedRef<FVoxelRenderChunkData> Record = MakeShared<FVoxelRenderChunkData>(FVoxelRenderChunkKey{2, 4, -4, 0}, FVoxelChunkNeighborLODs());
	Record->MeshRenderData = MakeRenderData();
	const auto Pass = [&](const TArray<TSharedPtr<FVoxelRenderChunkData>>& ToDestroy, const TArray<TSharedPtr<FVoxelRenderChunkData>>& ToApply)
	{
		TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>> Destroy;
		TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>> Apply;
		for (const TSharedPtr<FVoxelRenderChunkData>& Data : ToDestroy)
		{
			Destroy.Add(Data);
		}
		for (const TSharedPtr<FVoxelRenderChunkData>& Data : ToApply)
		{
			Apply.Add(Data);
		}
		// The order matters. Releasing first frees the components of destroyed records, updating
		// can then hand them to new records, and returning last gives back to the runtime what
		// nobody took. Returning before updating would leave nothing to reuse directly.
		FVoxelRenderComponentUpdater Updater(Runtime(), Config, Subsystem);
		Updater.ReleaseChunkComponents(Destroy);
		Updater.UpdateChunkComponents(Apply);
		Updater.ReturnUnusedComponents();
	};

	Pass({}, {Record});
	UVoxelMeshComponent* Component = Cast<UVoxelMeshComponent>(Record->MeshComponent.Resolve());
	ASSERT_TRUE(Component);
	EXPECT_FALSE(Record->CollisionComponent.Resolve()) << "no collider";
	EXPECT_FALSE(Record->StaticMeshCollisionComponent.Resolve());
	EXPECT_EQ(Component->GetRenderData(), Record->MeshRenderData);
	EXPECT_EQ(Component->GetMaterialRef(), Subsystem.Materials[0]);
	EXPECT_EQ(Component->GetLumenMaterialRef(), Subsystem.Materials[4]);
	EXPECT_EQ(Record->Material, Subsystem.Materials[0]);
	// The key (2, 4, -4, 0) with 32 cells of 100 gives the same transform as the first case of the
	// transform test.
	EXPECT_EQ(Component->GetRelativeTransform().GetTranslation(), FVector(12800.0, -12800.0, 0.0));
	EXPECT_EQ(Component->GetRelativeTransform().GetScale3D(), FVector(400.0));
	FlushRenderingCommands();
	EXPECT_TRUE(Record->MeshRenderData->bVertexFactoryInitialized);
	ASSERT_TRUE(Component->SceneProxy);
	EXPECT_EQ(Component->SceneProxy->StaticMeshes.Num(), 1);

	// Applied again: the record keeps its component.
	Pass({}, {Record});
	EXPECT_EQ(Record->MeshComponent.Resolve(), Component);

	// No render data any more: the component goes back in the same pass, emptied.
	Record->MeshRenderData.Reset();
	Pass({}, {Record});
	EXPECT_FALSE(Record->MeshComponent.Resolve());
	EXPECT_FALSE(Component->GetRenderData());
	EXPECT_FALSE(Component->SceneProxy);
	// Getting the very same object back proves that it was pooled and not destroyed.
	EXPECT_EQ(Runtime().CreateComponent<UVoxelMeshComponent>(), Component) << "back in the runtime's pool";
	// The component was taken from the pool merely to identify it, so it is given back before the
	// next passes.
	Runtime().RemoveComponent(Component);

	// A destroyed record's component serves a new record of the same pass without a round trip.
	const TSharedRef<FVoxelRenderChunkData> Old = MakeShared<FVoxelRenderChunkData>(FVoxelRenderChunkKey{0, 0, 0, 0}, FVoxelChunkNeighborLODs());
	Old->MeshRenderData = MakeRenderData();
	Pass({}, {Old});
	UObject* OldComponent = Old->MeshComponent.Resolve();
	ASSERT_TRUE(OldComponent);
	const TSharedRef<FVoxelRenderChunkData> New = MakeShared<FVoxelRenderChunkData>(FVoxelRenderChunkKey{0, 1, 0, 0}, FVoxelChunkNeighborLODs());
	New->MeshRenderData = MakeRenderData();
	Pass({Old}, {New});
	// The same object now serves the new record, so its render data and transform must be replaced
	// as well: one chunk along X is 1 x 32 x 100 = 3200.
	EXPECT_EQ(New->MeshComponent.Resolve(), OldComponent);
	EXPECT_EQ(CastChecked<UVoxelMeshComponent>(OldComponent)->GetRenderData(), New->MeshRenderData);
	EXPECT_EQ(CastChecked<USceneComponent>(OldComponent)->GetRelativeTransform().GetTranslation(), FVector(3200.0, 0.0, 0.0));

	// With nothing to apply, the released component finds no new owner and must come out emptied
	// of its render data.
	Pass({New}, {});
	EXPECT_FALSE(CastChecked<UVoxelMeshComponent>(OldComponent)->GetRenderData());
	FlushRenderingCommands();
}

TEST_F(VoxelMeshComponent, CachedStreamingListsBothMaterialsTexturesScaledByTheBoundsRadius)
{
	UMaterial* Main = NewObject<UMaterial>();
	UMaterial* Lumen = NewObject<UMaterial>();
	UTexture2D* Rock = NewObject<UTexture2D>();
	UTexture2D* Grass = NewObject<UTexture2D>();
	// Grass is used by both materials and is expected twice in the listing: entries are not merged
	// across materials.
	Main->UsedTextures = {Rock, Grass};
	Lumen->UsedTextures = {Grass};
	const TSharedRef<FVoxelMaterialRef> MainRef = FVoxelMaterialRef::Make(Main);
	const TSharedRef<FVoxelMaterialRef> LumenRef = FVoxelMaterialRef::Make(Lumen);

	// Registered here when no renderer module did; set back to their defaults after each case.
	IConsoleManager& Console = IConsoleManager::Get();
	IConsoleVariable* AutoDetect = Console.FindConsoleVariable(TEXT("r.Streaming.EnableAutoDetectNoStreamableTextures"));
	if (!AutoDetect)
	{
		AutoDetect = Console.RegisterConsoleVariable(TEXT("r.Streaming.EnableAutoDetectNoStreamableTextures"), 0, TEXT("test"));
	}
	IConsoleVariable* Streaming = Console.FindConsoleVariable(TEXT("r.TextureStreaming"));
	if (!Streaming)
	{
		Streaming = Console.RegisterConsoleVariable(TEXT("r.TextureStreaming"), 1, TEXT("test"));
	}
	ASSERT_TRUE(AutoDetect && Streaming);

	const struct
	{
		const char* Name;
		bool bCache;
		bool bAutoDetect;
		bool bNoStreamable;
		bool bStreaming;
		TArray<UTexture*> Expected;
	} Cases[] = {
		{"cached: the main material's textures, then the Lumen material's", true, false, false, true, {Rock, Grass, Grass}},
		{"cached, flagged without streamable textures but not detecting", true, false, true, true, {Rock, Grass, Grass}},
		{"cached, detected without streamable textures", true, true, true, true, {}},
		{"cached, texture streaming off", true, false, false, false, {}},
		{"not cached: the engine's own list (none for this component)", false, false, false, true, {}},
	};
	for (const auto& Case : Cases)
	{
		// Both variables are set for each case, so no case depends on what the one before it left
		// behind.
		AutoDetect->Set(Case.bAutoDetect ? TEXT("1") : TEXT("0"));
		Streaming->Set(Case.bStreaming ? TEXT("1") : TEXT("0"));
		UVoxelMeshComponent* Component = NewObject<UVoxelMeshComponent>();
		Component->SetWorldTransform(FTransform(FQuat::Identity, FVector(100.0, 0.0, -50.0), FVector(10.0)));
		Component->SetRenderData(MakeRenderData(), MainRef, LumenRef, Case.bCache);
		// Must come after the transform and the render data, since the bounds are computed from
		// both and the texel factors below use their radius.
		Component->UpdateBounds();
		Component->bHasNoStreamableTextures = Case.bNoStreamable;

		// Left bound to another component's build data: a listing rebinds it to none.
		const TArray<FStreamingTextureBuildInfo> OtherBuildData = {{0xFFFF0000u, 0, 2.f}};
		FStreamingTextureLevelContext Context;
		Context.BindBuildData(&OtherBuildData);
		TArray<FStreamingRenderAssetPrimitiveInfo> Infos;
		Component->GetStreamingRenderAssetInfo(Context, Infos);
		ASSERT_EQ(Infos.Num(), Case.Expected.Num()) << Case.Name;
		// When nothing is listed the context must stay bound to the other build data, which shows
		// that these paths leave it untouched.
		EXPECT_EQ(Context.GetBuildData(), Case.Expected.IsEmpty() ? &OtherBuildData : nullptr) << Case.Name;
		for (int32 Index = 0; Index < Infos.Num(); Index++)
		{
			EXPECT_EQ(Infos[Index].RenderAsset, Case.Expected[Index]) << Case.Name << " entry " << Index;
			// The expected factor is the radius of the world bounds times the texture density, so
			// a chunk scaled up by its transform asks for proportionally more detail.
			EXPECT_FLOAT_EQ(Infos[Index].TexelFactor, float(Component->Bounds.SphereRadius) * Main->GetTextureDensity(Case.Expected[Index])) << Case.Name;
			EXPECT_EQ(Infos[Index].Bounds.Origin, Component->Bounds.Origin) << Case.Name;
			EXPECT_EQ(Infos[Index].PackedRelativeBox, 0xFFFF0000u) << Case.Name;
		}
		Component->ClearRenderData();
	}
	AutoDetect->Set(TEXT("0"));
	Streaming->Set(TEXT("1"));
	FlushRenderingCommands();
}
