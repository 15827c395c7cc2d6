/*
 * Reads sculpted distances, surface types and metadata from a three-level chunk tree and blends
 * them into the output arrays of a query. SampleSculptData derives key ranges from the query
 * bounds, walks the tree, starts the loads and hands the chunks found at one level to Sample.
 * Sample runs a separate pass for each layer, with a map from chunk key to that layer's block.
 * Each pass converts positions to sample space, finds the one to eight corners around each and
 * interpolates them.
 */
#include "Sculpt/Volume/VoxelVolumeSculptSampler.h"
#include "Sculpt/Volume/VoxelVolumeSculptBlend.h"
#include "Sculpt/Volume/VoxelVolumeSculptChunks.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/VoxelSculptChunkCollector.h"
#include "Sculpt/VoxelSculptTileCore.h"
#include "Containers/VoxelHashMap.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelLayerQueries.h"
#include "Query/VoxelQuery.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Tasks/VoxelTaskContext.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Serialization/VoxelBulkLoader.h"

namespace
{
	// A level is used directly as an index into the two tables below and into the key ranges, with
	// finer levels at higher indices.
	constexpr int32 NearLevel = FVoxelSculptChunkCollector::NearLevel;
	constexpr int32 MidLevel = FVoxelSculptChunkCollector::MidLevel;
	constexpr int32 FarLevel = FVoxelSculptChunkCollector::FarLevel;

	// Sample spacing in data voxels and sample offset, by level: mid and far samples sit at the
	// centres of the cells they summarize.
	constexpr double Spacings[3] = {64., 8., 1.};
	// Added after dividing by the spacing: data voxel 4 at mid level gives 4 / 8 - 0.5 = 0,
	// exactly the first sample.
	constexpr double SampleOffsets[3] = {-0.5, -0.5, 0.};

	// Positions beyond this hold nothing a chunk key can reach; it keeps every key computation
	// inside int32.
	constexpr double MaxCoordinate = double(1 << 29);

	// The arithmetic shift rounds down for negative values too: -1 gives -1 and -9 gives -2.
	FORCEINLINE int32 FloorDiv8(const int32 Value)
	{
		return Value >> 3;
	}

	// The cast truncates toward zero, so a negative fraction needs one less: -0.5 truncates to 0,
	// which is greater than -0.5, and becomes -1. Value must fit in int32, which the MaxCoordinate
	// test in FindCorners ensures.
	FORCEINLINE int32 FloorToInt(const double Value)
	{
		const int32 Truncated = int32(Value);
		return Truncated - (double(Truncated) > Value ? 1 : 0);
	}

	// The volume sculpt tree: 8 x 8 x 8 children per chunk.
	struct FVolumeTreeTraits : TVoxelSculptTreeShape<FIntVector, FVoxelVolumeSculptSampler::FChunk, 8,
		FVoxelVolumeFarChunk, FVoxelVolumeMidChunk, FVoxelVolumeNearChunk,
		FVoxelVolumeFarChunkHint, FVoxelVolumeMidChunkHint, FVoxelVolumeNearChunkHint>
	{
		template<typename ChunkType>
		static const FVoxelSculptTileList& GetTile(const ChunkType& Chunk)
		{
			return Chunk.TileList;
		}
	};
	using FTreeWalk = TVoxelSculptTreeWalk<FVolumeTreeTraits>;

	// Chunk lookups by key, remembering the last chunk of each key parity: the corners of a point,
	// and those of the points after it in the same chunks, are found without hashing again.
	struct FChunkLookup
	{
		// Held by reference, so the map must outlive the lookup and stay unchanged while it is in
		// use.
		const TVoxelHashMap<FIntVector, const void*>& Map;
		FIntVector Keys[8];
		const void* Values[8] = {};

