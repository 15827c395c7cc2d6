/*
 * Answers an executing element's questions about its component, settings and seed, with overridden
 * settings taking precedence over the node's.
 */
#include "PCGContext.h"
#include "PCGComponent.h"
#include "PCGNode.h"

FPCGContext::~FPCGContext()
{
	// Undoes the AddToRoot of IPCGElement::Initialize; without it the copy would never be
	// collected.
	if (bOwnsSettingsWithOverride && SettingsWithOverride)
	{
		SettingsWithOverride->RemoveFromRoot();
	}
}

UPCGComponent* FPCGContext::GetComponent() const
{
	return Cast<UPCGComponent>(ExecutionSource.Get());
}

const UPCGSettings* FPCGContext::GetInputSettings() const
{
	if (SettingsWithOverride)
	{
		return SettingsWithOverride;
	}
	return Node ? Node->GetSettings() : nullptr;
}

int32 FPCGContext::GetSeed() const
{
	const UPCGSettings* Settings = GetInputSettings();
	// With neither settings nor component the seed is 42.
	const int32 SettingsSeed = Settings ? Settings->Seed : 42;
	const UPCGComponent* Component = GetComponent();
	return Component ? int32(HashCombine(uint32(SettingsSeed), uint32(Component->Seed))) : SettingsSeed;
}
