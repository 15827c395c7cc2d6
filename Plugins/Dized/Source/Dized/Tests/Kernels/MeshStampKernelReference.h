#pragma once

#include "Kernels/VoxelMeshStampKernels.h"
#include "WorldKernelTestUtilities.h"

// A scalar model of the voxelized-mesh sampling, one point at a time, for the mesh stamp and static-mesh
// sampling tests. bFused rounds each product and the sum that follows it once, where the fused variants do.
namespace MeshStampReference
{
	using namespace VoxelKernels;

	struct FGrid
	{
		int3 Size{};
		float VoxelSize = 1.0f;
		float3 Origin{};
		const float* Distances = nullptr;
	};

	inline float Low() { return 1.0f; }
	inline float High(const int32 Size) { return float(Size) + -2.0001f; }

	// a > b ? a : b and a < b ? a : b, as the kernels order them.
	inline float MaxOf(const float A, const float B) { return A > B ? A : B; }
	inline float MinOf(const float A, const float B) { return A < B ? A : B; }

	template <bool bFused>
	void ToLocal(const FVoxelVolumeTransform& T, const float PX, const float PY, const float PZ, float (&L)[3])
	{
		const float QX = T.Rotation.X, QY = T.Rotation.Y, QZ = T.Rotation.Z, QW = T.Rotation.W;
		const float TX = RefMulAdd<bFused>(PY, QZ, -(PZ * QY)) * 2.0f;
		const float TY = RefMulAdd<bFused>(PZ, QX, -(PX * QZ)) * 2.0f;
		const float TZ = RefMulAdd<bFused>(PX, QY, -(PY * QX)) * 2.0f;
		L[0] = (RefMulAdd<bFused>(QW, TX, PX) + RefMulAdd<bFused>(TY, QZ, -(TZ * QY))) / T.Scale.X;
		L[1] = (RefMulAdd<bFused>(QW, TY, PY) + RefMulAdd<bFused>(TZ, QX, -(TX * QZ))) / T.Scale.Y;
		L[2] = (RefMulAdd<bFused>(QW, TZ, PZ) + RefMulAdd<bFused>(TX, QY, -(TY * QX))) / T.Scale.Z;
	}

	template <bool bFused>
	void GridPosition(const FVoxelVolumeTransform& T, const FGrid& Grid, const double X, const double Y, const double Z, float (&G)[3])
	{
		float L[3];
		ToLocal<bFused>(T, float(X - T.Translation.X), float(Y - T.Translation.Y), float(Z - T.Translation.Z), L);
		const float Inv = 1.0f / Grid.VoxelSize;
		G[0] = RefMulAdd<bFused>(L[0], Inv, -Grid.Origin.X);
		G[1] = RefMulAdd<bFused>(L[1], Inv, -Grid.Origin.Y);
		G[2] = RefMulAdd<bFused>(L[2], Inv, -Grid.Origin.Z);
	}

	struct FCell
	{
		int32 Base[3];
		float Frac[3];
	};

