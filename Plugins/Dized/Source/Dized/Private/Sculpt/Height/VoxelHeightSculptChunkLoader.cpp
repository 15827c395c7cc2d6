/*
 * Samples stored sculpt tiles at a query's positions and blends them into its heights, surface
 * types and metadata. Load turns the query bounds into key ranges, walks the chunk tree from the
 * far chunks, and samples the chunks found at the level that the walk settles on. Positions become
 * sample coordinates of that level, and values are interpolated from one, two or four corner
 * samples, which may lie in neighbouring tiles. Heights use a decoded grid or direct tile lookups,
 * depending on how many points there are and how densely the tiles lie; surface types and metadata
 * go through the chunk tree iterator. Void is NaN throughout the height paths.
 */
#include "Sculpt/Height/VoxelHeightSculptChunkLoader.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/VoxelSculptChunkCollector.h"
#include "Sculpt/VoxelSculptTileCore.h"
#include "ChunkTrees/VoxelHeightChunkTree.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelLayerQueries.h"
#include "Query/VoxelQuery.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Tasks/VoxelTaskContext.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <bit>

namespace
{
	// The levels double as indices into the three-element arrays below, in GetKeyRanges and in the
	// walk.
	constexpr int32 NearLevel = FVoxelSculptChunkCollector::NearLevel;
	constexpr int32 MidLevel = FVoxelSculptChunkCollector::MidLevel;
	constexpr int32 FarLevel = FVoxelSculptChunkCollector::FarLevel;

	// Cell size and sample offset of each level, by level.
	constexpr double CellSizes[3] = {256., 16., 1.};
	// Coarse samples sit in the middle of the cells they cover: at cell size 16, local cell 8
	// gives 8 / 16 - 0.5 = 0, exactly on sample 0. Samples of size 1 sit on whole cells.
	constexpr double SampleOffsets[3] = {-0.5, -0.5, 0.};

	// Far keys beyond this hold nothing a float position can reach; it keeps every key computation
	// inside int32.
	constexpr double MaxCell = double(1 << 30);

	// The arithmetic shift rounds down for negatives as well: -1 gives -1, not 0.
	int32 FloorDiv16(const int32 Value)
	{
		return Value >> 4;
	}
	// Negating, flooring and negating again rounds up: 3 gives 1, 16 gives 1 and 17 gives 2.
	int32 CeilDiv16(const int32 Value)
	{
		return -((-Value) >> 4);
	}

	// A chunk that the walk found, with its key at its own level. Tile does not own anything, so
	// the sculpt data must stay alive while found chunks are in use.
	struct FFoundChunk
	{
		FIntPoint Key;
		const FVoxelHeightSculptTileList* Tile = nullptr;
	};

	// The height sculpt tree: 16 x 16 children per chunk.
	struct FHeightTreeTraits : TVoxelSculptTreeShape<FIntPoint, FFoundChunk, 16,
		FVoxelHeightFarChunk, FVoxelHeightMidChunk, FVoxelHeightNearChunk,
		FVoxelHeightFarChunkHint, FVoxelHeightMidChunkHint, FVoxelHeightNearChunkHint>
	{
		template<typename ChunkType>
		static const FVoxelHeightSculptTileList& GetTile(const ChunkType& Chunk)
		{
			return Chunk.Tile;
		}
	};
	using FTreeWalk = TVoxelSculptTreeWalk<FHeightTreeTraits>;

	// Local XY of a world position, through the inverse of the transform's 2D part.
	FORCEINLINE FVector2D ToLocal(const FVoxelHeightTransform& Transform, const double X, const double Y)
	{
		// Undoes translation, rotation and scale in that order. For a quarter turn (Cos 0, Sin 1)
		// with scale 2, an offset of (0, 4) gives local (2, 0).
		const double DX = X - Transform.Translation.X;
		const double DY = Y - Transform.Translation.Y;
		const double Cos = Transform.Rotation.X;
		const double Sin = Transform.Rotation.Y;
		return FVector2D((DX * Cos + DY * Sin) / Transform.Scale.X, (DY * Cos - DX * Sin) / Transform.Scale.Y);
	}

	// The code with all mask bits set is reserved for void; other codes map linearly to Code *
	// Step + Offset.
	FORCEINLINE float DecodeHeight(const FVoxelSculptPackedHeights& Heights, const int32 Index)
	{
		const uint32 Code = Heights.GetCode(Index);
		return Code == Heights.Mask ? NAN : float(Code) * Heights.Step + Heights.Offset;
	}

	// The 256 heights of a tile into rows of a grid of the given stride, void as NaN.
	void DecodeTile(const FVoxelSculptPackedHeights& Heights, float* Target, const int32 Stride)
	{
		uint32 Codes[256];
		FVoxelSculptHeightUtilities::DecodeCodes(Heights, Codes);
		const uint32 Mask = Heights.Mask;
		const float Step = Heights.Step;
		const float Offset = Heights.Offset;
		for (uint32 Y = 0; Y < 16; Y++)
		{
			float* Row = Target + Y * Stride;
			const uint32* RowCodes = Codes + Y * 16;
			for (uint32 X = 0; X < 16; X++)
			{
				const uint32 Code = RowCodes[X];
				// Selected as bits: no branch on the codes. Codes have at most 25 bits: as signed
				// integers they convert to the same floats, in one vector instruction.
				const uint32 ValueBits = std::bit_cast<uint32>(float(int32(Code)) * Step + Offset);
				Row[X] = std::bit_cast<float>(Code == Mask ? 0x7FC00000u : ValueBits);
			}
		}
	}

	// The corner tiles of a point and their sample indices; false when a corner tile is missing.
	struct FCorners
	{
		const void* Tiles[4] = {};
		int32 Samples[4] = {};
		float FracX = 0.f;
		float FracY = 0.f;
		// 1, 2 (X or Y) or 4.
		int32 Num = 1;
		// Meaningful for two corners only: it tells Interpolate whether the second corner lies
		// along Y, so that FracY is used and not FracX.
		bool bAlongY = false;
	};

