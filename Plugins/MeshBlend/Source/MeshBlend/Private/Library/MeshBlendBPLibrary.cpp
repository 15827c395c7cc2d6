/*
 * Stores a blend option on an actor as one of its tags, or on a static mesh as asset user data.
 * Actor tags are edited in a copy and written back whole, and only then is the world's activator
 * asked to refresh the actor, so it meets the new tags. Mesh changes end with marking the package
 * dirty and refresh no actor.
 */
#include "Library/MeshBlendBPLibrary.h"

#include "Activator/MeshBlendActivator.h"
#include "Blending/AutoBlendUserData.h"
#include "Engine/StaticMesh.h"
#include "GameFramework/Actor.h"
#include "UObject/UnrealType.h"

namespace
{
	// Writes the tags through the reflected property, as an editor change would, and marks the
	// actor's package dirty.
	void WriteTags(AActor* Actor, const TArray<FName>& Tags)
	{
		if (FProperty* Property = AActor::StaticClass()->FindPropertyByName(FName(TEXT("Tags"))))
		{
			Property->CopyCompleteValue(Property->ContainerPtrToValuePtr<void>(Actor), &Tags);
		}
		else
		{
			Actor->Tags = Tags;
		}
		Actor->MarkPackageDirty();
	}

	// In a world without an activator nothing is refreshed, but tags written before the call stay.
	void RefreshThroughActivator(AActor* Actor, const bool bSoft)
	{
		if (AMeshBlendActivator* Activator = AMeshBlendActivator::FindActivator(Actor->GetWorld()))
		{
			Activator->RefreshActor(Actor, bSoft);
		}
	}
}

void UMeshBlendBPLibrary::SetBlendOptionOnActor(AActor* Actor, const EAutoBlendOption NewBlendOption)
{
	// Disabled is the highest value let through, because it is stored as a tag like the other
	// options.
	if (!Actor || NewBlendOption > EAutoBlendOption::Disabled)
	{
		return;
	}
	const FName NewTag = MeshBlendNames::OptionTag(NewBlendOption);
	TArray<FName> Tags = Actor->Tags;
	// Done only when the tag is the sole option tag: with another one beside it the other may win.
	const bool bAlreadySet = Tags.Contains(NewTag) && !Tags.ContainsByPredicate([NewTag](const FName Tag) { return Tag != NewTag && MeshBlendNames::IsOptionTag(Tag); });
	if (bAlreadySet)
	{
		return;
	}
	// All option tags go first, so exactly one is left: an actor tagged for both Small and Large
	// ends up with Medium's tag alone when set to Medium, and its unrelated tags stay.
	Tags.RemoveAll([](const FName Tag) { return MeshBlendNames::IsOptionTag(Tag); });
	Tags.Add(NewTag);
	WriteTags(Actor, Tags);
	RefreshThroughActivator(Actor, false);
}

void UMeshBlendBPLibrary::DisableBlendOnActor(AActor* Actor)
{
	SetBlendOptionOnActor(Actor, EAutoBlendOption::Disabled);
}

// Leaves no option tag, whereas DisableBlendOnActor leaves the one for Disabled.
void UMeshBlendBPLibrary::ClearBlendOptionFromActor(AActor* Actor)
{
	if (!Actor)
	{
		return;
	}
	TArray<FName> Tags = Actor->Tags;
	Tags.RemoveAll([](const FName Tag) { return MeshBlendNames::IsOptionTag(Tag); });
	WriteTags(Actor, Tags);
	RefreshThroughActivator(Actor, false);
}

void UMeshBlendBPLibrary::RefreshBlendOnActor(AActor* Actor, const bool bSoftReset)
{
	if (Actor)
	{
		RefreshThroughActivator(Actor, bSoftReset);
	}
}

void UMeshBlendBPLibrary::SetBlendUserDataOnMesh(UStaticMesh* Mesh, const EAutoBlendOption NewBlendOption)
{
	if (!Mesh)
	{
		return;
	}
	if (UAutoBlendUserData* UserData = Mesh->GetAssetUserData<UAutoBlendUserData>())
	{
		if (UserData->AutoBlendOption == NewBlendOption)
		{
			return;
		}
		UserData->AutoBlendOption = NewBlendOption;
	}
	else
	{
		// With the mesh as its outer, the new object lives in the mesh's package and is saved with
		// it.
		UAutoBlendUserData* NewUserData = NewObject<UAutoBlendUserData>(Mesh, NAME_None, RF_Public | RF_Transactional);
		NewUserData->AutoBlendOption = NewBlendOption;
		Mesh->AddAssetUserData(NewUserData);
	}
	Mesh->MarkPackageDirty();
}

void UMeshBlendBPLibrary::ClearBlendUserDataFromMesh(UStaticMesh* Mesh)
{
	if (Mesh && Mesh->GetAssetUserData<UAutoBlendUserData>())
	{
		Mesh->RemoveUserDataOfClass(UAutoBlendUserData::StaticClass());
		Mesh->MarkPackageDirty();
	}
}
