/*
 * Checks the path that carries flesh deformation from the simulation to a mesh's compute kernel:
 * the interface's shader declarations, the provider's choice of flesh component, the proxy's
 * capture, and the buffers bound at dispatch. A captured proxy is a snapshot of the mesh's level
 * of detail and transform and of the flesh component's solver ranges, so each change to a
 * component needs a new capture before it shows. Dispatch then binds either the solver's buffers
 * or one-element zeroed placeholders, and the tests tell the two apart by buffer name. Where
 * buffer contents matter, KavriPBD::EvaluateFleshDeformation runs on the CPU against the very
 * parameters the kernel would get. The order is the same throughout: change game state, capture,
 * flush the render thread, dispatch, execute, then read.
 */
#include "ComputeGraphDriver.h"
#include "Deformer/KavriPBDFleshDeformation.h"
#include "Deformer/KavriPBDFleshDeformerDataInterface.h"
#include "Deformer/KavriPBDFleshDeformerDataProvider.h"
#include "KavriPBDWorldTestFixture.h"
#include "RenderGraphBufferView.h"
#include "RenderGraphUtils.h"
#include "RenderingThread.h"
#include "RHICommandList.h"
#include "ShaderCore.h"
#include "ShaderSourceFile.h"
#include "Solver/KavriPBDGpuSolver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	// Entry n here, in SolverBufferNames and in GetViews must describe the same parameter. The
	// suffix follows the element type: U4 for the cluster indices, F4 for the six float4 buffers,
	// U1 for the two uint lists at the end.
	const TCHAR* const PlaceholderNames[9] = {TEXT("KavriPBD.DeformerDummyU4"), TEXT("KavriPBD.DeformerDummyF4"), TEXT("KavriPBD.DeformerDummyF4"),
		TEXT("KavriPBD.DeformerDummyF4"), TEXT("KavriPBD.DeformerDummyF4"), TEXT("KavriPBD.DeformerDummyF4"), TEXT("KavriPBD.DeformerDummyF4"),
		TEXT("KavriPBD.DeformerDummyU1"), TEXT("KavriPBD.DeformerDummyU1")};
	// In the order of GetViews, which puts the cluster buffers before the particle ones.
	const TCHAR* const SolverBufferNames[9] = {TEXT("KavriPBD.BindClusters"), TEXT("KavriPBD.BindWeights"), TEXT("KavriPBD.BindRestPos"), TEXT("KavriPBD.ClusterXform"),
		TEXT("KavriPBD.ClusterState"), TEXT("KavriPBD.FleshPos"), TEXT("KavriPBD.FleshTarget"), TEXT("KavriPBD.FleshPCStart"), TEXT("KavriPBD.FleshPCList")};

	// Lists the views in one fixed order so that they can be compared with the name tables by
	// index. A view added to the parameters has to be added here and to both tables, and the array
	// size of 9 changed with them.
	TArray<FRDGBufferSRVRef> GetViews(const FKavriPBDFleshDeformerParameters& P)
	{
		return {P.BindClusters, P.BindWeights, P.BindRestPos, P.ClusterXform, P.ClusterState, P.ParticlePos, P.ParticleTarget, P.ParticleClusterStart, P.ParticleClusterList};
	}

	// Taking the table as a reference to an array of exactly 9 makes a table of another length a
	// compile error instead of a read past its end.
	void ExpectBufferNames(const FKavriPBDFleshDeformerParameters& P, const TCHAR* const (&Expected)[9], const char* What)
	{
		const TArray<FRDGBufferSRVRef> Views = GetViews(P);
		for (int32 Index = 0; Index < 9; ++Index)
		{
			// Stops before the name is read through a null view or buffer. A fatal assertion only
			// leaves this helper, so the calling test goes on after it.
			ASSERT_TRUE(Views[Index] && Views[Index]->Buffer) << What << " view " << Index;
			EXPECT_EQ(Views[Index]->Buffer->Name, FString(Expected[Index])) << What << " view " << Index;
		}
	}

	// Compares each component by itself, so a failure shows which axis is off. The default
	// tolerance leaves room for float rounding in the transform and offset arithmetic.
	void ExpectNear(const FVector3f& Actual, const FVector3f& Expected, const char* What, const float Tolerance = 1e-4f)
	{
		EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << What;
		EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << What;
		EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance) << What;
	}

	// Adds to the world fixture a data interface shared by the whole test and a way to run one
	// frame of the compute framework without a real deformer graph.
	class FKavriPBDFleshDeformerTest : public FKavriPBDWorldTest
	{
	protected:
		void SetUp() override
		{
			// The base goes first here and last in TearDown, so the world exists for as long as
			// anything made on top of it.
			FKavriPBDWorldTest::SetUp();
			// A global switch, not a member: it stays on for later tests unless TearDown clears
			// it.
			GRDGCheckBufferBounds = true;
			DataInterface = NewObject<UKavriPBDFleshDeformerDataInterface>();
			// The fixture is no UObject, so its raw pointer does not keep the interface from
			// garbage collection. The root set does, until TearDown removes it.
			DataInterface->AddToRoot();
		}
		void TearDown() override
		{
			DataInterface->RemoveFromRoot();
			// Lets queued render commands finish while the bounds check is still on and the world
			// still exists.
			FlushRenderingCommands();
			GRDGCheckBufferBounds = false;
			FKavriPBDWorldTest::TearDown();
		}

		// A character whose mesh has two levels of detail of 8 and 5 vertices and a flesh asset of
		// 8 particles in clusters of four, one bind per particle.
		FCharacter MakeFleshCharacter(const EKavriPBDFleshBindMode BindMode = EKavriPBDFleshBindMode::Particles)
		{
			// The mesh's 8 vertices at the first level equal the 8 binds, so in particle mode
			// vertex n follows the character's own particle n. The second level has 5, so a count
			// taken from the wrong level shows at once.
			USkeletalMesh* Mesh = MakeMesh();
			Mesh->LODVertexCounts = {8, 5};
			UKavriPBDFleshAsset* Asset = MakeFleshAsset(Mesh, 8);
			// Set before MakeCharacter hands the asset to a component, so that whatever reads the
			// mode from then on sees this value.
			Asset->BakedBindMode = BindMode;
			return MakeCharacter(FVector(0.0), Mesh, Asset);
		}

		// One frame of the framework: a proxy captured now, then allocation and gathering for
		// NumInvocations in a fresh graph, which runs; Check sees the parameters before the graph goes.
		template<typename CheckType>
		void RunFrame(FComputeGraphDriver& Driver, CheckType&& Check, const int32 NumInvocations = 1)
		{
			// Declared before the graph builder and so destroyed after it: the proxy outlives the
			// graph that was filled from it.
			TUniquePtr<FComputeDataProviderRenderProxy> Proxy = Driver.CaptureProxy();
			ASSERT_NE(Proxy, nullptr);
			// Render commands queued by the capture or by an earlier Tick must have run before the
			// dispatch looks at the solver's state.
			FlushRenderingCommands();
			FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
			TArray<FKavriPBDFleshDeformerParameters> Parameters;
			// One parameter struct is filled per invocation. A refused dispatch ends the frame
			// here and Check does not run, which fails the test instead of passing it with no
			// checks made.
			ASSERT_TRUE(Driver.Dispatch(GraphBuilder, *Proxy, NumInvocations, Parameters));
			GraphBuilder.Execute();
			ASSERT_EQ(Parameters.Num(), NumInvocations);
			// The views in Parameters point into this graph, so Check must not keep them. The cast
			// relies on the driver having been made from the flesh data interface.
			Check(static_cast<FKavriPBDFleshDeformerProviderProxy&>(*Proxy), Parameters);
		}

		UKavriPBDFleshDeformerDataInterface* DataInterface = nullptr;
	};
}

