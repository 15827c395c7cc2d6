// The world runtime's tick when nothing changed (it builds a configuration, fetches the layers
// snapshot and compares both with the current state's), against the plain copy and compare of the
// configuration's fields. The tick is to stay within 3x of it and allocate nothing.

#include "Engine/World.h"
#include "GlobalShader.h"
#include "Layers/VoxelLayerStack.h"
#include "Render/VoxelMegaMaterial.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelBodyInstanceUtilities.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

#include "VoxelBenchmarkMain.h"

#include "VoxelBenchmarkAllocationCounter.h"

namespace
{
	// One voxel world whose first state is rendered; nothing changes afterwards.
	struct FIdleWorld
	{
		UWorld* World = nullptr;
		AVoxelWorld* Actor = nullptr;

		FIdleWorld()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			Actor = World->SpawnActor<AVoxelWorld>();
			Actor->CreateRuntime();
			// NewState is the state still being built. Ticking alone is not relied on here: the
			// game thread tasks are flushed after each tick, and the loop ends once no state is
			// pending.
			while (Actor->GetRuntime()->NewState)
			{
				Actor->GetRuntime()->Tick();
				FVoxelTaskContext::FlushGameThreadTasks();
			}
			// The first idle ticks size what the runtime reuses.
			Actor->GetRuntime()->Tick();
			Actor->GetRuntime()->Tick();
		}
		// The runtime goes first, while the actor that owns it still exists in its world.
		~FIdleWorld()
		{
			Actor->DestroyRuntime();
			World->DestroyWorld(false);
		}
	};

	void ReportAllocations(benchmark::State& State, int64 NumAllocations)
	{
		// The result is an average, so one allocation in 1000 iterations shows as 0.001. The
		// maximum with 1 keeps the division valid when no iteration ran.
		State.counters["allocations_per_iteration"] = double(NumAllocations) / double(FMath::Max<int64>(State.iterations(), 1));
	}

	void BM_RuntimeTickNothingChanged(benchmark::State& State)
	{
		const FIdleWorld Idle;
		FVoxelWorldRuntime& Runtime = *Idle.Actor->GetRuntime();
		// Holding this reference keeps the first state alive, so its address cannot be reused by a
		// later state and the pointer comparison after the loop is reliable.
		const TSharedPtr<FVoxelState> Current = Runtime.State;
		// Counting starts after the world is set up, so only the ticks in the loop add to the
		// total.
		GNumAllocations = 0;
		GCounting = true;
		for (auto _ : State)
		{
			Runtime.Tick();
		}
		// Counting stops before the report, since adding a named counter can allocate too.
		GCounting = false;
		ReportAllocations(State, GNumAllocations);
		// A pending or replaced state means that some ticks did more than the idle check, so the
		// run is marked as an error instead of giving a misleading time.
		if (Runtime.NewState || Runtime.State != Current)
		{
			State.SkipWithError("the idle tick started a state");
		}
	}

	// The reference: the fields the configuration holds, copied from the actor one by one and
	// compared with the previous copy, as a hand-written snapshot would.
	struct FPlainConfig
	{
		FVoxelObjectPtr World;
		FVoxelObjectPtr VoxelWorld;
		FTransform LocalToWorld;
		int32 Ints[22] = {};
		float Floats[6] = {};
		double Doubles[1] = {};
		bool Bools[24] = {};
		FVoxelObjectPtr Objects[3];
		FBodyInstance VisibilityCollision;
		FBodyInstance InvokerCollision;
		FVoxelLODQuality LODQuality;
		FVoxelComponentSettings ComponentSettings;
		FDisplacementFadeRange DisplacementFade;

		void Copy(UWorld& InWorld, const AVoxelWorld& A)
		{
			World = &InWorld;
			VoxelWorld = &A;
			LocalToWorld = A.GetRootComponent()->GetComponentTransform();
			// Fifteen values are followed by seven zeros that fill the array. The comparison goes
			// by position, so the order is free but must be the same for every copy. The zeros are
			// copied and compared as well and so count towards the cost.
			const int32 NewInts[22] = {A.VoxelSize, int32(A.RenderChunkSize), A.MaxLOD, A.MaxBackgroundTasks, A.CollisionChunkSize,
				A.CollisionVoxelSize, A.NavigationChunkSize, A.MaxAdditionalNavigationChunks, A.NavigationVoxelSize,
				A.NaniteMaxTessellationLOD, A.NanitePositionPrecision, A.RaytracingMaxLOD, A.MeshDistanceFieldMaxLOD,
				A.MeshDistanceFieldBricksPerChunk, int32(GMaxRHIFeatureLevel), 0, 0, 0, 0, 0, 0, 0};
			FMemory::Memcpy(Ints, NewInts, sizeof(Ints));
			const float NewFloats[6] = {A.CameraInvokerPositionPrecision, A.MeshDistanceFieldBias, A.CameraScatterInvokerPositionPrecision, 0, 0, 0};
			FMemory::Memcpy(Floats, NewFloats, sizeof(Floats));
			Doubles[0] = A.QualityExponent;
			const bool NewBools[24] = {A.bUseCameraAsInvoker, A.bEnableNanite, A.bLimitMaxLOD, A.bDoubleSidedCollision,
				A.bGenerateOverlapEvents, A.bOverrideCollisionVoxelSize, A.bEnableNavigation, A.bGenerateNavigationInsideNavMeshBounds,
				A.bOnlyGenerateNavigationInEditor, A.bOverrideNavigationVoxelSize, A.bEnableTessellation, A.bEnableDisplacementFade,
				A.bCompressNaniteVertices, A.bUseNaniteBuilder, A.bEnableLumen, A.bEnableRaytracing, A.bGenerateMeshDistanceFields,
				A.bCacheTextureStreaming, A.bRenderScatterActors, A.bUseCameraAsScatterInvoker, false, false, false, false};
			FMemory::Memcpy(Bools, NewBools, sizeof(Bools));
			// Only object pointers are taken, so the comparison tells whether another asset was
			// assigned, not whether the asset's content changed.
			Objects[0] = FVoxelObjectPtr(A.MegaMaterial.Get());
			Objects[1] = FVoxelObjectPtr(A.LayerStack.Get());
			Objects[2] = FVoxelObjectPtr(A.NavigationMeshComponent.Get());
			VisibilityCollision = A.VisibilityCollision;
			InvokerCollision = A.InvokerCollision;
			LODQuality = A.LODQuality;
			ComponentSettings = A.ComponentSettings;
			DisplacementFade = A.DisplacementFade;
		}
		// The transform is compared with a tolerance, so a move of 0.00005 counts as equal, while
		// the arrays are compared byte by byte, where 0.0 and -0.0 differ. The chain stops at the
		// first difference; with an unchanged actor it runs to the end, which is the full cost to
		// measure.
		bool operator==(const FPlainConfig& O) const
		{
			return LocalToWorld.Equals(O.LocalToWorld, 0.0001) &&
				FMemory::Memcmp(Ints, O.Ints, sizeof(Ints)) == 0 &&
				FMemory::Memcmp(Floats, O.Floats, sizeof(Floats)) == 0 &&
				Doubles[0] == O.Doubles[0] &&
				FMemory::Memcmp(Bools, O.Bools, sizeof(Bools)) == 0 &&
				Objects[0].ObjectIndex == O.Objects[0].ObjectIndex && Objects[1].ObjectIndex == O.Objects[1].ObjectIndex &&
				Objects[2].ObjectIndex == O.Objects[2].ObjectIndex &&
				FVoxelUtilities::BodyInstanceCollisionEqual(VisibilityCollision, O.VisibilityCollision) &&
				FVoxelUtilities::BodyInstanceCollisionEqual(InvokerCollision, O.InvokerCollision) &&
				LODQuality == O.LODQuality &&
				ComponentSettings == O.ComponentSettings &&
				DisplacementFade.StartSizePixels == O.DisplacementFade.StartSizePixels &&
				DisplacementFade.EndSizePixels == O.DisplacementFade.EndSizePixels;
		}
	};

	void BM_PlainConfigCopyAndCompare(benchmark::State& State)
	{
		const FIdleWorld Idle;
		FPlainConfig Previous;
		Previous.Copy(*Idle.World, *Idle.Actor);
		FPlainConfig Fresh;
		// This first copy lets the fields get any storage they need before counting starts, as the
		// two extra ticks do for the runtime.
		Fresh.Copy(*Idle.World, *Idle.Actor);
		GNumAllocations = 0;
		GCounting = true;
		for (auto _ : State)
		{
			Fresh.Copy(*Idle.World, *Idle.Actor);
			bool bEqual = Fresh == Previous;
			benchmark::DoNotOptimize(bEqual);
			// The compiler must assume here that memory has changed, so it cannot move the reads
			// of the actor out of the loop.
			benchmark::ClobberMemory();
		}
		GCounting = false;
		ReportAllocations(State, GNumAllocations);
	}
}

BENCHMARK(BM_RuntimeTickNothingChanged);
BENCHMARK(BM_PlainConfigCopyAndCompare);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
