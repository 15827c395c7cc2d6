#pragma once

#include "CoreMinimal.h"
#include "ComputeShaderDispatch.h"
#include "RenderGraphBufferView.h"
#include "Shaders/KavriPBDShaders.h"

#include <bit>
#include <cmath>
#include <limits>

// What the solver's shader bodies share: the thread loop of a group, the grid's cell hash, the
// smoothing kernels and the packed contact normal. Every kernel that looks neighbours up uses
// GetCellHash with its grid's InvCellSize and HashMask.
namespace KavriPBD
{
	// Runs Body(ThreadIndex) for the 128 threads of a group (in the dispatch's order).
	template<typename BodyType>
	void ForEachThread(const FIntVector& GroupId, BodyType&& Body)
	{
		const uint32 First = uint32(GroupId.X) * uint32(FKavriPBDShader::ThreadGroupSize);
		FComputeShaderUtils::ForEachGroupThread(FKavriPBDShader::ThreadGroupSize, [&](const int32 Thread) { Body(First + uint32(Thread)); });
	}

	inline FVector3f XYZ(const FVector4f& V)
	{
		return FVector3f(V.X, V.Y, V.Z);
	}

	// An affine transform given as three rows (rotation and scale in xyz, translation in w) applied to a point.
	inline FVector3f ApplyRows(const FVector4f Rows[3], const FVector3f& P)
	{
		return FVector3f(Rows[0].X * P.X + Rows[0].Y * P.Y + Rows[0].Z * P.Z + Rows[0].W, Rows[1].X * P.X + Rows[1].Y * P.Y + Rows[1].Z * P.Z + Rows[1].W,
			Rows[2].X * P.X + Rows[2].Y * P.Y + Rows[2].Z * P.Z + Rows[2].W);
	}

	// The integer cell of a position; far-out or invalid coordinates clamp, so the conversion is always defined.
	inline FIntVector GetCell(const FVector3f& Position, const float InvCellSize)
	{
		auto Axis = [InvCellSize](const float Value)
		{
			// Clamped first, then floored by truncation (exact within the clamp), which costs less
			// than std::floor without SSE4; the same cell as flooring first.
			float Scaled = Value * InvCellSize;
			if (!(Scaled >= -1073741824.f))
			{
				Scaled = Scaled == Scaled ? -1073741824.f : 0.f;
			}
			Scaled = FMath::Min(Scaled, 1073741824.f);
			const int32 Truncated = int32(Scaled);
			return Truncated - int32(float(Truncated) > Scaled);
		};
		return FIntVector(Axis(Position.X), Axis(Position.Y), Axis(Position.Z));
	}

	// The hash XORs one product per axis, so neighbour searches can form those once per axis.
	inline constexpr uint32 CellHashFactors[3] = {73856093u, 19349663u, 83492791u};

	inline uint32 GetCellHash(const FIntVector& Cell, const uint32 HashMask)
	{
		return ((uint32(Cell.X) * CellHashFactors[0]) ^ (uint32(Cell.Y) * CellHashFactors[1]) ^ (uint32(Cell.Z) * CellHashFactors[2])) & HashMask;
	}

	// 315 / (64 pi h^9), 64 pi taken as 201.06194 and h^9 in single precision.
	inline float GetPoly6Coefficient(const float H)
	{
		return 315.f / (201.06194f * std::pow(H, 9.f));
	}
	inline float Poly6(const float R2, const float H2, const float Coefficient)
	{
		if (R2 >= H2)
		{
			return 0.f;
		}
		const float D = H2 - R2;
		return Coefficient * D * D * D;
	}

	// -45 / (pi h^6): the spiky kernel's gradient scale.
	inline float GetSpikyGradientCoefficient(const float H)
	{
		return -45.f / (3.14159265f * std::pow(H, 6.f));
	}
	// The spiky kernel's gradient with respect to p_i at offset R = p_i - p_j of length RLength.
	inline FVector3f SpikyGradient(const FVector3f& R, const float RLength, const float H, const float Coefficient)
	{
		if (RLength >= H || RLength <= 1e-6f)
		{
			return FVector3f(0.f, 0.f, 0.f);
		}
		const float D = H - RLength;
		return R * (Coefficient * D * D / RLength);
	}

