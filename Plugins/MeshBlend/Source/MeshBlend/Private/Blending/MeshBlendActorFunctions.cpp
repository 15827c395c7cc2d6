/*
 * Decides whether and how strongly an actor's meshes blend, and clears or prepares the
 * per-primitive data that carries the blend ID. Options come from tags on the actor or its owners,
 * tags on the component, and user data on the mesh asset; ResolveComponentBlendOption ranks these
 * sources. ResetActor undoes the marking of an actor and its components, relying on
 * EnsureInstanceCustomData to widen instance rows before SetInstanceCustomDataValue writes into
 * them.
 */
#include "Blending/MeshBlendActorFunctions.h"

#include "Blending/AutoBlendUserData.h"
#include "Blending/MeshBlendProcessor.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/StaticMesh.h"
#include "GameFramework/Actor.h"
#include "Landscape/LandscapeProxy.h"
#include "Templates/Casts.h"

namespace MeshBlend
{
	namespace
	{
		// The five tags in the order they are tested; the first present wins.
		bool FindOptionTag(const TArray<FName>& Tags, EAutoBlendOption& OutOption)
		{
			// Disabled comes first, so a list holding both the Disabled and the Large tag resolves
			// to Disabled.
			static const EAutoBlendOption Order[] = {EAutoBlendOption::Disabled, EAutoBlendOption::Small, EAutoBlendOption::Medium, EAutoBlendOption::Large, EAutoBlendOption::Extra_Large};
			for (const EAutoBlendOption Option : Order)
			{
				if (Tags.Contains(MeshBlendNames::OptionTag(Option)))
				{
					OutOption = Option;
					return true;
				}
			}
			return false;
		}
	}

	// The nearest tagged actor in the owner chain decides, even with Disabled: an actor tagged
	// Small under an owner tagged Large gives Small. OutOption is left unwritten when false is
	// returned.
	bool GetActorBlendOption(const AActor* Actor, EAutoBlendOption& OutOption)
	{
		// An owner chain that loops back is walked once around.
		TArray<const AActor*, TInlineAllocator<8>> Visited;
		for (const AActor* Current = Actor; Current && !Visited.Contains(Current); Current = Current->GetOwner())
		{
			if (FindOptionTag(Current->Tags, OutOption))
			{
				return true;
			}
			Visited.Add(Current);
		}
		return false;
	}

	bool GetComponentBlendOption(const UMeshComponent* Component, EAutoBlendOption& OutOption)
	{
		return Component && FindOptionTag(Component->ComponentTags, OutOption);
	}

	// A size tag on the component beats the actor's option, which beats the mesh asset's user
	// data. A component tagged Disabled skips the actor's option and goes straight to the user
	// data. For example, no component tag with ActorOption Medium gives Medium, while a Disabled
	// tag with the same ActorOption gives what the asset says.
	EAutoBlendOption ResolveComponentBlendOption(const UMeshComponent* Component, const EAutoBlendOption ActorOption)
	{
		EAutoBlendOption Option = EAutoBlendOption::Disabled;
		if (GetComponentBlendOption(Component, Option))
		{
			if (Option != EAutoBlendOption::Disabled)
			{
				return Option;
			}
		}
		else if (ActorOption != EAutoBlendOption::Disabled)
		{
			return ActorOption;
		}
		const UAutoBlendUserData* UserData = GetBlendUserData(Component);
		return UserData ? UserData->AutoBlendOption : EAutoBlendOption::Disabled;
	}

	// The data sits on the mesh asset, so all components that use the same mesh share it. Null
	// when no mesh is set or the component is of another kind.
	UAutoBlendUserData* GetBlendUserData(const UMeshComponent* Component)
	{
		if (const UStaticMeshComponent* StaticComponent = Cast<UStaticMeshComponent>(Component))
		{
			if (const UStaticMesh* Mesh = StaticComponent->GetStaticMesh())
			{
				return Mesh->GetAssetUserData<UAutoBlendUserData>();
			}
		}
		if (const USkeletalMeshComponent* SkeletalComponent = Cast<USkeletalMeshComponent>(Component))
		{
			if (const USkeletalMesh* Mesh = SkeletalComponent->GetSkeletalMeshAsset())
			{
				return Mesh->GetAssetUserData<UAutoBlendUserData>();
			}
		}
		return nullptr;
	}

	FBox GetMeshLocalBox(const UMeshComponent* Component)
	{
		if (const UStaticMeshComponent* StaticComponent = Cast<UStaticMeshComponent>(Component))
		{
			if (const UStaticMesh* Mesh = StaticComponent->GetStaticMesh())
			{
				return Mesh->GetBoundingBox();
			}
		}
		if (const USkeletalMeshComponent* SkeletalComponent = Cast<USkeletalMeshComponent>(Component))
		{
			if (const USkeletalMesh* Mesh = SkeletalComponent->GetSkeletalMeshAsset())
			{
				const FBoxSphereBounds Bounds = Mesh->GetBounds();
				// An origin of (0, 0, 90) with an extent of (30, 30, 90) gives the box from (-30,
				// -30, 0) to (30, 30, 180).
				return FBox(Bounds.Origin - Bounds.BoxExtent, Bounds.Origin + Bounds.BoxExtent);
			}
		}
		// This box has IsValid unset, which callers must test before using its corners.
		return FBox(ForceInit);
	}

