#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

// A platform that content is cooked for. A save for it is told so through
// FArchive::SetCookingTarget; serializers then write what a cooked package needs (for instance
// the data an editor rebuilds on its own):
//
//     Writer.SetCookingTarget(&Target); // Target: the ITargetPlatform being cooked for
//     Object->Serialize(Writer);        // Writer.IsCooking() is true
//
// The platform outlives every archive that points at it.
class ITargetPlatform
{
public:
	virtual ~ITargetPlatform() = default;

	virtual FString PlatformName() const = 0;
};
