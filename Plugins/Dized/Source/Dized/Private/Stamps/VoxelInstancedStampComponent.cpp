/*
 * Holds an array of stamps for one component and keeps their registration in step with the
 * component's state. Edits store a ref at an index and then pass through UpdateStamp, while engine
 * events such as registration, visibility and bounds changes go through UpdateAllStamps; both ask
 * ShouldRegisterStamp which way to go. Callers address a stamp by its index, so removal leaves an
 * empty ref in place and does not shift the rest. Instance data carries copies of the stamps
 * across a rerun of the construction script.
 */
#include "Stamps/VoxelInstancedStampComponent.h"

#include "Messages/VoxelMessage.h"
#include "Stamps/VoxelStampComponentBase.h"
#include "Stamps/VoxelStampComponentBlocks.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

UVoxelInstancedStampComponent::~UVoxelInstancedStampComponent()
{
	// A released holder unregisters itself.
	PrivateStamps.Empty();
	InstancedStamps.Empty();
}

int32 UVoxelInstancedStampComponent::AddStamp(const FVoxelStampRef& NewStamp)
{
	const int32 Index = PrivateStamps.Add(FVoxelStampRef::MakeCopy(NewStamp));
	UpdateStamp(Index);
	return Index;
}

void UVoxelInstancedStampComponent::AddStamps(TArray<FVoxelStampRef>&& References)
{
	// Unlike AddStamp, this stores the caller's refs without MakeCopy. Registration comes first
	// because the move below leaves References empty.
	if (UVoxelStampComponentBase::ShouldRegisterStamp(*this))
	{
		FVoxelStampRef::Register(References.GetData(), References.Num(), *this);
	}
	if (PrivateStamps.Num() > 0)
	{
		PrivateStamps.Append(References);
	}
	else if (&References != &PrivateStamps)
	{
		PrivateStamps = MoveTemp(References);
	}
}

void UVoxelInstancedStampComponent::ClearStamps()
{
	// Emptying the array alone would leave registered a holder that some other ref, such as one
	// returned by GetStamp, still keeps alive.
	FVoxelStampRef::Unregister(PrivateStamps.GetData(), PrivateStamps.Num());
	PrivateStamps.Empty();
}

FVoxelStampRef UVoxelInstancedStampComponent::GetStamp(const int32 Index)
{
	// An index out of range gives an empty ref without a message, unlike in SetStamp and
	// RemoveStamp.
	return PrivateStamps.IsValidIndex(Index) ? PrivateStamps[Index] : FVoxelStampRef();
}

int32 UVoxelInstancedStampComponent::NumStamps() const
{
	return PrivateStamps.Num();
}

void UVoxelInstancedStampComponent::RemoveStamp(const int32 Index)
{
	if (!IsValidIndex(Index, TEXT("RemoveStamp")))
	{
		return;
	}
	PrivateStamps[Index] = FVoxelStampRef();
	UpdateStamp(Index);
}

FVoxelStampRef UVoxelInstancedStampComponent::SetStamp(const int32 Index, const FVoxelStampRef& NewStamp)
{
	if (!IsValidIndex(Index, TEXT("SetStamp")))
	{
		return FVoxelStampRef();
	}
	PrivateStamps[Index] = FVoxelStampRef::MakeCopy(NewStamp);
	UpdateStamp(Index);
	// Returns the stored copy: NewStamp itself is not the stamp this component holds.
	return PrivateStamps[Index];
}

void UVoxelInstancedStampComponent::UpdateAllStamps()
{
	if (UVoxelStampComponentBase::ShouldRegisterStamp(*this))
	{
		FVoxelStampRef::Register(PrivateStamps.GetData(), PrivateStamps.Num(), *this);
	}
	else
	{
		FVoxelStampRef::Unregister(PrivateStamps.GetData(), PrivateStamps.Num());
	}
}

void UVoxelInstancedStampComponent::UpdateStamp(const int32 Index)
{
	if (!IsValidIndex(Index, TEXT("UpdateStamp")))
	{
		return;
	}
	if (UVoxelStampComponentBase::ShouldRegisterStamp(*this))
	{
		FVoxelStampRef::RegisterIfUnregistered(PrivateStamps[Index], *this);
	}
	else
	{
		FVoxelStampRef::UnregisterIfRegistered(PrivateStamps[Index]);
	}
}

void UVoxelInstancedStampComponent::UpdateStamps(const TArray<int32>& IndicesToUpdate)
{
	for (const int32 Index : IndicesToUpdate)
	{
		// A bad index is reported and skipped by UpdateStamp, and the loop goes on with the rest.
		UpdateStamp(Index);
	}
}

int32 UVoxelInstancedStampComponent::FindStampIndex(const FVoxelStampRef& StampRef) const
{
	for (int32 Index = 0; Index < PrivateStamps.Num(); ++Index)
	{
		if (PrivateStamps[Index] == StampRef)
		{
			return Index;
		}
	}
	return -1;
}

int32 UVoxelInstancedStampComponent::GetInstanceIndex(const FVoxelStampRuntime& Runtime)
{
	// Pinning fails once the holder is gone. That case, a component of another class and a stamp
	// no longer in the array all give -1.
	const FVoxelStampRef Ref = FVoxelStampRef::Pin(Runtime.WeakHolder);
	const UVoxelInstancedStampComponent* Component = Cast<UVoxelInstancedStampComponent>(Runtime.GetComponent().Resolve());
	return Ref.IsValid() && Component ? Component->FindStampIndex(Ref) : -1;
}

