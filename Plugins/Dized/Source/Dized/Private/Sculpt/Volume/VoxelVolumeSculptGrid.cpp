/*
 * Applies one sculpt edit by unpacking the touched chunks into a dense float grid, editing the
 * grid and packing it again. ApplyModifier turns the edit's world bounds into a chunk box, loads
 * those chunks, has Create decode them, runs the modifier on the grid and calls BuildNewData for
 * the result. The box carries one border chunk on each side that gives context and is not written
 * back. The source data stays as it is: success yields a new object, and handing back the same
 * pointer means that nothing was applied.
 */
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptRegistrations.h"
#include "Messages/VoxelMessage.h"
#include "Render/VoxelDebugDrawer.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelParallelFor.h"
#include "Utilities/VoxelDistanceFieldUtilities.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinTypes/VoxelPinType.h"

namespace
{
	// A grid over this many voxels is refused: its float arrays alone would pass 4 GB.
	constexpr double MaxGridVoxels = double(0x3fffffff);

	// Integer division truncates toward zero, so a negative value is negated and rounded up first:
	// -1 gives -(8 / 8) = -1 and -9 gives -(16 / 8) = -2, where plain division would give 0 and
	// -1.
	int64 FloorDiv8(const int64 Value)
	{
		return Value >= 0 ? Value / 8 : -((-Value + 7) / 8);
	}

	// Min and max that take the other operand when one is NaN.
	float MinIgnoringNaN(const float A, const float B)
	{
		// With both operands NaN the result is B, so it is NaN as well.
		return FMath::IsNaN(A) ? B : FMath::IsNaN(B) ? A : FMath::Min(A, B);
	}
	float MaxIgnoringNaN(const float A, const float B)
	{
		return FMath::IsNaN(A) ? B : FMath::IsNaN(B) ? A : FMath::Max(A, B);
	}

	// Calls Body with every interior chunk position (1 <= c < SizeInChunks - 1), in parallel.
	void ForEachInteriorChunk(const FVoxelVolumeSculptGrid& Grid, TFunctionRef<void(const FIntVector& Chunk)> Body)
	{
		// Bodies run concurrently, so each may write only to entries that belong to its own chunk.
		const FVoxelIntBox Interior(FIntVector(1), Grid.SizeInChunks - FIntVector(1));
		Dized::ParallelFor(Interior, Body);
	}

	// The previous distances of every chunk of the grid, border included, laid out as Distances.
	TArray<float> GatherPrevious(const FVoxelVolumeSculptGrid& Grid)
	{
		TArray<float> Previous;
		// Left uninitialized: an entry gets its value only when the provider calls back for the
		// chunk that holds it.
		Previous.SetNumUninitialized(Grid.NumVoxels);
		Dized::ParallelFor(FVoxelIntBox(FIntVector(0), Grid.SizeInChunks), [&](const FIntVector& Chunk)
		{
			Grid.PreviousProvider->GetPreviousDistances(Grid.ChunkMin + Chunk, [&](const TConstArrayView<float> Values)
			{
				for (int32 Z = 0; Z < 8; Z++)
				{
					for (int32 Y = 0; Y < 8; Y++)
					{
						// X is the fastest axis in both layouts, so a row of 8 floats copies in
						// one go. Within the chunk, row Y = 2, Z = 1 starts at Values[80].
						const int32 Row = Grid.GetIndex(Chunk.X * 8, Chunk.Y * 8 + Y, Chunk.Z * 8 + Z);
						FMemory::Memcpy(&Previous[Row], &Values[8 * Y + 64 * Z], 8 * sizeof(float));
					}
				}
			});
		});
		return Previous;
	}
}

