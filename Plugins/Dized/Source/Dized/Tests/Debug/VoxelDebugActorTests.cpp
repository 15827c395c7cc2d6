/*
 * Ticks a debug actor over a single volume stamp and checks when its picture is recomputed, how
 * the sample grid maps onto the cube, and how the colours end up in the texture. The stamp counts
 * its samples, so the tests tell a fresh picture from a kept one by the total rather than by
 * timing. A test changes the actor or the stamp, calls TickAndWait, then reads the pending state
 * and the counter. Computing, delivery to the actor and the upload run through separate queues, so
 * results are read only after that wait.
 */
#include "Debug/VoxelDebugActor.h"

#include "Components/StaticMeshComponent.h"
#include "Debug/VoxelDebugActorState.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Engine/StaticMesh.h"
#include "Engine/Texture2D.h"
#include "Layers/FieldStampTestUtilities.h"
#include "Layers/VoxelLayers.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/PackageName.h"
#include "RHIResources.h"
#include "RenderingThread.h"
#include "TestGameThread.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	// The engine's content holds the cube, found once by the first debug actor made.
	const struct FMountEngineContent
	{
		// Runs during static initialization, so the mount point exists before a test spawns an
		// actor.
		FMountEngineContent()
		{
			FPackageName::RegisterMountPoint(TEXT("/Engine/"), TEXT(ENGINE_CONTENT_DIR));
		}
	} GMountEngineContent;

	// Holds a stack with one volume layer, one stamp whose distance is the Z coordinate, and an
	// actor that samples that layer. SetUp does not tick the actor, so each test starts without a
	// picture.
	class VoxelDebugActorTest : public FLayerTest
	{
	protected:
		UVoxelVolumeLayer* Layer = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		FVoxelStampId StampId;
		// Shared with every stamp built from it, so the total carries on when a test replaces the
		// stamp. Atomic because sampling may run off the game thread.
		const TSharedRef<std::atomic<int32>> NumSamples = MakeShared<std::atomic<int32>>(0);
		AVoxelDebugActor* Actor = nullptr;

		void SetUp() override
		{
			FLayerTest::SetUp();
			Layer = New<UVoxelVolumeLayer>();
			Stack = NewStack({}, {Layer});
			StampId = FVoxelStampManager::Get(*World).Register(FFieldVolumeStampRuntime::Make(Layer, [](const FVector& P) { return float(P.Z); }, NumSamples));
			Actor = World->SpawnActor<AVoxelDebugActor>();
			Actor->Layer = FVoxelStackLayer(Stack, Layer);
		}

		// One tick, then until what it started (if anything) is done.
		void TickAndWait()
		{
			Actor->Tick(0.f);
			FVoxelStampTreeTaskQueue::Drain();
			ASSERT_TRUE(FTestGameThread::PumpUntil([&]
			{
				// The picture reaches the actor through the kit's game-thread queue, the texture
				// through a render command.
				FVoxelTaskContext::FlushGameThreadTasks();
				FlushRenderingCommands();
				// An unset pending state counts as done, otherwise a tick that starts nothing
				// would wait until the timeout.
				return !Actor->GetPendingState() || Actor->GetPendingState()->IsComplete();
			}));
		}
		int32 NumPictures() const
		{
			// One picture is six faces of 128 x 128 side by side, 768 * 128 = 98304 samples. The
			// division rounds down, so an unfinished picture is not counted.
			return NumSamples->load() / (768 * 128);
		}
	};
}

TEST_F(VoxelDebugActorTest, DefaultsAreACubeOfAHundredUnitsOnTheDefaultLayer)
{
	// A fresh actor is needed here, as SetUp has already replaced the layer of the fixture's own.
	const AVoxelDebugActor* Fresh = World->SpawnActor<AVoxelDebugActor>();
	EXPECT_EQ(Fresh->LOD, 0);
	EXPECT_EQ(Fresh->Layer.Stack, FVoxelStackLayer().Stack);
	EXPECT_EQ(Fresh->Layer.Layer, FVoxelStackLayer().Layer);
	UStaticMeshComponent* Mesh = Fresh->GetStaticMeshComponent();
	ASSERT_TRUE(Mesh);
	EXPECT_EQ(Fresh->GetRootComponent(), Mesh);
	EXPECT_EQ(Mesh->GetFName(), FName(TEXT("Mesh")));
	ASSERT_TRUE(Mesh->GetStaticMesh());
	EXPECT_EQ(Mesh->GetStaticMesh()->GetPathName(), TEXT("/Engine/BasicShapes/Cube.Cube"));
	// The cube mesh is 100 units wide, so this scale makes it 10000 units a side.
	EXPECT_EQ(Fresh->GetActorScale3D(), FVector(100.0));
	// Lets the actor tick in editor viewports while no game is running.
	EXPECT_TRUE(Fresh->ShouldTickIfViewportsOnly());
	EXPECT_TRUE(Fresh->PrimaryActorTick.bCanEverTick);
	EXPECT_FALSE(Fresh->GetPendingState().IsSet());
}

TEST_F(VoxelDebugActorTest, LODIsClampedEveryTick)
{
	for (const TPair<int32, int32>& Case : {TPair<int32, int32>(-3, 0), TPair<int32, int32>(40, 25), TPair<int32, int32>(7, 7)})
	{
		Actor->LOD = Case.Key;
		TickAndWait();
		EXPECT_EQ(Actor->LOD, Case.Value);
		// The computed state must carry the clamped value too: the clamp has to come before the
		// state is filled, or -3 would reach the sampling.
		EXPECT_EQ(Actor->GetPendingState()->GetValueChecked()->LOD, Case.Value);
	}
}

