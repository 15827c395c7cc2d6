/*
 * Keeps user data objects in an array supplied by the implementing class, and finds or removes
 * them by class.
 */
#include "Interfaces/Interface_AssetUserData.h"

#include "Engine/AssetUserData.h"

void IInterface_AssetUserData::AddAssetUserData(UAssetUserData* InUserData)
{
	if (!InUserData)
	{
		return;
	}
	// Entries of the same or a derived class are replaced. Adding a base-class object thus removes
	// derived ones, while adding a derived object leaves a base-class entry in place.
	RemoveUserDataOfClass(InUserData->GetClass());
	GetMutableAssetUserDataArray().Add(InUserData);
}

UAssetUserData* IInterface_AssetUserData::GetAssetUserDataOfClass(TSubclassOf<UAssetUserData> InUserDataClass) const
{
	UClass* Class = InUserDataClass.Get();
	if (!Class)
	{
		return nullptr;
	}
	for (UAssetUserData* UserData : GetMutableAssetUserDataArray())
	{
		if (UserData && UserData->IsA(Class))
		{
			return UserData;
		}
	}
	return nullptr;
}

void IInterface_AssetUserData::RemoveUserDataOfClass(TSubclassOf<UAssetUserData> InUserDataClass)
{
	UClass* Class = InUserDataClass.Get();
	if (!Class)
	{
		return;
	}
	GetMutableAssetUserDataArray().RemoveAll([Class](const TObjectPtr<UAssetUserData>& UserData) { return UserData && UserData->IsA(Class); });
}
