#pragma once

#include "CoreMinimal.h"
#include "AutoBlendOption.generated.h"

// The size classes of mesh blending. Each class owns its own range of blend IDs, so only meshes
// of one class are told apart from each other.
UENUM(BlueprintType)
enum class EAutoBlendOption : uint8
{
	Small = 0,
	Medium = 1,
	Large = 2,
	Extra_Large = 3,
	Disabled = 4,
};

// Tags that select a class on an actor or component, mark what has its blend value, and the
// material parameter whose custom primitive data slot receives the value.
namespace MeshBlendNames
{
	MESHBLEND_API FName SmallTag();
	MESHBLEND_API FName MediumTag();
	MESHBLEND_API FName LargeTag();
	MESHBLEND_API FName ExtraLargeTag();
	MESHBLEND_API FName DisabledTag();
	MESHBLEND_API FName HasPrimitiveDataTag();
	MESHBLEND_API FName AutoBlendIDParameter();

	// The tag of an option; NAME_None above Disabled.
	MESHBLEND_API FName OptionTag(EAutoBlendOption Option);
	// Whether the tag is one of the five option tags.
	MESHBLEND_API bool IsOptionTag(FName Tag);
}
