/*
 * Times five world kernels by passing each implementation as a function pointer to a templated
 * runner. The runner leaves early when the machine lacks the level the function needs, builds its
 * input outside the timed loop and then calls the function once per iteration. The Scalar
 * functions take the same parameters as the kernels they stand beside, so the macros at the end
 * can register them with the same runners. Inputs come from constants and fixed seeds, which gives
 * the variants of a kernel equal data. The heightmap runner differs from the others in that its
 * output is also an input of the next iteration.
 */
#include "Kernels/VoxelHeightLayerKernels.h"
#include "Kernels/VoxelHeightmapStampKernels.h"
#include "VoxelKernelBenchmarkUtilities.h"
#include "Kernels/VoxelShapeFunctionLibraryKernels.h"
#include "Kernels/VoxelSplineStampKernels.h"
#include "Kernels/VoxelStampUtilitiesKernels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

// World kernels: each variant, the entry point, a plain scalar loop built with baseline flags and, for the
// streaming kernels, a loop that only reads as many bytes as the kernel moves (its memory bound).
// Streaming kernels report bytes per second (read + written); the others items per second.

using namespace VoxelKernels;

namespace
{
	using namespace KavriBenchmarks;

	// ---- Scalar references: one element at a time, as the kernels' rules say.

	void ScalarBulkVolume(const FVoxelVolumeBulkQuery& Q, const FVoxelVolumeTransform& T, double* OutX, double* OutY, double* OutZ)
	{
		const FIntBox3 B = Q.Indices;
		const double QX = T.Rotation.X;
		const double QY = T.Rotation.Y;
		const double QZ = T.Rotation.Z;
		const double QW = T.Rotation.W;
		// E counts outputs from 0 with X fastest, whatever the box's minimum is, so the three
		// arrays are dense and need one entry per point of the box. The maxima are exclusive.
		int64 E = 0;
		for (int32 Z = B.MinZ; Z < B.MaxZ; Z++)
		{
			for (int32 Y = B.MinY; Y < B.MaxY; Y++)
			{
				for (int32 X = B.MinX; X < B.MaxX; X++, E++)
				{
					// The transform is undone in reverse order: translation here, then rotation,
					// then scale. With a step of 0.5, a start of 1 and a translation of 100, index
					// 4 gives 2 + 1 - 100 = -97.
					const double PX = double(X) * Q.Step + Q.Start.X - T.Translation.X;
					const double PY = double(Y) * Q.Step + Q.Start.Y - T.Translation.Y;
					const double PZ = double(Z) * Q.Step + Q.Start.Z - T.Translation.Z;
					// This is twice the cross product of the point and the quaternion's vector
					// part. Together with the second cross product below it rotates by the inverse
					// quaternion without building a matrix. It holds for unit quaternions only, as
					// nothing is normalised here.
					const double TX = 2.0 * (PY * QZ - PZ * QY);
					const double TY = 2.0 * (PZ * QX - PX * QZ);
					const double TZ = 2.0 * (PX * QY - PY * QX);
					OutX[E] = (PX + QW * TX + (TY * QZ - TZ * QY)) / double(T.Scale.X);
					OutY[E] = (PY + QW * TY + (TZ * QX - TX * QZ)) / double(T.Scale.Y);
					OutZ[E] = (PZ + QW * TZ + (TX * QY - TY * QX)) / double(T.Scale.Z);
				}
			}
		}
	}

