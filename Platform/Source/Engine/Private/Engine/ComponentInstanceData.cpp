/*
 * Remembers a component's name and class, and applies saved data to a new component. ApplyRerun
 * runs the simple construction script phase before the user construction script phase, and does
 * nothing for data that reports itself empty.
 */
#include "Engine/ComponentInstanceData.h"

#include "Components/ActorComponent.h"

FActorComponentInstanceData::FActorComponentInstanceData(const UActorComponent* SourceComponent)
	: SourceComponentName(SourceComponent ? SourceComponent->GetFName() : NAME_None)
	, SourceComponentClass(SourceComponent ? SourceComponent->GetClass() : nullptr)
{
}

void FComponentInstanceDataCache::ApplyRerun(FActorComponentInstanceData& Data, UActorComponent& NewComponent)
{
	if (!Data.ContainsData())
	{
		return;
	}
	Data.ApplyToComponent(&NewComponent, ECacheApplyPhase::PostSimpleConstructionScript);
	Data.ApplyToComponent(&NewComponent, ECacheApplyPhase::PostUserConstructionScript);
}
