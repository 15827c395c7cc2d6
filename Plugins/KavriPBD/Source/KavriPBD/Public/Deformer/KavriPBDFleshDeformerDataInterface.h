#pragma once

#include "CoreMinimal.h"
#include "MeshDeformerDataInterface.h"
#include "RenderGraphResources.h"
#include "KavriPBDFleshDeformerDataInterface.generated.h"

// The parameters of one deformer dispatch, in the template file's declaration order. The four
// indices of a bind record are local to the character (-1 for an empty entry): the shader adds
// ParticleStart or ClusterStart to them, and BindStart to the vertex index.
struct FKavriPBDFleshDeformerParameters
{
	// Vertices of the mesh's rendered level of detail.
	uint32 NumVertices = 0;
	// Vertices with flesh bindings: min(BindCount, NumVertices); 0 when not bound.
	uint32 NumBoundVertices = 0;
	uint32 ClusterStart = 0;
	uint32 BindStart = 0;
	uint32 ParticleStart = 0;
	// 1: the binds name particles; 0: they name clusters.
	uint32 BindMode = 0;
	// Rows of the world-to-mesh rotation and scale (w 0).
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
};

// Gives a deformer graph, per vertex of a skeletal mesh, the offset the flesh simulation moves it
// by and a blend weight:
//
//   pin "NumVertices" = "ReadNumVertices"()               -> uint   (a single value)
//   pin "FleshDelta"  = "ReadFleshDelta"(uint vertex)     -> float3 (per "Vertex", mesh space)
//   pin "FleshWeight" = "ReadFleshWeight"(uint vertex)    -> float  (per "Vertex", 0 to 1)
//
// The graph adds Delta × Weight (or blends by Weight) to the skinned vertex. Vertices without
// flesh data read 0 and 0, so the mesh shows its skinned shape. The HLSL is the template file
// "/Plugin/KavriPBD/Private/KavriPBDFleshDeformerDataInterface.ush"; KavriPBD::EvaluateFleshDeformation
// computes the same on the CPU. Its provider, UKavriPBDFleshDeformerDataProvider, binds the mesh
// component's flesh component. Game thread; every answer is fixed.
UCLASS(Const)
class UKavriPBDFleshDeformerDataInterface : public UMeshDeformerDataInterface
{
	GENERATED_BODY()

public:
	static constexpr const TCHAR* TemplateFilePath = TEXT("/Plugin/KavriPBD/Private/KavriPBDFleshDeformerDataInterface.ush");

	FString GetDisplayName() const override;
	TArray<FMeshDeformerPinDefinition> GetPinDefinitions() const override;
	TCHAR const* GetClassName() const override;
	void GetSupportedInputs(TArray<FShaderFunctionDefinition>& OutFunctions) const override;
	void GetShaderParameters(TCHAR const* UID, FShaderParametersMetadataBuilder& InOutBuilder) const override;
	TCHAR const* GetShaderVirtualPath() const override;
	void GetShaderHash(FString& InOutKey) const override;
	void GetHLSL(FString& OutHLSL, FString const& InDataInterfaceName) const override;
	UComputeDataProvider* CreateDataProvider() const override;
};
