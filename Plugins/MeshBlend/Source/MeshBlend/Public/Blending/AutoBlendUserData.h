#pragma once

#include "CoreMinimal.h"
#include "Blending/AutoBlendOption.h"
#include "Engine/AssetUserData.h"
#include "AutoBlendUserData.generated.h"

// The size class every placement of a static or skeletal mesh blends with, unless a tag on the
// component or its actor chooses another.
UCLASS(EditInlineNew, DefaultToInstanced)
class MESHBLEND_API UAutoBlendUserData : public UAssetUserData
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "MeshBlend")
	EAutoBlendOption AutoBlendOption = EAutoBlendOption::Medium;
};
