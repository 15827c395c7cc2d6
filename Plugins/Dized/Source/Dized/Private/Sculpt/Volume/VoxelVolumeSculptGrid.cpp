#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptRegistrations.h"
#include "Messages/VoxelMessage.h"
#include "Render/VoxelDebugDrawer.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelParallelFor.h"
#include "Utilities/VoxelDistanceFieldUtilities.h"

namespace
{
	// A grid over this many voxels is refused: its float arrays alone would pass 4 GB.
	constexpr double MaxGridVoxels = double(0x3fffffff);

	int64 FloorDiv8(const int64 Value)
	{
		return Value >= 0 ? Value / 8 : -((-Value + 7) / 8);
	}

	// Min and max that take the other operand when one is NaN.
	float MinIgnoringNaN(const float A, const float B)
	{
		return FMath::IsNaN(A) ? B : FMath::IsNaN(B) ? A : FMath::Min(A, B);
	}
	float MaxIgnoringNaN(const float A, const float B)
	{
		return FMath::IsNaN(A) ? B : FMath::IsNaN(B) ? A : FMath::Max(A, B);
	}

	// Calls Body with every interior chunk position (1 <= c < SizeInChunks - 1), in parallel.
	void ForEachInteriorChunk(const FVoxelVolumeSculptGrid& Grid, TFunctionRef<void(const FIntVector& Chunk)> Body)
	{
		const FVoxelIntBox Interior(FIntVector(1), Grid.SizeInChunks - FIntVector(1));
		Dized::ParallelFor(Interior, Body);
	}

	// The previous distances of every chunk of the grid, border included, laid out as Distances.
	TArray<float> GatherPrevious(const FVoxelVolumeSculptGrid& Grid)
	{
		TArray<float> Previous;
		Previous.SetNumUninitialized(Grid.NumVoxels);
		Dized::ParallelFor(FVoxelIntBox(FIntVector(0), Grid.SizeInChunks), [&](const FIntVector& Chunk)
		{
			Grid.PreviousProvider->GetPreviousDistances(Grid.ChunkMin + Chunk, [&](const TConstArrayView<float> Values)
			{
				for (int32 Z = 0; Z < 8; Z++)
				{
					for (int32 Y = 0; Y < 8; Y++)
					{
						const int32 Row = Grid.GetIndex(Chunk.X * 8, Chunk.Y * 8 + Y, Chunk.Z * 8 + Z);
						FMemory::Memcpy(&Previous[Row], &Values[8 * Y + 64 * Z], 8 * sizeof(float));
					}
				}
			});
		});
		return Previous;
	}
}

bool FVoxelVolumeSculptUtilities::GetChunkBox(const FMatrix& VoxelToWorld, const FVoxelBox& WorldBounds, FVoxelIntBox& OutChunkBox)
{
	// A matrix with no inverse gives the identity: the bounds are then taken as data voxels.
	const FMatrix WorldToVoxel = VoxelToWorld.Inverse();
	const FVoxelBox VoxelBounds = WorldBounds.TransformBy(WorldToVoxel);

	// Far outside int64 (or NaN) cannot be an edit of 32-bit voxel counts.
	constexpr double Limit = 1e15;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		if (!(VoxelBounds.Min[Axis] - 2. > -Limit && VoxelBounds.Max[Axis] + 2. < Limit))
		{
			return false;
		}
	}

	int64 Min[3];
	int64 Max[3];
	double NumVoxels = 1.;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		Min[Axis] = FloorDiv8(int64(FMath::FloorToDouble(VoxelBounds.Min[Axis] - 2.))) - 1;
		Max[Axis] = FloorDiv8(int64(FMath::CeilToDouble(VoxelBounds.Max[Axis] + 2.))) + 2;
		NumVoxels *= double(Max[Axis] - Min[Axis]) * 8.;
		// Voxel coordinates of the grid must fit 32 bits.
		if (Min[Axis] * 8 < MIN_int32 || Max[Axis] * 8 > MAX_int32)
		{
			return false;
		}
	}
	if (NumVoxels > MaxGridVoxels)
	{
		return false;
	}
	OutChunkBox = FVoxelIntBox(
		FIntVector(int32(Min[0]), int32(Min[1]), int32(Min[2])),
		FIntVector(int32(Max[0]), int32(Max[1]), int32(Max[2])));
	return true;
}

