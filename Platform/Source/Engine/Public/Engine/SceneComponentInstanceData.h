#pragma once

#include "CoreMinimal.h"
#include "Engine/ComponentInstanceData.h"

class USceneComponent;

// The record base of scene components: a derived record adds what its component keeps across a
// construction-script rerun. The stand-in's rerun keeps the component's place and attachment, so
// the base itself holds nothing more than its source.
class FSceneComponentInstanceData : public FActorComponentInstanceData
{
public:
	FSceneComponentInstanceData() = default;
	explicit FSceneComponentInstanceData(const USceneComponent* SourceComponent);
};