namespace
{
	// The corners one read at a grid position needs: one per axis where the position lies on a
	// voxel, two where it does not, in corner order (bit 0 X, bit 1 Y, bit 2 Z over those axes).
	struct FGridCorners
	{
		int32 Num = 0;
		// Per corner: grid-local chunk and sample index; Chunk is -1 outside the grid.
		FIntVector Chunks[8];
		int32 Samples[8];
		float Weights[8];
		// Fractions along the split axes, in axis order.
		float Fractions[3];
		// The constructor counts up from this zero while it collects the split axes.
		int32 NumAxes = 0;

		// Takes a grid-local position in voxels. (2.25, 5, 7.5) splits X and Z, which gives four
		// corners: corner 1 is voxel (3, 5, 7) with weight 0.25 * 0.5 = 0.125, and corner 2 is
		// voxel (2, 5, 8) with weight 0.75 * 0.5 = 0.375.
		FGridCorners(const FVoxelVolumeSculptGrid& Grid, const float X, const float Y, const float Z)
		{
			const float Position[3] = {X, Y, Z};
			int32 Base[3];
			int32 Axes[3];
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				const float Floor = FMath::FloorToFloat(Position[Axis]);
				Base[Axis] = int32(Floor);
				const float Fraction = Position[Axis] - Floor;
				// An axis that lies exactly on a voxel is not split, so a whole-number position
				// reads one corner and does not depend on its neighbours.
				if (Fraction != 0.f)
				{
					Axes[NumAxes] = Axis;
					Fractions[NumAxes] = Fraction;
					NumAxes++;
				}
			}
			Num = 1 << NumAxes;
			for (int32 Corner = 0; Corner < Num; Corner++)
			{
				int32 Voxel[3] = {Base[0], Base[1], Base[2]};
				float Weight = 1.f;
				for (int32 Bit = 0; Bit < NumAxes; Bit++)
				{
					const bool bHigh = (Corner >> Bit) & 1;
					Voxel[Axes[Bit]] += bHigh ? 1 : 0;
					Weight *= bHigh ? Fractions[Bit] : 1.f - Fractions[Bit];
				}
				Weights[Corner] = Weight;
				const bool bInside =
					0 <= Voxel[0] && Voxel[0] < Grid.Size.X &&
					0 <= Voxel[1] && Voxel[1] < Grid.Size.Y &&
					0 <= Voxel[2] && Voxel[2] < Grid.Size.Z;
				// Inside the grid the coordinates are not negative, so shift and mask split them
				// cleanly: voxel (9, 0, 17) is sample 1 + 64 * 1 = 65 of chunk (1, 0, 2). Readers
				// test Chunk.X >= 0 before they use the sample index.
				Chunks[Corner] = bInside ? FIntVector(Voxel[0] >> 3, Voxel[1] >> 3, Voxel[2] >> 3) : FIntVector(-1);
				Samples[Corner] = bInside ? (Voxel[0] & 7) + 8 * (Voxel[1] & 7) + 64 * (Voxel[2] & 7) : 0;
			}
		}

		// Values holds one entry per corner, in corner order. The weights sum to one up to
		// rounding, and a single corner has weight 1, so its value comes back unchanged.
		float Interpolate(const float* Values) const
		{
			float Result = 0.f;
			for (int32 Corner = 0; Corner < Num; Corner++)
			{
				Result += Values[Corner] * Weights[Corner];
			}
			return Result;
		}
	};

	// Gate for GetChannels, which treats every buffer that is not a float buffer as a linear
	// colour buffer.
	bool IsSculptableMetadataType(const FVoxelPinType& Type)
	{
		return Type == FVoxelPinType::Make<float>() || Type == FVoxelPinType::Make<FLinearColor>();
	}

	// The float channels of a float or linear colour buffer.
	int32 GetChannels(FVoxelBuffer& Buffer, FVoxelFloatBuffer* (&OutChannels)[4])
	{
		if (Buffer.GetStruct() == FVoxelFloatBuffer::StaticStruct())
		{
			OutChannels[0] = static_cast<FVoxelFloatBuffer*>(&Buffer);
			return 1;
		}
		// This cast is unchecked. Callers have either tested the type with
		// IsSculptableMetadataType or compared the buffer's struct with one that passed that test.
		FVoxelLinearColorBuffer& Color = static_cast<FVoxelLinearColorBuffer&>(Buffer);
		OutChannels[0] = &Color.R;
		OutChannels[1] = &Color.G;
		OutChannels[2] = &Color.B;
		OutChannels[3] = &Color.A;
		return 4;
	}
}

