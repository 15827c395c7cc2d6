/*
 * Rebuilds a distance field by jump flooding, one Z slice per call and W cells at a time. The
 * first kernel places a surface point next to each sign change, the second passes points on
 * between cells Step apart, and the third turns each cell's point back into a signed distance.
 * Points are in cell units, in three arrays indexed like the distances. The first two read cells
 * of other slices, so a pass has to cover every slice before the next pass uses its output.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelDistanceFieldUtilitiesKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// Starting value of the best squared distance; a candidate whose squared distance overflows to
	// infinity or is NaN never gets below it.
	constexpr float LargestFloat = 3.4028234663852886e+38f;
	// All 32 bits set: a cell without a value, or a closest point not found yet (tested on x only).
	constexpr int32 EmptyMarker = -1;

	VOXEL_LANE_INLINE FFloatV MarkerLanes()
	{
		// The cast between vectors of equal size keeps the bits, so each lane is the NaN with all
		// bits set and not -1.0f.
		return (FFloatV)(FIntV{} + EmptyMarker);
	}

	// Compared as an integer: a float compare never matches a NaN.
	VOXEL_LANE_INLINE FIntV IsMarker(const FFloatV Value)
	{
		return CompareEqual((FIntV)Value, EmptyMarker);
	}

	// dy² rounded, then dx² and dz² added, each with one rounding where the target fuses;
	// unfused, (dx² + dy²) + dz² with every step rounded.
	VOXEL_LANE_INLINE FFloatV SquaredDistance(const FFloatV DX, const FFloatV DY, const FFloatV DZ)
	{
		return MulAdd(DZ, DZ, MulAdd(DX, DX, DY * DY));
	}

	// Calls Body(FirstCell, FirstX, Y, ActiveLanes) for the groups of W cells of every row of the slice:
	// whole groups, then one masked group for the rest of the row.
	template <typename FBody>
	VOXEL_LANE_INLINE void ForEachGroup(const int32 SliceZ, const int32 SizeX, const int32 SizeY, FBody Body)
	{
		if (SizeY <= 0 || SizeX <= 0)
		{
			return;
		}
		// With W = 8 and SizeX = 21, WholeX is 16: two whole groups, then a masked one for cells
		// 16 to 20.
		const int32 WholeX = SizeX / W * W;
		for (int32 Y = 0; Y < SizeY; Y++)
		{
			const int32 RowStart = SizeX * Y + SizeX * SizeY * SliceZ;
			for (int32 X = 0; X < WholeX; X += W)
			{
				Body(RowStart + X, X, Y, FIntV{} - 1);
			}
			if (WholeX < SizeX)
			{
				Body(RowStart + WholeX, WholeX, Y, ActiveLanes(WholeX, SizeX));
			}
		}
	}

	VOXEL_LANE_INLINE FFloatV LaneCoordinates(const int32 FirstX)
	{
		// Converts by value, unlike the vector casts used for the marker, which keep the bits.
		return __builtin_convertvector(LaneIndices() + FirstX, FFloatV);
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

// Looks at the six face neighbours of each cell for values of the opposite sign and puts the point
// where the line to one of them crosses zero. Zero counts as positive. Cells with no such
// neighbour, or without a value, get the marker.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelDistanceFieldUtilities_JumpFlood_Initialize)(
	const int32 SliceZ, const int32 SizeX, const int32 SizeY, const int32 SizeZ,
	const float* Distances, float* ClosestX, float* ClosestY, float* ClosestZ)
{
	const int32 SliceSize = SizeX * SizeY;
	ForEachGroup(SliceZ, SizeX, SizeY, [&](const int32 Cell, const int32 FirstX, const int32 Y, const FIntV Active)
	{
		const FIntV LaneX = LaneIndices() + FirstX;
		const FFloatV Value = LoadMasked(Distances + Cell, Active);
		const FIntV ValueBelowZero = Value < 0.0f;

		// Directions 0 to 5 are -x, +x, -y, +y, -z, +z; -1 is none.
		FFloatV Best = {};
		FFloatV Direction = FFloatV{} - 1.0f;
		const auto Try = [&](const int32 Offset, const FIntV InGrid, const float DirectionIndex)
		{
			if (!AnyBits(InGrid))
			{
				return;
			}
			// The mask matters inside the array too: for X = 0, offset -1 is the last cell of the
			// previous row, not a neighbour.
			const FFloatV Neighbour = LoadMasked(Distances + Cell + Offset, InGrid);
			// (n < best) differs from (v < 0): both are full masks, so XOR tells
			const FIntV Taken = InGrid & ((Neighbour < Best) ^ ValueBelowZero) & ~IsMarker(Neighbour);
			// Best starts at 0 and moves away from the cell's own sign, so the neighbour furthest
			// across zero wins, which gives the nearest crossing. For a negative cell a NaN
			// neighbour fails the compare and so passes the XOR, which is why markers are masked
			// out separately.
			Best = Select(Taken, Neighbour, Best);
			Direction = Select(Taken, FFloatV{} + DirectionIndex, Direction);
		};
		const FIntV None = {};
		Try(-1, Active & CompareGreater(LaneX, 0), 0.0f);
		Try(1, Active & CompareLess(LaneX + 1, SizeX), 1.0f);
		Try(-SizeX, Y >= 1 ? Active : None, 2.0f);
		Try(SizeX, Y + 1 < SizeY ? Active : None, 3.0f);
		Try(-SliceSize, SliceZ >= 1 ? Active : None, 4.0f);
		Try(SliceSize, SliceZ + 1 < SizeZ ? Active : None, 5.0f);

		// Linear interpolation: value 1 with neighbours -1 and -3 keeps -3, so T = 1 / 4. Once a
		// neighbour is taken the signs differ and the divisor is not zero; otherwise T may be NaN,
		// but the marker replaces the result.
		const FFloatV T = Value / (Value - Best);
		const FFloatV PointX = LaneCoordinates(FirstX);
		const FFloatV PointY = FFloatV{} + float(Y);
		const FFloatV PointZ = FFloatV{} + float(SliceZ);
		FFloatV OutX = Select(Direction == 0.0f, PointX - T, Select(Direction == 1.0f, PointX + T, PointX));
		FFloatV OutY = Select(Direction == 2.0f, PointY - T, Select(Direction == 3.0f, PointY + T, PointY));
		FFloatV OutZ = Select(Direction == 4.0f, PointZ - T, Select(Direction == 5.0f, PointZ + T, PointZ));

		const FIntV Empty = (Direction < 0.0f) | IsMarker(Value);
		OutX = Select(Empty, MarkerLanes(), OutX);
		OutY = Select(Empty, MarkerLanes(), OutY);
		OutZ = Select(Empty, MarkerLanes(), OutZ);
		StoreMasked(ClosestX + Cell, OutX, Active);
		StoreMasked(ClosestY + Cell, OutY, Active);
		StoreMasked(ClosestZ + Cell, OutZ, Active);
	});
}

// Each cell keeps the nearest of its own point and the points held by the 26 cells Step away along
// the axes and diagonals. Input and output arrays must be distinct, or later cells would read
// points already replaced in this pass.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelDistanceFieldUtilities_JumpFlood_JumpFlood)(
	const int32 SliceZ, const int32 SizeX, const int32 SizeY, const int32 SizeZ, const int32 Step,
	const float* InClosestX, const float* InClosestY, const float* InClosestZ,
	float* OutClosestX, float* OutClosestY, float* OutClosestZ)
{
	const int32 SliceSize = SizeX * SizeY;

	// The 26 offsets and their whole-slice tests, once per call; dz outermost, then dy, then dx.
	struct FCandidate
	{
		int32 Offset;
		int32 DX;
		int32 DY;
		int32 DZ;
	};
	FCandidate Candidates[26];
	int32 NumCandidates = 0;
	// The loop order decides which of two equally near points is kept, so changing it changes the
	// output.
	for (int32 DZ = -1; DZ <= 1; DZ++)
	{
		for (int32 DY = -1; DY <= 1; DY++)
		{
			for (int32 DX = -1; DX <= 1; DX++)
			{
				if (DX == 0 && DY == 0 && DZ == 0)
				{
					continue;
				}
				// With SizeX = 10 and Step = 4, the direction (-1, 1, 0) gives -4 + 40 = 36.
				Candidates[NumCandidates++] = {Step * DX + Step * SizeX * DY + Step * SliceSize * DZ, DX, DY, DZ};
			}
		}
	}
	const bool bInGridZ[3] = {SliceZ - Step >= 0, true, SliceZ + Step < SizeZ};

	ForEachGroup(SliceZ, SizeX, SizeY, [&](const int32 Cell, const int32 FirstX, const int32 Y, const FIntV Active)
	{
		const FIntV LaneX = LaneIndices() + FirstX;
		// X differs between the lanes of a group and needs a mask; Y and Z are shared, so one bool
		// per direction is enough.
		const FIntV InGridX[3] = {Active & CompareGreater(LaneX - Step, -1), Active, Active & CompareLess(LaneX + Step, SizeX)};
		const bool bInGridY[3] = {Y - Step >= 0, true, Y + Step < SizeY};

		const FFloatV PointX = LaneCoordinates(FirstX);
		const FFloatV PointY = FFloatV{} + float(Y);
		const FFloatV PointZ = FFloatV{} + float(SliceZ);

		FFloatV BestX = MarkerLanes();
		FFloatV BestY = MarkerLanes();
		FFloatV BestZ = MarkerLanes();
		FFloatV BestDistance = FFloatV{} + LargestFloat;

		const auto Consider = [&](const int32 Offset, const FIntV InGrid)
		{
			const FFloatV CandidateX = LoadMasked(InClosestX + Cell + Offset, InGrid);
			const FIntV Found = InGrid & ~IsMarker(CandidateX);
			// Y and Z are loaded only when some lane has a point.
			if (!AnyBits(Found))
			{
				return;
			}
			const FFloatV CandidateY = LoadMasked(InClosestY + Cell + Offset, Found);
			const FFloatV CandidateZ = LoadMasked(InClosestZ + Cell + Offset, Found);
			const FFloatV Distance = SquaredDistance(PointX - CandidateX, PointY - CandidateY, PointZ - CandidateZ);
			// Strictly below: ties keep the earlier candidate, and the own point has to beat the largest float.
			const FIntV Better = Found & (Distance < BestDistance);
			BestX = Select(Better, CandidateX, BestX);
			BestY = Select(Better, CandidateY, BestY);
			BestZ = Select(Better, CandidateZ, BestZ);
			BestDistance = Select(Better, Distance, BestDistance);
		};

		Consider(0, Active);
		for (const FCandidate& Candidate : Candidates)
		{
			if (!bInGridZ[Candidate.DZ + 1] || !bInGridY[Candidate.DY + 1])
			{
				continue;
			}
			Consider(Candidate.Offset, InGridX[Candidate.DX + 1]);
		}

		// Where no candidate was found all three still hold the marker.
		StoreMasked(OutClosestX + Cell, BestX, Active);
		StoreMasked(OutClosestY + Cell, BestY, Active);
		StoreMasked(OutClosestZ + Cell, BestZ, Active);
	});
}

// Overwrites Distances in place, taking only the sign from the old value. It touches no
// neighbours, so the depth of the grid is not needed.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelDistanceFieldUtilities_JumpFlood_ComputeDistances)(
	const int32 SliceZ, const int32 SizeX, const int32 SizeY, int32,
	const float* ClosestX, const float* ClosestY, const float* ClosestZ, float* Distances)
{
	ForEachGroup(SliceZ, SizeX, SizeY, [&](const int32 Cell, const int32 FirstX, const int32 Y, const FIntV Active)
	{
		const FFloatV X = LoadMasked(ClosestX + Cell, Active);
		const FFloatV PointY = FFloatV{} + float(Y);
		const FFloatV PointZ = FFloatV{} + float(SliceZ);
		const FFloatV DX = X - LaneCoordinates(FirstX);
		const FFloatV DY = LoadMasked(ClosestY + Cell, Active) - PointY;
		const FFloatV DZ = LoadMasked(ClosestZ + Cell, Active) - PointZ;
		const FFloatV Distance = Sqrt(SquaredDistance(DX, DY, DZ));
		const FFloatV Old = LoadMasked(Distances + Cell, Active);
		// The root is not negative, so setting the sign bit negates it: old -0.3 and distance 2
		// give -2.
		const FFloatV Signed = Select(Old < 0.0f, (FFloatV)((FIntV)Distance | int32(0x80000000u)), Distance);
		const FFloatV Result = Select(IsMarker(X), MarkerLanes(), Signed);
		StoreMasked(Distances + Cell, Result, Active);
	});
}
