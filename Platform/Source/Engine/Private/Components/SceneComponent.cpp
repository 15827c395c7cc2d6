/*
 * Places components in a tree and mirrors primitive components into the physics scene and the
 * renderer. Each component stores both its world fields and a transform relative to its parent,
 * and a change to either side recomputes the other. World setters write the fields and go through
 * FinishWorldPlacement; relative setters go through ApplyComponentTransform. Both paths refresh
 * the bounds, call OnUpdateTransform and then carry the move down to the children. Render proxies
 * are created here but handed to the render thread, which also deletes them.
 */
#include "Components/SceneComponent.h"

#include "Engine/World.h"
#include "Physics/PhysScene.h"
#include "PrimitiveSceneProxy.h"
#include "RenderingThread.h"

#include <atomic>

const FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform{true};
const FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform{false};

bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
	// Walks up from the new parent, so attaching to itself or to one of its own descendants is
	// refused before anything changes. Without this the recursive moves below would never end.
	for (USceneComponent* Each = Parent; Each; Each = Each->GetAttachParent())
	{
		if (Each == this)
		{
			return false;
		}
	}
	if (!Parent)
	{
		return false;
	}
	// Removes the entry in the old parent's list first, so attaching again to the same parent adds
	// no duplicate.
	DetachFromComponent();
	AttachParent = Parent;
	AttachSocketName = SocketName;
	Parent->AttachChildren.Add(this);
	// The world placement stays; the relative one is what keeps it under the parent from now on.
	RelativeTransform = GetComponentTransform().GetRelativeTransform(Parent->GetComponentTransform());
	return true;
}

void USceneComponent::DetachFromComponent()
{
	if (USceneComponent* Parent = AttachParent.Get())
	{
		// Entries whose component has died are dropped in the same pass.
		Parent->AttachChildren.RemoveAll([this](const TWeakObjectPtr<USceneComponent>& Child) { return Child.Get() == this || !Child.IsValid(); });
	}
	AttachParent = nullptr;
	AttachSocketName = NAME_None;
	// With no parent, the relative transform is the world transform.
	RelativeTransform = GetComponentTransform();
}

TArray<USceneComponent*> USceneComponent::GetAttachChildren() const
{
	// Callers loop over this copy, so a hook that attaches or detaches a component does not
	// disturb their loop.
	TArray<USceneComponent*> Children;
	for (const TWeakObjectPtr<USceneComponent>& Child : AttachChildren)
	{
		if (USceneComponent* Live = Child.Get())
		{
			Children.Add(Live);
		}
	}
	return Children;
}

void USceneComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	Super::OnComponentDestroyed(bDestroyingHierarchy);
	DetachFromComponent();
}

void USceneComponent::ApplyWorldOffset(const FVector& InOffset, const bool bWorldShift)
{
	Super::ApplyWorldOffset(InOffset, bWorldShift);
	if (!GetAttachParent())
	{
		// A root's world and relative placement are equal, so both take the same offset, and the
		// bounds can be shifted instead of recalculated.
		ComponentLocation += InOffset;
		RelativeTransform.AddToTranslation(InOffset);
		Bounds.Origin += InOffset;
	}
}

FTransform USceneComponent::ToWorld(const FTransform& Relative) const
{
	const USceneComponent* Parent = GetAttachParent();
	return Parent ? Relative * Parent->GetComponentTransform() : Relative;
}

// Pushes a world transform down the tree without touching any RelativeTransform. With a parent
// moved to X 100, a child at relative X 10 lands at X 110, given no rotation and unit scale.
// Bounds are updated before the hook, so overrides see current ones.
void USceneComponent::ApplyComponentTransform(const FTransform& NewWorld)
{
	ComponentLocation = NewWorld.GetTranslation();
	ComponentRotation = NewWorld.Rotator();
	ComponentScale = NewWorld.GetScale3D();
	UpdateBounds();
	OnUpdateTransform();
	for (USceneComponent* Child : GetAttachChildren())
	{
		Child->ApplyComponentTransform(Child->RelativeTransform * NewWorld);
	}
}

