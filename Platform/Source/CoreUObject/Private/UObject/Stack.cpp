/*
 * Steps through a native function's parameters in property order, one per StepCompiledIn call,
 * recording each one's property and address and copying its value out on request.
 */
#include "UObject/Stack.h"

#include "UObject/Class.h"
#include "UObject/UnrealType.h"

FFrame::FFrame(UObject* InObject, UFunction* InNode, void* InLocals)
	: Object(InObject)
	, Node(InNode)
	, Locals(static_cast<uint8*>(InLocals))
{
}

void FFrame::StepCompiledIn(void* Result)
{
	if (!bStarted)
	{
		bStarted = true;
		NextParameter = Node && !Node->GetOwnProperties().IsEmpty() ? Node->GetOwnProperties()[0] : nullptr;
	}
	FProperty* Property = NextParameter;
	MostRecentProperty = Property;
	MostRecentPropertyAddress = nullptr;
	MostRecentPropertyContainer = Locals;
	// Past the last parameter, or without locals, the address stays null and Result is left
	// untouched.
	if (!Property || !Locals)
	{
		return;
	}
	uint8* Address = Property->ContainerPtrToValuePtr<uint8>(Locals);
	MostRecentPropertyAddress = Address;
	if (Result)
	{
		Property->CopyCompleteValue(Result, Address);
	}
	NextParameter = static_cast<FProperty*>(Property->Next);
}
