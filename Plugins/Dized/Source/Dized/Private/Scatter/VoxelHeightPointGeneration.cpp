/*
 * Scatters points over a height layer. GeneratePlanarPoints proposes XY positions cell by cell, on
 * a lattice aligned to the world's origin and with a sequence derived from the seed and the cell,
 * so the proposals do not depend on where the requested bounds begin. Generate samples the layer
 * at the proposals, keeps those whose height lies within the Z bounds, and adds ids, normals,
 * surface types and metadata for them. The list of kept indices ties these arrays together, so
 * they share one order.
 */
#include "Scatter/VoxelHeightPointGeneration.h"
#include "Math/Sobol.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelGradientUtilities.h"
#include "Query/VoxelQuery.h"
#include "Scatter/VoxelPointGenerationAttributes.h"
#include "Scatter/VoxelPointSet.h"
#include "Startup/DizedNames.h"
#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "Tasks/VoxelTaskContext.h"

#include <bit>

namespace VoxelHeightPointGeneration
{
	uint32 Rotl(const uint32 Value, const int32 Shift)
	{
		return std::rotl(Value, Shift);
	}

	// The final avalanche of the 32-bit multiply-rotate hash.
	uint32 Finalize(uint32 Hash)
	{
		Hash ^= Hash >> 16;
		Hash *= 0x85ebca6bu;
		Hash ^= Hash >> 13;
		Hash *= 0xc2b2ae35u;
		Hash ^= Hash >> 16;
		return Hash;
	}

	// Integer division truncates toward zero, which is wrong for cells below the origin: -5 / 16
	// gives 0, and the correction turns it into -1. B must not be zero.
	int64 FloorDiv(const int64 A, const int64 B)
	{
		const int64 Quotient = A / B;
		return Quotient * B != A && ((A < 0) != (B < 0)) ? Quotient - 1 : Quotient;
	}

	// Counterpart of FloorDiv: 5 / 16 gives 0 and is raised to 1, while -5 / 16 stays at 0.
	int64 CeilDiv(const int64 A, const int64 B)
	{
		const int64 Quotient = A / B;
		return Quotient * B != A && ((A < 0) == (B < 0)) ? Quotient + 1 : Quotient;
	}

	// Puts the top 23 bits into the mantissa of a float in [1, 2) and subtracts 1, so the result
	// lies in [0, 1). State 0x80000000 gives 1.5 - 1 = 0.5.
	float FractionFromState(const uint32 State)
	{
		return std::bit_cast<float>(0x3f800000u | (State >> 9)) - 1.f;
	}

	// Mirrors the binary digits around the point: index 6 is 110, read from the low end as 0 * 0.5
	// + 1 * 0.25 + 1 * 0.125 = 0.375. Index 0 gives 0.
	float RadicalInverse2(uint32 Index)
	{
		float Result = 0.f;
		float Weight = 0.5f;
		while (Index != 0)
		{
			Result += Weight * float(Index & 1);
			Index >>= 1;
			Weight *= 0.5f;
		}
		return Result;
	}

	// The same in base 3: index 5 has the digits 2, then 1 from the low end, giving 2/3 + 1/9,
	// about 0.778.
	float RadicalInverse3(uint32 Index)
	{
		constexpr float Inverse = 0.33333334f;
		float Result = 0.f;
		float Weight = Inverse;
		while (Index != 0)
		{
			Result += Weight * float(Index % 3);
			Index /= 3;
			Weight *= Inverse;
		}
		return Result;
	}

	// Bounds past this, or cells larger, could not be floored, ceiled and grown by a cell in int32.
	constexpr double MaxCoordinate = double(1 << 30);
	constexpr double MaxCellSize = double(1 << 28);
}

// Hashes the cell's four corner values and combines them with the seed. The maximum corner takes
// part, so a different cell size yields other sequences even for cells that start at the same
// corner.
uint32 FVoxelHeightPointGeneration::GetCellBase(const int32 Seed, const FIntRect& Cell)
{
	using namespace VoxelHeightPointGeneration;

	uint32 Hash = 0xecaa0261u;
	for (const int32 Word : {Cell.Min.X, Cell.Min.Y, Cell.Max.X, Cell.Max.Y})
	{
		uint32 K = uint32(Word);
		K *= 0xcc9e2d51u;
		K = Rotl(K, 15);
		K *= 0x1b873593u;
		Hash ^= K;
		Hash = Rotl(Hash, 13);
		Hash = Hash * 5 + 0xe6546b64u;
	}
	Hash ^= 4;

	// The cast to uint32 comes first so that a negative seed is not sign-extended: -1 enters as
	// 0xFFFFFFFF. Seed and cell are mixed separately before they are combined.
	const uint64 Mixed = FVoxelScatterIds::Mix(uint64(uint32(Seed)), 0xecaa0261u) ^ FVoxelScatterIds::Mix(uint64(Hash), 0);
	return uint32(Mixed ^ (Mixed >> 33));
}