	void ScalarHeightToVolume(const FVoxelVolumeBulkQuery& Q, const float* Heights, const float MaxDistance)
	{
		const FIntBox3 B = Q.Indices;
		const int32 SizeX = B.MaxX - B.MinX;
		for (int32 Y = B.MinY; Y < B.MaxY; Y++)
		{
			for (int32 X = B.MinX; X < B.MaxX; X++)
			{
				// Heights has one entry per column counted from the box's minimum, while Distances
				// below is indexed with the absolute X, Y and Z and the query's strides.
				const float H = Heights[(Y - B.MinY) * SizeX + (X - B.MinX)];
				uint32 Bits;
				std::memcpy(&Bits, &H, 4);
				// A column without a height is marked by all bits set. That pattern is a NaN,
				// which compares unequal to everything as a float, so the bits are compared. Such
				// a column leaves its distances untouched.
				if (Bits == 0xFFFFFFFFu)
				{
					continue;
				}
				// Subtracting in double lets a large height and a large start cancel before the
				// result is rounded to float.
				const float Relative = float(double(H) - Q.Start.Z);
				for (int32 Z = B.MinZ; Z < B.MaxZ; Z++)
				{
					const float D = float(Z) * Q.Step - Relative;
					float& Out = Q.Distances[X + Y * Q.StrideY + Z * Q.StrideZ];
					// The limit is exclusive. With a start of -4, a step of 0.5 and a limit of 6,
					// a height of 8 gives -6 at Z = 12, which becomes void, and -5.5 at Z = 13,
					// which is stored. A NaN fails the test as well and becomes void.
					if (std::fabs(D) < MaxDistance)
					{
						Out = D;
					}
					else
					{
						const uint32 Void = 0xFFFFFFFFu;
						std::memcpy(&Out, &Void, 4);
					}
				}
			}
		}
	}

	void ScalarMakeSphere(const FVoxelDoubleVectorBuffer& P, const FVoxelDoubleBuffer& R, float* Distances, const int32 Num)
	{
		// A constant buffer is read at index 0 only, as it may hold a single value; the runner
		// passes the radius that way.
		const auto Value = [](const FVoxelDoubleBuffer& Buffer, const int32 Index) { return Buffer.bIsConstant ? Buffer.Data[0] : Buffer.Data[Index]; };
		for (int32 Index = 0; Index < Num; Index++)
		{
			const double X = Value(P.X, Index);
			const double Y = Value(P.Y, Index);
			const double Z = Value(P.Z, Index);
			// The result is negative inside the sphere and is narrowed to float only after the
			// subtraction. The brackets fix the order of the additions, which affects rounding.
			Distances[Index] = float(std::sqrt((X * X + Y * Y) + Z * Z) - Value(R, Index));
		}
	}

	// ---- A read of Bytes bytes, the bound of a kernel that moves that many.

	void MemoryRead(benchmark::State& State)
	{
		// The registered sizes are outputs times the bytes moved for each: 24 for three doubles,
		// 28 with a float added, and 4 x 17 / 16 for a distance plus a sixteenth of a column's
		// height.
		ReadBytes(State, State.range(0));
	}

	// ---- Runners.

	FVoxelVolumeTransform VolumeTransform()
	{
		FVoxelVolumeTransform T{};
		T.Scale = {1.5f, 0.5f, 2.0f};
		// This is (1, 2, 3, 4) divided by the root of 30, a unit quaternion, as the scalar
		// rotation requires. MaxScale below has to follow the largest Scale component by hand.
		T.Rotation = {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};
		T.Translation = {100.0, -20.0, 5.0};
		T.MaxScale = 2.0f;
		return T;
	}

	// Num outputs as a grid 256 wide (X), up to 64 deep (Y), then layers.
	FIntBox3 GridOf(const int64 Num)
	{
		// 4096 outputs become 256 x 16 x 1 and 2^24 become 256 x 64 x 1024. Num must be at least
		// 256, or SizeY is 0 and the next line divides by it, and it must divide evenly for the
		// box to hold exactly Num points.
		const int32 SizeY = int32(std::min<int64>(Num / 256, 64));
		return {0, 0, 0, 256, SizeY, int32(Num / (256 * SizeY))};
	}

