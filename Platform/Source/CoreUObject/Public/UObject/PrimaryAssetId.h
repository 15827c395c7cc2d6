/*
 * Gives a primary asset a value identity made of two names, a category and a name within it. The
 * pair can be compared, hashed and converted to and from text, so it can serve as a map key or a
 * reflected property. The traits at the end tell the reflection system to use this type's own
 * equality and text conversion.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "PrimaryAssetId.generated.h"

class FOutputDevice;

// A category of primary assets ("Map", "VoxelGraph").
USTRUCT(BlueprintType)
struct FPrimaryAssetType
{
	GENERATED_BODY()

	FPrimaryAssetType() = default;
	FPrimaryAssetType(FName InName) : Name(InName) {}
	FPrimaryAssetType(const TCHAR* InName) : Name(InName) {}

	FName GetName() const { return Name; }
	bool IsValid() const { return !Name.IsNone(); }
	FString ToString() const { return Name.ToString(); }
	bool operator==(const FPrimaryAssetType& Other) const { return Name == Other.Name; }
	friend uint32 GetTypeHash(const FPrimaryAssetType& Type) { return GetTypeHash(Type.Name); }

	UPROPERTY()
	FName Name;
};

// "Type:Name", the identity of a primary asset.
USTRUCT(BlueprintType)
struct FPrimaryAssetId
{
	GENERATED_BODY()

	FPrimaryAssetId() = default;
	FPrimaryAssetId(FPrimaryAssetType InType, FName InName) : PrimaryAssetType(InType), PrimaryAssetName(InName) {}
	explicit FPrimaryAssetId(const FString& TypeAndName);

	// Both halves are needed: a type without a name, or a name without a type, does not identify
	// an asset.
	bool IsValid() const { return PrimaryAssetType.IsValid() && !PrimaryAssetName.IsNone(); }
	FString ToString() const;
	static FPrimaryAssetId FromString(const FString& String) { return FPrimaryAssetId(String); }
	bool operator==(const FPrimaryAssetId& Other) const { return PrimaryAssetType == Other.PrimaryAssetType && PrimaryAssetName == Other.PrimaryAssetName; }
	// Mixes the same two members that equality compares, so equal ids hash alike. A member added
	// to the hash must also count in equality.
	friend uint32 GetTypeHash(const FPrimaryAssetId& Id) { return HashCombine(GetTypeHash(Id.PrimaryAssetType), GetTypeHash(Id.PrimaryAssetName)); }

	bool ExportTextItem(FString& ValueStr, const FPrimaryAssetId& DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const;
	bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText);

	UPROPERTY()
	FPrimaryAssetType PrimaryAssetType;

	UPROPERTY()
	FName PrimaryAssetName;
};

template<>
struct TStructOpsTypeTraits<FPrimaryAssetId> : public TStructOpsTypeTraitsBase2<FPrimaryAssetId>
{
	enum
	{
		WithIdenticalViaEquality = true,
		WithExportTextItem = true,
		WithImportTextItem = true,
	};
};
