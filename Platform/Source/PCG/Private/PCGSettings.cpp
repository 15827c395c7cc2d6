/*
 * Supplies default pins, a checksum and the list of parameters that input data may override.
 */
#include "PCGSettings.h"

TArray<FPCGPinProperties> UPCGSettings::InputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultInputLabel, EPCGDataType::Any)};
}

TArray<FPCGPinProperties> UPCGSettings::OutputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel, EPCGDataType::Any)};
}

// Settings of one class with equal seeds get the same value; GetDependenciesCrc adds the UID to
// tell them apart.
uint32 UPCGSettings::GetSettingsCrc() const
{
	return HashCombine(GetTypeHash(GetClass()->GetName()), uint32(Seed));
}

const FName PCGPinConstants::DefaultParamsLabel = "Overrides";

void UPCGSettings::InitializeCachedOverridableParams()
{
	CachedOverridableParams = GatherOverridableParams();
	for (FPCGSettingsOverridableParam& Param : CachedOverridableParams)
	{
		FixingOverridableParamPropertyClass(Param);
	}
}

void UPCGSettings::FixingOverridableParamPropertyClass(FPCGSettingsOverridableParam& Param) const
{
	Param.PropertyClass = GetClass();
	// Only the first name is looked up; IPCGElement::Initialize skips a parameter whose property
	// is null.
	Param.Property = Param.PropertiesNames.Num() > 0 ? GetClass()->FindPropertyByName(Param.PropertiesNames[0]) : nullptr;
}
