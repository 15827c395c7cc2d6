#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetUserData.h"
#include "KavriAssetData.generated.h"

// A marker content attaches to assets; it carries nothing and the code never reads it.
// Instanced and edited inline on the asset that carries it.
UCLASS(DefaultToInstanced, EditInlineNew)
class UKavriAssetData : public UAssetUserData
{
	GENERATED_BODY()
};
