// The Nanite material selection: the render subsystem's use of it, the pass it adds per view (skipped without Nanite targets, when
// disabled, or without a compiled shader), its dispatch over the shading mask, the shading-bin
// table it fills from the scene's pipelines, the registry's frame lists, the surface types of an
// empty chunk set, and the debug legend of "voxel.MegaMaterial.DebugMode".

#include "Render/VoxelRootedTestObjects.h"
#include "Delegates/Delegate.h"
#include "Engine/Engine.h"
#include "HAL/IConsoleManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceConstant.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "MaterialShared.h"
#include "Misc/App.h"
#include "Objects/VoxelMaterialRef.h"
#include "PrimitiveUniformShaderParameters.h"
#include "Query/QueryTestFixture.h"
#include "Render/VoxelMaterialSelectionCS.h"
#include "Render/VoxelMegaMaterial.h"
#include "Render/VoxelMegaMaterialGeneratedData.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Render/VoxelNaniteMaterialSelection.h"
#include "Render/VoxelNaniteMaterialSelectionRegistry.h"
#include "Render/VoxelRenderSubsystem.h"
#include "RenderingThread.h"
#include "RHIGlobals.h"
#include "RenderGraphBuilder.h"
#include "SceneInterface.h"
#include "SceneView.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "UObject/Package.h"
#include "Startup/VoxelConsoleVariableHelper.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "TestGameThread.h"
#include "UObject/UObjectGlobals.h"
#include "World/VoxelWorldTestEngine.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
	// Bit 1 of a material's packed shader flags, so the value 2. The cases below expect a
	// selection shader for this bit and for bit 49, and none for bit 2 or bit 3.
	constexpr uint64 VoxelMaterialFlag = uint64(1) << 1;
	// What the table holds for a render index that no pipeline gives a bin.
	constexpr uint32 NoBin = FVoxelMaterialSelectionParameters::NoShadingBin;

	// One view of a scene, with the Nanite targets the renderer registers in its graph.
	struct FTestFrame
	{
		// Members are built in declaration order and destroyed in reverse. Family is built from
		// the address of Scene, so Scene has to stay above it and outlives it.
		FSceneInterface Scene{nullptr};
		FSceneViewFamily Family{&Scene};
		FSceneView View;
		FRDGBuilder GraphBuilder{FRHICommandListExecutor::GetImmediateCommandList()};

		// Each flag leaves out one target. RenderMaterialSelection is handed only the builder and
		// the view, so the names given here are how it can tell the targets apart; they have to
		// match the renderer's exactly.
		explicit FTestFrame(const FIntPoint Extent = FIntPoint(64, 32), const bool bVisBuffer = true, const bool bShadingMask = true, const bool bClusters = true)
		{
			// View and family are linked both ways. A copy of the view keeps this pointer, so it
			// still leads to the same scene.
			View.Family = &Family;
			// The level at which the selection shader compiles. A test that needs another one sets
			// it on the view before it adds the pass.
			View.FeatureLevel = ERHIFeatureLevel::SM6;
			Family.Views.Add(&View);
			if (bVisBuffer)
			{
				GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Extent, PF_R32G32_UINT), TEXT("Nanite.VisBuffer64"));
			}
			if (bShadingMask)
			{
				GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Extent, PF_R32_UINT), TEXT("Nanite.ShadingMask"));
			}
			if (bClusters)
			{
				GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateByteAddressDesc(64), TEXT("Nanite.VisibleClustersSWHW"));
			}
		}

		// The selection passes, after running the graph.
		TArray<const FRDGPass*> Execute()
		{
			GraphBuilder.Execute();
			TArray<const FRDGPass*> Result;
			for (const TUniquePtr<FRDGPass>& Pass : GraphBuilder.GetPasses())
			{
				if (Pass->Name.Name == TEXT("VoxelNaniteMaterialSelection"))
				{
					// The graph builder keeps ownership of its passes, so the returned pointers
					// are valid only while this frame lives.
					Result.Add(Pass.Get());
				}
			}
			return Result;
		}
	};

	// Gives the tests materials and updates without a render subsystem: a test fills a binding's
	// pending update by hand, adds the pass to a FTestFrame, runs the graph and reads the recorded
	// dispatch.
	class VoxelNaniteMaterialSelectionTest : public testing::Test
	{
	protected:
		FVoxelRootedTestObjects Objects;
		IConsoleVariable* DisableVariable = nullptr;

		template <typename T>
		T* New()
		{
			return Objects.New<T>();
		}

		void SetUp() override
		{
			DisableVariable = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.MegaMaterial.DisableMaterialSelection"));
			ASSERT_TRUE(DisableVariable);
		}
		void TearDown() override
		{
			// The console variable is shared by the whole process, so a value left on by one case
			// would make later tests add no pass.
			DisableVariable->Set(false);
			Objects.Release();
		}

		// A selection material instance whose base carries the given shader flags.
		TSharedRef<FVoxelMaterialRef> MakeSelectionMaterial(const uint64 Flags = VoxelMaterialFlag)
		{
			UMaterial* Parent = New<UMaterial>();
			// The flags go on the parent, since the instance made from it carries none of its own
			// here. Whether a selection shader exists is decided by these bits.
			Parent->MaterialShaderParameters.PackedFlags = Flags;
			return FVoxelMaterialRef::Make(UMaterialInstanceDynamic::Create(Parent, nullptr));
		}

		// Puts an update straight into the binding, where a tick of the selection would otherwise
		// bring it through the render thread. A call replaces an update that no pass has taken
		// yet. SelectionMaterial may be null, which the tests use for the case without a material.
		static void SetUpdate(FVoxelNaniteMaterialBinding& Binding, const TSharedPtr<FVoxelMaterialRef>& SelectionMaterial, TArray<FVoxelSurfaceType> SurfaceTypes, const int32 WorldId = 0x2F66ED03,
			const FTransform& LocalToWorld = FTransform::Identity)
		{
			const TSharedRef<FVoxelNaniteMaterialSelectionUpdate> Update = MakeShared<FVoxelNaniteMaterialSelectionUpdate>();
			Update->SelectionMaterial = SelectionMaterial;
			Update->SurfaceTypes = MoveTemp(SurfaceTypes);
			Update->WorldId = WorldId;
			Update->LocalToWorld = LocalToWorld;
			Binding.PendingUpdate = Update;
		}

		// Null unless the pass recorded exactly one dispatch, so callers assert the result before
		// they read the table. The pointer leads into the pass and lives no longer than the frame.
		static const FVoxelMaterialSelectionParameters* GetTable(const FRDGPass& Pass)
		{
			return Pass.Dispatches.Num() == 1 ? Pass.Dispatches[0].FindParameters<FVoxelMaterialSelectionParameters>(TEXT("MaterialSelectionParameters")) : nullptr;
		}
	};
}