		explicit FChunkLookup(const TVoxelHashMap<FIntVector, const void*>& InMap)
			: Map(InMap)
		{
			for (FIntVector& Key : Keys)
			{
				// No reachable position produces this key, since coordinates stay below 2^29. The
				// first Find for each slot therefore goes to the map instead of returning the
				// initial null.
				Key = FIntVector(MAX_int32);
			}
		}
		FORCEINLINE const void* Find(const FIntVector& Key)
		{
			// The up to eight chunks around one point differ in the parity of some axis, so they
			// fall into different slots and do not evict each other. The mask works for negative
			// keys as well: -1 & 1 is 1.
			const int32 Slot = (Key.X & 1) | ((Key.Y & 1) << 1) | ((Key.Z & 1) << 2);
			if (Keys[Slot] != Key)
			{
				// A miss is remembered as null, so repeated reads of an absent chunk skip the map
				// too.
				Keys[Slot] = Key;
				const void* const* Found = Map.Find(Key);
				Values[Slot] = Found ? *Found : nullptr;
			}
			return Values[Slot];
		}
	};

	// The corners one position reads: 1, 2, 4 or 8, packed so that bit k of a corner's index is
	// its offset along the k-th axis of Axes (X, then Y, then Z).
	struct FCorners
	{
		// Bit mask of the axes that lie between two samples. Fractions on X and Z give Axes = 5
		// and Num = 4.
		uint32 Axes = 0;
		int32 Num = 1;
		FVector3f Fractions = FVector3f(0.f, 0.f, 0.f);
		const void* Chunks[8] = {};
		int32 Samples[8] = {};
		// Set when at least one corner has no chunk. The passes treat this differently: distances
		// and metadata need every corner, surfaces do not.
		bool bMissing = false;
		// The fractions of the listed axes, in order.
		float AxisFractions[3] = {};
	};

	// Maps query positions to sample positions of one level.
	struct FSampleSpace
	{
		FVector3d Translation;
		// Rows of the inverse rotation.
		FVector3d Rows[3];
		FVector3d InvScale;
		double Offset = 0.;

		// Precomputes the inverse of the transform, so that each position costs three dot
		// products, a scale and an offset.
		FSampleSpace(const FVoxelVolumeTransform& Transform, const float Scale, const double Spacing, const double InOffset)
			: Translation(Transform.Translation)
			, Offset(InOffset)
		{
			const FVector3f X = Transform.Rotation.UnrotateVector(FVector3f(1.f, 0.f, 0.f));
			const FVector3f Y = Transform.Rotation.UnrotateVector(FVector3f(0.f, 1.f, 0.f));
			const FVector3f Z = Transform.Rotation.UnrotateVector(FVector3f(0.f, 0.f, 1.f));
			// Columns of the inverse are the unrotated axes.
			Rows[0] = FVector3d(X.X, Y.X, Z.X);
			Rows[1] = FVector3d(X.Y, Y.Y, Z.Y);
			Rows[2] = FVector3d(X.Z, Y.Z, Z.Z);
			// Scale is per axis. A zero component gives infinity here, so the sample position
			// becomes infinite or NaN and FindCorners turns it down.
			InvScale = FVector3d(
				1. / (double(Transform.Scale.X) * Scale * Spacing),
				1. / (double(Transform.Scale.Y) * Scale * Spacing),
				1. / (double(Transform.Scale.Z) * Scale * Spacing));
		}

		// Undoes translation, rotation and scale in that order. Without rotation, P = 164,
		// translation 100, scale 2, spacing 8 and offset -0.5 give 64 / 16 - 0.5 = 3.5, halfway
		// between samples 3 and 4.
		FORCEINLINE FVector3d ToSample(const double PX, const double PY, const double PZ) const
		{
			const FVector3d D(PX - Translation.X, PY - Translation.Y, PZ - Translation.Z);
			return FVector3d(
				FVector3d::DotProduct(Rows[0], D) * InvScale.X + Offset,
				FVector3d::DotProduct(Rows[1], D) * InvScale.Y + Offset,
				FVector3d::DotProduct(Rows[2], D) * InvScale.Z + Offset);
		}
	};