	// TileStart is the index of this point's first tile in the packed Tiles array, which callers
	// must advance by GetNumTiles after each point, skipped ones included.
	FORCEINLINE void GetCorners(const FVoxelHeightChunkTreeIterator& Iterator, const int32 Point, const int32 TileStart, FCorners& Out)
	{
		const uint8 Flags = Iterator.Flags[Point];
		const int32 CellX = Iterator.CellX[Point];
		const int32 CellY = Iterator.CellY[Point];
		// Masking gives the sample inside the tile for negative cells too, and wraps the upper
		// corner into the neighbour: CellX = -1 gives X0 = 15 and X1 = 0.
		const int32 X0 = CellX & 15;
		const int32 Y0 = CellY & 15;
		const int32 X1 = (CellX + 1) & 15;
		const int32 Y1 = (CellY + 1) & 15;
		const bool bX = Flags & FVoxelHeightChunkTreeIterator::FractionalX;
		const bool bY = Flags & FVoxelHeightChunkTreeIterator::FractionalY;
		const bool bCrossX = Flags & FVoxelHeightChunkTreeIterator::CrossesX;
		const bool bCrossY = Flags & FVoxelHeightChunkTreeIterator::CrossesY;
		const void* const* Tiles = &Iterator.Tiles[TileStart];
		// Tiles: (floor, floor), then (ceil x, floor y) when crossing X, then (floor x, ceil y) when
		// crossing Y, then (ceil, ceil) when crossing both.
		const void* T00 = Tiles[0];
		// Corners that do not cross a border share the lower tile. The floor x, ceil y tile sits
		// at index 2 only when a ceil x tile precedes it, and at index 1 otherwise.
		const void* T10 = bCrossX ? Tiles[1] : T00;
		const void* T01 = bCrossY ? Tiles[bCrossX ? 2 : 1] : T00;
		const void* T11 = bCrossX && bCrossY ? Tiles[3] : bCrossX ? T10 : T01;

		Out.FracX = Iterator.FracX[Point];
		Out.FracY = Iterator.FracY[Point];
		Out.bAlongY = false;
		Out.Tiles[0] = T00;
		Out.Samples[0] = X0 + 16 * Y0;
		// Corner order is fixed as lower row then upper row, X first, because Interpolate and the
		// blend calls read it in that order.
		if (bX && bY)
		{
			Out.Num = 4;
			Out.Tiles[1] = T10;
			Out.Samples[1] = X1 + 16 * Y0;
			Out.Tiles[2] = T01;
			Out.Samples[2] = X0 + 16 * Y1;
			Out.Tiles[3] = T11;
			Out.Samples[3] = X1 + 16 * Y1;
		}
		else if (bX)
		{
			Out.Num = 2;
			Out.Tiles[1] = T10;
			Out.Samples[1] = X1 + 16 * Y0;
		}
		else if (bY)
		{
			Out.Num = 2;
			Out.bAlongY = true;
			Out.Tiles[1] = T01;
			Out.Samples[1] = X0 + 16 * Y1;
		}
		else
		{
			Out.Num = 1;
		}
	}

	// Reads only the first Num values, so callers may leave the rest unset. Four values 0, 4, 8,
	// 12 with FracX 0.5 and FracY 0.25 give rows of 2 and 10, and then 4.
	FORCEINLINE float Interpolate(const FCorners& Corners, const float* Values)
	{
		switch (Corners.Num)
		{
		case 1: return Values[0];
		case 2: return FMath::Lerp(Values[0], Values[1], Corners.bAlongY ? Corners.FracY : Corners.FracX);
		default: return FMath::Lerp(FMath::Lerp(Values[0], Values[1], Corners.FracX), FMath::Lerp(Values[2], Values[3], Corners.FracX), Corners.FracY);
		}
	}

	template <typename TileType>
	void BuildTree(FVoxelHeightChunkTree& Tree, TConstArrayView<FFoundChunk> Chunks, TFunctionRef<const TileType*(const FVoxelHeightSculptTileList&)> GetPart, bool& bOutAny)
	{
		// The tree holds plain pointers to the tile parts. bOutAny is raised but not lowered here,
		// so the caller must start it as false.
		for (const FFoundChunk& Chunk : Chunks)
		{
			if (const TileType* Part = GetPart(*Chunk.Tile))
			{
				Tree.SetChunk(Chunk.Key.X, Chunk.Key.Y, Part);
				bOutAny = true;
			}
		}
	}

	FORCEINLINE int32 FloorToInt(const double Value)
	{
		// The cast rounds toward zero, so a result above the input is lowered by one: -0.5 becomes
		// 0 and then -1. The value must fit int32, which callers ensure by testing against MaxCell
		// first.
		const int32 Truncated = int32(Value);
		return Truncated - (double(Truncated) > Value ? 1 : 0);
	}

	// The last tile looked up in each of the four key parities: a point's corner tiles, and those
	// of the points after it in the same tiles, are found without asking the tree again.
	struct FTileCache
	{
		const FVoxelHeightChunkTree& Tree;
		int32 Keys[4][2];
		const void* Tiles[4] = {};

		explicit FTileCache(const FVoxelHeightChunkTree& InTree)
			: Tree(InTree)
		{
			for (int32 Slot = 0; Slot < 4; Slot++)
			{
				// No real key can equal this marker, since cells below MaxCell keep keys near 2^26
				// at most; the first lookup in a slot therefore asks the tree.
				Keys[Slot][0] = MAX_int32;
				Keys[Slot][1] = MAX_int32;
			}
		}
		FORCEINLINE const void* Find(const int32 KX, const int32 KY)
		{
			// Neighbouring keys differ in parity, so the up to four tiles around a point take
			// different slots and do not evict one another. Key (-1, 2) goes to slot 1.
			const int32 Slot = (KX & 1) | ((KY & 1) << 1);
			if (Keys[Slot][0] != KX || Keys[Slot][1] != KY)
			{
				Keys[Slot][0] = KX;
				Keys[Slot][1] = KY;
				// A null result is kept as well, so a missing tile is not searched again for the
				// next point.
				Tiles[Slot] = FVoxelHeightChunkTree::FindChunk(&Tree, KX, KY);
			}
			return Tiles[Slot];
		}
	};