TEST_F(VoxelNaniteMaterialSelectionTest, DispatchesEightByEightGroupsOverTheShadingMask)
{
	struct FCase
	{
		FIntPoint Extent;
		FIntVector Groups;
	};
	// The group count is the extent divided by 8, rounded up on each axis. 1920 / 8 = 240 and 1080
	// / 8 = 135 come out even; one pixel more on each axis needs 241 and 136, as rounding down
	// would leave the last column and row without a group. A 9 pixel width needs 2 groups.
	const FCase Cases[] = {
		{{1920, 1080}, {240, 135, 1}},
		{{1921, 1081}, {241, 136, 1}},
		{{8, 8}, {1, 1, 1}},
		{{9, 1}, {2, 1, 1}},
	};
	const TSharedRef<FVoxelNaniteMaterialBinding> Binding = FVoxelNaniteMaterialBinding::Create(FVoxelMegaMaterialProxy::GetDefault());
	const TSharedRef<FVoxelMaterialRef> Selection = MakeSelectionMaterial();
	// The scale of 2 is there so that a matrix built without scale fails the comparison below;
	// with a scale of 1 both would be equal.
	const FTransform LocalToWorld(FQuat::Identity, FVector(100.0, -200.0, 300.0), FVector(2.0));
	for (const FCase& Case : Cases)
	{
		// One binding serves all the cases, and the pass takes its update, so each case sets a new
		// one. The id differs from SetUpdate's default, which shows that the table's UniqueId
		// comes from the update.
		SetUpdate(*Binding, Selection, {FVoxelSurfaceType()}, 0x2F66ED05, LocalToWorld);
		FTestFrame Frame(Case.Extent);
		Binding->RenderMaterialSelection(Frame.GraphBuilder, Frame.View);
		const TArray<const FRDGPass*> Passes = Frame.Execute();
		ASSERT_EQ(Passes.Num(), 1) << Case.Extent.X;
		ASSERT_EQ(Passes[0]->Dispatches.Num(), 1) << Case.Extent.X;
		const FRHIDispatchRecord& Dispatch = Passes[0]->Dispatches[0];
		// The extent's width in the failure text tells the cases apart, as no two share it.
		EXPECT_EQ(Dispatch.GroupCount, Case.Groups) << Case.Extent.X;
		// The count is recorded twice, on the dispatch and on the pass, and both have to agree
		// with the case.
		EXPECT_EQ(Passes[0]->GroupCount, Case.Groups) << Case.Extent.X;
		EXPECT_EQ(Dispatch.ShaderName, TEXT("FVoxelMaterialSelectionCS"));
		EXPECT_EQ(Dispatch.PermutationId, 0);

		const FVoxelMaterialSelectionParameters* Table = GetTable(*Passes[0]);
		ASSERT_TRUE(Table);
		EXPECT_EQ(Table->UniqueId, 0x2F66ED05u);
		EXPECT_TRUE(Table->VisBuffer64 && Table->VisBuffer64->Name == TEXT("Nanite.VisBuffer64"));
		EXPECT_TRUE(Table->ShadingMask && Table->ShadingMask->Texture && Table->ShadingMask->Texture->Name == TEXT("Nanite.ShadingMask"));

		// The world's transform, with its scale, as the primitive the material reads.
		const FPrimitiveUniformShaderParameters* Primitive = Dispatch.FindParameters<FPrimitiveUniformShaderParameters>(TEXT("Primitive"));
		ASSERT_TRUE(Primitive);
		EXPECT_TRUE(Primitive->LocalToWorld.Equals(LocalToWorld.ToMatrixWithScale()));
		// The previous transform equals the current one even in the first case, when the binding
		// has taken no earlier update.
		EXPECT_TRUE(Primitive->PreviousLocalToWorld.Equals(LocalToWorld.ToMatrixWithScale()));
		// The actor's position is the plain translation: the scale of 2 must not turn 100 into
		// 200.
		EXPECT_TRUE(Primitive->ActorWorldPosition.Equals(FVector(100.0, -200.0, 300.0)));

		const FVoxelNaniteMaterialSelectionPassParameters* PassParameters = Passes[0]->GetParameters<FVoxelNaniteMaterialSelectionPassParameters>();
		ASSERT_TRUE(PassParameters);
		// Of these four the frame registers only the visible clusters. The pass has to bind
		// something for the others as well, even though the graph holds no target of their names.
		EXPECT_TRUE(PassParameters->ClusterPageData && PassParameters->VisibleClustersSWHW && PassParameters->AssemblyTransforms && PassParameters->SceneUniformBuffer);
	}
}

