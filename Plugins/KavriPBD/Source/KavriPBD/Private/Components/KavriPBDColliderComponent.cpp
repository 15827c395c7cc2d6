/*
 * Keeps a single-shape collider listed with the PBD subsystem while it is registered, and writes
 * its current transform and sizes into a solver record on request.
 */
#include "Components/KavriPBDColliderComponent.h"

#include "Components/KavriPBDColliderExport.h"
#include "Subsystem/KavriPBDSubsystem.h"

void UKavriPBDColliderComponent::OnRegister()
{
	Super::OnRegister();
	if (UKavriPBDSubsystem* Subsystem = KavriPBD::FindSubsystem(this))
	{
		Subsystem->RegisterCollider(this);
	}
}

void UKavriPBDColliderComponent::OnUnregister()
{
	if (UKavriPBDSubsystem* Subsystem = KavriPBD::FindSubsystem(this))
	{
		Subsystem->UnregisterCollider(this);
	}
	Super::OnUnregister();
}

void UKavriPBDColliderComponent::ExportCollider(const FVector& Origin, FPBDCollider& Out) const
{
	const FTransform& Transform = GetComponentTransform();
	// Sizes take one uniform factor, the largest absolute axis scale: scale (1, -3, 2) triples a
	// sphere's radius.
	KavriPBD::ExportShape(uint8(Shape), GetComponentLocation() - Origin, Transform.GetRotation(), Radius, HalfLength, BoxExtent, GetComponentScale().GetAbsMax(),
		Friction, AdhesionScale, -1.f, Out);
}
