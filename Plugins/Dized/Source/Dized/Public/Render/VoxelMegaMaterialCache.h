#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VoxelMegaMaterialCache.generated.h"

// Settings of the step that generates mega-material materials (whether it saves what it made); the
// runtime does not read them.
UCLASS()
class UVoxelMegaMaterialCache : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	bool bAutoSave = true;

	void Serialize(FArchive& Ar) override;
};
