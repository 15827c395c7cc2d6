#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include "Serialization/MemoryWriter.h"
#include "Serialization/NameAsString.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "../UObject/ObjectRegistry.h"

#include <string>
#include <string_view>
#include <unordered_map>

using namespace UE::CoreUObject::Private;

namespace
{
	// Set once a thread's cache is destroyed: references moved by destructors that run after it
	// take the general path.
	thread_local bool bObjectPathCacheGone = false;

	// Per thread, the stored paths of objects both ways, each stamped with the object registry's
	// generation when it was made: an entry holds only while no object has been made, renamed or
	// destroyed since, so it never names a stale object or a stale path.
	struct FObjectPathCache
	{
		~FObjectPathCache()
		{
			bObjectPathCacheGone = true;
		}

		struct FLoaded
		{
			UObject* Object = nullptr;
			uint64 Generation = 0;
		};
		struct FSaved
		{
			std::string Bytes;
			uint64 Generation = 0;
		};

		static constexpr SIZE_T MaxEntries = 4096;
		// Longer paths are rare and take the general path.
		static constexpr int32 MaxPathBytes = 1024;

		std::unordered_map<std::string, FLoaded, UE::Serialization::FStoredBytesHash, std::equal_to<>> Loaded;
		std::unordered_map<const UObject*, FSaved> Saved;

		static FObjectPathCache* Get()
		{
			if (bObjectPathCacheGone)
			{
				return nullptr;
			}
			thread_local FObjectPathCache Cache;
			return &Cache;
		}
	};
}

FObjectAndNameAsStringProxyArchive::FObjectAndNameAsStringProxyArchive(FArchive& InInnerArchive, bool bInLoadIfFindFails)
	: FArchiveProxy(InInnerArchive)
	, bLoadIfFindFails(bInLoadIfFindFails)
{
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(FName& Obj)
{
	UE::Serialization::SerializeNameAsString(InnerArchive, Obj);
	return *this;
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(UObject*& Obj)
{
	if (IsLoading())
	{
		LoadObjectPath(Obj);
		return *this;
	}
	if (!IsSaving())
	{
		FString Path = Obj ? Obj->GetPathName() : FString();
		InnerArchive << Path;
		return *this;
	}
	SavePathName(InnerArchive, Obj);
	return *this;
}

void FObjectAndNameAsStringProxyArchive::SavePathName(FArchive& Ar, const UObject* Obj)
{
	FObjectPathCache* const Cache = Obj && !Ar.IsForcingUnicode() ? FObjectPathCache::Get() : nullptr;
	if (!Cache)
	{
		FString Path = Obj ? Obj->GetPathName() : FString();
		Ar << Path;
		return;
	}
	// Stamped before the path is built: any rename or new object since makes the entry stale.
	const uint64 Generation = FObjectRegistry::Get().GetGeneration();
	auto Found = Cache->Saved.find(Obj);
	if (Found == Cache->Saved.end() || Found->second.Generation != Generation)
	{
		if (Found == Cache->Saved.end() && Cache->Saved.size() >= FObjectPathCache::MaxEntries)
		{
			Cache->Saved.clear();
		}
		FString Path = Obj->GetPathName();
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		Writer << Path;
		Found = Cache->Saved.insert_or_assign(Obj, FObjectPathCache::FSaved{std::string(reinterpret_cast<const char*>(Bytes.GetData()), SIZE_T(Bytes.Num())), Generation}).first;
	}
	Ar.Serialize(Found->second.Bytes.data(), int64(Found->second.Bytes.size()));
}

void FObjectAndNameAsStringProxyArchive::LoadObjectPath(UObject*& Obj)
{
	// A narrow path lying in memory is looked up by its stored bytes first.
	FObjectPathCache* const Cache = FObjectPathCache::Get();
	UE::Serialization::FStoredStringInPlace Stored;
	const bool bKeyed = Cache && UE::Serialization::FindStoredStringInPlace(InnerArchive, Stored) &&
		Stored.IsNarrow() && Stored.SaveNum <= FObjectPathCache::MaxPathBytes;
	const std::string_view Key = bKeyed ? Stored.GetNarrowBytes() : std::string_view();
	const uint64 Generation = FObjectRegistry::Get().GetGeneration();
	if (bKeyed)
	{
		const auto Found = Cache->Loaded.find(Key);
		if (Found != Cache->Loaded.end() && Found->second.Generation == Generation)
		{
			Obj = Found->second.Object;
			InnerArchive.Seek(Stored.GetEnd());
			return;
		}
	}
	// The bytes stay where they are while the reader moves over them.
	const std::string KeyCopy = bKeyed ? std::string(Key) : std::string();
	FString Path;
	InnerArchive << Path;
	Obj = nullptr;
	if (Path.IsEmpty() || Path == TEXT("None"))
	{
		return;
	}
	// What StaticFindObject finds by the path itself is kept; what it finds only through a
	// redirect, or a load, is looked up again each time.
	EnsureObjectSystem();
	Obj = ResolvePath(Path, nullptr, false);
	if (Obj && bKeyed && !IsError())
	{
		if (Cache->Loaded.size() >= FObjectPathCache::MaxEntries)
		{
			Cache->Loaded.clear();
		}
		Cache->Loaded.insert_or_assign(KeyCopy, FObjectPathCache::FLoaded{Obj, Generation});
		return;
	}
	if (!Obj)
	{
		Obj = StaticFindObject(nullptr, nullptr, *Path);
	}
	if (!Obj && bLoadIfFindFails)
	{
		Obj = StaticLoadObject(nullptr, nullptr, *Path, nullptr, LOAD_Quiet | LOAD_NoWarn);
	}
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(FWeakObjectPtr& Obj)
{
	UObject* Object = Obj.Get(true);
	*this << Object;
	if (IsLoading())
	{
		Obj = Object;
	}
	return *this;
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(FSoftObjectPath& Value)
{
	Value.Serialize(*this);
	return *this;
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(FSoftObjectPtr& Value)
{
	Value.Serialize(*this);
	return *this;
}

const uint8* FObjectAndNameAsStringProxyArchive::GetRemainingBytesInPlace(int64& OutNum)
{
	return InnerArchive.GetRemainingBytesInPlace(OutNum);
}

uint8* FObjectAndNameAsStringProxyArchive::GetSavedBytesInPlace(const int64 Position, const int64 Num)
{
	return InnerArchive.GetSavedBytesInPlace(Position, Num);
}

FArchive& FObjectAndNameAsStringProxyArchive::GetBytesArchive()
{
	return InnerArchive.GetBytesArchive();
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(FObjectPtr& Obj)
{
	return *this << reinterpret_cast<UObject*&>(Obj);
}
