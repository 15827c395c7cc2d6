#pragma once

#include "CoreMinimal.h"
#include "UObject/Stack.h"

class FProperty;

// How a hand-written thunk reads a wildcard parameter (declared with a placeholder type): it
// steps past the parameter and keeps the property and address the caller's frame holds for it.
//
//     const FFrameWildcard Value(Stack);
//     if (!Value.Property) { /* nothing was connected */ }
//
// Both are null when the step resolved no address.
struct FFrameWildcard
{
	FProperty* Property = nullptr;
	void* Memory = nullptr;

	explicit FFrameWildcard(FFrame& Stack)
	{
		Stack.MostRecentProperty = nullptr;
		Stack.MostRecentPropertyAddress = nullptr;
		Stack.StepCompiledIn(nullptr);
		Property = Stack.MostRecentProperty;
		Memory = Stack.MostRecentPropertyAddress;
		if (!Memory)
		{
			Property = nullptr;
		}
	}
};
