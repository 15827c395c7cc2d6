#include "Engine/World.h"
#include "Dependencies/VoxelDependency.h"
#include "Layers/VoxelLayer.h"
#include "Math/VoxelFloatBox.h"
#include "Stamps/VoxelStampInvalidation.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampTransforms.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Trees/VoxelAABBTree.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"
#include "VoxelStampManagerBenchmarkTypes.h"

// FlushPendingStamps of 10,000 queued registrations of a stamp whose Initialize does nothing,
// against a plain loop doing what filing needs at least: copy each stamp into a shared pointer and
// add it to one array per layer.
//
// ProcessVolumeStampChanges of 1,000 moved volume stamps at levels 0 to 20 (one tree shared by all
// levels), against VoxelCore's FVoxelAABBTree build of the same 2,000 world boxes. That build is
// a floor: the boxes are made beforehand. The second reference does the same work in a plain
// loop: each runtime's transform record and world box, the tree, and the 21 levels' invalidation.
// The invalidation keeps a runtime's box from the batch it entered the layer in: the first
// benchmark has old runtimes seen before and new ones not, as a game has them; the second has
// neither seen, as the plain loop.

namespace
{
	constexpr int32 NumRegistrations = 10000;
	constexpr int32 NumLayers = 2;
	constexpr int32 NumMoved = 1000;

	struct FFixture
	{
		UWorld* World = nullptr;
		TArray<UVoxelVolumeLayer*> Layers;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			for (int32 Index = 0; Index < NumLayers; Index++)
			{
				Layers.Add(NewObject<UVoxelVolumeLayer>());
				Layers.Last()->AddToRoot();
			}
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	FVoxelStampManagerBenchmarkStamp MakeStamp(const int32 Index)
	{
		FVoxelStampManagerBenchmarkStamp Stamp;
		Stamp.Layer = GetFixture().Layers[Index % NumLayers];
		Stamp.Priority = Index % 4;
		const int64 I = Index;
		Stamp.Transform.SetTranslation(FVector((I * 7919) % 10007, (I * 104729) % 10009, (I * 15485863) % 1009));
		return Stamp;
	}

	void BM_FlushPendingStamps(benchmark::State& State)
	{
		FVoxelStampManager& Manager = FVoxelStampManager::Get(*GetFixture().World);
		TArray<TSharedRef<FVoxelStampRefInner>> Holders;
		TArray<FVoxelStampRef> Refs;
		for (int32 Index = 0; Index < NumRegistrations; Index++)
		{
			Refs.Add(FVoxelStampRef(MakeStamp(Index)));
			Holders.Add(Refs.Last().Holder);
		}
		TArray<FVoxelStampRegistration> Registrations;
		TArray<FVoxelStampId> Ids;
		for (auto _ : State)
		{
			State.PauseTiming();
			Registrations.Reset();
			Manager.RegisterStamps(Holders, Registrations, nullptr);
			State.ResumeTiming();

			Manager.FlushPendingStamps();

			State.PauseTiming();
			Ids.Reset();
			for (const FVoxelStampRegistration& Registration : Registrations)
			{
				Ids.Add(Registration.RegistrationId);
			}
			Manager.UnregisterStamps(Ids);
			Manager.FlushPendingStamps();
			State.ResumeTiming();
		}
		State.SetItemsProcessed(State.iterations() * NumRegistrations);
	}
	BENCHMARK(BM_FlushPendingStamps)->Unit(benchmark::kMicrosecond);