	// Samples one level for one query. Transform is the stamp's own transform, needed for the
	// slope; LevelTransform has the cell size of the level worked in and maps world positions to
	// its samples. The referenced query and transform must outlive the sampler.
	struct FSampler
	{
		const FVoxelHeightSparseQuery& Query;
		const FVoxelHeightTransform& Transform;
		const EVoxelHeightBlendMode BlendMode;
		const bool bApplyOnVoid;
		const FVoxelHeightTransform LevelTransform;
		const double CellSize;
		const double SampleOffset;

		// Heights in one pass over the points, without the iterator's arrays: the corners of a point
		// are found and read as its cell is, which keeps every value in registers. Unused corners
		// repeat the lower one, so that one formula gives the one-, two- and four-corner cases of
		// the iterator's rules exactly. When the points are many for the tiles, each tile is decoded
		// once into floats first.
		void SampleHeights(TConstArrayView<FFoundChunk> Chunks) const
		{
			// Carries bRelative under the same name as the packed tiles, so that the templated
			// SampleHeights can take either type.
			struct FDecodedTile
			{
				float Values[256];
				bool bRelative = false;
			};
			int32 NumTiles = 0;
			for (const FFoundChunk& Chunk : Chunks)
			{
				NumTiles += Chunk.Tile->Heights.IsValid() ? 1 : 0;
			}
			if (NumTiles == 0)
			{
				return;
			}
			// Three tiles need at least 96 points to get here. The grid is tried first; as a
			// refusal writes nothing, falling through to the tile paths cannot blend a point
			// twice.
			if (Query.Num >= 32 * NumTiles && SampleHeightsFromGrid(Chunks, NumTiles))
			{
				return;
			}
			FVoxelHeightChunkTree Tree;
			if (Query.Num >= 32 * NumTiles)
			{
				TArray<FDecodedTile> Decoded;
				// Sized once for the tiles counted above: the tree stores addresses of these
				// elements, so the array must not grow or go away before sampling ends.
				Decoded.SetNum(NumTiles);
				int32 Tile = 0;
				for (const FFoundChunk& Chunk : Chunks)
				{
					if (const FVoxelSculptPackedHeights* Heights = Chunk.Tile->Heights.GetReference())
					{
						FDecodedTile& Target = Decoded[Tile++];
						for (int32 Sample = 0; Sample < 256; Sample++)
						{
							Target.Values[Sample] = DecodeHeight(*Heights, Sample);
						}
						Target.bRelative = Heights->bRelative;
						Tree.SetChunk(Chunk.Key.X, Chunk.Key.Y, &Target);
					}
				}
				SampleHeights<FDecodedTile>(Tree, [](const FDecodedTile& Tile, const int32 Sample) { return Tile.Values[Sample]; });
				return;
			}
			for (const FFoundChunk& Chunk : Chunks)
			{
				// Few points for the tiles: codes are decoded as they are read, without a decoding
				// pass over whole tiles.
				if (const FVoxelSculptPackedHeights* Heights = Chunk.Tile->Heights.GetReference())
				{
					Tree.SetChunk(Chunk.Key.X, Chunk.Key.Y, Heights);
				}
			}
			SampleHeights<FVoxelSculptPackedHeights>(Tree, [](const FVoxelSculptPackedHeights& Tile, const int32 Sample) { return DecodeHeight(Tile, Sample); });
		}

		// The tiles decoded into one grid over their key rectangle, with a void column and row past
		// its end, when the rectangle is mostly filled and every tile has the same relative flag:
		// each point is then a plain bilinear read, without tile lookups. A corner in a missing tile
		// reads void and the point is skipped, as it is when the tile is not found; the corners and
		// the formula are those of the tile path, so that both give the same heights. False when
		// the tiles do not fit: nothing was written.
		bool SampleHeightsFromGrid(TConstArrayView<FFoundChunk> Chunks, const int32 NumTiles) const
		{
			FIntPoint MinKey(MAX_int32, MAX_int32);
			FIntPoint MaxKey(MIN_int32, MIN_int32);
			int32 NumRelative = 0;
			for (const FFoundChunk& Chunk : Chunks)
			{
				// Tiles without heights, such as ones that hold only paint, do not widen the
				// rectangle. NumTiles counted the same tiles, so at least one key is seen here.
				if (const FVoxelSculptPackedHeights* Heights = Chunk.Tile->Heights.GetReference())
				{
					MinKey = MinKey.ComponentMin(Chunk.Key);
					MaxKey = MaxKey.ComponentMax(Chunk.Key);
					NumRelative += Heights->bRelative ? 1 : 0;
				}
			}
			// The grid keeps no flag per sample, and SampleGrid takes a single one for the whole
			// call; mixed tiles go to the tile paths.
			if (NumRelative != 0 && NumRelative != NumTiles)
			{
				return false;
			}
			// Both ends are included, hence the plus one, and int64 keeps far-apart keys from
			// overflowing. Three tiles filling part of a 2 x 3 rectangle pass (6 <= 6), while
			// three on a diagonal span 9 keys and are refused.
			const int64 NumKeysX = int64(MaxKey.X) - MinKey.X + 1;
			const int64 NumKeysY = int64(MaxKey.Y) - MinKey.Y + 1;
			// Holes cost memory and decoding nothing saves: keep the grid at most twice the tiles.
			if (NumKeysX * NumKeysY > 2 * int64(NumTiles))
			{
				return false;
			}
			// Two keys across give 33 columns: 32 samples and the void margin.
			const int32 Width = int32(NumKeysX) * 16 + 1;
			const int32 Height = int32(NumKeysY) * 16 + 1;
			TArray<float> Grid;
			Grid.SetNumUninitialized(Width * Height);
			// All bits set: NaN, void.
			FMemory::Memset(Grid.GetData(), 0xFF, Grid.Num() * sizeof(float));
			for (const FFoundChunk& Chunk : Chunks)
			{
				if (const FVoxelSculptPackedHeights* Heights = Chunk.Tile->Heights.GetReference())
				{
					// Tiles are placed by their key relative to the smallest: one key to the right
					// starts 16 columns on, one key up starts 16 rows on.
					float* Target = Grid.GetData() + (Chunk.Key.X - MinKey.X) * 16 + (Chunk.Key.Y - MinKey.Y) * 16 * Width;
					DecodeTile(*Heights, Target, Width);
				}
			}

			const bool bTilted = Transform.Slope.X != 0.f || Transform.Slope.Y != 0.f;
			const bool bRelative = NumRelative != 0;
			const FIntPoint GridMin(MinKey.X * 16, MinKey.Y * 16);
			// The common case, absolute heights overriding without a slope into one output slot
			// per position, without the per-point tests of the others.
			if (!bTilted && !bRelative && BlendMode == EVoxelHeightBlendMode::Override && !Query.Indices && Query.Num <= Query.Heights.Num())
			{
				// Unrotated: the sine terms add zeros, which change no coordinate that is sampled.
				if (LevelTransform.Rotation.Y == 0.)
				{
					SampleGrid<true, true>(Grid.GetData(), Width, Height, GridMin, false);
				}
				else
				{
					SampleGrid<true, false>(Grid.GetData(), Width, Height, GridMin, false);
				}
			}
			else
			{
				SampleGrid<false, false>(Grid.GetData(), Width, Height, GridMin, bRelative);
			}
			return true;
		}