namespace
{
	// After a component's own fields changed: its relative placement, bounds, hook and children.
	template <typename ComponentType, typename ChildrenType>
	void FinishWorldPlacement(ComponentType& Component, FTransform& RelativeTransform, const ChildrenType& Children)
	{
		const FTransform World = Component.GetComponentTransform();
		const USceneComponent* Parent = Component.GetAttachParent();
		// The reverse of ToWorld: with the parent at X 100, a component set to world X 130 gets
		// relative X 30, given no rotation and unit scale.
		RelativeTransform = Parent ? World.GetRelativeTransform(Parent->GetComponentTransform()) : World;
		Component.UpdateBounds();
		Component.OnUpdateTransform();
		for (USceneComponent* Child : Children)
		{
			// Applying a child's unchanged relative transform again recomputes its world placement
			// under the moved parent, and so on down.
			Child->SetRelativeTransform(Child->GetRelativeTransform());
		}
	}
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform)
{
	ComponentLocation = NewTransform.GetTranslation();
	// The rotation comes out of a quaternion here, so a yaw of 370 degrees reads back as 10, while
	// SetWorldRotation stores the rotator as given.
	ComponentRotation = NewTransform.Rotator();
	ComponentScale = NewTransform.GetScale3D();
	FinishWorldPlacement(*this, RelativeTransform, GetAttachChildren());
}

// The single-field setters keep the other fields as they are (no rotation round trip).
void USceneComponent::SetWorldLocation(const FVector& NewLocation)
{
	ComponentLocation = NewLocation;
	FinishWorldPlacement(*this, RelativeTransform, GetAttachChildren());
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation)
{
	ComponentRotation = NewRotation;
	FinishWorldPlacement(*this, RelativeTransform, GetAttachChildren());
}

void USceneComponent::SetWorldScale3D(const FVector& NewScale)
{
	ComponentScale = NewScale;
	FinishWorldPlacement(*this, RelativeTransform, GetAttachChildren());
}

void USceneComponent::SetRelativeTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	RelativeTransform = NewTransform;
	ApplyComponentTransform(ToWorld(NewTransform));
}

void USceneComponent::SetRelativeLocation(const FVector& NewLocation)
{
	// The single-part relative setters rebuild the whole transform from the stored one, so that
	// all of them share one path to the world fields and children.
	SetRelativeTransform(FTransform(RelativeTransform.GetRotation(), NewLocation, RelativeTransform.GetScale3D()));
}

void USceneComponent::SetRelativeRotation(const FRotator& NewRotation)
{
	SetRelativeTransform(FTransform(NewRotation.Quaternion(), RelativeTransform.GetLocation(), RelativeTransform.GetScale3D()));
}

void USceneComponent::SetRelativeScale3D(const FVector& NewScale)
{
	SetRelativeTransform(FTransform(RelativeTransform.GetRotation(), RelativeTransform.GetLocation(), NewScale));
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
	SetRelativeTransform(FTransform(NewRotation.Quaternion(), NewLocation, RelativeTransform.GetScale3D()));
}

FBoxSphereBounds USceneComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	// A plain scene component has no extent, only a point at its location.
	return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
}

void UPrimitiveComponent::SetCustomPrimitiveDataFloat(const int32 DataIndex, const float Value)
{
	// The engine caps the data at 36 floats; a slot beyond that, or a negative one, is ignored.
	constexpr int32 MaxCustomPrimitiveDataFloats = 36;
	if (DataIndex < 0 || DataIndex >= MaxCustomPrimitiveDataFloats)
	{
		return;
	}
	TArray<float>& Data = CustomPrimitiveData.Data;
	// Slots skipped on the way are zero: writing index 3 into empty data leaves four floats.
	while (Data.Num() <= DataIndex)
	{
		Data.Add(0.0f);
	}
	Data[DataIndex] = Value;
	MarkRenderStateDirty();
}