TEST_F(VoxelNaniteMaterialSelectionTest, AddsNoPassWhenDisabledOrWithoutNaniteTargets)
{
	struct FCase
	{
		const char* Name;
		bool bVisBuffer;
		bool bShadingMask;
		bool bClusters;
		bool bDisabled;
		bool bNoSurfaceTypes;
	};
	// Each case after the first differs from it in a single flag, so a failure points at one
	// condition.
	const FCase Cases[] = {
		{"all there", true, true, true, false, false},
		{"disabled", true, true, true, true, false},
		{"no visibility buffer", false, true, true, false, false},
		{"no shading mask", true, false, true, false, false},
		{"no visible clusters", true, true, false, false, false},
		{"no update yet", true, true, true, false, true},
	};
	const TSharedRef<FVoxelMaterialRef> Selection = MakeSelectionMaterial();
	for (const FCase& Case : Cases)
	{
		// A binding keeps its surface types after a pass, so reusing one would let the last case
		// draw with the types of an earlier one. A new binding really has had no update.
		const TSharedRef<FVoxelNaniteMaterialBinding> Binding = FVoxelNaniteMaterialBinding::Create(FVoxelMegaMaterialProxy::GetDefault());
		if (!Case.bNoSurfaceTypes)
		{
			SetUpdate(*Binding, Selection, {FVoxelSurfaceType()});
		}
		// Set in every case, not only the disabled one, so that the value does not carry over to
		// the next. It has to come before RenderMaterialSelection, which decides whether to add a
		// pass.
		DisableVariable->Set(Case.bDisabled);
		FTestFrame Frame(FIntPoint(16, 16), Case.bVisBuffer, Case.bShadingMask, Case.bClusters);
		Binding->RenderMaterialSelection(Frame.GraphBuilder, Frame.View);
		const bool bExpectPass = Case.bVisBuffer && Case.bShadingMask && Case.bClusters && !Case.bDisabled && !Case.bNoSurfaceTypes;
		EXPECT_EQ(Frame.Execute().Num(), bExpectPass ? 1 : 0) << Case.Name;
		// The update is taken even when the pass is skipped: the next frame does not take it again.
		EXPECT_FALSE(Binding->PendingUpdate) << Case.Name;
	}
}

// Targets and surface types are there in these cases, so the pass is always added; without a
// shader it just records no dispatch. That differs from the skipped passes of the test above,
// where the graph gets no pass at all.
TEST_F(VoxelNaniteMaterialSelectionTest, DispatchesNothingWithoutACompiledSelectionShader)
{
	struct FCase
	{
		const char* Name;
		uint64 Flags;
		ERHIFeatureLevel::Type FeatureLevel;
		bool bPending;
		bool bNoMaterial;
		bool bExpectDispatch;
	};
	// Either voxel flag is enough for a shader, but only on an SM6 view with a material whose
	// shaders are ready. The rows after the first two each break one of these conditions.
	const FCase Cases[] = {
		{"voxel material on SM6", VoxelMaterialFlag, ERHIFeatureLevel::SM6, false, false, true},
		{"the other voxel flag", uint64(1) << 49, ERHIFeatureLevel::SM6, false, false, true},
		{"not a voxel material", uint64(1) << 2, ERHIFeatureLevel::SM6, false, false, false},
		{"SM5 view", VoxelMaterialFlag, ERHIFeatureLevel::SM5, false, false, false},
		{"shaders still compiling: default material", VoxelMaterialFlag, ERHIFeatureLevel::SM6, true, false, false},
		{"no selection material", VoxelMaterialFlag, ERHIFeatureLevel::SM6, false, true, false},
	};
	for (const FCase& Case : Cases)
	{
		const TSharedRef<FVoxelNaniteMaterialBinding> Binding = FVoxelNaniteMaterialBinding::Create(FVoxelMegaMaterialProxy::GetDefault());
		const TSharedRef<FVoxelMaterialRef> Selection = MakeSelectionMaterial(Case.Flags);
		// GetBaseMaterial gives the parent as const, hence the cast. The parent is made anew for
		// each case, so the pending flag does not reach the next one.
		const_cast<UMaterialInterface*>(Selection->GetMaterial()->GetBaseMaterial())->bShaderMapPending = Case.bPending;
		SetUpdate(*Binding, Case.bNoMaterial ? TSharedPtr<FVoxelMaterialRef>() : Selection.ToSharedPtr(), {FVoxelSurfaceType()});
		FTestFrame Frame;
		// Overrides the SM6 level of the frame's constructor, and has to happen before the pass is
		// added.
		Frame.View.FeatureLevel = Case.FeatureLevel;
		Binding->RenderMaterialSelection(Frame.GraphBuilder, Frame.View);
		const TArray<const FRDGPass*> Passes = Frame.Execute();
		// An assertion, because the next line reads the first pass and the array would be empty if
		// none was added.
		ASSERT_EQ(Passes.Num(), 1) << Case.Name;
		EXPECT_EQ(Passes[0]->Dispatches.Num(), Case.bExpectDispatch ? 1 : 0) << Case.Name;
	}
}