		// Kept out of its callers: inlined into the steps around it, its loop is compiled a few
		// percent slower.
		template <bool bOverrideOnly, bool bUnrotated>
		FORCENOINLINE void SampleGrid(const float* Values, const int32 Width, const int32 Height, const FIntPoint& GridMin, const bool bRelative) const
		{
			const double* X = static_cast<const double*>(Query.Positions.X.GetRawData());
			const double* Y = static_cast<const double*>(Query.Positions.Y.GetRawData());
			// Indices are masked before each read: with a mask of 0, every point reads element 0,
			// so one stored value can serve the whole query.
			const int32 MaskX = Query.Positions.X.GetIndexMask();
			const int32 MaskY = Query.Positions.Y.GetIndexMask();
			const bool bTilted = Transform.Slope.X != 0.f || Transform.Slope.Y != 0.f;
			// Stored heights are in cells of their level, so the cell size enters the scale: at
			// cell size 16 and ScaleZ 1, a stored 2 stands for 32.
			const float HeightScale = float(CellSize) * Transform.ScaleZ;
			const float OffsetZ = Transform.OffsetZ;
			const double Cos = LevelTransform.Rotation.X;
			const double Sin = LevelTransform.Rotation.Y;
			const double InvScaleX = 1. / LevelTransform.Scale.X;
			const double InvScaleY = 1. / LevelTransform.Scale.Y;
			const double TX = LevelTransform.Translation.X;
			const double TY = LevelTransform.Translation.Y;
			const double Offset = SampleOffset;
			// Unsigned offsets from the grid's first sample: a corner before it wraps to a large
			// value and fails the same test as one past its end.
			const uint32 LastX = uint32(Width - 1);
			const uint32 LastY = uint32(Height - 1);

			const int32 Num = Query.Num;
			for (int32 Index = 0; Index < Num; Index++)
			{
				const double WorldX = X[Index & MaskX];
				const double WorldY = Y[Index & MaskY];
				const double DX = WorldX - TX;
				const double DY = WorldY - TY;
				double LevelX;
				double LevelY;
				if constexpr (bUnrotated)
				{
					// Cos stays in the formula, as a zero sine also goes with a Cos of -1, which
					// mirrors both axes.
					LevelX = DX * Cos * InvScaleX + Offset;
					LevelY = DY * Cos * InvScaleY + Offset;
				}
				else
				{
					LevelX = (DX * Cos + DY * Sin) * InvScaleX + Offset;
					LevelY = (DY * Cos - DX * Sin) * InvScaleY + Offset;
				}
				// NaN fails too.
				if (!(LevelX > -MaxCell && LevelX < MaxCell && LevelY > -MaxCell && LevelY < MaxCell))
				{
					continue;
				}
				const int32 X0 = FloorToInt(LevelX);
				const int32 Y0 = FloorToInt(LevelY);
				// With GridMin.X at -16 and a Width of 33, X0 = -17 wraps to 4294967295 and is
				// refused, while X0 = 15 gives 31, the last column that may be a lower corner.
				const uint32 GX = uint32(X0) - uint32(GridMin.X);
				const uint32 GY = uint32(Y0) - uint32(GridMin.Y);
				// Outside the rectangle: the lower corner's tile is missing. The last column and
				// row are the void margin, never a lower corner.
				if (GX >= LastX || GY >= LastY)
				{
					continue;
				}
				const float FX = float(LevelX - X0);
				const float FY = float(LevelY - Y0);
				const float* Row = Values + GX + GY * uint32(Width);
				// A zero step on a whole coordinate keeps the upper neighbour out of the result.
				// At the last real sample, this is what stops the void margin from erasing a point
				// that lies exactly on it.
				const int32 SX = FX != 0.f ? 1 : 0;
				const int32 SY = FY != 0.f ? Width : 0;
				const float V00 = Row[0];
				const float V10 = Row[SX];
				const float V01 = Row[SY];
				const float V11 = Row[SX + SY];
				// NaN spreads through the arithmetic, so one void corner in use makes the point
				// void. With V00 = 2, V10 = 4 and FX = 0.25, Bottom is 2.5.
				const float Bottom = FX != 0.f ? V00 + (V10 - V00) * FX : V00;
				const float Top = FX != 0.f ? V01 + (V11 - V01) * FX : V01;
				const float Value = FY != 0.f ? Bottom + (Top - Bottom) * FY : Bottom;
				float Result = Value * HeightScale + OffsetZ;
				if constexpr (bOverrideOnly)
				{
					// Slot i, checked against the outputs before the loop. A void value gives a
					// NaN result: one test skips both.
					if (!FMath::IsNaN(Result))
					{
						Query.Heights.GetData()[Index] = Result;
					}
				}
				else
				{
					if (FMath::IsNaN(Value))
					{
						continue;
					}
					if (bTilted)
					{
						// The slope works in the stamp's local units, before ScaleXY and cell
						// size. A slope of 0.5 at local X = 10 with ScaleZ 2 adds 10.
						const FVector2D Local = ToLocal(Transform, WorldX, WorldY);
						Result += float(Local.X * Transform.Slope.X + Local.Y * Transform.Slope.Y) * Transform.ScaleZ;
					}
					Blend(Query.Heights[Query.GetOutputIndex(Index)], Result, bRelative);
				}
			}
		}