	// Calls Visit(j) for every item of the 27 cells around a position, z, then y, then x from -1
	// up, except cells that lie Radius or further from the position (their items are further
	// still; pass infinity for all 27). Cells that share a hash are visited once, so no item is
	// seen twice; foreign items of a shared cell are the caller's to reject by distance. Inlined
	// into each kernel, so that the visitor's sums stay in registers.
	template<typename VisitType>
	FORCEINLINE void ForEachNeighbourWithin(const FVector3f& Position, const float Radius, const float InvCellSize, const uint32 HashMask, const TRDGBufferView<uint32>& CellStart,
		const TRDGBufferView<uint32>& CellCount, const TRDGBufferView<uint32>& Sorted, VisitType&& Visit)
	{
		const FIntVector Cell = GetCell(Position, InvCellSize);
		// Squared distances, in cells, from the position to the cells below (0) and above (2) it on
		// each axis, shortened by more than the rounding of the position's scaling so that no cell
		// holding a point within Radius is skipped.
		float Gap[3][3];
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			const float Scaled = Position[Axis] * InvCellSize;
			const float Within = FMath::Clamp(Scaled - float(Cell[Axis]), 0.f, 1.f);
			const float Margin = 1.0e-3f + 1.0e-6f * FMath::Abs(Scaled);
			const float Below = FMath::Max(Within - Margin, 0.f);
			const float Above = FMath::Max(1.f - Within - Margin, 0.f);
			Gap[Axis][0] = Below * Below;
			Gap[Axis][1] = 0.f;
			Gap[Axis][2] = Above * Above;
		}
		const float Reach = Radius * InvCellSize;
		const float ReachSquared = Reach * Reach;
		uint32 AxisHash[3][3];
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			for (int32 Offset = 0; Offset < 3; ++Offset)
			{
				AxisHash[Axis][Offset] = uint32(Cell[Axis] + Offset - 1) * CellHashFactors[Axis];
			}
		}
		// Hashes met so far, and a bit per low 10 bits of them so that only a likely repeat is
		// compared with the list.
		uint32 Seen[27];
		int32 NumSeen = 0;
		uint64 SeenBits[16] = {};
		for (int32 Z = 0; Z < 3; ++Z)
		{
			for (int32 Y = 0; Y < 3; ++Y)
			{
				const float GapYZ = Gap[2][Z] + Gap[1][Y];
				if (GapYZ >= ReachSquared)
				{
					continue;
				}
				for (int32 X = 0; X < 3; ++X)
				{
					if (GapYZ + Gap[0][X] >= ReachSquared)
					{
						continue;
					}
					const uint32 Hash = (AxisHash[0][X] ^ AxisHash[1][Y] ^ AxisHash[2][Z]) & HashMask;
					uint64& Bits = SeenBits[(Hash >> 6) & 15u];
					const uint64 Bit = uint64(1) << (Hash & 63u);
					if (Bits & Bit)
					{
						bool bSeen = false;
						for (int32 Index = 0; Index < NumSeen; ++Index)
						{
							bSeen |= Seen[Index] == Hash;
						}
						if (bSeen)
						{
							continue;
						}
					}
					Bits |= Bit;
					Seen[NumSeen++] = Hash;
					const uint32 Start = CellStart.Load(Hash);
					const uint32 Count = CellCount.Load(Hash);
					// One call of Visit, so that the compiler inlines it; a range past the end
					// takes the checked loads.
					const uint32* Items = Sorted.GetElements(Start, Count);
					for (uint32 Item = 0; Item < Count; ++Item)
					{
						Visit(Items ? Items[Item] : Sorted.Load(Start + Item));
					}
				}
			}
		}
	}

	// ForEachNeighbourWithin over all 27 cells.
	template<typename VisitType>
	void ForEachNeighbour(const FVector3f& Position, const float InvCellSize, const uint32 HashMask, const TRDGBufferView<uint32>& CellStart,
		const TRDGBufferView<uint32>& CellCount, const TRDGBufferView<uint32>& Sorted, VisitType&& Visit)
	{
		ForEachNeighbourWithin(Position, std::numeric_limits<float>::infinity(), InvCellSize, HashMask, CellStart, CellCount, Sorted, Visit);
	}

	// A unit normal packed octahedrally into two 16-bit halves of a float's bits; never 0.
	inline float PackContactNormal(const FVector3f& Normal)
	{
		const float L1 = FMath::Abs(Normal.X) + FMath::Abs(Normal.Y) + FMath::Abs(Normal.Z);
		float U = L1 > 0.f ? Normal.X / L1 : 0.f;
		float V = L1 > 0.f ? Normal.Y / L1 : 0.f;
		if (Normal.Z < 0.f)
		{
			const float OldU = U;
			U = (1.f - FMath::Abs(V)) * (OldU >= 0.f ? 1.f : -1.f);
			V = (1.f - FMath::Abs(OldU)) * (V >= 0.f ? 1.f : -1.f);
		}
		// 1 to 65535 per half, so the packed word is never 0 ("no contact").
		const uint32 QU = uint32(FMath::Clamp(U * 0.5f + 0.5f, 0.f, 1.f) * 65534.f + 0.5f) + 1u;
		const uint32 QV = uint32(FMath::Clamp(V * 0.5f + 0.5f, 0.f, 1.f) * 65534.f + 0.5f) + 1u;
		return std::bit_cast<float>(QU | (QV << 16));
	}
	inline bool HasContact(const float Packed)
	{
		return std::bit_cast<uint32>(Packed) != 0;
	}
	inline FVector3f UnpackContactNormal(const float Packed)
	{
		const uint32 Bits = std::bit_cast<uint32>(Packed);
		const float U = (float((Bits & 0xFFFFu) - 1u) / 65534.f) * 2.f - 1.f;
		const float V = (float((Bits >> 16) - 1u) / 65534.f) * 2.f - 1.f;
		FVector3f Normal(U, V, 1.f - FMath::Abs(U) - FMath::Abs(V));
		if (Normal.Z < 0.f)
		{
			const float OldX = Normal.X;
			Normal.X = (1.f - FMath::Abs(Normal.Y)) * (OldX >= 0.f ? 1.f : -1.f);
			Normal.Y = (1.f - FMath::Abs(OldX)) * (Normal.Y >= 0.f ? 1.f : -1.f);
		}
		return Normal.GetSafeNormal(1e-8f, FVector3f(0.f, 0.f, 1.f));
	}
}
