#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "SoftObjectPath.generated.h"

class FOutputDevice;

// "/Game/Folder/Package.Asset": the package and the top-level object in it. TrySetPath refuses a
// text whose path would print as text that reads as another path.
USTRUCT()
struct FTopLevelAssetPath
{
	GENERATED_BODY()

	FTopLevelAssetPath() = default;
	FTopLevelAssetPath(FName InPackageName, FName InAssetName) : PackageName(InPackageName), AssetName(InAssetName) {}
	explicit FTopLevelAssetPath(const FString& Path) { TrySetPath(Path); }
	explicit FTopLevelAssetPath(const TCHAR* Path) { TrySetPath(FString(Path)); }
	explicit FTopLevelAssetPath(const UObject* Object);

	bool TrySetPath(const FString& Path);
	FName GetPackageName() const { return PackageName; }
	FName GetAssetName() const { return AssetName; }
	FString ToString() const;
	bool IsValid() const { return !PackageName.IsNone(); }
	bool IsNull() const { return PackageName.IsNone(); }
	void Reset() { *this = FTopLevelAssetPath(); }

	bool operator==(const FTopLevelAssetPath& Other) const { return PackageName == Other.PackageName && AssetName == Other.AssetName; }
	friend uint32 GetTypeHash(const FTopLevelAssetPath& Path) { return HashCombine(GetTypeHash(Path.PackageName), GetTypeHash(Path.AssetName)); }

	bool Serialize(FArchive& Ar);
	bool ExportTextItem(FString& ValueStr, const FTopLevelAssetPath& DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const;
	bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText);

private:
	// TrySetPath without the check that the path's text reads back as the same path.
	bool ParseText(const FString& Path);

	FName PackageName;
	FName AssetName;
};

// Both path structures keep their own serializer, equality and text form.
template<typename PathType>
struct TPathStructOpsTypeTraits : public TStructOpsTypeTraitsBase2<PathType>
{
	enum
	{
		WithSerializer = true,
		WithIdenticalViaEquality = true,
		WithExportTextItem = true,
		WithImportTextItem = true,
	};
};

template<>
struct TStructOpsTypeTraits<FTopLevelAssetPath> : public TPathStructOpsTypeTraits<FTopLevelAssetPath>
{
};

// A path to an object that may not be loaded: "/Game/Package.Asset" or "/Game/Package.Asset:Sub".
// Paths are saved as their text, so a text is only read as a path whose text reads back as
// that same path; any other reads as none.
USTRUCT()
struct FSoftObjectPath
{
	GENERATED_BODY()

	FSoftObjectPath() = default;
	FSoftObjectPath(const FString& Path) { SetPath(Path); }
	FSoftObjectPath(const TCHAR* Path) { SetPath(FString(Path)); }
	FSoftObjectPath(FTopLevelAssetPath InAssetPath, FString InSubPath = FString()) : AssetPath(InAssetPath), SubPathString(MoveTemp(InSubPath)) {}
	FSoftObjectPath(const UObject* Object);
	FSoftObjectPath(std::nullptr_t) {}

	void SetPath(const FString& Path);
	void SetPath(FName Path) { SetPath(Path.ToString()); }
	void Reset() { *this = FSoftObjectPath(); }

	FString ToString() const;
	FString GetAssetPathString() const { return AssetPath.ToString(); }
	FTopLevelAssetPath GetAssetPath() const { return AssetPath; }
	FName GetAssetPathName() const { return FName(*AssetPath.ToString()); }
	FName GetLongPackageFName() const { return AssetPath.GetPackageName(); }
	FString GetLongPackageName() const { return AssetPath.GetPackageName().ToString(); }
	FName GetAssetFName() const { return AssetPath.GetAssetName(); }
	FString GetAssetName() const { return AssetPath.GetAssetName().ToString(); }
	const FString& GetSubPathString() const { return SubPathString; }
	FSoftObjectPath GetWithoutSubPath() const { return FSoftObjectPath(AssetPath); }

	bool IsValid() const { return AssetPath.IsValid(); }
	bool IsNull() const { return AssetPath.IsNull(); }
	bool IsAsset() const { return AssetPath.IsValid() && SubPathString.IsEmpty(); }
	bool IsSubobject() const { return AssetPath.IsValid() && !SubPathString.IsEmpty(); }

	// Among loaded objects only.
	UObject* ResolveObject() const;
	// Resolves, else loads the package synchronously; null when it does not exist.
	UObject* TryLoad() const;

	bool operator==(const FSoftObjectPath& Other) const { return AssetPath == Other.AssetPath && SubPathString == Other.SubPathString; }
	friend uint32 GetTypeHash(const FSoftObjectPath& Path) { return HashCombine(GetTypeHash(Path.AssetPath), GetTypeHash(Path.SubPathString)); }

	bool Serialize(FArchive& Ar);
	bool ExportTextItem(FString& ValueStr, const FSoftObjectPath& DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const;
	bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText);

private:
	// SetPath without the check that the path's text reads back as the same path.
	void ParseText(const FString& Path);

	FTopLevelAssetPath AssetPath;
	FString SubPathString;
};

template<>
struct TStructOpsTypeTraits<FSoftObjectPath> : public TPathStructOpsTypeTraits<FSoftObjectPath>
{
};

// A soft class path: the same path, naming a class.
USTRUCT()
struct FSoftClassPath : public FSoftObjectPath
{
	GENERATED_BODY()

	using FSoftObjectPath::FSoftObjectPath;
	FSoftClassPath() = default;
	UClass* ResolveClass() const;
	UClass* TryLoadClass() const;
};

template<>
struct TStructOpsTypeTraits<FSoftClassPath> : public TStructOpsTypeTraits<FSoftObjectPath>
{
};
