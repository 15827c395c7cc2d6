#pragma once

#include "CoreMinimal.h"
#include "Metadata/PCGMetadataAttribute.h"
#include "PCGMetadata.generated.h"

// The attribute table of a procedural data: named typed columns over entry keys, on top of an
// optional parent table whose attributes it inherits until it overrides them.
//
//     const PCGMetadataEntryKey Key = Metadata->AddEntry();
//     FPCGMetadataAttribute<float>* Attribute = Metadata->FindOrCreateAttribute<float>("Density", 0.f, true, true, true);
//     Attribute->SetValue(Key, 0.5f);
//
// Not synchronised: one writer at a time.
UCLASS()
class UPCGMetadata : public UObject
{
	GENERATED_BODY()

public:
	// The table this one inherits from; not owned.
	const UPCGMetadata* Parent = nullptr;

	PCGMetadataEntryKey AddEntry()
	{
		return NumEntries++;
	}
	int64 GetItemCountForChild() const
	{
		return NumEntries;
	}

	bool HasAttribute(const FName Name) const
	{
		return Attributes.Contains(Name) || (Parent && Parent->HasAttribute(Name));
	}
	// This table's own attribute or the parent's nearest one; null when there is none.
	const FPCGMetadataAttributeBase* GetConstAttribute(const FName Name) const
	{
		if (const TUniquePtr<FPCGMetadataAttributeBase>* Attribute = Attributes.Find(Name))
		{
			return Attribute->Get();
		}
		return Parent ? Parent->GetConstAttribute(Name) : nullptr;
	}
	template <typename T>
	const FPCGMetadataAttribute<T>* GetConstTypedAttribute(const FName Name) const
	{
		const FPCGMetadataAttributeBase* Attribute = GetConstAttribute(Name);
		return Attribute && Attribute->TypeId == FPCGMetadataAttribute<T>::StaticTypeId ? static_cast<const FPCGMetadataAttribute<T>*>(Attribute) : nullptr;
	}

	// This table's attribute Name of type T, made when missing. An attribute only the parent has
	// is overridden here when bOverrideParent (else null); one of another type is replaced when
	// bOverwriteIfTypeMismatch (else null).
	template <typename T>
	FPCGMetadataAttribute<T>* FindOrCreateAttribute(const FName Name, const T& DefaultValue, const bool bAllowsInterpolation, const bool bOverrideParent, const bool bOverwriteIfTypeMismatch)
	{
		if (Name.IsNone())
		{
			return nullptr;
		}
		TUniquePtr<FPCGMetadataAttributeBase>* Existing = Attributes.Find(Name);
		if (!Existing && Parent && Parent->HasAttribute(Name) && !bOverrideParent)
		{
			return nullptr;
		}
		if (Existing && (*Existing)->TypeId == FPCGMetadataAttribute<T>::StaticTypeId)
		{
			return static_cast<FPCGMetadataAttribute<T>*>(Existing->Get());
		}
		if (Existing && !bOverwriteIfTypeMismatch)
		{
			return nullptr;
		}
		FPCGMetadataAttribute<T>* Attribute = new FPCGMetadataAttribute<T>(Name, DefaultValue, bAllowsInterpolation);
		Attributes.Add(Name, TUniquePtr<FPCGMetadataAttributeBase>(Attribute));
		return Attribute;
	}

private:
	int64 NumEntries = 0;
	TMap<FName, TUniquePtr<FPCGMetadataAttributeBase>> Attributes;
};
