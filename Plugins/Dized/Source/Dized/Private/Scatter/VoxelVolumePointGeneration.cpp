/*
 * Places at most one point per grid cell on the surface of a volume layer. MakeGrid turns the
 * bounds into a grid aligned to world blocks, the cell generator feeds the corner values of its
 * cells to the accumulator, and each cell picks the surface point nearest to a pseudo-random
 * target derived from its id. Generate then copies the collected points into buffers, samples
 * surface types and metadata at them if asked, and adds everything to the point set. Since ids and
 * targets come from world positions and the seed, the same cell corner gives the same id and
 * target again.
 */
#include "Scatter/VoxelVolumePointGeneration.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Containers/VoxelChunkedArray.h"
#include "Mesher/VoxelCellGenerator.h"
#include "Mesher/VoxelRegularCellTriangulation.h"
#include "Query/VoxelQuery.h"
#include "Scatter/VoxelPointGenerationAttributes.h"
#include "Scatter/VoxelPointSet.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "Startup/DizedNames.h"
#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Tasks/VoxelTaskContext.h"

#include <bit>

namespace VoxelVolumePointGeneration
{
	// Bounds past this, or cells larger, could not be floored, ceiled and grown by a block in int32.
	constexpr double MaxCoordinate = double(1 << 30);
	constexpr float MaxBlockSize = float(1 << 28);

	// Integer division in C++ rounds towards zero; this one rounds down, so negative coordinates
	// fall in the right block. With blocks of 16, -5 gives -1 (block start -16) where plain
	// division gives 0, and -16 gives -1 without a correction.
	int64 FloorDiv(const int64 A, const int64 B)
	{
		const int64 Quotient = A / B;
		return Quotient * B != A && ((A < 0) != (B < 0)) ? Quotient - 1 : Quotient;
	}

	// Puts the top 23 bits of the state in the mantissa of a float from 1 up to 2, then takes 1
	// away, giving a value from 0 up to but not including 1. State 0x80000000 gives 1.5 - 1 = 0.5.
	float FractionFromState(const uint32 State)
	{
		return std::bit_cast<float>(0x3f800000u | (State >> 9)) - 1.f;
	}

	// Collects the accepted points while the cell generator runs. The seven arrays grow together:
	// one index describes the same point in all of them, so a cell must be rejected before the
	// first Add or pass all the way through.
	struct FAccumulator
	{
		FVector3d Start;
		double D = 0.0;
		float Looseness = 0.f;
		float MinMeasure = 0.f;
		FVoxelBox Bounds;
		int32 Seed = 0;

		TVoxelChunkedArray<uint64> Ids;
		TVoxelChunkedArray<double> X;
		TVoxelChunkedArray<double> Y;
		TVoxelChunkedArray<double> Z;
		TVoxelChunkedArray<float> NormalX;
		TVoxelChunkedArray<float> NormalY;
		TVoxelChunkedArray<float> NormalZ;

		static void AddCell(void* Context, const FIntVector& Cell, const float (&Values)[8])
		{
			// The generator takes a plain function and a context pointer; the context has to be
			// the FAccumulator handed to Run.
			static_cast<FAccumulator*>(Context)->Add(Cell, Values);
		}

		void Add(const FIntVector& Cell, const float (&Values)[8])
		{
			const FVector3d CellMin = Start + FVector3d(Cell) * D;
			// The id comes from the cell's world corner, not its index in the grid, so it does not
			// change when other bounds move the grid's start but the corner stays where it was.
			const uint64 Id = FVoxelScatterIds::MakePointId(Seed, CellMin.X, CellMin.Y, CellMin.Z);

			FVoxelVolumePointGeneration::FCellPoint Point;
			if (!FVoxelVolumePointGeneration::FindCellPoint(Values, FVoxelVolumePointGeneration::GetCellTarget(Id, Looseness), Point))
			{
				return;
			}
			// Both sides are squared areas: Generate stores MinCellArea times itself, so a minimum
			// of 3 is compared as 9.
			if (double(MinMeasure) > Point.SurfaceMeasure)
			{
				return;
			}
			const FVector3d World = CellMin + FVector3d(Point.Position) * D;
			// The grid is grown to whole blocks, so it has cells outside the requested bounds;
			// their points are dropped here.
			if (!Bounds.Contains(World))
			{
				return;
			}
			// GetCellNormal works in cell units, 0 to 1 along each axis, so the world position is
			// brought back to them.
			const FVector3f Normal = FVoxelVolumePointGeneration::GetCellNormal(Values, FVector3f((World - CellMin) / D));

			Ids.Add(Id);
			X.Add(World.X);
			Y.Add(World.Y);
			Z.Add(World.Z);
			NormalX.Add(Normal.X);
			NormalY.Add(Normal.Y);
			NormalZ.Add(Normal.Z);
		}
	};

