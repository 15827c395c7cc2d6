#include "Render/VoxelMeshRenderData.h"
#include "Render/VoxelChunkNeighbourLOD.h"
#include "Render/VoxelRenderSubsystem.h"
#include "Render/VoxelVertexFactory.h"
#include "World/VoxelWorldConfig.h"

#include "DistanceFieldAtlas.h"
#include "MeshCardRepresentation.h"
#include "RayTracingGeometry.h"
#include "RenderingThread.h"

#include <atomic>
#include <immintrin.h>

namespace
{
	// Null for an empty array: the RHI refuses zero-sized buffers, and an empty view is no view.
	template <typename T>
	FBufferRHIRef CreateFilledBuffer(const TConstArrayView<T> Data, const uint32 Usage, const TCHAR* Name)
	{
		const uint64 NumBytes = uint64(Data.Num()) * sizeof(T);
		if (NumBytes == 0 || NumBytes > MAX_uint32)
		{
			return nullptr;
		}
		// Static buffers get their bytes at creation: no zero fill to overwrite.
		return RHICreateBuffer(uint32(NumBytes), sizeof(T), Usage, Name, Data.GetData());
	}

	// One 16-byte load and store per vertex: the load takes the next vertex's X as its fourth lane,
	// which the mask replaces by W = 1. Written field by field, the compiler stores each vertex in
	// three pieces and the loop takes nearly twice as long. The last vertex has no next X to read.
	void WidenPositions(const FVector3f* Positions, FVector4f* Result, const int32 NumVertices)
	{
		static_assert(sizeof(FVector3f) == 12 && sizeof(FVector4f) == 16 && alignof(FVector4f) == 16);
		const __m128 KeepXYZ = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
		const __m128 OneW = _mm_set_ps(1.f, 0.f, 0.f, 0.f);
		int32 Index = 0;
		for (; Index + 1 < NumVertices; Index++)
		{
			const __m128 Loaded = _mm_loadu_ps(&Positions[Index].X);
			_mm_store_ps(&Result[Index].X, _mm_or_ps(_mm_and_ps(Loaded, KeepXYZ), OneW));
		}
		for (; Index < NumVertices; Index++)
		{
			Result[Index] = FVector4f(Positions[Index].X, Positions[Index].Y, Positions[Index].Z, 1.f);
		}
	}

	int32 MakeRayTracingGeometryNumber()
	{
		static std::atomic<int32> Counter{0};
		return ++Counter;
	}
}

FVoxelMeshRenderData::FVoxelMeshRenderData(
	const TSharedRef<const FVoxelChunkMesh>& InMesh,
	const TSharedPtr<FVoxelChunkMaterialData>& InMaterialData,
	const bool bInRenderMainPass,
	const bool bInLumen,
	const bool bInRayTracing,
	const bool bInDistanceField,
	const TArray<TWeakObjectPtr<URuntimeVirtualTexture>>& InRuntimeVirtualTextures,
	const FVoxelChunkNeighborLODs& NeighborLODs)
	: Mesh(InMesh)
	, MaterialData(InMaterialData)
	, bRenderMainPass(bInRenderMainPass)
	, bLumen(bInLumen)
	, bRayTracing(bInRayTracing)
	, bDistanceField(bInDistanceField)
	, RuntimeVirtualTextures(InRuntimeVirtualTextures)
{
	MakeTransitionedVertices(*InMesh, NeighborLODs, Vertices);
}

