/*
 * Times fetching a world's unchanged layers and building a volume stamp tree, each beside
 * hand-written code for comparison. The fixture world is built on first use and shared by the
 * benchmarks that need one. The tree benchmarks each make the same 10,000 stamps from index
 * formulas, so the build, the plain loop and the floor start from equal input. Setup stays outside
 * the timed loops, and main loads a module before any of it runs.
 */
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayerStamps.h"
#include "Layers/VoxelLayerTracker.h"
#include "Layers/VoxelLayers.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTree.h"
#include "Trees/VoxelAABBTree.h"
#include "Math/VoxelFloatBox.h"
#include "UObject/ObjectKey.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

#include <algorithm>
#include <atomic>
#include <vector>

// FVoxelLayers::Get with nothing changed, over 10 stacks of two layers each, against what it must
// at least do: find the world's snapshot holder in a map, compare its serial with an atomic counter
// and hand out a shared reference.
//
// FVoxelStampTree::Build of 10,000 volume stamps, against a plain single-threaded loop doing the
// same work: read each stamp's keys, flags and local boxes, std::sort the keys, make each entry's
// transform and bounds, clip by the Intersect stamps and build the AABB tree; and against a floor
// that only sorts keys and builds the tree over boxes computed beforehand, reading no stamp.