// Fills Grid.Surfaces and Grid.Metadata from the loaded tiles. Each voxel reads the paint at its
// closest surface position, given in grid-local voxels, rather than at its own place. The maps
// hold bare pointers into the tile lists, which stay alive because Grid.Chunks keeps the chunks.
void FVoxelVolumeSculptGrid::SampleSurfacesAndMetadata(
	FVoxelVolumeSculptGrid& Grid,
	const TConstArrayView<float> ClosestX,
	const TConstArrayView<float> ClosestY,
	const TConstArrayView<float> ClosestZ)
{
	// Grid-local chunk to block, and per metadata (in the order first met) grid-local chunk to tile.
	TVoxelHashMap<FIntVector, const FVoxelSculptSurfaces*> SurfaceMap;
	TArray<FVoxelMetadataRef> Refs;
	TArray<TVoxelHashMap<FIntVector, const FVoxelSculptMetadataTile*>> TileMaps;
	for (const auto& It : Grid.Chunks)
	{
		const FVoxelSculptTileList& TileList = It.Value->TileList;
		const FIntVector Chunk = It.Key - Grid.ChunkMin;
		if (TileList.Surfaces)
		{
			SurfaceMap.Add(Chunk, TileList.Surfaces.GetReference());
		}
		for (const FVoxelSculptMetadataEntry& Entry : TileList.Metadata)
		{
			if (!Entry.Tile || !Entry.Tile->Values)
			{
				continue;
			}
			// Refs and TileMaps grow together, so one index serves both.
			int32 RefIndex = Refs.IndexOfByKey(Entry.Metadata);
			if (RefIndex == INDEX_NONE)
			{
				RefIndex = Refs.Add(Entry.Metadata);
				TileMaps.AddDefaulted();
			}
			TileMaps[RefIndex].Add(Chunk, Entry.Tile.GetReference());
		}
	}
	if (SurfaceMap.Num() == 0 && Refs.Num() == 0)
	{
		// With no paint at all, Surfaces stays unset and Metadata empty, and no per-voxel arrays
		// are allocated.
		return;
	}
	// Without closest positions (a grid too large to flood) every voxel reads its own.
	const bool bAnyClosest = ClosestX.Num() == Grid.NumVoxels && ClosestY.Num() == Grid.NumVoxels && ClosestZ.Num() == Grid.NumVoxels;

	// Visits every voxel of the grid, border included, in parallel by chunk. Body gets each Index
	// once, so writing to that index of an output array needs no lock.
	const auto ForEachVoxel = [&](TFunctionRef<void(int32 Index, const FGridCorners& Corners)> Body)
	{
		Dized::ParallelFor(FVoxelIntBox(FIntVector(0), Grid.SizeInChunks), [&](const FIntVector& Chunk)
		{
			for (int32 Z = Chunk.Z * 8; Z < Chunk.Z * 8 + 8; Z++)
			{
				for (int32 Y = Chunk.Y * 8; Y < Chunk.Y * 8 + 8; Y++)
				{
					for (int32 X = Chunk.X * 8; X < Chunk.X * 8 + 8; X++)
					{
						const int32 Index = Grid.GetIndex(X, Y, Z);
						// One NaN coordinate is enough to drop the closest position. The fallback
						// is the voxel's own whole-number position, which reads exactly one
						// sample.
						const bool bHasClosest = bAnyClosest && !FMath::IsNaN(ClosestX[Index]) && !FMath::IsNaN(ClosestY[Index]) && !FMath::IsNaN(ClosestZ[Index]);
						const FGridCorners Corners = bHasClosest
							? FGridCorners(Grid, ClosestX[Index], ClosestY[Index], ClosestZ[Index])
							: FGridCorners(Grid, float(X), float(Y), float(Z));
						Body(Index, Corners);
					}
				}
			}
		});
	};

	if (SurfaceMap.Num() > 0)
	{
		FSurfaces& Surfaces = Grid.Surfaces.Emplace();
		// Zero alpha stands for no paint and is what a voxel gets when none of its corners has a
		// surface block.
		Surfaces.Alphas.SetNumZeroed(Grid.NumVoxels);
		Surfaces.Blends.SetNum(Grid.NumVoxels);
		ForEachVoxel([&](const int32 Index, const FGridCorners& Corners)
		{
			float Alphas[8];
			FVoxelSurfaceTypeBlend Blends[8];
			for (int32 Corner = 0; Corner < Corners.Num; Corner++)
			{
				Alphas[Corner] = 0.f;
				// A corner outside the grid or in a chunk without surfaces keeps alpha 0 and a
				// default blend. It still takes part in the interpolation, so paint fades toward
				// it: alpha 1 at the low corner, nothing at the high one and a fraction of 0.25
				// give 0.75.
				const FVoxelSculptSurfaces* const* Block = Corners.Chunks[Corner].X >= 0 ? SurfaceMap.Find(Corners.Chunks[Corner]) : nullptr;
				if (Block)
				{
					(*Block)->Sample(Corners.Samples[Corner], Alphas[Corner], Blends[Corner]);
				}
			}
			const float* F = Corners.Fractions;
			FVoxelSurfaceTypeBlend& Blend = Surfaces.Blends[Index];
			// The number of corners picks the interpolation. Fractions are packed by split axis,
			// so with two corners F[0] belongs to whichever axis was split, and the blends are
			// already in the corner order these calls take.
			switch (Corners.Num)
			{
			case 1: Blend = Blends[0]; break;
			case 2: FVoxelSurfaceTypeBlend::Lerp(Blend, Blends[0], Blends[1], F[0]); break;
			case 4: FVoxelSurfaceTypeBlend::BilinearInterpolate(Blend, Blends[0], Blends[1], Blends[2], Blends[3], F[0], F[1]); break;
			default: FVoxelSurfaceTypeBlend::TrilinearInterpolate(Blend, Blends[0], Blends[1], Blends[2], Blends[3], Blends[4], Blends[5], Blends[6], Blends[7], F[0], F[1], F[2]); break;
			}
			Surfaces.Alphas[Index] = Corners.Interpolate(Alphas);
		});
	}

	for (int32 RefIndex = 0; RefIndex < Refs.Num(); RefIndex++)
	{
		const FVoxelMetadataRef& Ref = Refs[RefIndex];
		const FVoxelPinType Type = Ref.GetInnerType();
		if (!IsSculptableMetadataType(Type))
		{
			// The type is only recorded here; ApplyModifier reports it later from the game thread.
			// This loop is serial, so the Add does not race.
			Grid.UnsupportedMetadataTypes.Add(Type.ToString());
			continue;
		}
		FMetadataChannel& Channel = Grid.Metadata.FindOrAdd(Ref);
		Channel.Alphas.SetNumZeroed(Grid.NumVoxels);
		// Starting from the metadata's default matters because the body below returns early for
		// voxels that lack a painted corner.
		Channel.Values = Ref.MakeDefaultBuffer(Grid.NumVoxels);
		FVoxelFloatBuffer* Outputs[4] = {};
		const int32 NumChannels = GetChannels(*Channel.Values, Outputs);
		const TVoxelHashMap<FIntVector, const FVoxelSculptMetadataTile*>& TileMap = TileMaps[RefIndex];
		ForEachVoxel([&](const int32 Index, const FGridCorners& Corners)
		{
			const FVoxelSculptMetadataTile* Tiles[8];
			float Alphas[8];
			for (int32 Corner = 0; Corner < Corners.Num; Corner++)
			{
				const FVoxelSculptMetadataTile* const* Tile = Corners.Chunks[Corner].X >= 0 ? TileMap.Find(Corners.Chunks[Corner]) : nullptr;
				// Metadata needs a tile at every corner, unlike surfaces, where a missing corner
				// counts as alpha 0. The struct test also guarantees that the tile has the same
				// channels as the output.
				if (!Tile || (*Tile)->Values->GetStruct() != Channel.Values->GetStruct())
				{
					// A corner without paint: the voxel keeps alpha 0 and the default.
					return;
				}
				Tiles[Corner] = *Tile;
				// Alpha is stored as a byte, so 255 becomes 1 and 51 becomes 0.2.
				Alphas[Corner] = (*Tile)->Alpha[Corners.Samples[Corner]] / 255.f;
			}
			Channel.Alphas[Index] = Corners.Interpolate(Alphas);
			for (int32 ChannelIndex = 0; ChannelIndex < NumChannels; ChannelIndex++)
			{
				float Values[8];
				for (int32 Corner = 0; Corner < Corners.Num; Corner++)
				{
					FVoxelFloatBuffer* Sources[4] = {};
					GetChannels(*Tiles[Corner]->Values, Sources);
					const FVoxelFloatBuffer& Source = *Sources[ChannelIndex];
					const int32 Sample = Corners.Samples[Corner];
					// A tile's buffer may hold fewer values than the chunk has samples. The index
					// mask then folds the sample back into range; with a mask of 0 every sample
					// reads entry 0.
					Values[Corner] = Sample < Source.Num() ? Source[Sample] : Source[Sample & Source.GetIndexMask()];
				}
				// Values are interpolated by position alone. The corner alphas do not weight them;
				// they go only into Channel.Alphas.
				Outputs[ChannelIndex]->Edit(Index) = Corners.Interpolate(Values);
			}
		});
	}
}