	void BM_FlushPendingStampsReference_CopyIntoSharedAndFile(benchmark::State& State)
	{
		TArray<FVoxelStampManagerBenchmarkStamp> Stamps;
		for (int32 Index = 0; Index < NumRegistrations; Index++)
		{
			Stamps.Add(MakeStamp(Index));
		}
		TArray<TSharedPtr<const FVoxelStamp>> Lists[NumLayers];
		for (auto _ : State)
		{
			State.PauseTiming();
			for (TArray<TSharedPtr<const FVoxelStamp>>& List : Lists)
			{
				List.Empty();
			}
			State.ResumeTiming();

			for (int32 Index = 0; Index < NumRegistrations; Index++)
			{
				Lists[Index % NumLayers].Add(MakeShared<FVoxelStampManagerBenchmarkStamp>(Stamps[Index]));
			}
			benchmark::DoNotOptimize(Lists[0].GetData());

			State.PauseTiming();
			for (TArray<TSharedPtr<const FVoxelStamp>>& List : Lists)
			{
				List.Empty();
			}
			State.ResumeTiming();
		}
		State.SetItemsProcessed(State.iterations() * NumRegistrations);
	}
	BENCHMARK(BM_FlushPendingStampsReference_CopyIntoSharedAndFile)->Unit(benchmark::kMicrosecond);

	class FMovedRuntime : public FVoxelVolumeStampRuntime
	{
	public:
		using FVoxelVolumeStampRuntime::FVoxelVolumeStampRuntime;
		FVoxelBox GetLocalBounds() const override
		{
			return FVoxelBox(FVector(-50), FVector(50));
		}
	};

	TArray<FVoxelStampChange> MakeMoves()
	{
		TArray<FVoxelStampChange> Changes;
		for (int32 Index = 0; Index < NumMoved; Index++)
		{
			FVoxelVolumeStamp Stamp = MakeStamp(Index);
			Stamp.LODRange = {0, 20};
			const TSharedRef<FMovedRuntime> Old = MakeShared<FMovedRuntime>(Stamp);
			Stamp.Transform.AddToTranslation(FVector(500, 0, 0));
			Changes.Add({Old, MakeShared<FMovedRuntime>(Stamp)});
		}
		return Changes;
	}

	TArray<TSharedRef<FVoxelDependency>> MakeDependencies()
	{
		TArray<TSharedRef<FVoxelDependency>> Dependencies;
		for (int32 Level = 0; Level < FVoxelStampInvalidator::NumLODs; Level++)
		{
			Dependencies.Add(FVoxelDependency::Create(FString::Printf(TEXT("VolumeStamps Benchmark LOD=%d"), Level)));
		}
		return Dependencies;
	}

	// As in a game: the old runtimes entered the layer in an earlier flush (the layer's
	// invalidation saw them then and kept their boxes), the new ones are seen for the first time.
	// Each iteration makes the new runtimes unseen again; those few thousand stores are timed with
	// the rest, which spares the pauses (dearer than the stores).
	void BM_ProcessVolumeStampChanges(benchmark::State& State)
	{
		const TArray<FVoxelStampChange> Changes = MakeMoves();
		const TArray<TSharedRef<FVoxelDependency>> Dependencies = MakeDependencies();
		{
			TArray<FVoxelStampChange> Entered;
			for (const FVoxelStampChange& Change : Changes)
			{
				Entered.Add({nullptr, Change.OldRuntime});
			}
			FVoxelStampInvalidator(false, 0, FTransform::Identity, FTransform::Identity, Dependencies).ProcessVolumeStampChanges(Entered);
		}
		for (auto _ : State)
		{
			for (const FVoxelStampChange& Change : Changes)
			{
				Change.NewRuntime->CachedWorldBounds.bValid = false;
			}
			FVoxelStampInvalidator Invalidator(false, 0, FTransform::Identity, FTransform::Identity, Dependencies);
			Invalidator.ProcessVolumeStampChanges(Changes);
		}
		State.SetItemsProcessed(State.iterations() * NumMoved);
	}
	BENCHMARK(BM_ProcessVolumeStampChanges)->Unit(benchmark::kMicrosecond);

	// Neither runtime seen before (a layer made after its stamps were filed): both boxes worked out.
	void BM_ProcessVolumeStampChanges_Unseen(benchmark::State& State)
	{
		const TArray<FVoxelStampChange> Changes = MakeMoves();
		const TArray<TSharedRef<FVoxelDependency>> Dependencies = MakeDependencies();
		for (auto _ : State)
		{
			for (const FVoxelStampChange& Change : Changes)
			{
				Change.OldRuntime->CachedWorldBounds.bValid = false;
				Change.NewRuntime->CachedWorldBounds.bValid = false;
			}
			FVoxelStampInvalidator Invalidator(false, 0, FTransform::Identity, FTransform::Identity, Dependencies);
			Invalidator.ProcessVolumeStampChanges(Changes);
		}
		State.SetItemsProcessed(State.iterations() * NumMoved);
	}
	BENCHMARK(BM_ProcessVolumeStampChanges_Unseen)->Unit(benchmark::kMicrosecond);

