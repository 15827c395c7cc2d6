/*
 * A native event declared in an interface's I-side class, without the virtual keyword.
 */
#pragma once
#include "UObject/Interface.h"
#include "InterfaceFunction.generated.h"

UINTERFACE()
class UBadInterface : public UInterface
{
	GENERATED_BODY()
};

class IBadInterface
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintNativeEvent)
	void React();
};