TEST_F(VoxelNaniteMaterialSelectionTest, MapsEachSurfaceTypesRenderIndexToTheShadingBinOfItsMaterial)
{
	UVoxelSurfaceTypeAsset* Grass = New<UVoxelSurfaceTypeAsset>();
	UVoxelSurfaceTypeAsset* Rock = New<UVoxelSurfaceTypeAsset>();
	UVoxelSurfaceTypeAsset* Snow = New<UVoxelSurfaceTypeAsset>();
	UVoxelSurfaceTypeAsset* Sand = New<UVoxelSurfaceTypeAsset>();
	UVoxelSurfaceTypeAsset* Unlisted = New<UVoxelSurfaceTypeAsset>();
	UVoxelMegaMaterialGeneratedData* Data = New<UVoxelMegaMaterialGeneratedData>();
	// Enters the index in both maps: one ties it to the surface type, the other to the generated
	// material. The binding makes its instances from the second, so an index has to be in both to
	// lead from a type to a bin.
	const auto AddIndex = [&](const uint8 Index, UVoxelSurfaceTypeAsset* SurfaceType)
	{
		FVoxelMegaMaterialSurfaceInfo Info;
		Info.SurfaceType = SurfaceType;
		Data->IndexToSurfaceInfo.Add(FVoxelMaterialRenderIndex(Index), Info);
		FVoxelMegaMaterialMaterialGeneratedMaterial Generated;
		Generated.Instance = New<UMaterialInstanceConstant>();
		Data->IndexToGeneratedMaterial.Add(FVoxelMaterialRenderIndex(Index), Generated);
	};
	// Snow's index is Grass's plus 128: a table written without the bound would overwrite Grass.
	AddIndex(2, Grass);
	AddIndex(3, Rock);
	// The table is a uint4[32] in the shader, 32 * 4 = 128 entries, so its indices run from 0 to
	// 127 and 130 lies outside.
	AddIndex(130, Snow);
	AddIndex(7, Sand);
	UVoxelMegaMaterial* MegaMaterial = New<UVoxelMegaMaterial>();
	MegaMaterial->SetGeneratedData(Data);
	const TSharedRef<const FVoxelMegaMaterialProxy> Proxy = MegaMaterial->GetProxy();
	// Makes sure the proxy really hands out an index past the end of the table; otherwise the
	// bound would not be tested at all.
	ASSERT_EQ(Proxy->GetRenderIndex(FVoxelSurfaceType(Snow)), 130);

	const TSharedRef<FVoxelNaniteMaterialBinding> Binding = FVoxelNaniteMaterialBinding::Create(Proxy);
	ASSERT_TRUE(Binding->DefaultMaterial && Binding->DefaultMaterial->GetMaterial());
	for (const uint8 Index : {2, 3, 7, 130})
	{
		const TSharedPtr<FVoxelMaterialRef>* Instance = Binding->IndexToMaterial.Find(Index);
		ASSERT_TRUE(Instance && *Instance) << int32(Index);
		const UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>((*Instance)->GetMaterial());
		ASSERT_TRUE(Dynamic) << int32(Index);
		// The binding holds its own dynamic instance, whose parent is the generated material, and
		// not the generated material itself. Its render proxy is therefore the binding's own, and
		// that proxy is what the scene's pipelines are matched by below.
		EXPECT_EQ(Dynamic->GetParent(), Data->IndexToGeneratedMaterial.Find(FVoxelMaterialRenderIndex(Index))->Instance.Get()) << int32(Index);
	}
	const auto ProxyOf = [&](const uint8 Index)
	{
		// Find's result is read without a check, so only the indices asserted in the loop above,
		// 2, 3, 7 and 130, may be passed.
		return (*Binding->IndexToMaterial.Find(Index))->GetMaterial()->GetRenderProxy();
	};

	FTestFrame Frame;
	FNaniteShadingPipelines& Pipelines = Frame.Scene.GetNaniteShadingPipelines(ENaniteMeshPass::BasePass);
	// The pipelines have to be in the scene before the graph runs, as the table is filled from
	// them. Bin 11 belongs to the default material and so to render index 0.
	Pipelines.Add(Binding->DefaultMaterial->GetMaterial()->GetRenderProxy(), 11);
	Pipelines.Add(ProxyOf(2), 20);
	// A later pipeline of the same material replaces the earlier bin.
	Pipelines.Add(ProxyOf(2), 21);
	// No longer drawn by the scene: gives no bin.
	Pipelines.RemoveFromSet(Pipelines.Add(ProxyOf(3), 30));
	// This bin must appear nowhere in the table. Wrapped around, 130 - 128 = 2 would put 40 in
	// place of Grass's 21.
	Pipelines.Add(ProxyOf(130), 40);
	// Another pass's pipelines are not the base pass's.
	Frame.Scene.GetNaniteShadingPipelines(ENaniteMeshPass::LumenCardCapture).Add(ProxyOf(7), 70);

	// Unsorted and without 0: the pass sorts and adds it. Raw 1 and an unlisted type use index 0.
	SetUpdate(*Binding, MakeSelectionMaterial(), {FVoxelSurfaceType(Snow), FVoxelSurfaceType(Grass), FVoxelSurfaceType::FromRawValue(1),
		FVoxelSurfaceType(Rock), FVoxelSurfaceType(Unlisted), FVoxelSurfaceType(Sand)});
	Binding->RenderMaterialSelection(Frame.GraphBuilder, Frame.View);
	const TArray<const FRDGPass*> Passes = Frame.Execute();
	ASSERT_EQ(Passes.Num(), 1);
	const FVoxelMaterialSelectionParameters* Table = GetTable(*Passes[0]);
	ASSERT_TRUE(Table);

	for (int32 Index = 0; Index < FVoxelMaterialSelectionParameters::NumRenderIndices; Index++)
	{
		// Index 0 gets the default material's 11 and index 2 the later bin 21. Index 3 has no bin
		// because its pipeline left the set, and index 7 because its pipeline belongs to another
		// mesh pass. All other entries must hold NoBin too, not a leftover zero, which would read
		// as bin 0.
		const uint32 Expected = Index == 0 ? 11 : Index == 2 ? 21 : NoBin;
		EXPECT_EQ(Table->GetShadingBin(Index), Expected) << Index;
	}

	EXPECT_EQ(Binding->SurfaceTypes[0], FVoxelSurfaceType());
	for (int32 Index = 1; Index < Binding->SurfaceTypes.Num(); Index++)
	{
		// Strictly less, so the list is checked for duplicates as well as for order.
		EXPECT_LT(Binding->SurfaceTypes[Index - 1], Binding->SurfaceTypes[Index]);
	}
	// Six types were passed in and the default one was added: 6 + 1 = 7. Raw 1 and the unlisted
	// type stay in the list although both draw with index 0; sharing a render index does not merge
	// them.
	EXPECT_EQ(Binding->SurfaceTypes.Num(), 7);
}

