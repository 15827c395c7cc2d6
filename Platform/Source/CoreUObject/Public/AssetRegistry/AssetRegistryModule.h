#pragma once

#include "AssetRegistry/IAssetRegistry.h"

class FAssetRegistryModule
{
public:
	static IAssetRegistry& GetRegistry() { return IAssetRegistry::GetChecked(); }
	IAssetRegistry& Get() const { return GetRegistry(); }
};
