#include "PCGSettings.h"

TArray<FPCGPinProperties> UPCGSettings::InputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultInputLabel, EPCGDataType::Any)};
}

TArray<FPCGPinProperties> UPCGSettings::OutputPinProperties() const
{
	return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel, EPCGDataType::Any)};
}

uint32 UPCGSettings::GetSettingsCrc() const
{
	return HashCombine(GetTypeHash(GetClass()->GetName()), uint32(Seed));
}
