/*
 * Passes the source component on to the base class and does nothing more.
 */
#include "Engine/SceneComponentInstanceData.h"

#include "Components/SceneComponent.h"

FSceneComponentInstanceData::FSceneComponentInstanceData(const USceneComponent* SourceComponent)
	: FActorComponentInstanceData(SourceComponent)
{
}
