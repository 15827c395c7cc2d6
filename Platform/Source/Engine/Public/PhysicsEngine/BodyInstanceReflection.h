#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "Engine/EngineTypes.h"
#include "PhysicsEngine/BodyInstance.h"
#include "BodyInstanceReflection.generated.h"

// Reflection of the body instance, registered in "/Script/Engine" as "BodyInstance", so that
// functions and pins can take one as a structure value. The declaration below is read by the
// header tool only; the compiler uses PhysicsEngine/BodyInstance.h. A reflected copy is the
// structure's own C++ copy, every setting included; of its members only the collision setting and
// the profile name are reflected (the object type and responses are of types the stand-in does not
// reflect), so a reflected comparison looks at those two alone.
#if !CPP

USTRUCT(noexport, BlueprintType)
struct FBodyInstance
{
	UPROPERTY(EditAnywhere) TEnumAsByte<ECollisionEnabled::Type> CollisionEnabled;
	UPROPERTY(EditAnywhere) FName CollisionProfileName;
};

#endif
