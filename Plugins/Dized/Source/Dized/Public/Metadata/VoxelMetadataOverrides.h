#pragma once

#include "CoreMinimal.h"
#include "PinValues/VoxelPinValue.h"
#include "Metadata/VoxelMetadata.h"
#include "VoxelMetadataOverrides.generated.h"

// Metadata values a stamp writes where it applies, one per channel. An entry's value takes its
// channel's type in FixupValues (a stamp's FixupProperties calls it).
//
//     Overrides.Overrides.Add({FloatChannel, FVoxelPinValue::Make(0.5f)});
USTRUCT()
struct FVoxelMetadataOverride
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TObjectPtr<UVoxelMetadata> Metadata;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	FVoxelPinValue Value;
};

USTRUCT()
struct FVoxelMetadataOverrides
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TArray<FVoxelMetadataOverride> Overrides;

	// Converts each value of an entry with a channel to the exposed form of the channel's type;
	// entries without a channel are left as they are.
	void FixupValues();
};
