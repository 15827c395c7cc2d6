/*
 * Times texture samplers and chunk-tree iterators against scalar loops that take the same
 * arguments as the kernels. The registrations at the end pair a driver template with a kernel name
 * and a scalar function; the driver receives the function to time and a minimum level, and returns
 * early if SkipUnsupported says so. Drivers build inputs and output arrays before the timed loop,
 * so only the calls are measured. The scalar bicubic samplers share one 4 x 4 filter routine,
 * while the scalar iterators send chunk lookups through a small cache in front of the tree.
 */
#include "ChunkTrees/VoxelHeightChunkTree.h"
#include "Kernels/VoxelHeightChunkTreeIteratorKernels.h"
#include "VoxelKernelBenchmarkUtilities.h"
#include "Kernels/VoxelTextureFunctionLibraryColorKernels.h"
#include "Kernels/VoxelTextureFunctionLibraryKernels.h"
#include "ChunkTrees/VoxelVolumeChunkTree.h"
#include "Kernels/VoxelVolumeChunkTreeIteratorKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

// Texture sampling and chunk-tree iterator kernels: each variant, the entry point and a plain scalar loop
// built with baseline flags. Textures are 1024 x 1024 sampled at 2^16 positions, coherent (a grid walking
// the texture at 0.37 texels) or random (argument 1); the iterators walk a 32^3 box. Items are samples or points.

using namespace VoxelKernels;

namespace
{
	using namespace KavriBenchmarks;

	// Must stay a power of two, because the scalar samplers wrap with size - 1 as a bit mask: with
	// 1023, texel -1 becomes 1023 and texel 1024 becomes 0.
	constexpr int32 TextureSize = 1024;
	// 65536 samples fill exactly the 256 by 256 grid that the coherent positions lay out.
	constexpr int32 NumSamples = 1 << 16;

	// Positions in texel units (Scale = TextureSize, so the factor is 1).
	void MakePositions(const bool bRandom, std::vector<float>& X, std::vector<float>& Y)
	{
		X.resize(NumSamples);
		Y.resize(NumSamples);
		std::mt19937 Random(5);
		// Random positions span three texture widths, -1024 to 2048, so on each axis about two
		// thirds lie outside the texture and need wrapping. The fixed seed gives each variant the
		// same positions.
		std::uniform_real_distribution<float> Anywhere(-float(TextureSize), 2.0f * float(TextureSize));
		for (int32 Index = 0; Index < NumSamples; Index++)
		{
			// Index 300 is column 44 of row 1, so X = 3 + 0.37 * 44 = 19.28 and Y = 5.37. The last
			// column reaches only 97.35, so coherent positions never wrap.
			X[size_t(Index)] = bRandom ? Anywhere(Random) : 3.0f + 0.37f * float(Index % 256);
			Y[size_t(Index)] = bRandom ? Anywhere(Random) : 5.0f + 0.37f * float(Index / 256);
		}
	}

	template <typename T>
	const std::vector<T>& Texels()
	{
		// Filled once per texel type on first use, then shared by the benchmarks of that type. The
		// reference stays valid until the program ends.
		static const std::vector<T> Values = []
		{
			std::vector<T> Result(size_t(TextureSize) * TextureSize);
			std::mt19937 Random(3);
			for (T& Value : Result)
			{
				// Both texel types hold whole numbers from 0 to 255, and the fixed seed gives the
				// float texture the same values as the uint8 one.
				Value = T(Random() % 256);
			}
			return Result;
		}();
		return Values;
	}

	// ---- Scalar references: one sample at a time (mask wrap, the coefficient form for bicubic).

	int32 ScalarToInt(const float Value)
	{
		// The range is tested before the cast because converting an out-of-range float to int32 is
		// undefined. The upper bound is strict since 2147483648 is one above the int32 maximum;
		// NaN fails the comparisons and also gives INT32_MIN.
		return Value >= -2147483648.0f && Value < 2147483648.0f ? int32(Value) : INT32_MIN;
	}

