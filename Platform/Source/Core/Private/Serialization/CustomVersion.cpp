/*
 * Keeps a process-wide registry of custom versions and the per-archive containers that record
 * which versions data was written with. FCustomVersionRegistration objects add entries on
 * construction and withdraw them on destruction, and FCurrentCustomVersions hands out copies taken
 * under the registry's mutex. Containers look up the registry when a version is used for saving,
 * and again on loading to recover friendly names, which are not stored.
 */
#include "Serialization/CustomVersion.h"

#include "Serialization/Archive.h"
#include "Serialization/SerializationLog.h"

#include <mutex>
#include <vector>

namespace
{
	// The count tracks live registrations of the same key and version, so the entry stays until
	// the last of them is destroyed.
	struct FRegisteredVersion
	{
		FCustomVersion Version;
		int32 RegistrationCount = 0;
	};

	// Created by its first use, so registrations from any translation unit may run in any
	// order during static initialisation.
	struct FCustomVersionRegistry
	{
		std::mutex Mutex;
		std::vector<FRegisteredVersion> Versions;

		static FCustomVersionRegistry& Get()
		{
			static FCustomVersionRegistry Registry;
			return Registry;
		}

		// The caller must hold Mutex, and use the returned pointer only while holding it, since
		// adding or erasing entries can move the others.
		FRegisteredVersion* Find(const FGuid& Key)
		{
			for (FRegisteredVersion& Entry : Versions)
			{
				if (Entry.Version.Key == Key)
				{
					return &Entry;
				}
			}
			return nullptr;
		}
	};
}

FArchive& operator<<(FArchive& Ar, FCustomVersion& Version)
{
	return Ar << Version.Key << Version.Version;
}

// The pointer leads into the container's array, so it is good only until the container is next
// changed.
const FCustomVersion* FCustomVersionContainer::GetVersion(const FGuid& Key) const
{
	for (const FCustomVersion& Version : Versions)
	{
		if (Version.Key == Key)
		{
			return &Version;
		}
	}
	return nullptr;
}

FName FCustomVersionContainer::GetFriendlyName(const FGuid& Key) const
{
	const FCustomVersion* Version = GetVersion(Key);
	return Version ? Version->FriendlyName : FName();
}

void FCustomVersionContainer::SetVersion(const FGuid& Key, int32 Version, FName FriendlyName)
{
	for (FCustomVersion& Existing : Versions)
	{
		if (Existing.Key == Key)
		{
			Existing.Version = Version;
			Existing.FriendlyName = FriendlyName;
			return;
		}
	}
	Versions.Add(FCustomVersion(Key, Version, FriendlyName));
}

bool FCustomVersionContainer::SetVersionUsingRegistry(const FGuid& Key)
{
	// Get takes the registry's mutex, which is not recursive, so this must not be called with that
	// mutex held.
	const TOptional<FCustomVersion> Registered = FCurrentCustomVersions::Get(Key);
	if (!Registered.IsSet())
	{
		return false;
	}
	SetVersion(Key, Registered->Version, Registered->FriendlyName);
	return true;
}

void FCustomVersionContainer::Serialize(FArchive& Ar)
{
	if (!Ar.IsLoading())
	{
		int32 Count = Versions.Num();
		Ar << Count;
		for (FCustomVersion& Version : Versions)
		{
			Ar << Version;
		}
		return;
	}

	// Emptied before anything is read, so a load that fails at any point leaves the container
	// empty rather than holding old or partial versions.
	Versions.Empty();
	int32 Count = 0;
	Ar << Count;
	// Four uint32 parts of the key plus the version number make 20 bytes for each entry.
	constexpr int64 StoredSize = 5 * sizeof(uint32);
	if (!UE::Serialization::Private::CheckLoadedCount(Ar, Count, StoredSize))
	{
		UE_LOG(LogSerialization, Error, TEXT("%s: invalid custom version count %d"), *Ar.GetArchiveName(), Count);
		return;
	}
	FCustomVersionArray Loaded;
	for (int32 Index = 0; Index < Count && !Ar.IsError(); ++Index)
	{
		FCustomVersion Version;
		Ar << Version;
		// Keys must be unique because lookups stop at the first match. A repeat sets the error,
		// which ends the outer loop and keeps Loaded from being taken over.
		for (const FCustomVersion& Previous : Loaded)
		{
			if (Previous.Key == Version.Key)
			{
				UE_LOG(LogSerialization, Error, TEXT("%s: custom version %s is stored twice"),
					*Ar.GetArchiveName(), *Version.Key.ToString());
				Ar.SetError();
			}
		}
		if (const TOptional<FCustomVersion> Registered = FCurrentCustomVersions::Get(Version.Key))
		{
			Version.FriendlyName = Registered->FriendlyName;
		}
		Loaded.Add(Version);
	}
	if (!Ar.IsError())
	{
		Versions = MoveTemp(Loaded);
	}
}