TEST_F(FKavriPBDFleshDeformerTest, TheInterfaceGivesItsFixedAnswers)
{
	EXPECT_EQ(DataInterface->GetDisplayName(), TEXT("Kavri PBD Flesh"));
	EXPECT_EQ(FString(DataInterface->GetClassName()), TEXT("KavriPBDFlesh"));
	EXPECT_EQ(FString(DataInterface->GetShaderVirtualPath()), TEXT("/Plugin/KavriPBD/Private/KavriPBDFleshDeformerDataInterface.ush"));
	EXPECT_TRUE(UKavriPBDFleshDeformerDataInterface::StaticClass()->HasAnyClassFlags(CLASS_Const));
	EXPECT_TRUE(UKavriPBDFleshDeformerDataProvider::StaticClass()->HasAnyClassFlags(CLASS_EditInlineNew));

	// Each pin gives its name, the function that reads it, its domain and the function that counts
	// that domain. NumVertices is a single value and has no domain; the other two are read per
	// Vertex and sized by ReadNumVertices.
	const TArray<FMeshDeformerPinDefinition> Expected = {
		{FName(TEXT("NumVertices")), TEXT("ReadNumVertices"), NAME_None, FString()},
		{FName(TEXT("FleshDelta")), TEXT("ReadFleshDelta"), FName(TEXT("Vertex")), TEXT("ReadNumVertices")},
		{FName(TEXT("FleshWeight")), TEXT("ReadFleshWeight"), FName(TEXT("Vertex")), TEXT("ReadNumVertices")},
	};
	EXPECT_EQ(DataInterface->GetPinDefinitions(), Expected);

	TArray<FShaderFunctionDefinition> Inputs;
	DataInterface->GetSupportedInputs(Inputs);
	ASSERT_EQ(Inputs.Num(), 3);
	// Parameter is null for a function that takes no argument.
	struct FExpectedFunction
	{
		const TCHAR* Name;
		const TCHAR* Result;
		const TCHAR* Parameter;
	};
	const FExpectedFunction Functions[] = {{TEXT("ReadNumVertices"), TEXT("uint"), nullptr}, {TEXT("ReadFleshDelta"), TEXT("float3"), TEXT("uint")},
		{TEXT("ReadFleshWeight"), TEXT("float"), TEXT("uint")}};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		const FShaderFunctionDefinition& Function = Inputs[Index];
		EXPECT_EQ(Function.Name, Functions[Index].Name);
		ASSERT_TRUE(Function.bHasReturnType) << Index;
		// The return type is stored as the first entry of ParamTypes. ReadFleshDelta therefore has
		// 2 entries, float3 then uint, while ReadNumVertices has only its uint result.
		ASSERT_EQ(Function.ParamTypes.Num(), Functions[Index].Parameter ? 2 : 1) << Index;
		EXPECT_EQ(Function.ParamTypes[0].ToString(), Functions[Index].Result);
		if (Functions[Index].Parameter)
		{
			EXPECT_EQ(Function.ParamTypes[1].ToString(), Functions[Index].Parameter);
		}
	}
	TArray<FShaderFunctionDefinition> Outputs;
	DataInterface->GetSupportedOutputs(Outputs);
	EXPECT_TRUE(Outputs.IsEmpty());

	FShaderParametersMetadataBuilder Builder;
	DataInterface->GetShaderParameters(TEXT("DI_Flesh7"), Builder);
	ASSERT_EQ(Builder.NestedStructs.Num(), 1);
	EXPECT_EQ(Builder.NestedStructs[0].Name, TEXT("DI_Flesh7"));
	// The nested struct has to span the whole C++ parameter struct, since dispatch fills structs
	// of that type.
	EXPECT_EQ(Builder.NestedStructs[0].Size, uint32(sizeof(FKavriPBDFleshDeformerParameters)));

	UComputeDataProvider* Provider = DataInterface->CreateDataProvider();
	ASSERT_NE(Provider, nullptr);
	EXPECT_EQ(Provider->GetClass(), UKavriPBDFleshDeformerDataProvider::StaticClass());
}