TEST_F(VoxelNaniteMaterialSelectionTest, TheRegistryRunsLiveBindingsEachFrameAndDropsReleasedOnes)
{
	// The registry is shared by the whole process and other tests may have live bindings in it, so
	// the counts below are relative to Before.
	FVoxelNaniteMaterialSelectionRegistry& Registry = FVoxelNaniteMaterialSelectionRegistry::Get();
	// Bindings other tests released are dropped by the first frame.
	Registry.BeginFrame();
	Registry.EndFrame();
	const int32 Before = Registry.NumRegistered_Debug();

	// Making the selection is enough to register its binding; there is no separate call.
	TSharedPtr<FVoxelNaniteMaterialSelection> Selection = MakeShared<FVoxelNaniteMaterialSelection>(FVoxelMegaMaterialProxy::GetDefault());
	EXPECT_EQ(Registry.NumRegistered_Debug(), Before + 1);
	SetUpdate(*Selection->Binding, MakeSelectionMaterial(), {FVoxelSurfaceType()});

	Registry.BeginFrame();
	EXPECT_EQ(Registry.NumFrameBindings_RenderThread(), Before + 1);
	{
		// Once per view: two views get a pass each.
		FTestFrame Frame;
		// The copy still points to the same family, so both views belong to one scene and their
		// passes go into one graph.
		FSceneView Other = Frame.View;
		Registry.ExtensionCallback9(Frame.GraphBuilder, Frame.View, true);
		Registry.ExtensionCallback9(Frame.GraphBuilder, Other, true);
		// The first call takes the pending update, so the second pass has to work from what the
		// binding kept of it.
		EXPECT_EQ(Frame.Execute().Num(), 2);
	}

	// Released during the frame: the frame list keeps it until the frame ends.
	const TWeakPtr<FVoxelNaniteMaterialBinding> Weak = Selection->Binding;
	// Drops the selection and with it the reference it held to the binding. Weak does not keep the
	// binding alive, so it shows who else does.
	Selection.Reset();
	EXPECT_TRUE(Weak.IsValid());
	Registry.EndFrame();
	// The frame list held the last strong reference, and ending the frame let it go.
	EXPECT_FALSE(Weak.IsValid());
	// The binding is gone but its entry is still counted: the registry's own list does not own
	// bindings, and it drops dead entries only when the next frame begins.
	EXPECT_EQ(Registry.NumRegistered_Debug(), Before + 1);
	Registry.BeginFrame();
	EXPECT_EQ(Registry.NumRegistered_Debug(), Before);
	EXPECT_EQ(Registry.NumFrameBindings_RenderThread(), Before);
	Registry.EndFrame();
	// Zero and not Before: the frame list is emptied at the end of a frame, while live bindings
	// stay registered.
	EXPECT_EQ(Registry.NumFrameBindings_RenderThread(), 0);
}

TEST_F(VoxelNaniteMaterialSelectionTest, AnEmptyChunkSetStillSelectsTheDefaultMaterial)
{
	FVoxelNaniteMaterialSelection Selection(FVoxelMegaMaterialProxy::GetDefault());
	// The default type is there before any chunk set was given, and the empty set below must not
	// remove it.
	EXPECT_EQ(Selection.GetSurfaceTypes(), TArray<FVoxelSurfaceType>({FVoxelSurfaceType()}));
	Selection.SetChunkMeshes({});
	EXPECT_EQ(Selection.GetSurfaceTypes(), TArray<FVoxelSurfaceType>({FVoxelSurfaceType()}));
	EXPECT_EQ(Selection.GetChunkSet().Num(), 0);

	// Render index 0 still maps to the default material's bin.
	FTestFrame Frame;
	Frame.Scene.GetNaniteShadingPipelines(ENaniteMeshPass::BasePass).Add(Selection.Binding->DefaultMaterial->GetMaterial()->GetRenderProxy(), 5);
	// Feeds the binding the selection's own list, so the default type alone has to be enough to
	// fill entry 0.
	SetUpdate(*Selection.Binding, MakeSelectionMaterial(), Selection.GetSurfaceTypes());
	Selection.Binding->RenderMaterialSelection(Frame.GraphBuilder, Frame.View);
	const TArray<const FRDGPass*> Passes = Frame.Execute();
	ASSERT_EQ(Passes.Num(), 1);
	const FVoxelMaterialSelectionParameters* Table = GetTable(*Passes[0]);
	ASSERT_TRUE(Table);
	EXPECT_EQ(Table->GetShadingBin(0), 5u);
}