TSharedRef<FVoxelVolumeSculptGrid> FVoxelVolumeSculptGrid::Create(
	const FVoxelIntBox& ChunkBox,
	const TSharedRef<const FVoxelSculptVolumeData>& Data,
	const TSharedRef<const FVoxelVolumeSculptPreviousProvider>& PreviousProvider,
	const FVoxelVolumeChunkMap& Chunks)
{
	const TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeShared<FVoxelVolumeSculptGrid>();
	Grid->SizeInChunks = ChunkBox.Max - ChunkBox.Min;
	Grid->Size = Grid->SizeInChunks * 8;
	Grid->NumVoxels = Grid->Size.X * Grid->Size.Y * Grid->Size.Z;
	Grid->ChunkMin = ChunkBox.Min;
	Grid->Data = Data;
	Grid->PreviousProvider = PreviousProvider;
	Grid->Chunks = Chunks.Chunks;
	Grid->Distances.SetNumUninitialized(Grid->NumVoxels);

	FVoxelVolumeSculptGrid& G = *Grid;
	Dized::ParallelFor(FVoxelIntBox(FIntVector(0), G.SizeInChunks), [&](const FIntVector& Chunk)
	{
		const FIntVector Key = G.ChunkMin + Chunk;
		const TSharedRef<const FVoxelVolumeNearChunk>* NearChunk = G.Chunks.Find(Key);
		const FVoxelSculptTileList* TileList = NearChunk ? &(*NearChunk)->TileList : nullptr;
		const auto Write = [&](TFunctionRef<float(int32 Sample)> GetValue)
		{
			for (int32 Z = 0; Z < 8; Z++)
			{
				for (int32 Y = 0; Y < 8; Y++)
				{
					float* Row = &G.Distances[G.GetIndex(Chunk.X * 8, Chunk.Y * 8 + Y, Chunk.Z * 8 + Z)];
					for (int32 X = 0; X < 8; X++)
					{
						Row[X] = GetValue(X + 8 * Y + 64 * Z);
					}
				}
			}
		};

		if (const FVoxelSculptPackedValues* Packed = TileList ? TileList->GetPacked() : nullptr)
		{
			Write([&](const int32 Sample)
			{
				return FVoxelSculptPackedValues::Get(*Packed, Sample);
			});
			return;
		}
		G.PreviousProvider->GetPreviousDistances(Key, [&](const TConstArrayView<float> Previous)
		{
			if (const FVoxelVolumeSculptFloatDistances* Pair = TileList ? TileList->GetFloatDistances() : nullptr)
			{
				Write([&](const int32 Sample)
				{
					return MaxIgnoringNaN(MinIgnoringNaN(Previous[Sample], Pair->AddDistances[Sample]), -Pair->RemoveDistances[Sample]);
				});
				return;
			}
			Write([&](const int32 Sample)
			{
				return Previous[Sample];
			});
		});
	});
	return Grid;
}

