/*
 * Stamps a rotated, scaled and sloped heightmap onto height queries, and blends weightmap layers
 * into metadata. Dense calls walk a grid box and sparse calls a point list; both carry positions
 * into stamp space, then map, sample and blend through one THeightmapStamp holding the call's
 * constants spread over lanes. A validity mask narrows along the way, from coverage to active
 * lanes to non-NaN samples, and only its lanes change heights. The sparse height kernels can
 * output an alpha per point; the weightmap and metadata kernels read alphas, and the latter also
 * layer weights, so those arrays must be filled first.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelHeightmapKernelSampling.h"
#include "Kernels/VoxelHeightmapStampKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace VoxelKernels;
	using namespace HeightmapSampling;

	// NaN is the one value unequal to itself; this relies on the compiler keeping NaN semantics,
	// which fast-math options would drop.
	VOXEL_LANE_INLINE FIntV IsNaN(const FFloatV Value)
	{
		return Value != Value;
	}

	// Everything a call's points share: the heightmap's placement and sampling, the stamp's vertical
	// transform and clamp, and the blend.
	template <typename TexelType>
	struct THeightmapStamp
	{
		// Borrowed and only read; rows are SizeX texels apart.
		const TexelType* Texels;
		int32 SizeX;
		bool bUseBicubic;
		FFloatV InvScaleXY;
		// Half the map's size in texels, which puts stamp-space 0 at the middle of the map.
		FFloatV HalfX;
		FFloatV HalfY;
		FFloatV LimitX;
		FFloatV LimitY;
		FFloatV HeightScale;
		FFloatV HeightOffset;
		// Height gained per unit of stamp-space X or Y, added before ScaleZ applies.
		FFloatV SlopeX;
		FFloatV SlopeY;
		FFloatV ScaleZ;
		FFloatV TranslationZ;
		// Bounds on the final height, after ScaleZ and TranslationZ, so they are in the same space
		// as the stored heights.
		FFloatV MinHeight;
		FFloatV MaxHeight;
		int32 BlendMode;
		bool bApplyOnVoid;
		// The height difference at which a Max or Min blend has fully gone over to one side; 0
		// gives a hard switch.
		float Smoothness;

		// Adding a scalar to a zero vector copies it into every lane. SizeY is not kept, since it
		// only sets HalfY and LimitY and texel indexing needs just the row length.
		THeightmapStamp(const FVoxelHeightTransform& Transform, const EVoxelHeightBlendMode InBlendMode, const bool bInApplyOnVoid,
			const float InSmoothness, const bool bInUseBicubic, const float InHeightScale, const float InHeightOffset, const float ScaleXY,
			const int32 InSizeX, const int32 SizeY, const TexelType* InTexels)
			: Texels(InTexels)
			, SizeX(InSizeX)
			, bUseBicubic(FlagBit(bInUseBicubic))
			, InvScaleXY(FFloatV{} + 1.0f / ScaleXY)
			, HalfX(FFloatV{} + float(InSizeX) * 0.5f)
			, HalfY(FFloatV{} + float(SizeY) * 0.5f)
			, LimitX(FFloatV{} + float(InSizeX - 2))
			, LimitY(FFloatV{} + float(SizeY - 2))
			, HeightScale(FFloatV{} + InHeightScale)
			, HeightOffset(FFloatV{} + InHeightOffset)
			, SlopeX(FFloatV{} + Transform.SlopeX)
			, SlopeY(FFloatV{} + Transform.SlopeY)
			, ScaleZ(FFloatV{} + Transform.ScaleZ)
			, TranslationZ(FFloatV{} + Transform.TranslationZ)
			, MinHeight(FFloatV{} + Transform.MinHeight)
			, MaxHeight(FFloatV{} + Transform.MaxHeight)
			, BlendMode(int32(InBlendMode))
			, bApplyOnVoid(FlagBit(bInApplyOnVoid))
			, Smoothness(InSmoothness)
		{
		}

		// The texel coordinates of stamp-space positions, and which of them the heightmap covers: ordered
		// comparisons, so a NaN coordinate is outside.
		VOXEL_LANE_MEMBER FIntV MapToTexel(const FFloatV LocalX, const FFloatV LocalY, FFloatV& U, FFloatV& V) const
		{
			// With ScaleXY 2 and 64 texels, LocalX 5 becomes 5 * 0.5 + 32 = 34.5.
			U = MulAdd(LocalX, InvScaleXY, HalfX);
			V = MulAdd(LocalY, InvScaleXY, HalfY);
			// The bounds keep the whole 4 x 4 stencil in the map: at 64 texels the limit is 62, so
			// the base texel is at most 61 and the stencil ends at 63, while U >= 1 keeps the tap
			// at offset -1 from going below 0. A map under 4 texels on either axis covers nothing.
			return (U >= 1.0f) & (V >= 1.0f) & (U < LimitX) & (V < LimitY);
		}

		// The query-space height at covered positions; Valid loses the lanes whose sample is NaN.
		VOXEL_LANE_MEMBER FFloatV Sample(const FFloatV LocalX, const FFloatV LocalY, const FFloatV U, const FFloatV V, FIntV& Valid) const
		{
			const FFloatV FloorU = Floor(U);
			const FFloatV FloorV = Floor(V);
			const FIntV X0 = TruncToInt(FloorU);
			const FIntV Y0 = TruncToInt(FloorV);
			// Covered lanes already have a fraction in [0, 1); the clamps matter only for lanes
			// outside the mask, whose coordinates may be NaN or infinite.
			const FFloatV FracX = Min(Max(U - FloorU, FFloatV{}), FFloatV{} + 1.0f);
			const FFloatV FracY = Min(Max(V - FloorV, FFloatV{}), FFloatV{} + 1.0f);
			const FFloatV S = bUseBicubic
				? SampleBicubic(Texels, SizeX, X0, Y0, FracX, FracY, Valid, false)
				: SampleBilinear(Texels, SizeX, X0, Y0, FracX, FracY, Valid);
			// Dropping these lanes here keeps a NaN texel out of the stored heights. The mask can
			// end up empty, so callers test it again after sampling.
			Valid &= ~IsNaN(S);
			const FFloatV Height = MulAdd(S, HeightScale, HeightOffset);
			// The slope plane joins the height before the vertical transform: a height of 510 plus
			// a slope of 0.1 at LocalX 100 is 520, which ScaleZ 2 and TranslationZ 50 turn into
			// 1090.
			return MulAdd(MulAdd(LocalX, SlopeX, LocalY * SlopeY) + Height, ScaleZ, TranslationZ);
		}

		// Min(Max(X, MinHeight), MaxHeight), the lower bound first; a NaN passes.
		VOXEL_LANE_MEMBER FFloatV ClampHeight(const FFloatV X) const
		{
			// Without the select, Max would replace a NaN by MinHeight and so make a real height
			// of it. If the bounds cross, MaxHeight wins.
			return Select(IsNaN(X), X, Min(Max(X, MinHeight), MaxHeight));
		}

		// The blended height of H over Prev, and the stamp's share in it.
		VOXEL_LANE_MEMBER FFloatV Blend(const FFloatV H, const FFloatV Prev, FFloatV& OutAlpha) const
		{
			const FFloatV One = FFloatV{} + 1.0f;
			// Override never looks at Prev, so it fills void heights too, whatever bApplyOnVoid
			// says.
			if (BlendMode == int32(EVoxelHeightBlendMode::Override))
			{
				OutAlpha = One;
				return ClampHeight(H);
			}
			const bool bMax = BlendMode == int32(EVoxelHeightBlendMode::Max);
			const FFloatV D = H - Prev;
			// An unordered compare: a NaN smoothness divides.
			const FFloatV Q = Smoothness == 0.0f ? Select(D < 0.0f, FFloatV{} - 1.0f, One) : D / Smoothness;
			const FFloatV Half = FFloatV{} + 0.5f;
			// A is the share of H, going from 0 to 1 as D crosses the band from -Smoothness to
			// +Smoothness, and the other way round for Min. For Max with H 10, Prev 8 and
			// Smoothness 4, Q is 0.5 and A is 0.75.
			FFloatV A = bMax ? MulAdd(Q, Half, Half) : MulAdd(-Q, Half, Half);
			A = Min(Max(A, FFloatV{}), One);
			const FFloatV OneMinusA = One - A;
			const FFloatV Interpolated = MulAdd(H, A, Prev * OneMinusA);
			// Multiplied by OneMinusA below, this rounds the crossing and vanishes where A is 0 or
			// 1. Continuing the Max example, the interpolated 9.5 gains 0.75 * 4 * 0.25 = 0.75 and
			// becomes 10.25, above both inputs.
			const FFloatV Correction = A * Smoothness;
			FFloatV Out;
			if (bMax)
			{
				const FFloatV C = ClampHeight(MulAdd(Correction, OneMinusA, Interpolated));
				// The clamp can pull C under the existing height; keeping Prev then ensures a Max
				// stamp never lowers anything. With MaxHeight 5 and Prev 8, the result stays 8.
				Out = Select(Prev > C, Prev, C);
			}
			else
			{
				const FFloatV C = ClampHeight(MulAdd(-Correction, OneMinusA, Interpolated));
				// The mirror case: a MinHeight above Prev must not let a Min stamp raise it.
				Out = Select(Prev < C, Prev, C);
			}
			// A void height is filled only when the stamp may apply on void.
			const FIntV bVoid = IsVoid(Prev);
			// Void lanes went through the arithmetic above without a usable Prev, so both their
			// height and their alpha are replaced here. When void may not be filled, alpha 0
			// reports that the stamp had no share.
			if (AnyBits(bVoid))
			{
				Out = Select(bVoid, bApplyOnVoid ? ClampHeight(H) : Prev, Out);
				A = Select(bVoid, bApplyOnVoid ? One : FFloatV{}, A);
			}
			OutAlpha = A;
			return Out;
		}
	};

	// Blends the stamp into a grid box row by row. Heights are addressed by absolute grid indices,
	// and those outside the final mask keep their values.
	template <typename TexelType>
	VOXEL_LANE_INLINE void ApplyDense(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform, const THeightmapStamp<TexelType>& Stamp)
	{
		const FIntBox2 Box = Query.Indices;
		if (Box.MinY >= Box.MaxY || Box.MinX >= Box.MaxX)
		{
			return;
		}
		const FFloatV Cos = FFloatV{} + Transform.RotationCos;
		const FFloatV Sin = FFloatV{} + Transform.RotationSin;
		const FFloatV ScaleX = FFloatV{} + Transform.ScaleX;
		const FFloatV ScaleY = FFloatV{} + Transform.ScaleY;
		const double Step = Query.Step;
		const FDoubleV StepV = Splat(Step);
		const FDoubleV StartX = Splat(Query.Start.X);
		const FDoubleV TranslationX = Splat(Transform.TranslationX);
		for (int32 Y = Box.MinY; Y < Box.MaxY; Y++)
		{
			// The translation is removed in double before narrowing. Near 10,000,000 floats are 1
			// apart, so a position of 10,000,000.25 would lose its fraction, while its offset of
			// 0.25 from a stamp at 10,000,000 survives.
			const float PY = float(MulAdd(Step, double(Y), Query.Start.Y) - Transform.TranslationY);
			// Y is constant along a row, so its two rotation products are computed once per row.
			const FFloatV CosPY = Cos * PY;
			const FFloatV SinPY = Sin * PY;
			float* Row = Query.Heights + Y * Query.StrideY;
			ForEachStep(Box.MaxX - Box.MinX, [&](const int32 Offset, const int32 Count)
			{
				const int32 X = Box.MinX + Offset;
				const FFloatV PX = ToFloat(MulAdd(StepV, ToDouble(LaneIndices() + X), StartX) - TranslationX);
				// The per-row products are rounded; the column's product is fused into each numerator.
				const FFloatV LocalX = MulAdd(Cos, PX, SinPY) / ScaleX;
				// Together with LocalX this undoes the rotation, then the scale: with Cos 0, Sin 1
				// and unit scales, the offset (0, 5) becomes (5, 0).
				const FFloatV LocalY = MulAdd(-Sin, PX, CosPY) / ScaleY;
				FFloatV U;
				FFloatV V;
				FIntV Valid = Stamp.MapToTexel(LocalX, LocalY, U, V);
				if (Count != W)
				{
					// Lanes past the row's end still get plausible positions, and without this
					// mask they would be stored beyond MaxX.
					Valid &= ActiveLanes(0, Count);
				}
				if (!AnyBits(Valid))
				{
					// This leaves only the lambda, so the row goes on with its next step.
					return;
				}
				const FFloatV H = Stamp.Sample(LocalX, LocalY, U, V, Valid);
				// Sample may have cleared the last valid lanes because of NaN texels.
				if (!AnyBits(Valid))
				{
					return;
				}
				const FFloatV Prev = LoadMasked(Row + X, Valid);
				FFloatV Alpha;
				StoreMasked(Row + X, Stamp.Blend(H, Prev, Alpha), Valid);
			});
		}
	}

	// The point-list counterpart of ApplyDense. Heights are addressed through OutputIndices when
	// given, but Alphas always by point index. With bWriteHeights off, the blend is still computed
	// to obtain alphas and the heights stay unchanged.
	template <typename TexelType>
	VOXEL_LANE_INLINE void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform, float* Alphas,
		const bool bWriteHeights, const bool bWriteAlphas, const THeightmapStamp<TexelType>& Stamp)
	{
		const FFloatV Cos = FFloatV{} + Transform.RotationCos;
		const FFloatV Sin = FFloatV{} + Transform.RotationSin;
		const FFloatV ScaleX = FFloatV{} + Transform.ScaleX;
		const FFloatV ScaleY = FFloatV{} + Transform.ScaleY;
		const FDoubleV TranslationX = Splat(Transform.TranslationX);
		const FDoubleV TranslationY = Splat(Transform.TranslationY);
		ForEachStep(Query.Num, [&](const int32 Index, const int32 Count)
		{
			const FFloatV PX = ToFloat(LoadDoubles(Query.X + Index, Count) - TranslationX);
			const FFloatV PY = ToFloat(LoadDoubles(Query.Y + Index, Count) - TranslationY);
			// The sine products are rounded, the cosine ones fused.
			const FFloatV LocalX = MulAdd(Cos, PX, Sin * PY) / ScaleX;
			const FFloatV LocalY = MulAdd(Cos, PY, -(Sin * PX)) / ScaleY;
			FFloatV U;
			FFloatV V;
			FIntV Valid = Stamp.MapToTexel(LocalX, LocalY, U, V);
			if (Count != W)
			{
				Valid &= ActiveLanes(0, Count);
			}
			// Starts at 0 and is stored outside the coverage test, so points the stamp misses get
			// an alpha of 0 instead of keeping old contents.
			FFloatV Alpha = {};
			if (AnyBits(Valid))
			{
				const FFloatV H = Stamp.Sample(LocalX, LocalY, U, V, Valid);
				if (AnyBits(Valid))
				{
					int32 Slots[W];
					FFloatV Prev = {};
					for (int32 Lane = 0; Lane < W; Lane++)
					{
						// OutputIndices is read for valid lanes only, because padding lanes in the
						// last step would index past its Num entries.
						Slots[Lane] = Query.OutputIndices && Valid[Lane] ? Query.OutputIndices[Index + Lane] : Index + Lane;
						if (Valid[Lane])
						{
							Prev[Lane] = Query.Heights[Slots[Lane]];
						}
					}
					FFloatV LaneAlpha;
					const FFloatV Out = Stamp.Blend(H, Prev, LaneAlpha);
					// Blend fills every lane, and Override even returns 1 throughout, so lanes
					// outside the mask are reset to 0.
					Alpha = Select(Valid, LaneAlpha, FFloatV{});
					if (bWriteHeights)
					{
						// All lanes were read before this loop. If two points of one step share a
						// slot, both blended over the same old height and the later lane's result
						// stays.
						for (int32 Lane = 0; Lane < W; Lane++)
						{
							if (Valid[Lane])
							{
								Query.Heights[Slots[Lane]] = Out[Lane];
							}
						}
					}
				}
			}
			if (bWriteAlphas)
			{
				StoreLanes(Alphas + Index, Alpha, Count);
			}
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

// Texels enter the sampler as plain numbers from 0 to 65535, not normalised, so HeightScale and
// HeightOffset must account for that range.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelHeightmapStamp_ApplyHeightmap_uint16)(
	const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform, const EVoxelHeightBlendMode BlendMode, const bool bApplyOnVoid,
	const float Smoothness, const bool bUseBicubic, const float HeightScale, const float HeightOffset, const float ScaleXY,
	const int32 SizeX, const int32 SizeY, const uint16* Pixels)
{
	ApplyDense(Query, Transform, THeightmapStamp<uint16>(Transform, BlendMode, bApplyOnVoid, Smoothness, bUseBicubic, HeightScale, HeightOffset, ScaleXY, SizeX, SizeY, Pixels));
}

// Float texels can hold NaN; a point whose stencil touches one keeps its previous height.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelHeightmapStamp_ApplyHeightmap_float)(
	const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform, const EVoxelHeightBlendMode BlendMode, const bool bApplyOnVoid,
	const float Smoothness, const bool bUseBicubic, const float HeightScale, const float HeightOffset, const float ScaleXY,
	const int32 SizeX, const int32 SizeY, const float* Pixels)
{
	ApplyDense(Query, Transform, THeightmapStamp<float>(Transform, BlendMode, bApplyOnVoid, Smoothness, bUseBicubic, HeightScale, HeightOffset, ScaleXY, SizeX, SizeY, Pixels));
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelHeightmapStamp_ApplyHeightmap_Sparse_uint16)(
	const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform, float* Alphas, const bool bWriteHeights, const bool bWriteAlphas,
	const EVoxelHeightBlendMode BlendMode, const bool bApplyOnVoid, const float Smoothness, const bool bUseBicubic, const float HeightScale,
	const float HeightOffset, const float ScaleXY, const int32 SizeX, const int32 SizeY, const uint16* Pixels)
{
	ApplySparse(Query, Transform, Alphas, FlagBit(bWriteHeights), FlagBit(bWriteAlphas),
		THeightmapStamp<uint16>(Transform, BlendMode, bApplyOnVoid, Smoothness, bUseBicubic, HeightScale, HeightOffset, ScaleXY, SizeX, SizeY, Pixels));
}

// Here a NaN in the stencil leaves the point's height alone and gives it alpha 0.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelHeightmapStamp_ApplyHeightmap_Sparse_float)(
	const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform, float* Alphas, const bool bWriteHeights, const bool bWriteAlphas,
	const EVoxelHeightBlendMode BlendMode, const bool bApplyOnVoid, const float Smoothness, const bool bUseBicubic, const float HeightScale,
	const float HeightOffset, const float ScaleXY, const int32 SizeX, const int32 SizeY, const float* Pixels)
{
	ApplySparse(Query, Transform, Alphas, FlagBit(bWriteHeights), FlagBit(bWriteAlphas),
		THeightmapStamp<float>(Transform, BlendMode, bApplyOnVoid, Smoothness, bUseBicubic, HeightScale, HeightOffset, ScaleXY, SizeX, SizeY, Pixels));
}

// Writes one layer weight per point, indexed like Alphas. Unlike the height kernels, it clamps
// coordinates to the map, so points beyond the edge take the border's weight instead of being
// skipped.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelHeightmapStamp_SampleWeightmap)(
	const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform, float* LayerWeights, const float* Alphas, const float Strength,
	const bool bUseBicubic, const float ScaleXY, const float2& WeightmapScale, const int32 SizeX, const int32 SizeY, const uint8* Pixels)
{
	const bool bBicubic = FlagBit(bUseBicubic);
	// A map too small for its filter's stencil would read before its first texel: it weighs nothing.
	const int32 MinSize = bBicubic ? 3 : 2;
	const bool bUsable = SizeX >= MinSize && SizeY >= MinSize;
	const FFloatV Cos = FFloatV{} + Transform.RotationCos;
	const FFloatV Sin = FFloatV{} + Transform.RotationSin;
	const FFloatV ScaleX = FFloatV{} + Transform.ScaleX;
	const FFloatV ScaleY = FFloatV{} + Transform.ScaleY;
	const FDoubleV TranslationX = Splat(Transform.TranslationX);
	const FDoubleV TranslationY = Splat(Transform.TranslationY);
	const FFloatV InvScaleXY = FFloatV{} + 1.0f / ScaleXY;
	const FFloatV RatioX = FFloatV{} + WeightmapScale.X;
	const FFloatV RatioY = FFloatV{} + WeightmapScale.Y;
	const FFloatV HalfX = FFloatV{} + float(SizeX) * 0.5f;
	const FFloatV HalfY = FFloatV{} + float(SizeY) * 0.5f;
	const FFloatV MaxU = FFloatV{} + (float(SizeX) - 2.0f);
	const FFloatV MaxV = FFloatV{} + (float(SizeY) - 2.0f);
	ForEachStep(Query.Num, [&](const int32 Index, const int32 Count)
	{
		// The whole step is sampled as soon as one of its alphas is nonzero (NaN included).
		const FFloatV Alpha = LoadLanes<FFloatV>(Alphas + Index, Count);
		if (!bUsable || !AnyBits(Alpha != 0.0f))
		{
			// Skipped steps are still written, so LayerWeights never keeps stale values.
			StoreLanes(LayerWeights + Index, FFloatV{}, Count);
			return;
		}
		const FFloatV DX = ToFloat(LoadDoubles(Query.X + Index, Count) - TranslationX);
		const FFloatV DY = ToFloat(LoadDoubles(Query.Y + Index, Count) - TranslationY);
		const FFloatV LocalX = MulAdd(Cos, DX, Sin * DY) / ScaleX;
		const FFloatV LocalY = MulAdd(Cos, DY, -(Sin * DX)) / ScaleY;
		// LocalX * InvScaleXY is in heightmap texels, and the ratio converts that to weightmap
		// texels: 10 heightmap texels at ratio 0.5 on a 64-texel map give 5 + 32 = 37.
		const FFloatV U = MulAdd(RatioX, LocalX * InvScaleXY, HalfX);
		const FFloatV V = MulAdd(RatioY, LocalY * InvScaleXY, HalfY);
		// NaN has to be caught before the clamps, which would turn it into coordinate 1 and give
		// it a real weight.
		FIntV Valid = (U == U) & (V == V);
		if (Count != W)
		{
			Valid &= ActiveLanes(0, Count);
		}
		// The upper bound comes last and wins: a map 2 texels wide has MaxU 0, which puts the
		// bilinear taps on texels 0 and 1.
		const FFloatV ClampedU = Min(Max(U, FFloatV{} + 1.0f), MaxU);
		const FFloatV ClampedV = Min(Max(V, FFloatV{} + 1.0f), MaxV);
		const FFloatV Weight = HeightmapSampling::SampleWeightmap(Pixels, SizeX, SizeY, ClampedU, ClampedV, Valid, bBicubic, Strength);
		StoreLanes(LayerWeights + Index, Select(Valid, Weight, FFloatV{}), Count);
	});
}

// Moves each metadata value toward its layer weight by alpha: an old value of 4, weight 1 and
// alpha 0.25 give 0.25 + 3 = 3.25. Weights and alphas are indexed by point, metadata by output
// slot.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelHeightmapStamp_BlendMetadata)(
	const FVoxelHeightSparseQuery& Query, float* MetadataValues, const float* LayerWeights, const float* Alphas)
{
	ForEachStep(Query.Num, [&](const int32 Index, const int32 Count)
	{
		const FFloatV Alpha = LoadLanes<FFloatV>(Alphas + Index, Count);
		const FFloatV Weight = LoadLanes<FFloatV>(LayerWeights + Index, Count);
		// Without an index list, point and element numbers coincide, so whole vectors can be
		// loaded and stored.
		if (!Query.OutputIndices)
		{
			const FFloatV Old = LoadLanes<FFloatV>(MetadataValues + Index, Count);
			StoreLanes(MetadataValues + Index, MulAdd(Weight, Alpha, Old * (1.0f - Alpha)), Count);
			return;
		}
		// Every lane reads its element before any lane writes, then the lanes write in point order.
		FFloatV Old = {};
		for (int32 Lane = 0; Lane < Count; Lane++)
		{
			Old[Lane] = MetadataValues[Query.OutputIndices[Index + Lane]];
		}
		const FFloatV New = MulAdd(Weight, Alpha, Old * (1.0f - Alpha));
		// When points of one step share an element, the last one's result stays; the blends do not
		// accumulate within a step.
		for (int32 Lane = 0; Lane < Count; Lane++)
		{
			MetadataValues[Query.OutputIndices[Index + Lane]] = New[Lane];
		}
	});
}