	template <typename FunctionType>
	void ComputePositionsBulkVolume(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		// Leaving here also avoids allocating the outputs, about 400 MB for 2^24 points.
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int64 Num = State.range(0);
		std::vector<double> X(static_cast<size_t>(Num));
		std::vector<double> Y(static_cast<size_t>(Num));
		std::vector<double> Z(static_cast<size_t>(Num));
		// The distance pointer and strides stay empty because the results go to the three position
		// arrays.
		const FVoxelVolumeBulkQuery Query{GridOf(Num), {1.0, 2.0, 3.0}, 0.5f, nullptr, 0, 0};
		const FVoxelVolumeTransform Transform = VolumeTransform();
		for (auto _ : State)
		{
			Function(Query, Transform, X.data(), Y.data(), Z.data());
			benchmark::ClobberMemory();
		}
		State.SetBytesProcessed(State.iterations() * Num * 24);
	}

	// 16 distances per column over a grid 256 wide; every tenth column has no height.
	template <typename FunctionType>
	void HeightToVolumeDense(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int64 Num = State.range(0);
		// Num has to be a multiple of 4096 for the grid to match the arrays: 4096 distances are
		// 256 columns in one row, 16 layers high.
		const int32 NumColumns = int32(Num / 16);
		const int32 SizeY = NumColumns / 256;
		std::vector<double> Random = RandomValues(NumColumns, 5, -8.0, 8.0);
		std::vector<float> Heights(static_cast<size_t>(NumColumns));
		for (int32 Index = 0; Index < NumColumns; Index++)
		{
			Heights[size_t(Index)] = float(Random[size_t(Index)]);
			if (Index % 10 == 0)
			{
				const uint32 Void = 0xFFFFFFFFu;
				std::memcpy(&Heights[size_t(Index)], &Void, 4);
			}
		}
		std::vector<float> Distances(static_cast<size_t>(Num));
		// The layers run from -4 to 3.5 and the heights from -8 to 8, so with the limit of 6
		// passed below, both stored and void distances occur.
		const FVoxelVolumeBulkQuery Query{{0, 0, 0, 256, SizeY, 16}, {0.0, 0.0, -4.0}, 0.5f, Distances.data(), 256, 256 * SizeY};
		for (auto _ : State)
		{
			Function(Query, Heights.data(), 6.0f);
			benchmark::ClobberMemory();
		}
		// One float is read per column and one counted as written per distance, including those of
		// skipped columns. For 4096 distances this is 1024 + 16384 = 17408 bytes, the size of the
		// matching read loop.
		State.SetBytesProcessed(State.iterations() * (int64(NumColumns) * 4 + Num * 4));
	}

	template <typename FunctionType>
	void MakeSphere(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int64 Num = State.range(0);
		const std::vector<double> X = RandomValues(Num, 1, -1000.0, 1000.0);
		const std::vector<double> Y = RandomValues(Num, 2, -1000.0, 1000.0);
		const std::vector<double> Z = RandomValues(Num, 3, -1000.0, 1000.0);
		const double Radius = 500.0;
		std::vector<float> Distances(static_cast<size_t>(Num));
		const FVoxelDoubleVectorBuffer Position{{false, X.data()}, {false, Y.data()}, {false, Z.data()}};
		for (auto _ : State)
		{
			// The buffer points at the local Radius, which therefore has to outlive the loop.
			Function(Position, {true, &Radius}, Distances.data(), int32(Num));
			benchmark::ClobberMemory();
		}
		State.SetBytesProcessed(State.iterations() * Num * (24 + 4));
	}

	// ---- Heightmap: a 512 x 512 16-bit map under a rotated stamp, bicubic, blended by Max over a 64 x 64 grid.

	struct FHeightmapSetup
	{
		std::vector<uint16> Texels;
		std::vector<float> Heights;
		FVoxelHeightTransform Transform{};