TEST(VoxelNaniteMaterialSelectionContent, TheWorldGridMaterialIsWhatItsWriterWritesAndLoadsByName)
{
	// Checked as loaded, since the bindings of other tests may hold it already; with
	// KAVRI_WRITE_CONTENT=1 a missing one is made in memory first.
	FPackageName::RegisterMountPoint(TEXT("/Dized/"), TEXT(DIZED_CONTENT_DIR));
	// Only the variable's presence counts, not its value: KAVRI_WRITE_CONTENT=0 turns writing on
	// too.
	const bool bWrite = std::getenv("KAVRI_WRITE_CONTENT") != nullptr;
	const FString PackageName = TEXT("/Dized/Default/VoxelWorldGridMaterial");
	// An object path is the package name, a dot and the object's name, and both names are the same
	// for this asset.
	const FString ObjectPath = PackageName + TEXT(".VoxelWorldGridMaterial");
	UObject* Object = StaticLoadObject(UMaterial::StaticClass(), nullptr, *ObjectPath);
	if (!Object && bWrite)
	{
		// The object sits directly in its own package. Public lets other packages refer to it, and
		// standalone keeps it from being collected while nothing does.
		Object = NewObject<UMaterial>(CreatePackage(*PackageName), FName(TEXT("VoxelWorldGridMaterial")), RF_Public | RF_Standalone);
	}
	ASSERT_TRUE(Object) << TCHAR_TO_UTF8(*ObjectPath) << " is missing: KAVRI_WRITE_CONTENT=1 writes it";
	EXPECT_EQ(Object->GetClass(), UMaterial::StaticClass());
	EXPECT_EQ(Object->GetPathName(), ObjectPath);

	// The process id in the name keeps test processes that run at the same time out of each
	// other's directory.
	const std::filesystem::path Scratch = std::filesystem::temp_directory_path() / ("DizedGridContent_" + std::to_string(getpid()));
	std::filesystem::create_directories(Scratch);
	const FString File = FString(Scratch.string().c_str()) + TEXT("/Asset") + FPackageName::GetAssetPackageExtension();
	TArray<uint8> Written;
	// Saved to the scratch file first, so that a run without the write variable compares with the
	// content file and leaves it as it is.
	ASSERT_TRUE(UPackage::SavePackage(Object->GetOutermost(), Object, *File));
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Written, *File));
	// The bytes are in memory by now, so the directory can go before the comparison.
	std::filesystem::remove_all(Scratch);
	const FString ContentFile = FString(TEXT(DIZED_CONTENT_DIR)) + TEXT("Default/VoxelWorldGridMaterial") + FPackageName::GetAssetPackageExtension();
	if (bWrite)
	{
		// Comes before the content file is read back below, so a writing run checks what reached
		// the disk.
		ASSERT_TRUE(FFileHelper::SaveArrayToFile(Written, *ContentFile));
	}
	TArray<uint8> Committed;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Committed, *ContentFile));
	// The comparison is byte for byte, so it holds only as long as saving the same object gives
	// the same bytes each time.
	EXPECT_EQ(Committed, Written) << TCHAR_TO_UTF8(*ContentFile) << " is not what its writer writes now: KAVRI_WRITE_CONTENT=1 writes it again";
}

// Index 0 draws with an instance of the world grid material, one per binding.
TEST_F(VoxelNaniteMaterialSelectionTest, TheDefaultMaterialIsAnInstanceOfTheWorldGrid)
{
	// The plug-in's content is mounted from the project directory, which is the repository only
	// when the tests run from there.
	FPackageName::RegisterMountPoint(TEXT("/Dized/"), TEXT(DIZED_CONTENT_DIR));
	// Both bindings come from the same default proxy, so a shared instance would show up as equal
	// pointers at the end.
	const TSharedRef<FVoxelNaniteMaterialBinding> First = FVoxelNaniteMaterialBinding::Create(FVoxelMegaMaterialProxy::GetDefault());
	const TSharedRef<FVoxelNaniteMaterialBinding> Second = FVoxelNaniteMaterialBinding::Create(FVoxelMegaMaterialProxy::GetDefault());
	for (const FVoxelNaniteMaterialBinding* Binding : {&First.Get(), &Second.Get()})
	{
		ASSERT_TRUE(Binding->DefaultMaterial);
		const UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Binding->DefaultMaterial->GetMaterial());
		ASSERT_TRUE(Instance);
		ASSERT_TRUE(Instance->GetParent());
		EXPECT_EQ(Instance->GetParent()->GetPathName(), TEXT("/Dized/Default/VoxelWorldGridMaterial.VoxelWorldGridMaterial"));
	}
	// A shared instance would have one render proxy for both bindings, and the scene's pipelines
	// are looked up by that proxy.
	EXPECT_NE(First->DefaultMaterial->GetMaterial(), Second->DefaultMaterial->GetMaterial());
}

TEST_F(VoxelNaniteMaterialSelectionTest, TheShaderTypeIsRegisteredForVoxelMaterialsOnSM6)
{
	const FMaterialShaderType* Type = FMaterialShaderType::Find(TEXT("FVoxelMaterialSelectionCS"));
	ASSERT_TRUE(Type);
	EXPECT_EQ(FString(Type->SourceFilename), TEXT("/Plugin/Dized/VoxelMaterialSelectionCS.usf"));
	EXPECT_EQ(FString(Type->FunctionName), TEXT("Main"));
	EXPECT_EQ(Type->Frequency, SF_Compute);
	// With a single permutation its id is 0, which is what the dispatch test expects.
	EXPECT_EQ(Type->PermutationCount, 1);

	struct FCase
	{
		EShaderPlatform Platform;
		uint64 Flags;
		bool bCompiled;
	};
	// A permutation compiles only if the platform is SM6 and one of the two voxel flags is set.
	// The last two rows carry the right flag on platforms below SM6, and the third has an SM6
	// platform with another bit.
	const FCase Cases[] = {
		{SP_PCD3D_SM6, uint64(1) << 1, true},
		{SP_VULKAN_SM6, uint64(1) << 49, true},
		{SP_VULKAN_SM6, uint64(1) << 3, false},
		{SP_PCD3D_SM5, uint64(1) << 1, false},
		{SP_VULKAN_ES3_1_ANDROID, uint64(1) << 1, false},
	};
	for (const FCase& Case : Cases)
	{
		FMaterialShaderPermutationParameters Parameters;
		Parameters.Platform = Case.Platform;
		Parameters.MaterialParameters.PackedFlags = Case.Flags;
		EXPECT_EQ(Type->ShouldCompilePermutation(Parameters), Case.bCompiled) << int32(Case.Platform) << " " << Case.Flags;
	}

	const FShaderParametersMetadata* Layout = FShaderParametersMetadata::FindByShaderVariableName(TEXT("MaterialSelectionParameters"));
	ASSERT_TRUE(Layout);
	const TArray<FShaderParametersMetadata::FMember>& Members = Layout->GetMembers();
	// An assertion, since the loop below indexes exactly four members.
	ASSERT_EQ(Members.Num(), 4);
	// Compared by position, so changing the order of the parameters fails the test as much as
	// changing a name or type. The shading mask is the one writable member: the shader puts its
	// result there.
	const TCHAR* Expected[][2] = {
		{TEXT("RenderIndexToShadingBin"), TEXT("uint4[32]")},
		{TEXT("VisBuffer64"), TEXT("Texture2D<UlongType>")},
		{TEXT("ShadingMask"), TEXT("RWTexture2D<uint>")},
		{TEXT("UniqueId"), TEXT("uint")},
	};
	for (int32 Index = 0; Index < 4; Index++)
	{
		EXPECT_EQ(FString(Members[Index].Name), Expected[Index][0]);
		EXPECT_EQ(FString(Members[Index].ShaderType), Expected[Index][1]);
	}
}