	// Catmull-Rom cubic through P1 and P2: T = 0 returns P1 and T = 1 returns P2, with P0 and P3
	// shaping the slopes. It can overshoot its inputs: 0, 1, 1, 0 at T = 0.5 gives 1.125.
	float ScalarCubic(const float P0, const float P1, const float P2, const float P3, const float T)
	{
		const float M = -0.5f * P0;
		const float H = 0.5f * P3;
		const float L = 0.5f * P2 + M;
		const float Q = ((P0 - 2.5f * P1) + 2.0f * P2) - H;
		const float C = ((1.5f * P1 + M) - 1.5f * P2) + H;
		return (T * T * T) * C + ((T * T) * Q + (T * L + P1));
	}

	// Filters four rows along X, then the four results along Y. Value turns a texel into a float,
	// which lets one routine serve plain numbers and single colour channels. Both sizes must be
	// powers of two.
	template <typename T, typename FValue>
	float ScalarBicubicSample(const T* Data, const float U, const float V, const int32 SizeX, const int32 SizeY, FValue&& Value)
	{
		const float FU = std::floor(U);
		const float FV = std::floor(V);
		// The mask also wraps negative cells: U = -0.25 floors to -1, which becomes 1023 for a
		// width of 1024.
		const int32 CX = ScalarToInt(FU) & (SizeX - 1);
		const int32 CY = ScalarToInt(FV) & (SizeY - 1);
		float Rows[4];
		for (int32 Row = 0; Row < 4; Row++)
		{
			// Rows run from one before the base cell to two after it. They need their own wrap,
			// since CY = 0 with Row = 0 gives -1, which must land on the last row.
			const int32 Y = (CY + Row - 1) & (SizeY - 1);
			float P[4];
			for (int32 Column = 0; Column < 4; Column++)
			{
				P[Column] = Value(Data[((CX + Column - 1) & (SizeX - 1)) + SizeX * Y]);
			}
			// The fraction comes from the unwrapped floor. Subtracting CX instead would break each
			// position outside the texture: for U = -0.25 the fraction must be 0.75.
			Rows[Row] = ScalarCubic(P[0], P[1], P[2], P[3], U - FU);
		}
		return ScalarCubic(Rows[0], Rows[1], Rows[2], Rows[3], V - FV);
	}