void FVoxelMeshRenderData::MakeTransitionedVertices(const FVoxelChunkMesh& Mesh, const FVoxelChunkNeighborLODs& NeighborLODs, TArray<FVector4f>& OutVertices)
{
	// Widened straight from the mesh and moved in place: the chunk mesh's own transitioned copy
	// would be one more allocation and pass over every vertex.
	const int32 NumVertices = Mesh.Positions.Num();
	OutVertices.SetNumUninitialized(NumVertices);
	const FVector3f* Positions = Mesh.Positions.GetData();
	FVector4f* Result = OutVertices.GetData();
	WidenPositions(Positions, Result, NumVertices);

	if (Mesh.Cells.Num() != NumVertices)
	{
		return;
	}
	// A transition is used only when it has one entry per vertex.
	bool bUsable[3];
	bool bAnyUsable = false;
	for (int32 Index = 0; Index < 3; Index++)
	{
		bUsable[Index] = Mesh.Transitions[Index].Indices.Num() == NumVertices;
		bAnyUsable |= bUsable[Index];
	}
	// No neighbour coarser than the chunk: no vertex moves.
	bool bAnyCoarser = false;
	for (int32 Index = 0; Index < 27; Index++)
	{
		bAnyCoarser |= Index != 13 && int32(NeighborLODs.LODs[Index]) > Mesh.LOD;
	}
	if (!bAnyUsable || !bAnyCoarser)
	{
		return;
	}
	for (int32 Vertex = 0; Vertex < NumVertices; Vertex++)
	{
		const FVoxelChunkCell& Cell = Mesh.Cells[Vertex];
		const int32 K = GetNeighbourLOD(NeighborLODs.LODs, uint32(Mesh.LOD), Mesh.ChunkSize, Cell.X, Cell.Y, Cell.Z) - Mesh.LOD;
		// The render tree keeps leaves within three levels of each other; anything coarser has no
		// transition to go to.
		if (K < 1 || K > 3 || !bUsable[K - 1])
		{
			continue;
		}
		const FVoxelChunkMeshTransition& Transition = Mesh.Transitions[K - 1];
		const int32 Index = Transition.Indices[Vertex];
		if (Index >= 0 && Index < Transition.Positions.Num())
		{
			const FVector3f& Position = Transition.Positions[Index];
			Result[Vertex] = FVector4f(Position.X, Position.Y, Position.Z, 1.f);
		}
	}
}

FVoxelMeshRenderData::~FVoxelMeshRenderData()
{
	IndexBuffer = nullptr;
	IndicesSRV = nullptr;
	VertexBuffer = nullptr;
	VerticesSRV = nullptr;
	NormalBuffer = nullptr;
	NormalsSRV = nullptr;
	if (VertexFactory)
	{
		VertexFactory->ReleaseResource();
		VertexFactory.Reset();
	}
	if (RayTracingGeometryGroupHandle != -1)
	{
		FRayTracingGeometryManager::Get().ReleaseRayTracingGeometryGroup(RayTracingGeometryGroupHandle);
		RayTracingGeometryGroupHandle = -1;
	}
	if (RayTracingGeometry)
	{
		RayTracingGeometry->ReleaseResource();
		RayTracingGeometry.Reset();
	}
	DistanceField.Reset();
	CardRepresentation.Reset();
}

TUniquePtr<FCardRepresentationData> FVoxelMeshRenderData::MakeCardRepresentation(const FVoxelBox& Bounds)
{
	TUniquePtr<FCardRepresentationData> Result = MakeUnique<FCardRepresentationData>();
	FMeshCardsBuildData& Build = Result->MeshCardsBuildData;
	Build.Bounds = FBox(Bounds.Min, Bounds.Max);

	const FVector3f Center = FVector3f(Bounds.GetCenter());
	// One voxel of margin: a card flush with the surface captures nothing of a face on the border.
	const FVector3f Extent = FVector3f((Bounds.Max - Bounds.Min) / 2.0) + FVector3f(1.f, 1.f, 1.f);
	for (int32 Direction = 0; Direction < 6; Direction++)
	{
		FVector3f Normal(0.f, 0.f, 0.f);
		Normal[Direction / 2] = Direction % 2 == 0 ? -1.f : 1.f;

		FLumenCardBuildData Card;
		Card.AxisAlignedDirectionIndex = uint8(Direction);
		Card.OBB.Origin = Center;
		Card.OBB.AxisZ = Normal;
		Normal.FindBestAxisVectors(Card.OBB.AxisX, Card.OBB.AxisY);
		const auto Along = [&](const FVector3f& Axis)
		{
			return FMath::Abs(Axis.X) * Extent.X + FMath::Abs(Axis.Y) * Extent.Y + FMath::Abs(Axis.Z) * Extent.Z;
		};
		Card.OBB.Extent = FVector3f(Along(Card.OBB.AxisX), Along(Card.OBB.AxisY), Along(Card.OBB.AxisZ));
		Build.CardBuildData.Add(Card);
	}
	Result->CardRepresentationDataId = FCardRepresentationData::MakeNextId();
	return Result;
}