		// The tile path: Read must return NaN for void, and TileType must have bRelative. It
		// handles sparse tiles and mixed relative flags, which the grid does not.
		template <typename TileType, typename ReadType>
		FORCEINLINE void SampleHeights(const FVoxelHeightChunkTree& Tree, ReadType&& Read) const
		{
			const double* X = static_cast<const double*>(Query.Positions.X.GetRawData());
			const double* Y = static_cast<const double*>(Query.Positions.Y.GetRawData());
			const int32 MaskX = Query.Positions.X.GetIndexMask();
			const int32 MaskY = Query.Positions.Y.GetIndexMask();
			const bool bTilted = Transform.Slope.X != 0.f || Transform.Slope.Y != 0.f;
			const float HeightScale = float(CellSize) * Transform.ScaleZ;
			const float OffsetZ = Transform.OffsetZ;
			const double Cos = LevelTransform.Rotation.X;
			const double Sin = LevelTransform.Rotation.Y;
			const double InvScaleX = 1. / LevelTransform.Scale.X;
			const double InvScaleY = 1. / LevelTransform.Scale.Y;
			const double TX = LevelTransform.Translation.X;
			const double TY = LevelTransform.Translation.Y;
			const double Offset = SampleOffset;
			FTileCache Cache(Tree);

			const int32 Num = Query.Num;
			for (int32 Index = 0; Index < Num; Index++)
			{
				const double WorldX = X[Index & MaskX];
				const double WorldY = Y[Index & MaskY];
				const double DX = WorldX - TX;
				const double DY = WorldY - TY;
				const double LevelX = (DX * Cos + DY * Sin) * InvScaleX + Offset;
				const double LevelY = (DY * Cos - DX * Sin) * InvScaleY + Offset;
				// Written as a negated comparison so that NaN positions are skipped too, before
				// the conversion to int32.
				if (!(FMath::Abs(LevelX) < MaxCell) || !(FMath::Abs(LevelY) < MaxCell))
				{
					continue;
				}
				const int32 X0 = FloorToInt(LevelX);
				const int32 Y0 = FloorToInt(LevelY);
				const float FX = float(LevelX - X0);
				const float FY = float(LevelY - Y0);
				const int32 KX = X0 >> 4;
				const int32 KY = Y0 >> 4;
				const int32 LX = X0 & 15;
				const int32 LY = Y0 & 15;
				// The upper corner leaves the tile only from sample 15, and only when it is needed
				// at all; a whole coordinate there does not require the neighbour to exist.
				const bool bCrossX = FX != 0.f && LX == 15;
				const bool bCrossY = FY != 0.f && LY == 15;

				const TileType* T00 = static_cast<const TileType*>(Cache.Find(KX, KY));
				const TileType* T10 = bCrossX ? static_cast<const TileType*>(Cache.Find(KX + 1, KY)) : T00;
				const TileType* T01 = bCrossY ? static_cast<const TileType*>(Cache.Find(KX, KY + 1)) : T00;
				const TileType* T11 = bCrossX ? (bCrossY ? static_cast<const TileType*>(Cache.Find(KX + 1, KY + 1)) : T10) : T01;
				// A missing corner tile counts as void, so the point keeps its previous height.
				if (!T00 || !T10 || !T01 || !T11)
				{
					continue;
				}
				const int32 S00 = LX + 16 * LY;
				// Steps relative to S00. From LX = 15 the step is 0 - 15 = -15, to the first
				// sample of the same row in the next tile; from LY = 15 it is -240, to the first
				// row.
				const int32 SX = FX != 0.f ? ((LX + 1) & 15) - LX : 0;
				const int32 SY = FY != 0.f ? 16 * (((LY + 1) & 15) - LY) : 0;
				const float V00 = Read(*T00, S00);
				const float V10 = Read(*T10, S00 + SX);
				const float V01 = Read(*T01, S00 + SY);
				const float V11 = Read(*T11, S00 + SX + SY);
				const float Bottom = FX != 0.f ? V00 + (V10 - V00) * FX : V00;
				const float Top = FX != 0.f ? V01 + (V11 - V01) * FX : V01;
				const float Value = FY != 0.f ? Bottom + (Top - Bottom) * FY : Bottom;
				if (FMath::IsNaN(Value))
				{
					continue;
				}
				// Relative only if all corner tiles are: a point between a relative and an
				// absolute tile is blended as absolute.
				const bool bRelative = T00->bRelative & T10->bRelative & T01->bRelative & T11->bRelative;
				float Height = Value * HeightScale + OffsetZ;
				if (bTilted)
				{
					const FVector2D Local = ToLocal(Transform, WorldX, WorldY);
					Height += float(Local.X * Transform.Slope.X + Local.Y * Transform.Slope.Y) * Transform.ScaleZ;
				}
				Blend(Query.Heights[Query.GetOutputIndex(Index)], Height, bRelative);
			}
		}

		// A relative height is added to the existing output, or taken as it stands where that
		// output is void. With an output of 10, a relative 3 becomes 13: Max writes 13 and Min
		// keeps 10. Override fills void outputs whatever bApplyOnVoid says; Max and Min fill them
		// only when it is set.
		FORCEINLINE void Blend(float& Output, const float Height, const bool bRelative) const
		{
			const bool bVoid = FMath::IsNaN(Output);
			const float Candidate = bRelative && !bVoid ? Height + Output : Height;
			if (FMath::IsNaN(Candidate))
			{
				return;
			}
			switch (BlendMode)
			{
			case EVoxelHeightBlendMode::Override:
				Output = Candidate;
				break;
			case EVoxelHeightBlendMode::Max:
				if (!bVoid)
				{
					Output = FMath::Max(Output, Candidate);
				}
				else if (bApplyOnVoid)
				{
					Output = Candidate;
				}
				break;
			case EVoxelHeightBlendMode::Min:
				if (!bVoid)
				{
					Output = FMath::Min(Output, Candidate);
				}
				else if (bApplyOnVoid)
				{
					Output = Candidate;
				}
				break;
			}
		}

