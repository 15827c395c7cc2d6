#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "StructUtils/PropertyBag.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "InstancedPropertyBag.generated.h"

class FProperty;

// A set of typed properties made at run time, in the order they were added, each found by name or
// by a stable ID, with one value per property held by the bag. Copies of a bag share its layout
// (the properties and their offsets) and own their values, so a property found on one bag reads
// and writes the same place in the memory of any bag of that layout. Game thread, like the
// settings owning one.
//
//     FInstancedPropertyBag Bag;
//     Bag.AddProperty(Desc, ParameterGuid);
//     const FInstancedPropertyBag::FProperty* Found = Bag.FindPropertyByID(ParameterGuid);
//     if (Found && Found->CachedProperty) { Found->CachedProperty->ContainerPtrToValuePtr<float>(Bag.GetMutableValue()); }
//
// A property of a type the bag cannot hold a value of (containers) is described, with a null
// CachedProperty, and has no memory. As a reflected member it saves through Serialize.
USTRUCT()
struct ENGINE_API FInstancedPropertyBag
{
	GENERATED_BODY()

public:
	struct FProperty
	{
		FPropertyBagPropertyDesc Desc;
		FGuid ID;
		// The reflected property over the bag's memory; null when the type holds no value here.
		const ::FProperty* CachedProperty = nullptr;
	};

	FInstancedPropertyBag() = default;
	FInstancedPropertyBag(const FInstancedPropertyBag& Other);
	FInstancedPropertyBag(FInstancedPropertyBag&& Other);
	FInstancedPropertyBag& operator=(const FInstancedPropertyBag& Other);
	FInstancedPropertyBag& operator=(FInstancedPropertyBag&& Other);
	~FInstancedPropertyBag();

	// True once a property was added: an empty bag has no structure.
	bool IsValid() const
	{
		return GetNumPropertiesInType() > 0;
	}
	int32 GetNumPropertiesInType() const;
	TConstArrayView<FProperty> GetProperties() const;
	const FProperty* FindPropertyByName(FName Name) const;
	const FProperty* FindPropertyByID(const FGuid& ID) const;
	// A property whose name is taken replaces the one holding it, in place. Values of the other
	// properties are kept; the new one starts at its default.
	void AddProperty(const FPropertyBagPropertyDesc& Desc, const FGuid& ID);
	void Reset();

	// The layout of Other, every value at its type's default.
	void InitializeFromBagStruct(const FInstancedPropertyBag& Other);
	// Both bags were built from the same properties, so one's properties address the other's memory.
	bool HasSameLayout(const FInstancedPropertyBag& Other) const
	{
		return Layout == Other.Layout;
	}

	// The memory of the values; null without structure.
	const void* GetValue() const
	{
		return Memory;
	}
	void* GetMutableValue()
	{
		return Memory;
	}

	// The layout, then every value. A load that meets an unknown type or runs out of bytes leaves
	// the bag empty and the archive in error. Always true: the bag has no other saved form.
	bool Serialize(FArchive& Ar);
	// The same properties (names, types, IDs) holding identical values.
	bool Identical(const FInstancedPropertyBag* Other, uint32 PortFlags) const;

private:
	struct FLayout;
	TSharedPtr<const FLayout> Layout;
	uint8* Memory = nullptr;

	static TSharedRef<const FLayout> MakeLayout(TConstArrayView<TTuple<FPropertyBagPropertyDesc, FGuid>> Descs);
	void SetLayout(const TSharedPtr<const FLayout>& NewLayout, const FInstancedPropertyBag* ValuesFrom);
	void FreeMemory();
};

template <>
struct TStructOpsTypeTraits<FInstancedPropertyBag> : public TStructOpsTypeTraitsBase2<FInstancedPropertyBag>
{
	enum
	{
		WithSerializer = true,
		WithCopy = true,
		WithIdentical = true,
	};
};
