#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

class FProperty;

// The call frame a function's thunk runs in: the parameter block laid out by the function's
// properties. Generated thunks read the block directly; hand-written (CustomThunk) ones step
// through the parameters with StepCompiledIn.
struct FFrame
{
	FFrame(UObject* InObject, UFunction* InNode, void* InLocals);

	UObject* Object = nullptr;
	UFunction* Node = nullptr;
	uint8* Locals = nullptr;
	// The parameter the last step read, and where its value is.
	FProperty* MostRecentProperty = nullptr;
	uint8* MostRecentPropertyAddress = nullptr;
	uint8* MostRecentPropertyContainer = nullptr;

	// Copies the next parameter's value to Result (when given) and points MostRecent* at it.
	void StepCompiledIn(void* Result);
	template<typename TProperty>
	void StepCompiledIn(void* Result)
	{
		StepCompiledIn(Result);
	}
	template<typename TProperty, typename TNativeType>
	TNativeType& StepCompiledInRef(void* TemporaryBuffer)
	{
		StepCompiledIn(nullptr);
		return *reinterpret_cast<TNativeType*>(MostRecentPropertyAddress ? MostRecentPropertyAddress : static_cast<uint8*>(TemporaryBuffer));
	}
	void Finish() {}

private:
	FProperty* NextParameter = nullptr;
	bool bStarted = false;
};
