/*
 * Checks two rendering helpers: one makes a component's previous transform equal to its current
 * one, the other makes a coloured material proxy for a single frame. The velocity test holds the
 * render thread at a gate, so it can count the queued write and move the component before that
 * write runs. ReadVelocity then flushes the queue and returns the stored entry. The proxy test
 * swaps the global engine for one with a known debug material and puts the old one back at the
 * end.
 */
#include "Utilities/VoxelRenderUtilities.h"
#include "Tasks/VoxelTaskContext.h"
#include "VoxelTestUtilities.h"
#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Materials/Material.h"
#include "RenderingThread.h"
#include "SceneInterface.h"
#include "SceneManagement.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// The velocity entry as the render thread holds it once every queued command has run.
	FComponentVelocityData ReadVelocity(FSceneInterface& Scene, const UPrimitiveComponent& Component)
	{
		// The flush has to come first: it waits for the queued commands, after which the entry can
		// be read from this thread.
		FlushRenderingCommands();
		const FComponentVelocityData* Entry = Scene.GetVelocityData().Find(Component.ComponentId);
		return Entry ? *Entry : FComponentVelocityData{};
	}
}

// The next frame draws no motion from the old transform; the transform written is the one of the call,
// and the write waits in the current context's render work.
TEST(VoxelRenderUtilities, ResetPreviousLocalToWorldLeavesNoMotionFromTheOldTransform)
{
	StartRenderingThread();
	FSceneInterface Scene(nullptr);
	UPrimitiveComponent* Component = NewObject<UPrimitiveComponent>();
	Component->SetWorldLocation(FVector(100, 0, 0));
	Scene.AddPrimitive(Component);
	Component->SetWorldLocation(FVector(0, 5000, 0));
	Component->SetWorldRotation(FRotator(0, 90, 0));
	// The entry now holds two different transforms, the old one at (100, 0, 0) and the new one.
	// Without that difference the reset would have nothing to show.
	Scene.UpdatePrimitiveTransform(Component);
	const FMatrix AtCall = Component->GetRenderMatrix();
	const FComponentVelocityData Before = ReadVelocity(Scene, *Component);
	ASSERT_TRUE(Before.LocalToWorld.Equals(AtCall));
	ASSERT_FALSE(Before.PreviousLocalToWorld.Equals(AtCall));

	FVoxelTestGate Gate;
	// The command holds Gate by reference, so Gate must outlive it; the flush in ReadVelocity
	// makes sure the command has finished.
	ENQUEUE_RENDER_COMMAND(FVoxelTestBlockRenderThread)([&Gate](FRHICommandListImmediate&) { Gate.Wait(); });
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("ResetPreviousLocalToWorld")));
	{
		FVoxelTaskContextScope Scope(*Context);
		FVoxelUtilities::ResetPreviousLocalToWorld(*Component);
	}
	// The count can be relied on because the render thread is still blocked and cannot have run
	// the write.
	EXPECT_EQ(Context->GetNumPendingRenderCommands(), 1);
	// Moves the component after the call: a write that read the transform only when it ran would
	// store (7, 8, 9) instead of AtCall.
	Component->SetWorldLocation(FVector(7, 8, 9));
	// The gate must open before the next flush, which would otherwise wait forever on the blocked
	// command.
	Gate.Open();

	const FComponentVelocityData After = ReadVelocity(Scene, *Component);
	EXPECT_TRUE(After.LocalToWorld.Equals(AtCall));
	EXPECT_TRUE(After.PreviousLocalToWorld.Equals(AtCall));
	Scene.RemovePrimitive(Component);
	StopRenderingThread();
}

TEST(VoxelRenderUtilities, ResetPreviousLocalToWorldOfAComponentInNoSceneQueuesNothing)
{
	// The component is never added to a scene, so there is no velocity entry to reset.
	UPrimitiveComponent* Component = NewObject<UPrimitiveComponent>();
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("ResetPreviousLocalToWorld")));
	FVoxelTaskContextScope Scope(*Context);
	FVoxelUtilities::ResetPreviousLocalToWorld(*Component);
	EXPECT_EQ(Context->GetNumPendingTasks(), 0);
	EXPECT_EQ(Context->GetNumPendingRenderCommands(), 0);
}

TEST(VoxelRenderUtilities, ColoredProxyDrawsTheMaterialOrTheDebugMaterialInTheColour)
{
	UEngine* const PreviousEngine = GEngine;
	GEngine = NewObject<UEngine>();
	GEngine->DebugMeshMaterial = NewObject<UMaterial>();
	UMaterial* const Material = NewObject<UMaterial>();
	const FLinearColor Red(1.f, 0.f, 0.f, 0.5f);

	FMeshElementCollector Collector;
	for (const UMaterialInterface* Given : {static_cast<const UMaterialInterface*>(Material), static_cast<const UMaterialInterface*>(nullptr)})
	{
		// Without a given material the engine's debug material takes its place.
		const UMaterialInterface* Expected = Given ? Given : GEngine->DebugMeshMaterial.Get();
		SCOPED_TRACE(Given ? "a material" : "no material");
		const FMaterialRenderProxy* Proxy = FVoxelUtilities::CreateColoredMaterialRenderProxy(Collector, Red, Given);
		ASSERT_NE(Proxy, nullptr);
		EXPECT_EQ(Proxy->GetMaterialInterface(), Expected);
		EXPECT_EQ(static_cast<const FColoredMaterialRenderProxy*>(Proxy)->Parent, Expected->GetRenderProxy());
		FLinearColor Color;
		ASSERT_TRUE(Proxy->GetVectorValue(FName(TEXT("Color")), Color));
		// The whole colour is compared, so the alpha of 0.5 must be kept too.
		EXPECT_EQ(Color, Red);
	}
	// The frame's collector owns both.
	EXPECT_EQ(Collector.GetNumOneFrameMaterialProxies(), 2);

	// Without an engine there is no debug material to draw with.
	GEngine = nullptr;
	EXPECT_EQ(FVoxelUtilities::CreateColoredMaterialRenderProxy(Collector, Red, nullptr), nullptr);
	// The failed call must register nothing: the count stays at the two proxies made in the loop.
	EXPECT_EQ(Collector.GetNumOneFrameMaterialProxies(), 2);
	GEngine = PreviousEngine;
}
