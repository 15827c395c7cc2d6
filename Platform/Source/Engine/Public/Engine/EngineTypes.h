#pragma once

#include "CoreMinimal.h"
#include "EngineTypes.generated.h"

// Which collision a body or shape takes part in.
UENUM(BlueprintType)
namespace ECollisionEnabled
{
	enum Type : int
	{
		NoCollision,
		QueryOnly,
		PhysicsOnly,
		QueryAndPhysics,
		ProbeOnly,
		QueryAndProbe,
	};
}

// Whether a character may step up onto a component.
UENUM(BlueprintType)
enum ECanBeCharacterBase : int
{
	ECB_No,
	ECB_Yes,
	ECB_Owner,
};