// Finds the chunks an edit has to load, as a box with an exclusive maximum: the bounds in data
// voxels, padded by 2 voxels and then by one border chunk on each side. OutChunkBox is written
// only when the result is true.
bool FVoxelVolumeSculptUtilities::GetChunkBox(const FMatrix& VoxelToWorld, const FVoxelBox& WorldBounds, FVoxelIntBox& OutChunkBox)
{
	// A matrix with no inverse gives the identity: the bounds are then taken as data voxels.
	const FMatrix WorldToVoxel = VoxelToWorld.Inverse();
	const FVoxelBox VoxelBounds = WorldBounds.TransformBy(WorldToVoxel);

	// Far outside int64 (or NaN) cannot be an edit of 32-bit voxel counts.
	constexpr double Limit = 1e15;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		// Written as a negated test because NaN fails every comparison and so ends up in the
		// refusing branch.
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
		// One of the two extra chunks makes the maximum exclusive, the other is the border. Bounds
		// from 0 to 10 give Min = FloorDiv8(-2) - 1 = -2 and Max = FloorDiv8(12) + 2 = 3: five
		// chunks, of which -1 to 1 are interior.
		Max[Axis] = FloorDiv8(int64(FMath::CeilToDouble(VoxelBounds.Max[Axis] + 2.))) + 2;
		// Counted in double, so a huge box reaches the limit check below instead of wrapping
		// around.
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

// Decodes the chunks into Distances, border included, then the paint if there is any. A packed
// chunk supplies its distances outright, a chunk with an add and remove pair is combined with the
// previous distances, and a chunk with neither takes the previous distances alone.
TSharedRef<FVoxelVolumeSculptGrid> FVoxelVolumeSculptGrid::Create(
	const FVoxelIntBox& ChunkBox,
	const TSharedRef<const FVoxelSculptVolumeData>& Data,
	const TSharedRef<const FVoxelVolumeSculptPreviousProvider>& PreviousProvider,
	const FVoxelVolumeChunkMap& Chunks)
{
	const TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeShared<FVoxelVolumeSculptGrid>();
	Grid->SizeInChunks = ChunkBox.Max - ChunkBox.Min;
	Grid->Size = Grid->SizeInChunks * 8;
	// This int32 product relies on ChunkBox coming from GetChunkBox, which refuses boxes of more
	// than 0x3fffffff voxels.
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
		// Writes the 512 samples of this chunk into its place in the grid. GetValue is called with
		// the sample index inside the chunk, X fastest.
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
			// Packed values are absolute, so the provider is not asked for this chunk.
			return;
		}
		G.PreviousProvider->GetPreviousDistances(Key, [&](const TConstArrayView<float> Previous)
		{
			if (const FVoxelVolumeSculptFloatDistances* Pair = TileList ? TileList->GetFloatDistances() : nullptr)
			{
				Write([&](const int32 Sample)
				{
					// Add can only lower the previous distance and Remove can only raise the
					// result. Previous 5 with Add -1 and Remove 1 gives min(5, -1) = -1, then
					// max(-1, -1) = -1. A NaN on either side leaves that step without effect.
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

	bool bAnySurfacesOrMetadata = false;
	for (const auto& It : G.Chunks)
	{
		bAnySurfacesOrMetadata |= It.Value->TileList.Surfaces.IsValid() || It.Value->TileList.Metadata.Num() > 0;
	}
	if (bAnySurfacesOrMetadata)
	{
		// Paint follows the surface: each voxel reads what lies at its closest surface point.
		TArray<float> Flooded = G.Distances;
		TArray<float> ClosestX;
		TArray<float> ClosestY;
		TArray<float> ClosestZ;
		// The flood is handed the copy, so Distances keeps the values as decoded whatever the
		// flood writes.
		FVoxelDistanceFieldUtilities::JumpFloodWithClosestPoints(G.Size, Flooded, ClosestX, ClosestY, ClosestZ);
		SampleSurfacesAndMetadata(G, ClosestX, ClosestY, ClosestZ);
	}
	return Grid;
}

// Turns the edited grid into new volume data. Each interior chunk starts from its old tile list,
// and only the layers marked as modified are replaced, so untouched layers carry over without
// being encoded again. If the tree cannot be rebuilt completely, the result is Grid.Data itself,
// which ApplyModifier recognizes by pointer.
TSharedRef<FVoxelSculptVolumeData> FVoxelVolumeSculptGrid::BuildNewData(
	const FVoxelVolumeSculptGrid& Grid,
	const bool bStoreMovableDistances,
	const float MaxErrorPercentage)
{
	// One slot per interior chunk, so the parallel steps write disjoint entries.
	const FIntVector InteriorSize = Grid.SizeInChunks - FIntVector(2);
	// Index of an interior chunk, X fastest. With an interior of (3, 2, 2), chunk (2, 1, 2) is
	// local (1, 0, 1) and gets slot 1 + 3 * (0 + 2 * 1) = 7.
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
		// An edit can leave values that are no longer distances to the surface, so they are
		// recomputed. The flood covers the border too, which lets interior chunks see surfaces
		// just outside them.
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
			// The previous distances go through the same flood, so that D and P below are compared
			// on equal terms. Where the flood yields NaN, the provider's own value is put back.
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
				// There is no previous distance to compare with, so both sides are seeded from D
				// alone.
				if (FMath::IsNaN(P))
				{
					Add[Index] = D;
					Remove[Index] = -D;
					continue;
				}
				// One voxel of margin on the side that changed, so the pair re-applied over the
				// previous distances gives D back.
				Add[Index] = FMath::Max(D, -P) - (D < P ? 1.f : 0.f);
				// Mirror image of Add. An added voxel with D = -1 and P = 2 gives Add = -1 - 1 =
				// -2 and Remove = 2; a removed one with D = 3 and P = -1 gives Add = 3 and Remove
				// = -1 - 1 = -2. Where D equals P, both sides are its absolute value, so neither
				// covers the voxel.
				Remove[Index] = FMath::Max(-D, P) - (D > P ? 1.f : 0.f);
			}
			FVoxelDistanceFieldUtilities::JumpFlood(Grid.Size, Add);
			FVoxelDistanceFieldUtilities::JumpFlood(Grid.Size, Remove);
			for (int32 Index = 0; Index < Grid.NumVoxels; Index++)
			{
				const float D = Distances[Index];
				if (!FMath::IsNaN(Add[Index]))
				{
					// Takes the margin back. The clamps keep Add at or above D and -Remove at or
					// below D, so re-applying the pair cannot overshoot D on either side. NaN
					// entries stay NaN, which Create reads as no change.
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
				// The reference-counted pointer takes over the block, which is filled completely
				// before it becomes const here.
				TileLists[GetSlot(Chunk)].Values = TRefCountPtr<const FVoxelSculptValueBlock>(Pair);
			});
		}
	}

	if (Grid.bSurfacesModified && Grid.Surfaces)
	{
		ForEachInteriorChunk(Grid, [&](const FIntVector& Chunk)
		{
			TileLists[GetSlot(Chunk)].Surfaces = FVoxelSculptSurfaces::Build(Grid.Surfaces->Alphas.GetData(), Grid.Surfaces->Blends.GetData(), Chunk * 8, Grid.Size);
		});
	}
	// References are handled one after another and only the chunks run in parallel. Two references
	// therefore do not edit the Metadata array of the same tile list at once.
	for (const FVoxelMetadataRef& Ref : Grid.MetadataRefs)
	{
		const FVoxelVolumeSculptGrid::FMetadataChannel* Channel = Grid.Metadata.Find(Ref);
		// A channel that is absent or not sized to the grid is skipped, and the chunks keep the
		// tiles they had for it.
		if (!Channel || !Channel->Values || Channel->Alphas.Num() != Grid.NumVoxels)
		{
			continue;
		}
		ForEachInteriorChunk(Grid, [&](const FIntVector& Chunk)
		{
			FVoxelSculptTileList& TileList = TileLists[GetSlot(Chunk)];
			const TRefCountPtr<const FVoxelSculptMetadataTile> Tile = FVoxelSculptMetadataTile::Build(Channel->Alphas.GetData(), *Channel->Values, Ref, Chunk * 8, Grid.Size);
			const int32 Existing = TileList.Metadata.IndexOfByPredicate([&](const FVoxelSculptMetadataEntry& Entry) { return Entry.Metadata == Ref; });
			if (!Tile)
			{
				// Nothing painted left in this chunk.
				if (Existing != INDEX_NONE)
				{
					TileList.Metadata.RemoveAt(Existing);
				}
				return;
			}
			if (Existing != INDEX_NONE)
			{
				TileList.Metadata[Existing].Tile = Tile;
				return;
			}
			TileList.Metadata.Add({Ref, Tile});
		});
	}

	// Gathered serially, because the chunks all add to one shared map.
	FVoxelVolumeNearTileLists NearTileLists;
	for (int32 Z = 1; Z < Grid.SizeInChunks.Z - 1; Z++)
	{
		for (int32 Y = 1; Y < Grid.SizeInChunks.Y - 1; Y++)
		{
			for (int32 X = 1; X < Grid.SizeInChunks.X - 1; X++)
			{
				const FIntVector Chunk(X, Y, Z);
				FVoxelSculptTileList& TileList = TileLists[GetSlot(Chunk)];
				// An empty list is left out of the map, yet its chunk still lies inside the
				// EditBox passed to Update.
				if (!TileList.IsEmpty())
				{
					NearTileLists.Add(Grid.ChunkMin + Chunk, MoveTemp(TileList));
				}
			}
		}
	}

	// The interior in data voxels, one chunk in from each face. ChunkMin -2 with five chunks gives
	// -16 + 8 = -8 up to -16 + 40 - 8 = 16.
	const FVoxelIntBox EditBox(Grid.ChunkMin * 8 + FIntVector(8), Grid.ChunkMin * 8 + Grid.Size - FIntVector(8));
	const TSharedRef<FVoxelSculptVolumeData> NewData = MakeShared<FVoxelSculptVolumeData>();
	int32 NumIncomplete = 0;
	NewData->Chunks = FVoxelSculptVolumeData::Update(Grid.Data->Chunks, EditBox, NearTileLists, MaxErrorPercentage, &NumIncomplete);
	if (NumIncomplete > 0)
	{
		// The half-built tree is dropped. The const cast only fits the return type: this is the
		// shared source data and must not be written through.
		return ConstCastSharedRef<FVoxelSculptVolumeData>(Grid.Data.ToSharedRef());
	}
	NewData->ComputeBounds();
	return NewData;
}

// Runs the whole edit: checks and box on the calling thread, then loading, decoding, the modifier
// and encoding as tasks. The future completes in every branch shown here, with the source data
// itself when the edit is refused or fails.
TVoxelFuture<FVoxelSculptVolumeData> FVoxelVolumeSculptUtilities::ApplyModifier(
	const TSharedRef<const FVoxelSculptVolumeData>& Data,
	const TSharedRef<FVoxelBulkLoader>& Loader,
	const FVoxelVolumeSculptContext& Context,
	const FVoxelBulkHash& DataHash,
	const TSharedRef<FVoxelVolumeModifierRuntime>& Runtime)
{
	// The same object as Data, not a copy; the pointer comparison after BuildNewData depends on
	// that.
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

	// Drawing is limited to the game thread. The box includes the border chunks, so it is larger
	// than the region that gets rewritten.
	if (GVoxelVolumeShowSculptBounds && IsInGameThread())
	{
		FVoxelDebugDrawer()
			.LifeTime(1.f)
			.Color(FLinearColor(0.f, 0.f, 1.f, 1.f))
			.DrawBox(FVoxelBox(FVector(ChunkBox.Min * 8), FVector(ChunkBox.Max * 8)), Context.VoxelToWorld);
	}

	// Without a provider the edit is made over empty space.
	const TSharedPtr<const FVoxelVolumeSculptPreviousProvider> Provider = Context.PreviousProvider
		? Context.PreviousProvider
		: MakeShared<FVoxelVolumeSculptVoidProvider>();
	// The tasks below can run after this call has returned, so they capture these values by copy.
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
			// The modifier edits the grid in place and has to finish before BuildNewData reads the
			// arrays and the modified flags.
			Runtime->Apply(FVoxelVolumeModifierContext(*Grid, VoxelToWorld));
			const TSharedRef<FVoxelSculptVolumeData> NewData = FVoxelVolumeSculptGrid::BuildNewData(*Grid, bStoreMovableDistances, MaxErrorPercentage);
			const bool bIncomplete = NewData == Unchanged;
			// Only an edit with nothing to report completes directly on the background thread.
			if (!bIncomplete && Grid->UnsupportedMetadataTypes.Num() == 0)
			{
				Promise.Set(NewData);
				return;
			}
			// Reported on the game thread, where the caller's messages are gathered, before the
			// edit completes.
			Dized::AsyncTask(EVoxelTaskThread::GameThread, [=]
			{
				for (const FString& Type : Grid->UnsupportedMetadataTypes)
				{
					// An unsupported metadata type does not cancel the edit; NewData is still
					// delivered below.
					FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Unsupport metadata type for sculpting: {0}"), Type);
				}
				if (bIncomplete)
				{
					// Some parent to rebuild was not loaded, although the loads above succeeded.
					FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: some sculpt chunks of the edited region are not loaded"));
				}
				Promise.Set(NewData);
			});
		});
	});
	return Promise.GetFuture();
}
