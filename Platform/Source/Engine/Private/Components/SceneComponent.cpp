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

FMatrix UPrimitiveComponent::GetRenderMatrix() const
{
	return FTransform(GetComponentRotation(), GetComponentLocation()).ToMatrixWithScale();
}

FPrimitiveComponentId UPrimitiveComponent::MakeComponentId()
{
	static std::atomic<uint32> LastId{0};
	return FPrimitiveComponentId{LastId.fetch_add(1) + 1};
}
