/*
 * A dynamic delegate declared inside a reflected class, not at namespace scope.
 */
#pragma once
#include "DelegateInClass.generated.h"

UCLASS()
class UDelegateInClass : public UObject
{
	GENERATED_BODY()
	DECLARE_DYNAMIC_DELEGATE(FInside);
};
