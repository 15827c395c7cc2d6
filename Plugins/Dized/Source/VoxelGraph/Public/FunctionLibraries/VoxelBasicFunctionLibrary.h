#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelStructBuffers.h"
#include "PinTypes/VoxelSeed.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "PhysicsEngine/BodyInstance.h"
#include "VoxelBasicFunctionLibrary.generated.h"

// Basic operations on graph values: seeds from positions, random unit vectors from seeds, a
// uniform value as a one-element buffer (which the compiler inserts where a uniform value feeds a
// buffer pin), the query's level of detail and environment, and a body instance's collision
// setting.
//
//     const FVoxelSeedBuffer Seeds = Library->HashPosition(Positions, FVoxelSeed(7), 2);  // by centimetre
//     const FVoxelVectorBuffer Directions = Library->RandUnitVector(Seeds);
//
// Equal positions after rounding to RoundingDecimals decimals (at most 8; 0 or fewer rounds to
// whole units) give equal seeds for one seed. Stateless: any thread.
UCLASS()
class VOXELGRAPH_API UVoxelBasicFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION()
	FVoxelSeedBuffer HashPosition(const FVoxelVectorBuffer& Position, const FVoxelSeed& Seed, int32 RoundingDecimals) const;

	// Length 1 within float precision; equal seeds give equal vectors.
	UFUNCTION()
	FVoxelVectorBuffer RandUnitVector(const FVoxelSeedBuffer& Seed) const;

	// A one-element buffer of Value's type holding Value (a buffer is returned as it is).
	UFUNCTION()
	FVoxelRuntimePinValue ToBuffer(const FVoxelRuntimePinValue& Value) const;

	// The level of detail the query computes for; 0 without one.
	UFUNCTION()
	int32 GetLOD() const;
	// 1 << (GetLOD() & 31).
	UFUNCTION()
	int32 GetLODStep() const;

	// The local-to-world transform of the environment the query runs in; the identity without a
	// query.
	UFUNCTION()
	FTransform GetLocalToWorldTransform() const;
	// Whether the query runs in a preview scene (never in a game); false without a query.
	UFUNCTION()
	bool IsPreviewScene() const;

	// The collision setting stored in BodyInstance; no owner component is asked.
	UFUNCTION()
	TEnumAsByte<ECollisionEnabled::Type> GetCollisionEnabled(const FBodyInstance& BodyInstance) const;
};