TEST_F(FKavriPBDFleshDeformerTest, TheHlslIsTheTemplateFormattedWithTheInstanceName)
{
	// The mapping table belongs to the process, not to the test, so the entry may already be there
	// when this runs.
	if (!AllShaderSourceDirectoryMappings().Contains(TEXT("/Plugin/KavriPBD")))
	{
		AddShaderSourceDirectoryMapping(TEXT("/Plugin/KavriPBD"), TEXT(KAVRIPBD_SHADER_DIR));
	}
	FString Template;
	ASSERT_TRUE(LoadShaderSourceFile(DataInterface->GetShaderVirtualPath(), SP_PCD3D_SM5, &Template));
	// Without the token in the raw template, the check below that none is left would prove
	// nothing.
	ASSERT_TRUE(Template.Contains(TEXT("{DataInterfaceName}")));

	FString Hlsl = TEXT("// before\n");
	DataInterface->GetHLSL(Hlsl, TEXT("DI_Flesh7"));
	EXPECT_TRUE(Hlsl.StartsWith(TEXT("// before\n"))) << "appended to what the caller has";
	EXPECT_FALSE(Hlsl.Contains(TEXT("{DataInterfaceName}")));
	// The instance name is a suffix on functions but a prefix on parameters. This keeps the
	// declarations of two instances in one kernel apart.
	for (const TCHAR* Declared : {TEXT("uint ReadNumVertices_DI_Flesh7()"), TEXT("float3 ReadFleshDelta_DI_Flesh7(uint VertexIndex)"),
			 TEXT("float ReadFleshWeight_DI_Flesh7(uint VertexIndex)"), TEXT("uint DI_Flesh7_NumBoundVertices;"), TEXT("StructuredBuffer<uint> DI_Flesh7_ParticleClusterList;")})
	{
		EXPECT_TRUE(Hlsl.Contains(Declared)) << TCHAR_TO_UTF8(Declared);
	}
	// The 10 is the length of the "// before" line with its newline. What remains must be as long
	// as the template after replacement, so nothing else was added or lost.
	EXPECT_EQ(Hlsl.Len() - 10, Template.Replace(TEXT("{DataInterfaceName}"), TEXT("DI_Flesh7"), ESearchCase::CaseSensitive).Len());

	// The hash is appended as well: the kernel's own key text in front of it has to survive.
	FString Key = TEXT("Kernel:");
	DataInterface->GetShaderHash(Key);
	EXPECT_EQ(Key, TEXT("Kernel:") + GetShaderFileHash(DataInterface->GetShaderVirtualPath(), SP_PCD3D_SM5).ToString());
	EXPECT_NE(GetShaderFileHash(DataInterface->GetShaderVirtualPath(), SP_PCD3D_SM5), FSHAHash()) << "the file was found";
}

