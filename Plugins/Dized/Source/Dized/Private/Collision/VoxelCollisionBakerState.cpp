/*
 * Turns the voxel surface within a radius of an actor into one triangle collider per chunk, and
 * saves and restores those chunks. Start copies what the workers need from the actor on the game
 * thread, then Update picks the chunk keys in a background task, drops entries that no longer
 * apply and starts one task per stale chunk. Such a task probes the volume, meshes the chunk if a
 * surface may cross it and builds the collider. The Chunks map has no lock here: tasks write
 * through pointers into it, so its set of keys must not change until the update's future
 * completes.
 */
#include "Collision/VoxelCollisionBakerState.h"

#include "Collision/VoxelCollisionBaker.h"
#include "Collision/VoxelCollider.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "HAL/PlatformProcess.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Query/VoxelQuery.h"
#include "Render/VoxelDebugDrawer.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Startup/DizedConsoleVariables.h"
#include "Startup/DizedNames.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Tasks/VoxelTaskContext.h"
#include "Trees/VoxelTriangleAABBTree.h"

namespace
{
	// Stands at the head of the saved data and is compared on load. A change to the order or type
	// of anything Serialize writes needs a new value, because nothing else in the data tells one
	// layout from another.
	constexpr int32 DataVersion = 0;

	// Reads an engine array of Num elements with Read, growing in steps so that a count the bytes
	// cannot hold fails the archive instead of allocating for it.
	template <typename T, typename ReadType>
	bool LoadArray(FArchive& Ar, TArray<T>& Out, ReadType&& Read)
	{
		int32 Num = 0;
		Ar << Num;
		// A negative count can only come from bad data. Setting the archive's error makes later
		// reads through it fail too, so the caller needs to check just the returned bool.
		if (Ar.IsError() || Num < 0)
		{
			Ar.SetError();
			return false;
		}
		Out.Reset();
		for (int32 Index = 0; Index < Num; Index++)
		{
			// With Num = 10000 this reserves 4096, 8192 and then 10000 elements, at Index 0, 4096
			// and 8192. A huge count in a short archive therefore costs one step of memory before
			// the read fails.
			if ((Index & 4095) == 0)
			{
				Out.Reserve(FMath::Min(Num, Index + 4096));
			}
			Read(Out.Emplace_GetRef());
			if (Ar.IsError())
			{
				Out.Reset();
				return false;
			}
		}
		return true;
	}

	// Writes the count and then the elements, the layout LoadArray reads back.
	template <typename T, typename WriteType>
	void SaveArray(FArchive& Ar, const TArray<T>& Array, WriteType&& Write)
	{
		int32 Num = Array.Num();
		Ar << Num;
		for (const T& Element : Array)
		{
			// The archive operators take a non-const reference because the same operator loads and
			// saves. The cast holds only while Ar is saving, when elements are read and not
			// written.
			Write(const_cast<T&>(Element));
		}
	}
}

FVoxelCollisionBakerState::FVoxelCollisionBakerState(const int32 InVoxelSize, const int32 InChunkSize)
	: VoxelSize(InVoxelSize)
	, ChunkSize(InChunkSize)
{
}

// Copies the world's layers, the tables and the actor's placement into members, so that the
// background tasks never touch the actor. It must not run during an update, as the tasks read
// these members without a lock.
void FVoxelCollisionBakerState::Refresh(const AVoxelCollisionBaker& Baker)
{
	check(IsInGameThread());
	Layers = FVoxelLayers::Get(Baker.GetWorld());
	SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
	MegaMaterial = FVoxelMegaMaterialProxy::GetDefault();
	const USceneComponent* Root = Baker.GetRootComponent();
	Position = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	Radius = Baker.Radius;
}

// The flags are cleared before the update is launched. A dependency that changes while chunks are
// being computed sets bDirty again, and clearing it afterwards would lose that change.
void FVoxelCollisionBakerState::Start(const AVoxelCollisionBaker& Baker)
{
	bDirty = false;
	bApplied = false;
	Refresh(Baker);
	PendingFuture = Update(FVoxelWeakStackLayer(Baker.Layer));
}