TEST(VoxelNaniteMaterialSelectionConsoleTest, DebugModeChangesRebuildTheWorldsOnceAndShowTheirLegend)
{
	FVoxelWorldTestEngine Engine;
	IConsoleVariable* DebugMode = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.MegaMaterial.DebugMode"));
	ASSERT_TRUE(DebugMode);
	EXPECT_EQ(FString(DebugMode->GetHelp()), TEXT("1: shows the number of layers queried per pixel\n2: shows the number of neighbors queried per pixel to enable DDX/DDY\n3: shows dither bias"));

	int32 NumRefreshes = 0;
	// The lambda counts in a local variable by reference, so the handle is kept to remove it
	// before the test returns; a later refresh would otherwise write to a dead variable.
	const FDelegateHandle Handle = GVoxelOnRefreshAll.AddLambda([&] { NumRefreshes++; });
	const auto SetMode = [&](const int32 Mode)
	{
		// Setting the value and running the change callbacks are two steps; the refreshes are
		// counted after both.
		DebugMode->Set(Mode);
		FVoxelConsoleVariableHelper::CallOnChanged();
	};

	struct FLine
	{
		const TCHAR* Text;
		FLinearColor Color;
	};
	const FLine LayerLines[] = {
		{TEXT("1 layers queried"), FLinearColor(0, 1, 0)},
		{TEXT("2 layers queried"), FLinearColor(0, 1, 1)},
		{TEXT("3 layers queried"), FLinearColor(1, 1, 0)},
		{TEXT("4 layers queried"), FLinearColor(1, 0.5f, 0)},
		{TEXT("5 layers queried"), FLinearColor(1, 0, 0)},
		{TEXT("6 layers queried"), FLinearColor(1, 0, 1)},
		{TEXT("7 layers queried"), FLinearColor(0.5f, 0, 1)},
		{TEXT("8 layers queried"), FLinearColor(0, 0, 1)},
	};
	const FLine NeighborLines[] = {
		{TEXT("0 neighbors queried"), FLinearColor(0, 1, 0)},
		{TEXT("1 neighbors queried"), FLinearColor(1, 1, 0)},
		{TEXT("2 neighbors queried"), FLinearColor(1, 0, 0)},
		{TEXT("3 neighbors queried"), FLinearColor(1, 0, 1)},
	};
	const auto ExpectLegend = [&](const int32 Mode, const TConstArrayView<FLine> Lines)
	{
		TSet<uint64> Keys;
		for (int32 Index = 0; Index < Lines.Num(); Index++)
		{
			// The key is made from mode and line, so a line can be found again without knowing its
			// text, and sending it again replaces it.
			const uint64 Key = GetVoxelMegaMaterialDebugLegendKey(Mode, Index);
			Keys.Add(Key);
			const UEngine::FOnScreenMessage* Message = GEngine->FindOnScreenDebugMessage(Key);
			// Inside a lambda the assertion leaves only the lambda; the test goes on with the next
			// step.
			ASSERT_TRUE(Message) << Mode << " " << Index;
			EXPECT_EQ(Message->Message, Lines[Index].Text);
			// The conversion applies the sRGB curve, so a linear 0.5 becomes about 188 and not
			// 128. Without it the orange and violet lines would not match.
			EXPECT_EQ(Message->Color, Lines[Index].Color.ToFColor(true)) << Mode << " " << Index;
			// Two frames of display time: 0.04 s for a delta of 0.02, and 0.1 s for 0.05. The line
			// outlasts the wait for the next tick but soon fades once no tick sends it.
			EXPECT_FLOAT_EQ(Message->TimeToDisplay, float(2.0 * FApp::GetDeltaTime()));
			EXPECT_TRUE(Message->bNewerOnTop);
			EXPECT_EQ(Message->TextScale, FVector2D(1.0, 1.0));
		}
		// A set drops duplicates, so two lines with the same key would make the count smaller than
		// the number of lines.
		EXPECT_EQ(Keys.Num(), Lines.Num()) << "one key per line";
	};

	SetMode(1);
	EXPECT_EQ(NumRefreshes, 1);
	// The same value again is no change.
	SetMode(1);
	EXPECT_EQ(NumRefreshes, 1);

	// Set before the tick, because the tick takes the lines' display time from it.
	FApp::SetDeltaTime(0.02);
	FVoxelConsoleVariableHelper::CallOnTick();
	ExpectLegend(1, LayerLines);
	// The next tick replaces the lines under the same keys, with the new frame's time.
	FApp::SetDeltaTime(0.05);
	FVoxelConsoleVariableHelper::CallOnTick();
	ExpectLegend(1, LayerLines);

	SetMode(2);
	EXPECT_EQ(NumRefreshes, 2);
	FVoxelConsoleVariableHelper::CallOnTick();
	ExpectLegend(2, NeighborLines);

	// Mode 3 has no legend; nothing is sent once the mode is off.
	for (const int32 Mode : {3, 0})
	{
		// The lines of mode 2 were sent just before under keys that are looked up here. A new
		// engine for each mode starts without them, so a line found now must come from this tick.
		FVoxelWorldTestEngine Fresh;
		SetMode(Mode);
		FVoxelConsoleVariableHelper::CallOnTick();
		// Eight lines cover the longer legend, the one of mode 1.
		for (int32 Line = 0; Line < 8; Line++)
		{
			for (const int32 LegendMode : {1, 2})
			{
				EXPECT_FALSE(GEngine->FindOnScreenDebugMessage(GetVoxelMegaMaterialDebugLegendKey(LegendMode, Line))) << Mode;
			}
		}
	}
	// One refresh for each real change: to 1, 2, 3 and 0. The repeated 1 did not count. Ending on
	// 0 also leaves the mode off for later tests.
	EXPECT_EQ(NumRefreshes, 4);
	// The delta time is shared by the whole process, so the value set above must not stay.
	FApp::SetDeltaTime(1.0 / 30.0);
	GVoxelOnRefreshAll.Remove(Handle);
}

