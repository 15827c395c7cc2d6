#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Misc/Guid.h"
#include "Misc/Optional.h"
#include "UObject/NameTypes.h"

class FArchive;

// One versioned serialization format: its key, its version and a name for messages.
struct FCustomVersion
{
	FGuid Key;
	int32 Version = 0;
	FName FriendlyName;

	FCustomVersion() = default;
	FCustomVersion(const FGuid& InKey, int32 InVersion, FName InFriendlyName)
		: Key(InKey)
		, Version(InVersion)
		, FriendlyName(InFriendlyName)
	{
	}

	FName GetFriendlyName() const
	{
		return FriendlyName;
	}

	bool operator==(const FGuid& InKey) const
	{
		return Key == InKey;
	}

	bool operator==(const FCustomVersion& Other) const
	{
		return Key == Other.Key && Version == Other.Version;
	}

	// Stored form: Key (4 x uint32), then Version (int32). The friendly name is not stored.
	friend FArchive& operator<<(FArchive& Ar, FCustomVersion& Version);
};

using FCustomVersionArray = TArray<FCustomVersion>;

// The custom versions one archive (or one package) was written with, in declaration order.
class FCustomVersionContainer
{
public:
	const FCustomVersionArray& GetAllVersions() const
	{
		return Versions;
	}

	// Null when the key is not in the container.
	const FCustomVersion* GetVersion(const FGuid& Key) const;
	FName GetFriendlyName(const FGuid& Key) const;

	// Adds the key or replaces its version.
	void SetVersion(const FGuid& Key, int32 Version, FName FriendlyName);
	// Sets the key to its registered latest version; false (container unchanged) when the key
	// is not registered.
	bool SetVersionUsingRegistry(const FGuid& Key);

	void Empty()
	{
		Versions.Empty();
	}

	int32 Num() const
	{
		return Versions.Num();
	}

	// int32 count, then each version in its stored form. Loading replaces the contents;
	// friendly names are taken from the registry. A malformed count or a repeated key sets
	// the archive's error flag and leaves the container empty.
	void Serialize(FArchive& Ar);

	FString ToString(const FString& Indent = FString()) const;

	bool operator==(const FCustomVersionContainer& Other) const;

private:
	FCustomVersionArray Versions;
};

// The versions this build writes: every registration made at static initialisation.
class FCurrentCustomVersions
{
public:
	static TOptional<FCustomVersion> Get(const FGuid& Key);
	static FCustomVersionContainer GetAll();
};

// Registers a custom version for as long as the object lives; meant as a static object:
//   static FCustomVersionRegistration GRegisterMyVersion(MyGuid, 3, TEXT("MyVer"));
// Registering the same key twice with the same version is counted; with a different version
// it is reported and the first registration is kept.
class FCustomVersionRegistration
{
public:
	FCustomVersionRegistration(FGuid InKey, int32 Version, const TCHAR* InFriendlyName);
	~FCustomVersionRegistration();

	FCustomVersionRegistration(const FCustomVersionRegistration&) = delete;
	FCustomVersionRegistration& operator=(const FCustomVersionRegistration&) = delete;

private:
	FGuid Key;
	bool bRegistered = false;
};
