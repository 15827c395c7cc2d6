// Baked collision data read from outside bytes, as a level holds them inside the collision
// baker's "Data" object: the header, the chunk keys, the surface-type assets by path and each
// chunk's triangle arrays. A load keeps only chunks whose arrays make a sound mesh, and every kept
// chunk must turn into a collider (or none, for no triangle) without reading outside its arrays.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Collision/VoxelCollisionBaker.h"
#include "Collision/VoxelCollisionBakerState.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/Package.h"

namespace
{
	TArray<UObject*>& Assets()
	{
		static TArray<UObject*> Objects;
		return Objects;
	}

	TSharedRef<FVoxelCollisionChunk> MakeChunk(TArray<int32> Indices, TArray<FVector3f> Vertices, TArray<uint16> Materials, TArray<FVoxelObjectPtr> Types)
	{
		const TSharedRef<FVoxelCollisionChunk> Chunk = MakeShared<FVoxelCollisionChunk>();
		Chunk->Indices = MoveTemp(Indices);
		Chunk->Vertices = MoveTemp(Vertices);
		Chunk->MaterialIndices = MoveTemp(Materials);
		Chunk->SurfaceTypes = MoveTemp(Types);
		return Chunk;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	UPackage* Package = CreatePackage(TEXT("/FuzzCollisionBaker/Types"));
	for (const TCHAR* Name : {TEXT("Grass"), TEXT("Rock")})
	{
		Assets().Add(NewObject<UVoxelSurfaceTypeAsset>(Package, Name, RF_Public | RF_Standalone));
	}
	UObject* Outer = CreatePackage(TEXT("/FuzzCollisionBaker/Level"));
	Assets().Add(NewObject<UVoxelCollisionBakerData>(Outer, TEXT("Data"), RF_Public | RF_Standalone));
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	FVoxelScopedMessageConsumer Quiet([](const TSharedRef<FVoxelMessage>&) {});
	const TArray<uint8> Bytes(Data, int32(FMath::Min<size_t>(Size, 1 << 22)));
	UVoxelCollisionBakerData* Baked = CastChecked<UVoxelCollisionBakerData>(Assets().Last());
	Baked->State.Reset();

	FMemoryReader Memory(Bytes, true);
	FObjectAndNameAsStringProxyArchive Reader(Memory, false);
	Baked->Serialize(Reader);
	Kavri::Fuzz::Require(Memory.Tell() <= Bytes.Num(), "read past the input");
	if (!Baked->State)
	{
		return;
	}
	for (const auto& It : Baked->State->Chunks)
	{
		const FVoxelCollisionChunk& Chunk = *It.Value;
		FString Error;
		Kavri::Fuzz::Require(FVoxelCollisionBakerState::IsValidChunk(Chunk, Error), "a malformed chunk was kept");
		Kavri::Fuzz::Require(Chunk.bLoaded && !Chunk.Collider && !Chunk.DependencyTracker, "a loaded chunk is not marked as loaded");
		// A small mesh goes on to a collider, as a baker whose chunks are up to date does.
		if (Chunk.Indices.Num() <= 3 * 4096)
		{
			(void)FVoxelCollisionBakerState::MakeCollider(Chunk);
		}
	}
	Baked->State.Reset();
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const FVoxelObjectPtr Grass(Assets()[0]);
	const FVoxelObjectPtr Rock(Assets()[1]);
	UVoxelCollisionBakerData* Baked = CastChecked<UVoxelCollisionBakerData>(Assets().Last());

	// Without a State, with one chunk, and with chunks sharing and missing assets.
	for (int32 Seed = 0; Seed < 3; Seed++)
	{
		Baked->State.Reset();
		if (Seed > 0)
		{
			Baked->State = MakeShared<FVoxelCollisionBakerState>(100, 32);
			Baked->State->Chunks.Add(FIntVector(0, 0, -1), MakeChunk({0, 1, 2, 2, 1, 3}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}}, {0, 1}, {Grass, Rock}));
		}
		if (Seed > 1)
		{
			Baked->State->Chunks.Add(FIntVector(-3, 4, 5), MakeChunk({0, 2, 1}, {{3, 3, 3}, {4, 3, 3}, {3, 4, 3}}, {1}, {Rock, FVoxelObjectPtr()}));
			Baked->State->Chunks.Add(FIntVector(7, 7, 7), MakeShared<FVoxelCollisionChunk>());
		}
		TArray<uint8> Bytes;
		FMemoryWriter Memory(Bytes, true);
		FObjectAndNameAsStringProxyArchive Writer(Memory, false);
		Baked->Serialize(Writer);
		Seeds.Add(Bytes);
	}

	// A megabyte and more: one chunk of forty thousand triangles.
	{
		TArray<int32> Indices;
		TArray<FVector3f> Vertices;
		TArray<uint16> Materials;
		for (int32 Index = 0; Index < 40000; Index++)
		{
			Vertices.Add(FVector3f(float(Index % 200), float(Index / 200), float(Index % 7)));
			Indices.Append({Index, (Index + 1) % 40000, (Index + 200) % 40000});
			Materials.Add(uint16(Index % 2));
		}
		Baked->State = MakeShared<FVoxelCollisionBakerState>(100, 32);
		Baked->State->Chunks.Add(FIntVector(1, 2, 3), MakeChunk(MoveTemp(Indices), MoveTemp(Vertices), MoveTemp(Materials), {Grass, Rock}));
		TArray<uint8> Bytes;
		FMemoryWriter Memory(Bytes, true);
		FObjectAndNameAsStringProxyArchive Writer(Memory, false);
		Baked->Serialize(Writer);
		Seeds.Add(Bytes);
	}
	Baked->State.Reset();
}
