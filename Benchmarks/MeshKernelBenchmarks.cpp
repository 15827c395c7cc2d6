/*
 * Measures volume kernels on one synthetic mesh, a noisy sphere that GetMesh builds on first use
 * and that runners and scalar functions share. Each runner takes a kernel pointer, leaves early if
 * the variant is to be skipped, prepares its inputs outside the timed loop and calls the pointer
 * once per iteration. The scalar functions have parameter lists that fit the same runners, but
 * take the grid size and distances from GetMesh, so their results hold only for arguments
 * describing that mesh. In them a point becomes grid coordinates, is clamped to a cell,
 * interpolated, then blended or written out.
 */
#include "Kernels/VoxelCpuFeatures.h"
#include "VoxelKernelBenchmarkUtilities.h"
#include "Kernels/VoxelMeshStampKernels.h"
#include "Kernels/VoxelNode_SampleVoxelStaticMeshKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

// Mesh stamp and static-mesh sampling kernels: each variant, the entry point, and a plain scalar loop
// (baseline flags) of the same computation, in items (samples or points) per second.

using namespace VoxelKernels;

namespace
{
	using KavriBenchmarks::SkipUnsupported;

	// The scalar code builds its strides from this constant rather than from the size argument: 1
	// along X, 64 along Y, 4096 along Z.
	constexpr int32 MeshSize = 64;

	// A sphere of radius 20 voxels around voxel (32, 32, 32). Distances are stored in voxels, so
	// users multiply a sample by the voxel size.
	struct FMesh
	{
		int3 Size{MeshSize, MeshSize, MeshSize};
		float VoxelSize = 4.0f;
		// Subtracted from a position in voxels, so local position 0 lands on voxel 32, the
		// sphere's centre.
		float3 Origin{-32.0f, -32.0f, -32.0f};
		std::vector<float> Distances;
		std::vector<int32> Indices;
		std::vector<FVoxelOctahedron> Normals;

		FMesh()
		{
			// The fixed seed gives every variant and every run the same mesh.
			std::mt19937 Random(5);
			std::uniform_real_distribution<float> Jitter(-0.5f, 0.5f);
			std::uniform_int_distribution<int32> Byte(0, 255);
			const int32 Num = MeshSize * MeshSize * MeshSize;
			Distances.resize(size_t(Num));
			Indices.resize(size_t(Num));
			for (int32 I = 0; I < Num; I++)
			{
				// X runs fastest, then Y, then Z: I = 4161 is 1 + 64 + 4096, voxel (1, 1, 1),
				// which is -31 from the centre on each axis.
				const float X = float(I % MeshSize) - 32.0f;
				const float Y = float((I / MeshSize) % MeshSize) - 32.0f;
				const float Z = float(I / (MeshSize * MeshSize)) - 32.0f;
				Distances[size_t(I)] = std::sqrt(X * X + Y * Y + Z * Z) - 20.0f + Jitter(Random);
				// Wraps at the length of Normals, so every index is valid there.
				Indices[size_t(I)] = I % 1024;
			}
			Normals.resize(1024);
			for (FVoxelOctahedron& N : Normals)
			{
				// Any byte pair is a usable code, since Decode never meets a zero-length vector.
				N = {uint8(Byte(Random)), uint8(Byte(Random))};
			}
		}
	};

	const FMesh& GetMesh()
	{
		// Runners call this before their timed loop, so building the mesh is not measured.
		static const FMesh Mesh;
		return Mesh;
	}

	FVoxelVolumeTransform MakeTransform()
	{
		FVoxelVolumeTransform T{};
		T.Scale = {1.5f, 1.5f, 1.5f};
		// A unit quaternion of 45 degrees about Z (sine and cosine of 22.5 degrees), so grid axes
		// and world axes differ.
		T.Rotation = {0.0f, 0.0f, 0.38268343f, 0.92387953f};
		T.Translation = {10.0, -5.0, 3.0};
		// So large that the distance test against it skips no sample here, and each one pays for
		// the blend.
		T.BoundsExtension = 1e30f;
		T.MaxScale = 1.5f;
		return T;
	}