		FHeightmapSetup()
			: Texels(512 * 512)
			, Heights(64 * 64, 0.0f)
		{
			// The generator's raw output is fixed by the standard, so the texels are the same with
			// every standard library.
			std::mt19937 Random(7);
			for (uint16& Texel : Texels)
			{
				Texel = uint16(Random() % 65536);
			}
			Transform.ScaleX = Transform.ScaleY = Transform.ScaleZ = 1.0f;
			// The squares of 0.8 and 0.6 add up to 1, so the rotation does not scale. The height
			// limits below are the ends of the float range, so the clamp leaves finite heights
			// alone.
			Transform.RotationCos = 0.8f;
			Transform.RotationSin = 0.6f;
			Transform.SlopeX = 0.01f;
			Transform.MinHeight = -3.4028235e38f;
			Transform.MaxHeight = 3.4028235e38f;
		}
	};

	// The unnamed parameters are there to match the kernel's signature and are ignored: this loop
	// does one case, the smooth maximum that the runner asks for.
	void ScalarApplyHeightmap(const FVoxelHeightBulkQuery& Q, const FVoxelHeightTransform& T, const EVoxelHeightBlendMode, const bool,
		const float Smoothness, const bool, const float HeightScale, const float HeightOffset, const float ScaleXY, const int32 SizeX,
		const int32 SizeY, const uint16* Pixels)
	{
		const float InvScale = 1.0f / ScaleXY;
		// These are Catmull-Rom weights for the texels at -1, 0, 1 and 2 around the sample. They
		// add up to 1: F = 0 gives 0, 1, 0, 0 and F = 0.5 gives -0.0625, 0.5625, 0.5625, -0.0625.
		const auto Weights = [](const float F, float* W)
		{
			W[0] = ((-0.5f * F + 1.0f) * F - 0.5f) * F;
			W[1] = ((1.5f * F - 2.5f) * F) * F + 1.0f;
			W[2] = ((-1.5f * F + 2.0f) * F + 0.5f) * F;
			W[3] = ((0.5f * F - 0.5f) * F) * F;
		};
		for (int32 Y = Q.Indices.MinY; Y < Q.Indices.MaxY; Y++)
		{
			const float PY = float(double(Q.Step) * double(Y) + Q.Start.Y - T.TranslationY);
			for (int32 X = Q.Indices.MinX; X < Q.Indices.MaxX; X++)
			{
				const float PX = float(double(Q.Step) * double(X) + Q.Start.X - T.TranslationX);
				const float LX = (T.RotationCos * PX + T.RotationSin * PY) / T.ScaleX;
				const float LY = (T.RotationCos * PY - T.RotationSin * PX) / T.ScaleY;
				// The map is centred on the stamp, so a local position of 0 falls on texel 256 of
				// 512.
				const float U = LX * InvScale + float(SizeX) * 0.5f;
				const float V = LY * InvScale + float(SizeY) * 0.5f;
				// The four taps reach from one texel before to two after the floor, so U must be
				// at least 1 and below SizeX - 2 to stay in the row. Written as a negation, the
				// test also rejects NaN before the conversion to int. A rejected point keeps its
				// height.
				if (!(U >= 1.0f && V >= 1.0f && U < float(SizeX - 2) && V < float(SizeY - 2)))
				{
					continue;
				}
				const int32 X0 = int32(std::floor(U));
				const int32 Y0 = int32(std::floor(V));
				float WX[4];
				float WY[4];
				Weights(U - std::floor(U), WX);
				Weights(V - std::floor(V), WY);
				float S = 0.0f;
				for (int32 C = 0; C < 4; C++)
				{
					float Column = 0.0f;
					for (int32 R = 0; R < 4; R++)
					{
						Column += float(Pixels[(Y0 - 1 + R) * SizeX + X0 - 1 + C]) * WY[R];
					}
					S += Column * WX[C];
				}
				const float H = ((LX * T.SlopeX + LY * T.SlopeY) + (S * HeightScale + HeightOffset)) * T.ScaleZ + T.TranslationZ;
				float& Prev = Q.Heights[X + Y * Q.StrideY];
				const float D = H - Prev;
				// Without smoothness the blend becomes a hard choice of A = 0 or 1, which also
				// avoids a division by zero.
				const float Q2 = Smoothness != 0.0f ? D / Smoothness : (D < 0.0f ? -1.0f : 1.0f);
				const float A = std::fmin(std::fmax(Q2 * 0.5f + 0.5f, 0.0f), 1.0f);
				// The last term lifts the result where the two heights are close. With a
				// smoothness of 2, H = 1 and Prev = 0 give A = 0.75 and M = 0.75 + 0.375 = 1.125;
				// from a difference of 2 on, the higher one is returned unchanged.
				const float M = (H * A + Prev * (1.0f - A)) + (A * Smoothness) * (1.0f - A);
				const float C = std::fmin(std::fmax(M, T.MinHeight), T.MaxHeight);
				// Taking the larger value again keeps the clamp from lowering a height that is
				// already stored.
				Prev = Prev > C ? Prev : C;
			}
		}
	}

