#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "AssetUserData.generated.h"

// Data a project attaches to an asset or component, instanced with its owner; the engine only
// carries it.
UCLASS(Abstract, DefaultToInstanced, EditInlineNew)
class UAssetUserData : public UObject
{
	GENERATED_BODY()
};
