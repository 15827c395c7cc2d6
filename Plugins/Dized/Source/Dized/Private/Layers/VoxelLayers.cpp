/*
 * Hands out the layer snapshot of a world or of one actor and looks up layers in it by key. The
 * getters update the tracker first, so changes made before the call are included. A caller keeps
 * its snapshot alive by holding the reference, even after the tracker moves on to a newer one. A
 * successful lookup adds the snapshot's dependency to the caller's collector.
 */
#include "Layers/VoxelLayers.h"
#include "Layers/VoxelLayerTracker.h"

TSharedRef<FVoxelLayers> FVoxelLayers::Get(UWorld* World)
{
	if (!World)
	{
		return Empty();
	}
	const TSharedRef<FVoxelLayerTracker> Tracker = FVoxelLayerTrackerSubsystem::Get(*World).GetDefaultTracker();
	Tracker->Update();
	return Tracker->Layers.ToSharedRef();
}

// Without an owner this falls back to the default tracker, and without a world to the empty
// snapshot.
TSharedRef<FVoxelLayers> FVoxelLayers::GetForActor(UWorld* World, AActor* Owner)
{
	if (!World || !Owner)
	{
		return Get(World);
	}
	const TSharedRef<FVoxelLayerTracker> Tracker = FVoxelLayerTrackerSubsystem::Get(*World).FindOrAddTracker(*Owner);
	Tracker->Update();
	return Tracker->Layers.ToSharedRef();
}

TSharedRef<FVoxelLayers> FVoxelLayers::Empty()
{
	// Never destroyed: its dependency must not be released after the dependency manager at exit.
	static const TSharedRef<FVoxelLayers>* const Layers = new TSharedRef<FVoxelLayers>(MakeShared<FVoxelLayers>(FVoxelDependency::Create(TEXT("FVoxelLayers::Empty"))));
	return *Layers;
}

bool FVoxelLayers::HasLayer(const FVoxelWeakStackLayer& Key, FVoxelDependencyCollector& Collector) const
{
	// Added before the lookup, so a negative answer is also invalidated when the layer appears
	// later.
	Collector.AddDependency(*Dependency);
	return Key.Type == EVoxelLayerType::Height ? HeightLayers.Contains(Key) : VolumeLayers.Contains(Key);
}

TSharedPtr<const FVoxelHeightLayerRuntime> FVoxelLayers::FindHeightLayer(const FVoxelWeakStackLayer& Key, FVoxelDependencyCollector& Collector) const
{
	// A key of the other type is refused before the map is searched.
	if (Key.Type != EVoxelLayerType::Height)
	{
		return nullptr;
	}
	const TSharedRef<const FVoxelHeightLayerRuntime>* Runtime = HeightLayers.Find(Key);
	if (!Runtime)
	{
		return nullptr;
	}
	Collector.AddDependency(*Dependency);
	return *Runtime;
}

TSharedPtr<const FVoxelVolumeLayerRuntime> FVoxelLayers::FindVolumeLayer(const FVoxelWeakStackLayer& Key, FVoxelDependencyCollector& Collector) const
{
	if (Key.Type != EVoxelLayerType::Volume)
	{
		return nullptr;
	}
	const TSharedRef<const FVoxelVolumeLayerRuntime>* Runtime = VolumeLayers.Find(Key);
	if (!Runtime)
	{
		return nullptr;
	}
	Collector.AddDependency(*Dependency);
	return *Runtime;
}

// An unset result means that the layer is not in the snapshot. The layer's own GetBounds also gets
// the collector, to add what it depends on.
TOptional<FVoxelBox> FVoxelLayers::GetBounds(const FVoxelWeakStackLayer& Key, FVoxelDependencyCollector& Collector) const
{
	Collector.AddDependency(*Dependency);
	if (Key.Type == EVoxelLayerType::Height)
	{
		const TSharedRef<const FVoxelHeightLayerRuntime>* Runtime = HeightLayers.Find(Key);
		return Runtime ? (*Runtime)->GetBounds(Collector) : TOptional<FVoxelBox>();
	}
	const TSharedRef<const FVoxelVolumeLayerRuntime>* Runtime = VolumeLayers.Find(Key);
	return Runtime ? (*Runtime)->GetBounds(Collector) : TOptional<FVoxelBox>();
}