	template <typename FunctionType>
	void ApplyHeightmapU16(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		// Each run starts from zero heights, but its iterations blend into the same array. Which
		// points are skipped depends on position alone, so the amount of work stays the same.
		FHeightmapSetup Setup;
		const FVoxelHeightBulkQuery Query{{0, 0, 64, 64}, {-3000.0, -3000.0}, 100.0f, Setup.Heights.data(), 64};
		for (auto _ : State)
		{
			Function(Query, Setup.Transform, EVoxelHeightBlendMode::Max, false, 2.0f, true, 1.0f, 0.0f, 12.0f, 512, 512, Setup.Texels.data());
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * 64 * 64);
	}

	// ---- Splines: 16 curve segments around a loop, 4096 positions around it.

	std::vector<FSegment> LoopSegments()
	{
		std::vector<FSegment> Segments(16);
		for (int32 Index = 0; Index < 16; Index++)
		{
			// The angle is a sixteenth of a full turn. The tangents' length of 392.7 is that angle
			// times the radius of 1000, the length of the arc, which keeps each cubic close to the
			// circle.
			const float A0 = float(Index) * 0.39269908f;
			const float A1 = float(Index + 1) * 0.39269908f;
			FSegment& S = Segments[size_t(Index)];
			S.StartKey = float(Index);
			S.EndKey = float(Index + 1);
			S.StartPosition = {1000.0f * std::cos(A0), 1000.0f * std::sin(A0), 50.0f * float(Index % 3)};
			S.EndPosition = {1000.0f * std::cos(A1), 1000.0f * std::sin(A1), 50.0f * float((Index + 1) % 3)};
			S.StartTangent = {-392.7f * std::sin(A0), 392.7f * std::cos(A0), 10.0f};
			S.EndTangent = {-392.7f * std::sin(A1), 392.7f * std::cos(A1), -10.0f};
			S.Type = 2;
		}
		return Segments;
	}

