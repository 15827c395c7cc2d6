#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

enum class EPropertyBagPropertyType : uint8
{
	None,
	Bool,
	Byte,
	Int32,
	Int64,
	Float,
	Double,
	Name,
	String,
	Text,
	Enum,
	Struct,
	Object,
	SoftObject,
	Class,
	SoftClass,
	UInt32,
	UInt64,
};

enum class EPropertyBagContainerType : uint8
{
	None,
	Array,
	Set,
};

// How one property of a property bag is typed. A default record describes nothing.
struct FPropertyBagPropertyDesc
{
	FName Name;
	EPropertyBagPropertyType ValueType = EPropertyBagPropertyType::None;
	// The enum, structure or class completing the value type, when it needs one.
	const UObject* ValueTypeObject = nullptr;
	// Outermost first.
	TArray<EPropertyBagContainerType> ContainerTypes;
	EPropertyFlags PropertyFlags = CPF_None;
};