TEST_F(FKavriPBDFleshDeformerTest, AProxyStartsFromTheDefaults)
{
	// Nothing captured, and a capture of neither component.
	for (const FKavriPBDFleshDeformerProviderProxy& Proxy : {FKavriPBDFleshDeformerProviderProxy(), FKavriPBDFleshDeformerProviderProxy(nullptr, nullptr)})
	{
		EXPECT_EQ(Proxy.Solver, nullptr);
		// A slot of -1 means no registration with the solver. Zero could not serve for that, as it
		// can be a real slot.
		EXPECT_EQ(Proxy.SolverCache.SolverSlot, -1);
		for (const int32 Value : {Proxy.SolverCache.ParticleStart, Proxy.SolverCache.ParticleCount, Proxy.SolverCache.ClusterStart, Proxy.SolverCache.ClusterCount,
				 Proxy.SolverCache.BindStart, Proxy.SolverCache.BindCount, Proxy.SolverCache.bBindToParticles})
		{
			EXPECT_EQ(Value, 0);
		}
		EXPECT_EQ(Proxy.NumVertices, 0u);
		EXPECT_FALSE(Proxy.bAtLOD0);
		EXPECT_EQ(Proxy.WorldToLocal0, FVector4f(1.f, 0.f, 0.f, 0.f));
		EXPECT_EQ(Proxy.WorldToLocal1, FVector4f(0.f, 1.f, 0.f, 0.f));
		EXPECT_EQ(Proxy.WorldToLocal2, FVector4f(0.f, 0.f, 1.f, 0.f));
		// The views stay null until a dispatch allocates them, so parameters taken straight from a
		// fresh proxy are not ready to bind.
		const FKavriPBDFleshDeformerParameters Parameters = Proxy.GetParameters();
		for (const FRDGBufferSRVRef View : GetViews(Parameters))
		{
			EXPECT_EQ(View, nullptr);
		}
		EXPECT_EQ(Proxy.NumBoundVertices, 0u);
	}
	FComputeDataProviderRenderProxy::FValidationData Validation;
	Validation.NumInvocations = 1;
	// Too small and too large are both refused: the size must match exactly, because the kernel's
	// parameter memory is written as an array of this struct.
	for (const int32 Size : {0, int32(sizeof(FKavriPBDFleshDeformerParameters)) - 4, int32(sizeof(FKavriPBDFleshDeformerParameters)) + 16})
	{
		Validation.ParameterStructSize = Size;
		EXPECT_FALSE(FKavriPBDFleshDeformerProviderProxy().IsValid(Validation)) << Size;
	}
	Validation.ParameterStructSize = int32(sizeof(FKavriPBDFleshDeformerParameters));
	EXPECT_TRUE(FKavriPBDFleshDeformerProviderProxy().IsValid(Validation));
}