bool UVoxelInstancedStampComponent::IsValidIndex(const int32 Index, const TCHAR* Function) const
{
	if (PrivateStamps.IsValidIndex(Index))
	{
		return true;
	}
	// Printf fills in only %s; {0} and {1} are left for Report. For SetStamp and index 7 the
	// format becomes "{0}: Invalid index passed to SetStamp: {1}", and Report receives this
	// component and "7" for the two tokens.
	const FString Format = FString::Printf(TEXT("{0}: Invalid index passed to %s: {1}"), Function);
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, *Format, this, FString::FromInt(Index));
	return false;
}

void UVoxelInstancedStampComponent::FixupStamps()
{
	for (const FVoxelStampRef& Ref : PrivateStamps)
	{
		if (FVoxelStamp* Stamp = Ref.GetStamp())
		{
			Stamp->FixupProperties();
		}
	}
}

void UVoxelInstancedStampComponent::PostInitProperties()
{
	Super::PostInitProperties();
	FixupStamps();
}

void UVoxelInstancedStampComponent::PostLoad()
{
	Super::PostLoad();
	const FTransform ComponentTransform = GetComponentTransform();
	for (const FVoxelDeprecatedInstancedStamp& Deprecated : InstancedStamps)
	{
		const FVoxelStamp* Stamp = Deprecated.Stamp.GetPtr<FVoxelStamp>();
		if (!Stamp)
		{
			// An entry without a stamp still takes a slot, so the entries after it keep their
			// relative indices.
			PrivateStamps.Add(FVoxelStampRef());
			continue;
		}
		FVoxelStampRef& Ref = PrivateStamps.Add_GetRef(FVoxelStampRef(*Stamp));
		// The left transform applies first: the instance's own, then the component's. With no
		// rotation or scale, an instance at X = 100 on a component at X = 50 ends at X = 150.
		Ref.GetStamp()->Transform = Deprecated.Transform * ComponentTransform;
	}
	InstancedStamps.Empty();
	FixupStamps();
}

void UVoxelInstancedStampComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);

	FVoxelStampComponentBlocks::SerializeInstancedBlock(Ar, this);
}

void UVoxelInstancedStampComponent::OnRegister()
{
	Super::OnRegister();
	UpdateAllStamps();
}

void UVoxelInstancedStampComponent::OnUnregister()
{
	Super::OnUnregister();
	// Super has already cleared the component's registered state here, so ShouldRegisterStamp sees
	// the component as unregistered.
	UpdateAllStamps();
}

void UVoxelInstancedStampComponent::OnComponentCreated()
{
	Super::OnComponentCreated();
	if (IsInGameThread())
	{
		UpdateAllStamps();
		return;
	}
	// Off the game thread the update is posted. The weak pointer covers a component destroyed
	// before the task runs.
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakThis = MakeWeakObjectPtr(this)]
	{
		if (UVoxelInstancedStampComponent* This = WeakThis.Get())
		{
			This->UpdateAllStamps();
		}
	});
}

void UVoxelInstancedStampComponent::OnActorVisibilityChanged()
{
	Super::OnActorVisibilityChanged();
	UpdateAllStamps();
}

TUniquePtr<FActorComponentInstanceData> UVoxelInstancedStampComponent::GetComponentInstanceData() const
{
	return MakeUnique<FVoxelInstancedStampComponentInstanceData>(*this);
}

void UVoxelInstancedStampComponent::OnVisibilityChanged()
{
	Super::OnVisibilityChanged();
	UpdateAllStamps();
}

void UVoxelInstancedStampComponent::OnHiddenInGameChanged()
{
	Super::OnHiddenInGameChanged();
	UpdateAllStamps();
}

void UVoxelInstancedStampComponent::UpdateBounds()
{
	Super::UpdateBounds();
	// The engine also updates bounds when the component moves, so a move passes the whole array
	// through registration again.
	UpdateAllStamps();
}

FVoxelInstancedStampComponentInstanceData::FVoxelInstancedStampComponentInstanceData(const UVoxelInstancedStampComponent& SourceComponent)
	: FSceneComponentInstanceData(&SourceComponent)
{
	Stamps.Reserve(SourceComponent.PrivateStamps.Num());
	for (const FVoxelStampRef& StampRef : SourceComponent.PrivateStamps)
	{
		// Copies keep the cached stamps independent of the source component, which may be
		// destroyed before they are applied.
		Stamps.Add(FVoxelStampRef::MakeCopy(StampRef));
	}
}

void FVoxelInstancedStampComponentInstanceData::ApplyToComponent(UActorComponent* Component, const ECacheApplyPhase CacheApplyPhase)
{
	FSceneComponentInstanceData::ApplyToComponent(Component, CacheApplyPhase);
	// Waiting for the later phase lets the cached stamps replace those the user construction
	// script added.
	if (CacheApplyPhase != ECacheApplyPhase::PostUserConstructionScript)
	{
		return;
	}
	if (UVoxelInstancedStampComponent* StampComponent = Cast<UVoxelInstancedStampComponent>(Component))
	{
		StampComponent->PrivateStamps = Stamps;
	}
}

void FVoxelInstancedStampComponentInstanceData::AddReferencedObjects(FReferenceCollector& Collector)
{
	FSceneComponentInstanceData::AddReferencedObjects(Collector);
	for (const FVoxelStampRef& StampRef : Stamps)
	{
		// The cache is not a UObject, so the garbage collector learns of objects used by these
		// stamps only through this call.
		StampRef.AddStructReferencedObjects(Collector);
	}
}