// Blocks the calling thread, sleeping PollSeconds between checks. It does not cancel anything, so
// the wait lasts as long as the chunk tasks do.
void FVoxelCollisionBakerState::WaitForUpdate(const double PollSeconds) const
{
	while (!IsUpdateComplete())
	{
		FPlatformProcess::Sleep(float(PollSeconds));
	}
}

// Returns the keys of the chunks whose bounding sphere touches the sphere around Position. An
// unset result means the work was cancelled, while an empty array means that no chunk qualifies or
// the input is unusable; Update must tell these apart, since an empty selection removes the stored
// chunks.
TOptional<TArray<FIntVector>> FVoxelCollisionBakerState::SelectChunks(const FVector& Position, const double Radius, const int32 VoxelSize, const int32 ChunkSize, const std::atomic<bool>* bCancelled)
{
	const double Width = double(ChunkSize) * double(VoxelSize);
	// The comparisons are negated so that NaN fails them as well: a NaN radius makes Radius >= 0.0
	// false and ends here.
	if (!(Width > 0.0) || !(Radius >= 0.0) || !FMath::IsFinite(Radius) || Position.ContainsNaN())
	{
		return TArray<FIntVector>();
	}
	// From here on the unit is one chunk, so chunk X spans X to X + 1 and has its centre at X +
	// 0.5. For VoxelSize 100, ChunkSize 32 and Radius 1000 at the origin, Width is 3200,
	// ChunkRadius 0.3125 and Reach about 1.18. Range gives -1 to 0 on each axis, the squared
	// centre distance is 0.75 against about 1.39, and all eight chunks around the origin are kept.
	const FVector Center = Position / Width;
	const double ChunkRadius = Radius / Width;
	// Half the chunk diagonal, rounded to single precision as chunk keys always were.
	const double Reach = ChunkRadius + double(0.8660253882408142f);

	// Candidate ranges outside int32 would not name a chunk: clamp them rather than wrap.
	const auto Range = [&](const double C, int64& OutMin, int64& OutMax)
	{
		OutMin = int64(FMath::Clamp(FMath::FloorToDouble(C - ChunkRadius - 0.5), double(MIN_int32), double(MAX_int32)));
		OutMax = int64(FMath::Clamp(FMath::CeilToDouble(C + ChunkRadius - 0.5), double(MIN_int32), double(MAX_int32)));
	};
	int64 MinX, MaxX, MinY, MaxY, MinZ, MaxZ;
	Range(Center.X, MinX, MaxX);
	Range(Center.Y, MinY, MaxY);
	Range(Center.Z, MinZ, MaxZ);

	TArray<FIntVector> Keys;
	// The counters are 64-bit because a range may end at MAX_int32, where a 32-bit counter would
	// overflow on its last increment.
	for (int64 X = MinX; X <= MaxX; X++)
	{
		for (int64 Y = MinY; Y <= MaxY; Y++)
		{
			for (int64 Z = MinZ; Z <= MaxZ; Z++)
			{
				if (Z % 1024 == 0 && bCancelled && bCancelled->load())
				{
					return {};
				}
				const double DX = double(X) + 0.5 - Center.X;
				const double DY = double(Y) + 0.5 - Center.Y;
				const double DZ = double(Z) + 0.5 - Center.Z;
				if (DX * DX + DY * DY + DZ * DZ <= Reach * Reach)
				{
					Keys.Add(FIntVector(int32(X), int32(Y), int32(Z)));
				}
			}
		}
	}
	return Keys;
}

