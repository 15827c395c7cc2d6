#pragma once

#include "CoreMinimal.h"
#include "UObject/SoftObjectPath.h"

// A name/value pair the asset registry lists for an asset without loading it.
struct FAssetRegistryTag
{
	enum ETagType : int32
	{
		TT_Hidden,
		TT_Alphabetical,
		TT_Numerical,
		TT_Dimensional,
		TT_Chronological,
	};

	FName Name;
	FString Value;
	ETagType Type = TT_Alphabetical;

	FAssetRegistryTag() = default;
	FAssetRegistryTag(FName InName, const FString& InValue, ETagType InType) : Name(InName), Value(InValue), Type(InType) {}
};

// What the registry knows about one asset on disk: where it is, its class, its tags.
struct FAssetData
{
	FName PackageName;
	FName PackagePath;
	FName AssetName;
	FTopLevelAssetPath AssetClassPath;
	TArray<TPair<FName, FString>> TagsAndValues;

	FAssetData() = default;
	explicit FAssetData(const UObject* InAsset);

	bool IsValid() const { return !PackageName.IsNone() && !AssetName.IsNone(); }
	FSoftObjectPath GetSoftObjectPath() const { return FSoftObjectPath(FTopLevelAssetPath(PackageName, AssetName)); }
	FString GetObjectPathString() const { return GetSoftObjectPath().ToString(); }
	// Loads the asset when it is not in memory.
	UObject* GetAsset() const;
	UObject* FastGetAsset(bool bLoad = false) const;
	UClass* GetClass() const;
	bool IsInstanceOf(const UClass* BaseClass) const;
	bool GetTagValue(FName Tag, FString& OutValue) const;
	FString GetTagValueRef(FName Tag) const;
	bool operator==(const FAssetData& Other) const { return PackageName == Other.PackageName && AssetName == Other.AssetName; }
};