	// The two unnamed flags only keep the argument list equal to the one SampleScalarTexture calls
	// with; this loop ignores them.
	void ScalarBilinearU8(float* Out, const uint8* Data, const float* PX, const float* PY, const bool, const bool, const int32 Num, const float Scale,
		const int32 SizeX, const int32 SizeY)
	{
		// Converts positions to texels: a Scale equal to the texture size gives a factor of 1,
		// half that Scale a factor of 2.
		const float FX = float(SizeX) / Scale;
		const float FY = float(SizeY) / Scale;
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float U = PX[Index] * FX;
			const float V = PY[Index] * FY;
			const float FU = std::floor(U);
			const float FV = std::floor(V);
			const int32 X0 = ScalarToInt(FU) & (SizeX - 1);
			const int32 Y0 = ScalarToInt(FV) & (SizeY - 1);
			// The right and lower neighbours wrap as well, so a sample in column 1023 blends with
			// column 0.
			const int32 X1 = (X0 + 1) & (SizeX - 1);
			const int32 Y1 = (Y0 + 1) & (SizeY - 1);
			const float AX = U - FU;
			const float AY = V - FV;
			const float R0 = (1.0f - AX) * float(Data[X0 + SizeX * Y0]) + AX * float(Data[X1 + SizeX * Y0]);
			const float R1 = (1.0f - AX) * float(Data[X0 + SizeX * Y1]) + AX * float(Data[X1 + SizeX * Y1]);
			// Dividing once after blending maps bytes to the 0 to 1 range: texels 0 and 255 at AX
			// = 0.25 blend to 63.75, which becomes 0.25.
			Out[Index] = ((1.0f - AY) * R0 + AY * R1) / 255.0f;
		}
	}

	template <typename T>
	void ScalarBicubic(float* Out, const T* Data, const float* PX, const float* PY, const bool, const bool, const int32 Num, const float Scale,
		const int32 SizeX, const int32 SizeY)
	{
		const float FX = float(SizeX) / Scale;
		const float FY = float(SizeY) / Scale;
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float Value = ScalarBicubicSample(Data, PX[Index] * FX, PY[Index] * FY, SizeX, SizeY, [](const T Texel) { return float(Texel); });
			// Only one-byte texels are normalised; float texels keep their own range.
			Out[Index] = sizeof(T) == 1 ? Value / 255.0f : Value;
		}
	}

	// Runs the 4 x 4 filter four times per sample, once for each channel. R, G and B go through
	// the table before filtering, so the blend works on table values rather than stored bytes;
	// alpha is filtered as a byte and divided by 255 afterwards. The unnamed flags are ignored, so
	// the table is applied whatever they say.
	void ScalarBicubicColor(float* OutR, float* OutG, float* OutB, float* OutA, const VoxelKernels::FColor* Data, const float* PX, const float* PY, const bool, const bool,
		const int32 Num, const bool, const float Scale, const int32 SizeX, const int32 SizeY)
	{
		const float FX = float(SizeX) / Scale;
		const float FY = float(SizeY) / Scale;
		const float* Table = VoxelTextureFunctionLibrary_sRGBToLinearTable;
		for (int32 Index = 0; Index < Num; Index++)
		{
			const float U = PX[Index] * FX;
			const float V = PY[Index] * FY;
			OutR[Index] = ScalarBicubicSample(Data, U, V, SizeX, SizeY, [Table](const VoxelKernels::FColor Texel) { return Table[Texel.R]; });
			OutG[Index] = ScalarBicubicSample(Data, U, V, SizeX, SizeY, [Table](const VoxelKernels::FColor Texel) { return Table[Texel.G]; });
			OutB[Index] = ScalarBicubicSample(Data, U, V, SizeX, SizeY, [Table](const VoxelKernels::FColor Texel) { return Table[Texel.B]; });
			OutA[Index] = ScalarBicubicSample(Data, U, V, SizeX, SizeY, [](const VoxelKernels::FColor Texel) { return float(Texel.A); }) / 255.0f;
		}
	}

	// Shared driver for single-channel textures. T has to be named by the caller, because it
	// appears in none of the parameters and cannot be deduced.
	template <typename T, typename FunctionType>
	void SampleScalarTexture(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		std::vector<float> X;
		std::vector<float> Y;
		MakePositions(State.range(0) != 0, X, Y);
		std::vector<float> Out(NumSamples);
		const std::vector<T>& Data = Texels<T>();
		for (auto _ : State)
		{
			Function(Out.data(), Data.data(), X.data(), Y.data(), false, false, NumSamples, float(TextureSize), TextureSize, TextureSize);
			// Makes the compiler treat the output as read, so the stores cannot be dropped as
			// dead.
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumSamples);
	}

	// Same body as SampleBicubic_uint8: the function passed in decides which filter is timed.
	template <typename FunctionType>
	void SampleBilinear_uint8(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		SampleScalarTexture<uint8>(State, Function, MinLevel);
	}

	template <typename FunctionType>
	void SampleBicubic_uint8(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		SampleScalarTexture<uint8>(State, Function, MinLevel);
	}

	template <typename FunctionType>
	void SampleBicubic_float(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		SampleScalarTexture<float>(State, Function, MinLevel);
	}

	template <typename FunctionType>
	void SampleBicubic_Color(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		std::vector<float> X;
		std::vector<float> Y;
		MakePositions(State.range(0) != 0, X, Y);
		std::vector<float> Out[4] = {std::vector<float>(NumSamples), std::vector<float>(NumSamples), std::vector<float>(NumSamples), std::vector<float>(NumSamples)};
		std::vector<VoxelKernels::FColor> Data(size_t(TextureSize) * TextureSize);
		std::mt19937 Random(7);
		for (VoxelKernels::FColor& Texel : Data)
		{
			// One 32-bit draw fills a whole texel, alpha included. The copy relies on FColor being
			// four bytes of plain channel data.
			const uint32 Word = uint32(Random());
			std::memcpy(&Texel, &Word, 4);
		}
		for (auto _ : State)
		{
			Function(Out[0].data(), Out[1].data(), Out[2].data(), Out[3].data(), Data.data(), X.data(), Y.data(), false, false, NumSamples, true,
				float(TextureSize), TextureSize, TextureSize);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumSamples);
	}

	// ---- Iterators over a 32^3 box (32^2 for the height one), a rotated and scaled stamp, every chunk present.

	constexpr int32 BoxSize = 32;

	// Output arrays with one entry per point, except Chunks. That holds eight per point, the worst
	// case for a volume point whose neighbours straddle a chunk border on all three axes; the
	// height iterator needs at most four.
	struct FIteratorArrays
	{
		std::vector<uint8> Flags;
		std::vector<int32> Indices;
		std::vector<float> Alpha[3];
		std::vector<int32> Cell[3];
		std::vector<const void*> Chunks;

		explicit FIteratorArrays(const int32 Num)
			: Flags(size_t(Num)), Indices(size_t(Num)), Chunks(size_t(Num) * 8)
		{
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				Alpha[Axis].resize(size_t(Num));
				Cell[Axis].resize(size_t(Num));
			}
		}
	};

	// A double holds each int32 exactly, so the upper bound can be inclusive here, unlike in
	// ScalarToInt. NaN and out-of-range values give INT32_MIN.
	int32 ScalarFloor(const double Value)
	{
		const double Floored = std::floor(Value);
		return Floored >= -2147483648.0 && Floored <= 2147483647.0 ? int32(Floored) : INT32_MIN;
	}

	// Within range, the result equals ScalarFloor's only for whole values: 3.0 gives 3 and 3, 3.2
	// gives 3 and 4. The iterators use this to tell whether a point lies between two cells.
	int32 ScalarCeil(const double Value)
	{
		const double Ceiled = std::ceil(Value);
		return Ceiled >= -2147483648.0 && Ceiled <= 2147483647.0 ? int32(Ceiled) : INT32_MIN;
	}

	// A first-in-first-out cache of 8 slots, as the 8-lane variants keep.
	template <int32 NumDims>
	struct TScalarCache
	{
		int32 Keys[8][NumDims];
		const void* Chunks[8] = {};
		// The slot the next miss overwrites. Hits do not move it, so the entry inserted first
		// leaves first even if it was just used.
		int32 Next = 0;

		TScalarCache()
		{
			// Each key starts as 0x7F7F7F7F, or 2139062143. Chunk keys are cells shifted right by
			// 3 or 4, far below that, so an empty slot cannot match.
			std::memset(Keys, 0x7F, sizeof(Keys));
		}

		// Searches the slots and calls Find only on a miss. Whatever Find returns is stored, null
		// included, so an absent chunk is not looked up again while its slot survives.
		template <typename FFind>
		const void* Resolve(const int32 (&Key)[NumDims], FFind&& Find)
		{
			for (int32 Slot = 0; Slot < 8; Slot++)
			{
				if (std::memcmp(Keys[Slot], Key, sizeof(Key)) == 0)
				{
					return Chunks[Slot];
				}
			}
			std::memcpy(Keys[Next], Key, sizeof(Key));
			Chunks[Next] = Find(Key);
			// Read before Next advances, since afterwards it names another slot.
			const void* Chunk = Chunks[Next];
			Next = (Next + 1) % 8;
			return Chunk;
		}
	};

	// Maps each grid point into the stamp's local space by undoing translation, rotation and scale
	// in that order, then adding LocalOffset. The upper bounds are exclusive. Per-point outputs
	// are packed at P, while chunk pointers are appended at N.
	void ScalarHeightIterator(const FVoxelHeightBulkQuery& Q, const FVoxelHeightTransform& T, const double LocalOffset, const void* Tree, uint8* OutFlags,
		int32* OutIndices, float* OutAlphaX, float* OutAlphaY, int32* OutX, int32* OutY, const void** OutChunks, int32* OutNumChunks)
	{
		TScalarCache<2> Cache;
		auto Find = [Tree](const int32 (&Key)[2]) { return FVoxelHeightChunkTree::FindChunk(static_cast<const FVoxelHeightChunkTree*>(Tree), Key[0], Key[1]); };
		int32 P = 0;
		int32 N = 0;
		for (int32 Y = Q.Indices.MinY; Y < Q.Indices.MaxY; Y++)
		{
			const double DY = (Q.Start.Y + double(Q.Step) * Y) - T.TranslationY;
			for (int32 X = Q.Indices.MinX; X < Q.Indices.MaxX; X++, P++)
			{
				const double DX = (Q.Start.X + double(Q.Step) * X) - T.TranslationX;
				const double LX = (double(T.RotationCos) * DX + double(T.RotationSin) * DY) / double(T.ScaleX) + LocalOffset;
				const double LY = (double(T.RotationCos) * DY - double(T.RotationSin) * DX) / double(T.ScaleY) + LocalOffset;
				const int32 FX = ScalarFloor(LX);
				const int32 CX = ScalarCeil(LX);
				const int32 FY = ScalarFloor(LY);
				const int32 CY = ScalarCeil(LY);
				// Bits 0 and 1 say that the next cell on X or Y lies in another 16-cell chunk,
				// bits 2 and 3 that the point lies between cells. For LX = 15.3 and LY = 4.0 the X
				// cells are 15 and 16, in chunks 0 and 1, so Flags = 1 + 4 = 5. The shift rounds
				// down, which puts cell -1 in chunk -1.
				const int32 Flags = ((FX >> 4) != (CX >> 4)) + 2 * ((FY >> 4) != (CY >> 4)) + 4 * (FX != CX) + 8 * (FY != CY);
				OutFlags[P] = uint8(Flags);
				// Built from the absolute X and Y, unlike the packed P. Unsigned arithmetic wraps
				// on overflow, where signed would be undefined.
				OutIndices[P] = int32(uint32(X) + uint32(Y) * uint32(Q.StrideY));
				OutAlphaX[P] = float(LX - FX);
				OutAlphaY[P] = float(LY - FY);
				OutX[P] = FX;
				OutY[P] = FY;
				for (int32 K = 0; K < 4; K++)
				{
					// K's bits mean one chunk further on X and on Y; K passes only if its set bits
					// are also set in Flags. Flags = 5 lets 0 and 1 through, for two pointers. A
					// point adds one, two or four, so finding its first pointer takes the flags of
					// the points before it.
					if ((K & ~Flags & 3) == 0)
					{
						OutChunks[N++] = Cache.Resolve({(FX >> 4) + (K & 1), (FY >> 4) + (K >> 1)}, Find);
					}
				}
			}
		}
		*OutNumChunks = N;
	}

	void ScalarVolumeIterator(const FVoxelVolumeBulkQuery& Q, const FVoxelVolumeTransform& T, const double LocalOffset, const void* Tree, uint8* OutFlags,
		int32* OutIndices, float* OutAlphaX, float* OutAlphaY, float* OutAlphaZ, int32* OutX, int32* OutY, int32* OutZ, const void** OutChunks, int32* OutNumChunks)
	{
		TScalarCache<3> Cache;
		auto Find = [Tree](const int32 (&Key)[3])
		{
			return FVoxelVolumeChunkTree::FindChunk(static_cast<const FVoxelVolumeChunkTree*>(Tree), Key[0], Key[1], Key[2]);
		};
		const double QX = T.Rotation.X;
		const double QY = T.Rotation.Y;
		const double QZ = T.Rotation.Z;
		const double QW = T.Rotation.W;
		float* Alphas[3] = {OutAlphaX, OutAlphaY, OutAlphaZ};
		int32* Cells[3] = {OutX, OutY, OutZ};
		int32 P = 0;
		int32 N = 0;
		for (int32 Z = Q.Indices.MinZ; Z < Q.Indices.MaxZ; Z++)
		{
			for (int32 Y = Q.Indices.MinY; Y < Q.Indices.MaxY; Y++)
			{
				for (int32 X = Q.Indices.MinX; X < Q.Indices.MaxX; X++, P++)
				{
					const double DX = (Q.Start.X + double(Q.Step) * X) - T.Translation.X;
					const double DY = (Q.Start.Y + double(Q.Step) * Y) - T.Translation.Y;
					const double DZ = (Q.Start.Z + double(Q.Step) * Z) - T.Translation.Z;
					// Rotates by the inverse quaternion without building a matrix: T is twice the
					// cross product of the negated vector part with D, and the result is D + W * T
					// plus the cross product of that negated part with T. This holds only for a
					// unit quaternion.
					const double TX = 2.0 * (QZ * DY - QY * DZ);
					const double TY = 2.0 * (QX * DZ - QZ * DX);
					const double TZ = 2.0 * (QY * DX - QX * DY);
					const double Local[3] = {((DX + QW * TX) + (QZ * TY - QY * TZ)) / double(T.Scale.X) + LocalOffset,
						((DY + QW * TY) + (QX * TZ - QZ * TX)) / double(T.Scale.Y) + LocalOffset, ((DZ + QW * TZ) + (QY * TX - QX * TY)) / double(T.Scale.Z) + LocalOffset};
					int32 Flags = 0;
					int32 Key[3];
					for (int32 Axis = 0; Axis < 3; Axis++)
					{
						const int32 F = ScalarFloor(Local[Axis]);
						const int32 C = ScalarCeil(Local[Axis]);
						// Bits 0 to 2 mark a chunk change per axis, with 8-cell chunks here, and
						// bits 3 to 5 a point between cells. A local Y of 7.5 has cells 7 and 8,
						// giving 2 | 16 = 18.
						Flags |= ((F >> 3) != (C >> 3) ? 1 << Axis : 0) | (F != C ? 8 << Axis : 0);
						Alphas[Axis][P] = float(Local[Axis] - F);
						Cells[Axis][P] = F;
						Key[Axis] = F >> 3;
					}
					OutFlags[P] = uint8(Flags);
					OutIndices[P] = int32(uint32(X) + uint32(Y) * uint32(Q.StrideY) + uint32(Z) * uint32(Q.StrideZ));
					for (int32 K = 0; K < 8; K++)
					{
						// Same subset test as in the height loop, over three axes: one, two, four
						// or eight pointers per point, X varying fastest.
						if ((K & ~Flags & 7) == 0)
						{
							OutChunks[N++] = Cache.Resolve({Key[0] + (K & 1), Key[1] + ((K >> 1) & 1), Key[2] + ((K >> 2) & 1)}, Find);
						}
					}
				}
			}
		}
		*OutNumChunks = N;
	}

	template <typename FunctionType>
	void HeightIterator(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		// Only its address matters: it is stored for each chunk, and the scalar loop never reads
		// through it.
		static int32 Samples;
		FVoxelHeightChunkTree Tree;
		// Chunks -8 to 7 cover cells -128 to 127. The transformed box has to stay inside for each
		// lookup to find a chunk; local X runs from about -12 to 46.
		for (int32 KY = -8; KY < 8; KY++)
		{
			for (int32 KX = -8; KX < 8; KX++)
			{
				Tree.SetChunk(KX, KY, &Samples);
			}
		}
		FVoxelHeightBulkQuery Query{};
		Query.Indices = {0, 0, BoxSize, BoxSize};
		Query.Step = 1.0f;
		Query.StrideY = BoxSize;
		FVoxelHeightTransform Transform{};
		Transform.ScaleX = 0.7f;
		Transform.ScaleY = 1.3f;
		// Both values must come from the same angle, or the rotation would also scale.
		Transform.RotationCos = std::cos(0.4f);
		Transform.RotationSin = std::sin(0.4f);
		Transform.TranslationX = 10.25;
		Transform.TranslationY = -3.5;
		FIteratorArrays Out(BoxSize * BoxSize);
		int32 NumChunks = 0;
		for (auto _ : State)
		{
			Function(Query, Transform, -0.5, &Tree, Out.Flags.data(), Out.Indices.data(), Out.Alpha[0].data(), Out.Alpha[1].data(), Out.Cell[0].data(),
				Out.Cell[1].data(), Out.Chunks.data(), &NumChunks);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * BoxSize * BoxSize);
		// What the lookup cache leaves to the tree: the same for every 8-slot variant and the scalar loop.
		State.counters["lookups_per_point"] = double(Tree.GetNumLookups()) / double(State.iterations() * BoxSize * BoxSize);
	}

	template <typename FunctionType>
	void VolumeIterator(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		static int32 Samples;
		FVoxelVolumeChunkTree Tree;
		// With 8-cell chunks this covers cells -64 to 63 on each axis, enough for the whole
		// transformed box.
		for (int32 KZ = -8; KZ < 8; KZ++)
		{
			for (int32 KY = -8; KY < 8; KY++)
			{
				for (int32 KX = -8; KX < 8; KX++)
				{
					Tree.SetChunk(KX, KY, KZ, &Samples);
				}
			}
		}
		FVoxelVolumeBulkQuery Query{};
		Query.Indices = {0, 0, 0, BoxSize, BoxSize, BoxSize};
		Query.Step = 1.0f;
		Query.StrideY = BoxSize;
		Query.StrideZ = BoxSize * BoxSize;
		FVoxelVolumeTransform Transform{};
		Transform.Scale = {0.7f, 1.3f, 0.9f};
		// A quaternion takes half the angle, so this turns by 0.4 radians. The axis (0.6, 0.8, 0)
		// has length 1, which keeps the quaternion unit length.
		const float Half = 0.2f;
		Transform.Rotation = {std::sin(Half) * 0.6f, std::sin(Half) * 0.8f, 0.0f, std::cos(Half)};
		Transform.Translation = {10.25, -3.5, 7.0};
		FIteratorArrays Out(BoxSize * BoxSize * BoxSize);
		int32 NumChunks = 0;
		for (auto _ : State)
		{
			Function(Query, Transform, -0.5, &Tree, Out.Flags.data(), Out.Indices.data(), Out.Alpha[0].data(), Out.Alpha[1].data(), Out.Alpha[2].data(),
				Out.Cell[0].data(), Out.Cell[1].data(), Out.Cell[2].data(), Out.Chunks.data(), &NumChunks);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * BoxSize * BoxSize * BoxSize);
		State.counters["lookups_per_point"] = double(Tree.GetNumLookups()) / double(State.iterations() * BoxSize * BoxSize * BoxSize);
	}
}