// Decides from a few distance samples whether a chunk can be left unmeshed. Non-finite samples are
// ignored, and if none remain the chunk counts as empty.
bool FVoxelCollisionBakerState::IsEmptySpace(const TConstArrayView<float> Samples, const int32 VoxelSize, const int32 ChunkSize, const float SkipTolerance)
{
	float Min = 0.f;
	float Max = 0.f;
	bool bAny = false;
	for (const float Sample : Samples)
	{
		if (!FMath::IsFinite(Sample))
		{
			continue;
		}
		Min = bAny ? FMath::Min(Min, Sample) : Sample;
		Max = bAny ? FMath::Max(Max, Sample) : Sample;
		bAny = true;
	}
	if (!bAny)
	{
		return true;
	}
	// A sample of exactly zero lies on the surface, so it fails both halves and the chunk is
	// meshed.
	const bool bSameSide = (Min < 0.f && Max < 0.f) || (Min > 0.f && Max > 0.f);
	const double Distance = FMath::Min(FMath::Abs(double(Min)), FMath::Abs(double(Max)));
	// No two points of a chunk are further apart than its diagonal, the square root of 3 times its
	// width. If the smallest absolute sample exceeds that, a surface at the sampled distance
	// cannot lie inside. With VoxelSize 100, ChunkSize 32 and tolerance 0 the limit is about 5543;
	// a tolerance of 1 adds another 3200.
	return bSameSide && Distance > (double(SkipTolerance) + 1.7320508075688772) * double(ChunkSize) * double(VoxelSize);
}

// Gives each triangle one surface type and builds the collider. Bad input or a failed build yields
// an empty chunk, never a partly filled one, so a chunk that has indices also has matching
// material indices and a collider.
TSharedRef<FVoxelCollisionChunk> FVoxelCollisionBakerState::MakeChunk(const FVoxelChunkMesh& Mesh)
{
	const TSharedRef<FVoxelCollisionChunk> Chunk = MakeShared<FVoxelCollisionChunk>();
	const int32 NumTriangles = Mesh.Indices.Num() / 3;
	if (NumTriangles == 0 || Mesh.Indices.Num() % 3 != 0 || Mesh.SurfaceTypeBlends.Num() != Mesh.Positions.Num())
	{
		return Chunk;
	}

	TArray<uint16> MaterialIndices;
	TArray<FVoxelObjectPtr> SurfaceTypes;
	TMap<FVoxelSurfaceType, uint16> TypeToIndex;
	MaterialIndices.Reserve(NumTriangles);
	for (int32 Triangle = 0; Triangle < NumTriangles; Triangle++)
	{
		FVoxelSurfaceTypeBlendLayer Top[3];
		for (int32 Corner = 0; Corner < 3; Corner++)
		{
			const int32 Vertex = Mesh.Indices[3 * Triangle + Corner];
			// Blends and positions have equal counts, checked above, so this test also proves the
			// index valid for Positions.
			if (!Mesh.SurfaceTypeBlends.IsValidIndex(Vertex))
			{
				return MakeShared<FVoxelCollisionChunk>();
			}
			Top[Corner] = Mesh.SurfaceTypeBlends[Vertex].GetTopLayer();
		}
		// The corner with the heaviest top layer names the triangle's type, and ties go to the
		// later corner. Weights 0.5, 0.5, 0.2 pick corner 1, while 0.6, 0.4, 0.6 pick corner 2.
		const FVoxelSurfaceType Type =
			Top[0].Weight > Top[1].Weight && Top[0].Weight > Top[2].Weight ? Top[0].Type :
			Top[2].Weight < Top[1].Weight ? Top[1].Type :
			Top[2].Type;
		uint16* Index = TypeToIndex.Find(Type);
		if (!Index)
		{
			// A material index is 16 bits: a chunk cannot name more surface types than that.
			if (SurfaceTypes.Num() > MAX_uint16)
			{
				return MakeShared<FVoxelCollisionChunk>();
			}
			// The new index is the position the type is about to take in SurfaceTypes, so the map
			// entry and the array element must be added together. The pointer into the map is used
			// before the next Add, which could move the entries.
			Index = &TypeToIndex.Add(Type, uint16(SurfaceTypes.Num()));
			SurfaceTypes.Add(Type.GetSurfaceTypeInterface());
		}
		MaterialIndices.Add(*Index);
	}

	Chunk->Indices = Mesh.Indices;
	Chunk->Vertices = Mesh.Positions;
	Chunk->MaterialIndices = MoveTemp(MaterialIndices);
	Chunk->SurfaceTypes = MoveTemp(SurfaceTypes);
	Chunk->Collider = MakeCollider(*Chunk);
	if (!Chunk->Collider)
	{
		return MakeShared<FVoxelCollisionChunk>();
	}
	return Chunk;
}

