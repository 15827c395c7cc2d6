/*
 * Hands a skinned mesh's flesh bake, held in the solver's GPU buffers, to a compute graph as
 * shader parameters. Initialize pairs the mesh component with a flesh component, and
 * GetRenderProxy snapshots both into a proxy. AllocateResources then creates the buffer views and
 * settles how many vertices are bound, and GatherDispatchData copies the finished parameters into
 * the dispatch. It must run after AllocateResources, because the views and the bound count are set
 * there. When flesh data cannot be used, cleared dummy buffers and a bound count of zero take its
 * place.
 */
#include "Deformer/KavriPBDFleshDeformerDataProvider.h"

#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "Flesh/KavriPBDFleshAsset.h"
#include "GameFramework/Actor.h"
#include "RenderGraphUtils.h"
#include "Solver/KavriPBDGpuSolver.h"
#include "Subsystem/KavriPBDSubsystem.h"

// Either component may be null; its half of the constructor is then skipped and those members keep
// their initial values.
FKavriPBDFleshDeformerProviderProxy::FKavriPBDFleshDeformerProviderProxy(const USkeletalMeshComponent* MeshComponent, const UKavriPBDFleshComponent* FleshComponent)
{
	if (MeshComponent && MeshComponent->GetSkinnedAsset())
	{
		const USkeletalMesh* Mesh = MeshComponent->GetSkinnedAsset();
		if (!Mesh->LODVertexCounts.IsEmpty())
		{
			// The predicted LOD is held to the last entry: level 3 with two vertex counts reads
			// entry 1.
			const int32 LOD = FMath::Min(MeshComponent->GetPredictedLODLevel(), Mesh->LODVertexCounts.Num() - 1);
			NumVertices = uint32(FMath::Max(Mesh->LODVertexCounts[FMath::Max(LOD, 0)], 0));
			// AllocateResources binds flesh buffers only at LOD 0, because the bind records are
			// indexed by the vertices of a single mesh.
			bAtLOD0 = LOD <= 0;
		}
		// Columns of the inverse, so that row N dotted with a world offset gives its N-th mesh-space component.
		const FMatrix WorldToLocal = MeshComponent->GetComponentTransform().ToMatrixWithScale().Inverse();
		FVector4f* Rows[3] = {&WorldToLocal0, &WorldToLocal1, &WorldToLocal2};
		// The translation in M[3] is left out and w is 0, so these rows convert offsets and
		// directions, not positions.
		for (int32 N = 0; N < 3; ++N)
		{
			*Rows[N] = FVector4f(float(WorldToLocal.M[0][N]), float(WorldToLocal.M[1][N]), float(WorldToLocal.M[2][N]), 0.f);
		}
	}
	if (FleshComponent)
	{
		SolverCache = FleshComponent->SolverCache;
		const UWorld* World = FleshComponent->GetWorld();
		if (const UKavriPBDSubsystem* Subsystem = World ? World->GetSubsystem<UKavriPBDSubsystem>() : nullptr)
		{
			Solver = Subsystem->Solver;
		}
	}
}

bool FKavriPBDFleshDeformerProviderProxy::IsValid(FValidationData const& InValidationData) const
{
	// GatherDispatchData writes whole structs into the dispatch memory, so a different size there
	// would shift or overrun the writes.
	return InValidationData.ParameterStructSize == int32(sizeof(FKavriPBDFleshDeformerParameters));
}

void FKavriPBDFleshDeformerProviderProxy::AllocateResources(FRDGBuilder& GraphBuilder, FAllocationData const& InAllocationData)
{
	// Cleared first so that falling through to the dummies leaves no vertex bound.
	NumBoundVertices = 0;
	if (Solver && SolverCache.SolverSlot != -1 && SolverCache.ClusterCount != 0 && bAtLOD0 && Solver->bHasStepped)
	{
		const FKavriPBDFleshBuffers Buffers = Solver->GetFleshBuffers(GraphBuilder);
		// Sources and Views are paired by index, so both lists must keep the same order; entry 5,
		// for example, puts FleshPos into ParticlePos.
		const FRDGBufferRef Sources[] = {Buffers.BindClusters, Buffers.BindWeights, Buffers.BindRestPos, Buffers.ClusterXform, Buffers.ClusterState, Buffers.FleshPos,
			Buffers.FleshTarget, Buffers.FleshPCStart, Buffers.FleshPCList};
		bool bAllExist = true;
		for (const FRDGBufferRef Buffer : Sources)
		{
			// One missing buffer sends all nine views to the dummies, so real and dummy data are
			// never mixed.
			bAllExist = bAllExist && Buffer != nullptr;
		}
		if (bAllExist)
		{
			FRDGBufferSRVRef* Views[] = {&BindClusters, &BindWeights, &BindRestPos, &ClusterXform, &ClusterState, &ParticlePos, &ParticleTarget, &ParticleClusterStart,
				&ParticleClusterList};
			for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Views)); ++Index)
			{
				*Views[Index] = GraphBuilder.CreateSRV(Sources[Index]);
			}
			// The shader must not be told of more bound vertices than the mesh has: 500 records
			// against 300 vertices gives 300.
			NumBoundVertices = uint32(FMath::Clamp<int64>(SolverCache.BindCount, 0, NumVertices));
			return;
		}
	}
	// Shader parameters need a valid view even when nothing is bound. The strides follow the
	// element types, 16 bytes for four components and 4 for one, and the clear gives the render
	// graph a write before the first read.
	FRDGBufferRef DummyU4 = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(16, 1), TEXT("KavriPBD.DeformerDummyU4"));
	FRDGBufferRef DummyF4 = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(16, 1), TEXT("KavriPBD.DeformerDummyF4"));
	FRDGBufferRef DummyU1 = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(4, 1), TEXT("KavriPBD.DeformerDummyU1"));
	for (const FRDGBufferRef Dummy : {DummyU4, DummyF4, DummyU1})
	{
		AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(Dummy), 0);
	}
	BindClusters = GraphBuilder.CreateSRV(DummyU4);
	BindWeights = BindRestPos = ClusterXform = ClusterState = ParticlePos = ParticleTarget = GraphBuilder.CreateSRV(DummyF4);
	ParticleClusterStart = ParticleClusterList = GraphBuilder.CreateSRV(DummyU1);
}