// Returns true only if at least one point lies within the bounds, whose edges are inclusive; Z is
// ignored. Invalid input, or more cells or points than the limits allow, gives false.
bool FVoxelHeightPointGeneration::GeneratePlanarPoints(const FVoxelBox& Bounds, const EVoxelHeightScatterType Type, const double DistanceBetweenPoints, const float Looseness, const int32 Seed, TArray<double>& OutX, TArray<double>& OutY)
{
	using namespace VoxelHeightPointGeneration;

	const double D = DistanceBetweenPoints;
	// Written as a negation so that NaN, which fails every comparison, is rejected too; the tests
	// below follow the same pattern.
	if (!(D > 0.0) || !FMath::IsFinite(D))
	{
		return false;
	}
	for (const double Coordinate : {Bounds.Min.X, Bounds.Min.Y, Bounds.Max.X, Bounds.Max.Y})
	{
		if (!(FMath::Abs(Coordinate) <= MaxCoordinate))
		{
			return false;
		}
	}
	if (!(Bounds.Min.X <= Bounds.Max.X) || !(Bounds.Min.Y <= Bounds.Max.Y))
	{
		return false;
	}

	const FIntPoint AreaMin(FMath::FloorToInt32(Bounds.Min.X), FMath::FloorToInt32(Bounds.Min.Y));
	// The extra 1 makes the maximum exclusive. With a cell size of 32 and bounds ending at exactly
	// 96, the area ends at 97, so the cell starting at 96 is still visited and can place a point
	// on that edge.
	const FIntPoint AreaMax(FMath::CeilToInt32(Bounds.Max.X) + 1, FMath::CeilToInt32(Bounds.Max.Y) + 1);

	// A cell spans 16 spacings, at least 16 units, rounded up to a whole number: a spacing of 2.5
	// gives 40, a spacing of 0.5 gives 16.
	const double CellSizeDouble = FMath::CeilToDouble(FMath::Max(16.0 * D, 16.0));
	if (CellSizeDouble > MaxCellSize)
	{
		return false;
	}
	const int64 CellSize = int64(CellSizeDouble);

	const int64 StartX = FloorDiv(AreaMin.X, CellSize);
	const int64 EndX = CeilDiv(AreaMax.X, CellSize);
	const int64 StartY = FloorDiv(AreaMin.Y, CellSize);
	const int64 EndY = CeilDiv(AreaMax.Y, CellSize);
	const int64 NumCells = (EndX - StartX) * (EndY - StartY);
	if (NumCells > MaxCells)
	{
		return false;
	}

	// Tested in double first: a tiny spacing gives a count no integer holds.
	const double NumPerCellDouble = FMath::CeilToDouble(CellSizeDouble * CellSizeDouble / (D * D));
	// With a cell size of 40 and a spacing of 2.5 a cell holds 1600 / 6.25 = 256 proposals. The
	// int32 casts in the reserves below lean on this limit.
	if (!(NumPerCellDouble * double(NumCells) <= double(MaxPoints)))
	{
		return false;
	}
	const int64 NumPerCell = int64(NumPerCellDouble);

	OutX.Reset();
	OutY.Reset();
	OutX.Reserve(int32(NumCells * NumPerCell));
	OutY.Reserve(int32(NumCells * NumPerCell));

	const auto Append = [&](const double X, const double Y)
	{
		// Cells reach beyond the bounds, so proposals are cut back to them here.
		if (Bounds.Min.X <= X && X <= Bounds.Max.X && Bounds.Min.Y <= Y && Y <= Bounds.Max.Y)
		{
			OutX.Add(X);
			OutY.Add(Y);
		}
	};

	for (int64 CellX = StartX; CellX < EndX; CellX++)
	{
		for (int64 CellY = StartY; CellY < EndY; CellY++)
		{
			const int32 X0 = int32(CellX * CellSize);
			const int32 Y0 = int32(CellY * CellSize);
			const int32 X1 = int32(X0 + CellSize);
			const int32 Y1 = int32(Y0 + CellSize);
			const uint32 Base = GetCellBase(Seed, FIntRect(FIntPoint(X0, Y0), FIntPoint(X1, Y1)));
			const double Width = double(X1 - X0);
			const double Height = double(Y1 - Y0);

			switch (Type)
			{
			case EVoxelHeightScatterType::Grid:
			{
				// The cell is at least 16 spacings wide, so there is always a column to divide by.
				// A spacing of 0.3 gives 53 columns and 2809 points, below the 2845 allowed per
				// cell.
				const int64 NumColumns = int64(Width / D);
				const int64 Count = FMath::Min(NumColumns * NumColumns, NumPerCell);
				uint32 State = Base;
				for (int64 Index = 0; Index < Count; Index++)
				{
					const int64 Column = Index % NumColumns;
					const int64 Row = Index / NumColumns;
					const uint32 StateA = State * 196314165u + 907633515u;
					const uint32 StateB = StateA * 196314165u + 907633515u;
					// Advanced before the bounds test: a rejected point uses up its two draws as
					// well, so the points after it stay the same whatever the bounds.
					State = StateB;
					// Jitter only pushes away from the lattice corner, by less than Looseness
					// spacings. At spacing 100 and looseness 0.5, a fraction of 0.5 moves the
					// point by 25; looseness 0 leaves a plain grid.
					const double X = double(FractionFromState(StateA)) * double(Looseness) * D + (double(Column) * D + double(X0));
					if (Bounds.Min.X <= X && X <= Bounds.Max.X)
					{
						Append(X, double(FractionFromState(StateB)) * double(Looseness) * D + (double(Row) * D + double(Y0)));
					}
				}
				break;
			}
			case EVoxelHeightScatterType::Sobol:
			{
				// Base and its scrambled copy seed the two axes differently, so each cell starts
				// at its own offset.
				FVector2D Point = FSobol::RandomSobolCell2D(0, 1, FIntPoint(0, 0), FIntPoint(int32(Base), int32(Finalize(Base))));
				for (int64 Index = 0; Index < NumPerCell; Index++)
				{
					Append(Width * Point.X + double(X0), Point.Y * Height + double(Y0));
					// Each point is derived from the one before, so the step is taken for rejected
					// points too.
					Point = FSobol::NextSobolCell2D(int32(Index + 1), 1, Point);
				}
				break;
			}
			case EVoxelHeightScatterType::Halton:
			{
				// Every cell walks the same sequence but starts at its own hash, so neighbors do
				// not repeat each other's pattern.
				int32 Index = int32(Base);
				for (int64 Proposal = 0; Proposal < NumPerCell; Proposal++)
				{
					const float U = RadicalInverse2(uint32(Index));
					const float V = RadicalInverse3(uint32(Index));
					Append(double(U * float(X1 - X0) + float(X0)), double(V * float(Y1 - Y0) + float(Y0)));
					// Incremented as unsigned, where running past the largest value wraps to 0
					// instead of overflowing a signed integer.
					Index = int32(uint32(Index) + 1);
				}
				break;
			}
			default:
				OutX.Reset();
				OutY.Reset();
				return false;
			}
		}
	}

	OutX.Shrink();
	OutY.Shrink();
	return OutX.Num() > 0;
}