	// False when the position lies beyond every chunk (or is NaN).
	FORCEINLINE bool FindCorners(const FVector3d& Q, FChunkLookup& Lookup, FCorners& Out)
	{
		int32 Base[3];
		float Fractions[3];
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// The negated form also catches NaN, and it has to come before the conversion to int32
			// below.
			if (!(FMath::Abs(Q[Axis]) < MaxCoordinate))
			{
				return false;
			}
			Base[Axis] = FloorToInt(Q[Axis]);
			// The subtraction is done in double and only the small remainder is narrowed, which
			// keeps precision far from the origin.
			Fractions[Axis] = float(Q[Axis] - Base[Axis]);
		}
		Out.Axes = 0;
		int32 NumAxes = 0;
		int32 AxisList[3];
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// A position exactly on a sample does not split that axis and so needs no neighbour
			// chunk: 7 reads only chunk 0, while 7.5 reads sample 7 there and sample 0 of chunk 1.
			if (Fractions[Axis] != 0.f)
			{
				Out.Axes |= 1u << Axis;
				Out.AxisFractions[NumAxes] = Fractions[Axis];
				AxisList[NumAxes++] = Axis;
			}
		}
		Out.Fractions = FVector3f(Fractions[0], Fractions[1], Fractions[2]);
		Out.Num = 1 << NumAxes;
		// Callers reuse one FCorners for all positions, so this has to be cleared each time.
		// Entries at or past Num may still hold values from an earlier position.
		Out.bMissing = false;
		for (int32 Corner = 0; Corner < Out.Num; Corner++)
		{
			int32 Coordinate[3] = {Base[0], Base[1], Base[2]};
			for (int32 Index = 0; Index < NumAxes; Index++)
			{
				Coordinate[AxisList[Index]] += (Corner >> Index) & 1;
			}
			const void* Chunk = Lookup.Find(FIntVector(FloorDiv8(Coordinate[0]), FloorDiv8(Coordinate[1]), FloorDiv8(Coordinate[2])));
			Out.Chunks[Corner] = Chunk;
			// The mask agrees with the floored chunk key for negative coordinates: -1 is sample 7
			// of chunk -1.
			Out.Samples[Corner] = (Coordinate[0] & 7) + 8 * (Coordinate[1] & 7) + 64 * (Coordinate[2] & 7);
			Out.bMissing |= Chunk == nullptr;
		}
		return true;
	}

	// Codes are linear steps above the block's minimum, so code 0 decodes to Min.
	FORCEINLINE float DecodePacked(const FVoxelSculptPackedValues& Block, const int32 Sample)
	{
		return float(Block.GetCode(Sample)) * Block.Scale + Block.Min;
	}

	struct FPassContext
	{
		const FVoxelVolumeSparseQuery& Query;
		const FSampleSpace Space;

		// Calls Visit with the output index and the corners of each position that FindCorners
		// accepts. Positions it rejects are skipped and leave their outputs untouched.
		template <typename VisitType>
		FORCEINLINE void ForEachPosition(const TVoxelHashMap<FIntVector, const void*>& Map, VisitType&& Visit) const
		{
			const double* X = static_cast<const double*>(Query.Positions.X.GetRawData());
			const double* Y = static_cast<const double*>(Query.Positions.Y.GetRawData());
			const double* Z = static_cast<const double*>(Query.Positions.Z.GetRawData());
			// The masks let each axis bring its own buffer length; an axis with mask 0 reads entry
			// 0 for every position.
			const int32 MaskX = Query.Positions.X.GetIndexMask();
			const int32 MaskY = Query.Positions.Y.GetIndexMask();
			const int32 MaskZ = Query.Positions.Z.GetIndexMask();
			// One lookup serves the whole pass, so neighbouring positions in the query profit from
			// the chunks cached before them.
			FChunkLookup Lookup(Map);
			FCorners Corners;
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				const FVector3d Q = Space.ToSample(X[Index & MaskX], Y[Index & MaskY], Z[Index & MaskZ]);
				if (!FindCorners(Q, Lookup, Corners))
				{
					continue;
				}
				Visit(Query.GetOutputIndex(Index), Corners);
			}
		}
	};

	// Interpolates stored distances and blends them into Query.Distances. If all corners are
	// packed, a single value is enough; as soon as one corner holds an add and remove pair, every
	// corner is treated as a pair.
	void SampleDistances(const FPassContext& Context, const TVoxelHashMap<FIntVector, const void*>& Map, const double Spacing,
		const FVoxelVolumeTransform& Transform, const float Scale, const EVoxelVolumeBlendMode BlendMode, const bool bApplyOnVoid)
	{
		using namespace FVoxelVolumeSculptBlend;
		// Stored distances are in samples of their level, so they are scaled back to query units:
		// with MaxScale 2, Scale 1 and the mid spacing of 8, a stored 1.5 becomes 24.
		const float DistanceScale = float(double(Transform.MaxScale) * Scale * Spacing);
		const float BoundsExtension = Transform.MaxDistance;
		const TArrayView<float> Distances = Context.Query.Distances;
		Context.ForEachPosition(Map, [&](const int32 Output, const FCorners& Corners)
		{
			if (Output < 0 || Output >= Distances.Num())
			{
				return;
			}
			float& Target = Distances[Output];
			if (Corners.bMissing)
			{
				// With no sculpt data there is nothing to intersect with, so the result is void.
				// The other modes leave the target as it was.
				if (BlendMode == EVoxelVolumeBlendMode::Intersect)
				{
					Target = MakeVoid();
				}
				return;
			}
			bool bAllPacked = true;
			for (int32 Corner = 0; Corner < Corners.Num; Corner++)
			{
				bAllPacked &= static_cast<const FVoxelSculptValueBlock*>(Corners.Chunks[Corner])->bIsPacked != 0;
			}
			if (bAllPacked)
			{
				float Values[8];
				for (int32 Corner = 0; Corner < Corners.Num; Corner++)
				{
					Values[Corner] = DecodePacked(*static_cast<const FVoxelSculptPackedValues*>(Corners.Chunks[Corner]), Corners.Samples[Corner]);
				}
				// The value is scaled before it is limited, because the extension is compared in
				// query units.
				const float E = LimitToBoundsExtension(Interpolate(Values, Corners.Axes, Corners.Fractions) * DistanceScale, BoundsExtension);
				Target = BlendValue(BlendMode, bApplyOnVoid, Target, E);
				return;
			}
			float Add[8];
			float Remove[8];
			for (int32 Corner = 0; Corner < Corners.Num; Corner++)
			{
				const FVoxelSculptValueBlock* Block = static_cast<const FVoxelSculptValueBlock*>(Corners.Chunks[Corner]);
				const int32 Sample = Corners.Samples[Corner];
				if (Block->bIsPacked)
				{
					const float Value = DecodePacked(*static_cast<const FVoxelSculptPackedValues*>(Block), Sample);
					// A packed value v acts as the pair (v, -v): -3 becomes Add -3 and Remove 3.
					// Both sides then describe the same surface and can be interpolated with
					// corners that hold real pairs.
					Add[Corner] = Value;
					Remove[Corner] = -Value;
				}
				else
				{
					const FVoxelVolumeSculptFloatDistances& Pair = *static_cast<const FVoxelVolumeSculptFloatDistances*>(Block);
					Add[Corner] = Pair.AddDistances[Sample];
					Remove[Corner] = Pair.RemoveDistances[Sample];
				}
			}
			const float A = LimitToBoundsExtension(Interpolate(Add, Corners.Axes, Corners.Fractions) * DistanceScale, BoundsExtension);
			// Negated so that B has the same sign convention as A, negative inside.
			const float B = LimitToBoundsExtension(-Interpolate(Remove, Corners.Axes, Corners.Fractions) * DistanceScale, BoundsExtension);
			Target = BlendPair(BlendMode, bApplyOnVoid, Target, A, B);
		});
	}

	// Lays the sculpted surface types over those already in the query, weighted by the
	// interpolated alpha. Corners without a block count as alpha 0, so paint fades out at the edge
	// of the painted chunks instead of stopping there.
	void SampleSurfaces(const FPassContext& Context, const TVoxelHashMap<FIntVector, const void*>& Map)
	{
		const TArrayView<FVoxelSurfaceTypeBlend> Outputs = Context.Query.SurfaceTypes;
		Context.ForEachPosition(Map, [&](const int32 Output, const FCorners& Corners)
		{
			if (Output < 0 || Output >= Outputs.Num() || (Corners.Num == 1 && Corners.bMissing))
			{
				return;
			}
			float Alphas[8];
			FVoxelSurfaceTypeBlend Blends[8];
			for (int32 Corner = 0; Corner < Corners.Num; Corner++)
			{
				Alphas[Corner] = 0.f;
				if (const FVoxelSculptSurfaces* Block = static_cast<const FVoxelSculptSurfaces*>(Corners.Chunks[Corner]))
				{
					Block->Sample(Corners.Samples[Corner], Alphas[Corner], Blends[Corner]);
				}
			}
			const float* F = Corners.AxisFractions;
			FVoxelSurfaceTypeBlend Blend;
			// AxisFractions lists only the split axes, so its entries line up with the bits of the
			// corner index whichever axes those are.
			switch (Corners.Num)
			{
			case 1: Blend = Blends[0]; break;
			case 2: FVoxelSurfaceTypeBlend::Lerp(Blend, Blends[0], Blends[1], F[0]); break;
			case 4: FVoxelSurfaceTypeBlend::BilinearInterpolate(Blend, Blends[0], Blends[1], Blends[2], Blends[3], F[0], F[1]); break;
			default: FVoxelSurfaceTypeBlend::TrilinearInterpolate(Blend, Blends[0], Blends[1], Blends[2], Blends[3], Blends[4], Blends[5], Blends[6], Blends[7], F[0], F[1], F[2]); break;
			}
			const float Alpha = FVoxelVolumeSculptBlend::Interpolate(Alphas, Corners.Axes, Corners.Fractions);
			if (Alpha == 0.f)
			{
				return;
			}
			FVoxelSurfaceTypeBlend& Target = Outputs[Output];
			// Target is both an input and the output of the lerp, so the old value is copied
			// first.
			const FVoxelSurfaceTypeBlend Previous = Target;
			FVoxelSurfaceTypeBlend::Lerp(Target, Previous, Blend, Alpha);
		});
	}

	// Blends one metadata into its output buffer. A position is skipped unless every corner has a
	// tile whose values have the same struct as the output, since the channels are read corner by
	// corner.
	void SampleMetadata(const FPassContext& Context, const TVoxelHashMap<FIntVector, const void*>& Map, FVoxelBuffer& Output)
	{
		const FVoxelSculptTileCore::FMetadataChannels Channels(Output);
		Context.ForEachPosition(Map, [&](const int32 OutIndex, const FCorners& Corners)
		{
			if (Corners.bMissing || OutIndex < 0)
			{
				return;
			}
			float Alphas[8];
			const FVoxelBuffer* Values[8];
			for (int32 Corner = 0; Corner < Corners.Num; Corner++)
			{
				const FVoxelSculptMetadataTile* Tile = static_cast<const FVoxelSculptMetadataTile*>(Corners.Chunks[Corner]);
				if (!Tile->Values || Tile->Values->GetStruct() != Output.GetStruct())
				{
					return;
				}
				Alphas[Corner] = Tile->Alpha[Corners.Samples[Corner]] / 255.f;
				Values[Corner] = Tile->Values.Get();
			}
			const float Alpha = FVoxelVolumeSculptBlend::Interpolate(Alphas, Corners.Axes, Corners.Fractions);
			// The callback lets Blend interpolate corner values with the same axes and fractions
			// that were used for the alpha.
			Channels.Blend(OutIndex, Alpha, Values, Corners.Samples, Corners.Num, [&](float (&Corner)[8])
			{
				return FVoxelVolumeSculptBlend::Interpolate(Corner, Corners.Axes, Corners.Fractions);
			});
		});
	}
}

