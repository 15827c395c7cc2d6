#pragma once

#include "CoreMinimal.h"
#include "PCGAttributePropertySelector.generated.h"

class UPCGData;

// What a selector picks: an attribute of the data's table, a property of its points, or an
// extra property every data has.
UENUM()
enum class EPCGAttributePropertySelection : uint8
{
	Attribute,
	PointProperty,
	ExtraProperty,
};

UENUM()
enum class EPCGPointProperties : uint8
{
	Density,
	BoundsMin,
	BoundsMax,
	Color,
	Position,
	Rotation,
	Scale,
	Transform,
	Steepness,
	Seed,
};

UENUM()
enum class EPCGExtraProperties : uint8
{
	Index,
};

// A name typed by a user: "$Density" (a point property), "$Index" (an extra property), "@Last"
// (the data's latest attribute, fixed against a data before use) or an attribute name, each
// optionally followed by dot-separated extra names ("Target.Inner").
//
//     FPCGAttributePropertyInputSelector Selector;
//     Selector.Update(TEXT("@Last"));
//     const FPCGAttributePropertyInputSelector Fixed = Selector.CopyAndFixLast(Data);
USTRUCT()
struct PCG_API FPCGAttributePropertySelector
{
	GENERATED_BODY()

	UPROPERTY()
	EPCGAttributePropertySelection Selection = EPCGAttributePropertySelection::Attribute;

	UPROPERTY()
	FName AttributeName = NAME_None;

	UPROPERTY()
	EPCGPointProperties PointProperty = EPCGPointProperties::Position;

	UPROPERTY()
	EPCGExtraProperties ExtraProperty = EPCGExtraProperties::Index;

	UPROPERTY()
	TArray<FString> ExtraNames;

	// Parses Text as above; false (the selector unchanged) when it does not parse.
	bool Update(const FString& Text);
	void SetAttributeName(FName Name);
	void SetPointProperty(EPCGPointProperties Property);

	EPCGAttributePropertySelection GetSelection() const { return Selection; }
	FName GetAttributeName() const { return AttributeName; }
	const TArray<FString>& GetExtraNames() const { return ExtraNames; }
	// The selected name as typed, without extra names: "$Density", "@Last", "Height".
	FName GetName() const;
	// The whole text: name and extra names, dot-separated.
	FText GetDisplayText() const;
	FString ToString() const;

	bool operator==(const FPCGAttributePropertySelector& Other) const = default;
};

USTRUCT()
struct PCG_API FPCGAttributePropertyInputSelector : public FPCGAttributePropertySelector
{
	GENERATED_BODY()

	FPCGAttributePropertyInputSelector();

	// "@Last" replaced by the name of Data's latest attribute (none when it has none); any other
	// selector copied as it is.
	FPCGAttributePropertyInputSelector CopyAndFixLast(const UPCGData* Data) const;
};

namespace PCGAttributePropertySelectorConstants
{
	extern PCG_API const FName LastAttributeName;
}