// Returns null when no triangle mesh can be built. The collider takes its own copy of the surface
// type list, in the order the material indices refer to.
TSharedPtr<const FVoxelCollider> FVoxelCollisionBakerState::MakeCollider(const FVoxelCollisionChunk& Chunk)
{
	Chaos::FTriangleMeshImplicitObjectPtr TriangleMesh = FVoxelTriangleAABBTree::Create(Chunk.Indices, Chunk.Vertices, Chunk.MaterialIndices);
	if (!TriangleMesh)
	{
		return nullptr;
	}
	const TSharedRef<FVoxelCollider> Collider = MakeShared<FVoxelCollider>();
	Collider->TriangleMesh = MoveTemp(TriangleMesh);
	Collider->SurfaceTypes = Chunk.SurfaceTypes;
	return Collider;
}

// Checks loaded arrays against each other before anything indexes with them. OutError is written
// only when the result is false.
bool FVoxelCollisionBakerState::IsValidChunk(const FVoxelCollisionChunk& Chunk, FString& OutError)
{
	// This comes first because the triangle count below is a division by 3 that would hide
	// leftover indices.
	if (Chunk.Indices.Num() % 3 != 0)
	{
		OutError = FString::Printf(TEXT("%d indices are not whole triangles"), Chunk.Indices.Num());
		return false;
	}
	const int32 NumTriangles = Chunk.Indices.Num() / 3;
	if (Chunk.MaterialIndices.Num() != NumTriangles)
	{
		OutError = FString::Printf(TEXT("%d material indices for %d triangles"), Chunk.MaterialIndices.Num(), NumTriangles);
		return false;
	}
	for (const int32 Index : Chunk.Indices)
	{
		if (Index < 0 || Index >= Chunk.Vertices.Num())
		{
			OutError = FString::Printf(TEXT("index %d outside the %d vertices"), Index, Chunk.Vertices.Num());
			return false;
		}
	}
	for (const uint16 Material : Chunk.MaterialIndices)
	{
		if (Material >= Chunk.SurfaceTypes.Num())
		{
			OutError = FString::Printf(TEXT("material index %d outside the %d surface types"), int32(Material), Chunk.SurfaceTypes.Num());
			return false;
		}
	}
	for (const FVector3f& Vertex : Chunk.Vertices)
	{
		if (!FMath::IsFinite(Vertex.X) || !FMath::IsFinite(Vertex.Y) || !FMath::IsFinite(Vertex.Z))
		{
			OutError = TEXT("a vertex that is not finite");
			return false;
		}
	}
	return true;
}

