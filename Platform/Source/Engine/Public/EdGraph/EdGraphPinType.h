#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

enum class EPinContainerType : uint8
{
	None,
	Array,
	Set,
	Map,
};

// The type of an editor graph pin: a category, an optional sub-category and type object,
// and a container. A default-constructed record names no type.
struct FEdGraphPinType
{
	FName PinCategory;
	FName PinSubCategory;
	UObject* PinSubCategoryObject = nullptr;
	EPinContainerType ContainerType = EPinContainerType::None;

	FEdGraphPinType() = default;
	FEdGraphPinType(const FName InPinCategory, const FName InPinSubCategory, UObject* InPinSubCategoryObject, const EPinContainerType InContainerType)
		: PinCategory(InPinCategory)
		, PinSubCategory(InPinSubCategory)
		, PinSubCategoryObject(InPinSubCategoryObject)
		, ContainerType(InContainerType)
	{
	}

	bool IsArray() const { return ContainerType == EPinContainerType::Array; }
	bool operator==(const FEdGraphPinType& Other) const = default;
};
