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

	// Inherits every attribute InParent has now: entries of this table made from an entry of the
	// parent (AddDelayedEntries) read the parent's values until they are written here.
	void Initialize(const UPCGMetadata* InParent);

	PCGMetadataEntryKey AddEntry()
	{
		return FirstEntry + NumEntries++;
	}
	// A key reserved now and counted once AddDelayedEntries adds it.
	PCGMetadataEntryKey AddEntryPlaceholder()
	{
		return FirstEntry + NumEntries + NumPlaceholders++;
	}
	// Each pair is (a placeholder key, the entry it is made from: of the parent table, an older
	// entry of this one, or PCGInvalidEntryKey for a fresh row).
	void AddDelayedEntries(TConstArrayView<TTuple<PCGMetadataEntryKey, PCGMetadataEntryKey>> Entries);
	// The entry Key was made from (see AddDelayedEntries), or PCGInvalidEntryKey.
	PCGMetadataEntryKey GetParentEntryKey(PCGMetadataEntryKey Key) const
	{
		const PCGMetadataEntryKey* ParentKey = ParentEntryKeys.Find(Key);
		return ParentKey ? *ParentKey : PCGInvalidEntryKey;
	}
	// Keys below this one are the parent chain's.
	PCGMetadataEntryKey GetFirstEntryKey() const
	{
		return FirstEntry;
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
		if (Existing && (*Existing)->bInherited)
		{
			// The parent's column: writing it here overrides the parent's.
			if (!bOverrideParent)
			{
				return nullptr;
			}
			if ((*Existing)->TypeId == FPCGMetadataAttribute<T>::StaticTypeId)
			{
				(*Existing)->bInherited = false;
				AttributeOrder.Add(Name);
				return static_cast<FPCGMetadataAttribute<T>*>(Existing->Get());
			}
			if (!bOverwriteIfTypeMismatch)
			{
				return nullptr;
			}
			FPCGMetadataAttribute<T>* Attribute = new FPCGMetadataAttribute<T>(Name, DefaultValue, bAllowsInterpolation);
			Attribute->Owner = this;
			AttributeOrder.Add(Name);
			*Existing = TUniquePtr<FPCGMetadataAttributeBase>(Attribute);
			return Attribute;
		}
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
		Attribute->Owner = this;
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
	// Own and inherited columns; AttributeOrder lists only the own ones, in the order made.
	TMap<FName, TUniquePtr<FPCGMetadataAttributeBase>> Attributes;
	TArray<FName> AttributeOrder;
	// Entry -> the entry it was made from, for entries made from another.
	TMap<PCGMetadataEntryKey, PCGMetadataEntryKey> ParentEntryKeys;
};