	// ---- The scalar computation, one point at a time.

	struct FScalarMesh
	{
		// Held by reference: the mesh must outlive this object, which the static one does.
		const FMesh& Mesh;
		float Inv;
		float High[3];

		FScalarMesh(const FMesh& InMesh, const float VoxelSize)
			: Mesh(InMesh)
			, Inv(1.0f / VoxelSize)
		{
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				// 64 - 2.0001 = 61.9999, whose floor is 61, so the tricubic reach of two voxels
				// further ends at 63, the last one. A limit of exactly 62 would read index 64.
				High[Axis] = float(MeshSize) + -2.0001f;
			}
		}

		// Clamps a grid position to [1, High] and splits it into a voxel index and fractions.
		// 10.25 gives voxel 10 and 0.25; 70 becomes 61.9999, voxel 61 and about 0.9999.
		void Cell(const float (&G)[3], int32& Base, float (&T)[3]) const
		{
			int32 B[3];
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				// A NaN fails the comparison and becomes 1, so the conversion to an integer below
				// is always in range.
				float C = G[Axis] > 1.0f ? G[Axis] : 1.0f;
				C = C < High[Axis] ? C : High[Axis];
				const float F = std::floor(C);
				B[Axis] = int32(F);
				T[Axis] = C - F;
			}
			Base = B[0] + B[1] * MeshSize + B[2] * MeshSize * MeshSize;
		}

		// Value maps a voxel index to a float, which lets the same code blend distances and single
		// components of decoded normals.
		template <typename FValue>
		static float Lerp3(const float (&T)[3], const int32 Base, FValue&& Value)
		{
			float V[8];
			for (int32 C = 0; C < 8; C++)
			{
				// The bits of C choose the corner: bit 0 steps X, bit 1 Y, bit 2 Z. C = 5 reads
				// Base + 1 + 4096.
				V[C] = Value(Base + (C & 1) + ((C >> 1) & 1) * MeshSize + (C >> 2) * MeshSize * MeshSize);
			}
			const auto L = [](const float A, const float B, const float F) { return A * (1.0f - F) + B * F; };
			const float B0 = L(L(V[0], V[1], T[0]), L(V[2], V[3], T[0]), T[1]);
			const float B1 = L(L(V[4], V[5], T[0]), L(V[6], V[7], T[0]), T[1]);
			return L(B0, B1, T[2]);
		}

		// Catmull-Rom weights for the voxels at -1, 0, 1 and 2. They sum to 1: T = 0 gives 0, 1,
		// 0, 0, so voxels keep their stored value, and T = 0.5 gives -0.0625, 0.5625, 0.5625,
		// -0.0625.
		static void Weights(const float T, float (&W)[4])
		{
			W[0] = ((-0.5f * T + 1.0f) * T - 0.5f) * T;
			W[1] = ((1.5f * T - 2.5f) * T) * T + 1.0f;
			W[2] = ((-1.5f * T + 2.0f) * T + 0.5f) * T;
			W[3] = ((0.5f * T - 0.5f) * T) * T;
		}

		float Tricubic(const float (&T)[3], const int32 Base) const
		{
			float WX[4], WY[4], WZ[4];
			Weights(T[0], WX);
			Weights(T[1], WY);
			Weights(T[2], WZ);
			// Steps back one voxel on each axis to the corner of the 4 x 4 x 4 block. Cell's lower
			// limit of 1 keeps this inside the array: the smallest Base, 1 + 64 + 4096, lands on
			// element 0.
			const float* D = Mesh.Distances.data() + Base - 1 - MeshSize - MeshSize * MeshSize;
			float Result = 0.0f;
			// Sums along Y, then Z, then X. Another order could change the last bits of the
			// result.
			for (int32 P = 0; P < 4; P++)
			{
				float Column = 0.0f;
				for (int32 R = 0; R < 4; R++)
				{
					float Layer = 0.0f;
					for (int32 Q = 0; Q < 4; Q++)
					{
						Layer += WY[Q] * D[P + Q * MeshSize + R * MeshSize * MeshSize];
					}
					Column += WZ[R] * Layer;
				}
				Result += WX[P] * Column;
			}
			return Result;
		}

		// The stamps add the distance to the clamp box; the sampling node keeps the clamped sample.
		float Distance(const float (&G)[3], const bool bTricubic, const bool bAddOutside = true) const
		{
			int32 Base;
			float T[3];
			Cell(G, Base, T);
			const float V = bTricubic ? Tricubic(T, Base) : Lerp3(T, Base, [&](const int32 I) { return Mesh.Distances[size_t(I)]; });
			if (!bAddOutside)
			{
				return V;
			}
			float Sum = 0.0f;
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				// At most one of Lo and Hi is above zero per axis. For G = (-2, 10, 65.9999) they
				// add 3 on X and 4 on Z, so 5 voxels are added to the clamped sample.
				const float Lo = 1.0f - G[Axis] > 0.0f ? 1.0f - G[Axis] : 0.0f;
				const float Hi = G[Axis] - High[Axis] > 0.0f ? G[Axis] - High[Axis] : 0.0f;
				Sum += Lo * Lo + Hi * Hi;
			}
			return V + std::sqrt(Sum);
		}
	};

	// Undoes translation, rotation and scale, in that order, then converts to voxels. A point 60
	// units above the translation gives 60 / 1.5 / 4 + 32 = 42 on Z.
	void ScalarGridPosition(const FVoxelVolumeTransform& Tr, const FMesh& Mesh, const float Inv, const double X, const double Y, const double Z,
		float (&G)[3])
	{
		// Subtracts in double before narrowing, so positions far from the world origin keep their
		// precision.
		const float PX = float(X - Tr.Translation.X), PY = float(Y - Tr.Translation.Y), PZ = float(Z - Tr.Translation.Z);
		const float QX = Tr.Rotation.X, QY = Tr.Rotation.Y, QZ = Tr.Rotation.Z, QW = Tr.Rotation.W;
		// The cross product is taken as P x Q rather than Q x P, which makes this the inverse
		// rotation. It holds only for a unit quaternion.
		const float TX = 2.0f * (PY * QZ - PZ * QY), TY = 2.0f * (PZ * QX - PX * QZ), TZ = 2.0f * (PX * QY - PY * QX);
		G[0] = (PX + QW * TX + (TY * QZ - TZ * QY)) / Tr.Scale.X * Inv - Mesh.Origin.X;
		G[1] = (PY + QW * TY + (TZ * QX - TX * QZ)) / Tr.Scale.Y * Inv - Mesh.Origin.Y;
		G[2] = (PZ + QW * TZ + (TX * QY - TY * QX)) / Tr.Scale.Z * Inv - Mesh.Origin.Z;
	}

	// A smooth minimum of D and V over a width K. With D = V = 1 and K = 2, H is 0.5 and the
	// result 0.5; once they differ by K or more, the smaller one is returned.
	float ScalarAdditive(const float D, const float V, const float K)
	{
		uint32 Bits;
		std::memcpy(&Bits, &V, 4);
		// This bit pattern is a NaN, which no float comparison would match, so the bits are
		// compared and the value is passed through unchanged.
		if (Bits == 0xFFFFFFFFu)
		{
			return V;
		}
		// K = 0 would divide by zero; a sign of -1 or 1 makes H 1 or 0 instead, a hard minimum.
		const float S = K != 0.0f ? (D - V) / K : (D - V < 0.0f ? -1.0f : 1.0f);
		float H = 0.5f - 0.5f * S;
		H = H > 0.0f ? H : 0.0f;
		H = H < 1.0f ? H : 1.0f;
		return (D * H + V * (1.0f - H)) - (K * H) * (1.0f - H);
	}

	void ScalarApplyGrid(const FVoxelVolumeBulkQuery& Q, const FVoxelVolumeTransform& Tr, const EVoxelVolumeBlendMode, const bool, const float K,
		const bool bTricubic, const int3&, const float VoxelSize, const float3&, const float*)
	{
		const FScalarMesh S(GetMesh(), VoxelSize);
		for (int32 Z = Q.Indices.MinZ; Z < Q.Indices.MaxZ; Z++)
		{
			for (int32 Y = Q.Indices.MinY; Y < Q.Indices.MaxY; Y++)
			{
				for (int32 X = Q.Indices.MinX; X < Q.Indices.MaxX; X++)
				{
					float G[3];
					// Each position is computed from its index, not by adding steps, so rounding
					// errors do not build up along a row.
					ScalarGridPosition(Tr, S.Mesh, S.Inv, Q.Start.X + X * double(Q.Step), Q.Start.Y + Y * double(Q.Step), Q.Start.Z + Z * double(Q.Step), G);
					// From voxels to world units: one voxel is 4 x 1.5 = 6 units here.
					const float D = S.Distance(G, bTricubic) * VoxelSize * Tr.MaxScale;
					if (!(D > Tr.BoundsExtension))
					{
						// Indices are absolute, not relative to the query's minimum, so the array
						// must cover them from 0.
						float& Out = Q.Distances[X + Y * Q.StrideY + Z * Q.StrideZ];
						Out = ScalarAdditive(D, Out, K);
					}
				}
			}
		}
	}

	void ScalarApplySparse(const FVoxelVolumeSparseQuery& Q, const FVoxelVolumeTransform& Tr, float* Alphas, const bool, const bool,
		const EVoxelVolumeBlendMode, const bool, const float K, const bool bTricubic, const int3&, const float VoxelSize, const float3&, const float*)
	{
		const FScalarMesh S(GetMesh(), VoxelSize);
		for (int32 I = 0; I < Q.Num; I++)
		{
			float G[3];
			ScalarGridPosition(Tr, S.Mesh, S.Inv, Q.X[I], Q.Y[I], Q.Z[I], G);
			const float D = S.Distance(G, bTricubic) * VoxelSize * Tr.MaxScale;
			// Written before the test, so a skipped point still gets a defined alpha, and
			// ScalarApplyNormal passes over points whose alpha is 0.
			Alphas[I] = 0.0f;
			if (!(D > Tr.BoundsExtension))
			{
				Q.Distances[I] = ScalarAdditive(D, Q.Distances[I], K);
				Alphas[I] = 0.5f;
			}
		}
	}

	void ScalarNodeDistance(const float* PX, const float* PY, const float* PZ, float* Out, const int32 Num, const float Scale, const bool bTricubic,
		const int3&, const float VoxelSize, const float3& Origin, const float*)
	{
		// Folding the scale into the voxel size (1.5 x 4 = 6) lets one factor convert positions to
		// voxels and distances back.
		const float SV = Scale * VoxelSize;
		const FScalarMesh S(GetMesh(), SV);
		for (int32 I = 0; I < Num; I++)
		{
			const float G[3] = {PX[I] * S.Inv - Origin.X, PY[I] * S.Inv - Origin.Y, PZ[I] * S.Inv - Origin.Z};
			Out[I] = S.Distance(G, bTricubic, false) * SV;
		}
	}

	void Decode(const FVoxelOctahedron Code, float (&N)[3])
	{
		const float X = float(Code.X) / 255.0f * 2.0f - 1.0f;
		const float Y = float(Code.Y) / 255.0f * 2.0f - 1.0f;
		const float Z = 1.0f - std::fabs(X) - std::fabs(Y);
		// Above zero only for the lower half of the sphere, whose codes are folded outwards. Bytes
		// 255, 255 give X = Y = 1, Z = -1 and T = 1, hence (0, 0, -1).
		const float T = -Z > 0.0f ? -Z : 0.0f;
		N[0] = X >= 0.0f ? X - T : X + T;
		N[1] = Y >= 0.0f ? Y - T : Y + T;
		N[2] = Z;
		// The absolute components sum to 1 up to rounding, so the length cannot be zero.
		const float R = 1.0f / std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
		for (float& C : N)
		{
			C *= R;
		}
	}

	// The inverse of Decode up to rounding. N need not have unit length, since it is divided by
	// the sum of its absolute components.
	FVoxelOctahedron Encode(const float (&N)[3])
	{
		const float S = std::fabs(N[0]) + std::fabs(N[1]) + std::fabs(N[2]);
		float P = N[0] / S;
		float Q = N[1] / S;
		if (N[2] <= 0.0f)
		{
			// P is overwritten before Q needs its former value.
			const float OldP = P;
			P = (P >= 0.0f ? 1.0f : -1.0f) * (1.0f - std::fabs(Q));
			Q = (Q >= 0.0f ? 1.0f : -1.0f) * (1.0f - std::fabs(OldP));
		}
		const auto Byte = [](const float V)
		{
			// Just under 256, so V = 1 gives 255, and V = 0 gives 127. A NaN fails the test below
			// and becomes 0.
			const float C = std::floor((0.5f * V + 0.5f) * 255.999f);
			return C >= 0.0f ? (C > 255.0f ? uint8(255) : uint8(C)) : uint8(0);
		};
		return {Byte(P), Byte(Q)};
	}

	void ScalarApplyNormal(const FVoxelVolumeSparseQuery& Q, const FVoxelVolumeTransform& Tr, FVoxelOctahedron* Out, const float* Alphas, const int3&,
		const float VoxelSize, const float3&, const int32* Indices, const FVoxelOctahedron* Normals)
	{
		const FScalarMesh S(GetMesh(), VoxelSize);
		for (int32 I = 0; I < Q.Num; I++)
		{
			const float A = Alphas[I];
			if (A == 0.0f)
			{
				continue;
			}
			float G[3];
			ScalarGridPosition(Tr, S.Mesh, S.Inv, Q.X[I], Q.Y[I], Q.Z[I], G);
			int32 Base;
			float T[3];
			S.Cell(G, Base, T);
			float N[3];
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				// Corners are decoded before they are blended, because folded codes do not
				// interpolate as directions do.
				N[Axis] = FScalarMesh::Lerp3(T, Base, [&](const int32 E)
				{
					float C[3];
					Decode(Normals[Indices[E]], C);
					return C[Axis];
				});
			}
			const float L = N[0] * N[0] + N[1] * N[1] + N[2] * N[2];
			// Opposite normals can cancel out; a zero length then selects the up vector (0, 0, 1)
			// below instead of dividing by zero.
			const float R = L == 0.0f ? 0.0f : 1.0f / std::sqrt(L);
			float E[3];
			Decode(Out[I], E);
			float V[3];
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				V[Axis] = E[Axis] * (1.0f - A) + (L == 0.0f ? (Axis == 2 ? 1.0f : 0.0f) : N[Axis] * R) * A;
			}
			Out[I] = Encode(V);
		}
	}

	// ---- Runners.

	template <typename FunctionType>
	void ApplyGrid(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		// Tested first, so a skipped variant neither prepares inputs nor calls Function.
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const bool bTricubic = State.range(0) != 0;
		const FMesh& Mesh = GetMesh();
		const FVoxelVolumeTransform T = MakeTransform();
		// The samples span about 400 units while the mesh spans 64 x 6 = 384 and is turned, so the
		// outer ones also exercise the distance added outside the clamp box.
		constexpr int32 N = 32;
		std::vector<float> Out(size_t(N * N * N), 1.0f);
		// 32 samples per axis over the mesh's extent.
		const FVoxelVolumeBulkQuery Q{{0, 0, 0, N, N, N}, {T.Translation.X - 200.0, T.Translation.Y - 200.0, T.Translation.Z - 200.0}, 12.5f, Out.data(),
			N, N * N};
		for (auto _ : State)
		{
			Function(Q, T, EVoxelVolumeBlendMode::Additive, false, 2.0f, bTricubic, Mesh.Size, Mesh.VoxelSize, Mesh.Origin, Mesh.Distances.data());
			// Makes the compiler treat the output as read, so it cannot drop the stores.
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * N * N * N);
	}

	// The same points in double and in float, since the sparse queries take doubles and the
	// sampling node floats.
	struct FPoints
	{
		std::vector<double> X, Y, Z;
		std::vector<float> FX, FY, FZ;

		explicit FPoints(const int32 Num)
		{
			std::mt19937 Random(17);
			std::uniform_real_distribution<double> Position(-180.0, 180.0);
			for (int32 I = 0; I < Num; I++)
			{
				X.push_back(Position(Random));
				Y.push_back(Position(Random));
				Z.push_back(Position(Random));
				FX.push_back(float(X.back()));
				FY.push_back(float(Y.back()));
				FZ.push_back(float(Z.back()));
			}
		}
	};

	template <typename FunctionType>
	void ApplySparse(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const bool bTricubic = State.range(0) != 0;
		constexpr int32 Num = 1 << 16;
		// Static, because the library may call a runner several times to settle its iteration
		// count.
		static const FPoints Points(Num);
		const FMesh& Mesh = GetMesh();
		const FVoxelVolumeTransform T = MakeTransform();
		std::vector<float> Out(static_cast<size_t>(Num), 1.0f);
		std::vector<float> Alphas(static_cast<size_t>(Num));
		const FVoxelVolumeSparseQuery Q{Out.data(), Num, Points.X.data(), Points.Y.data(), Points.Z.data(), nullptr};
		for (auto _ : State)
		{
			Function(Q, T, Alphas.data(), true, true, EVoxelVolumeBlendMode::Additive, false, 2.0f, bTricubic, Mesh.Size, Mesh.VoxelSize, Mesh.Origin,
				Mesh.Distances.data());
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}

	template <typename FunctionType>
	void NodeDistance(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		const bool bTricubic = State.range(0) != 0;
		// One pass reads 12 MiB of float coordinates and writes 4 MiB. With 6 units per voxel,
		// points within 180 units fall between voxels 2 and 62.
		constexpr int32 Num = 1 << 20;
		static const FPoints Points(Num);
		const FMesh& Mesh = GetMesh();
		std::vector<float> Out(static_cast<size_t>(Num));
		for (auto _ : State)
		{
			Function(Points.FX.data(), Points.FY.data(), Points.FZ.data(), Out.data(), Num, 1.5f, bTricubic, Mesh.Size, Mesh.VoxelSize, Mesh.Origin,
				Mesh.Distances.data());
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}

	template <typename FunctionType>
	void ApplyNormal(benchmark::State& State, FunctionType* Function, const int32 MinLevel)
	{
		if (SkipUnsupported(State, MinLevel))
		{
			return;
		}
		constexpr int32 Num = 1 << 16;
		static const FPoints Points(Num);
		const FMesh& Mesh = GetMesh();
		const FVoxelVolumeTransform T = MakeTransform();
		// This code decodes to nearly (0, 0, 1).
		std::vector<FVoxelOctahedron> Out(size_t(Num), FVoxelOctahedron{127, 127});
		// Never zero, so no point takes the early exit and all of them are blended.
		const std::vector<float> Alphas(size_t(Num), 0.5f);
		// The distances are null because the normal pass reads only the count and positions from
		// the query.
		const FVoxelVolumeSparseQuery Q{nullptr, Num, Points.X.data(), Points.Y.data(), Points.Z.data(), nullptr};
		for (auto _ : State)
		{
			Function(Q, T, Out.data(), Alphas.data(), Mesh.Size, Mesh.VoxelSize, Mesh.Origin, Mesh.Indices.data(), Mesh.Normals.data());
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}
}

// Arg 1: tricubic, 0: trilinear (the metadata kernel takes none).
VOXEL_KERNEL_VARIANT_BENCHMARKS(ApplyGrid, VoxelMeshStamp_ApplyGrid, ScalarApplyGrid, Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond))
VOXEL_KERNEL_VARIANT_BENCHMARKS(ApplySparse, VoxelMeshStamp_ApplySparse, ScalarApplySparse, Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond))
VOXEL_KERNEL_VARIANT_BENCHMARKS(NodeDistance, VoxelNode_SampleVoxelStaticMesh, ScalarNodeDistance, Arg(1)->Arg(0)->Unit(benchmark::kMillisecond))
VOXEL_KERNEL_VARIANT_BENCHMARKS(ApplyNormal, VoxelMeshStamp_ApplyMetadata_Normal, ScalarApplyNormal, Unit(benchmark::kMicrosecond))

BENCHMARK_MAIN();