FVoxelFuture FVoxelMeshRenderData::InitializeAsync(const FVoxelRenderSubsystem& RenderSubsystem)
{
	if (bDistanceField)
	{
		DistanceField = Mesh->DistanceField;
	}
	CardRepresentation = MakeCardRepresentation(Mesh->Bounds);
	// A subsystem outside any world state (tools, tests) draws at the highest level.
	FeatureLevel = RenderSubsystem.State ? ERHIFeatureLevel::Type(RenderSubsystem.GetConfig().FeatureLevel) : GMaxRHIFeatureLevel;

	const FVoxelPromise Promise;
	ENQUEUE_RENDER_COMMAND(InitVoxelMeshRenderData)([This = AsShared(), Promise](FRHICommandListImmediate& RHICmdList)
	{
		This->InitRHI(RHICmdList);
		Promise.Set();
	});
	return Promise.GetFuture();
}

void FVoxelMeshRenderData::InitRHI(FRHICommandListBase& RHICmdList)
{
	IndexBuffer = CreateFilledBuffer(TConstArrayView<int32>(Mesh->Indices), IndexBufferUsage, TEXT("Indices"));
	IndicesSRV = RHICreateShaderResourceView(IndexBuffer, PF_R32_UINT);

	VertexBuffer = CreateFilledBuffer(TConstArrayView<FVector4f>(Vertices), VertexBufferUsage, TEXT("Vertices"));
	VerticesSRV = RHICreateShaderResourceView(VertexBuffer, PF_A32B32G32R32F);

	NormalBuffer = CreateFilledBuffer(TConstArrayView<FVoxelOctahedron>(Mesh->Normals), VertexBufferUsage, TEXT("Normals"));
	NormalsSRV = RHICreateShaderResourceView(NormalBuffer, PF_R8G8);

	Vertices.Empty();

	VertexFactory = MakeUnique<FVoxelVertexFactory>(FeatureLevel, FVoxelVertexFactory::GetDebugModeSetting());
	VertexFactory->VerticesSRV = VerticesSRV;
	VertexFactory->NormalsSRV = NormalsSRV;
	VertexFactory->IndicesSRV = IndicesSRV;
	VertexFactory->MaterialData = MaterialData;

	if (!bRayTracing || !IndexBuffer || !VertexBuffer)
	{
		return;
	}
	const uint32 NumPrimitives = uint32(GetNumIndices() / 3);
	RayTracingGeometryGroupHandle = FRayTracingGeometryManager::Get().RegisterRayTracingGeometryGroup(1);

	FRayTracingGeometryInitializer Initializer;
	Initializer.IndexBuffer = IndexBuffer;
	Initializer.TotalPrimitiveCount = NumPrimitives;
	Initializer.GeometryGroupHandle = RayTracingGeometryGroupHandle;
	Initializer.DebugName = FName(TEXT("FVoxelMeshSceneProxy"), MakeRayTracingGeometryNumber());

	FRayTracingGeometrySegment& Segment = Initializer.Segments.Emplace_GetRef();
	Segment.VertexBuffer = VertexBuffer;
	Segment.VertexBufferElementType = VET_Float4;
	Segment.VertexBufferStride = sizeof(FVector4f);
	Segment.VertexBufferOffset = 0;
	Segment.FirstPrimitive = 0;
	Segment.MaxVertices = uint32(GetNumVertices());
	Segment.NumPrimitives = NumPrimitives;
	Segment.bForceOpaque = false;
	Segment.bAllowDuplicateAnyHitShaderInvocation = true;
	Segment.bEnabled = true;

	RayTracingGeometry = MakeUnique<FRayTracingGeometry>();
	RayTracingGeometry->SetInitializer(MoveTemp(Initializer));
	RayTracingGeometry->InitResource(RHICmdList);
}
