// The collision baker: which chunks a sphere selects, which chunks the octant test skips, baked
// data written and read back, malformed baked chunks dropped, a baker off the origin whose
// chunk components still sit where their meshes are in the world, and what a refresh-all drops.

#include "Mesher/MesherTestFixture.h"
#include "Collision/VoxelCollider.h"
#include "Collision/VoxelCollisionBaker.h"
#include "Collision/VoxelCollisionBakerState.h"
#include "Collision/VoxelCollisionComponent.h"
#include "Engine/HitResult.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "TestGameThread.h"
#include "UObject/Package.h"
#include "Utilities/VoxelCoreUtilities.h"

namespace
{
	constexpr int32 VoxelSize = 100;
	constexpr int32 ChunkSize = 32;
	constexpr double Width = VoxelSize * ChunkSize;

	TArray<FIntVector> Select(const FVector& Position, const double Radius)
	{
		const TOptional<TArray<FIntVector>> Keys = FVoxelCollisionBakerState::SelectChunks(Position, Radius, VoxelSize, ChunkSize);
		return Keys ? *Keys : TArray<FIntVector>();
	}

	TEST(VoxelCollisionBakerSelection, RadiusZeroTakesTheChunksWhoseCentresAreWithinHalfADiagonal)
	{
		// 1100 is 0.34375 chunk widths: chunk 0's centre is 0.156 away per axis, chunk -1's 0.844,
		// and no neighbour fits within 0.866 once another axis adds its share.
		EXPECT_EQ(Select(FVector(1100), 0), TArray<FIntVector>({FIntVector(0, 0, 0)}));
		// On a corner shared by eight chunks every centre is sqrt(3)/2 away, just past the reach
		// rounded down to single precision.
		EXPECT_EQ(Select(FVector(0), 0).Num(), 0);
		EXPECT_EQ(Select(FVector(0), 1).Num(), 8);
		// Off every face by the same amount: the chunk and none of its neighbours but along X.
		EXPECT_EQ(Select(FVector(0, 1600, 1600), 0), TArray<FIntVector>({FIntVector(-1, 0, 0), FIntVector(0, 0, 0)}));
	}

	TEST(VoxelCollisionBakerSelection, KeysComeXOutermostAndCoverTheSphere)
	{
		const TArray<FIntVector> Keys = Select(FVector(-5000, 7000, 100), 10000);
		ASSERT_GT(Keys.Num(), 0);
		for (int32 Index = 1; Index < Keys.Num(); Index++)
		{
			const FIntVector& A = Keys[Index - 1];
			const FIntVector& B = Keys[Index];
			EXPECT_TRUE(A.X < B.X || (A.X == B.X && (A.Y < B.Y || (A.Y == B.Y && A.Z < B.Z)))) << Index;
		}
		// Every chunk the sphere touches is in: a chunk touches it when its nearest point is
		// within the radius.
		const FVector Center(-5000, 7000, 100);
		for (int32 X = -8; X <= 4; X++)
		{
			for (int32 Y = -2; Y <= 10; Y++)
			{
				for (int32 Z = -6; Z <= 6; Z++)
				{
					const FVector Min = FVector(X, Y, Z) * Width;
					const FVector Nearest = FVector(FMath::Clamp(Center.X, Min.X, Min.X + Width), FMath::Clamp(Center.Y, Min.Y, Min.Y + Width), FMath::Clamp(Center.Z, Min.Z, Min.Z + Width));
					if (FVector::Dist(Nearest, Center) <= 10000)
					{
						EXPECT_TRUE(Keys.Contains(FIntVector(X, Y, Z))) << X << " " << Y << " " << Z;
					}
				}
			}
		}
	}

