#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "VoxelNameWrapper.generated.h"

// A name as a structure value, for the places that take structures only.
// Compared and hashed by its name.
USTRUCT()
struct FVoxelNameWrapper
{
	GENERATED_BODY()

	FName Name;

	[[nodiscard]] bool operator==(const FVoxelNameWrapper& Other) const { return Name == Other.Name; }
	friend uint32 GetTypeHash(const FVoxelNameWrapper& Value) { return GetTypeHash(Value.Name); }
};

template <>
struct TStructOpsTypeTraits<FVoxelNameWrapper> : public TStructOpsTypeTraitsBase2<FVoxelNameWrapper>
{
	enum
	{
		WithZeroConstructor = true,
		WithNoDestructor = true,
		WithIdenticalViaEquality = true,
	};
};