	// A chunked array is contiguous only inside a chunk, so each chunk is copied on its own and
	// the last one may be partial. With 1000 elements per chunk, 2500 elements would go as 1000,
	// 1000 and 500. The destination must already hold From.Num() elements.
	template <typename T>
	void CopyOut(const TVoxelChunkedArray<T>& From, T* To)
	{
		for (int32 Index = 0; Index < From.Num(); Index += TVoxelChunkedArray<T>::NumPerChunk)
		{
			FMemory::Memcpy(To + Index, &From[Index], FMath::Min(From.Num() - Index, TVoxelChunkedArray<T>::NumPerChunk) * sizeof(T));
		}
	}
}

// Snaps the bounds outwards to world-aligned blocks and counts the cells. For a spacing of 128 the
// block is 2048; an axis from -50 to 250 then starts at -2048 and ends at 2048, which gives 32
// cells. On false OutGrid may be partly written and must not be used.
bool FVoxelVolumePointGeneration::MakeGrid(const FVoxelBox& Bounds, const double DistanceBetweenPoints, FGrid& OutGrid)
{
	using namespace VoxelVolumePointGeneration;

	const double D = DistanceBetweenPoints;
	// Written as a negated comparison so that NaN is refused too, like zero and negative spacings;
	// the bounds checks below work the same way.
	if (!(D > 0.0) || !FMath::IsFinite(D))
	{
		return false;
	}
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		if (!(FMath::Abs(Bounds.Min[Axis]) <= MaxCoordinate) ||
			!(FMath::Abs(Bounds.Max[Axis]) <= MaxCoordinate) ||
			!(Bounds.Min[Axis] <= Bounds.Max[Axis]))
		{
			return false;
		}
	}

	// A block spans 16 cells, but never less than 16 units, so spacings below 1 put more cells in
	// a block.
	const float BlockSizeFloat = FMath::Max(float(D) * 16.f, 16.f);
	if (!(BlockSizeFloat <= MaxBlockSize))
	{
		return false;
	}
	const int64 BlockSize = FMath::CeilToInt32(BlockSizeFloat);

	int64 NumCells = 1;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		const int64 Min = FMath::FloorToInt32(Bounds.Min[Axis]);
		const int64 Max = FMath::CeilToInt32(Bounds.Max[Axis]);
		const int64 Start = FloorDiv(Min, BlockSize) * BlockSize;
		// The block after the one holding Max's floor is the end, so a Max exactly on a block edge
		// still gets a further block: with blocks of 2048, Max 2048 ends at 4096.
		const int64 End = (FloorDiv(Max, BlockSize) + 1) * BlockSize;
		// In double first: a tiny spacing gives a count no integer holds.
		const double Size = FMath::CeilToDouble(double(End - Start) * (1.0 / D));
		if (!(Size <= double(MaxCells)))
		{
			return false;
		}
		NumCells *= int64(Size);
		// Each axis can pass alone while the product does not, so the running total is checked
		// after every axis.
		if (NumCells > MaxCells)
		{
			return false;
		}
		OutGrid.Start[Axis] = double(Start);
		OutGrid.Size[Axis] = int32(Size);
	}
	return true;
}

// Steps a linear congruential generator three times from the low 32 bits of the id, one step per
// axis, so the target depends on the id and Looseness alone. Each coordinate runs from 0 up to
// Looseness in cell units: with 0 each target is the cell's minimum corner, with 1 it can lie
// anywhere in the cell.
FVector3f FVoxelVolumePointGeneration::GetCellTarget(const uint64 Id, const float Looseness)
{
	uint32 State = uint32(Id);
	float Fractions[3];
	for (float& Fraction : Fractions)
	{
		State = State * 196314165u + 907633515u;
		Fraction = VoxelVolumePointGeneration::FractionFromState(State);
	}
	return FVector3f(Looseness * Fractions[0], Looseness * Fractions[1], Looseness * Fractions[2]);
}