TEST_F(FKavriPBDFleshDeformerTest, TheProviderFindsTheFleshComponentDrivingItsMesh)
{
	USkeletalMesh* MeshAsset = MakeMesh();
	USkeletalMesh* OtherAsset = MakeMesh();
	AActor* Actor = World->SpawnActor<AActor>();
	USkeletalMeshComponent* Body = NewObject<USkeletalMeshComponent>(Actor, TEXT("Body"));
	Body->SetSkeletalMeshAsset(MeshAsset);
	Actor->SetRootComponent(Body);
	Body->RegisterComponent();
	USkeletalMeshComponent* Head = NewObject<USkeletalMeshComponent>(Actor, TEXT("Head"));
	Head->SetSkeletalMeshAsset(OtherAsset);
	Head->RegisterComponent();
	// Has no mesh asset, for the case where null could be taken to match null.
	USkeletalMeshComponent* Bare = NewObject<USkeletalMeshComponent>(Actor, TEXT("Bare"));
	Bare->RegisterComponent();

	// By asset only: it names the head, but its asset is the body's mesh.
	UKavriPBDFleshComponent* ByAsset = NewObject<UKavriPBDFleshComponent>(Actor);
	ByAsset->SkeletalMeshComponentName = TEXT("Head");
	ByAsset->FleshAsset = MakeFleshAsset(MeshAsset);
	ByAsset->RegisterComponent();
	// Named for the head, with an asset whose mesh is not loaded.
	UKavriPBDFleshComponent* Named = NewObject<UKavriPBDFleshComponent>(Actor);
	Named->SkeletalMeshComponentName = TEXT("Head");
	// This asset's mesh is null. Matching it against Bare's missing mesh would bind a component
	// that has nothing to do with Bare.
	Named->FleshAsset = NewObject<UKavriPBDFleshAsset>();
	Named->RegisterComponent();

	struct FCase
	{
		// A plain UObject, so that bindings of the wrong class and null can go through the same
		// loop.
		UObject* Binding;
		USkeletalMeshComponent* Mesh;
		UKavriPBDFleshComponent* Flesh;
		const char* What;
	};
	// ByAsset and Named both name the head, and the one created first wins. Nothing names the body
	// yet, so there the search falls back to comparing the asset's mesh.
	const FCase Cases[] = {
		{Body, Body, ByAsset, "the body: only through the asset's mesh"},
		{Head, Head, ByAsset, "the head: the first whose mesh component it is"},
		{Bare, Bare, nullptr, "a mesh component without a mesh matches no unloaded asset"},
		{ByAsset, nullptr, nullptr, "a binding that is no mesh component"},
		{nullptr, nullptr, nullptr, "no binding"},
	};
	for (const FCase& Case : Cases)
	{
		FComputeGraphDriver Driver(DataInterface, Case.Binding);
		const UKavriPBDFleshDeformerDataProvider* Provider = Cast<UKavriPBDFleshDeformerDataProvider>(Driver.GetProvider());
		ASSERT_NE(Provider, nullptr);
		EXPECT_EQ(Provider->SkinnedMesh.Get(), Case.Mesh) << Case.What;
		EXPECT_EQ(Provider->FleshComponent.Get(), Case.Flesh) << Case.What;
	}

	// A component naming the body beats the earlier one found through its asset.
	UKavriPBDFleshComponent* Direct = NewObject<UKavriPBDFleshComponent>(Actor);
	// Created last and without an asset, yet it must win. The search by mesh component therefore
	// has to go through all flesh components before any match by asset counts.
	Direct->SkeletalMeshComponentName = TEXT("Body");
	Direct->RegisterComponent();
	{
		FComputeGraphDriver Driver(DataInterface, Body);
		EXPECT_EQ(Cast<UKavriPBDFleshDeformerDataProvider>(Driver.GetProvider())->FleshComponent.Get(), Direct);
	}

	// A mesh whose actor has no flesh component.
	FCharacter Plain = MakeCharacter(FVector(0.0), MakeMesh());
	FComputeGraphDriver Driver(DataInterface, Plain.Mesh);
	EXPECT_EQ(Cast<UKavriPBDFleshDeformerDataProvider>(Driver.GetProvider())->FleshComponent.Get(), nullptr);
}

TEST_F(FKavriPBDFleshDeformerTest, TheCaptureTakesTheRenderedLevelAndTheWorldToMeshRows)
{
	FCharacter Character = MakeFleshCharacter();
	USkeletalMesh* Mesh = Character.Mesh->GetSkeletalMeshAsset();
	struct FCase
	{
		TArray<int32> Counts;
		int32 PredictedLOD;
		uint32 NumVertices;
		bool bAtLOD0;
	};
	// The predicted level is clamped to the levels that exist: with two levels, 4 becomes 1 and
	// gives 5 vertices, and -2 becomes 0 and gives 8. With no levels there are no vertices, and
	// bAtLOD0 is false even though the predicted level is 0.
	const FCase Cases[] = {
		{{8, 5}, 0, 8u, true},
		{{8, 5}, 1, 5u, false},
		{{8, 5}, 4, 5u, false},
		{{8, 5}, -2, 8u, true},
		{{}, 0, 0u, false},
	};
	for (const FCase& Case : Cases)
	{
		Mesh->LODVertexCounts = Case.Counts;
		Character.Mesh->PredictedLODLevel = Case.PredictedLOD;
		const FKavriPBDFleshDeformerProviderProxy Proxy(Character.Mesh, nullptr);
		EXPECT_EQ(Proxy.NumVertices, Case.NumVertices) << Case.PredictedLOD;
		EXPECT_EQ(Proxy.bAtLOD0, Case.bAtLOD0) << Case.PredictedLOD;
	}

	// Rotated, scaled and moved: the rows turn a world offset into the mesh's own.
	const FTransform Transform(FRotator(30.0, 45.0, -10.0), FVector(100.0, -50.0, 7.0), FVector(2.0, 0.5, 1.5));
	Character.Mesh->SetWorldTransform(Transform);
	const FKavriPBDFleshDeformerProviderProxy Moved(Character.Mesh, nullptr);
	for (const FVector& Offset : {FVector(1.0, 0.0, 0.0), FVector(0.0, 0.0, 1.0), FVector(3.0, -2.0, 0.5)})
	{
		// InverseTransformVector leaves out the translation, as is right for an offset. The rows
		// must do the same, hence the zero W checked below.
		const FVector3f Local = FVector3f(Transform.InverseTransformVector(Offset));
		const FVector3f D(Offset);
		const FVector3f Rows(FVector3f::DotProduct(FVector3f(Moved.WorldToLocal0), D), FVector3f::DotProduct(FVector3f(Moved.WorldToLocal1), D),
			FVector3f::DotProduct(FVector3f(Moved.WorldToLocal2), D));
		ExpectNear(Rows, Local, "mesh-space offset");
	}
	for (const FVector4f& Row : {Moved.WorldToLocal0, Moved.WorldToLocal1, Moved.WorldToLocal2})
	{
		EXPECT_EQ(Row.W, 0.f);
	}

	// A collapsed transform has no inverse: the identity rows.
	Character.Mesh->SetWorldTransform(FTransform(FRotator(0.0), FVector(5.0), FVector(0.0)));
	const FKavriPBDFleshDeformerProviderProxy Collapsed(Character.Mesh, nullptr);
	EXPECT_EQ(Collapsed.WorldToLocal0, FVector4f(1.f, 0.f, 0.f, 0.f));
	EXPECT_EQ(Collapsed.WorldToLocal1, FVector4f(0.f, 1.f, 0.f, 0.f));
	EXPECT_EQ(Collapsed.WorldToLocal2, FVector4f(0.f, 0.f, 1.f, 0.f));

	// Without a mesh asset: no vertices and the identity rows, whatever the transform.
	Character.Mesh->SetWorldTransform(Transform);
	Character.Mesh->SetSkeletalMeshAsset(nullptr);
	const FKavriPBDFleshDeformerProviderProxy NoAsset(Character.Mesh, nullptr);
	EXPECT_EQ(NoAsset.NumVertices, 0u);
	EXPECT_EQ(NoAsset.WorldToLocal0, FVector4f(1.f, 0.f, 0.f, 0.f));
}