namespace
{
	class FHeightRuntime : public FVoxelHeightStampRuntime
	{
	public:
		using FVoxelHeightStampRuntime::FVoxelHeightStampRuntime;
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			return {FVoxelBox(FVector(-50), FVector(50))};
		}
	};

	// Uses the same fixed cube as the height stamps. The floor benchmark writes its boxes as P -
	// 50 to P + 50, so a change of size here must be made there too.
	class FVolumeRuntime : public FVoxelVolumeStampRuntime
	{
	public:
		using FVoxelVolumeStampRuntime::FVoxelVolumeStampRuntime;
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			return {FVoxelBox(FVector(-50), FVector(50))};
		}
	};

	struct FFixture
	{
		UWorld* World = nullptr;
		TArray<UObject*> Objects;

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
			for (int32 Index = 0; Index < 10; Index++)
			{
				UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>();
				Stack->HeightLayers = {NewObject<UVoxelHeightLayer>()};
				Stack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
				Stack->AddToRoot();
				FVoxelHeightStamp Stamp;
				Stamp.Layer = Stack->HeightLayers[0];
				Stamp.Transform.SetTranslation(FVector(Index * 100, 0, 0));
				Manager.Register(MakeShared<FHeightRuntime>(Stamp));
			}
			// The first Get and the draining of the task queue happen here, so the timed loops do
			// not pay for them.
			FVoxelLayers::Get(World);
			FVoxelStampTreeTaskQueue::Drain();
		}
	};

	// Built on the first call rather than at program start, so main has loaded its module by then;
	// later calls return the same world.
	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_LayersGetUnchanged(benchmark::State& State)
	{
		UWorld* World = GetFixture().World;
		for (auto _ : State)
		{
			TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Get(World);
			benchmark::DoNotOptimize(Layers);
		}
	}
	BENCHMARK(BM_LayersGetUnchanged);

	struct FReferenceHolder
	{
		std::atomic<uint64> Counter = 0;
		TSharedPtr<FVoxelLayers> Layers;
	};

	void BM_LayersGetReference_MapLookupAndAtomicCompare(benchmark::State& State)
	{
		UWorld* World = GetFixture().World;
		TMap<FObjectKey, TSharedPtr<FReferenceHolder>> Map;
		// Eight filler entries make the lookup search a map of nine; their Layers stay null and
		// are not read.
		for (int32 Index = 0; Index < 8; Index++)
		{
			Map.Add(FObjectKey(NewObject<UVoxelHeightLayer>()), MakeShared<FReferenceHolder>());
		}
		const TSharedRef<FReferenceHolder> Holder = MakeShared<FReferenceHolder>();
		Holder->Layers = FVoxelLayers::Get(World);
		Map.Add(FObjectKey(World), Holder);
		for (auto _ : State)
		{
			// Built and made opaque inside the loop, so the compiler cannot do the lookup once and
			// reuse its result.
			FObjectKey Key(World);
			benchmark::DoNotOptimize(Key);
			const FReferenceHolder& Found = **Map.Find(Key);
			TSharedRef<FVoxelLayers> Layers = Found.Layers->Serial == Found.Counter.load() ? Found.Layers.ToSharedRef() : FVoxelLayers::Empty();
			benchmark::DoNotOptimize(Layers);
		}
	}
	BENCHMARK(BM_LayersGetReference_MapLookupAndAtomicCompare);

	constexpr int32 NumStamps = 10000;

	// Values depend on the index alone, so each call yields equal stamps. Index 1 gets priority 1,
	// blend mode 1 and position (7919, 4639, 740). Priorities 0 and 2 have mode 0, and 1 and 3
	// have mode 1, so within a priority the sort is settled by position.
	TArray<TSharedRef<const FVoxelStampRuntime>> MakeStamps(UVoxelVolumeLayer* Layer)
	{
		TArray<TSharedRef<const FVoxelStampRuntime>> Stamps;
		for (int32 Index = 0; Index < NumStamps; Index++)
		{
			FVoxelVolumeStamp Stamp;
			Stamp.Layer = Layer;
			Stamp.Priority = Index % 4;
			Stamp.BlendMode = EVoxelVolumeBlendMode(Index % 2 == 0 ? 0 : 1);
			Stamp.BoundsExtensionMultiplier = 0;
			// Widened first: 9999 * 15485863 is about 1.5e11, far past the int32 limit.
			const int64 I = Index;
			Stamp.Transform.SetTranslation(FVector((I * 7919) % 10007, (I * 104729) % 10009, (I * 15485863) % 1009));
			Stamps.Add(MakeShared<FVolumeRuntime>(Stamp));
		}
		return Stamps;
	}

	void BM_StampTreeBuild(benchmark::State& State)
	{
		UVoxelVolumeLayer* Layer = NewObject<UVoxelVolumeLayer>();
		Layer->AddToRoot();
		const TSharedRef<FVoxelLayerTracker> Tracker = FVoxelLayerTracker::Create(GetFixture().World, nullptr);
		const TSharedRef<FVoxelLayerStamps> LayerStamps = MakeShared<FVoxelLayerStamps>(*Tracker, 100000.f, *Layer);
		const TArray<TSharedRef<const FVoxelStampRuntime>> Stamps = MakeStamps(Layer);
		for (auto _ : State)
		{
			TSharedRef<const FVoxelStampTree> Tree = FVoxelStampTree::Build(*LayerStamps, 0, Stamps, nullptr);
			benchmark::DoNotOptimize(Tree);
		}
		State.SetItemsProcessed(State.iterations() * NumStamps);
	}
	BENCHMARK(BM_StampTreeBuild)->Unit(benchmark::kMicrosecond);

	// The build's work done the plain way, on one thread.
	void BM_StampTreeBuildReference_PlainLoop(benchmark::State& State)
	{
		// Sort fields come first, in order of comparison; the infinite flag and boxes are kept so
		// that later steps need not ask the stamp again. Runtime is a plain pointer, valid while
		// Kept holds the stamps.
		struct FKey
		{
			int32 Priority;
			int32 BlendOrder;
			double Z, X, Y;
			uint64 Hash;
			const FVoxelVolumeStampRuntime* Runtime;
			bool bInfinite;
			FVoxelStampLocalBounds Boxes;
		};
		UVoxelVolumeLayer* Layer = NewObject<UVoxelVolumeLayer>();
		Layer->AddToRoot();
		const TSharedRef<FVoxelLayerTracker> Tracker = FVoxelLayerTracker::Create(GetFixture().World, nullptr);
		const TSharedRef<FVoxelLayerStamps> LayerStamps = MakeShared<FVoxelLayerStamps>(*Tracker, 100000.f, *Layer);
		const TArray<TSharedRef<const FVoxelStampRuntime>> Stamps = MakeStamps(Layer);
		const FTransform& LocalToWorld = LayerStamps->LocalToWorld;
		const FTransform& WorldToLocal = LayerStamps->WorldToLocal;
		int64 NumEntries = 0;
		for (auto _ : State)
		{
			// The tree keeps the stamps.
			TArray<TSharedRef<const FVoxelStampRuntime>> Kept = Stamps;
			std::vector<FKey> Keys;
			Keys.reserve(Kept.Num());
			for (const TSharedRef<const FVoxelStampRuntime>& Runtime : Kept)
			{
				if (Runtime->IsHeight())
				{
					continue;
				}
				const FVoxelVolumeStampRuntime& Volume = static_cast<const FVoxelVolumeStampRuntime&>(*Runtime);
				const FVector P = LocalToWorld.InverseTransformPosition(Runtime->GetTransform().GetTranslation());
				// Intersect, Additive, Subtractive, Override.
				constexpr int32 BlendOrders[] = {2, 3, 1, 4};
				// The table is indexed by blend mode and yields a rank: mode 0 ranks 2, mode 1
				// ranks 3. The mask keeps the index within the four elements.
				const int32 BlendOrder = BlendOrders[int32(Volume.GetVolumeStamp().BlendMode) & 3];
				Keys.push_back({Runtime->GetStamp().Priority, BlendOrder, P.Z, P.X, P.Y, Runtime->GetStampHash(), &Volume, Runtime->IsInfinite(), Runtime->GetAllLocalBounds()});
			}
			// Lower priorities come first whatever their blend mode, and each further field breaks
			// ties of those before it. Keys equal in all six fields have no defined order, as
			// std::sort is not stable.
			std::sort(Keys.begin(), Keys.end(), [](const FKey& A, const FKey& B)
			{
				if (A.Priority != B.Priority) return A.Priority < B.Priority;
				if (A.BlendOrder != B.BlendOrder) return A.BlendOrder < B.BlendOrder;
				if (A.Z != B.Z) return A.Z < B.Z;
				if (A.X != B.X) return A.X < B.X;
				if (A.Y != B.Y) return A.Y < B.Y;
				return A.Hash < B.Hash;
			});
			std::vector<FVoxelStampTree::FVolumeEntry> Entries;
			std::vector<bool> Intersects;
			std::vector<int32> Infinite;
			for (const FKey& Key : Keys)
			{
				const FVoxelVolumeStamp& Stamp = Key.Runtime->GetVolumeStamp();
				// One entry per box, so the boxes of a stamp sit next to each other, which the
				// backward walk relies on to notice a change of stamp.
				for (int32 Box = 0; Box < Key.Boxes.Num(); Box++)
				{
					FVoxelStampTree::FVolumeEntry& Entry = Entries.emplace_back();
					Entry.StampRuntime = Key.Runtime;
					Entry.BoxIndex = Box;
					Entry.Payload = FVoxelVolumeTransform::Make(Key.Runtime->GetTransform(), WorldToLocal, Key.Boxes[Box], Stamp.BoundsExtensionMultiplier, Stamp.MaximumBoundsExtension);
					Entry.Bounds = Entry.Payload.TransformBounds(Key.Boxes[Box]);
					Intersects.push_back(Stamp.BlendMode == EVoxelVolumeBlendMode::Intersect);
					if (Intersects.back())
					{
						Entry.Payload.MaxDistance = std::numeric_limits<float>::infinity();
					}
					if (Key.bInfinite)
					{
						Infinite.push_back(int32(Entries.size() - 1));
					}
				}
			}
			// Walked from last to first, so an Intersect stamp clips the entries sorted before it.
			// Along one axis: an Intersect box from 0 to 100, sorted after a box from 80 to 180,
			// sets Clip to 0 to 100, and the earlier box shrinks to 80 to 100.
			FVoxelBox Clip = FVoxelBox::Infinite;
			// Gathers the boxes of the stamp being walked, starting from an inverted box so that
			// the first union gives that stamp's box itself.
			FVoxelBox Union = FVoxelBox::InvertedInfinite;
			std::vector<int32> InTree;
			for (int32 Index = int32(Entries.size()) - 1; Index >= 0; Index--)
			{
				FVoxelStampTree::FVolumeEntry& Entry = Entries[Index];
				// Runs when the walk moves on to another stamp, not for each box, so the boxes of
				// one Intersect stamp are joined before they clip and do not cut each other.
				if (Index + 1 < int32(Entries.size()) && Entries[Index + 1].StampRuntime != Entry.StampRuntime)
				{
					if (Intersects[Index + 1])
					{
						const FVoxelBox Cut = Clip.IntersectWith(Union);
						Clip = Cut.IsValid() ? Cut : FVoxelBox();
					}
					Union = FVoxelBox::InvertedInfinite;
				}
				Union = Union.Union(Entry.Bounds);
				const FVoxelBox Cut = Entry.Bounds.IntersectWith(Clip);
				Entry.Bounds = Cut.IsValid() ? Cut : FVoxelBox();
				// Entries with unbounded, invalid or zero bounds stay out of the tree but remain
				// in Entries, so they still count in NumEntries.
				if (Entry.Bounds.IsFinite() && Entry.Bounds.IsValid() && !Entry.Bounds.IsZero())
				{
					InTree.push_back(Index);
				}
			}
			FVoxelAABBTree::FElements Elements;
			Elements.Reserve(int32(InTree.size()));
			// InTree was filled backwards; reading it in reverse adds the elements in sorted
			// order.
			for (int32 Index = int32(InTree.size()) - 1; Index >= 0; Index--)
			{
				Elements.Add(FVoxelFloatBox::FromDouble(Entries[InTree[Index]].Bounds), InTree[Index]);
			}
			FVoxelAABBTree Tree(12, 1);
			Tree.Build(MoveTemp(Elements));
			NumEntries = int64(Entries.size());
			benchmark::DoNotOptimize(Tree);
			benchmark::DoNotOptimize(Infinite.data());
		}
		// Runs outside the timing and compares entry counts, not bounds; a mismatch marks the
		// result as an error.
		if (NumEntries != FVoxelStampTree::Build(*LayerStamps, 0, Stamps, nullptr)->NumEntries())
		{
			State.SkipWithError("the reference made another number of entries than the build");
		}
		State.SetItemsProcessed(State.iterations() * NumStamps);
	}
	BENCHMARK(BM_StampTreeBuildReference_PlainLoop)->Unit(benchmark::kMicrosecond);

	// A floor, not a reference: the keys and boxes are ready before the loop, so no stamp is read
	// and no transform or bounds computed, nor any clipping done.
	void BM_StampTreeBuildFloor_SortAndAABBBuild(benchmark::State& State)
	{
		struct FKey
		{
			int32 Priority;
			int32 BlendOrder;
			double Z, X, Y;
			uint64 Hash;
			const FVoxelStampRuntime* Runtime;
		};
		UVoxelVolumeLayer* Layer = NewObject<UVoxelVolumeLayer>();
		Layer->AddToRoot();
		const TArray<TSharedRef<const FVoxelStampRuntime>> Stamps = MakeStamps(Layer);
		std::vector<FKey> Keys;
		TArray<FVoxelFloatBox> Boxes;
		for (const TSharedRef<const FVoxelStampRuntime>& Runtime : Stamps)
		{
			const FVector P = Runtime->GetTransform().GetTranslation();
			// The raw blend mode serves as the rank: modes 0 and 1 sort in the same order as the
			// plain loop's ranks 2 and 3.
			Keys.push_back({Runtime->GetStamp().Priority, int32(static_cast<const FVoxelVolumeStampRuntime&>(*Runtime).GetVolumeStamp().BlendMode), P.Z, P.X, P.Y, Runtime->GetStampHash(), &*Runtime});
			Boxes.Add(FVoxelFloatBox::FromDouble(FVoxelBox(P - 50, P + 50)));
		}
		for (auto _ : State)
		{
			// A fresh copy each time, since sorting in place would hand later iterations sorted
			// input. The copy is part of the measured time.
			std::vector<FKey> Sorted = Keys;
			std::sort(Sorted.begin(), Sorted.end(), [](const FKey& A, const FKey& B)
			{
				if (A.Priority != B.Priority) return A.Priority < B.Priority;
				if (A.BlendOrder != B.BlendOrder) return A.BlendOrder < B.BlendOrder;
				if (A.Z != B.Z) return A.Z < B.Z;
				if (A.X != B.X) return A.X < B.X;
				if (A.Y != B.Y) return A.Y < B.Y;
				return A.Hash < B.Hash;
			});
			FVoxelAABBTree::FElements Elements;
			Elements.Reserve(NumStamps);
			// Elements go in by creation order, not sorted order: the sort and the tree build are
			// two independent jobs here.
			for (int32 Index = 0; Index < NumStamps; Index++)
			{
				Elements.Add(Boxes[Index], Index);
			}
			FVoxelAABBTree Tree(12, 1);
			Tree.Build(MoveTemp(Elements));
			benchmark::DoNotOptimize(Sorted.data());
			benchmark::DoNotOptimize(Tree);
		}
		State.SetItemsProcessed(State.iterations() * NumStamps);
	}
	BENCHMARK(BM_StampTreeBuildFloor_SortAndAABBBuild)->Unit(benchmark::kMicrosecond);
}

// The module is loaded before RunVoxelBenchmarks, since the fixture creates the world and its
// objects while a benchmark runs.
int main(int Argc, char** Argv)
{
	FModuleManager::Get().LoadModule(FName(TEXT("Dized")));
	return RunVoxelBenchmarks(Argc, Argv);
}
