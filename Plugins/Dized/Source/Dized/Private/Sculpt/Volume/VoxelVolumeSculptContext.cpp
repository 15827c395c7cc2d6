/*
 * Supplies the distances that lie beneath a sculpt, 512 at a time for one near chunk, and finds
 * the stack layer that a stamp sculpts on. The layer provider asks a shared cache first; on a miss
 * it samples the layer below the actor's own stamp, converts the result to voxel units, stores it
 * with a dependency tracker and passes it on. Once that tracker is invalidated the cache reports
 * the chunk as missing, which leads to a new sampling. The cache is guarded by a spinning
 * reader-writer lock held only around map access.
 */
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Sculpt/Volume/VoxelVolumeSculptBlend.h"
#include "Sculpt/Volume/VoxelVolumeSculptRegistrations.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Layers/VoxelLayerStack.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelQuery.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "World/VoxelWorld.h"
#include "Engine/World.h"
#include "EngineUtils.h"

#include <thread>

namespace
{
	FString LayerList(const UVoxelLayerStack& Stack)
	{
		TArray<FString> Names;
		for (const UVoxelVolumeLayer* Layer : Stack.VolumeLayers)
		{
			Names.Add(Layer ? Layer->GetPathName() : TEXT("None"));
		}
		return FString::Join(Names, TEXT(", "));
	}
}

// The array lives on the stack, so the callback must copy whatever it wants to keep.
void FVoxelVolumeSculptVoidProvider::GetPreviousDistances(const FIntVector& NearKey, TFunctionRef<void(TConstArrayView<float> Distances)> Callback) const
{
	float Distances[512];
	for (float& Distance : Distances)
	{
		Distance = FVoxelVolumeSculptBlend::MakeVoid();
	}
	Callback(TConstArrayView<float>(Distances, 512));
}

// The shared pointer is copied under the lock, so the chunk stays alive even if a writer replaces
// the entry right after. An invalidated chunk is not removed here; it is only withheld from the
// caller.
TSharedPtr<const FVoxelVolumeSculptPreviousChunk> FVoxelVolumeSculptPreviousCache::Find(const FIntVector& NearKey) const
{
	ReadLock();
	const TSharedPtr<const FVoxelVolumeSculptPreviousChunk>* Found = Chunks.Find(NearKey);
	TSharedPtr<const FVoxelVolumeSculptPreviousChunk> Chunk = Found ? *Found : nullptr;
	ReadUnlock();
	if (Chunk && Chunk->DependencyTracker && Chunk->DependencyTracker->IsInvalidated())
	{
		return nullptr;
	}
	return Chunk;
}

void FVoxelVolumeSculptPreviousCache::Store(const FIntVector& NearKey, const TSharedRef<const FVoxelVolumeSculptPreviousChunk>& Chunk)
{
	WriteLock();
	Chunks.Add(NearKey, Chunk);
	WriteUnlock();
}

// Invalidated chunks that are still in the map are counted too.
int32 FVoxelVolumeSculptPreviousCache::Num() const
{
	ReadLock();
	const int32 Result = Chunks.Num();
	ReadUnlock();
	return Result;
}

// The low bits of LockWord count readers and 0x10000 marks a writer, so three readers give 3. The
// lock does not nest: asking for the write lock while holding a read lock would spin forever.
void FVoxelVolumeSculptPreviousCache::ReadLock() const
{
	while (true)
	{
		uint32 Word = LockWord.load(std::memory_order_relaxed);
		// The exchange succeeds only if the word is still the one just read, so a writer arriving
		// in between forces another round. The weak form may also fail for no reason, which the
		// loop absorbs.
		if (!(Word & 0x10000) && LockWord.compare_exchange_weak(Word, Word + 1, std::memory_order_acquire))
		{
			return;
		}
		std::this_thread::yield();
	}
}

void FVoxelVolumeSculptPreviousCache::ReadUnlock() const
{
	LockWord.fetch_sub(1, std::memory_order_release);
}

void FVoxelVolumeSculptPreviousCache::WriteLock() const
{
	while (true)
	{
		// Must be reset on each round, because a failed exchange overwrites it with the current
		// word. With 2 readers it would hold 2, and the next try would match and lock them out
		// while they still read.
		uint32 Expected = 0;
		if (LockWord.compare_exchange_weak(Expected, 0x10000, std::memory_order_acquire))
		{
			return;
		}
		std::this_thread::yield();
	}
}

void FVoxelVolumeSculptPreviousCache::WriteUnlock() const
{
	// Clears the writer bit alone; release makes the map changes visible to the next thread that
	// acquires the lock.
	LockWord.fetch_and(~uint32(0x10000), std::memory_order_release);
}

