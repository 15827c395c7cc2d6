#include "Components/SceneComponent.h"

#include <atomic>

const FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform{true};
const FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform{false};

bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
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
	DetachFromComponent();
	AttachParent = Parent;
	AttachSocketName = SocketName;
	Parent->AttachChildren.Add(this);
	return true;
}

void USceneComponent::DetachFromComponent()
{
	if (USceneComponent* Parent = AttachParent.Get())
	{
		Parent->AttachChildren.RemoveAll([this](const TWeakObjectPtr<USceneComponent>& Child) { return Child.Get() == this || !Child.IsValid(); });
	}
	AttachParent = nullptr;
	AttachSocketName = NAME_None;
}

TArray<USceneComponent*> USceneComponent::GetAttachChildren() const
{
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
		ComponentLocation += InOffset;
		Bounds.Origin += InOffset;
	}
}

FTransform USceneComponent::GetRelativeTransform() const
{
	const USceneComponent* Parent = GetAttachParent();
	return Parent ? GetComponentTransform().GetRelativeTransform(Parent->GetComponentTransform()) : GetComponentTransform();
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
	const FTransform Relative(NewRotation, NewLocation, GetRelativeTransform().GetScale3D());
	const USceneComponent* Parent = GetAttachParent();
	SetWorldTransform(Parent ? Relative * Parent->GetComponentTransform() : Relative);
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform)
{
	ComponentLocation = NewTransform.GetTranslation();
	ComponentRotation = NewTransform.Rotator();
	ComponentScale = NewTransform.GetScale3D();
	UpdateBounds();
}

FBoxSphereBounds USceneComponent::CalcBounds(const FTransform& LocalToWorld) const
{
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
	while (Data.Num() <= DataIndex)
	{
		Data.Add(0.0f);
	}
	Data[DataIndex] = Value;
	MarkRenderStateDirty();
}

FMatrix UPrimitiveComponent::GetRenderMatrix() const
{
	return GetComponentTransform().ToMatrixWithScale();
}

FPrimitiveComponentId UPrimitiveComponent::MakeComponentId()
{
	static std::atomic<uint32> LastId{0};
	return FPrimitiveComponentId{LastId.fetch_add(1) + 1};
}

bool USceneComponent::MoveComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit, EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
	ComponentLocation += Delta;
	ComponentRotation = NewRotation;
	++NumMoves;
	LastMoveTeleport = Teleport;
	UpdateBounds();
	return true;
}

void USceneComponent::SetVisibility(const bool bNewVisibility, const bool bPropagateToChildren)
{
	if (bVisible != bNewVisibility)
	{
		bVisible = bNewVisibility;
		OnVisibilityChanged();
	}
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