FKavriPBDFleshDeformerParameters FKavriPBDFleshDeformerProviderProxy::GetParameters() const
{
	FKavriPBDFleshDeformerParameters Parameters;
	Parameters.NumVertices = NumVertices;
	Parameters.NumBoundVertices = NumBoundVertices;
	Parameters.ClusterStart = uint32(SolverCache.ClusterStart);
	Parameters.BindStart = uint32(SolverCache.BindStart);
	Parameters.ParticleStart = uint32(SolverCache.ParticleStart);
	Parameters.BindMode = uint32(SolverCache.bBindToParticles);
	Parameters.WorldToLocal0 = WorldToLocal0;
	Parameters.WorldToLocal1 = WorldToLocal1;
	Parameters.WorldToLocal2 = WorldToLocal2;
	Parameters.BindClusters = BindClusters;
	Parameters.BindWeights = BindWeights;
	Parameters.BindRestPos = BindRestPos;
	Parameters.ClusterXform = ClusterXform;
	Parameters.ClusterState = ClusterState;
	Parameters.ParticlePos = ParticlePos;
	Parameters.ParticleTarget = ParticleTarget;
	Parameters.ParticleClusterStart = ParticleClusterStart;
	Parameters.ParticleClusterList = ParticleClusterList;
	return Parameters;
}

// The invocations all receive the same block, so nothing in it may depend on the invocation index.
void FKavriPBDFleshDeformerProviderProxy::GatherDispatchData(FDispatchData const& InDispatchData)
{
	const FKavriPBDFleshDeformerParameters Parameters = GetParameters();
	for (int32 Invocation = 0; Invocation < InDispatchData.NumInvocations; ++Invocation)
	{
		*InDispatchData.GetParameters<FKavriPBDFleshDeformerParameters>(Invocation) = Parameters;
	}
}

void UKavriPBDFleshDeformerDataProvider::Initialize(const UComputeDataInterface* InDataInterface, UObject* InBinding, uint64 InInputMask, uint64 InOutputMask)
{
	USkeletalMeshComponent* Mesh = Cast<USkeletalMeshComponent>(InBinding);
	SkinnedMesh = Mesh;
	// Cleared before the search so that a new binding without a match does not keep the earlier
	// component.
	FleshComponent = nullptr;
	AActor* Owner = Mesh ? Mesh->GetOwner() : nullptr;
	if (!Owner)
	{
		return;
	}
	TArray<UKavriPBDFleshComponent*> Candidates;
	Owner->GetComponents(Candidates);
	// An explicit link to this mesh component wins over a shared mesh asset, so this pass must
	// finish before the asset comparison starts. Within a pass the first match is taken.
	for (UKavriPBDFleshComponent* Candidate : Candidates)
	{
		if (Candidate->GetSkeletalMeshComponent() == Mesh)
		{
			FleshComponent = Candidate;
			return;
		}
	}
	// A soft reference that is not loaded resolves to null here (the search never loads), so a
	// mesh component without a mesh matches no asset.
	const USkeletalMesh* MeshAsset = Mesh->GetSkinnedAsset();
	for (UKavriPBDFleshComponent* Candidate : Candidates)
	{
		if (MeshAsset && Candidate->FleshAsset && Candidate->FleshAsset->SkeletalMesh.Get() == MeshAsset)
		{
			FleshComponent = Candidate;
			return;
		}
	}
}

FComputeDataProviderRenderProxy* UKavriPBDFleshDeformerDataProvider::GetRenderProxy()
{
	return new FKavriPBDFleshDeformerProviderProxy(SkinnedMesh.Get(), FleshComponent.Get());
}