// Argument 0: coherent positions, 1: random positions.
#define VOXEL_TEXTURE_POSITIONS Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)
// Each line gives the driver, the kernel name, the scalar reference and the options chained to the
// registration. The iterators pass only a time unit, because their drivers read no argument.
VOXEL_KERNEL_VARIANT_BENCHMARKS(SampleBilinear_uint8, VoxelTextureFunctionLibrary_SampleBilinear_uint8, ScalarBilinearU8, VOXEL_TEXTURE_POSITIONS)
VOXEL_KERNEL_VARIANT_BENCHMARKS(SampleBicubic_uint8, VoxelTextureFunctionLibrary_SampleBicubic_uint8, ScalarBicubic<uint8>, VOXEL_TEXTURE_POSITIONS)
VOXEL_KERNEL_VARIANT_BENCHMARKS(SampleBicubic_float, VoxelTextureFunctionLibrary_SampleBicubic_float, ScalarBicubic<float>, VOXEL_TEXTURE_POSITIONS)
VOXEL_KERNEL_VARIANT_BENCHMARKS(SampleBicubic_Color, VoxelTextureFunctionLibrary_SampleBicubic_Color, ScalarBicubicColor, VOXEL_TEXTURE_POSITIONS)
VOXEL_KERNEL_VARIANT_BENCHMARKS(HeightIterator, VoxelHeightChunkTreeIterator_CreateIterator_Bulk, ScalarHeightIterator, Unit(benchmark::kMicrosecond))
VOXEL_KERNEL_VARIANT_BENCHMARKS(VolumeIterator, VoxelVolumeChunkTreeIterator_CreateIterator_Bulk, ScalarVolumeIterator, Unit(benchmark::kMicrosecond))

BENCHMARK_MAIN();
