#pragma once

#include "CoreTypes.h"

// The object of a loaded module. Loading calls StartupModule; unloading calls PreUnloadCallback
// and then ShutdownModule, and deletes the object.
class IModuleInterface
{
public:
	virtual ~IModuleInterface() = default;

	virtual void StartupModule()
	{
	}

	// Called before any module is shut down, while every other module is still up.
	virtual void PreUnloadCallback()
	{
	}

	// Called once the module and the modules it depends on are loaded and started.
	virtual void PostLoadCallback()
	{
	}

	virtual void ShutdownModule()
	{
	}

	// False keeps the module loaded until shut-down: UnloadModule refuses it before then.
	virtual bool SupportsDynamicReloading()
	{
		return true;
	}

	virtual bool SupportsAutomaticShutdown()
	{
		return true;
	}

	virtual bool IsGameModule() const
	{
		return false;
	}
};

// A module without start-up or shut-down work.
class FDefaultModuleImpl : public IModuleInterface
{
};

class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
	bool IsGameModule() const override
	{
		return true;
	}
};
