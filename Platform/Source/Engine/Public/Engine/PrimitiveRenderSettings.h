#pragma once

#include "CoreMinimal.h"
#include "PrimitiveRenderSettings.generated.h"

// The render settings of primitive components, as data: the stand-in's renderer reads none of
// them, but components carry and compare them.

UENUM(BlueprintType)
enum EIndirectLightingCacheQuality : int
{
	ILCQ_Off,
	ILCQ_Point,
	ILCQ_Volume,
};

UENUM(BlueprintType)
enum class ELightmapType : uint8
{
	Default,
	ForceSurface,
	ForceVolumetric,
};

UENUM(BlueprintType)
enum class EShadowCacheInvalidationBehavior : uint8
{
	Auto,
	Always,
	Rigid,
	Static,
};

UENUM(BlueprintType)
enum class ERendererStencilMask : uint8
{
	ERSM_Default,
	ERSM_255,
	ERSM_1,
	ERSM_2,
	ERSM_4,
	ERSM_8,
	ERSM_16,
	ERSM_32,
	ERSM_64,
	ERSM_128,
};

UENUM(BlueprintType)
enum class ERuntimeVirtualTextureMainPassType : uint8
{
	Never,
	Exclusive,
	Always,
};

// The three lighting channels a primitive is lit by, one bit each.
USTRUCT(BlueprintType)
struct FLightingChannels
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Channels")
	uint8 bChannel0 : 1;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Channels")
	uint8 bChannel1 : 1;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Channels")
	uint8 bChannel2 : 1;

	FLightingChannels()
		: bChannel0(true)
		, bChannel1(false)
		, bChannel2(false)
	{
	}

	// The three bits only.
	bool operator==(const FLightingChannels& Other) const
	{
		return bChannel0 == Other.bChannel0 && bChannel1 == Other.bChannel1 && bChannel2 == Other.bChannel2;
	}
};