		void SampleSurfaceTypes(const FVoxelHeightChunkTree& Tree) const
		{
			FVoxelHeightChunkTreeIterator Iterator;
			Iterator.Build(Tree, Query, LevelTransform, SampleOffset);
			FCorners Corners;
			int32 TileStart = 0;
			// TileStart moves in the loop header so that it also advances on continue, and it is
			// stepped before Point because it needs the flags of the point just handled.
			for (int32 Point = 0; Point < Iterator.Num(); TileStart += FVoxelHeightChunkTreeIterator::GetNumTiles(Iterator.Flags[Point]), Point++)
			{
				GetCorners(Iterator, Point, TileStart, Corners);
				// A missing corner keeps coverage 0, so paint fades out toward unpainted tiles
				// instead of stopping at the border. Coverage 1 beside a missing corner at
				// fraction 0.25 gives 0.75.
				float Coverages[4] = {};
				FVoxelSurfaceTypeBlend Blends[4];
				bool bAny = false;
				for (int32 Corner = 0; Corner < Corners.Num; Corner++)
				{
					if (const FVoxelSculptSurfaceTile* Tile = static_cast<const FVoxelSculptSurfaceTile*>(Corners.Tiles[Corner]))
					{
						FVoxelSculptHeightUtilities::SampleSurface(*Tile, Corners.Samples[Corner], Coverages[Corner], Blends[Corner]);
						bAny = true;
					}
				}
				if (!bAny)
				{
					continue;
				}
				const float Coverage = Interpolate(Corners, Coverages);
				if (Coverage == 0.f)
				{
					continue;
				}
				FVoxelSurfaceTypeBlend Sculpt;
				switch (Corners.Num)
				{
				case 1: Sculpt = Blends[0]; break;
				case 2: FVoxelSurfaceTypeBlend::Lerp(Sculpt, Blends[0], Blends[1], Corners.bAlongY ? Corners.FracY : Corners.FracX); break;
				default: FVoxelSurfaceTypeBlend::BilinearInterpolate(Sculpt, Blends[0], Blends[1], Blends[2], Blends[3], Corners.FracX, Corners.FracY); break;
				}
				FVoxelSurfaceTypeBlend& Output = Query.SurfaceTypes[Query.GetOutputIndex(Iterator.Indices[Point])];
				// Copied because Output is both an input and the target of the Lerp.
				const FVoxelSurfaceTypeBlend Previous = Output;
				FVoxelSurfaceTypeBlend::Lerp(Output, Previous, Sculpt, Coverage);
			}
		}

		void SampleMetadata(const FVoxelHeightChunkTree& Tree, FVoxelBuffer& Output) const
		{
			const FVoxelSculptTileCore::FMetadataChannels Channels(Output);

			FVoxelHeightChunkTreeIterator Iterator;
			Iterator.Build(Tree, Query, LevelTransform, SampleOffset);
			FCorners Corners;
			int32 TileStart = 0;
			for (int32 Point = 0; Point < Iterator.Num(); TileStart += FVoxelHeightChunkTreeIterator::GetNumTiles(Iterator.Flags[Point]), Point++)
			{
				GetCorners(Iterator, Point, TileStart, Corners);
				float Alphas[4];
				const FVoxelBuffer* Values[4];
				bool bMissing = false;
				for (int32 Corner = 0; Corner < Corners.Num; Corner++)
				{
					const FVoxelHeightSculptMetadataTile* Tile = static_cast<const FVoxelHeightSculptMetadataTile*>(Corners.Tiles[Corner]);
					// A tile whose values have another buffer type than the output counts as
					// missing. Unlike surface types, metadata needs all corners of a point; one
					// missing corner skips it.
					if (!Tile || !Tile->Values || Tile->Values->GetStruct() != Output.GetStruct())
					{
						bMissing = true;
						break;
					}
					// Alphas are stored as bytes: 255 becomes 1 and 51 becomes 0.2.
					Alphas[Corner] = Tile->Alpha[Corners.Samples[Corner]] / 255.f;
					Values[Corner] = Tile->Values.Get();
				}
				if (bMissing)
				{
					continue;
				}
				const float Alpha = Interpolate(Corners, Alphas);
				const int32 OutIndex = Query.GetOutputIndex(Iterator.Indices[Point]);
				// The callback gives Channels the same corner weights that were used for Alpha. It
				// receives room for eight values but reads only the first Num.
				Channels.Blend(OutIndex, Alpha, Values, Corners.Samples, Corners.Num, [&](const float (&Corner)[8])
				{
					return Interpolate(Corners, Corner);
				});
			}
		}
	};
}

void FVoxelHeightChunkTreeIterator::Reset(const int32 NumPositions)
{
	// Written by index, then cut to what was written: no capacity check per point.
	Flags.SetNumUninitialized(NumPositions, EAllowShrinking::No);
	Indices.SetNumUninitialized(NumPositions, EAllowShrinking::No);
	FracX.SetNumUninitialized(NumPositions, EAllowShrinking::No);
	FracY.SetNumUninitialized(NumPositions, EAllowShrinking::No);
	CellX.SetNumUninitialized(NumPositions, EAllowShrinking::No);
	CellY.SetNumUninitialized(NumPositions, EAllowShrinking::No);
	// Four is the most a point can add: its lower tile, one neighbour per crossed axis and the
	// diagonal one.
	Tiles.SetNumUninitialized(NumPositions * 4, EAllowShrinking::No);
}

namespace
{

