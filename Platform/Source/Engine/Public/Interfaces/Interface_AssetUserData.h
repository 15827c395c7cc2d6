#pragma once

#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

class UAssetUserData;

// Assets and components that carry asset user data: a list of user-data objects, at most one per
// class. The owner keeps the list as a reflected property (so the collector sees the objects) and
// hands it out here; the operations are shared by every owner.
//
// 	Mesh->AddAssetUserData(NewObject<UMyUserData>(Mesh));
// 	if (UMyUserData* Data = Mesh->GetAssetUserData<UMyUserData>()) { ... }
//
// Game thread. A null object or class is ignored.
class IInterface_AssetUserData
{
public:
	virtual ~IInterface_AssetUserData() = default;

	// Replaces the user data of the same class, if any.
	void AddAssetUserData(UAssetUserData* InUserData);
	// The first user data that is of the class or a subclass; null without one.
	UAssetUserData* GetAssetUserDataOfClass(TSubclassOf<UAssetUserData> InUserDataClass) const;
	void RemoveUserDataOfClass(TSubclassOf<UAssetUserData> InUserDataClass);
	const TArray<TObjectPtr<UAssetUserData>>* GetAssetUserDataArray() const { return &GetMutableAssetUserDataArray(); }

	template<typename T>
	T* GetAssetUserData() const
	{
		return static_cast<T*>(GetAssetUserDataOfClass(T::StaticClass()));
	}

protected:
	virtual TArray<TObjectPtr<UAssetUserData>>& GetMutableAssetUserDataArray() const = 0;
};