// Turns a range of data voxels along one axis into chunk key ranges, indexed by level. Lo = 0 and
// Hi = 700 give near keys 0 to 87, mid keys -1 to 10 and far keys -1 to 1.
void FVoxelVolumeSculptSampler::GetKeyRanges(const int32 Lo, const int32 Hi, int32 (&OutMin)[3], int32 (&OutMax)[3])
{
	OutMin[NearLevel] = FloorDiv8(Lo);
	OutMax[NearLevel] = FloorDiv8(Hi);
	// One more chunk below at mid and far: their samples sit half a sample up, so the lowest
	// positions of a chunk interpolate with the last sample of the chunk below.
	const int32 MidMin = FloorDiv8(OutMin[NearLevel]);
	OutMin[MidLevel] = MidMin - 1;
	OutMax[MidLevel] = FloorDiv8(OutMax[NearLevel]);
	// Starts from MidMin rather than OutMin[MidLevel], which has already been lowered by one;
	// using that would widen the far range by a chunk whenever MidMin is a multiple of 8.
	OutMin[FarLevel] = FloorDiv8(MidMin) - 1;
	OutMax[FarLevel] = FloorDiv8(OutMax[MidLevel]);
}

// Chunks must all belong to Level, because their keys are read with that level's spacing and
// offset. Behavior selects the layers, and each layer builds its own map, since a chunk may hold
// one layer and lack another.
void FVoxelVolumeSculptSampler::Sample(
	const TConstArrayView<FChunk> Chunks,
	const int32 Level,
	const FVoxelVolumeSparseQuery& Query,
	const FVoxelVolumeTransform& Transform,
	const EVoxelStampBehavior Behavior,
	const EVoxelVolumeBlendMode BlendMode,
	const float Scale,
	const bool bApplyOnVoid)
{
	// A zero scale would be divided by in FSampleSpace.
	if (Chunks.Num() == 0 || Query.Num <= 0 || Level < FarLevel || Level > NearLevel || !(Scale != 0.f))
	{
		return;
	}
	const FPassContext Context{Query, FSampleSpace(Transform, Scale, Spacings[Level], SampleOffsets[Level])};

	if (EnumHasAnyFlags(Behavior, EVoxelStampBehavior::AffectShape) && Query.Distances.Num() > 0)
	{
		// The maps store bare pointers, so the tile lists behind Chunks have to stay alive until
		// the pass is over.
		TVoxelHashMap<FIntVector, const void*> Map;
		Map.Reserve(Chunks.Num());
		for (const FChunk& Chunk : Chunks)
		{
			// A chunk without values is left out of the map, and its corners then count as
			// missing.
			if (Chunk.TileList->Values)
			{
				Map.Add(Chunk.Key, Chunk.TileList->Values.GetReference());
			}
		}
		if (Map.Num() > 0)
		{
			SampleDistances(Context, Map, Spacings[Level], Transform, Scale, BlendMode, bApplyOnVoid);
		}
	}
	if (EnumHasAnyFlags(Behavior, EVoxelStampBehavior::AffectSurfaceType) && Query.bQuerySurfaceTypes && Query.SurfaceTypes.Num() > 0)
	{
		TVoxelHashMap<FIntVector, const void*> Map;
		Map.Reserve(Chunks.Num());
		for (const FChunk& Chunk : Chunks)
		{
			if (Chunk.TileList->Surfaces)
			{
				Map.Add(Chunk.Key, Chunk.TileList->Surfaces.GetReference());
			}
		}
		if (Map.Num() > 0)
		{
			SampleSurfaces(Context, Map);
		}
	}
	if (EnumHasAnyFlags(Behavior, EVoxelStampBehavior::AffectMetadata) && Query.MetadatasToQuery.Num() > 0 && Query.MetadataOutputs)
	{
		for (const FVoxelMetadataRef& Metadata : Query.MetadatasToQuery)
		{
			TVoxelHashMap<FIntVector, const void*> Map;
			Map.Reserve(Chunks.Num());
			for (const FChunk& Chunk : Chunks)
			{
				if (const FVoxelSculptMetadataTile* Tile = Chunk.TileList->FindMetadata(Metadata))
				{
					Map.Add(Chunk.Key, Tile);
				}
			}
			FVoxelBuffer* const* Output = Query.MetadataOutputs->Find(Metadata);
			if (Map.Num() == 0 || !Output || !*Output)
			{
				continue;
			}
			const UScriptStruct* Struct = (*Output)->GetStruct();
			// Only these two buffer types can be blended. Another type is reported and skipped,
			// and the remaining metadata are still sampled.
			if (Struct != FVoxelFloatBuffer::StaticStruct() && Struct != FVoxelLinearColorBuffer::StaticStruct())
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Unsupport metadata type for sculpting: {0}"), Metadata.GetInnerType().ToString());
				continue;
			}
			SampleMetadata(Context, Map, **Output);
		}
	}
}

