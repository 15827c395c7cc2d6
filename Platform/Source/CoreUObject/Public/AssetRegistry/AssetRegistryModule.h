/*
 * Forwards both accessors to IAssetRegistry::GetChecked(), so the module holds no registry of its
 * own and callers may use either.
 */
#pragma once

#include "AssetRegistry/IAssetRegistry.h"
#include "Modules/ModuleInterface.h"

// The "AssetRegistry" module: FModuleManager::LoadModuleChecked<FAssetRegistryModule>("AssetRegistry").Get().
class FAssetRegistryModule : public IModuleInterface
{
public:
	static IAssetRegistry& GetRegistry() { return IAssetRegistry::GetChecked(); }
	IAssetRegistry& Get() const { return GetRegistry(); }
};