TEST_F(FKavriPBDFleshDeformerTest, TheCaptureCopiesTheSolverCacheAndTheWorldsSolver)
{
	// Made first so that B's ranges start past A's 8 particles and 2 clusters of four:
	// ParticleStart 8 and ClusterStart 2, as checked below.
	FCharacter A = MakeFleshCharacter();
	FCharacter B = MakeFleshCharacter(EKavriPBDFleshBindMode::Clusters);
	Gather();
	const FKavriPBDFleshSolverCache& Cache = B.Flesh->SolverCache;
	ASSERT_NE(Cache.SolverSlot, -1);
	const FKavriPBDFleshDeformerProviderProxy Proxy(B.Mesh, B.Flesh);
	// Compares the whole struct, so a field added to the cache later is covered without a change
	// here.
	EXPECT_EQ(std::memcmp(&Proxy.SolverCache, &Cache, sizeof(Cache)), 0);
	EXPECT_EQ(Proxy.SolverCache.ParticleStart, 8);
	EXPECT_EQ(Proxy.SolverCache.ClusterStart, 2);
	EXPECT_EQ(Proxy.SolverCache.bBindToParticles, 0);
	EXPECT_EQ(Proxy.Solver, Subsystem->Solver);

	// Unregistered: slot -1; a flesh component in a world without the subsystem: no solver.
	A.Flesh->UnregisterComponent();
	EXPECT_EQ(FKavriPBDFleshDeformerProviderProxy(A.Mesh, A.Flesh).SolverCache.SolverSlot, -1);
	UKavriPBDFleshComponent* Loose = NewObject<UKavriPBDFleshComponent>();
	EXPECT_EQ(FKavriPBDFleshDeformerProviderProxy(nullptr, Loose).Solver, nullptr);
}