namespace
{
	// A world that renders with a voxel world actor, as the render subsystem's own tests make it.
	class VoxelNaniteMaterialSelectionSubsystemTest : public FQueryTest
	{
	protected:
		AVoxelWorld* Actor = nullptr;
		bool bWasRendering = false;

		void SetUp() override
		{
			// Remembered for TearDown, since the setting outlives the test. It is turned on before
			// the base class sets up, so the world is made with rendering enabled.
			bWasRendering = IsRenderingEnabled();
			SetRenderingEnabled(true);
			FQueryTest::SetUp();
			Actor = World->SpawnActor<AVoxelWorld>();
			ASSERT_TRUE(Actor);
			Actor->LayerStack = Stack;
		}
		void TearDown() override
		{
			// The base class tears down first, then the game-thread tasks still queued are run,
			// and only then does the rendering setting go back, so those tasks run under the
			// setting they were queued with.
			FQueryTest::TearDown();
			FVoxelTaskContext::FlushGameThreadTasks();
			SetRenderingEnabled(bWasRendering);
		}
	};
}

// With Nanite the subsystem makes the selection at Initialize; a state that draws nothing hands it
// an empty set, and its tick sends the pass the subsystem's selection instance and the world's id.
TEST_F(VoxelNaniteMaterialSelectionSubsystemTest, TheSubsystemMakesFeedsAndTicksTheSelectionWithNaniteOnly)
{
	for (const bool bNanite : {false, true})
	{
		const TSharedRef<FVoxelWorldConfig> Config = MakeShared<FVoxelWorldConfig>(*World, *Actor);
		Config->bEnableNanite = bNanite;
		const TSharedRef<FVoxelState> State = MakeShared<FVoxelState>(Config, FVoxelLayers::Get(World), nullptr);
		// The state is polled: each round of the pump updates its status and asks whether it is
		// complete. The subsystem is set up only with a finished state.
		ASSERT_TRUE(FTestGameThread::PumpUntil([&] { State->UpdateStatus(); return State->IsComplete(); }));

		FVoxelRenderSubsystem Subsystem;
		// A plain pointer, so the state has to outlive the subsystem. It is declared first and so
		// destroyed last. Initialize needs it set.
		Subsystem.State = &State.Get();
		Subsystem.Initialize();
		ASSERT_EQ(Subsystem.NaniteMaterialSelection != nullptr, bNanite);
		if (!bNanite)
		{
			continue;
		}
		FVoxelNaniteMaterialSelection& Selection = *Subsystem.NaniteMaterialSelection;
		// The array is indexed by the target's enum value. This same reference, and not a copy of
		// the material, must arrive in the update below.
		const TSharedPtr<FVoxelMaterialRef> Instance = Subsystem.Materials[int32(EVoxelMegaMaterialTarget::NaniteMaterialSelection)];
		ASSERT_TRUE(Instance);

		// No invokers: nothing is generated, and the selection is told so.
		Subsystem.Compute();
		EXPECT_EQ(Selection.GetSurfaceTypes(), TArray<FVoxelSurfaceType>({FVoxelSurfaceType()}));
		EXPECT_EQ(Selection.GetChunkSet().Num(), 0);

		const FTransform LocalToWorld(FQuat::Identity, FVector(1.0, 2.0, 3.0), FVector(4.0));
		Selection.Tick(Subsystem, LocalToWorld);
		// The tick hands its update over through the render thread, so the binding may be read
		// only after the queued commands have run.
		FlushRenderingCommands();
		// Holding a reference keeps the first update alive past the second tick. Its address
		// cannot be reused, so the pointer comparison below really tells two updates apart.
		const TSharedPtr<const FVoxelNaniteMaterialSelectionUpdate> Update = Selection.Binding->PendingUpdate;
		ASSERT_TRUE(Update);
		EXPECT_EQ(Update->SelectionMaterial, Instance);
		// The config's id is cast because the update stores it as a signed 32-bit value.
		EXPECT_EQ(Update->WorldId, int32(Config->WorldId));
		EXPECT_EQ(Update->SurfaceTypes, TArray<FVoxelSurfaceType>({FVoxelSurfaceType()}));
		EXPECT_TRUE(Update->LocalToWorld.Equals(LocalToWorld));

		// A second tick before any pass replaces the update.
		Selection.Tick(Subsystem, FTransform::Identity);
		FlushRenderingCommands();
		ASSERT_TRUE(Selection.Binding->PendingUpdate);
		EXPECT_NE(Selection.Binding->PendingUpdate, Update);
		// The identity transform shows that the newer values win; the first update's position and
		// scale are not merged in.
		EXPECT_TRUE(Selection.Binding->PendingUpdate->LocalToWorld.Equals(FTransform::Identity));
	}
}