// Triangulates the cell from its eight corner values and takes the point of those triangles
// nearest to Target, in cell units. OutPoint is written even when the result is false, so it means
// something only on true.
bool FVoxelVolumePointGeneration::FindCellPoint(const float (&Values)[8], const FVector3f& Target, FCellPoint& OutPoint)
{
	using FTriangulation = FVoxelRegularCellTriangulation;
	FTriangulation::FCell Cell;
	FTriangulation::Triangulate(Values, FTriangulation::GetCase(Values), Cell);
	FTriangulation::FNearestPoint Nearest;
	const bool bFound = FTriangulation::FindNearestPoint(Cell, Target, FTriangulation::MinTriangleAreaSquared, Nearest);
	OutPoint.Position = Nearest.Position;
	OutPoint.SurfaceMeasure = Nearest.SurfaceMeasure;
	return bFound;
}

// Takes the gradient of the trilinear interpolation at Position: for each axis, the value on the
// far face minus the value on the near face. In a corner's index bit 0 is X, bit 1 is Y and bit 2
// is Z, so the X faces are 1, 3, 5, 7 and 0, 2, 4, 6. Values of 1 on the first four and 0 on the
// others give (1, 0, 0): the normal points towards rising values.
FVector3f FVoxelVolumePointGeneration::GetCellNormal(const float (&Values)[8], const FVector3f& Position)
{
	const auto Lerp = [](const float A, const float B, const float T) { return A + (B - A) * T; };
	// The bilinear interpolation on a face, corners (0, 0), (1, 0), (0, 1), (1, 1) of its axes U, V.
	const auto Face = [&](const int32 C00, const int32 C10, const int32 C01, const int32 C11, const float U, const float V)
	{
		return Lerp(Lerp(Values[C00], Values[C10], U), Lerp(Values[C01], Values[C11], U), V);
	};
	const float TX = Position.X;
	const float TY = Position.Y;
	const float TZ = Position.Z;
	FVector3f Gradient(
		Face(1, 3, 5, 7, TY, TZ) - Face(0, 2, 4, 6, TY, TZ),
		Face(2, 3, 6, 7, TX, TZ) - Face(0, 1, 4, 5, TX, TZ),
		Face(4, 5, 6, 7, TX, TY) - Face(0, 1, 2, 3, TX, TY));

	const float SizeSquared = Gradient.SizeSquared();
	// A gradient already of unit length is returned untouched, without the rounding of a
	// normalisation.
	if (SizeSquared == 1.f)
	{
		return Gradient;
	}
	// Below a length of 0.0001 the field is too flat to give a direction, so the point gets a zero
	// normal instead of a division by almost nothing.
	if (SizeSquared < 1e-8f)
	{
		return FVector3f::ZeroVector;
	}
	return Gradient * FMath::InvSqrt(SizeSquared);
}