	bool ShouldBlendActor(const AActor* Actor)
	{
		if (!Actor || Actor->IsA(ALandscapeProxy::StaticClass()))
		{
			return false;
		}
		EAutoBlendOption Option;
		if (GetActorBlendOption(Actor, Option))
		{
			// A tag on the actor or an owner settles the matter; component tags and user data are
			// not consulted.
			return Option != EAutoBlendOption::Disabled;
		}
		TArray<UMeshComponent*, TInlineAllocator<8>> Components;
		Actor->GetComponents(Components);
		for (const UMeshComponent* Component : Components)
		{
			EAutoBlendOption ComponentOption;
			const bool bSizeTagged = GetComponentBlendOption(Component, ComponentOption) && ComponentOption != EAutoBlendOption::Disabled;
			// The mere presence of user data is enough here, whatever option it holds; the option
			// itself is read in ResolveComponentBlendOption.
			if (bSizeTagged || GetBlendUserData(Component))
			{
				return true;
			}
		}
		return false;
	}

	// Only an actor carrying the HasPrimitiveData tag is touched, so a second call returns false
	// and changes nothing. A soft reset removes the tags and makes the processor forget the
	// components, but leaves the written ID values in place.
	bool ResetActor(AActor* Actor, const bool bSoft, UMeshBlendProcessor* Processor)
	{
		const FName HasDataTag = MeshBlendNames::HasPrimitiveDataTag();
		if (!Actor || !Actor->Tags.Contains(HasDataTag))
		{
			return false;
		}
		Actor->Tags.RemoveAllSwap([HasDataTag](const FName Tag) { return Tag == HasDataTag; });
		TArray<UMeshComponent*, TInlineAllocator<8>> Components;
		Actor->GetComponents(Components);
		for (UMeshComponent* Component : Components)
		{
			const int32 TagIndex = Component->ComponentTags.Find(HasDataTag);
			if (TagIndex == INDEX_NONE)
			{
				continue;
			}
			Component->ComponentTags.RemoveAt(TagIndex);
			if (Processor)
			{
				Processor->ForgetComponent(Component);
			}
			if (bSoft)
			{
				continue;
			}
			const int32 SlotIndex = Component->GetCustomPrimitiveDataIndexForScalarParameter(MeshBlendNames::AutoBlendIDParameter());
			if (SlotIndex == INDEX_NONE)
			{
				continue;
			}
			// Must come before the loop: SetInstanceCustomDataValue ignores a slot that lies
			// beyond the row.
			EnsureInstanceCustomData(Component, SlotIndex);
			if (UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Component))
			{
				for (int32 Instance = 0; Instance < Instanced->GetInstanceCount(); ++Instance)
				{
					SetInstanceCustomDataValue(Instanced, Instance, SlotIndex, 0.0f);
				}
				// The zeroed rows reach the renderer only with the render state.
				Instanced->MarkRenderStateDirty();
			}
			else
			{
				Component->SetCustomPrimitiveDataFloat(SlotIndex, 0.0f);
			}
		}
		return true;
	}

	FActorBounds MakeActorBounds(const AActor* Actor)
	{
		FActorBounds Bounds;
		if (Actor)
		{
			FVector Extent;
			Actor->GetActorBounds(false, Bounds.Origin, Extent, false);
			// The radius is half the box diagonal, so the sphere encloses the whole box: an extent
			// of (30, 40, 0) gives 50.
			Bounds.Radius = float(Extent.Size());
		}
		return Bounds;
	}

	// Widens each instance's row so that SlotIndex exists, keeping the old values. The floats lie
	// in one flat array, so a wider row shifts every later instance: going from 2 floats to 4, the
	// first float of instance 3 moves from index 6 to 12. The render state is not marked dirty
	// here.
	void EnsureInstanceCustomData(UMeshComponent* Component, const int32 SlotIndex)
	{
		UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Component);
		if (!Instanced || SlotIndex < 0 || Instanced->NumCustomDataFloats > SlotIndex)
		{
			return;
		}
		const int32 OldNum = Instanced->NumCustomDataFloats;
		const int32 NewNum = SlotIndex + 1;
		TArray<float> Rebuilt;
		Rebuilt.Reserve(Instanced->GetInstanceCount() * NewNum);
		for (int32 Instance = 0; Instance < Instanced->GetInstanceCount(); ++Instance)
		{
			for (int32 Float = 0; Float < OldNum; ++Float)
			{
				Rebuilt.Add(Instanced->PerInstanceSMCustomData[Instance * OldNum + Float]);
			}
			for (int32 Float = OldNum; Float < NewNum; ++Float)
			{
				Rebuilt.Add(0.0f);
			}
		}
		// Array and row width must change together, as each index is computed from both.
		Instanced->PerInstanceSMCustomData = MoveTemp(Rebuilt);
		Instanced->NumCustomDataFloats = NewNum;
	}

	// Writes one float of one instance; a null component or an index out of range is ignored. The
	// caller has to mark the render state dirty after its last write.
	void SetInstanceCustomDataValue(UInstancedStaticMeshComponent* Component, const int32 InstanceIndex, const int32 SlotIndex, const float Value)
	{
		const int32 NumFloats = Component ? Component->NumCustomDataFloats : 0;
		if (!Component || InstanceIndex < 0 || InstanceIndex >= Component->GetInstanceCount() || SlotIndex < 0 || SlotIndex >= NumFloats)
		{
			return;
		}
		TArray<float, TInlineAllocator<16>> Row;
		for (int32 Float = 0; Float < NumFloats; ++Float)
		{
			// SetCustomData takes a row from its first float, so the current values are copied and
			// passed back with the one change.
			Row.Add(Component->PerInstanceSMCustomData[InstanceIndex * NumFloats + Float]);
		}
		Row[SlotIndex] = Value;
		Component->SetCustomData(InstanceIndex, TArrayView<const float>(Row.GetData(), Row.Num()), false);
	}
}
