/*
 * Parses selector text into a selection kind, a name or property and a list of extra names, and
 * builds the same text back. Selection decides which stored field GetName reads, and ToString adds
 * the extra names to that result. Text "$Position.X", for example, becomes a point property with
 * the extra name "X". CopyAndFixLast swaps the "@Last" placeholder for a real attribute name taken
 * from the data's metadata.
 */
#include "Metadata/PCGAttributePropertySelector.h"
#include "Metadata/PCGMetadata.h"
#include "PCGParamData.h"
#include "PCGPointData.h"

const FName PCGAttributePropertySelectorConstants::LastAttributeName = "@Last";

namespace
{
	struct FNamedProperty
	{
		const TCHAR* Name;
		EPCGPointProperties Property;
	};
	const FNamedProperty PointPropertyNames[] = {
		{TEXT("Density"), EPCGPointProperties::Density},
		{TEXT("BoundsMin"), EPCGPointProperties::BoundsMin},
		{TEXT("BoundsMax"), EPCGPointProperties::BoundsMax},
		{TEXT("Color"), EPCGPointProperties::Color},
		{TEXT("Position"), EPCGPointProperties::Position},
		{TEXT("Rotation"), EPCGPointProperties::Rotation},
		{TEXT("Scale"), EPCGPointProperties::Scale},
		{TEXT("Transform"), EPCGPointProperties::Transform},
		{TEXT("Steepness"), EPCGPointProperties::Steepness},
		{TEXT("Seed"), EPCGPointProperties::Seed},
	};

	const UPCGMetadata* MetadataOf(const UPCGData* Data)
	{
		if (const UPCGPointData* Points = Cast<UPCGPointData>(Data))
		{
			return Points->ConstMetadata();
		}
		if (const UPCGParamData* Params = Cast<UPCGParamData>(Data))
		{
			return Params->ConstMetadata();
		}
		return nullptr;
	}
}

bool FPCGAttributePropertySelector::Update(const FString& Text)
{
	TArray<FString> Parts;
	// Empty pieces are kept, so "A..B" gives "A", "" and "B" and is refused below instead of being
	// read as "A.B".
	Text.ParseIntoArray(Parts, TEXT("."), false);
	// Empty text may give no pieces; the empty head keeps Parts[0] valid and ends as NAME_None.
	if (Parts.Num() == 0)
	{
		Parts.Add(FString());
	}
	const FString Head = Parts[0];
	TArray<FString> Extra(Parts);
	Extra.RemoveAt(0);
	for (const FString& Name : Extra)
	{
		// Both failing returns come before any field is written, so a refused text leaves the old
		// selection intact.
		if (Name.IsEmpty())
		{
			return false;
		}
	}

	if (Head.StartsWith(TEXT("$")))
	{
		const FString Name = Head.RightChop(1);
		if (Name == TEXT("Index"))
		{
			Selection = EPCGAttributePropertySelection::ExtraProperty;
			ExtraProperty = EPCGExtraProperties::Index;
			ExtraNames = MoveTemp(Extra);
			return true;
		}
		for (const FNamedProperty& It : PointPropertyNames)
		{
			// FString comparison ignores case, so "$density" matches too, and GetName later gives
			// the table's spelling.
			if (Name == It.Name)
			{
				Selection = EPCGAttributePropertySelection::PointProperty;
				PointProperty = It.Property;
				ExtraNames = MoveTemp(Extra);
				return true;
			}
		}
		return false;
	}
	Selection = EPCGAttributePropertySelection::Attribute;
	AttributeName = Head.IsEmpty() ? NAME_None : FName(*Head);
	ExtraNames = MoveTemp(Extra);
	return true;
}

void FPCGAttributePropertySelector::SetAttributeName(const FName Name)
{
	Selection = EPCGAttributePropertySelection::Attribute;
	AttributeName = Name;
	// Old extra names would otherwise be appended to the new name by ToString.
	ExtraNames.Reset();
}

void FPCGAttributePropertySelector::SetPointProperty(const EPCGPointProperties Property)
{
	Selection = EPCGAttributePropertySelection::PointProperty;
	PointProperty = Property;
	ExtraNames.Reset();
}

FName FPCGAttributePropertySelector::GetName() const
{
	switch (Selection)
	{
	case EPCGAttributePropertySelection::PointProperty:
		for (const FNamedProperty& It : PointPropertyNames)
		{
			if (It.Property == PointProperty)
			{
				return FName(*(FString(TEXT("$")) + It.Name));
			}
		}
		return NAME_None;
	case EPCGAttributePropertySelection::ExtraProperty:
		return FName(TEXT("$Index"));
	default:
		return AttributeName;
	}
}

FString FPCGAttributePropertySelector::ToString() const
{
	// NAME_None would print as "None", which Update would read back as text.
	FString Text = GetName() == NAME_None ? FString() : GetName().ToString();
	for (const FString& Name : ExtraNames)
	{
		Text += TEXT(".") + Name;
	}
	return Text;
}

FText FPCGAttributePropertySelector::GetDisplayText() const
{
	return FText::FromString(ToString());
}

FPCGAttributePropertyInputSelector::FPCGAttributePropertyInputSelector()
{
	// Spelled out: selectors are made by default objects, possibly before this file's statics.
	AttributeName = FName(TEXT("@Last"));
}

FPCGAttributePropertyInputSelector FPCGAttributePropertyInputSelector::CopyAndFixLast(const UPCGData* Data) const
{
	// Working on a copy leaves "@Last" in this selector, so it can be resolved again for other
	// data.
	FPCGAttributePropertyInputSelector Result = *this;
	// Selection is tested too, because AttributeName keeps its old value while a property is
	// selected.
	if (Selection == EPCGAttributePropertySelection::Attribute && AttributeName == PCGAttributePropertySelectorConstants::LastAttributeName)
	{
		const UPCGMetadata* Metadata = MetadataOf(Data);
		Result.AttributeName = Metadata ? Metadata->GetLatestAttributeNameOrNone() : NAME_None;
	}
	return Result;
}
