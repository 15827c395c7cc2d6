#include "Scenes/KavriMeshBlendScene.h"

#include "Activator/MeshBlendActivator.h"
#include "Blending/AutoBlendOption.h"
#include "Blending/MeshBlendProcessor.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/Engine.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "HAL/MonotonicClock.h"
#include "Materials/Material.h"
#include "Misc/CoreDelegates.h"
#include "Misc/RunSummary.h"
#include "Rendering/MeshBlendSubSystem.h"
#include "RenderingThread.h"
#include "RHIGlobals.h"
#include "SceneRendering.h"

#include <random>

DEFINE_LOG_CATEGORY_STATIC(LogKavriMeshBlend, Log, All);

namespace
{
	constexpr int32 NumClusters = 50;
	constexpr int32 ActorsPerCluster = 10;
	constexpr double ClusterSpacing = 5000.0;
	constexpr double CubeHalfSize = 50.0;
	// Cubes of a cluster lie within this of its centre, so every two of them overlap.
	constexpr double ClusterSpread = 40.0;
	constexpr int32 MaxActivatorTicks = 100000;
	// The scene runs on a simulated clock, so that it is the same on any machine: every tick is a
	// frame of 1/30 s, and every read of the clock costs a microsecond of the activator's budget.
	constexpr double FrameSeconds = 1.0 / 30.0;
	constexpr double SecondsPerClockRead = 1.0e-6;

	FDelegateHandle GPostEngineInitHandle;

	struct FBlendedComponent
	{
		FBox Box;
		int32 ID = 0;
	};

	int32 ReadBlendID(const UPrimitiveComponent* Component)
	{
		const TArray<float>& Data = Component->GetCustomPrimitiveData().Data;
		return Data.IsEmpty() ? 0 : FMath::RoundToInt32(Data[0] * 255.0f);
	}

	// The size class an ID belongs to: class k owns 63k + 7 to 63k + 64.
	int32 SizeClassOf(const int32 ID)
	{
		return (ID - 7) / 63;
	}

	void SpawnScene(UWorld* World, AMeshBlendActivator*& OutActivator, TArray<UStaticMeshComponent*>& OutComponents)
	{
		// Content a project would hold: a material that binds "AutoBlendID" to slot 0 and a cube.
		UMaterial* Material = NewObject<UMaterial>(World);
		Material->ScalarParameterPrimitiveDataIndices.Add(MeshBlendNames::AutoBlendIDParameter(), 0);
		UStaticMesh* Cube = NewObject<UStaticMesh>(World);
		Cube->SetExtendedBounds(FBoxSphereBounds(FBox(FVector(-CubeHalfSize), FVector(CubeHalfSize))));
		Cube->GetStaticMaterials().Add(FStaticMaterial{Material, NAME_None});

		OutActivator = World->SpawnActor<AMeshBlendActivator>();
		std::mt19937 Random(45);
		std::uniform_real_distribution<double> Jitter(-ClusterSpread, ClusterSpread);
		const EAutoBlendOption Classes[] = {EAutoBlendOption::Small, EAutoBlendOption::Medium, EAutoBlendOption::Large, EAutoBlendOption::Extra_Large};
		for (int32 Cluster = 0; Cluster < NumClusters; ++Cluster)
		{
			const FVector Center((Cluster % 10) * ClusterSpacing, (Cluster / 10) * ClusterSpacing, 0.0);
			const FName Tag = MeshBlendNames::OptionTag(Classes[Cluster % 4]);
			for (int32 Index = 0; Index < ActorsPerCluster; ++Index)
			{
				AActor* Actor = World->SpawnActor<AActor>();
				Actor->Tags.Add(Tag);
				UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
				Component->SetStaticMesh(Cube);
				// Also as the override, which keeps the material alive with the components.
				Component->SetMaterial(0, Material);
				Component->SetWorldLocation(Center + FVector(Jitter(Random), Jitter(Random), Jitter(Random)));
				Actor->AddOwnedComponent(Component);
				OutComponents.Add(Component);
			}
		}
	}

	// Overlapping pairs of one size class, and how many of them share an ID.
	void CountOverlaps(const TArray<UStaticMeshComponent*>& Components, int32& OutOverlapping, int32& OutSharing)
	{
		TArray<FBlendedComponent> Blended;
		for (const UStaticMeshComponent* Component : Components)
		{
			if (Component->ComponentHasTag(MeshBlendNames::HasPrimitiveDataTag()))
			{
				Blended.Add(FBlendedComponent{Component->CalcBounds(Component->GetComponentTransform()).GetBox(), ReadBlendID(Component)});
			}
		}
		OutOverlapping = OutSharing = 0;
		for (int32 A = 0; A < Blended.Num(); ++A)
		{
			for (int32 B = A + 1; B < Blended.Num(); ++B)
			{
				if (SizeClassOf(Blended[A].ID) == SizeClassOf(Blended[B].ID) && Blended[A].Box.Intersect(Blended[B].Box))
				{
					++OutOverlapping;
					OutSharing += Blended[A].ID == Blended[B].ID ? 1 : 0;
				}
			}
		}
	}

