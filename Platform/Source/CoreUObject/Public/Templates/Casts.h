/*
 * Converts object pointers after a run-time type check. A UObject target is tested through its
 * reflected class, any other target by dynamic_cast; the const and TObjectPtr overloads unwrap
 * their argument and forward to the raw-pointer forms.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "UObject/ObjectPtr.h"

#include <type_traits>

// Cast between object types by reflection, and to native interfaces by the C++ type system.
template<typename To, typename From>
To* Cast(From* Src)
{
	if (!Src)
	{
		return nullptr;
	}
	if constexpr (std::is_base_of_v<UObject, To>)
	{
		const UObject* Object;
		if constexpr (std::is_base_of_v<UObject, From>)
		{
			Object = Src;
		}
		else
		{
			// An interface pointer may not share the object's address, so dynamic_cast locates the
			// UObject part before IsA can be asked.
			Object = dynamic_cast<const UObject*>(Src);
		}
		return Object && Object->IsA(To::StaticClass()) ? static_cast<To*>(const_cast<UObject*>(Object)) : nullptr;
	}
	else
	{
		return dynamic_cast<To*>(const_cast<std::remove_const_t<From>*>(Src));
	}
}

template<typename To, typename From>
const To* Cast(const From* Src)
{
	return Cast<To>(const_cast<From*>(Src));
}

template<typename To, typename From>
To* Cast(const TObjectPtr<From>& Src)
{
	return Cast<To>(Src.Get());
}

template<typename To, typename From>
To* ExactCast(From* Src)
{
	// Class equality, not IsA: an instance of a subclass of To gives null.
	return Src && Src->GetClass() == To::StaticClass() ? static_cast<To*>(Src) : nullptr;
}

template<typename To, typename From>
To* CastChecked(From* Src)
{
	// A null source stays null; only a non-null one of the wrong type trips the check.
	To* Result = Cast<To>(Src);
	checkf(!Src || Result, TEXT("Cast of %s to %s failed"), Src ? *reinterpret_cast<const UObject*>(Src)->GetName() : TEXT("null"), *To::StaticClass()->GetName());
	return Result;
}

template<typename To, typename From>
To* CastChecked(const TObjectPtr<From>& Src)
{
	return CastChecked<To>(Src.Get());
}