TSharedRef<FVoxelSculptVolumeData> FVoxelVolumeSculptGrid::BuildNewData(
	const FVoxelVolumeSculptGrid& Grid,
	const bool bStoreMovableDistances,
	const float MaxErrorPercentage)
{
	// One slot per interior chunk, so the parallel steps write disjoint entries.
	const FIntVector InteriorSize = Grid.SizeInChunks - FIntVector(2);
	const auto GetSlot = [&](const FIntVector& Chunk)
	{
		const FIntVector Local = Chunk - FIntVector(1);
		return Local.X + InteriorSize.X * (Local.Y + InteriorSize.Y * Local.Z);
	};
	TArray<FVoxelSculptTileList> TileLists;
	TileLists.SetNum(FMath::Max(0, InteriorSize.X * InteriorSize.Y * InteriorSize.Z));
	ForEachInteriorChunk(Grid, [&](const FIntVector& Chunk)
	{
		if (const TSharedRef<const FVoxelVolumeNearChunk>* NearChunk = Grid.Chunks.Find(Grid.ChunkMin + Chunk))
		{
			TileLists[GetSlot(Chunk)] = (*NearChunk)->TileList;
		}
	});

	if (Grid.bDistancesModified)
	{
		TArray<float> Distances = Grid.Distances;
		FVoxelDistanceFieldUtilities::JumpFlood(Grid.Size, Distances);

		if (!bStoreMovableDistances)
		{
			ForEachInteriorChunk(Grid, [&](const FIntVector& Chunk)
			{
				TileLists[GetSlot(Chunk)].Values = FVoxelSculptPackedValues::Pack(Distances.GetData(), Chunk * 8, Grid.Size, MaxErrorPercentage);
			});
		}
		else
		{
			TArray<float> Previous = GatherPrevious(Grid);
			{
				const TArray<float> Copy = Previous;
				FVoxelDistanceFieldUtilities::JumpFlood(Grid.Size, Previous);
				for (int32 Index = 0; Index < Grid.NumVoxels; Index++)
				{
					if (FMath::IsNaN(Previous[Index]))
					{
						Previous[Index] = Copy[Index];
					}
				}
			}

			TArray<float> Add;
			TArray<float> Remove;
			Add.SetNumUninitialized(Grid.NumVoxels);
			Remove.SetNumUninitialized(Grid.NumVoxels);
			for (int32 Index = 0; Index < Grid.NumVoxels; Index++)
			{
				const float D = Distances[Index];
				const float P = Previous[Index];
				if (FMath::IsNaN(P))
				{
					Add[Index] = D;
					Remove[Index] = -D;
					continue;
				}
				// One voxel of margin on the side that changed, so the pair re-applied over the
				// previous distances gives D back.
				Add[Index] = FMath::Max(D, -P) - (D < P ? 1.f : 0.f);
				Remove[Index] = FMath::Max(-D, P) - (D > P ? 1.f : 0.f);
			}
			FVoxelDistanceFieldUtilities::JumpFlood(Grid.Size, Add);
			FVoxelDistanceFieldUtilities::JumpFlood(Grid.Size, Remove);
			for (int32 Index = 0; Index < Grid.NumVoxels; Index++)
			{
				const float D = Distances[Index];
				if (!FMath::IsNaN(Add[Index]))
				{
					Add[Index] = FMath::Max(Add[Index] - 1.f, D);
				}
				if (!FMath::IsNaN(Remove[Index]))
				{
					Remove[Index] = FMath::Max(Remove[Index] - 1.f, -D);
				}
			}

			ForEachInteriorChunk(Grid, [&](const FIntVector& Chunk)
			{
				FVoxelVolumeSculptFloatDistances* Pair = new FVoxelVolumeSculptFloatDistances();
				FVoxelSculptTileList::CopyWindow(Add.GetData(), Chunk * 8, Grid.Size, Pair->AddDistances);
				FVoxelSculptTileList::CopyWindow(Remove.GetData(), Chunk * 8, Grid.Size, Pair->RemoveDistances);
				TileLists[GetSlot(Chunk)].Values = TRefCountPtr<const FVoxelSculptValueBlock>(Pair);
			});
		}
	}

	FVoxelVolumeNearTileLists NearTileLists;
	for (int32 Z = 1; Z < Grid.SizeInChunks.Z - 1; Z++)
	{
		for (int32 Y = 1; Y < Grid.SizeInChunks.Y - 1; Y++)
		{
			for (int32 X = 1; X < Grid.SizeInChunks.X - 1; X++)
			{
				const FIntVector Chunk(X, Y, Z);
				FVoxelSculptTileList& TileList = TileLists[GetSlot(Chunk)];
				if (!TileList.IsEmpty())
				{
					NearTileLists.Add(Grid.ChunkMin + Chunk, MoveTemp(TileList));
				}
			}
		}
	}

	const FVoxelIntBox EditBox(Grid.ChunkMin * 8 + FIntVector(8), Grid.ChunkMin * 8 + Grid.Size - FIntVector(8));
	const TSharedRef<FVoxelSculptVolumeData> NewData = MakeShared<FVoxelSculptVolumeData>();
	int32 NumIncomplete = 0;
	NewData->Chunks = FVoxelSculptVolumeData::Update(Grid.Data->Chunks, EditBox, NearTileLists, MaxErrorPercentage, &NumIncomplete);
	if (NumIncomplete > 0)
	{
		return ConstCastSharedRef<FVoxelSculptVolumeData>(Grid.Data.ToSharedRef());
	}
	NewData->ComputeBounds();
	return NewData;
}