void UPrimitiveComponent::OnCreatePhysicsState()
{
	Super::OnCreatePhysicsState();
	if (UWorld* World = GetWorld())
	{
		// Creation runs the base first and destruction runs it last, so the body exists only
		// inside the base's state.
		World->GetPhysicsScene()->AddBody(*this);
	}
}

void UPrimitiveComponent::OnDestroyPhysicsState()
{
	if (UWorld* World = GetWorld())
	{
		World->GetPhysicsScene()->RemoveBody(*this);
	}
	Super::OnDestroyPhysicsState();
}

void UPrimitiveComponent::OnUpdateTransform()
{
	Super::OnUpdateTransform();
	// Moves made before the body exists need no forwarding.
	if (IsPhysicsStateCreated())
	{
		if (UWorld* World = GetWorld())
		{
			World->GetPhysicsScene()->UpdateBodyTransform(*this);
		}
	}
}

FMatrix UPrimitiveComponent::GetRenderMatrix() const
{
	return GetComponentTransform().ToMatrixWithScale();
}

FPrimitiveComponentId UPrimitiveComponent::MakeComponentId()
{
	static std::atomic<uint32> LastId{0};
	// fetch_add returns the old value, so the first id is 1, and concurrent callers get different
	// ids.
	return FPrimitiveComponentId{LastId.fetch_add(1) + 1};
}

bool USceneComponent::MoveComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit, EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
	// Delta is added to the world location, while the rotation replaces the old one.
	ComponentLocation += Delta;
	ComponentRotation = NewRotation;
	++NumMoves;
	LastMoveTeleport = Teleport;
	FinishWorldPlacement(*this, RelativeTransform, GetAttachChildren());
	return true;
}

void USceneComponent::SetVisibility(const bool bNewVisibility, const bool bPropagateToChildren)
{
	if (bVisible != bNewVisibility)
	{
		bVisible = bNewVisibility;
		OnVisibilityChanged();
	}
	// Children are visited even when this component's own flag did not change, as theirs may
	// differ.
	if (bPropagateToChildren)
	{
		for (USceneComponent* Child : GetAttachChildren())
		{
			Child->SetVisibility(bNewVisibility, true);
		}
	}
}

void USceneComponent::SetHiddenInGame(const bool bNewHidden, const bool bPropagateToChildren)
{
	if (bHiddenInGame != bNewHidden)
	{
		bHiddenInGame = bNewHidden;
		OnHiddenInGameChanged();
	}
	if (bPropagateToChildren)
	{
		for (USceneComponent* Child : GetAttachChildren())
		{
			Child->SetHiddenInGame(bNewHidden, true);
		}
	}
}

void UPrimitiveComponent::CreateRenderState_Concurrent()
{
	// A proxy left over from an earlier state would be overwritten and leaked.
	check(!SceneProxy);
	SceneProxy = CreateSceneProxy();
	if (!SceneProxy)
	{
		return;
	}
	// The command runs later on the render thread, so it captures the pointer itself and does not
	// read the member, which may have changed by then.
	ENQUEUE_RENDER_COMMAND(CacheStaticElementsCommand)([Proxy = SceneProxy](FRHICommandListImmediate&)
	{
		Proxy->CacheStaticElements();
	});
}

void UPrimitiveComponent::DestroyRenderState_Concurrent()
{
	FPrimitiveSceneProxy* Proxy = SceneProxy;
	// The game thread lets go of the proxy at once. The deletion is queued behind commands already
	// sent, so a pending CacheStaticElements still finds it alive.
	SceneProxy = nullptr;
	if (!Proxy)
	{
		return;
	}
	ENQUEUE_RENDER_COMMAND(DeleteSceneProxyCommand)([Proxy](FRHICommandListImmediate&)
	{
		delete Proxy;
	});
}