// Returns a future that completes when the last chunk task has ended. The lambdas hold a shared
// reference to the state, which keeps it alive if its owner lets go meanwhile. Each way out of the
// task has to set Promise, or whoever waits on the future would wait forever.
FVoxelFuture FVoxelCollisionBakerState::Update(const FVoxelWeakStackLayer& NewLayer)
{
	const FVoxelPromise Promise;
	const TSharedRef<FVoxelCollisionBakerState> This = AsShared();
	Dized::AsyncTask(EVoxelTaskThread::Background, [This, NewLayer, Promise]
	{
		if (This->bCancelled)
		{
			Promise.Set();
			return;
		}
		const TOptional<TArray<FIntVector>> Keys = SelectChunks(This->Position, This->Radius, This->VoxelSize, This->ChunkSize, &This->bCancelled);
		if (!Keys || This->bCancelled)
		{
			Promise.Set();
			return;
		}

		// Chunks of the same layer are worth keeping if still selected. Another layer makes all of
		// them meaningless, whatever their keys.
		if (NewLayer == This->Layer)
		{
			TSet<FIntVector> Selected(*Keys);
			// Keys are gathered first and removed afterwards, since removing from the map inside
			// the range loop over it is not allowed.
			TArray<FIntVector> Removed;
			for (const auto& It : This->Chunks)
			{
				if (!Selected.Contains(It.Key))
				{
					Removed.Add(It.Key);
				}
			}
			for (const FIntVector& Key : Removed)
			{
				This->Chunks.Remove(Key);
			}
		}
		else
		{
			This->Layer = NewLayer;
			This->Chunks.Empty();
		}

		// The pointers stay null in this pass: FindOrAdd may grow the map and move its entries,
		// which would leave an address taken now dangling.
		TArray<TPair<FIntVector, TSharedPtr<FVoxelCollisionChunk>*>> ToCompute;
		TArray<TSharedPtr<FVoxelCollisionChunk>> ToRebuild;
		for (const FIntVector& Key : *Keys)
		{
			TSharedPtr<FVoxelCollisionChunk>& Chunk = This->Chunks.FindOrAdd(Key);
			// A missing tracker means nothing would report a change to this chunk, so it is
			// treated like an invalidated one and computed again.
			if (!Chunk || !Chunk->DependencyTracker || Chunk->DependencyTracker->IsInvalidated())
			{
				ToCompute.Emplace(Key, nullptr);
			}
			else if (Chunk->bLoaded)
			{
				Chunk->bLoaded = false;
				if (Chunk->Indices.Num() > 0)
				{
					ToRebuild.Add(Chunk);
				}
			}
		}
		// The map is complete now: the entries stay where they are while the tasks write them.
		for (TPair<FIntVector, TSharedPtr<FVoxelCollisionChunk>*>& Entry : ToCompute)
		{
			Entry.Value = This->Chunks.Find(Entry.Key);
		}

		const int32 NumTasks = ToCompute.Num() + ToRebuild.Num();
		This->NumProcessed = 0;
		This->NumToProcess = ToCompute.Num();
		if (NumTasks == 0)
		{
			Promise.Set();
			return;
		}
		const TSharedRef<std::atomic<int32>> NumLeft = MakeShared<std::atomic<int32>>(NumTasks);
		const auto Finish = [This, NumLeft, Promise]
		{
			// fetch_sub returns the value before the subtraction. Of three tasks one sees 3, one 2
			// and one 1, and the one that sees 1 is last. It resets the progress counters before
			// setting the promise, so a waiter finds them at zero.
			if (NumLeft->fetch_sub(1) == 1)
			{
				This->NumProcessed = 0;
				This->NumToProcess = 0;
				Promise.Set();
			}
		};
		for (const TPair<FIntVector, TSharedPtr<FVoxelCollisionChunk>*>& Entry : ToCompute)
		{
			// SelectChunks yields each key once, so no two tasks write the same map entry and none
			// needs a lock.
			Dized::AsyncTask(EVoxelTaskThread::Background, [This, Entry, Finish]
			{
				*Entry.Value = This->ComputeChunk(Entry.Key);
				This->NumProcessed++;
				Finish();
			});
		}
		for (const TSharedPtr<FVoxelCollisionChunk>& Chunk : ToRebuild)
		{
			Dized::AsyncTask(EVoxelTaskThread::Background, [Chunk, Finish]
			{
				Chunk->Collider = MakeCollider(*Chunk);
				Chunk->Indices.Empty();
				Chunk->Vertices.Empty();
				Chunk->MaterialIndices.Empty();
				Chunk->SurfaceTypes.Empty();
				Finish();
			});
		}
	});
	return Promise.GetFuture();
}

