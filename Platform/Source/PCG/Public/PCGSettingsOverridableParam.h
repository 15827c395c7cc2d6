#pragma once

#include "CoreMinimal.h"

class FProperty;
class UStruct;

// A parameter of a node's settings that data on a pin can override for one execution: the pin
// "Label" (or an attribute of that name on the pin "Overrides") gives the value of the property
// named PropertiesNames[0]. The settings resolve where that property lives: in their own class
// (PropertyClass), or in memory they describe themselves (Property, set by the settings' hook,
// with the memory given by the context's GetOverrideContainer).
struct FPCGSettingsOverridableParam
{
	FName Label;
	TArray<FName> PropertiesNames;
	const UStruct* PropertyClass = nullptr;
	// The resolved property; null when the parameter resolved to nothing.
	const FProperty* Property = nullptr;
};

namespace PCGPinConstants
{
	// Several overridable parameters at once, one attribute per parameter label.
	extern PCG_API const FName DefaultParamsLabel;
}