TEST_F(FKavriPBDFleshDeformerTest, WithoutFleshDataTheDispatchBindsZeroedPlaceholders)
{
	FCharacter Character = MakeFleshCharacter();
	FCharacter Plain = MakeCharacter(FVector(0.0), MakeMesh());
	Plain.Mesh->GetSkeletalMeshAsset()->LODVertexCounts = {8};

	// Runs one frame for the binding and expects the complete placeholder state. The callers
	// differ only in the reason why there is no flesh data.
	const auto ExpectPlaceholders = [&](UObject* Binding, const char* What)
	{
		FComputeGraphDriver Driver(DataInterface, Binding);
		RunFrame(Driver, [&](FKavriPBDFleshDeformerProviderProxy& Proxy, const TArray<FKavriPBDFleshDeformerParameters>& Parameters)
		{
			const FKavriPBDFleshDeformerParameters& P = Parameters[0];
			EXPECT_EQ(Proxy.NumBoundVertices, 0u) << What;
			EXPECT_EQ(P.NumBoundVertices, 0u) << What;
			ExpectBufferNames(P, PlaceholderNames, What);
			// Structured buffers carry their stride, so a placeholder needs the element size the
			// shader declares: 16 bytes for the four-component types, 4 for uint.
			EXPECT_EQ(P.BindClusters->Buffer->Desc.BytesPerElement, 16u);
			EXPECT_EQ(P.ParticleClusterList->Buffer->Desc.BytesPerElement, 4u);
			for (const FRDGBufferSRVRef View : GetViews(P))
			{
				EXPECT_EQ(View->Buffer->Desc.NumElements, 1u) << What;
			}
			EXPECT_EQ(TRDGBufferView<FVector4f>(P.ParticlePos).Load(0), FVector4f(0.f, 0.f, 0.f, 0.f)) << What;
			// Zeros name cluster or particle 0 and do not mark an entry as empty. The zero weights
			// and the bound count of 0 are what keep the result at zero.
			EXPECT_EQ(TRDGBufferView<FUintVector4>(P.BindClusters).Load(0), FUintVector4(0u, 0u, 0u, 0u)) << What;
			EXPECT_EQ(TRDGBufferView<uint32>(P.ParticleClusterStart).Load(0), 0u) << What;
			// Evaluates at least vertex 0, even for a mesh that reports no vertices.
			for (uint32 Vertex = 0; Vertex < FMath::Max(P.NumVertices, 1u); ++Vertex)
			{
				const FKavriPBDFleshVertexDeformation Deformation = KavriPBD::EvaluateFleshDeformation(P, Vertex);
				EXPECT_EQ(Deformation.Delta, FVector3f(0.f, 0.f, 0.f)) << What;
				EXPECT_EQ(Deformation.Weight, 0.f) << What;
			}
		});
	};

	// Registered but before the solver's first step.
	Gather();
	// Shows that the component is registered, so the missing first step is the only reason left
	// for the placeholders.
	ASSERT_NE(Character.Flesh->SolverCache.SolverSlot, -1);
	ASSERT_FALSE(Subsystem->Solver->bHasStepped);
	ExpectPlaceholders(Character.Mesh, "before the first step");

	Subsystem->Tick(1.f);
	// The step runs through the render thread, so bHasStepped is read only after the flush.
	FlushRenderingCommands();
	ASSERT_TRUE(Subsystem->Solver->bHasStepped);
	ExpectPlaceholders(Plain.Mesh, "an actor without a flesh component");

	Character.Mesh->PredictedLODLevel = 1;
	ExpectPlaceholders(Character.Mesh, "the second level of detail");
	Character.Mesh->PredictedLODLevel = 0;

	// A copy, not a reference, because the cache itself is edited below. It is put back before
	// each new change so that every case has a single cause.
	const FKavriPBDFleshSolverCache Saved = Character.Flesh->SolverCache;
	Character.Flesh->SolverCache.ClusterCount = 0;
	ExpectPlaceholders(Character.Mesh, "no clusters");
	Character.Flesh->SolverCache = Saved;
	Character.Flesh->SolverCache.SolverSlot = -1;
	ExpectPlaceholders(Character.Mesh, "not registered with the solver");
	Character.Flesh->SolverCache = Saved;
}