	// Each point is tested against every segment: four coarse searches, then a refinement of the
	// best one. The output is a key, the segment's StartKey plus the position within it, so 0.25
	// along segment 3 gives 3.25. Type is not read; every segment is treated as a cubic Hermite
	// curve.
	void ScalarFindNearest3D(float* Out, const float* X, const float* Y, const float* Z, const int32 Num, const FSegment* Segments, const int32 NumSegments)
	{
		struct FV
		{
			float X, Y, Z;
		};
		const auto Dot = [](const FV A, const FV B) { return (A.X * B.X + A.Y * B.Y) + A.Z * B.Z; };
		const auto Sub = [](const FV A, const FV B) { return FV{A.X - B.X, A.Y - B.Y, A.Z - B.Z}; };
		const auto From = [](const float3 V) { return FV{V.X, V.Y, V.Z}; };
		for (int32 I = 0; I < Num; I++)
		{
			const FV Q{X[I], Y[I], Z[I]};
			float BestKey = 0.0f;
			float BestDistance = 0.0f;
			for (int32 SegmentIndex = 0; SegmentIndex < NumSegments; SegmentIndex++)
			{
				const FSegment& Seg = Segments[SegmentIndex];
				const FV S = From(Seg.StartPosition);
				const FV E = From(Seg.EndPosition);
				const FV T0 = From(Seg.StartTangent);
				const FV T1 = From(Seg.EndTangent);
				// A, B and the start tangent are the coefficients of the curve's derivative, A T^2
				// + B T + T0, worked out once per segment because every step evaluates it.
				const FV A{6 * S.X + 3 * T0.X + 3 * T1.X - 6 * E.X, 6 * S.Y + 3 * T0.Y + 3 * T1.Y - 6 * E.Y, 6 * S.Z + 3 * T0.Z + 3 * T1.Z - 6 * E.Z};
				const FV B{-6 * S.X - 4 * T0.X - 2 * T1.X + 6 * E.X, -6 * S.Y - 4 * T0.Y - 2 * T1.Y + 6 * E.Y, -6 * S.Z - 4 * T0.Z - 2 * T1.Z + 6 * E.Z};
				const auto P = [&](const float T)
				{
					const float T2 = T * T;
					const float T3 = T * T2;
					const float H00 = 2 * T3 - 3 * T2 + 1;
					const float H10 = T3 - 2 * T2 + T;
					const float H01 = 3 * T2 - 2 * T3;
					const float H11 = T3 - T2;
					return FV{H00 * S.X + H10 * T0.X + H01 * E.X + H11 * T1.X, H00 * S.Y + H10 * T0.Y + H01 * E.Y + H11 * T1.Y,
						H00 * S.Z + H10 * T0.Z + H01 * E.Z + H11 * T1.Z};
				};
				// The step projects the remaining offset onto the tangent and divides by its
				// squared length: a point 50 ahead along a tangent of 200 gives 0.25. A zero
				// tangent gives NaN, which the callers turn into no movement.
				const auto Step = [&](const FV Pt, const float T)
				{
					const FV D{A.X * T * T + B.X * T + T0.X, A.Y * T * T + B.Y * T + T0.Y, A.Z * T * T + B.Z * T + T0.Z};
					return Dot(Sub(Q, Pt), D) / Dot(D, D);
				};
				// The distance along a cubic can have several local minima, so four searches start
				// a third apart, each confined to the thirds next to its start.
				const float Starts[4] = {0.0f, 0.33333334f, 0.6666667f, 1.0f};
				const float Lowers[4] = {0.0f, 0.0f, 0.33333334f, 0.6666666f};
				const float Uppers[4] = {0.33333334f, 0.6666667f, 1.0f, 1.0f};
				float BT = 0;
				float BD = 0;
				float BS = 0;
				for (int32 Search = 0; Search < 4; Search++)
				{
					float T = Starts[Search];
					FV Pt = P(T);
					float St = Step(Pt, T);
					for (int32 Pass = 0; Pass < 19; Pass++)
					{
						const float Next = std::isnan(St) ? T : std::fmin(std::fmax(T + St, Lowers[Search]), Uppers[Search]);
						// Stopping here leaves T unmoved and the small step still in St, from
						// where it is handed to the refinement through BS.
						if (std::fabs(T - Next) <= 0.01f)
						{
							break;
						}
						T = Next;
						Pt = P(T);
						St = Step(Pt, T);
					}
					const float D = Dot(Sub(Q, Pt), Sub(Q, Pt));
					if (Search == 0 || D < BD)
					{
						BT = T;
						BD = D;
						BS = St;
					}
				}
				// The refinement starts by taking the step left over from the coarse search, and
				// may now move along the whole segment. The negated test lets a NaN step in too,
				// which then starts from BT unchanged.
				if (!(std::fabs(BS) <= 1e-6f))
				{
					float T = std::isnan(BS) ? BT : std::fmin(std::fmax(BT + BS, 0.0f), 1.0f);
					FV Pt = P(T);
					float St = Step(Pt, T);
					for (int32 Pass = 0; Pass < 19; Pass++)
					{
						const float Next = std::isnan(St) ? T : std::fmin(std::fmax(T + St, 0.0f), 1.0f);
						if (std::fabs(T - Next) <= 1e-5f)
						{
							break;
						}
						T = Next;
						Pt = P(T);
						St = Step(Pt, T);
					}
					BT = T;
					BD = Dot(Sub(Q, Pt), Sub(Q, Pt));
				}
				// On a tie the earlier segment stays. At a joint the key is the same either way: 3
				// + 1 or 4 + 0.
				if (SegmentIndex == 0 || BD < BestDistance)
				{
					BestKey = Seg.StartKey + BT;
					BestDistance = BD;
				}
			}
			Out[I] = BestKey;
		}
	}