namespace
{
	// The key ranges of the query's bounds in data voxels, into the walk.
	void SetQueryKeyRanges(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform, const float Scale, FTreeWalk& Walk)
	{
		// The bounds are brought into the sculpt's local space first; dividing by Scale below then
		// gives data voxels.
		const FVoxelBox LocalBounds = Transform.InverseTransformBounds(Query.Bounds);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const double A = LocalBounds.Min[Axis] / Scale;
			const double B = LocalBounds.Max[Axis] / Scale;
			// Rounding outward keeps both neighbours of the outermost positions in range, and the
			// clamp comes before the cast because converting an out-of-range double to int32 is
			// undefined. Local bounds of -10 to 25 with Scale 2 give Lo = -5 and Hi = 13, so near
			// keys -1 to 1.
			const int32 Lo = int32(FMath::Clamp(FMath::FloorToDouble(FMath::Min(A, B)), -MaxCoordinate, MaxCoordinate));
			const int32 Hi = int32(FMath::Clamp(FMath::CeilToDouble(FMath::Max(A, B)), -MaxCoordinate, MaxCoordinate));
			FVoxelVolumeSculptSampler::GetKeyRanges(Lo, Hi, Walk.Min[Axis], Walk.Max[Axis]);
		}
	}
}

// Entry point for a query against the tree: collects the chunks its bounds touch, starts the loads
// and samples with the chunks found at the level that StartLoads settles on.
void FVoxelVolumeSculptSampler::SampleSculptData(
	const FVoxelSculptVolumeData& Data,
	const TSharedPtr<FVoxelBulkLoader>& BulkLoader,
	const FVoxelVolumeSparseQuery& Query,
	const FVoxelVolumeTransform& Transform,
	const EVoxelStampBehavior Behavior,
	const EVoxelVolumeBlendMode BlendMode,
	const float Scale,
	const bool bApplyOnVoid,
	const int32 Level,
	const FVoxelBulkHash& RootHash)
{
	// Stricter than the test in Sample: Scale must be positive, and the negated form refuses NaN
	// too. Query.Query is checked because its dependency collector is used below.
	if (Query.Num <= 0 || !Query.Query || !(Scale > 0.f) || Level < FarLevel || Level > NearLevel)
	{
		return;
	}

	FTreeWalk Walk(RootHash, FVoxelTaskContext::Get().BulkSerialSnapshot.load(), BulkLoader.IsValid(), Level, TEXT("volume sculpt"));
	// The key ranges have to be set before VisitRoot, as they tell the walk which chunks the query
	// touches.
	SetQueryKeyRanges(Query, Transform, Scale, Walk);
	Walk.VisitRoot(Data.Chunks);
	// The returned level can differ from the requested one. Both the Found list and the level
	// passed to Sample must come from it, or the keys would be read with the wrong spacing.
	const int32 FinalLevel = Walk.StartLoads(Query.Query->DependencyCollector, BulkLoader, Level);
	Sample(Walk.Found[FinalLevel], FinalLevel, Query, Transform, Behavior, BlendMode, Scale, bApplyOnVoid);
}
