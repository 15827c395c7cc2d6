#pragma once

#include "References/VoxelNoiseReference.h"

#include <array>
#include <cmath>
#include <vector>

// Scalar references of the layered kernels, one element at a time, on the lattice and base references:
// the advanced-noise octave loop and the domain warp, written from their steps and not from the kernels'
// lane code. The tests hold every variant to them bit for bit; the benchmarks run them as the scalar loop.
namespace VoxelLayeredNoiseReference
{
	// Which products of a lerp the variant fuses: none; always t * b; t * b except in the X blends of the
	// first octave, which fuse (1 - t) * a.
	enum class ELerpForm
	{
		Unfused,
		FuseSecond,
		FuseFirstInFirstOctave,
	};

	// The arguments of a warp call that hold for every element.
	struct FWarpScalars
	{
		float OctaveNormalization = 0.0f;
		uint8 bGainIsConstant = 0;
		int32 NumOctaves = 1;
		int32 Seed = 0;
	};

	// One element of the warp, from the steps as written: lattice cell, corner hashes, uncentred fields blended
	// with the Hermite curve (X, then Y, then Z), centred and scaled after the blend. In holds the element's
	// inputs in the kernels' order: position (Dim components), Amplitude, FeatureScale, Lacunarity, Gain,
	// WeightedStrength.
	template <int32 Dim>
	std::array<float, Dim> WarpReference(const ELerpForm Form, const float* In, const FWarpScalars& Scalars)
	{
		const bool bFused = Form != ELerpForm::Unfused;
		const float* Position = In;
		const float Amplitude = In[Dim], FeatureScale = In[Dim + 1], Lacunarity = In[Dim + 2], Gain = In[Dim + 3], Strength = In[Dim + 4];
		using namespace VoxelNoiseReference;
		const FFusing Fusing{bFused, false, false};
		const uint32 Primes[3] = {PrimeX, PrimeY, PrimeZ};
		const float Offsets[3] = {FromBits(OffsetXBits), FromBits(OffsetYBits), FromBits(OffsetZBits)};

		const auto Sample = [&](const float* P, const uint32 Seed, const bool bFirstOctave)
		{
			float T[3];
			uint32 Primed[3][2];
			for (int32 Axis = 0; Axis < Dim; Axis++)
			{
				const float C = P[Axis] + Offsets[Axis];
				T[Axis] = Hermite(C - std::floor(C));
				Primed[Axis][0] = VoxelNoiseReference::Primed(C, Primes[Axis]);
				Primed[Axis][1] = Primed[Axis][0] + Primes[Axis];
			}
			std::array<float, Dim> Vector;
			for (int32 Field = 0; Field < Dim; Field++)
			{
				const auto FieldAt = [&](const int32 Corner)
				{
					uint32 Key = Seed;
					for (int32 Axis = 0; Axis < Dim; Axis++)
					{
						Key ^= Primed[Axis][(Corner >> Axis) & 1];
					}
					const uint32 Hash = LatticeHash(Key);
					return Dim == 2 ? float(Field == 0 ? Hash & 0xFFFF : Hash >> 16) : float((Hash >> (10 * Field)) & 1023);
				};
				const bool bRoundFarX = bFirstOctave && Form == ELerpForm::FuseFirstInFirstOctave;
				const auto AlongX = [&](const int32 Corner) { return Lerp(Fusing, FieldAt(Corner), FieldAt(Corner | 1), T[0], bRoundFarX); };
				float Blend = Lerp(Fusing, AlongX(0), AlongX(2), T[1]);
				if (Dim == 3)
				{
					Blend = Lerp(Fusing, Blend, Lerp(Fusing, AlongX(4), AlongX(6), T[1]), T[2]);
				}
				Vector[Field] = Dim == 2 ? (Blend - 32767.5f) * FromBits(0x38000080) : (Blend - 511.5f) * FromBits(0x3B002008);
			}
			return Vector;
		};

		float N = 1.0f;
		if (Scalars.bGainIsConstant & 1)
		{
			N = Scalars.OctaveNormalization;
		}
		else if (Scalars.NumOctaves >= 2)
		{
			float Sum = 1.0f, Power = Gain;
			for (int32 Octave = 1; Octave < Scalars.NumOctaves; Octave++)
			{
				Sum = Sum + Power;
				Power = Power * Gain;
			}
			N = 1.0f / Sum;
		}
		float A = N * Amplitude;
		float P[3];
		for (int32 Axis = 0; Axis < Dim; Axis++)
		{
			P[Axis] = Position[Axis] / FeatureScale;
		}
		uint32 Seed = uint32(Scalars.Seed);
		std::array<float, Dim> V = Sample(P, Seed, true);
		std::array<float, Dim> Out;
		for (int32 Axis = 0; Axis < Dim; Axis++)
		{
			Out[Axis] = Fma(bFused, A, V[Axis], Position[Axis]);
		}
		for (int32 Octave = 1; Octave < Scalars.NumOctaves; Octave++)
		{
			float D = Fma(bFused, V[0], V[0], V[1] * V[1]);
			if (Dim == 3)
			{
				D = Fma(bFused, V[2], V[2], D);
			}
			const float Length = D == 0.0f ? 0.0f : D * (1.0f / std::sqrt(D));
			for (int32 Axis = 0; Axis < Dim; Axis++)
			{
				P[Axis] = P[Axis] * Lacunarity;
			}
			const float Weight = Fma(bFused, Strength, 1.0f - Length, 1.0f - Strength);
			A = A * (Gain * Weight);
			Seed = Seed * 196314165u + 907633515u;
			V = Sample(P, Seed, false);
			for (int32 Axis = 0; Axis < Dim; Axis++)
			{
				Out[Axis] = Fma(bFused, A, V[Axis], Out[Axis]);
			}
		}
		return Out;
	}

