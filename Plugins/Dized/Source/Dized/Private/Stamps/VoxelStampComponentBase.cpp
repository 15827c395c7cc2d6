/*
 * Keeps a component's stamp registered while the component is visible, registered and owned by a
 * real actor. Engine callbacks lead to UpdateStampIfNeeded, which compares the current state with
 * the wanted one and calls UpdateStamp only when they differ. UpdateStamp then registers, updates
 * or unregisters the stamp. GetStamp returns an empty ref here, so nothing is registered until a
 * subclass supplies a stamp.
 */
#include "Stamps/VoxelStampComponentBase.h"

#include "GameFramework/Actor.h"
#include "Stamps/VoxelStampComponentInterface.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "World/VoxelStampUpdateTasks.h"

FVoxelStampRef UVoxelStampComponentBase::GetStamp() const
{
	return FVoxelStampRef();
}

// On failure OutBounds is left as the reset box and the result is false; that covers a missing
// stamp, no runtime, and bounds that are infinite or invalid.
bool UVoxelStampComponentBase::GetStampBounds(const bool bWorldSpace, FBox& OutBounds) const
{
	OutBounds = FBox(ForceInit);
	const FVoxelStampRef Ref = GetStamp();
	if (!Ref.IsValid())
	{
		return false;
	}
	TSharedPtr<const FVoxelStampRuntime> Runtime = FVoxelStampRef::GetRuntime(Ref);
	// A runtime that failed to initialize counts as none: its bounds may read data it never got
	// (a shape stamp without a shape).
	if (!Runtime || Runtime->bFailed)
	{
		// This runtime serves only to read the bounds; it is not registered and is released on
		// return.
		Runtime = FVoxelStampRuntime::CreateRuntime(FVoxelObjectPtr(GetWorld()), Ref.Holder, FVoxelObjectPtr(this));
	}
	if (!Runtime)
	{
		return false;
	}
	FVoxelBox Box = Runtime->GetLocalBounds();
	if (!Box.IsFinite() || !Box.IsValid())
	{
		return false;
	}
	if (bWorldSpace)
	{
		Box = Box.TransformBy(GetComponentTransform());
	}
	OutBounds = FBox(Box.Min, Box.Max);
	return true;
}

void UVoxelStampComponentBase::UpdateStamp()
{
	FVoxelStampRef Ref = GetStamp();
	if (ShouldRegisterStamp(*this) && Ref.IsValid())
	{
		// Written before registering or updating, and also the value UpdateStampIfNeeded later
		// compares with to detect a move.
		Ref.GetStamp()->Transform = GetComponentTransform();
		if (Ref.IsRegistered())
		{
			FVoxelStampRef::Update(Ref);
		}
		else
		{
			FVoxelStampRef::Register(&Ref, 1, *this);
		}
		return;
	}
	// Reached when the component no longer qualifies, for instance after being hidden.
	if (Ref.IsRegistered())
	{
		FVoxelStampRef::Unregister(&Ref, 1);
	}
}

bool UVoxelStampComponentBase::ShouldRegisterStamp(const USceneComponent& Component)
{
	if (!IsValid(&Component) || Component.IsUnreachable() || Component.IsTemplate())
	{
		return false;
	}
	// Level collections are always visible here: the stand-in streams no levels.
	if (!Component.IsVisible() || !Component.IsRegistered() || !Component.GetWorld())
	{
		return false;
	}
	const AActor* Owner = Component.GetOwner();
	return Owner && !Owner->HasAnyFlags(RF_ClassDefaultObject);
}

// Detects changes in registration and transform only. Code that changes other stamp properties has
// to call UpdateStamp itself, as SetStamp does.
void UVoxelStampComponentBase::UpdateStampIfNeeded()
{
	const FVoxelStampRef Ref = GetStamp();
	if (ShouldRegisterStamp(*this) && Ref.IsValid())
	{
		if (!Ref.IsRegistered() || !Ref.GetStamp()->Transform.Equals(GetComponentTransform(), StampTransformTolerance))
		{
			UpdateStamp();
		}
		return;
	}
	if (Ref.IsRegistered())
	{
		UpdateStamp();
	}
}

void UVoxelStampComponentBase::FixupStamp()
{
	const FVoxelStampRef Ref = GetStamp();
	FVoxelStamp* Stamp = Ref.GetStamp();
	if (!Stamp)
	{
		return;
	}
	Stamp->FixupProperties();
	if (const IVoxelStampComponentInterface* Interface = Cast<IVoxelStampComponentInterface>(this))
	{
		Stamp->FixupComponents(*Interface);
	}
}

void UVoxelStampComponentBase::PostInitProperties()
{
	Super::PostInitProperties();
	// Class defaults and objects directly inside them are templates, so their stamps are left
	// alone.
	if (HasAnyFlags(RF_ClassDefaultObject) || (GetOuter() && GetOuter()->HasAnyFlags(RF_ClassDefaultObject)))
	{
		return;
	}
	FixupStamp();
}

void UVoxelStampComponentBase::PostLoad()
{
	Super::PostLoad();
	// Loading may have replaced the properties fixed up in PostInitProperties, so the fix-up runs
	// again.
	FixupStamp();
}

void UVoxelStampComponentBase::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UVoxelStampComponentBase::OnRegister()
{
	Super::OnRegister();
	UpdateStampIfNeeded();
}

void UVoxelStampComponentBase::OnUnregister()
{
	// Super clears the registered flag first, so the check below sees an unregistered component
	// and removes the stamp. In the other order the stamp would stay.
	Super::OnUnregister();
	UpdateStampIfNeeded();
}

void UVoxelStampComponentBase::OnComponentCreated()
{
	Super::OnComponentCreated();
	// Deferred: the component may still be set up by whoever made it.
	const FVoxelPromise Promise;
	// The task holds a weak pointer, as the component may be destroyed before it runs.
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakThis = MakeWeakObjectPtr(this), Promise]
	{
		FVoxelStampUpdateTasks::UpdateComponent(WeakThis, Promise);
	});
}

void UVoxelStampComponentBase::OnActorVisibilityChanged()
{
	Super::OnActorVisibilityChanged();
	UpdateStampIfNeeded();
}

void UVoxelStampComponentBase::ApplyWorldOffset(const FVector& InOffset, const bool bWorldShift)
{
	Super::ApplyWorldOffset(InOffset, bWorldShift);
	UpdateStampIfNeeded();
}

void UVoxelStampComponentBase::OnVisibilityChanged()
{
	Super::OnVisibilityChanged();
	UpdateStampIfNeeded();
}

void UVoxelStampComponentBase::OnHiddenInGameChanged()
{
	Super::OnHiddenInGameChanged();
	UpdateStampIfNeeded();
}

void UVoxelStampComponentBase::UpdateBounds()
{
	// Scene components refresh their bounds when they move, so this is how a move reaches the
	// stamp.
	Super::UpdateBounds();
	UpdateStampIfNeeded();
}
