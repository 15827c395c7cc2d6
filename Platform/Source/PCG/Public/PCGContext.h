#pragma once

#include "CoreMinimal.h"
#include "PCGCommon.h"
#include "PCGData.h"
#include "PCGStack.h"
#include "PCGSettings.h"

class UPCGNode;
class UPCGComponent;

// The state of one execution of a node, made by its element and destroyed once the element is
// done, cancelled or its component cleaned up. Derived contexts rely on the virtual destructor.
// Game thread.
struct PCG_API FPCGContext
{
	virtual ~FPCGContext();

	FPCGDataCollection InputData;
	FPCGDataCollection OutputData;
	const UPCGNode* Node = nullptr;
	// Normally the component that generates; anything else counts as no component.
	TWeakObjectPtr<UObject> ExecutionSource;
	// Not owned; null outside a graph.
	const FPCGStack* Stack = nullptr;
	// A copy of the node's settings with parameter overrides applied, when it has some.
	TObjectPtr<UPCGSettings> SettingsWithOverride = nullptr;
	// Set when the copy was made for this context: it stays rooted as long as the context lives.
	bool bOwnsSettingsWithOverride = false;

	EPCGExecutionPhase CurrentPhase = EPCGExecutionPhase::NotExecuted;
	// While set, the executor does not call the element.
	bool bIsPaused = false;
	FPCGCrc DependenciesCrc;

	const FPCGStack* GetStack() const
	{
		return Stack;
	}
	UPCGComponent* GetComponent() const;
	// The override copy when there is one, else the node's settings.
	const UPCGSettings* GetInputSettings() const;
	template <typename T>
	const T* GetInputSettings() const
	{
		return Cast<T>(GetInputSettings());
	}
	// The settings' seed combined with the component's.
	int32 GetSeed() const;

	// The memory Param's overridden value is written into: null for the override copy of the
	// settings (SettingsWithOverride), the default.
	virtual void* GetOverrideContainer(const FPCGSettingsOverridableParam& Param)
	{
		return nullptr;
	}
};