	inline FCell Locate(const FGrid& Grid, const float (&G)[3])
	{
		const int32 Sizes[3] = {Grid.Size.X, Grid.Size.Y, Grid.Size.Z};
		FCell Cell{};
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const float C = MinOf(MaxOf(G[Axis], Low()), High(Sizes[Axis]));
			Cell.Base[Axis] = int32(std::floor(C));
			Cell.Frac[Axis] = C - std::floor(C);
		}
		return Cell;
	}

	inline int32 Element(const FGrid& Grid, const int32 X, const int32 Y, const int32 Z)
	{
		return X + Grid.Size.X * Y + Grid.Size.X * Grid.Size.Y * Z;
	}

	template <bool bFused>
	float Lerp(const float A, const float B, const float T)
	{
		return RefMulAdd<bFused>(A, 1.0f - T, B * T);
	}

	// Corner values in the order 000, 100, 010, 110, 001, 101, 011, 111.
	template <bool bFused, typename FCorner>
	float Trilinear(const FCell& Cell, FCorner&& Corner)
	{
		float V[8];
		for (int32 C = 0; C < 8; C++)
		{
			V[C] = Corner(Cell.Base[0] + (C & 1), Cell.Base[1] + ((C >> 1) & 1), Cell.Base[2] + (C >> 2));
		}
		const float A0 = Lerp<bFused>(V[0], V[1], Cell.Frac[0]);
		const float A1 = Lerp<bFused>(V[2], V[3], Cell.Frac[0]);
		const float A2 = Lerp<bFused>(V[4], V[5], Cell.Frac[0]);
		const float A3 = Lerp<bFused>(V[6], V[7], Cell.Frac[0]);
		return Lerp<bFused>(Lerp<bFused>(A0, A1, Cell.Frac[1]), Lerp<bFused>(A2, A3, Cell.Frac[1]), Cell.Frac[2]);
	}

	template <bool bFused, bool bFuseFirstStep = bFused>
	void CatmullRom(const float T, float (&Wt)[4])
	{
		static constexpr float Rows[4][4] = {{-0.5f, 1.0f, -0.5f, 0.0f}, {1.5f, -2.5f, 0.0f, 1.0f}, {-1.5f, 2.0f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f, 0.0f}};
		for (int32 I = 0; I < 4; I++)
		{
			const float Q = RefMulAdd<bFuseFirstStep>(Rows[I][0], T, Rows[I][1]);
			Wt[I] = RefMulAdd<bFused>(RefMulAdd<bFused>(Q, T, Rows[I][2]), T, Rows[I][3]);
		}
	}

	template <bool bFused>
	float Sum4(const float (&Wt)[4], const float A, const float B, const float C, const float D)
	{
		return RefMulAdd<bFused>(Wt[3], D, RefMulAdd<bFused>(Wt[2], C, RefMulAdd<bFused>(Wt[0], A, Wt[1] * B)));
	}

	template <bool bFused>
	float Tricubic(const FGrid& Grid, const FCell& Cell)
	{
		float WX[4], WY[4], WZ[4];
		CatmullRom<bFused>(Cell.Frac[0], WX);
		CatmullRom<bFused, false>(Cell.Frac[1], WY);
		CatmullRom<bFused, false>(Cell.Frac[2], WZ);
		const auto V = [&](const int32 P, const int32 Q, const int32 R)
		{
			return Grid.Distances[Element(Grid, Cell.Base[0] - 1 + P, Cell.Base[1] - 1 + Q, Cell.Base[2] - 1 + R)];
		};
		float C[4];
		for (int32 P = 0; P < 4; P++)
		{
			float S[4];
			for (int32 R = 0; R < 4; R++)
			{
				S[R] = Sum4<bFused>(WY, V(P, 0, R), V(P, 1, R), V(P, 2, R), V(P, 3, R));
			}
			C[P] = Sum4<bFused>(WZ, S[0], S[1], S[2], S[3]);
		}
		return (WX[0] * C[0] + WX[1] * C[1]) + (WX[2] * C[2] + WX[3] * C[3]);
	}

	template <bool bFused>
	float OutsideDistance(const FGrid& Grid, const float (&G)[3])
	{
		const int32 Sizes[3] = {Grid.Size.X, Grid.Size.Y, Grid.Size.Z};
		float D[6];
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// max(0, x) that keeps a NaN x
			const float Below = Low() - G[Axis];
			const float Above = G[Axis] - High(Sizes[Axis]);
			D[Axis] = std::isnan(Below) ? Below : (Below > 0.0f ? Below : 0.0f);
			D[3 + Axis] = std::isnan(Above) ? Above : (Above > 0.0f ? Above : 0.0f);
		}
		float Sum = D[1] * D[1];
		for (const int32 I : {0, 2, 3, 4, 5})
		{
			Sum = RefMulAdd<bFused>(D[I], D[I], Sum);
		}
		return std::sqrt(Sum);
	}

	// The world distance at a grid position, and whether it is in reach (a void distance never is).
	template <bool bFused>
	float SampleDistance(const FVoxelVolumeTransform& T, const FGrid& Grid, const bool bUseTricubic, const float (&G)[3], bool& bInReach)
	{
		const FCell Cell = Locate(Grid, G);
		const float Value = bUseTricubic ? Tricubic<bFused>(Grid, Cell)
			: Trilinear<bFused>(Cell, [&](const int32 X, const int32 Y, const int32 Z) { return Grid.Distances[Element(Grid, X, Y, Z)]; });
		const float Dist = ((Value + OutsideDistance<bFused>(Grid, G)) * Grid.VoxelSize) * T.MaxScale;
		bInReach = !(Dist > T.BoundsExtension) && BitsOf32(Dist) != VoidBits;
		return Dist;
	}

	// The blended value of D over V; returns false where the element keeps its bits.
	template <bool bFused>
	bool Blend(const EVoxelVolumeBlendMode Mode, const bool bApplyOnVoid, const float K, const float D, const float V, float& Out, float& Alpha)
	{
		if (Mode == EVoxelVolumeBlendMode::Override)
		{
			Out = D;
			Alpha = 1.0f;
			return true;
		}
		if (BitsOf32(V) == VoidBits)
		{
			const bool bFill = Mode != EVoxelVolumeBlendMode::Intersect && bApplyOnVoid;
			Out = Mode == EVoxelVolumeBlendMode::Subtractive ? -D : D;
			Alpha = bFill ? 1.0f : 0.0f;
			return bFill;
		}
		const bool bSub = Mode == EVoxelVolumeBlendMode::Subtractive;
		const float X = bSub ? -D - V : D - V;
		const float S = K != 0.0f || std::isnan(K) ? X / K : (X < 0.0f ? -1.0f : 1.0f);
		const float Raw = Mode == EVoxelVolumeBlendMode::Additive ? RefMulAdd<bFused>(S, -0.5f, 0.5f) : RefMulAdd<bFused>(S, 0.5f, 0.5f);
		const float H = MinOf(Raw > 0.0f ? Raw : 0.0f, 1.0f);
		const float KH = H * K;
		if (bSub)
		{
			Out = RefMulAdd<bFused>(KH, 1.0f - H, RefMulAdd<bFused>(V, 1.0f - H, -(D * H)));
		}
		else
		{
			const float Mix = RefMulAdd<bFused>(D, H, V * (1.0f - H));
			Out = RefMulAdd<bFused>(Mode == EVoxelVolumeBlendMode::Intersect ? KH : -KH, 1.0f - H, Mix);
		}
		Alpha = H;
		return true;
	}

	// The octahedral codec as the metadata kernels use it: decode normalised, encode of any length.
	inline void Decode(const FVoxelOctahedron Code, float (&N)[3])
	{
		const float X = 2.0f * (float(Code.X) / 255.0f) - 1.0f;
		const float Y = 2.0f * (float(Code.Y) / 255.0f) - 1.0f;
		const float Z = 1.0f - std::fabs(X) - std::fabs(Y);
		const float T = MaxOf(-Z, 0.0f);
		N[0] = X >= 0.0f ? X - T : X + T;
		N[1] = Y >= 0.0f ? Y - T : Y + T;
		N[2] = Z;
	}

	// y² first (decoded normals, the stamp's blend) or x² first (the sampling node's blend).
	template <bool bFused, bool bYFirst>
	void SafeNormalize(float (&N)[3])
	{
		const float L = bYFirst ? RefMulAdd<bFused>(N[2], N[2], RefMulAdd<bFused>(N[0], N[0], N[1] * N[1]))
			: RefMulAdd<bFused>(N[2], N[2], RefMulAdd<bFused>(N[1], N[1], N[0] * N[0]));
		if (L == 0.0f)
		{
			N[0] = N[1] = 0.0f;
			N[2] = 1.0f;
			return;
		}
		const float R = 1.0f / std::sqrt(L);
		for (float& C : N)
		{
			C *= R;
		}
	}

	// Each axis of the trilinear blend of the cell's corner normals, every corner decoded and made
	// unit length first: the stamp and the sampling node share this step, then normalise apart.
	template <bool bFused>
	void InterpolateCornerNormals(const FGrid& Grid, const FCell& Cell, const int32* Indices, const FVoxelOctahedron* Normals, float (&N)[3])
	{
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			N[Axis] = Trilinear<bFused>(Cell, [&](const int32 CX, const int32 CY, const int32 CZ)
			{
				float C[3];
				Decode(Normals[Indices[Element(Grid, CX, CY, CZ)]], C);
				SafeNormalize<bFused, true>(C);
				return C[Axis];
			});
		}
	}

	// Clamps at the edges of a (3, 4, 20) grid, each case seen through values that are 1 on one layer of one
	// axis and 0 elsewhere, so the sample is the fraction towards that layer (or 1 on it) with no rounding.
	// Layer 0 of Z holds NaN: the low clamp never reads it.
	struct FEdgeCase
	{
		const char* Name;
		double X, Y, Z;
		int32 Axis;
		int32 Layer;
		float Expected;
	};

	inline const int3 EdgeGridSize{3, 4, 20};

	inline std::vector<FEdgeCase> EdgeCases()
	{
		const double NaN = std::numeric_limits<double>::quiet_NaN();
		return {
			{"3 samples: every X at 0.9999 of the way to 1", 7.0, 2.0, 5.0, 0, 1, 0.9999001026153564f},
			{"4 samples: high Y clamp", 1.0, 100.0, 5.0, 1, 2, 0.9999001026153564f},
			{"20 samples: high Z clamp", 1.0, 2.0, 1e6, 2, 18, 0.9999008178710938f},
			{"low Z clamp to layer 1", 1.0, 2.0, -50.0, 2, 1, 1.0f},
			{"NaN Y samples layer 1", 1.0, NaN, 5.0, 1, 1, 1.0f},
		};
	}

	inline std::vector<float> EdgeValues(const FEdgeCase& Case)
	{
		const int3 Size = EdgeGridSize;
		std::vector<float> Values(size_t(Size.X * Size.Y * Size.Z));
		for (int32 Z = 0; Z < Size.Z; Z++)
		{
			for (int32 Y = 0; Y < Size.Y; Y++)
			{
				for (int32 X = 0; X < Size.X; X++)
				{
					const int32 Coordinate[3] = {X, Y, Z};
					Values[size_t(X + Size.X * (Y + Size.Y * Z))] = Z == 0 ? std::numeric_limits<float>::quiet_NaN() : Coordinate[Case.Axis] == Case.Layer ? 1.0f : 0.0f;
				}
			}
		}
		return Values;
	}

	inline FVoxelOctahedron Encode(const float (&N)[3])
	{
		const float S = std::fabs(N[0]) + std::fabs(N[1]) + std::fabs(N[2]);
		float P = N[0] / S;
		float Q = N[1] / S;
		if (N[2] <= 0.0f)
		{
			const float OldP = P;
			P = P >= 0.0f ? 1.0f - std::fabs(Q) : -(1.0f - std::fabs(Q));
			Q = Q >= 0.0f ? 1.0f - std::fabs(OldP) : -(1.0f - std::fabs(OldP));
		}
		const auto Byte = [](const float V) -> uint8
		{
			const float C = std::floor((0.5f * V + 0.5f) * 255.999f);
			return C >= 0.0f ? (C > 255.0f ? uint8(255) : uint8(C)) : uint8(0);
		};
		return {Byte(P), Byte(Q)};
	}
}