	// The octave loop of one element, from its steps: base, shaping, weighted sum guarded against non-finite
	// candidates, total of absolute weights, then sum / total (sum alone for a zero total) times Amplitude.
	// In is the position (Dim components), Amplitude, FeatureScale, Lacunarity, Gain, CellularJitter.
	template <int32 Dim>
	float LayeredReference(const bool bFused, const float* In, const std::vector<int32>& Types, const std::vector<float>& Strengths, const int32 NumOctaves, const int32 Seed)
	{
		using namespace VoxelNoiseReference;
		const FFusing F = bFused ? LayeredFusing : Unfused;
		const float Amplitude = In[Dim], FeatureScale = In[Dim + 1], Lacunarity = In[Dim + 2], Gain = In[Dim + 3], Jitter = In[Dim + 4];
		float Sum = 0.0f, Total = 0.0f;
		if (NumOctaves > 0)
		{
			float P[3] = {};
			for (int32 Axis = 0; Axis < Dim; Axis++)
			{
				P[Axis] = In[Axis] / FeatureScale;
			}
			float OctaveAmplitude = 1.0f;
			uint32 OctaveSeed = uint32(Seed);
			for (int32 Octave = 0; Octave < NumOctaves; Octave++)
			{
				const int32 Type = Types[Octave];
				const int32 Base = Type / 3;
				float N;
				if (Dim == 2)
				{
					N = Base == 0 ? Perlin2D(F, OctaveSeed, P[0], P[1]) : Base == 1 ? Cellular2D(F, OctaveSeed, P[0], P[1], Jitter)
						: Base == 2 ? Simplex2D(F, OctaveSeed, P[0], P[1]) : Value2D(F, OctaveSeed, P[0], P[1]);
				}
				else
				{
					N = Base == 0 ? Perlin3D(F, OctaveSeed, P[0], P[1], P[2]) : Base == 1 ? Cellular3D(F, OctaveSeed, P[0], P[1], P[2], Jitter)
						: Base == 2 ? Simplex3D(F, OctaveSeed, P[0], P[1], P[2]) : Value3D(F, OctaveSeed, P[0], P[1], P[2]);
				}
				const float Shaped = Type % 3 == 1 ? Billowy(N) : Type % 3 == 2 ? Ridged(N) : Dim == 3 && Base == 1 ? N + -0.5f : N;
				const float Strength = Strengths[Octave];
				const float Candidate = Fma(bFused, OctaveAmplitude, Shaped * Strength, Sum);
				if (std::isfinite(Candidate))
				{
					Sum = Candidate;
				}
				Total = Total + std::fabs(Strength * OctaveAmplitude);
				OctaveAmplitude = OctaveAmplitude * Gain;
				for (float& C : P)
				{
					C = C * Lacunarity;
				}
				OctaveSeed = OctaveSeed * 196314165u + 907633515u;
			}
		}
		return (Sum / (Total == 0.0f ? 1.0f : Total)) * Amplitude;
	}

}
