#pragma once

#include "CoreMinimal.h"
#include "ComputeDataProvider.h"
#include "Deformer/KavriPBDFleshDeformerDataInterface.h"
#include "Flesh/KavriPBDFleshComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "KavriPBDFleshDeformerDataProvider.generated.h"

class FKavriPBDGpuSolver;
class USkeletalMeshComponent;

// One frame's flesh data for one mesh: captured on the game thread (the solver reference, the flesh
// component's solver cache, the rendered level's vertex count and the world-to-mesh rows), then
// on the render thread bound to the solver's flesh buffers in the dispatch's graph, or to
// one-element zeroed placeholders when the component has no flesh data there (no component, not
// registered, no clusters, a level other than the first, a solver that has not stepped).
// Destroyed on the render thread, which releases the solver reference.
class FKavriPBDFleshDeformerProviderProxy : public FComputeDataProviderRenderProxy
{
public:
	FKavriPBDFleshDeformerProviderProxy() = default;
	// Game thread; either component may be null.
	FKavriPBDFleshDeformerProviderProxy(const USkeletalMeshComponent* MeshComponent, const UKavriPBDFleshComponent* FleshComponent);

	bool IsValid(FValidationData const& InValidationData) const override;
	void AllocateResources(FRDGBuilder& GraphBuilder, FAllocationData const& InAllocationData) override;
	void GatherDispatchData(FDispatchData const& InDispatchData) override;

	// The parameters every invocation gets, as GatherDispatchData writes them.
	FKavriPBDFleshDeformerParameters GetParameters() const;

	TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Solver;
	FKavriPBDFleshSolverCache SolverCache;
	uint32 NumVertices = 0;
	bool bAtLOD0 = false;
	FVector4f WorldToLocal0 = FVector4f(1.f, 0.f, 0.f, 0.f);
	FVector4f WorldToLocal1 = FVector4f(0.f, 1.f, 0.f, 0.f);
	FVector4f WorldToLocal2 = FVector4f(0.f, 0.f, 1.f, 0.f);
	FRDGBufferSRVRef BindClusters = nullptr;
	FRDGBufferSRVRef BindWeights = nullptr;
	FRDGBufferSRVRef BindRestPos = nullptr;
	FRDGBufferSRVRef ClusterXform = nullptr;
	FRDGBufferSRVRef ClusterState = nullptr;
	FRDGBufferSRVRef ParticlePos = nullptr;
	FRDGBufferSRVRef ParticleTarget = nullptr;
	FRDGBufferSRVRef ParticleClusterStart = nullptr;
	FRDGBufferSRVRef ParticleClusterList = nullptr;
	uint32 NumBoundVertices = 0;
};

// Binds the flesh deformer interface to one skeletal mesh component: finds the owner's flesh
// component driving that mesh and makes a proxy of both each frame. Holds both weakly, so the
// components may go first (the proxy then captures what is left). Game thread.
UCLASS(EditInlineNew)
class UKavriPBDFleshDeformerDataProvider : public UComputeDataProvider
{
	GENERATED_BODY()

public:
	// Takes the binding as the mesh component when it is a skeletal mesh component. The flesh
	// component is the owner's first whose skeletal mesh component is this one, else the first
	// whose (loaded) asset's mesh is this component's mesh, else none.
	void Initialize(const UComputeDataInterface* InDataInterface, UObject* InBinding, uint64 InInputMask, uint64 InOutputMask) override;
	FComputeDataProviderRenderProxy* GetRenderProxy() override;

	TWeakObjectPtr<USkeletalMeshComponent> SkinnedMesh;
	TWeakObjectPtr<UKavriPBDFleshComponent> FleshComponent;
};
