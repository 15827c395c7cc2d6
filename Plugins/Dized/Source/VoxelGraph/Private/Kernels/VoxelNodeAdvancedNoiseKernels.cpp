/*
 * Sums octaves of 2D or 3D noise, where each octave has its own noise type and strength, and
 * divides by the summed weights before applying the amplitude. The exported kernels wrap their
 * inputs in streams and call one template on the dimension. For each step of lanes it runs the
 * octaves in order, carrying the position, amplitude and seed from one octave to the next, so an
 * octave's result depends on its place in the array.
 */
#include "Kernels/VoxelNoiseNodesImpl.h"
#include "Kernels/VoxelNodeAdvancedNoiseKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using VoxelKernels::FOctave;
	typedef TInputStream<float> FStream;

	// The order matters: OctaveValue casts Type % 3 straight to this enum.
	enum class EShape
	{
		Smooth,
		Billowy,
		Ridged,
	};

	// One octave of one type at the octave position P: the base, then its shaping. Billowy and ridged hand
	// |n| and 1 - |n| to one join, (v + v) - 1, whose doubling is exact. The 3D smooth cellular octave is the
	// distance minus 0.5; the 2D one, and the billowy and ridged cellular octaves, shape the distance itself.
	template <int32 Dim, int32 Type>
	VOXEL_LANE_INLINE FFloatV OctaveValue(const FFloatV (&P)[Dim], const FUIntV Seed, const FFloatV Jitter)
	{
		constexpr Noise::FNoiseFusing Fusing = Noise::LayeredNoiseFusing;
		// Types come in groups of three, one group per base: 0 to 2 Perlin, 3 to 5 cellular, 6 to
		// 8 simplex, 9 to 11 value. Type 7 has base 2 and shape 1, which is billowy simplex.
		constexpr int32 Base = Type / 3;
		constexpr EShape Shape = EShape(Type % 3);
		FFloatV N;
		if constexpr (Dim == 2)
		{
			// Base is a compile-time constant, so one call of the four is evaluated. Jitter
			// matters to the cellular base alone.
			N = Base == 0 ? Noise::GetPerlin2D<Fusing>(Seed, P[0], P[1])
				: Base == 1 ? Noise::GetCellularNoise2D(Seed, P[0], P[1], Jitter)
				: Base == 2 ? Noise::GetSimplex2D<Fusing>(Seed, P[0], P[1])
				: Noise::GetValue2D<Fusing>(Seed, P[0], P[1]);
		}
		else
		{
			N = Base == 0 ? Noise::GetPerlin3D<Fusing>(Seed, P[0], P[1], P[2])
				: Base == 1 ? Noise::GetCellularNoise3D(Seed, P[0], P[1], P[2], Jitter)
				: Base == 2 ? Noise::GetSimplex3D<Fusing>(Seed, P[0], P[1], P[2])
				: Noise::GetValue3D<Fusing>(Seed, P[0], P[1], P[2]);
		}
		if constexpr (Shape == EShape::Smooth)
		{
			return Dim == 3 && Base == 1 ? N + Splat(-0.5f) : N;
		}
		else
		{
			// For n = -0.25, billowy gives 0.25 and then -0.5, while ridged gives 0.75 and then
			// 0.5. Billowy is therefore lowest where the noise crosses zero, and ridged is highest
			// there.
			const FFloatV V = Shape == EShape::Billowy ? Abs(N) : Splat(1.0f) - Abs(N);
			return (V + V) + Splat(-1.0f);
		}
	}

	// The type is the same for every lane, so each octave runs one base for the whole step.
	template <int32 Dim>
	VOXEL_LANE_INLINE FFloatV OctaveValue(const int32 Type, const FFloatV (&P)[Dim], const FUIntV Seed, const FFloatV Jitter)
	{
		// Turns the run-time type into a template argument, so the branch is taken once per octave
		// and step instead of inside the noise. A new type needs a case here as well as a base or
		// shape above.
		switch (Type)
		{
		case 1: return OctaveValue<Dim, 1>(P, Seed, Jitter);
		case 2: return OctaveValue<Dim, 2>(P, Seed, Jitter);
		case 3: return OctaveValue<Dim, 3>(P, Seed, Jitter);
		case 4: return OctaveValue<Dim, 4>(P, Seed, Jitter);
		case 5: return OctaveValue<Dim, 5>(P, Seed, Jitter);
		case 6: return OctaveValue<Dim, 6>(P, Seed, Jitter);
		case 7: return OctaveValue<Dim, 7>(P, Seed, Jitter);
		case 8: return OctaveValue<Dim, 8>(P, Seed, Jitter);
		case 9: return OctaveValue<Dim, 9>(P, Seed, Jitter);
		case 10: return OctaveValue<Dim, 10>(P, Seed, Jitter);
		case 11: return OctaveValue<Dim, 11>(P, Seed, Jitter);
		// Outside the contract; run as the node runs an unknown type.
		default: return OctaveValue<Dim, 0>(P, Seed, Jitter);
		}
	}

	// Adds each octave's value times its strength and the running octave amplitude, and collects
	// the absolute weights in Total. With strengths 1, gain 0.5 and octave values 0.4 and -0.2,
	// Sum is 0.4 - 0.1 = 0.3, Total is 1.5, and the output is 0.2 times Amplitude.
	template <int32 Dim>
	VOXEL_LANE_INLINE void AdvancedNoise(const FStream (&Position)[Dim], const FStream& Amplitude, const FStream& FeatureScale, const FStream& Lacunarity,
		const FStream& Gain, const FStream& CellularJitter, const FOctave* Octaves, const int32 NumOctaves, const int32 Seed, float* Value, const int32 Num)
	{
		ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			FFloatV Sum = {};
			FFloatV Total = {};
			// With no octaves, the octave array and the streams loaded here are left unread; Sum
			// and Total stay 0, so a finite amplitude gives 0.
			if (NumOctaves > 0)
			{
				const FFloatV LacunarityV = Lacunarity.Load<FFloatV>(Index, Count);
				const FFloatV GainV = Gain.Load<FFloatV>(Index, Count);
				const FFloatV Jitter = CellularJitter.Load<FFloatV>(Index, Count);
				const FFloatV Scale = FeatureScale.Load<FFloatV>(Index, Count);
				FFloatV P[Dim];
				for (int32 Axis = 0; Axis < Dim; Axis++)
				{
					P[Axis] = Position[Axis].template Load<FFloatV>(Index, Count) / Scale;
				}
				FFloatV OctaveAmplitude = Splat(1.0f);
				// Unsigned, so the seed step at the end of the loop wraps around instead of
				// overflowing a signed integer.
				uint32 OctaveSeed = uint32(Seed);
				for (int32 OctaveIndex = 0; OctaveIndex < NumOctaves; OctaveIndex++)
				{
					const FOctave& Octave = Octaves[OctaveIndex];
					const FFloatV Shaped = OctaveValue<Dim>(Octave.Type, P, FUIntV{} + OctaveSeed, Jitter);
					// A constant octave uses its stored value and leaves the Strength pointer
					// alone. Otherwise a short last step loads just Count floats, so it does not
					// read past the end of the array.
					const FFloatV Strength = IsConstantFlag(Octave.bStrengthIsConstant) ? Splat(Octave.ConstantStrength)
						: Count == W ? LoadU<FFloatV>(Octave.Strength + Index) : LoadFew<FFloatV>(Octave.Strength + Index, Count);
					// Kept apart from Sum so that a lane can fall back to the sum before this
					// octave.
					const FFloatV Candidate = MulAdd(OctaveAmplitude, Shaped * Strength, Sum);
					// An infinite or NaN sum drops the octave; its weight still counts.
					const FIntV bFinite = ~CompareEqual((FIntV)Candidate & 0x7F800000, 0x7F800000);
					Sum = Select(bFinite, Candidate, Sum);
					// The absolute value keeps a negative strength or gain from cancelling the
					// weight of other octaves.
					Total = Total + Abs(Strength * OctaveAmplitude);
					OctaveAmplitude = OctaveAmplitude * GainV;
					for (int32 Axis = 0; Axis < Dim; Axis++)
					{
						// Only the frequency changes between octaves; the positions get no offset,
						// so it is the new seed that gives the next octave a different pattern.
						P[Axis] = P[Axis] * LacunarityV;
					}
					OctaveSeed = OctaveSeed * 196314165u + 907633515u;
				}
			}
			// A zero total divides by 1: the sum as it is. A NaN total is not zero and stays.
			const FFloatV Divisor = Select(Total == FFloatV{}, Splat(1.0f), Total);
			StoreStep(Value, Index, Count, (Sum / Divisor) * Amplitude.Load<FFloatV>(Index, Count));
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_AdvancedNoise2D)(const float* X, const uint8 bConstantX, const float* Y, const uint8 bConstantY,
	const float* Amplitude, const uint8 bConstantAmplitude, const float* FeatureScale, const uint8 bConstantFeatureScale,
	const float* Lacunarity, const uint8 bConstantLacunarity, const float* Gain, const uint8 bConstantGain,
	const float* CellularJitter, const uint8 bConstantCellularJitter, const VoxelKernels::FOctave* Octaves, const int32 NumOctaves,
	const int32 Seed, float* Value, const int32 Num)
{
	const FStream Position[2] = {{X, bConstantX, Num}, {Y, bConstantY, Num}};
	// The five streams after Position have the same type, so a swapped pair would still compile;
	// keep them in the template's parameter order.
	AdvancedNoise<2>(Position, FStream(Amplitude, bConstantAmplitude, Num), FStream(FeatureScale, bConstantFeatureScale, Num),
		FStream(Lacunarity, bConstantLacunarity, Num), FStream(Gain, bConstantGain, Num), FStream(CellularJitter, bConstantCellularJitter, Num),
		Octaves, NumOctaves, Seed, Value, Num);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_AdvancedNoise3D)(const float* X, const uint8 bConstantX, const float* Y, const uint8 bConstantY,
	const float* Z, const uint8 bConstantZ, const float* Amplitude, const uint8 bConstantAmplitude, const float* FeatureScale, const uint8 bConstantFeatureScale,
	const float* Lacunarity, const uint8 bConstantLacunarity, const float* Gain, const uint8 bConstantGain,
	const float* CellularJitter, const uint8 bConstantCellularJitter, const VoxelKernels::FOctave* Octaves, const int32 NumOctaves,
	const int32 Seed, float* Value, const int32 Num)
{
	const FStream Position[3] = {{X, bConstantX, Num}, {Y, bConstantY, Num}, {Z, bConstantZ, Num}};
	AdvancedNoise<3>(Position, FStream(Amplitude, bConstantAmplitude, Num), FStream(FeatureScale, bConstantFeatureScale, Num),
		FStream(Lacunarity, bConstantLacunarity, Num), FStream(Gain, bConstantGain, Num), FStream(CellularJitter, bConstantCellularJitter, Num),
		Octaves, NumOctaves, Seed, Value, Num);
}