// No lock is held while sampling, so two threads missing on the same key may both do the work,
// each passing on its own result.
void FVoxelVolumeSculptLayerProvider::GetPreviousDistances(const FIntVector& NearKey, TFunctionRef<void(TConstArrayView<float> Distances)> Callback) const
{
	if (const TSharedPtr<const FVoxelVolumeSculptPreviousChunk> Cached = Cache->Find(NearKey))
	{
		Callback(TConstArrayView<float>(Cached->Distances, 512));
		return;
	}

	FVoxelDoubleVectorBuffer Positions;
	Positions.Allocate(512);
	for (int32 Z = 0; Z < 8; Z++)
	{
		for (int32 Y = 0; Y < 8; Y++)
		{
			for (int32 X = 0; X < 8; X++)
			{
				// Near key 2 with X = 3 is voxel 19. Multiplying as double keeps large keys from
				// overflowing an integer.
				const FVector Voxel(double(NearKey.X) * 8. + X, double(NearKey.Y) * 8. + Y, double(NearKey.Z) * 8. + Z);
				const FVector World(Cache->VoxelToWorld.TransformPosition(Voxel));
				const int32 Index = X + 8 * Y + 64 * Z;
				Positions.X.SetGeneric(Index, FVoxelRuntimePinValue::Make(World.X));
				Positions.Y.SetGeneric(Index, FVoxelRuntimePinValue::Make(World.Y));
				Positions.Z.SetGeneric(Index, FVoxelRuntimePinValue::Make(World.Z));
			}
		}
	}

	const TSharedRef<FVoxelVolumeSculptPreviousChunk> Chunk = MakeShared<FVoxelVolumeSculptPreviousChunk>();
	FVoxelDependencyCollector Collector(GVoxelVolumeSculptPreviousChunkName);
	{
		FVoxelQuery Query(0, *Layers, *SurfaceTypes, Collector);
		// The evaluation stops at the actor's own sculpt stamp: only what lies below it is read.
		Query.StopBeforeStamp.Function = [](const void* Context, const FVoxelStampRuntime& Stamp)
		{
			return FVoxelVolumeSculptStampRuntime::IsRuntimeOfActor(static_cast<const FVoxelVolumeSculptPreviousCache*>(Context)->Actor, Stamp);
		};
		// The lambda captures nothing and gets the cache through this raw pointer, so its cast has
		// to name the same type as is stored here.
		Query.StopBeforeStamp.Context = &Cache.Get();
		const FVoxelFloatBuffer Distances = Query.SampleVolumeLayer(StackLayer, Positions);
		const double Scale = FVoxelVolumeSculptContextUtilities::GetScale(Cache->VoxelToWorld);
		for (int32 Index = 0; Index < 512; Index++)
		{
			// A buffer holding a single value stands for a constant, which is repeated for all 512
			// voxels. World distances become voxel distances: 50 at a scale of 100 gives 0.5.
			Chunk->Distances[Index] = float(double(Distances[Distances.Num() == 1 ? 0 : Index]) / Scale);
		}
	}
	// Has to come before Store, since other threads can see the chunk from then on and read it as
	// const.
	Chunk->DependencyTracker = Collector.Finalize(nullptr, {});
	Cache->Store(NearKey, Chunk);
	Callback(TConstArrayView<float>(Chunk->Distances, 512));
}

// StackOverride is decisive: if it lacks the layer the call fails without trying the worlds.
// Otherwise the first world whose stack contains the layer wins. Each failure is reported here and
// returns an unset value.
TOptional<FVoxelWeakStackLayer> FVoxelVolumeSculptContextUtilities::ResolveStackLayer(const FVoxelVolumeSculptStamp& Stamp, UWorld* World)
{
	const UVoxelVolumeLayer* Layer = Stamp.Layer;
	if (!Layer)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: Stamp has no layer assigned"));
		return {};
	}
	if (Stamp.StackOverride)
	{
		if (Stamp.StackOverride->VolumeLayers.Contains(Layer))
		{
			return FVoxelWeakStackLayer::Make(Stamp.StackOverride, Layer);
		}
		FVoxelMessage::Report(EVoxelMessageSeverity::Error,
			TEXT("Cannot sculpt: Failed to find a matching layer in StackOverride.\nStackOverride: {0}\nStackOverride layers: {1}\nStamp layer: {2}"),
			Stamp.StackOverride.Get(), LayerList(*Stamp.StackOverride), Layer);
		return {};
	}
	TArray<FString> Worlds;
	if (World)
	{
		for (TActorIterator<AVoxelWorld> It(World); It; ++It)
		{
			if (It->LayerStack && It->LayerStack->VolumeLayers.Contains(Layer))
			{
				return FVoxelWeakStackLayer::Make(It->LayerStack, Layer);
			}
			Worlds.Add(It->GetPathName());
		}
	}
	FVoxelMessage::Report(EVoxelMessageSeverity::Error,
		TEXT("Cannot sculpt: Failed to find a Dized World with a compatible stack.\nYou need a Dized World with a LayerStack containing the following layer in your scene: {0}\nIf this sculpt stamp is not meant to be rendered with a Dized World, manually set StackOverride\nVoxel Worlds checked: {1}"),
		Layer, FString::Join(Worlds, TEXT(", ")));
	return {};
}

// Returns the longest axis, so axes of 100, 100 and 200 give 200. For perpendicular axes, dividing
// by the longest one never overstates a distance in voxels. Axes of almost no length are skipped,
// and 0 is returned if none is left.
double FVoxelVolumeSculptContextUtilities::GetScale(const FMatrix& VoxelToWorld)
{
	double Result = 0.;
	for (int32 Row = 0; Row < 3; Row++)
	{
		const FVector Axis(VoxelToWorld.M[Row][0], VoxelToWorld.M[Row][1], VoxelToWorld.M[Row][2]);
		const double SquaredLength = Axis.SizeSquared();
		if (SquaredLength > 1e-8)
		{
			Result = FMath::Max(Result, FMath::Sqrt(SquaredLength));
		}
	}
	return Result;
}

// Compares exactly, without a tolerance, so a matrix holding a NaN differs even from itself.
bool FVoxelVolumeSculptContextUtilities::IsSameMatrix(const FMatrix& A, const FMatrix& B)
{
	for (int32 Row = 0; Row < 4; Row++)
	{
		for (int32 Column = 0; Column < 4; Column++)
		{
			if (!(A.M[Row][Column] == B.M[Row][Column]))
			{
				return false;
			}
		}
	}
	return true;
}