	// Fills the iterator from positions given by GetPosition(Index, X, Y); returns the point count.
	template <typename GetPositionType>
	FORCEINLINE void BuildIterator(FVoxelHeightChunkTreeIterator& Iterator, const FVoxelHeightChunkTree& Tree, const int32 Num, GetPositionType&& GetPosition)
	{
		using It = FVoxelHeightChunkTreeIterator;
		uint8* Flags = Iterator.Flags.GetData();
		int32* Indices = Iterator.Indices.GetData();
		float* FracX = Iterator.FracX.GetData();
		float* FracY = Iterator.FracY.GetData();
		int32* CellX = Iterator.CellX.GetData();
		int32* CellY = Iterator.CellY.GetData();
		const void** Tiles = Iterator.Tiles.GetData();

		int32 NumPoints = 0;
		int32 NumTiles = 0;
		// Only the last key is remembered, so a run of points inside one tile searches the tree
		// once. The start value cannot match a key below MaxCell.
		int32 CachedX = MAX_int32;
		int32 CachedY = MAX_int32;
		const void* CachedTile = nullptr;
		const auto Lookup = [&](const int32 KX, const int32 KY)
		{
			if (CachedX != KX || CachedY != KY)
			{
				CachedX = KX;
				CachedY = KY;
				CachedTile = FVoxelHeightChunkTree::FindChunk(&Tree, KX, KY);
			}
			// Appends even on a repeat or a missing tile, since readers count entries by the
			// point's flags and a gap would shift the tiles of the points after it.
			Tiles[NumTiles++] = CachedTile;
		};
		for (int32 Index = 0; Index < Num; Index++)
		{
			double X;
			double Y;
			GetPosition(Index, X, Y);
			if (!(FMath::Abs(X) < MaxCell) || !(FMath::Abs(Y) < MaxCell))
			{
				// NaN or beyond every tile: nothing to sample.
				continue;
			}
			const int32 X0 = FloorToInt(X);
			const int32 Y0 = FloorToInt(Y);
			const float FX = float(X - X0);
			const float FY = float(Y - Y0);
			const int32 KX = X0 >> 4;
			const int32 KY = Y0 >> 4;
			const bool bCrossX = FX != 0.f && (X0 & 15) == 15;
			const bool bCrossY = FY != 0.f && (Y0 & 15) == 15;
			// For X = 31.5 and Y = 4, the cell is 31, the last of tile 1, so FractionalX and
			// CrossesX are set and tiles (1, 0) and (2, 0) follow.
			Flags[NumPoints] = uint8((FX != 0.f ? It::FractionalX : 0) | (FY != 0.f ? It::FractionalY : 0) | (bCrossX ? It::CrossesX : 0) | (bCrossY ? It::CrossesY : 0));
			// Skipped positions leave no entry, so the point number and the query index can
			// differ; outputs must be found through this array.
			Indices[NumPoints] = Index;
			FracX[NumPoints] = FX;
			FracY[NumPoints] = FY;
			CellX[NumPoints] = X0;
			CellY[NumPoints] = Y0;
			NumPoints++;

			// This order is what GetCorners relies on: lower tile, X neighbour, Y neighbour,
			// diagonal.
			Lookup(KX, KY);
			if (bCrossX)
			{
				Lookup(KX + 1, KY);
			}
			if (bCrossY)
			{
				Lookup(KX, KY + 1);
				if (bCrossX)
				{
					Lookup(KX + 1, KY + 1);
				}
			}
		}
		// Cuts the arrays from their largest possible size to what was written; without this, Num
		// would count entries that were not initialized.
		Iterator.Flags.SetNum(NumPoints, EAllowShrinking::No);
		Iterator.Indices.SetNum(NumPoints, EAllowShrinking::No);
		Iterator.FracX.SetNum(NumPoints, EAllowShrinking::No);
		Iterator.FracY.SetNum(NumPoints, EAllowShrinking::No);
		Iterator.CellX.SetNum(NumPoints, EAllowShrinking::No);
		Iterator.CellY.SetNum(NumPoints, EAllowShrinking::No);
		Iterator.Tiles.SetNum(NumTiles, EAllowShrinking::No);
	}
}

void FVoxelHeightChunkTreeIterator::Build(const FVoxelHeightChunkTree& Tree, const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& LevelTransform, const double Offset)
{
	const int32 Num = Query.Num;
	// Must come before BuildIterator, which writes through raw pointers without growing the
	// arrays.
	Reset(Num);
	const double* X = static_cast<const double*>(Query.Positions.X.GetRawData());
	const double* Y = static_cast<const double*>(Query.Positions.Y.GetRawData());
	const int32 MaskX = Query.Positions.X.GetIndexMask();
	const int32 MaskY = Query.Positions.Y.GetIndexMask();
	const double Cos = LevelTransform.Rotation.X;
	const double Sin = LevelTransform.Rotation.Y;
	const double InvScaleX = 1. / LevelTransform.Scale.X;
	const double InvScaleY = 1. / LevelTransform.Scale.Y;
	const double TX = LevelTransform.Translation.X;
	const double TY = LevelTransform.Translation.Y;
	BuildIterator(*this, Tree, Num, [&](const int32 Index, double& OutX, double& OutY)
	{
		const double DX = X[Index & MaskX] - TX;
		const double DY = Y[Index & MaskY] - TY;
		// Same mapping as in the height paths, so that paint and metadata line up with the
		// sculpted heights.
		OutX = (DX * Cos + DY * Sin) * InvScaleX + Offset;
		OutY = (DY * Cos - DX * Sin) * InvScaleY + Offset;
	});
}

// Takes coordinates that are already in samples of the level, with no transform or offset; surplus
// entries of the longer array are ignored.
void FVoxelHeightChunkTreeIterator::Build(const FVoxelHeightChunkTree& Tree, const TConstArrayView<double> X, const TConstArrayView<double> Y)
{
	const int32 Num = FMath::Min(X.Num(), Y.Num());
	Reset(Num);
	BuildIterator(*this, Tree, Num, [&](const int32 Index, double& OutX, double& OutY)
	{
		OutX = X[Index];
		OutY = Y[Index];
	});
}

// Ranges are half open, and Hi itself is included because it can be an upper corner. Lo = -3 and
// Hi = 40 give near keys -1 to 3, and -1 to 1 at both coarser levels.
void FVoxelHeightSculptChunkLoader::GetKeyRanges(const int32 Lo, const int32 Hi, int32 (&OutMin)[3], int32 (&OutMax)[3])
{
	OutMin[NearLevel] = FloorDiv16(Lo);
	OutMax[NearLevel] = FloorDiv16(Hi) + 1;
	OutMin[MidLevel] = FloorDiv16(OutMin[NearLevel]);
	OutMax[MidLevel] = CeilDiv16(OutMax[NearLevel]);
	// Coarser ranges derive from the finer ones, rounding outward, so the parent of every near
	// chunk in range is in range as well.
	OutMin[FarLevel] = FloorDiv16(OutMin[MidLevel]);
	OutMax[FarLevel] = CeilDiv16(OutMax[MidLevel]);
}

