#pragma once

#include "CoreMinimal.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GlobalDistanceFieldParameters.h"
#include "Solver/KavriPBDSolverTestUtilities.h"
#include "RenderGraphBufferView.h"
#include "RenderGraphBuilder.h"
#include "RHICommandList.h"
#include "RHIGlobals.h"
#include "Rendering/KavriPBDFluidRenderer.h"
#include "SceneInterface.h"
#include "SceneRendering.h"
#include "Solver/KavriPBDGpuSolver.h"
#include "UObject/UObjectGlobals.h"
#include "ViewInfo.h"

#include <gtest/gtest.h>

namespace FKavriPBDFluidRenderTestMath
{
	constexpr float NearPlane = 10.f;

	// (x, y, z, 1) * M gives clip w = z and clip z = NearPlane, so device depth is NearPlane / z.
	inline FMatrix44f MakeReversedPerspective()
	{
		FMatrix44f Matrix;
		Matrix.M[0][0] = 1.f;
		Matrix.M[1][1] = 2.f;
		Matrix.M[3][2] = NearPlane;
		Matrix.M[2][3] = 1.f;
		return Matrix;
	}
}

// A game world with a stepped small solver, its fluid renderer (drawing on, colours set) and one
// full renderer view of 64 x 32 pixels with a reversed-depth perspective (near plane 10); Render
// runs the renderer's callbacks for the view family into a fresh graph with a scene colour and
// depth of SceneExtent. Texture and buffer accesses are bounds-checked.
class FKavriPBDFluidRenderTest : public testing::Test
{
protected:
	static constexpr float NearPlane = FKavriPBDFluidRenderTestMath::NearPlane;

	void SetUp() override
	{
		GRDGCheckBufferBounds = true;
		SetRenderingEnabled(true);
		if (!GEngine)
		{
			GEngine = NewObject<UEngine>();
			GEngine->AddToRoot();
		}
		World = UWorld::CreateWorld(EWorldType::Game, false);
		Scene = MakeUnique<FSceneInterface>(World);
		Solver = MakeShared<FKavriPBDGpuSolver, ESPMode::ThreadSafe>(FKavriPBDSolverTest::SmallConfig());
		Solver->bHasStepped = true;
		Solver->ParticleRadius = 0.36f;
		Renderer = FSceneViewExtensions::NewExtension<FKavriPBDFluidRenderer>(World, Solver);
		FKavriPBDFluidRenderSettings Settings;
		Settings.bEnabled = true;
		for (int32 Index = 0; Index < 8; ++Index)
		{
			Settings.FluidColors[Index] = FVector4f(0.1f * Index, 0.2f, 0.3f, 0.5f);
		}
		Renderer->SetSettings(Settings);

		Family = MakeUnique<FSceneViewFamily>(Scene.Get());
		View.Family = Family.Get();
		View.UnscaledViewRect = FIntRect(0, 0, 64, 32);
		View.UnconstrainedViewRect = FIntRect(0, 0, 64, 32);
		FViewUniformShaderParameters ViewParameters;
		ViewParameters.ViewToClip = MakeReversedPerspective();
		View.ViewUniformBuffer = TUniformBufferRef<FViewUniformShaderParameters>::CreateUniformBufferImmediate(ViewParameters, UniformBuffer_SingleFrame);
		Family->Views.Add(&View);
	}

	void TearDown() override
	{
		Renderer.Reset();
		Solver.Reset();
		Family.Reset();
		Scene.Reset();
		World->DestroyWorld(false);
		CollectGarbage();
		SetRenderingEnabled(false);
		GRDGCheckBufferBounds = false;
		GRDGShuffleComputeSeed = 0;
	}

	static FMatrix44f MakeReversedPerspective()
	{
		return FKavriPBDFluidRenderTestMath::MakeReversedPerspective();
	}

	static FRHICommandListImmediate& CmdList()
	{
		return FRHICommandListExecutor::GetImmediateCommandList();
	}

	// The family rendered into the graph (not executed); the scene textures are named "SceneColor" and "SceneDepth".
	void Render(FRDGBuilder& GraphBuilder, const FIntPoint& SceneExtent = FIntPoint(64, 32))
	{
		FSceneTextures Textures;
		Textures.Color = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(SceneExtent, PF_FloatRGBA), TEXT("SceneColor"));
		Textures.Depth = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(SceneExtent, PF_DepthStencil), TEXT("SceneDepth"));
		FSceneRenderer::Render_RenderThread(GraphBuilder, *Family, Textures);
	}

	static TArray<const FRDGPass*> FindPasses(const FRDGBuilder& GraphBuilder, const TCHAR* Prefix)
	{
		TArray<const FRDGPass*> Found;
		for (const TUniquePtr<FRDGPass>& Pass : GraphBuilder.GetPasses())
		{
			if (Pass->Name.Name.StartsWith(Prefix))
			{
				Found.Add(Pass.Get());
			}
		}
		return Found;
	}

	static const FRDGPass* FindPass(const FRDGBuilder& GraphBuilder, const TCHAR* Name)
	{
		for (const TUniquePtr<FRDGPass>& Pass : GraphBuilder.GetPasses())
		{
			if (Pass->Name.Name == Name)
			{
				return Pass.Get();
			}
		}
		return nullptr;
	}

	// A distance field the solver accepts: one clipmap and the three required textures.
	static FGlobalDistanceFieldParameterData MakeDistanceField()
	{
		FGlobalDistanceFieldParameterData Data;
		Data.NumGlobalSDFClipmaps = 1;
		const TSharedPtr<const FGlobalDistanceFieldVolume> Volume = MakeShared<const FGlobalDistanceFieldVolume>(FVector3f(0.f, 0.f, 0.f), 10.f, FIntVector(2, 2, 2), 5.f);
		Data.Textures[0] = Volume;
		Data.Textures[1] = Volume;
		Data.Textures[2] = Volume;
		return Data;
	}

	UWorld* World = nullptr;
	TUniquePtr<FSceneInterface> Scene;
	TUniquePtr<FSceneViewFamily> Family;
	FViewInfo View;
	TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Solver;
	TSharedPtr<FKavriPBDFluidRenderer> Renderer;
};