	template <typename FunctionType>
	void FindNearest3D(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const int32 Num = int32(State.range(0));
		const std::vector<FSegment> Segments = LoopSegments();
		std::vector<float> X(static_cast<size_t>(Num));
		std::vector<float> Y(static_cast<size_t>(Num));
		std::vector<float> Z(static_cast<size_t>(Num));
		std::mt19937 Random(11);
		std::uniform_real_distribution<float> Angle(0.0f, 6.2831853f);
		std::uniform_real_distribution<float> Radius(700.0f, 1300.0f);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Points lie 700 to 1300 from the axis of a loop of radius 1000, and the second use of
			// Radius gives heights from -300 to 300. The order of the draws decides the data.
			const float A = Angle(Random);
			const float R = Radius(Random);
			X[size_t(Index)] = R * std::cos(A);
			Y[size_t(Index)] = R * std::sin(A);
			Z[size_t(Index)] = Radius(Random) - 1000.0f;
		}
		std::vector<float> Out(static_cast<size_t>(Num));
		for (auto _ : State)
		{
			// The count of 16 has to match the number of segments LoopSegments returns.
			Function(Out.data(), X.data(), Y.data(), Z.data(), Num, Segments.data(), 16);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}
}

// Streaming kernels at 4096 and 2^24 outputs; the read loops at the bytes each kernel moves there.
#define VOXEL_STREAMING_SIZES Arg(4096)->Arg(1 << 24)->Unit(benchmark::kMicrosecond)
VOXEL_KERNEL_VARIANT_BENCHMARKS(ComputePositionsBulkVolume, VoxelStampUtilities_ComputePositions_BulkVolume, ScalarBulkVolume, VOXEL_STREAMING_SIZES)
VOXEL_KERNEL_VARIANT_BENCHMARKS(HeightToVolumeDense, VoxelHeightLayer_HeightToVolume_Dense, ScalarHeightToVolume, VOXEL_STREAMING_SIZES)
VOXEL_KERNEL_VARIANT_BENCHMARKS(MakeSphere, VoxelShapeFunctionLibrary_MakeSphere, ScalarMakeSphere, VOXEL_STREAMING_SIZES)
BENCHMARK(MemoryRead)->Arg(int64(4096) * 24)->Arg(int64(1 << 24) * 24)->Arg(int64(4096) * 4 * 17 / 16)->Arg(int64(1 << 24) * 4 * 17 / 16)
	->Arg(int64(4096) * 28)->Arg(int64(1 << 24) * 28)->Unit(benchmark::kMicrosecond);

// No size is given here because this runner's 64 x 64 grid is fixed and it does not read
// State.range, unlike the spline runner below.
VOXEL_KERNEL_VARIANT_BENCHMARKS(ApplyHeightmapU16, VoxelHeightmapStamp_ApplyHeightmap_uint16, ScalarApplyHeightmap, Unit(benchmark::kMicrosecond))
VOXEL_KERNEL_VARIANT_BENCHMARKS(FindNearest3D, VoxelSplineStamp_FindNearest3D, ScalarFindNearest3D, Arg(4096)->Unit(benchmark::kMicrosecond))

BENCHMARK_MAIN();
