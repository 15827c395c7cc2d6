#pragma once

// The icon settings of an asset in the editor: a colour, optionally a texture with its own colour.
// Nothing at run time reads them.

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/ObjectPtr.h"
#include "VoxelAssetIcon.generated.h"

class UTexture2D;

USTRUCT()
struct FVoxelAssetIcon
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bCustomIcon = false;

	// A dark grey: 0.038462 in each colour channel.
	UPROPERTY(EditAnywhere, Category = "Config")
	FLinearColor Color = FLinearColor(0.038462f, 0.038462f, 0.038462f, 1.f);

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UTexture2D> Icon;

	UPROPERTY(EditAnywhere, Category = "Config")
	FLinearColor IconColor = FLinearColor(1.f, 1.f, 1.f, 1.f);
};
