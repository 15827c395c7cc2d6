/*
 * Moves 2D or 3D positions by a sum of noise vectors, one vector per octave. Each exported kernel
 * gathers its streams and output pointers per axis and calls one template on the dimension. For a
 * step of lanes the template scales the positions, samples a vector from the hashed lattice, adds
 * it to the unscaled input, and repeats with a higher octave whose amplitude depends on the length
 * of the vector before it. The first octave runs outside the loop, so it is applied whatever
 * NumOctaves says.
 */
#include "Kernels/VoxelNoiseNodesImpl.h"
#include "Kernels/VoxelNodeDomainWarpKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	typedef TInputStream<float> FStream;

	// The lattice's primes and offsets by axis.
	constexpr uint32 Primes[3] = {Noise::PrimeX, Noise::PrimeY, Noise::PrimeZ};
	// Kept as bits and turned into floats with FloatFromBits where they are used.
	constexpr uint32 OffsetBits[3] = {Noise::PositionOffsetXBits, Noise::PositionOffsetYBits, Noise::PositionOffsetZBits};

	template <int32 Dim>
	struct TVector
	{
		FFloatV C[Dim];
	};

	// The octave's vector at the scaled position P: the hash fields of the cell corners, blended with the
	// Hermite curve along X, then Y, then Z, and centred after the blend. bRoundFarX puts the rounded
	// product of the X blends on the far corner.
	template <int32 Dim, bool bRoundFarX>
	VOXEL_LANE_INLINE TVector<Dim> SampleOctave(const TVector<Dim>& P, const uint32 Seed)
	{
		constexpr int32 NumCorners = 1 << Dim;
		// One hash holds all components of a corner's vector: two fields of 16 bits in 2D, three
		// of 10 bits in 3D, where the top two bits go unused.
		constexpr int32 FieldBits = Dim == 2 ? 16 : 10;
		constexpr uint32 FieldMask = (1u << FieldBits) - 1;
		FUIntV Primed[Dim][2];
		FFloatV S[Dim];
		FFloatV OneMinusS[Dim];
		for (int32 Axis = 0; Axis < Dim; Axis++)
		{
			const FFloatV A = P.C[Axis] + FloatFromBits(OffsetBits[Axis]);
			const Noise::FLatticeCell Cell = Noise::LatticeCell(A, Primes[Axis]);
			// The curve's input is the position inside the cell, measured from its floor.
			S[Axis] = Noise::HermiteCurve(A - Cell.Floor);
			OneMinusS[Axis] = Splat(1.0f) - S[Axis];
			Primed[Axis][0] = Cell.Primed;
			// Adding the prime once more steps to the neighbouring cell, so the far side needs no
			// second lattice lookup. The sum is unsigned and may wrap.
			Primed[Axis][1] = Cell.Primed + Primes[Axis];
		}
		// Corner c has the bit Axis of c set when it lies on the far side along Axis.
		FFloatV Fields[Dim][NumCorners];
		for (int32 Corner = 0; Corner < NumCorners; Corner++)
		{
			// In 3D, corner 6 (binary 110) is near along X and far along Y and Z.
			const FUIntV X = Primed[0][Corner & 1];
			const FUIntV Y = Primed[1][(Corner >> 1) & 1];
			FUIntV Hash;
			if constexpr (Dim == 2)
			{
				Hash = Noise::LatticeHash2D(FUIntV{} + Seed, X, Y);
			}
			else
			{
				Hash = Noise::LatticeHash3D(FUIntV{} + Seed, X, Y, Primed[2][(Corner >> 2) & 1]);
			}
			for (int32 Field = 0; Field < Dim; Field++)
			{
				// A masked field is at most 65535, so the signed cast cannot turn it negative and
				// the float holds it exactly.
				Fields[Field][Corner] = __builtin_convertvector((FIntV)((Hash >> (Field * FieldBits)) & FieldMask), FFloatV);
			}
		}
		TVector<Dim> Result;
		for (int32 Field = 0; Field < Dim; Field++)
		{
			FFloatV* Values = Fields[Field];
			// Along X the corners pair as (0, 1), (2, 3), ...; then along Y, then Z.
			for (int32 Axis = 0; Axis < Dim; Axis++)
			{
				// Each axis halves the number of values: 4, 2, then 1 in 3D. The blend works in
				// place because Pair never exceeds 2 * Pair, so a write lands only on a value
				// already read.
				const int32 Count = NumCorners >> (Axis + 1);
				for (int32 Pair = 0; Pair < Count; Pair++)
				{
					Values[Pair] = Axis == 0
						? Noise::LatticeLerp<bRoundFarX>(Values[2 * Pair], Values[2 * Pair + 1], S[0], OneMinusS[0])
						: Noise::LatticeLerp(Values[2 * Pair], Values[2 * Pair + 1], S[Axis], OneMinusS[Axis]);
				}
			}
			// The centre is half the largest field, 65535 or 1023, and the scale is close to the
			// reciprocal of the centre. Each component thus runs from about -1 to 1: a blended 2D
			// value of 65535 becomes 32767.5 and then about 1.
			const float Centre = Dim == 2 ? 32767.5f : 511.5f;
			const uint32 ScaleBits = Dim == 2 ? 0x38000080u : 0x3B002008u;
			Result.C[Field] = (Values[0] - Centre) * FloatFromBits(ScaleBits);
		}
		return Result;
	}

	// The output is the input plus the sum of A * V over the octaves. The octave positions P are
	// scaled copies of the input and never include the warp so far, so the octaves do not feed
	// into each other's positions; they are linked through the amplitude A alone.
	template <int32 Dim>
	VOXEL_LANE_INLINE void DomainWarp(const FStream (&Position)[Dim], const FStream& Amplitude, const FStream& FeatureScale, const FStream& Lacunarity,
		const FStream& Gain, const FStream& WeightedStrength, const float OctaveNormalization, const uint8 bGainIsConstant, const int32 NumOctaves,
		const int32 Seed, float* const (&Out)[Dim], const int32 Num)
	{
		const FFloatV One = Splat(1.0f);
		ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			const FFloatV GainV = Gain.Load<FFloatV>(Index, Count);
			FFloatV N = One;
			if (IsConstantFlag(bGainIsConstant))
			{
				// A constant gain takes the factor the caller passed in, for any number of
				// octaves, and skips the per-lane sum below.
				N = Splat(OctaveNormalization);
			}
			else if (NumOctaves >= 2)
			{
				// The reciprocal of 1 + g + g^2 + ..., one term per octave. A gain of 0.5 with
				// three octaves sums to 1.75, so N is about 0.571. A single octave keeps N = 1.
				FFloatV Sum = One;
				FFloatV Power = GainV;
				for (int32 Octave = 1; Octave < NumOctaves; Octave++)
				{
					Sum = Sum + Power;
					Power = Power * GainV;
				}
				N = One / Sum;
			}
			FFloatV A = N * Amplitude.Load<FFloatV>(Index, Count);
			const FFloatV Scale = FeatureScale.Load<FFloatV>(Index, Count);
			TVector<Dim> Input;
			TVector<Dim> P;
			for (int32 Axis = 0; Axis < Dim; Axis++)
			{
				Input.C[Axis] = Position[Axis].template Load<FFloatV>(Index, Count);
				P.C[Axis] = Input.C[Axis] / Scale;
			}
			uint32 OctaveSeed = uint32(Seed);
			// On the AVX-512 target the X blends of the first octave round the far corner's product.
			TVector<Dim> V = SampleOctave<Dim, VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX512SKX>(P, OctaveSeed);
			TVector<Dim> Result;
			for (int32 Axis = 0; Axis < Dim; Axis++)
			{
				// Based on the unscaled Input, so Amplitude is in the units of the position, not
				// of the feature scale.
				Result.C[Axis] = MulAdd(A, V.C[Axis], Input.C[Axis]);
			}
			if (NumOctaves >= 2)
			{
				const FFloatV LacunarityV = Lacunarity.Load<FFloatV>(Index, Count);
				const FFloatV Strength = WeightedStrength.Load<FFloatV>(Index, Count);
				const FFloatV OneMinusStrength = One - Strength;
				for (int32 Octave = 1; Octave < NumOctaves; Octave++)
				{
					// V still holds the previous octave's vector here, so its length must be taken
					// before V is sampled again below.
					FFloatV Squared = MulAdd(V.C[0], V.C[0], V.C[1] * V.C[1]);
					if constexpr (Dim == 3)
					{
						Squared = MulAdd(V.C[2], V.C[2], Squared);
					}
					// A zero vector has length 0, not 0 * infinity.
					const FFloatV Length = Select(Squared == FFloatV{}, FFloatV{}, Squared * (One / Sqrt(Squared)));
					for (int32 Axis = 0; Axis < Dim; Axis++)
					{
						P.C[Axis] = P.C[Axis] * LacunarityV;
					}
					// Works out to 1 - Strength * Length: a long vector weakens the octaves after
					// it, and strength 0 leaves the plain gain. With strength 0.5 and length 0.6
					// the weight is 0.5 * 0.4 + 0.5 = 0.7, and a gain of 0.5 then scales A by
					// 0.35.
					const FFloatV Weight = MulAdd(Strength, One - Length, OneMinusStrength);
					A = A * (GainV * Weight);
					// A new seed per octave, in wrapping unsigned arithmetic; it is a scalar
					// because the lanes share one seed.
					OctaveSeed = OctaveSeed * 196314165u + 907633515u;
					V = SampleOctave<Dim, false>(P, OctaveSeed);
					for (int32 Axis = 0; Axis < Dim; Axis++)
					{
						Result.C[Axis] = MulAdd(A, V.C[Axis], Result.C[Axis]);
					}
				}
			}
			for (int32 Axis = 0; Axis < Dim; Axis++)
			{
				StoreStep(Out[Axis], Index, Count, Result.C[Axis]);
			}
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_DomainWarp2D)(const float* PositionX, const uint8 bConstantPositionX,
	const float* PositionY, const uint8 bConstantPositionY, const float* Amplitude, const uint8 bConstantAmplitude,
	const float* FeatureScale, const uint8 bConstantFeatureScale, const float* Lacunarity, const uint8 bConstantLacunarity,
	const float* Gain, const uint8 bConstantGain, const float* WeightedStrength, const uint8 bConstantWeightedStrength,
	const float OctaveNormalization, const uint8 bGainIsConstant, const int32 NumOctaves, const int32 Seed, float* OutX, float* OutY, const int32 Num)
{
	const FStream Position[2] = {{PositionX, bConstantPositionX, Num}, {PositionY, bConstantPositionY, Num}};
	// The order of the pointers must match Position: component Axis of the result goes to
	// Out[Axis].
	float* const Out[2] = {OutX, OutY};
	DomainWarp<2>(Position, FStream(Amplitude, bConstantAmplitude, Num), FStream(FeatureScale, bConstantFeatureScale, Num),
		FStream(Lacunarity, bConstantLacunarity, Num), FStream(Gain, bConstantGain, Num), FStream(WeightedStrength, bConstantWeightedStrength, Num),
		OctaveNormalization, bGainIsConstant, NumOctaves, Seed, Out, Num);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_DomainWarp3D)(const float* PositionX, const uint8 bConstantPositionX,
	const float* PositionY, const uint8 bConstantPositionY, const float* PositionZ, const uint8 bConstantPositionZ,
	const float* Amplitude, const uint8 bConstantAmplitude, const float* FeatureScale, const uint8 bConstantFeatureScale,
	const float* Lacunarity, const uint8 bConstantLacunarity, const float* Gain, const uint8 bConstantGain,
	const float* WeightedStrength, const uint8 bConstantWeightedStrength, const float OctaveNormalization, const uint8 bGainIsConstant,
	const int32 NumOctaves, const int32 Seed, float* OutX, float* OutY, float* OutZ, const int32 Num)
{
	const FStream Position[3] = {{PositionX, bConstantPositionX, Num}, {PositionY, bConstantPositionY, Num}, {PositionZ, bConstantPositionZ, Num}};
	float* const Out[3] = {OutX, OutY, OutZ};
	// The streams are passed by position and share one type, so the order has to follow the
	// template's parameters.
	DomainWarp<3>(Position, FStream(Amplitude, bConstantAmplitude, Num), FStream(FeatureScale, bConstantFeatureScale, Num),
		FStream(Lacunarity, bConstantLacunarity, Num), FStream(Gain, bConstantGain, Num), FStream(WeightedStrength, bConstantWeightedStrength, Num),
		OctaveNormalization, bGainIsConstant, NumOctaves, Seed, Out, Num);
}
