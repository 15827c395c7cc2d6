#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The base of the U-side of every reflected interface.
class UInterface : public UObject
{
	DECLARE_INTRINSIC_CLASS(UInterface, UObject, TEXT("/Script/CoreUObject"))

public:
	UInterface() = default;
};

class IInterface
{
protected:
	virtual ~IInterface() = default;

public:
	using UClassType = UInterface;
};