TEST_F(FKavriPBDFleshDeformerTest, AfterAStepTheDispatchBindsTheSolversFleshBuffers)
{
	// A first character, so that the second's ranges do not start at 0.
	MakeFleshCharacter();
	FCharacter Character = MakeFleshCharacter();
	Subsystem->Tick(1.f);
	FlushRenderingCommands();
	ASSERT_TRUE(Subsystem->Solver->bHasStepped);
	const FKavriPBDFleshSolverCache& Cache = Character.Flesh->SolverCache;
	ASSERT_EQ(Cache.BindCount, 8);
	// Every particle off its target by its own amount, so that a wrong index shows.
	{
		FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
		const FKavriPBDFleshBuffers Buffers = Subsystem->Solver->GetFleshBuffers(GraphBuilder);
		TArray<FVector4f> Positions;
		for (int32 Particle = 0; Particle < Buffers.NumFleshParticles; ++Particle)
		{
			Positions.Add(FVector4f(float(Particle), 2.f * float(Particle), -float(Particle), 0.f));
		}
		// Overwrites the positions of both characters from particle 0 on. Particle 8, the second
		// character's first, goes to (8, 16, -8), while the targets stay as the step left them.
		GraphBuilder.QueueBufferUpload(Buffers.FleshPos, Positions.GetData(), uint64(Positions.Num()) * sizeof(FVector4f));
		GraphBuilder.Execute();
	}

	// BindCount 8 against 8, 5 and 20 vertices at the first level.
	USkeletalMesh* Mesh = Character.Mesh->GetSkeletalMeshAsset();
	// The bound count is the smaller of binds and vertices: 8 gives 8, 5 gives 5 and leaves three
	// binds unused, and 20 gives 8, so vertices 8 to 19 stay undeformed.
	for (const int32 Vertices : {8, 5, 20})
	{
		Mesh->LODVertexCounts = {Vertices, 3};
		FComputeGraphDriver Driver(DataInterface, Character.Mesh);
		// Runs three invocations, so that the parameters of each can be compared with the first.
		RunFrame(Driver, [&](FKavriPBDFleshDeformerProviderProxy& Proxy, const TArray<FKavriPBDFleshDeformerParameters>& Parameters)
		{
			const uint32 Bound = uint32(FMath::Min(Cache.BindCount, Vertices));
			EXPECT_EQ(Proxy.NumBoundVertices, Bound);
			for (const FKavriPBDFleshDeformerParameters& P : Parameters)
			{
				EXPECT_EQ(P.NumVertices, uint32(Vertices));
				EXPECT_EQ(P.NumBoundVertices, Bound);
				EXPECT_EQ(P.ClusterStart, uint32(Cache.ClusterStart));
				EXPECT_EQ(P.BindStart, uint32(Cache.BindStart));
				EXPECT_EQ(P.ParticleStart, uint32(Cache.ParticleStart));
				EXPECT_EQ(P.BindMode, 1u);
				ExpectBufferNames(P, SolverBufferNames, "bound");
				// Equal bytes include equal view pointers: the views are made once per dispatch
				// and shared, not once per invocation.
				EXPECT_EQ(std::memcmp(&P, &Parameters[0], sizeof(P)), 0) << "every invocation the same";
			}
			// Each vertex follows its particle, the second character's eight from ParticleStart 8.
			const FKavriPBDFleshDeformerParameters& P = Parameters[0];
			const TRDGBufferView<FVector4f> Pos(P.ParticlePos);
			const TRDGBufferView<FVector4f> Target(P.ParticleTarget);
			float Largest = 0.f;
			for (uint32 Vertex = 0; Vertex < uint32(Vertices); ++Vertex)
			{
				const FKavriPBDFleshVertexDeformation Deformation = KavriPBD::EvaluateFleshDeformation(P, Vertex);
				// Past the bound count there is no bind to read, so delta and weight must be
				// exactly zero, not just close to it.
				if (Vertex >= Bound)
				{
					EXPECT_EQ(Deformation.Weight, 0.f) << Vertex;
					EXPECT_EQ(Deformation.Delta, FVector3f(0.f, 0.f, 0.f)) << Vertex;
					continue;
				}
				const uint32 Particle = P.ParticleStart + Vertex;
				// The expected offset is read from the bound buffers themselves, so the test need
				// not know where the step put the targets. It also needs no turn into mesh space
				// as long as the mesh stands unrotated and unscaled.
				const FVector4f Offset = Pos.Load(Particle) - Target.Load(Particle);
				ExpectNear(Deformation.Delta, FVector3f(Offset.X, Offset.Y, Offset.Z), "particle offset");
				EXPECT_EQ(Deformation.Weight, 1.f) << Vertex;
				Largest = FMath::Max(Largest, Deformation.Delta.Size());
			}
			// Guards against an empty success: if the upload had not arrived and all offsets were
			// zero, the comparisons above would still hold.
			EXPECT_GT(Largest, 1e-3f);
		}, 3);
	}

	// The mesh switches to its second level: the next frame binds nothing.
	Character.Mesh->PredictedLODLevel = 1;
	// Capture happens inside RunFrame, after the level was changed, so this frame sees level 1
	// although the solver still has valid data for the character.
	FComputeGraphDriver Driver(DataInterface, Character.Mesh);
	RunFrame(Driver, [&](FKavriPBDFleshDeformerProviderProxy& Proxy, const TArray<FKavriPBDFleshDeformerParameters>& Parameters)
	{
		EXPECT_EQ(Parameters[0].NumBoundVertices, 0u);
		ExpectBufferNames(Parameters[0], PlaceholderNames, "second level");
	});
}

TEST_F(FKavriPBDFleshDeformerTest, AProxyThatRefusesTheKernelWritesNothingAndReleasesTheSolver)
{
	FCharacter Character = MakeFleshCharacter();
	Subsystem->Tick(1.f);
	FlushRenderingCommands();
	FComputeGraphDriver Driver(DataInterface, Character.Mesh);
	TUniquePtr<FComputeDataProviderRenderProxy> Proxy = Driver.CaptureProxy();
	// A weak pointer observes the solver without owning it, so it can tell when the last owner
	// lets go.
	const TWeakPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Weak = Subsystem->Solver;
	EXPECT_EQ(static_cast<FKavriPBDFleshDeformerProviderProxy&>(*Proxy).Solver, Subsystem->Solver);

	FComputeDataProviderRenderProxy::FValidationData Validation;
	Validation.NumInvocations = 1;
	Validation.ParameterStructSize = 4;
	EXPECT_FALSE(Proxy->IsValid(Validation));

	// Takes away the subsystem's own reference. The flush then lets any queued render command
	// finish that might still hold one, which leaves the proxy as the only owner.
	Subsystem->Deinitialize();
	FlushRenderingCommands();
	EXPECT_TRUE(Weak.IsValid()) << "the proxy still holds it";
	Proxy.Reset();
	EXPECT_FALSE(Weak.IsValid()) << "destroying the proxy releases the solver";
}
