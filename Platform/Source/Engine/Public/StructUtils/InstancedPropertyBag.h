#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "StructUtils/PropertyBag.h"

// A set of typed properties made at run time, in the order they were added, each found by name or
// by a stable ID. Only the layout is held: properties are described, not stored, so a bag answers
// what it holds and whether another layout matches it. Game thread, like the settings owning one.
//
//     FInstancedPropertyBag Bag;
//     Bag.AddProperty(Desc, ParameterGuid);
//     if (const FInstancedPropertyBag::FProperty* Found = Bag.FindPropertyByID(ParameterGuid)) { ... }
class FInstancedPropertyBag
{
public:
	struct FProperty
	{
		FPropertyBagPropertyDesc Desc;
		FGuid ID;
	};

	// True once a property was added: an empty bag has no structure.
	bool IsValid() const
	{
		return Properties.Num() > 0;
	}
	int32 GetNumPropertiesInType() const
	{
		return Properties.Num();
	}
	TConstArrayView<FProperty> GetProperties() const
	{
		return Properties;
	}
	const FProperty* FindPropertyByName(const FName Name) const
	{
		return Properties.FindByPredicate([&](const FProperty& Property) { return Property.Desc.Name == Name; });
	}
	const FProperty* FindPropertyByID(const FGuid& ID) const
	{
		return Properties.FindByPredicate([&](const FProperty& Property) { return Property.ID == ID; });
	}
	// A property whose name is taken replaces the one holding it, in place.
	void AddProperty(const FPropertyBagPropertyDesc& Desc, const FGuid& ID)
	{
		if (FProperty* Existing = Properties.FindByPredicate([&](const FProperty& Property) { return Property.Desc.Name == Desc.Name; }))
		{
			*Existing = {Desc, ID};
			return;
		}
		Properties.Add({Desc, ID});
	}
	void Reset()
	{
		Properties.Reset();
	}

private:
	TArray<FProperty> Properties;
};