// Returns the set as created when there are no proposals or the task is cancelled.
TSharedRef<FVoxelPointSet> FVoxelHeightPointGeneration::Generate(const FInputs& Inputs)
{
	const TSharedRef<FVoxelPointSet> Result = FVoxelPointSet::Create();

	TArray<double> PlanarX;
	TArray<double> PlanarY;
	if (!GeneratePlanarPoints(Inputs.Bounds, Inputs.Type, Inputs.DistanceBetweenPoints, Inputs.Looseness, Inputs.Seed, PlanarX, PlanarY))
	{
		return Result;
	}
	const int32 NumPlanar = PlanarX.Num();

	FVoxelDoubleVector2DBuffer Planar;
	Planar.X.Allocate(NumPlanar);
	Planar.Y.Allocate(NumPlanar);
	FMemory::Memcpy(Planar.X.GetRawData(), PlanarX.GetData(), NumPlanar * sizeof(double));
	FMemory::Memcpy(Planar.Y.GetRawData(), PlanarY.GetData(), NumPlanar * sizeof(double));
	PlanarX.Empty();
	PlanarY.Empty();

	FVoxelSurfaceTypeBlendBuffer SampledSurfaceTypes;
	if (Inputs.bQuerySurfaceTypes)
	{
		// Left empty when surface types are not wanted; the query below then gets a view of zero
		// elements.
		SampledSurfaceTypes.AllocateZeroed(NumPlanar);
	}
	FVoxelMetadataOutputs MetadataOutputs;
	TArray<TSharedRef<FVoxelBuffer>> SampledMetadatas;
	for (const FVoxelMetadataRef& Metadata : Inputs.Metadatas)
	{
		const TSharedRef<FVoxelBuffer> Buffer = Metadata.MakeDefaultBuffer(NumPlanar);
		// SampledMetadatas owns the buffers while MetadataOutputs only points to them, so it must
		// outlive the query.
		SampledMetadatas.Add(Buffer);
		MetadataOutputs.Add(Metadata, &*Buffer);
	}

	const FVoxelQuery& Query = Inputs.Query;
	// One query fills heights, surface types and metadata for all proposals, so index i means the
	// same point in each of them.
	const FVoxelFloatBuffer Heights = Query.SampleHeightLayerWithAttributes(
		Inputs.Layer,
		Planar,
		TArrayView<FVoxelSurfaceTypeBlend>(static_cast<FVoxelSurfaceTypeBlend*>(SampledSurfaceTypes.GetRawData()), SampledSurfaceTypes.Num()),
		MetadataOutputs.Num() > 0 ? &MetadataOutputs : nullptr);

	if (FVoxelTaskContext::ShouldCancel())
	{
		return Result;
	}

	// Ascending indices into the proposals. Every later gather uses this list, which keeps the
	// outputs aligned with Positions.
	TArray<int32> Kept;
	Kept.Reserve(NumPlanar);
	for (int32 Index = 0; Index < NumPlanar; Index++)
	{
		const float Height = Heights[Index];
		if (!FMath::IsNaN(Height) && Inputs.Bounds.Min.Z <= double(Height) && double(Height) <= Inputs.Bounds.Max.Z)
		{
			Kept.Add(Index);
		}
	}
	const int32 Num = Kept.Num();

	FVoxelDoubleVectorBuffer Positions;
	Positions.X.Allocate(Num);
	Positions.Y.Allocate(Num);
	Positions.Z.Allocate(Num);
	FVoxelPointIdBuffer Ids;
	Ids.Allocate(Num);
	FVoxelDoubleVector2DBuffer KeptPlanar;
	KeptPlanar.X.Allocate(Num);
	KeptPlanar.Y.Allocate(Num);
	for (int32 Point = 0; Point < Num; Point++)
	{
		const int32 Index = Kept[Point];
		const double X = Planar.X[Index];
		const double Y = Planar.Y[Index];
		const double Z = double(Heights[Index]);
		Positions.X.Edit(Point) = X;
		Positions.Y.Edit(Point) = Y;
		Positions.Z.Edit(Point) = Z;
		KeptPlanar.X.Edit(Point) = X;
		KeptPlanar.Y.Edit(Point) = Y;
		// The id depends on the seed and the position, not on the index, so a point keeps its id
		// when others are added or dropped around it.
		Ids.Edit(Point).PointId = FVoxelScatterIds::MakePointId(Inputs.Seed, X, Y, Z);
	}

	constexpr float NormalStep = 100.f;
	// Only kept points are sampled again for their slope. Splitting and collapsing must use the
	// same step, or the normals would be scaled wrongly.
	const FVoxelFloatBuffer NormalHeights = Query.SampleHeightLayer(Inputs.Layer, FVoxelGradientUtilities::SplitPositions2D_Double(KeptPlanar, NormalStep));
	const FVoxelVectorBuffer Normals = FVoxelGradientUtilities::CollapseNormal2D(NormalHeights, Num, NormalStep);

	TSharedPtr<FVoxelSurfaceTypeBlendBuffer> SurfaceTypes;
	if (Inputs.bQuerySurfaceTypes)
	{
		SurfaceTypes = StaticCastSharedRef<FVoxelSurfaceTypeBlendBuffer>(SampledSurfaceTypes.Gather(Kept));
		if (Inputs.bResolveSurfaceTypes && Num > 0)
		{
			// Works in place on the gathered blends, through the raw pointer, and needs Positions
			// and Normals in that same order.
			FVoxelSmartSurfaceInputs Resolver(
				Query.LOD,
				Inputs.Layer,
				&Query.Layers,
				&Query.SurfaceTypeTable,
				&Query.DependencyCollector,
				Positions,
				Normals,
				static_cast<FVoxelSurfaceTypeBlend*>(SurfaceTypes->GetRawData()),
				SurfaceTypes->Num());
			Resolver.Resolve();
		}
	}

	TArray<TSharedRef<FVoxelBuffer>> KeptMetadatas;
	KeptMetadatas.Reserve(SampledMetadatas.Num());
	for (const TSharedRef<FVoxelBuffer>& Sampled : SampledMetadatas)
	{
		// Stays in the order of Inputs.Metadatas, since both lists are handed over together below.
		KeptMetadatas.Add(Sampled->Gather(Kept));
	}
	// Also reached with Num at 0, when no height was within the bounds: attributes are then added
	// for zero points.
	FVoxelPointGenerationAttributes::Add(*Result, Num, MoveTemp(Ids), Positions, Normals, Inputs.NeighborBounds, SurfaceTypes, Inputs.Metadatas, KeptMetadatas);
	return Result;
}