// Runs on a worker and reads only state that stays fixed during the update. It returns an empty
// chunk if the update was cancelled or Refresh found no layers, table or material.
TSharedRef<FVoxelCollisionChunk> FVoxelCollisionBakerState::ComputeChunk(const FIntVector& Key) const
{
	if (bCancelled || !Layers || !SurfaceTypeTable || !MegaMaterial)
	{
		return MakeShared<FVoxelCollisionChunk>();
	}

	FVoxelDependencyCollector Collector(DizedNames::CollisionChunk);
	// ChunkKey counts voxels and Origin is in world units. Key (2, -1, 0) with ChunkSize 32 and
	// VoxelSize 100 gives ChunkKey (64, -32, 0), Origin (6400, -3200, 0) and a box 3200 wide. The
	// 64-bit product keeps large keys from overflowing.
	const FInt64Vector ChunkKey(int64(Key.X) * ChunkSize, int64(Key.Y) * ChunkSize, int64(Key.Z) * ChunkSize);
	const double Width = double(ChunkSize) * double(VoxelSize);
	const FVector Origin(double(ChunkKey.X) * VoxelSize, double(ChunkKey.Y) * VoxelSize, double(ChunkKey.Z) * VoxelSize);
	const FVoxelBox WorldBox(Origin, Origin + FVector(Width));

	bool bSkipped;
	{
		const FVoxelQuery Query(0, *Layers, *SurfaceTypeTable, Collector);
		// Eight samples, two per axis, sit at a quarter and three quarters of the chunk. For
		// ChunkSize 32 and VoxelSize 100 that is 800 from the chunk's corner, then a step of 1600
		// to 2400.
		const FVector3d Start(
			double((ChunkKey.X + ChunkSize / 4) * VoxelSize),
			double((ChunkKey.Y + ChunkSize / 4) * VoxelSize),
			double((ChunkKey.Z + ChunkSize / 4) * VoxelSize));
		const FVoxelFloatBuffer Samples = Query.SampleVolumeLayerBulk(Layer, Start, FIntVector(2), float((int64(ChunkSize) * VoxelSize) / 2));
		// A one-element buffer is a constant; any other count than 8 holds nothing usable.
		TArray<float, TInlineAllocator<8>> Values;
		if (Samples.Num() == 1 || Samples.Num() == 8)
		{
			for (int32 Index = 0; Index < 8; Index++)
			{
				Values.Add(Samples[Samples.Num() == 1 ? 0 : Index]);
			}
		}
		bSkipped = IsEmptySpace(Values, VoxelSize, ChunkSize, GVoxelCollisionBakerSkipTolerance.load());
	}

	if (GVoxelCollisionBakerShowProcessedChunks.load())
	{
		FVoxelDebugDrawer(Layers->World)
			.LifeTime(5.f)
			.Color(bSkipped ? FLinearColor::Green : FLinearColor::Red)
			.DrawBox(WorldBox, FMatrix::Identity);
	}
	if (bSkipped)
	{
		return MakeShared<FVoxelCollisionChunk>();
	}

	TSharedPtr<FVoxelCellGeneratorHeights> HeightsCache;
	TSharedPtr<FVoxelChunkMesh> Mesh;
	{
		FVoxelHeightChunkGenerator Generator(
			*Layers,
			*SurfaceTypeTable,
			Collector,
			Layer,
			0,
			ChunkKey,
			VoxelSize,
			ChunkSize,
			*MegaMaterial,
			FVoxelMetadataRef(),
			false,
			0.f,
			0);
		Mesh = Generator.Generate(HeightsCache);
	}

	// The tracker is stored in a chunk that this state owns, so a strong reference in its callback
	// would form a cycle and the state would never be freed.
	const TWeakPtr<const FVoxelCollisionBakerState> WeakThis = AsShared();
	// Finalize comes after the probe and the mesher, as both record what they read in Collector. A
	// change to any of it then marks the state dirty.
	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(nullptr, [WeakThis](const FVoxelInvalidationToken&)
	{
		if (const TSharedPtr<const FVoxelCollisionBakerState> Pinned = WeakThis.Pin())
		{
			const_cast<FVoxelCollisionBakerState&>(*Pinned).bDirty = true;
		}
	});

	const TSharedRef<FVoxelCollisionChunk> Chunk = Mesh ? MakeChunk(*Mesh) : MakeShared<FVoxelCollisionChunk>();
	Chunk->DependencyTracker = Tracker;
	return Chunk;
}