	TEST(VoxelCollisionBakerSelection, CancellingOrBadSettingsSelectNothing)
	{
		std::atomic<bool> bCancelled{true};
		EXPECT_FALSE(FVoxelCollisionBakerState::SelectChunks(FVector(0), 1e5, VoxelSize, ChunkSize, &bCancelled).IsSet());
		const struct
		{
			FVector Position;
			double Radius;
			int32 VoxelSize;
			int32 ChunkSize;
		} Cases[] = {
			{FVector(0), 1000, 0, 32},
			{FVector(0), 1000, 100, 0},
			{FVector(0), -1, 100, 32},
			{FVector(NAN, 0, 0), 1000, 100, 32},
			{FVector(0), INFINITY, 100, 32},
		};
		for (const auto& Case : Cases)
		{
			const TOptional<TArray<FIntVector>> Keys = FVoxelCollisionBakerState::SelectChunks(Case.Position, Case.Radius, Case.VoxelSize, Case.ChunkSize);
			ASSERT_TRUE(Keys.IsSet());
			EXPECT_EQ(Keys->Num(), 0);
		}
	}

	TEST(VoxelCollisionBakerSkip, OnlyChunksFarFromTheSurfaceOnOneSideAreSkipped)
	{
		// (2 + sqrt 3) chunk widths at the default tolerance.
		const float Far = float((2.0 + 1.7320508075688772) * Width);
		const float N = NAN;
		const struct
		{
			TArray<float> Samples;
			bool bSkipped;
		} Cases[] = {
			{{Far + 1, Far + 2, Far + 3, Far + 4, Far + 5, Far + 6, Far + 7, Far + 8}, true},
			{{-Far - 1, -Far - 2, -Far - 3, -Far - 4, -Far - 5, -Far - 6, -Far - 7, -Far - 8}, true},
			// One sample at the skip distance exactly keeps the chunk.
			{{Far, Far + 2, Far + 3, Far + 4, Far + 5, Far + 6, Far + 7, Far + 8}, false},
			// Both sides of the surface, however far.
			{{-Far - 1, Far + 2, Far + 3, Far + 4, Far + 5, Far + 6, Far + 7, Far + 8}, false},
			// A sample on the surface.
			{{0, Far + 2, Far + 3, Far + 4, Far + 5, Far + 6, Far + 7, Far + 8}, false},
			// Only the finite samples count; none finite is nothing to mesh.
			{{N, N, N, N, N, N, N, Far + 1}, true},
			{{N, N, N, N, N, N, N, 10}, false},
			{{N, N, N, N, N, N, N, N}, true},
			{{}, true},
		};
		for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); Index++)
		{
			EXPECT_EQ(FVoxelCollisionBakerState::IsEmptySpace(Cases[Index].Samples, VoxelSize, ChunkSize, 2.f), Cases[Index].bSkipped) << Index;
		}
		// The tolerance widens the distance by whole chunk widths.
		const TArray<float> Samples = {Far + 1, Far + 1, Far + 1, Far + 1, Far + 1, Far + 1, Far + 1, Far + 1};
		EXPECT_FALSE(FVoxelCollisionBakerState::IsEmptySpace(Samples, VoxelSize, ChunkSize, 3.f));
	}

	class VoxelCollisionBakerTest : public FQueryTest
	{
	protected:
		UPackage* Package = nullptr;
		UVoxelSurfaceTypeAsset* Grass = nullptr;
		UVoxelSurfaceTypeAsset* Rock = nullptr;

		void SetUp() override
		{
			FQueryTest::SetUp();
			Package = CreatePackage(TEXT("/CollisionBakerTests/Types"));
			// Each test its own names: the previous test's assets are gone only once collected.
			static int32 NumMade = 0;
			NumMade++;
			Grass = NewObject<UVoxelSurfaceTypeAsset>(Package, *FString::Printf(TEXT("Grass%d"), NumMade), RF_Public | RF_Standalone);
			Rock = NewObject<UVoxelSurfaceTypeAsset>(Package, *FString::Printf(TEXT("Rock%d"), NumMade), RF_Public | RF_Standalone);
			Objects.Add(Grass);
			Objects.Add(Rock);
		}

		AVoxelCollisionBaker* SpawnBaker(const FVector& Location, UVoxelLayer* Layer)
		{
			AVoxelCollisionBaker* Baker = World->SpawnActor<AVoxelCollisionBaker>();
			Baker->GetRootComponent()->SetWorldLocation(Location);
			Baker->Layer = FVoxelStackLayer(Stack, Layer);
			Baker->VoxelSize = VoxelSize;
			Baker->ChunkSize = ChunkSize;
			return Baker;
		}
		static TSharedRef<FVoxelCollisionChunk> Chunk(TArray<int32> Indices, TArray<FVector3f> Vertices, TArray<uint16> Materials, TArray<FVoxelObjectPtr> Types)
		{
			const TSharedRef<FVoxelCollisionChunk> Result = MakeShared<FVoxelCollisionChunk>();
			Result->Indices = MoveTemp(Indices);
			Result->Vertices = MoveTemp(Vertices);
			Result->MaterialIndices = MoveTemp(Materials);
			Result->SurfaceTypes = MoveTemp(Types);
			return Result;
		}
		static TArray<uint8> Save(UVoxelCollisionBakerData& Data)
		{
			TArray<uint8> Bytes;
			FMemoryWriter Memory(Bytes, true);
			FObjectAndNameAsStringProxyArchive Writer(Memory, false);
			Data.Serialize(Writer);
			return Bytes;
		}
		static void Load(UVoxelCollisionBakerData& Data, const TArray<uint8>& Bytes)
		{
			FMemoryReader Memory(Bytes, true);
			FObjectAndNameAsStringProxyArchive Reader(Memory, false);
			Data.Serialize(Reader);
		}
		// The bytes of a data object whose one chunk at (1, 2, 3) holds Bad.
		TArray<uint8> SaveOne(const TSharedRef<FVoxelCollisionChunk>& Bad)
		{
			UVoxelCollisionBakerData* Data = New<UVoxelCollisionBakerData>();
			Data->State = MakeShared<FVoxelCollisionBakerState>(VoxelSize, ChunkSize);
			Data->State->Chunks.Add(FIntVector(1, 2, 3), Bad);
			return Save(*Data);
		}
	};

	TEST_F(VoxelCollisionBakerTest, SavedChunksLoadBackEqual)
	{
		UVoxelCollisionBakerData* Data = New<UVoxelCollisionBakerData>();
		Data->State = MakeShared<FVoxelCollisionBakerState>(VoxelSize, ChunkSize);
		Data->State->Chunks.Add(FIntVector(0, 0, 0), Chunk({0, 1, 2, 2, 1, 3}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}}, {0, 1}, {Grass, Rock}));
		// Rock again, then a surface type without an asset: Objects holds each asset once.
		Data->State->Chunks.Add(FIntVector(-4, 7, -2), Chunk({0, 1, 2}, {{3, 3, 3}, {4, 3, 3}, {3, 4, 3}}, {0}, {Rock}));
		Data->State->Chunks.Add(FIntVector(5, 5, 5), Chunk({0, 2, 1}, {{3, 3, 3}, {4, 3, 3}, {3, 4, 3}}, {1}, {Grass, FVoxelObjectPtr()}));
		// A chunk that was skipped: no arrays.
		Data->State->Chunks.Add(FIntVector(9, 9, 9), MakeShared<FVoxelCollisionChunk>());
		const TArray<uint8> Bytes = Save(*Data);

		UVoxelCollisionBakerData* Loaded = New<UVoxelCollisionBakerData>();
		Load(*Loaded, Bytes);
		ASSERT_TRUE(Loaded->State);
		EXPECT_EQ(Loaded->State->VoxelSize, VoxelSize);
		EXPECT_EQ(Loaded->State->ChunkSize, ChunkSize);
		ASSERT_EQ(Loaded->State->Chunks.Num(), 4);
		for (const auto& It : Data->State->Chunks)
		{
			const TSharedPtr<FVoxelCollisionChunk>* Other = Loaded->State->Chunks.Find(It.Key);
			ASSERT_TRUE(Other && *Other);
			EXPECT_TRUE(**Other == *It.Value) << It.Key.X;
			EXPECT_TRUE((*Other)->bLoaded);
			EXPECT_FALSE((*Other)->DependencyTracker);
			EXPECT_FALSE((*Other)->Collider);
		}
		// Written again, the same bytes.
		EXPECT_EQ(Save(*Loaded), Bytes);

		// Without a State: an empty one with zero settings, which loads as such.
		UVoxelCollisionBakerData* Empty = New<UVoxelCollisionBakerData>();
		UVoxelCollisionBakerData* EmptyLoaded = New<UVoxelCollisionBakerData>();
		Load(*EmptyLoaded, Save(*Empty));
		ASSERT_TRUE(EmptyLoaded->State);
		EXPECT_EQ(EmptyLoaded->State->VoxelSize, 0);
		EXPECT_EQ(EmptyLoaded->State->Chunks.Num(), 0);
	}

	TEST_F(VoxelCollisionBakerTest, MalformedBakedChunksAreDroppedAndReportedNamingTheBaker)
	{
		const TArray<FVector3f> Triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
		const struct
		{
			TSharedRef<FVoxelCollisionChunk> Chunk;
			const TCHAR* Error;
		} Cases[] = {
			{Chunk({0, 1}, Triangle, {0}, {Grass}), TEXT("not whole triangles")},
			{Chunk({0, 1, 3}, Triangle, {0}, {Grass}), TEXT("outside the 3 vertices")},
			{Chunk({0, 1, -1}, Triangle, {0}, {Grass}), TEXT("outside the 3 vertices")},
			{Chunk({0, 1, 2}, Triangle, {0, 0}, {Grass}), TEXT("2 material indices for 1 triangles")},
			{Chunk({0, 1, 2}, Triangle, {}, {Grass}), TEXT("0 material indices for 1 triangles")},
			{Chunk({0, 1, 2}, Triangle, {1}, {Grass}), TEXT("material index 1 outside the 1 surface types")},
			{Chunk({0, 1, 2}, {{0, 0, 0}, {NAN, 0, 0}, {0, 1, 0}}, {0}, {Grass}), TEXT("not finite")},
		};
		for (const auto& Case : Cases)
		{
			const TArray<uint8> Bytes = SaveOne(Case.Chunk);
			AVoxelCollisionBaker* Baker = World->SpawnActor<AVoxelCollisionBaker>();
			TArray<FString> Messages;
			{
				FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
				Load(*Baker->GetData(), Bytes);
			}
			ASSERT_TRUE(Baker->GetData()->State);
			EXPECT_EQ(Baker->GetData()->State->Chunks.Num(), 0) << TCHAR_TO_UTF8(Case.Error);
			ASSERT_EQ(Messages.Num(), 1) << TCHAR_TO_UTF8(Case.Error);
			EXPECT_TRUE(Messages[0].Contains(Baker->GetName())) << TCHAR_TO_UTF8(*Messages[0]);
			EXPECT_TRUE(Messages[0].Contains(Case.Error)) << TCHAR_TO_UTF8(*Messages[0]);
		}
	}

	TEST_F(VoxelCollisionBakerTest, SurfaceTypeIndicesOutsideObjectsLoadAsNullAndCountsBeyondTheBytesFail)
	{
		TArray<uint8> Bytes = SaveOne(Chunk({0, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0}, {Grass}));
		// The last int32 is the chunk's one surface-type index, 0: point it past Objects.
		const int32 Bad = 7;
		FMemory::Memcpy(Bytes.GetData() + Bytes.Num() - 4, &Bad, 4);
		UVoxelCollisionBakerData* Data = New<UVoxelCollisionBakerData>();
		Load(*Data, Bytes);
		ASSERT_TRUE(Data->State);
		const TSharedPtr<FVoxelCollisionChunk>* Loaded = Data->State->Chunks.Find(FIntVector(1, 2, 3));
		ASSERT_TRUE(Loaded && *Loaded);
		ASSERT_EQ((*Loaded)->SurfaceTypes.Num(), 1);
		EXPECT_TRUE((*Loaded)->SurfaceTypes[0].IsNull());

		// A key count of 2^31 - 1 with a few bytes behind it: the archive fails, nothing is kept,
		// and no array of that size is made.
		TArray<uint8> Huge = SaveOne(MakeShared<FVoxelCollisionChunk>());
		// Header: the object data before, then four int32 (versions and settings).
		const int32 KeysOffset = Huge.Num() - (4 + 12) - 4 - 4 * 4;
		const int32 Count = MAX_int32;
		FMemory::Memcpy(Huge.GetData() + KeysOffset, &Count, 4);
		int32 NumMessages = 0;
		UVoxelCollisionBakerData* HugeData = New<UVoxelCollisionBakerData>();
		{
			FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>&) { NumMessages++; });
			Load(*HugeData, Huge);
		}
		ASSERT_TRUE(HugeData->State);
		EXPECT_EQ(HugeData->State->Chunks.Num(), 0);
		EXPECT_EQ(NumMessages, 1);
	}

	TEST_F(VoxelCollisionBakerTest, OnlyChunksNearTheSurfaceAreMeshedAndTracked)
	{
		// Distances farther than the stack's limit have no value: lift it to see the skip rule.
		Stack->MaxDistance = 1e6f;
		Register(FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 0, 0, -1e5, 1e5))->Extent = 1e5;
		AVoxelCollisionBaker* Baker = SpawnBaker(FVector(0), Height);
		const TSharedRef<FVoxelCollisionBakerState> State = MakeShared<FVoxelCollisionBakerState>(VoxelSize, ChunkSize);
		State->Refresh(*Baker);
		State->Layer = FVoxelWeakStackLayer(Baker->Layer);

		// The chunk below height 0 holds the surface; the one above is near it but meshes nothing.
		const TSharedRef<FVoxelCollisionChunk> Below = State->ComputeChunk(FIntVector(0, 0, -1));
		EXPECT_TRUE(Below->DependencyTracker);
		ASSERT_TRUE(Below->Collider);
		EXPECT_EQ(Below->Indices.Num(), 3 * 2048);
		EXPECT_EQ(Below->MaterialIndices.Num(), 2048);
		FString Error;
		EXPECT_TRUE(FVoxelCollisionBakerState::IsValidChunk(*Below, Error)) << TCHAR_TO_UTF8(*Error);
		const TSharedRef<FVoxelCollisionChunk> Above = State->ComputeChunk(FIntVector(0, 0, 0));
		EXPECT_TRUE(Above->DependencyTracker);
		EXPECT_FALSE(Above->Collider);
		// Octant centres 4 and 5 chunk widths up, beyond (2 + sqrt 3) widths: skipped untracked, so
		// every update tests it again.
		const TSharedRef<FVoxelCollisionChunk> Far = State->ComputeChunk(FIntVector(0, 0, 4));
		EXPECT_FALSE(Far->DependencyTracker);
		EXPECT_FALSE(Far->Collider);
		// Three widths up is within the skip distance: tested by meshing.
		EXPECT_TRUE(State->ComputeChunk(FIntVector(0, 0, 3))->DependencyTracker);
		State->bCancelled = true;
		EXPECT_FALSE(State->ComputeChunk(FIntVector(0, 0, -1))->DependencyTracker);
	}

	TEST_F(VoxelCollisionBakerTest, ABakerOffTheOriginPlacesItsChunksWhereTheirMeshesAre)
	{
		Register(FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 0, 0, -1e5, 1e5))->Extent = 1e5;
		AVoxelCollisionBaker* Baker = SpawnBaker(FVector(5000, -3000, -100), Height);
		Baker->Radius = 0;
		// Both faces: where the collision sits is what is checked, not which side faces up.
		Baker->bDoubleSidedCollision = true;
		Baker->bGenerate = true;
		const auto Finished = [&]
		{
			Baker->Tick(0.1f);
			const TSharedPtr<FVoxelCollisionBakerState> State = Baker->GetData()->State;
			return State && State->IsUpdateComplete() && State->bApplied;
		};
		ASSERT_TRUE(FTestGameThread::PumpUntil(Finished, 60.0));
		const TSharedPtr<FVoxelCollisionBakerState> State = Baker->GetData()->State;
		// Four chunks selected around the baker, two of them below the surface.
		EXPECT_EQ(State->Chunks.Num(), 4);
		ASSERT_EQ(Baker->GetComponents().Num(), 2);
		for (const FIntVector& Key : {FIntVector(1, -1, -1), FIntVector(1, -2, -1)})
		{
			const TWeakObjectPtr<UVoxelCollisionComponent>* Component = Baker->GetComponents().Find(Key);
			ASSERT_TRUE(Component && Component->IsValid());
			EXPECT_TRUE((*Component)->GetComponentLocation().Equals(FVector(Key) * Width, 1e-6)) << TCHAR_TO_UTF8(*(*Component)->GetComponentLocation().ToString());
			EXPECT_TRUE((*Component)->GetComponentScale().Equals(FVector(VoxelSize), 1e-9));
			EXPECT_EQ((*Component)->GetAttachParent(), Baker->GetRootComponent());
			EXPECT_TRUE((*Component)->GetCollider());
		}

		// The collision is where the terrain is in the world: at height 0 over the baked chunks,
		// nothing beside them.
		FHitResult Hit;
		ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(4800, -1600, 1000), FVector(4800, -1600, -1000), ECC_Visibility));
		EXPECT_NEAR(Hit.ImpactPoint.Z, 0.0, 1e-3);
		EXPECT_EQ(Hit.GetComponent(), Baker->GetComponents().FindRef(FIntVector(1, -1, -1)).Get());
		EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(8000, -1600, 1000), FVector(8000, -1600, -1000), ECC_Visibility));

		// Moved within the same chunks: the update reruns and keeps every chunk and component.
		const TSharedPtr<FVoxelCollisionChunk> Kept = State->Chunks.FindRef(FIntVector(1, -1, -1));
		const UVoxelCollisionComponent* KeptComponent = Baker->GetComponents().FindRef(FIntVector(1, -1, -1)).Get();
		Baker->GetRootComponent()->SetWorldLocation(FVector(5010, -3000, -100));
		ASSERT_TRUE(FTestGameThread::PumpUntil(Finished, 60.0));
		EXPECT_EQ(Baker->GetData()->State, State);
		EXPECT_EQ(State->Chunks.FindRef(FIntVector(1, -1, -1)), Kept);
		EXPECT_EQ(Baker->GetComponents().FindRef(FIntVector(1, -1, -1)).Get(), KeptComponent);
		EXPECT_TRUE(KeptComponent->GetComponentLocation().Equals(FVector(1, -1, -1) * Width, 1e-6));

		// A new voxel size drops the bake and starts over.
		Baker->VoxelSize = 50;
		ASSERT_TRUE(FTestGameThread::PumpUntil(Finished, 60.0));
		EXPECT_NE(Baker->GetData()->State, State);
		EXPECT_EQ(Baker->GetData()->State->VoxelSize, 50);
	}

	TEST_F(VoxelCollisionBakerTest, RefreshAllCancelsAndDropsEveryBakeButKeepsTheComponents)
	{
		AVoxelCollisionBaker* Baker = SpawnBaker(FVector(0), Height);
		AVoxelCollisionBaker* Idle = SpawnBaker(FVector(0), Height);
		const TSharedRef<FVoxelCollisionBakerState> State = MakeShared<FVoxelCollisionBakerState>(VoxelSize, ChunkSize);
		Baker->GetData()->State = State;
		const TSharedRef<FVoxelCollisionChunk> Triangle = Chunk({0, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0}, {Grass});
		Triangle->Collider = FVoxelCollisionBakerState::MakeCollider(*Triangle);
		ASSERT_TRUE(Triangle->Collider);
		TVoxelHashMap<FIntVector, TSharedPtr<FVoxelCollisionChunk>> Applied;
		Applied.Add(FIntVector(0, 0, 0), Triangle);
		Baker->ApplyChunks(Applied);
		ASSERT_EQ(Baker->GetComponents().Num(), 1);

		FVoxelUtilities::BroadcastRefreshAll();
		// The running bake learns it is cancelled, and the next tick starts over.
		EXPECT_TRUE(State->bCancelled);
		EXPECT_FALSE(Baker->GetData()->State);
		EXPECT_FALSE(Idle->GetData()->State);
		EXPECT_EQ(Baker->GetComponents().Num(), 1);
		EXPECT_TRUE(Baker->GetComponents().FindRef(FIntVector(0, 0, 0)).IsValid());
	}
}
