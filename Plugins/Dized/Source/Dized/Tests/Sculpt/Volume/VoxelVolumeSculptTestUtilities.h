/*
 * Runs volume modifiers directly on sculpt data and waits for the result on the game thread. A
 * test builds a context with MakeContext, hands it to Apply together with a runtime such as
 * FFillRuntime, and inspects the returned data through GetNearChunks. Both Apply and GetNearChunks
 * wrap the data in a bulk pointer to get its hash, then wait through PumpUntilComplete before they
 * read the future. FMessageLog collects the messages sent while it is in scope.
 */
#pragma once

#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Messages/VoxelMessage.h"
#include "TestGameThread.h"
#include "Tasks/VoxelTaskContext.h"

// Volume sculpt applications without an actor, and what they leave in the data.
namespace VolumeSculptApplyTest
{
	inline bool PumpUntilComplete(const FVoxelFuture& Future)
	{
		return FTestGameThread::PumpUntil([&]
		{
			// Flushing belongs inside the polled condition: the future may wait on game-thread
			// tasks that are queued only while pumping is under way.
			FVoxelTaskContext::FlushGameThreadTasks();
			return Future.IsComplete();
		});
	}

	inline void PumpGameThread()
	{
		FTestGameThread::Pump();
		FVoxelTaskContext::FlushGameThreadTasks();
	}

	struct FMessageLog
	{
		TArray<FString> Messages;
		// The lambda captures this, so a log must stay where it was constructed. Messages is
		// declared first and therefore outlives the consumer that appends to it.
		FVoxelScopedMessageConsumer Consumer{[this](const TSharedRef<FVoxelMessage>& Message)
		{
			Messages.Add(Message->ToString());
		}};

		bool Contains(const FString& Text) const
		{
			// Matches a substring, and FString::Contains ignores case by default.
			return Messages.ContainsByPredicate([&](const FString& Message) { return Message.Contains(Text); });
		}
	};

	// Writes the distances of a horizontal surface at data height Height into every voxel of the
	// grid, border included (the write-back re-distances from the surface, so it needs one), and
	// records what it found.
	class FFillRuntime : public FVoxelVolumeModifierRuntime
	{
	public:
		FVoxelBox Bounds;
		float Height = 0.f;
		// Apply is const, so its records are mutable. They describe the latest call, and this one
		// stays false if Apply never ran.
		mutable bool bAllNaNBefore = false;
		mutable FIntVector SeenSize = FIntVector::ZeroValue;
		mutable FIntVector SeenChunkMin = FIntVector::ZeroValue;
		mutable FVoxelIntBox SeenWritable;

		FFillRuntime(const FVoxelBox& Bounds, const float Height)
			: Bounds(Bounds)
			, Height(Height)
		{
		}

		FVoxelBox GetBounds() const override
		{
			return Bounds;
		}
		void Apply(const FVoxelVolumeModifierContext& Context) const override
		{
			FVoxelVolumeSculptGrid& Grid = Context.Grid;
			bAllNaNBefore = true;
			for (const float Distance : Grid.Distances)
			{
				bAllNaNBefore &= FMath::IsNaN(Distance);
			}
			SeenSize = Grid.Size;
			SeenChunkMin = Grid.ChunkMin;
			SeenWritable = Context.Bounds;
			// Writing into Distances does not touch this flag, so the modifier sets it itself.
			Grid.bDistancesModified = 1;
			for (int32 Z = 0; Z < Grid.Size.Z; Z++)
			{
				for (int32 Y = 0; Y < Grid.Size.Y; Y++)
				{
					for (int32 X = 0; X < Grid.Size.X; X++)
					{
						// ChunkMin counts chunks of 8 voxels. With ChunkMin.Z -1, Z 3 and Height 2
						// the distance is -8 + 3 - 2 = -7: negative below the surface, positive
						// above.
						Grid.Distances[Grid.GetIndex(X, Y, Z)] = float(Grid.ChunkMin.Z * 8 + Z) - Height;
					}
				}
			}
		}
	};

	inline FVoxelVolumeSculptContext MakeContext(const bool bStoreMovableDistances, const FMatrix& VoxelToWorld = FMatrix::Identity)
	{
		FVoxelVolumeSculptContext Context;
		Context.VoxelToWorld = VoxelToWorld;
		Context.bStoreMovableDistances = bStoreMovableDistances;
		Context.MaxErrorPercentage = 0.5f;
		Context.PreviousProvider = MakeShared<FVoxelVolumeSculptVoidProvider>();
		return Context;
	}

	inline TSharedRef<FVoxelSculptVolumeData> Apply(
		const TSharedRef<const FVoxelSculptVolumeData>& Data,
		const FVoxelVolumeSculptContext& Context,
		const TSharedRef<FVoxelVolumeModifierRuntime>& Runtime,
		const TSharedRef<FVoxelBulkLoader>& Loader = MakeShared<FVoxelEmptyBulkLoader>())
	{
		// The const cast only serves to build a pointer, whose hash ApplyModifier takes along with
		// the data.
		const FVoxelBulkPtr Ptr = FVoxelBulkPtr::Create(ConstCastSharedRef<FVoxelSculptVolumeData>(Data));
		const TVoxelFuture<FVoxelSculptVolumeData> Future = FVoxelVolumeSculptUtilities::ApplyModifier(Data, Loader, Context, Ptr.GetHash(), Runtime);
		EXPECT_TRUE(PumpUntilComplete(Future));
		return Future.GetValueChecked();
	}

	// The near chunks of the data inside Box (near keys), by key.
	inline TMap<FIntVector, TSharedRef<const FVoxelVolumeNearChunk>> GetNearChunks(const TSharedRef<const FVoxelSculptVolumeData>& Data, const FVoxelIntBox& Box = FVoxelIntBox(FIntVector(-16), FIntVector(16)))
	{
		const FVoxelBulkPtr Ptr = FVoxelBulkPtr::Create(ConstCastSharedRef<FVoxelSculptVolumeData>(Data));
		const TSharedRef<FVoxelEmptyBulkLoader> Loader = MakeShared<FVoxelEmptyBulkLoader>();
		// Chunks outside Box are not in the result. The default box reaches 16 near chunks, or 128
		// voxels, from the origin.
		const TVoxelFuture<FVoxelVolumeChunkMap> Future = Data->LoadChunks(*Loader, Box, Ptr.GetHash());
		EXPECT_TRUE(PumpUntilComplete(Future));
		TMap<FIntVector, TSharedRef<const FVoxelVolumeNearChunk>> Result;
		for (const auto& It : Future.GetValueChecked()->Chunks)
		{
			Result.Add(It.Key, It.Value);
		}
		return Result;
	}
}