// The layout is the version, the chunk keys, the table of assets, then for each key its indices,
// vertices, material indices and surface type indices. The saving and loading halves must keep the
// same order, as no field is tagged.
void FVoxelCollisionBakerState::Serialize(FArchive& Ar, const UObject* Owner)
{
	int32 StateVersion = DataVersion;
	Ar << StateVersion;
	if (Ar.IsError() || StateVersion != DataVersion)
	{
		return;
	}

	if (Ar.IsSaving())
	{
		TArray<FIntVector> Keys;
		TArray<const FVoxelCollisionChunk*> KeyChunks;
		for (const auto& It : Chunks)
		{
			Keys.Add(It.Key);
			KeyChunks.Add(It.Value.Get());
		}
		// Every live asset once, in order of first appearance.
		TArray<UObject*> Objects;
		// Chunks refer to assets by position in Objects. If one chunk uses A and B and the next
		// uses B and an asset that is gone, Objects is A, B and the chunks store 0, 1 and 1, -1.
		// The -1 keeps the list's length, so material indices still point at the right slot.
		TMap<UObject*, int32> ObjectToIndex;
		TArray<TArray<int32>> ChunkSurfaceTypes;
		for (const FVoxelCollisionChunk* Chunk : KeyChunks)
		{
			TArray<int32>& Indices = ChunkSurfaceTypes.Emplace_GetRef();
			if (!Chunk)
			{
				continue;
			}
			for (const FVoxelObjectPtr& Ptr : Chunk->SurfaceTypes)
			{
				UObject* Object = Ptr.Resolve();
				if (!Object)
				{
					Indices.Add(-1);
					continue;
				}
				const int32* Existing = ObjectToIndex.Find(Object);
				Indices.Add(Existing ? *Existing : ObjectToIndex.Add(Object, Objects.Add(Object)));
			}
		}

		SaveArray(Ar, Keys, [&](FIntVector& Key) { Ar << Key.X << Key.Y << Key.Z; });
		SaveArray(Ar, Objects, [&](UObject*& Object) { Ar << Object; });
		// A map entry can be null until its task has stored a chunk. It is written as four empty
		// arrays, so that the loader still finds a record for its key.
		static const FVoxelCollisionChunk Empty;
		for (int32 Index = 0; Index < Keys.Num(); Index++)
		{
			const FVoxelCollisionChunk& Chunk = KeyChunks[Index] ? *KeyChunks[Index] : Empty;
			SaveArray(Ar, Chunk.Indices, [&](int32& Value) { Ar << Value; });
			SaveArray(Ar, Chunk.Vertices, [&](FVector3f& Value) { Ar << Value.X << Value.Y << Value.Z; });
			SaveArray(Ar, Chunk.MaterialIndices, [&](uint16& Value) { Ar << Value; });
			SaveArray(Ar, ChunkSurfaceTypes[Index], [&](int32& Value) { Ar << Value; });
		}
		return;
	}

	const auto ReportCorrupt = [Owner]
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: baked collision data are truncated or corrupt"), Owner);
	};
	Chunks.Empty();
	TArray<FIntVector> Keys;
	TArray<UObject*> Objects;
	if (!LoadArray(Ar, Keys, [&](FIntVector& Key) { Ar << Key.X << Key.Y << Key.Z; }) ||
		!LoadArray(Ar, Objects, [&](UObject*& Object) { Object = nullptr; Ar << Object; }))
	{
		ReportCorrupt();
		return;
	}

	for (const FIntVector& Key : Keys)
	{
		const TSharedRef<FVoxelCollisionChunk> Chunk = MakeShared<FVoxelCollisionChunk>();
		TArray<int32> SurfaceTypeIndices;
		if (!LoadArray(Ar, Chunk->Indices, [&](int32& Value) { Ar << Value; }) ||
			!LoadArray(Ar, Chunk->Vertices, [&](FVector3f& Value) { Ar << Value.X << Value.Y << Value.Z; }) ||
			!LoadArray(Ar, Chunk->MaterialIndices, [&](uint16& Value) { Ar << Value; }) ||
			!LoadArray(Ar, SurfaceTypeIndices, [&](int32& Value) { Ar << Value; }))
		{
			// The rest of the data cannot be told apart from garbage: keep the chunks read so far.
			ReportCorrupt();
			return;
		}
		for (const int32 ObjectIndex : SurfaceTypeIndices)
		{
			// An index outside Objects is a surface type whose asset is gone.
			Chunk->SurfaceTypes.Add(Objects.IsValidIndex(ObjectIndex) ? FVoxelObjectPtr(Objects[ObjectIndex]) : FVoxelObjectPtr());
		}
		FString Error;
		// The record has been read to its end by now, so dropping a bad chunk leaves the archive
		// at the start of the next one.
		if (!IsValidChunk(*Chunk, Error))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: dropped baked collision chunk {1}: {2}"), Owner, Key.ToString(), Error);
			continue;
		}
		Chunk->bLoaded = true;
		Chunks.Add(Key, Chunk);
	}
}
