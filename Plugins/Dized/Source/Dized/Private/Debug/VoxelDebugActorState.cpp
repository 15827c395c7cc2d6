/*
 * Samples a voxel layer at grid points on the six faces of a cube and turns each distance into a
 * colour. Compute lays the faces side by side in one image, queries all positions in a single call
 * and passes each result through GetDistanceColor. Layers, SurfaceTypes, Layer, LOD and
 * LocalToWorld must be set first; Colors and DependencyTracker are the results.
 */
#include "Debug/VoxelDebugActorState.h"

#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Startup/DizedNames.h"
#include "Surface/VoxelSurfaceTypeTable.h"

void FVoxelDebugActorState::Compute()
{
	check(Layers && SurfaceTypes);
	constexpr int32 Last = FaceSize - 1;
	const int32 NumSamples = Width * Height;

	FVoxelDoubleVectorBuffer Positions;
	Positions.X.Allocate(NumSamples);
	Positions.Y.Allocate(NumSamples);
	Positions.Z.Allocate(NumSamples);
	for (int32 Face = 0; Face < 6; Face++)
	{
		for (int32 Row = 0; Row < FaceSize; Row++)
		{
			for (int32 Column = 0; Column < FaceSize; Column++)
			{
				const double J = Row;
				const double K = Column;
				const FVector GridPoint =
					Face == 0 ? FVector(0, K, J) :
					Face == 1 ? FVector(Last, K, J) :
					Face == 2 ? FVector(K, 0, J) :
					Face == 3 ? FVector(K, Last, J) :
					Face == 4 ? FVector(K, J, 0) :
					FVector(K, J, Last);
				const FVector Position(LocalToWorld.TransformPosition(GridPoint));
				// With a FaceSize of 128, face 2, row 1, column 3 goes to 3 + 256 + Width.
				const int32 Index = Column + FaceSize * Face + Width * Row;
				Positions.X.Edit(Index) = Position.X;
				Positions.Y.Edit(Index) = Position.Y;
				Positions.Z.Edit(Index) = Position.Z;
			}
		}
	}

	FVoxelDependencyCollector Collector(DizedNames::DebugActorState);
	const FVoxelQuery Query(LOD, *Layers, *SurfaceTypes, Collector);
	const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerWithAttributes(Layer, Positions, {}, nullptr);

	double Scale = 0.0;
	for (const EAxis::Type Axis : {EAxis::X, EAxis::Y, EAxis::Z})
	{
		const double SquaredLength = LocalToWorld.GetScaledAxis(Axis).SizeSquared();
		Scale = FMath::Max(Scale, SquaredLength <= 1e-8 ? 0.0 : FMath::Sqrt(SquaredLength));
	}

	// A one-element buffer is a constant.
	const bool bConstant = Distances.Num() == 1;
	check(bConstant || Distances.Num() == NumSamples);
	Colors.SetNumUninitialized(NumSamples);
	for (int32 Index = 0; Index < NumSamples; Index++)
	{
		Colors[Index] = GetDistanceColor(Distances[bConstant ? 0 : Index], Scale);
	}
	// Finalized only after the query, which was given the collector; the actor's Tick recomputes
	// once this tracker is invalidated.
	DependencyTracker = Collector.Finalize(nullptr, {});
}

FColor FVoxelDebugActorState::GetDistanceColor(const float Distance, const double Scale)
{
	const FColor NoValue(169, 7, 228, 255);
	// The distance in hundreds of grid steps: with a Scale of 78.74, a distance of 7874 gives 1.
	const float H = float(double(Distance) / Scale / 100.0);
	// A zero scale gives an infinite height, whose bands (a cosine of it) would be NaN.
	if (!FMath::IsFinite(H))
	{
		return NoValue;
	}
	const float Sign = H > 0.f ? 1.f : H < 0.f ? -1.f : 0.f;
	const float AbsH = FMath::Abs(H);
	// Dark at the surface and brighter away from it, with bands that repeat every 2 * pi / 150 =
	// 0.042 of H.
	const float Shade = (1.f - FMath::Exp(-3.f * AbsH)) * (0.8f + 0.2f * FMath::Cos(150.f * H));
	float T = 1.f;
	if (AbsH < 0.01f)
	{
		const float U = AbsH / 0.01f;
		// Smoothstep towards white near the surface: AbsH = 0 gives T = 0, pure white, and 0.005
		// gives T = 0.5.
		T = U * U * (3.f - 2.f * U);
	}
	const auto Channel = [&](const float Base)
	{
		float C = Base * Shade;
		C += (1.f - C) * (1.f - T);
		return uint8(int32(FMath::Clamp(C, 0.f, 1.f) * 255.f + 0.5f));
	};
	// The bases are (0.9, 0.6, 0.3) for positive distances and (1.1, 1.4, 1.7) for negative ones,
	// which is why Channel clamps.
	return FColor(Channel(1.f - 0.1f * Sign), Channel(1.f - 0.4f * Sign), Channel(1.f - 0.7f * Sign), 255);
}