TVoxelFuture<FVoxelSculptVolumeData> FVoxelVolumeSculptUtilities::ApplyModifier(
	const TSharedRef<const FVoxelSculptVolumeData>& Data,
	const TSharedRef<FVoxelBulkLoader>& Loader,
	const FVoxelVolumeSculptContext& Context,
	const FVoxelBulkHash& DataHash,
	const TSharedRef<FVoxelVolumeModifierRuntime>& Runtime)
{
	const TSharedRef<FVoxelSculptVolumeData> Unchanged = ConstCastSharedRef<FVoxelSculptVolumeData>(Data);

	if (FVoxelVolumeSculptContextUtilities::GetScale(Context.VoxelToWorld) == 0.)
	{
		// Every stored distance would be divided by zero.
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: the sculpt has a scale of zero"));
		return Unchanged;
	}

	FVoxelIntBox ChunkBox;
	if (!GetChunkBox(Context.VoxelToWorld, Runtime->GetBounds(), ChunkBox))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: the edit covers more than 1073741823 voxels"));
		return Unchanged;
	}

	if (GVoxelVolumeShowSculptBounds && IsInGameThread())
	{
		FVoxelDebugDrawer()
			.LifeTime(1.f)
			.Color(FLinearColor(0.f, 0.f, 1.f, 1.f))
			.DrawBox(FVoxelBox(FVector(ChunkBox.Min * 8), FVector(ChunkBox.Max * 8)), Context.VoxelToWorld);
	}

	const TSharedPtr<const FVoxelVolumeSculptPreviousProvider> Provider = Context.PreviousProvider
		? Context.PreviousProvider
		: MakeShared<FVoxelVolumeSculptVoidProvider>();
	const bool bStoreMovableDistances = Context.bStoreMovableDistances;
	const float MaxErrorPercentage = Context.MaxErrorPercentage;
	const FMatrix VoxelToWorld = Context.VoxelToWorld;

	// The interior chunks are rewritten: their mid and far parents are rebuilt from all children.
	const FVoxelIntBox RebuildBox(ChunkBox.Min + FIntVector(1), ChunkBox.Max - FIntVector(1));

	TVoxelPromise<FVoxelSculptVolumeData> Promise;
	Data->LoadChunks(*Loader, ChunkBox, DataHash, RebuildBox).Then(EVoxelTaskThread::Background,
		[=, Loader = Loader](const TSharedRef<FVoxelVolumeChunkMap>& Chunks)
	{
		if (Chunks->NumFailedLoads > 0)
		{
			// Writing the region back would overwrite what could not be read. Reported on the game
			// thread, where the caller's messages are gathered, before the edit completes.
			Dized::AsyncTask(EVoxelTaskThread::GameThread, [=]
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: some sculpt chunks of the edited region failed to load"));
				Promise.Set(Unchanged);
			});
			return;
		}
		const TSharedRef<FVoxelVolumeSculptGrid> Grid = FVoxelVolumeSculptGrid::Create(ChunkBox, Data, Provider.ToSharedRef(), *Chunks);
		Dized::AsyncTask(EVoxelTaskThread::Background, [=]
		{
			Runtime->Apply(FVoxelVolumeModifierContext(*Grid, VoxelToWorld));
			const TSharedRef<FVoxelSculptVolumeData> NewData = FVoxelVolumeSculptGrid::BuildNewData(*Grid, bStoreMovableDistances, MaxErrorPercentage);
			if (NewData == Unchanged)
			{
				// Some parent to rebuild was not loaded, although the loads above succeeded.
				Dized::AsyncTask(EVoxelTaskThread::GameThread, [=]
				{
					FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: some sculpt chunks of the edited region are not loaded"));
					Promise.Set(Unchanged);
				});
				return;
			}
			Promise.Set(NewData);
		});
	});
	return Promise.GetFuture();
}
