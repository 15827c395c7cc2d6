#pragma once

#include "CoreMinimal.h"

// Metadata of a type, property or function (UPROPERTY(meta=(...)), Category, UMETA...). Kept
// at run time here: the system reads parameter and property metadata outside the editor.
class FMetaDataMap
{
public:
	bool Has(FName Key) const { return Find(Key) != nullptr; }
	const FString* Find(FName Key) const;
	// The value, or an empty string when the key is absent.
	const FString& Get(FName Key) const;
	void Set(FName Key, const FString& Value);
	void Remove(FName Key);
	int32 Num() const { return Entries.Num(); }
	const TArray<TPair<FName, FString>>& GetEntries() const { return Entries; }

private:
	TArray<TPair<FName, FString>> Entries;
};

// The accessors fields and properties share, over a FMetaDataMap member named MetaDataMap.
#define DECLARE_METADATA_ACCESSORS() \
	bool HasMetaData(const TCHAR* Key) const { return MetaDataMap.Has(FName(Key)); } \
	bool HasMetaData(const FName& Key) const { return MetaDataMap.Has(Key); } \
	const FString& GetMetaData(const TCHAR* Key) const { return MetaDataMap.Get(FName(Key)); } \
	const FString& GetMetaData(const FName& Key) const { return MetaDataMap.Get(Key); } \
	const FString* FindMetaData(const TCHAR* Key) const { return MetaDataMap.Find(FName(Key)); } \
	const FString* FindMetaData(const FName& Key) const { return MetaDataMap.Find(Key); } \
	void SetMetaData(const FName& Key, const FString& Value) { MetaDataMap.Set(Key, Value); } \
	void SetMetaData(const TCHAR* Key, const TCHAR* Value) { MetaDataMap.Set(FName(Key), FString(Value)); } \
	void RemoveMetaData(const FName& Key) { MetaDataMap.Remove(Key); } \
	bool GetBoolMetaData(const FName& Key) const { const FString& V = GetMetaData(Key); return V == TEXT("true") || V == TEXT("True") || V == TEXT("1"); } \
	int32 GetIntMetaData(const FName& Key) const { return FCString::Atoi(*GetMetaData(Key)); } \
	float GetFloatMetaData(const FName& Key) const { return FCString::Atof(*GetMetaData(Key)); } \
	const FMetaDataMap& GetMetaDataMap() const { return MetaDataMap; }