namespace
{
	// The key ranges of the query's bounds in cells, into the walk.
	void SetQueryKeyRanges(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform, const float ScaleXY, FTreeWalk& Walk)
	{
		const FVoxelBox2D LocalBounds = Transform.InverseTransformBounds(Query.Bounds);
		for (int32 Axis = 0; Axis < 2; Axis++)
		{
			// Dividing by ScaleXY turns local units into cells: a local minimum of -7 at ScaleXY 2
			// is -3.5, which floors to -4.
			const double CellMin = (Axis == 0 ? LocalBounds.Min.X : LocalBounds.Min.Y) / ScaleXY;
			const double CellMax = (Axis == 0 ? LocalBounds.Max.X : LocalBounds.Max.Y) / ScaleXY;
			// Clamped while still a double, because casting an out-of-range double to int32 is
			// undefined. It also keeps the plus one in GetKeyRanges from overflowing.
			const int32 Lo = int32(FMath::Clamp(FMath::FloorToDouble(CellMin), -MaxCell, MaxCell));
			const int32 Hi = int32(FMath::Clamp(FMath::CeilToDouble(CellMax), -MaxCell, MaxCell));
			FVoxelHeightSculptChunkLoader::GetKeyRanges(Lo, Hi, Walk.Min[Axis], Walk.Max[Axis]);
		}
	}

	// Blends the chunks of one level into the query's heights, surface types and metadata, each
	// pass only when Behavior and the query ask for it.
	void SampleChunks(
		const TConstArrayView<FFoundChunk> Chunks,
		const int32 Level,
		const FVoxelHeightSparseQuery& Query,
		const FVoxelHeightTransform& Transform,
		const EVoxelStampBehavior Behavior,
		const EVoxelHeightBlendMode BlendMode,
		const float ScaleXY,
		const bool bApplyOnVoid)
	{
		if (Chunks.Num() == 0)
		{
			return;
		}

		FVoxelHeightTransform LevelTransform = Transform;
		const double CellSize = CellSizes[Level];
		// One unit of the level transform is one sample: with ScaleXY 2 and cell size 16, samples
		// lie 32 local units apart. The original transform is passed on too, since the slope needs
		// it unscaled.
		LevelTransform.Scale *= float(ScaleXY * CellSize);
		LevelTransform.ScaleZ *= float(CellSize);
		const FSampler Sampler{Query, Transform, BlendMode, bApplyOnVoid, LevelTransform, CellSize, SampleOffsets[Level]};

		if (EnumHasAnyFlags(Behavior, EVoxelStampBehavior::AffectShape))
		{
			Sampler.SampleHeights(Chunks);
		}
		if (EnumHasAnyFlags(Behavior, EVoxelStampBehavior::AffectSurfaceType) && Query.bQuerySurfaceTypes && Query.SurfaceTypes.Num() > 0)
		{
			FVoxelHeightChunkTree Tree;
			bool bAny = false;
			// Tile lists without surface types are left out of the tree, so their area reads as
			// missing tiles.
			BuildTree<FVoxelSculptSurfaceTile>(Tree, Chunks, [](const FVoxelHeightSculptTileList& Tile) { return Tile.SurfaceTypes.GetReference(); }, bAny);
			if (bAny)
			{
				Sampler.SampleSurfaceTypes(Tree);
			}
		}
		if (EnumHasAnyFlags(Behavior, EVoxelStampBehavior::AffectMetadata) && Query.MetadatasToQuery.Num() > 0 && Query.MetadataOutputs)
		{
			for (const FVoxelMetadataRef& Metadata : Query.MetadatasToQuery)
			{
				// A new tree for each metadata, as different chunks may hold tiles for different
				// ones.
				FVoxelHeightChunkTree Tree;
				bool bAny = false;
				BuildTree<FVoxelHeightSculptMetadataTile>(Tree, Chunks, [&](const FVoxelHeightSculptTileList& Tile) { return Tile.FindMetadata(Metadata); }, bAny);
				FVoxelBuffer* const* Output = Query.MetadataOutputs->Find(Metadata);
				if (!bAny || !Output || !*Output)
				{
					continue;
				}
				const UScriptStruct* Struct = (*Output)->GetStruct();
				// Other buffer types are reported and skipped on their own; the remaining metadata
				// are still sampled.
				if (Struct != FVoxelFloatBuffer::StaticStruct() && Struct != FVoxelLinearColorBuffer::StaticStruct())
				{
					FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Unsupport metadata type for sculpting: {0}"), Metadata.GetInnerType().ToString());
					continue;
				}
				Sampler.SampleMetadata(Tree, **Output);
			}
		}
	}
}

// Entry point for sampling a sculpt into a query, blending into whatever its outputs already hold.
// Positions that hit no tile, or a void height, are left as they were.
void FVoxelHeightSculptChunkLoader::Load(
	const FVoxelSculptHeightData& SculptData,
	const TSharedPtr<FVoxelBulkLoader>& Loader,
	const FVoxelHeightSparseQuery& Query,
	const FVoxelHeightTransform& Transform,
	const EVoxelStampBehavior Behavior,
	const EVoxelHeightBlendMode BlendMode,
	const float ScaleXY,
	const bool bApplyOnVoid,
	const int32 Level,
	const FVoxelBulkHash& RootHash)
{
	// The scale test is negated so that NaN is refused along with zero and negatives; the scale is
	// a divisor later on. The level test keeps the array indices in range.
	if (Query.Num <= 0 || !Query.Query || !(ScaleXY > 0.f) || Level < FarLevel || Level > NearLevel)
	{
		return;
	}

	FTreeWalk Walk(RootHash, FVoxelTaskContext::Get().BulkSerialSnapshot.load(), Loader.IsValid(), Level, TEXT("sculpt"));
	// The walk needs its key ranges before the root is visited, as they decide which chunks it
	// looks at.
	SetQueryKeyRanges(Query, Transform, ScaleXY, Walk);
	Walk.VisitRoot(SculptData.FarChunks);
	const int32 FinalLevel = Walk.StartLoads(Query.Query->DependencyCollector, Loader, Level);
	// Samples the level returned by StartLoads and not the one asked for, so that cell size and
	// sample offset match the chunks actually used.
	SampleChunks(Walk.Found[FinalLevel], FinalLevel, Query, Transform, Behavior, BlendMode, ScaleXY, bApplyOnVoid);
}
