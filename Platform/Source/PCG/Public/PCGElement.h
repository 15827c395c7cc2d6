#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"

// What runs a node: makes its context, tells the executor how it may be cached and where it runs,
// and does its work in phases, each called again until it answers true.
//
//     FPCGContext* Context = Element->Initialize(Input, Component, Node);   // override pins applied
//     while (!Element->Execute(Context)) { /* tick; skip while Context->bIsPaused */ }
//     delete Context;
class PCG_API IPCGElement
{
public:
	virtual ~IPCGElement() = default;

	FPCGContext* Initialize(const FPCGDataCollection& InputData, TWeakObjectPtr<UObject> ExecutionSource, const UPCGNode* Node);

	virtual bool IsCacheable(const UPCGSettings* Settings) const
	{
		return true;
	}
	virtual bool CanExecuteOnlyOnMainThread(FPCGContext* Context) const
	{
		return false;
	}
	// The default: the settings' checksum mixed with the UIDs of every input data, in order.
	virtual void GetDependenciesCrc(const FPCGDataCollection& InputData, const UPCGSettings* Settings, UObject* ExecutionSource, FPCGCrc& OutCrc) const;

	// One step of the phase the context is in; true once done. Does nothing while paused.
	bool Execute(FPCGContext* Context) const;

protected:
	virtual FPCGContext* CreateContext()
	{
		return new FPCGContext();
	}
	virtual bool PrepareDataInternal(FPCGContext* Context) const
	{
		return true;
	}
	virtual bool ExecuteInternal(FPCGContext* Context) const = 0;
	virtual void PostExecuteInternal(FPCGContext* Context) const
	{
	}
	virtual void AbortInternal(FPCGContext* Context) const
	{
	}
	// Runs once the context has its inputs and override copy of the settings, before the values
	// of override pins are written: the element prepares what they are written into.
	virtual void PostInitializeContext(FPCGContext* Context) const
	{
	}
};

// An element without phases of its own: ExecuteInternal only.
class PCG_API FSimplePCGElement : public IPCGElement
{
};