TSharedRef<FVoxelPointSet> FVoxelVolumePointGeneration::Generate(const FInputs& Inputs)
{
	using namespace VoxelVolumePointGeneration;

	const TSharedRef<FVoxelPointSet> Result = FVoxelPointSet::Create();

	FGrid Grid;
	if (!MakeGrid(Inputs.Bounds, Inputs.DistanceBetweenPoints, Grid))
	{
		return Result;
	}

	const FVoxelQuery& Query = Inputs.Query;
	FAccumulator Accumulator;
	Accumulator.Start = Grid.Start;
	Accumulator.D = Inputs.DistanceBetweenPoints;
	Accumulator.Looseness = Inputs.Looseness;
	Accumulator.MinMeasure = Inputs.MinCellArea * Inputs.MinCellArea;
	Accumulator.Bounds = Inputs.Bounds;
	Accumulator.Seed = Inputs.Seed;

	{
		// The generator counts corners, the grid cubes.
		FVoxelCellGenerator Cells(
			Query.LOD,
			Query.Layers,
			Query.SurfaceTypeTable,
			Grid.Start,
			Grid.Size + FIntVector(1),
			float(Inputs.DistanceBetweenPoints),
			Inputs.Layer,
			nullptr);
		// The accumulator is read as soon as Run returns and Add takes no lock, so the cells have
		// to arrive one at a time and before the return.
		Cells.Run(Query.DependencyCollector, &FAccumulator::AddCell, &Accumulator, nullptr);
	}

	// A cancelled run may have visited only some of the cells, so the result stays empty rather
	// than partial.
	if (FVoxelTaskContext::ShouldCancel())
	{
		return Result;
	}

	const int32 Num = Accumulator.Ids.Num();
	if (Num == 0)
	{
		return Result;
	}

	FVoxelPointIdBuffer Ids;
	Ids.Allocate(Num);
	// The ids are copied as raw 64-bit values, which holds only while FVoxelPointId has that size.
	static_assert(sizeof(FVoxelPointId) == sizeof(uint64));
	CopyOut(Accumulator.Ids, static_cast<uint64*>(Ids.GetRawData()));

	FVoxelDoubleVectorBuffer Positions;
	Positions.X.Allocate(Num);
	Positions.Y.Allocate(Num);
	Positions.Z.Allocate(Num);
	CopyOut(Accumulator.X, static_cast<double*>(Positions.X.GetRawData()));
	CopyOut(Accumulator.Y, static_cast<double*>(Positions.Y.GetRawData()));
	CopyOut(Accumulator.Z, static_cast<double*>(Positions.Z.GetRawData()));

	FVoxelVectorBuffer Normals;
	Normals.X.Allocate(Num);
	Normals.Y.Allocate(Num);
	Normals.Z.Allocate(Num);
	CopyOut(Accumulator.NormalX, static_cast<float*>(Normals.X.GetRawData()));
	CopyOut(Accumulator.NormalY, static_cast<float*>(Normals.Y.GetRawData()));
	CopyOut(Accumulator.NormalZ, static_cast<float*>(Normals.Z.GetRawData()));

	TSharedPtr<FVoxelSurfaceTypeBlendBuffer> SurfaceTypes;
	TArray<TSharedRef<FVoxelBuffer>> SampledMetadatas;
	if (Inputs.bQuerySurfaceTypes || Inputs.Metadatas.Num() > 0)
	{
		if (Inputs.bQuerySurfaceTypes)
		{
			SurfaceTypes = MakeShared<FVoxelSurfaceTypeBlendBuffer>();
			SurfaceTypes->AllocateZeroed(Num);
		}
		FVoxelMetadataOutputs MetadataOutputs;
		for (const FVoxelMetadataRef& Metadata : Inputs.Metadatas)
		{
			// SampledMetadatas keeps the buffers alive while MetadataOutputs points at them, and
			// holds them in the order of Inputs.Metadatas, with which it is passed on below.
			const TSharedRef<FVoxelBuffer> Buffer = Metadata.MakeDefaultBuffer(Num);
			SampledMetadatas.Add(Buffer);
			MetadataOutputs.Add(Metadata, &*Buffer);
		}
		(void)Query.SampleVolumeLayerWithAttributes(
			Inputs.Layer,
			Positions,
			SurfaceTypes
				? TArrayView<FVoxelSurfaceTypeBlend>(static_cast<FVoxelSurfaceTypeBlend*>(SurfaceTypes->GetRawData()), SurfaceTypes->Num())
				: TArrayView<FVoxelSurfaceTypeBlend>(),
			MetadataOutputs.Num() > 0 ? &MetadataOutputs : nullptr);

		if (SurfaceTypes && Inputs.bResolveSurfaceTypes)
		{
			// Smart types are resolved at full detail, whatever the query's LOD.
			FVoxelSmartSurfaceInputs Resolver(
				0,
				Inputs.Layer,
				&Query.Layers,
				&Query.SurfaceTypeTable,
				&Query.DependencyCollector,
				Positions,
				Normals,
				static_cast<FVoxelSurfaceTypeBlend*>(SurfaceTypes->GetRawData()),
				SurfaceTypes->Num());
			// Resolving works on the blends in place, so it has to follow the sampling that fills
			// them.
			Resolver.Resolve();
		}
	}

	FVoxelPointGenerationAttributes::Add(*Result, Num, MoveTemp(Ids), Positions, Normals, Inputs.NeighborBounds, SurfaceTypes, Inputs.Metadatas, SampledMetadatas);
	return Result;
}