	void BM_ProcessVolumeStampChangesReference_AABBTreeBuild(benchmark::State& State)
	{
		const TArray<FVoxelStampChange> Changes = MakeMoves();
		TArray<FVoxelFloatBox> Boxes;
		for (const FVoxelStampChange& Change : Changes)
		{
			for (const TSharedPtr<const FVoxelStampRuntime>& Runtime : {Change.OldRuntime, Change.NewRuntime})
			{
				const FVoxelVolumeStamp& Stamp = static_cast<const FVoxelVolumeStampRuntime&>(*Runtime).GetVolumeStamp();
				const FVoxelVolumeTransform Transform = FVoxelVolumeTransform::Make(Runtime->GetTransform(), FTransform::Identity, Runtime->GetLocalBounds(), Stamp.BoundsExtensionMultiplier, Stamp.MaximumBoundsExtension);
				Boxes.Add(FVoxelFloatBox::FromDouble(Transform.TransformBounds(Runtime->GetLocalBounds())));
			}
		}
		for (auto _ : State)
		{
			FVoxelAABBTree::FElements Elements;
			for (int32 Index = 0; Index < Boxes.Num(); Index++)
			{
				Elements.Add(Boxes[Index], Index);
			}
			TSharedRef<const FVoxelAABBTree> Tree = FVoxelAABBTree::Create(MoveTemp(Elements));
			benchmark::DoNotOptimize(Tree);
		}
		State.SetItemsProcessed(State.iterations() * NumMoved);
	}
	BENCHMARK(BM_ProcessVolumeStampChangesReference_AABBTreeBuild)->Unit(benchmark::kMicrosecond);

	void BM_ProcessVolumeStampChangesReference_SameWork(benchmark::State& State)
	{
		const TArray<FVoxelStampChange> Changes = MakeMoves();
		const TArray<TSharedRef<FVoxelDependency>> Dependencies = MakeDependencies();
		for (auto _ : State)
		{
			FVoxelAABBTree::FElements Elements;
			Elements.Reserve(2 * Changes.Num());
			int32 Index = 0;
			for (const FVoxelStampChange& Change : Changes)
			{
				for (const FVoxelStampRuntime* Runtime : {Change.OldRuntime.Get(), Change.NewRuntime.Get()})
				{
					const FVoxelVolumeStamp& Stamp = static_cast<const FVoxelVolumeStampRuntime&>(*Runtime).GetVolumeStamp();
					const FVoxelBox LocalBounds = Runtime->GetLocalBounds();
					const FVoxelVolumeTransform Transform = FVoxelVolumeTransform::Make(Runtime->GetTransform(), FTransform::Identity, LocalBounds, Stamp.BoundsExtensionMultiplier, Stamp.MaximumBoundsExtension);
					Elements.Add(FVoxelFloatBox::FromDouble(Transform.TransformBounds(LocalBounds)), Index++);
				}
			}
			const TSharedRef<const FVoxelAABBTree> Tree = FVoxelAABBTree::Create(MoveTemp(Elements));
			for (const TSharedRef<FVoxelDependency>& Dependency : Dependencies)
			{
				Dependency->InvalidateBoxes(Tree);
			}
		}
		State.SetItemsProcessed(State.iterations() * NumMoved);
	}
	BENCHMARK(BM_ProcessVolumeStampChangesReference_SameWork)->Unit(benchmark::kMicrosecond);
}

int main(int Argc, char** Argv)
{
	FModuleManager::Get().LoadModule(FName(TEXT("Dized")));
	return RunVoxelBenchmarks(Argc, Argv);
}
