#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "VoxelOctahedron.generated.h"

// A unit direction in octahedral form: each coordinate c of the octahedral map, in [-1, 1], is
// stored as floor((c * 0.5 + 0.5) * 255.99899) clamped to 0..255. Encoded in bulk by
// FVoxelUtilities::MakeOctahedrons.
USTRUCT()
struct FVoxelOctahedron
{
	GENERATED_BODY()

	UPROPERTY()
	uint8 X = 0;

	UPROPERTY()
	uint8 Y = 0;

	[[nodiscard]] bool operator==(const FVoxelOctahedron& Other) const
	{
		return X == Other.X && Y == Other.Y;
	}
};
static_assert(sizeof(FVoxelOctahedron) == 2);
