/*
 * Stores the stamp of a single component and passes it on to the base class, which handles
 * registration. SetStamp rebuilds PrivateStamp, runs the fix-ups and then calls UpdateStamp. The
 * instance data saves the stamp when a component is rebuilt and puts it back through the same
 * SetStamp.
 */
#include "Stamps/VoxelStampComponent.h"

#include "GameFramework/Actor.h"
#include "Messages/VoxelMessage.h"
#include "Stamps/VoxelStampComponentBlocks.h"
#include "Startup/DizedCustomVersions.h"

FVoxelStampRef UVoxelStampComponent::GetStamp() const
{
	return PrivateStamp;
}

// The returned ref is this component's own PrivateStamp, not the one passed in. An empty ref
// clears the stamp.
FVoxelStampRef UVoxelStampComponent::SetStamp(const FVoxelStampRef& NewStamp)
{
	if (const FVoxelStamp* Stamp = NewStamp.GetStamp())
	{
		SetStamp(*Stamp);
	}
	else
	{
		PrivateStamp = FVoxelStampRef();
		UpdateStamp();
	}
	return PrivateStamp;
}

void UVoxelStampComponent::SetStamp(const FVoxelStamp& Stamp)
{
	// A transform that matches either identity or the component's, within tolerance, raises no
	// warning, since ignoring it loses nothing.
	if (!Stamp.Transform.Equals(FTransform::Identity, StampTransformTolerance) &&
		!Stamp.Transform.Equals(GetComponentTransform(), StampTransformTolerance))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Stamp transform is not identity. When used on a stamp component, the stamp transform will be ignored and the component transform will be used instead. Set the stamp transform to identity before calling SetStamp to silence this warning."));
	}
	PrivateStamp = FVoxelStampRef(Stamp);
	FVoxelStamp* NewStamp = PrivateStamp.GetStamp();
	// The fix-ups come before UpdateStamp so that registration sees the finished stamp.
	NewStamp->FixupProperties();
	NewStamp->FixupComponents(*this);
	UpdateStamp();
}

void UVoxelStampComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	// Older data has an extra block after the properties; it must be read past, or whatever
	// follows would be read from the wrong position.
	if (Ar.IsLoading() && Ar.CustomVer(FDizedCustomVersion::GUID) <= 2)
	{
		FVoxelStampComponentBlocks::SkipLegacyStampBlock(Ar, this);
	}
}

TUniquePtr<FActorComponentInstanceData> UVoxelStampComponent::GetComponentInstanceData() const
{
	return MakeUnique<FVoxelStampComponentInstanceData>(*this);
}

// Returns the first match, trying ChildComponents, then the attached children, then the owner's
// components.
USceneComponent* UVoxelStampComponent::FindComponent(const UClass* Class) const
{
	if (!Class)
	{
		return nullptr;
	}
	for (USceneComponent* Component : ChildComponents)
	{
		if (Component && Component->IsA(Class))
		{
			return Component;
		}
	}
	for (USceneComponent* Child : GetAttachChildren())
	{
		if (Child->IsA(Class))
		{
			return Child;
		}
	}
	if (const AActor* Owner = GetOwner())
	{
		// A component can name its attach parent before it is registered and listed among that
		// parent's children, so the owner's components are searched as well.
		for (UActorComponent* Component : Owner->GetComponents())
		{
			USceneComponent* SceneComponent = Cast<USceneComponent>(Component);
			if (SceneComponent && SceneComponent->IsA(Class) && SceneComponent->GetAttachParent() == this)
			{
				return SceneComponent;
			}
		}
	}
	return nullptr;
}

FVoxelStampComponentInstanceData::FVoxelStampComponentInstanceData(const UVoxelStampComponent& SourceComponent)
	: FSceneComponentInstanceData(&SourceComponent)
	, Stamp(FVoxelStampRef::MakeCopy(SourceComponent.PrivateStamp))
{
}

void FVoxelStampComponentInstanceData::ApplyToComponent(UActorComponent* Component, const ECacheApplyPhase CacheApplyPhase)
{
	FSceneComponentInstanceData::ApplyToComponent(Component, CacheApplyPhase);
	// The stamp is restored only after the construction script has run, so the saved stamp
	// replaces whatever the script set.
	if (CacheApplyPhase != ECacheApplyPhase::PostUserConstructionScript)
	{
		return;
	}
	UVoxelStampComponent* StampComponent = Cast<UVoxelStampComponent>(Component);
	if (!StampComponent)
	{
		return;
	}
	if (const FVoxelStamp* SavedStamp = Stamp.GetStamp())
	{
		StampComponent->SetStamp(*SavedStamp);
		return;
	}
	StampComponent->PrivateStamp = FVoxelStampRef();
	StampComponent->UpdateStamp();
}

// The instance data is not a UObject, so it has to report the objects its stamp refers to, or they
// could be garbage collected.
void FVoxelStampComponentInstanceData::AddReferencedObjects(FReferenceCollector& Collector)
{
	FSceneComponentInstanceData::AddReferencedObjects(Collector);
	Stamp.AddStructReferencedObjects(Collector);
}