TEST_F(VoxelDebugActorTest, ThePictureIsRecomputedOnlyWhenSomethingChanged)
{
	TickAndWait();
	ASSERT_EQ(NumPictures(), 1);
	TickAndWait();
	EXPECT_EQ(NumPictures(), 1);

	// Within the matrix tolerance: still current.
	Actor->SetActorLocation(FVector(0.0, 0.0, 1e-6));
	TickAndWait();
	EXPECT_EQ(NumPictures(), 1);
	Actor->SetActorLocation(FVector(0.0, 0.0, 10.0));
	TickAndWait();
	EXPECT_EQ(NumPictures(), 2);

	// A stamp change invalidates what the picture read.
	FVoxelStampManager::Get(*World).Update(StampId, FFieldVolumeStampRuntime::Make(Layer, [](const FVector& P) { return float(P.Z - 5.0); }, NumSamples));
	(void)FVoxelLayers::Get(World);
	FVoxelStampTreeTaskQueue::Drain();
	// The invalidation arrives asynchronously. Ticking before it would find the old picture still
	// current, and the count would stay at 2.
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return Actor->GetPendingState()->GetValueChecked()->DependencyTracker->IsInvalidated(); }));
	TickAndWait();
	EXPECT_EQ(NumPictures(), 3);

	Actor->Layer = FVoxelStackLayer(Stack, New<UVoxelVolumeLayer>());
	TickAndWait();
	EXPECT_EQ(NumPictures(), 3) << "a layer without stamps samples nothing";
	// With no samples to count, the colour is the evidence that the layer change did produce a new
	// picture.
	EXPECT_EQ(Actor->GetPendingState()->GetValueChecked()->Colors[0].ToPackedARGB(), 0xFFA907E4);
}

TEST_F(VoxelDebugActorTest, ThePictureMapsTheGridOntoTheCube)
{
	Actor->SetActorLocation(FVector(1000.0, 0.0, 0.0));
	// The mesh reaches 50 units from its centre, so scale 200 gives 50 * 200 = 10000 units each
	// way: X runs from 1000 - 10000 = -9000 to 11000.
	Actor->SetActorScale3D(FVector(200.0));
	TickAndWait();
	const TSharedRef<FVoxelDebugActorState> State = Actor->GetPendingState()->GetValueChecked();
	// Grid 0 is the cube's corner (-50 in mesh units), 127 the opposite one.
	EXPECT_TRUE(FVector(State->LocalToWorld.TransformPosition(FVector(0.0))).Equals(FVector(1000.0 - 10000.0, -10000.0, -10000.0), 0.01));
	EXPECT_TRUE(FVector(State->LocalToWorld.TransformPosition(FVector(127.0))).Equals(FVector(1000.0 + 10000.0, 10000.0, 10000.0), 0.01));
}

TEST_F(VoxelDebugActorTest, WithoutItsMaterialNothingIsShownAndTheNextChangeRetries)
{
	TickAndWait();
	EXPECT_FALSE(Actor->GetMaterial());
	EXPECT_FALSE(Actor->GetTexture());

	// The material is put under the path the actor looks it up by, so both names have to match
	// that path exactly.
	UPackage* Package = CreatePackage(TEXT("/Dized/Debug/VoxelDebugActorMaterial"));
	UMaterial* Parent = NewObject<UMaterial>(Package, TEXT("VoxelDebugActorMaterial"));
	Objects.Add(Parent);
	// Any change that makes the picture stale would do. Without one the next tick keeps the
	// current picture and does not look for the material again.
	Actor->LOD = 1;
	TickAndWait();
	ASSERT_TRUE(Actor->GetMaterial());
	ASSERT_TRUE(Actor->GetTexture());
	EXPECT_EQ(Actor->GetMaterial()->GetParent(), Parent);
	EXPECT_EQ(Actor->GetMaterial()->K2_GetTextureParameterValue(TEXT("Texture")), Actor->GetTexture());
	EXPECT_EQ(Actor->GetTexture()->GetSizeX(), 768);
	EXPECT_EQ(Actor->GetTexture()->GetSizeY(), 128);

	// The upload wrote the picture into the texture.
	const FTextureResource* Resource = Actor->GetTexture()->GetResource();
	ASSERT_TRUE(Resource && Resource->GetTexture2DRHI());
	const TSharedRef<FVoxelDebugActorState> State = Actor->GetPendingState()->GetValueChecked();
	// FColor lies in memory as B, G, R, A, which a little-endian uint32 reads as packed ARGB, so
	// texels compare directly with ToPackedARGB.
	const uint32* Texels = reinterpret_cast<const uint32*>(Resource->GetTexture2DRHI()->GetData());
	// Both ends of the first row, the start of the second and the very last texel: a wrong row
	// pitch would show from index 768 on.
	for (const int32 Index : {0, 1, 767, 768, 768 * 128 - 1})
	{
		EXPECT_EQ(Texels[Index], State->Colors[Index].ToPackedARGB()) << Index;
	}
	// The package has a fixed global path, so it is retired here. A later run in the same process
	// again expects no material on its first tick.
	Package->MarkAsGarbage();
}