FString FCustomVersionContainer::ToString(const FString& Indent) const
{
	FString Result;
	for (const FCustomVersion& Version : Versions)
	{
		Result += FString::Printf(TEXT("%sKey=%s  Version=%d  Friendly Name=%s\n"), *Indent, *Version.Key.ToString(),
			Version.Version, *Version.FriendlyName.ToString());
	}
	return Result;
}

// Order and friendly names do not matter. Equal counts plus a match for each key are enough
// because keys within a container are unique.
bool FCustomVersionContainer::operator==(const FCustomVersionContainer& Other) const
{
	if (Versions.Num() != Other.Versions.Num())
	{
		return false;
	}
	for (const FCustomVersion& Version : Versions)
	{
		const FCustomVersion* OtherVersion = Other.GetVersion(Version.Key);
		if (!OtherVersion || OtherVersion->Version != Version.Version)
		{
			return false;
		}
	}
	return true;
}

TOptional<FCustomVersion> FCurrentCustomVersions::Get(const FGuid& Key)
{
	FCustomVersionRegistry& Registry = FCustomVersionRegistry::Get();
	std::lock_guard<std::mutex> Lock(Registry.Mutex);
	if (const FRegisteredVersion* Entry = Registry.Find(Key))
	{
		// Returns a copy, so the caller can use it after the lock is released.
		return Entry->Version;
	}
	return TOptional<FCustomVersion>();
}

FCustomVersionContainer FCurrentCustomVersions::GetAll()
{
	FCustomVersionRegistry& Registry = FCustomVersionRegistry::Get();
	std::lock_guard<std::mutex> Lock(Registry.Mutex);
	FCustomVersionContainer Result;
	for (const FRegisteredVersion& Entry : Registry.Versions)
	{
		Result.SetVersion(Entry.Version.Key, Entry.Version.Version, Entry.Version.FriendlyName);
	}
	return Result;
}

FCustomVersionRegistration::FCustomVersionRegistration(FGuid InKey, int32 Version, const TCHAR* InFriendlyName)
	: Key(InKey)
{
	const FName FriendlyName(InFriendlyName ? InFriendlyName : TEXT(""));
	FCustomVersionRegistry& Registry = FCustomVersionRegistry::Get();
	std::lock_guard<std::mutex> Lock(Registry.Mutex);
	if (FRegisteredVersion* Existing = Registry.Find(InKey))
	{
		// The first version registered wins. With two registrations at version 3, the count is 2;
		// a third at version 4 is logged and returns without setting bRegistered, so its
		// destructor does not lower the count.
		if (Existing->Version.Version != Version)
		{
			UE_LOG(LogSerialization, Error, TEXT("Custom version %s (%s) registered again with version %d; keeping version %d"),
				*InKey.ToString(), *FriendlyName.ToString(), Version, Existing->Version.Version);
			return;
		}
		++Existing->RegistrationCount;
		bRegistered = true;
		return;
	}
	FRegisteredVersion Entry;
	Entry.Version = FCustomVersion(InKey, Version, FriendlyName);
	Entry.RegistrationCount = 1;
	Registry.Versions.push_back(Entry);
	bRegistered = true;
}

FCustomVersionRegistration::~FCustomVersionRegistration()
{
	if (!bRegistered)
	{
		return;
	}
	FCustomVersionRegistry& Registry = FCustomVersionRegistry::Get();
	std::lock_guard<std::mutex> Lock(Registry.Mutex);
	for (auto It = Registry.Versions.begin(); It != Registry.Versions.end(); ++It)
	{
		if (It->Version.Key == Key)
		{
			if (--It->RegistrationCount == 0)
			{
				// Erasing invalidates the iterator, so the loop must be left right after.
				Registry.Versions.erase(It);
			}
			return;
		}
	}
}