	// One frame of one view through the renderer; returns the permutation id of the recorded blend
	// pass, or INDEX_NONE when the frame has none.
	int32 RenderOneView(const FVector& Camera)
	{
		const bool bWasRendering = IsRenderingEnabled();
		SetRenderingEnabled(true);
		FSceneViewFamily Family;
		FSceneView View;
		View.Family = &Family;
		View.UnscaledViewRect = FIntRect(0, 0, 1280, 720);
		FViewUniformShaderParameters ViewParameters;
		ViewParameters.WorldCameraOrigin = FVector3f(Camera);
		View.ViewUniformBuffer = TUniformBufferRef<FViewUniformShaderParameters>::CreateUniformBufferImmediate(ViewParameters, UniformBuffer_SingleFrame);
		Family.Views.Add(&View);
		FSceneRenderer::SetupViewFamily(Family);

		int32 PermutationId = INDEX_NONE;
		ENQUEUE_RENDER_COMMAND(FKavriMeshBlendView)([&Family, &PermutationId](FRHICommandListImmediate& RHICmdList)
		{
			FRDGBuilder GraphBuilder(RHICmdList, RDG_EVENT_NAME("KavriMeshBlendView"));
			FSceneTextures Textures;
			Textures.Color = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(1280, 720), PF_B8G8R8A8), TEXT("SceneColor"));
			Textures.Depth = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(1280, 720), PF_R32_FLOAT), TEXT("SceneDepth"));
			FSceneRenderer::Render_RenderThread(GraphBuilder, Family, Textures);
			GraphBuilder.Execute();
			for (const TUniquePtr<FRDGPass>& Pass : GraphBuilder.GetPasses())
			{
				if (Pass->Name.Name == TEXT("MeshBlend") && !Pass->Draws.IsEmpty() && Pass->Draws[0].PipelineState.BoundShaderState.PixelShaderRHI)
				{
					PermutationId = Pass->Draws[0].PipelineState.BoundShaderState.PixelShaderRHI->GetPermutationId();
				}
			}
		});
		FlushRenderingCommands();
		SetRenderingEnabled(bWasRendering);
		return PermutationId;
	}

	void RunScene()
	{
		UWorld* World = GEngine ? GEngine->GetGameWorld() : nullptr;
		if (!World || !World->HasBegunPlay())
		{
			return;
		}
		AMeshBlendActivator* Activator = nullptr;
		TArray<UStaticMeshComponent*> Components;
		SpawnScene(World, Activator, Components);
		// The renderer reports where it looked from; the headless run looks from the first cluster.
		const FVector Camera(0.0, 0.0, 500.0);
		World->ViewLocationsRenderedLastFrame = {Camera};

		int32 Ticks = 0;
		FMonotonicClock::FScopedManualTime Time(FMonotonicClock::Seconds());
		Time.SetStepPerRead(SecondsPerClockRead);
		do
		{
			Activator->Tick(float(FrameSeconds));
			Time.Advance(FrameSeconds);
			++Ticks;
		} while (Ticks < MaxActivatorTicks && (Activator->GetNumActorsToCheck() > 0 || Activator->GetNumQueuedItems() > 0 || Activator->GetNumLevelsToProcess() > 0));

		int32 NumBlended = 0;
		for (const UStaticMeshComponent* Component : Components)
		{
			NumBlended += Component->ComponentHasTag(MeshBlendNames::HasPrimitiveDataTag()) ? 1 : 0;
		}
		int32 Overlapping = 0;
		int32 Sharing = 0;
		CountOverlaps(Components, Overlapping, Sharing);
		UE_LOG(LogKavriMeshBlend, Display, TEXT("mesh blend: %d of %d component(s) blended in %d activator tick(s); %d of %d overlapping pair(s) of one size class share an ID"),
			NumBlended, Components.Num(), Ticks, Sharing, Overlapping);

		const int32 PermutationId = RenderOneView(Camera);
		if (PermutationId == INDEX_NONE)
		{
			UE_LOG(LogKavriMeshBlend, Display, TEXT("mesh blend: the rendered view recorded no \"MeshBlend\" pass"));
		}
		else
		{
			UE_LOG(LogKavriMeshBlend, Display, TEXT("mesh blend: the rendered view recorded the \"MeshBlend\" pass with permutation %d"), PermutationId);
		}

		// The pass's own content: without its noise texture it blends with black.
		const UMeshBlendSubSystem* Subsystem = GEngine->GetEngineSubsystem<UMeshBlendSubSystem>();
		const bool bNoise = Subsystem && Subsystem->GetNoiseTexture();

		FRunSummary::FScene Scene(TEXT("mesh blend"));
		Scene.What = FString::Printf(TEXT("%d of %d component(s) blended, %d of %d overlapping pair(s) share an ID, %s"),
			NumBlended, Components.Num(), Sharing, Overlapping, PermutationId == INDEX_NONE ? TEXT("no blend pass") : TEXT("the blend pass recorded"));
		Scene.Expect(Components.Num() > 0 && NumBlended == Components.Num(), FString::Printf(TEXT("%d of %d component(s) not blended"), Components.Num() - NumBlended, Components.Num()));
		// Overlapping components of one size class need IDs of their own, or they blend into each other.
		Scene.Expect(Sharing == 0, FString::Printf(TEXT("%d overlapping pair(s) share an ID"), Sharing));
		Scene.Expect(PermutationId != INDEX_NONE, TEXT("the rendered view recorded no blend pass"));
		Scene.Expect(bNoise, Subsystem ? TEXT("the blend pass's noise texture did not load") : TEXT("the engine has no mesh blend subsystem"));
		FRunSummary::Report(Scene);
	}
}

void FKavriMeshBlendScene::Register()
{
	FRunSummary::Announce(TEXT("mesh blend"));
	GPostEngineInitHandle = FCoreDelegates::OnPostEngineInit.AddLambda([]() { RunScene(); });
}

void FKavriMeshBlendScene::Unregister()
{
	FCoreDelegates::OnPostEngineInit.Remove(GPostEngineInitHandle);
}
