#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Metadata/PCGMetadataAttribute.h"
#include "PCGMetadata.generated.h"

// The attribute table of a procedural data: named typed columns over entry keys, on top of an
// optional parent table whose attributes it inherits until it overrides them. Entry keys of a
// child continue after its parent's, so inherited rows keep their values.
//
//     const PCGMetadataEntryKey Key = Metadata->AddEntry();
//     FPCGMetadataAttribute<float>* Attribute = Metadata->FindOrCreateAttribute<float>("Density", 0.f, true, true, true);
//     Attribute->SetValue(Key, 0.5f);
//
// Not synchronised: one writer at a time (the game thread, where procedural elements write).
UCLASS()
class PCG_API UPCGMetadata : public UObject
{
	GENERATED_BODY()

public:
	// The table this one inherits from; not owned.
	const UPCGMetadata* Parent = nullptr;

	void Initialize(const UPCGMetadata* InParent)
	{
		Parent = InParent;
		FirstEntry = InParent ? InParent->FirstEntry + InParent->NumEntries : 0;
		NumEntries = 0;
	}

	PCGMetadataEntryKey AddEntry()
	{
		return FirstEntry + NumEntries++;
	}
	// A key reserved now and counted once AddDelayedEntries adds it.
	PCGMetadataEntryKey AddEntryPlaceholder()
	{
		return FirstEntry + NumEntries + NumPlaceholders++;
	}
	void AddDelayedEntries(TConstArrayView<TTuple<PCGMetadataEntryKey, PCGMetadataEntryKey>> Entries)
	{
		NumEntries += FMath::Min<int64>(NumPlaceholders, Entries.Num());
		NumPlaceholders = 0;
	}
	// Entries of the whole chain, parents included.
	int64 GetItemCountForChild() const
	{
		return FirstEntry + NumEntries;
	}
	// Entries this table holds itself.
	int64 GetLocalItemCount() const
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
	// Every attribute of the chain once (the nearest of a name), own ones first.
	void GetAttributes(TArray<FName>& OutNames, TArray<EPCGMetadataTypes>& OutTypes) const;

	// This table's attribute Name of type T, made when missing. An attribute only the parent has
	// is overridden here when bOverrideParent (else null); one of another type is replaced when
	// bOverwriteIfTypeMismatch (else null). Names that are not valid attribute names give null.
	template <typename T>
	FPCGMetadataAttribute<T>* FindOrCreateAttribute(const FName Name, const T& DefaultValue, const bool bAllowsInterpolation, const bool bOverrideParent, const bool bOverwriteIfTypeMismatch)
	{
		if (Name.IsNone() || !FPCGMetadataAttributeBase::IsValidName(Name.ToString()))
		{
			return nullptr;
		}
		TUniquePtr<FPCGMetadataAttributeBase>* Existing = Attributes.Find(Name);
		const FPCGMetadataAttributeBase* Inherited = Parent ? Parent->GetConstAttribute(Name) : nullptr;
		if (!Existing && Inherited && !bOverrideParent)
		{
			return nullptr;
		}
		if (Existing && (*Existing)->TypeId == FPCGMetadataAttribute<T>::StaticTypeId)
		{
			return static_cast<FPCGMetadataAttribute<T>*>(Existing->Get());
		}
		const bool bOtherType = Existing || (Inherited && Inherited->TypeId != FPCGMetadataAttribute<T>::StaticTypeId);
		if (bOtherType && !bOverwriteIfTypeMismatch)
		{
			return nullptr;
		}
		FPCGMetadataAttribute<T>* Attribute = new FPCGMetadataAttribute<T>(Name, DefaultValue, bAllowsInterpolation);
		if (!Existing && Inherited && Inherited->TypeId == FPCGMetadataAttribute<T>::StaticTypeId)
		{
			Attribute->Parent = Inherited;
		}
		if (!Existing)
		{
			AttributeOrder.Add(Name);
		}
		Attributes.Add(Name, TUniquePtr<FPCGMetadataAttributeBase>(Attribute));
		return Attribute;
	}

	// The attribute made last on this table, else the parent's latest; none without attributes.
	FName GetLatestAttributeNameOrNone() const
	{
		if (AttributeOrder.Num() > 0)
		{
			return AttributeOrder.Last();
		}
		return Parent ? Parent->GetLatestAttributeNameOrNone() : FName(NAME_None);
	}

private:
	PCGMetadataEntryKey FirstEntry = 0;
	int64 NumEntries = 0;
	int64 NumPlaceholders = 0;
	TMap<FName, TUniquePtr<FPCGMetadataAttributeBase>> Attributes;
	TArray<FName> AttributeOrder;
};
