#include "Serialization/VoxelBulkData.h"
#include "Serialization/VoxelBulkArchives.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/GCObject.h"

#include <atomic>
#include <mutex>

namespace
{
	// Built on the game thread once every module has registered its structures.
	VOXEL_RUN_ON_STARTUP_GAME(BuildVoxelBulkHintRegistry)
	{
		FVoxelBulkHintRegistry::Get().EnsureBuilt();
	}

	// The first serial id handed out is 1001.
	std::atomic<int64> GVoxelBulkPtrSerialCounter{1000};

	int64 NextSerialId()
	{
		return GVoxelBulkPtrSerialCounter.fetch_add(1) + 1;
	}

	// Hashing and loading run on the global context for their own duration only.
	struct FGlobalContextScope
	{
		TOptional<FVoxelTaskContextScope> Scope;
		FGlobalContextScope()
		{
			if (GVoxelGlobalTaskContext)
			{
				Scope.Emplace(*GVoxelGlobalTaskContext);
			}
		}
	};

	TSharedRef<FVoxelBulkData> MakeBulkInstance(UScriptStruct* Struct)
	{
		return FVoxelUtilities::MakeSharedStruct<FVoxelBulkData>(Struct);
	}

	// Null when the bytes do not read back cleanly to exactly their end.
	TSharedPtr<FVoxelBulkData> ReadValue(UScriptStruct* Struct, TConstArrayView64<uint8> Bytes)
	{
		const TSharedRef<FVoxelBulkData> Value = MakeBulkInstance(Struct);
		FVoxelBulkPtrReader Reader(Bytes);
		FVoxelUtilities::SerializeWithStringProxy(*Value, Reader);
		if (!Reader.IsAtCleanEnd())
		{
			return nullptr;
		}
		return Value;
	}
}

struct FVoxelBulkPtr::FState
{
	std::atomic<int32> RefCount{1};
	FVoxelSpinLock Lock;
	UScriptStruct* Struct = nullptr;
	FVoxelBulkHash Hash;
	std::atomic<int64> SerialId{-1};
	// The value of a pointer made from one, set before the pointer is handed out and never
	// replaced: most pointers are made so, and a future for each would cost two allocations.
	TSharedPtr<FVoxelBulkData> Value;
	// Set once, under Lock, and never replaced; only for pointers made without their value.
	std::atomic<TVoxelFuture<FVoxelBulkData>*> Data{nullptr};

	~FState()
	{
		delete Data.load();
	}
};

FString FVoxelBulkHash::ToString() const
{
	return FString::Printf(TEXT("%016llx%016llx"), (unsigned long long)Word0, (unsigned long long)Word1);
}

FVoxelBulkPtr::FVoxelBulkPtr(const FVoxelBulkPtr& Other)
	: State(Other.State)
{
	if (State)
	{
		State->RefCount.fetch_add(1, std::memory_order_relaxed);
	}
}

FVoxelBulkPtr& FVoxelBulkPtr::operator=(const FVoxelBulkPtr& Other)
{
	FVoxelBulkPtr Copy(Other);
	Swap(State, Copy.State);
	return *this;
}

FVoxelBulkPtr& FVoxelBulkPtr::operator=(FVoxelBulkPtr&& Other)
{
	FVoxelBulkPtr Moved(MoveTemp(Other));
	Swap(State, Moved.State);
	return *this;
}

FVoxelBulkPtr::~FVoxelBulkPtr()
{
	if (State && State->RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
	{
		delete State;
	}
}

FVoxelBulkPtr FVoxelBulkPtr::Create(const TSharedRef<FVoxelBulkData>& Value)
{
	FGlobalContextScope ContextScope;

	FVoxelBulkHasherArchive Hasher;
	FVoxelUtilities::SerializeWithStringProxy(*Value, Hasher);
	return CreateHashed(Value, Hasher.Finalize());
}

FVoxelBulkPtr FVoxelBulkPtr::CreateHashed(const TSharedRef<FVoxelBulkData>& Value, const FVoxelBulkHash& Hash)
{
	FGlobalContextScope ContextScope;

	FState* NewState = new FState();
	NewState->Struct = Value->GetCachedStruct();
	NewState->Hash = Hash;
	NewState->Value = Value;
	NewState->SerialId.store(NextSerialId());
	return FVoxelBulkPtr(NewState);
}

FVoxelBulkPtr FVoxelBulkPtr::CreateUnloaded(UScriptStruct* Struct, const FVoxelBulkHash& Hash)
{
	FState* NewState = new FState();
	NewState->Struct = Struct;
	NewState->Hash = Hash;
	return FVoxelBulkPtr(NewState);
}

FVoxelBulkPtr FVoxelBulkPtr::CreateFromBytes(UScriptStruct* Struct, const TConstArrayView64<uint8> Bytes)
{
	const TSharedPtr<FVoxelBulkData> Value = ReadValue(Struct, Bytes);
	if (!Value)
	{
		return {};
	}
	return Create(Value.ToSharedRef());
}

TArray<uint8> FVoxelBulkPtr::SerializeToBytes(const FVoxelBulkPtr& Ptr)
{
	const TSharedPtr<FVoxelBulkData> Value = Ptr.GetValue();
	check(Value);
	FVoxelBulkPtrWriter Writer;
	FVoxelUtilities::SerializeWithStringProxy(*Value, Writer);
	checkf(Writer.Bytes.Num() < MAX_int32, TEXT("A bulk value must stay below 2^31 bytes"));
	return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
}

const FVoxelBulkHash& FVoxelBulkPtr::GetHash() const
{
	static const FVoxelBulkHash NullHash;
	return State ? State->Hash : NullHash;
}

UScriptStruct* FVoxelBulkPtr::GetStruct() const
{
	return State ? State->Struct : nullptr;
}

int64 FVoxelBulkPtr::GetSerialId() const
{
	return State ? State->SerialId.load() : -1;
}

bool FVoxelBulkPtr::IsLoaded() const
{
	if (!State)
	{
		return false;
	}
	if (State->Value)
	{
		return true;
	}
	const TVoxelFuture<FVoxelBulkData>* Data = State->Data.load(std::memory_order_acquire);
	return Data && Data->IsComplete();
}

TSharedPtr<FVoxelBulkData> FVoxelBulkPtr::GetValue() const
{
	if (!State)
	{
		return nullptr;
	}
	if (State->Value)
	{
		return State->Value;
	}
	const TVoxelFuture<FVoxelBulkData>* Data = State->Data.load(std::memory_order_acquire);
	if (!Data || !Data->IsComplete())
	{
		return nullptr;
	}
	return Data->GetValueChecked();
}

TSharedRef<FVoxelBulkData> FVoxelBulkPtr::DeserializeOrDefault(UScriptStruct* Struct, const FVoxelBulkHash& Hash, const TArray<uint8>* Bytes)
{
	if (Bytes && Bytes->Num() > 0)
	{
		// A loader may hand over any bytes (a peer, a damaged payload): only those of the
		// requested value are read.
		FVoxelBulkHasherArchive Hasher;
		Hasher.Serialize(const_cast<uint8*>(Bytes->GetData()), Bytes->Num());
		if (Hasher.Finalize() != Hash)
		{
			UE_LOG(LogVoxel, Error, TEXT("Bulk data %s (%s): bytes of another hash, using a default value"), *Hash.ToString(), *Struct->GetName());
		}
		else if (const TSharedPtr<FVoxelBulkData> Value = ReadValue(Struct, TConstArrayView64<uint8>(Bytes->GetData(), Bytes->Num())))
		{
			return Value.ToSharedRef();
		}
		else
		{
			UE_LOG(LogVoxel, Error, TEXT("Bulk data %s (%s): corrupt bytes, using a default value"), *Hash.ToString(), *Struct->GetName());
		}
	}
	else
	{
		UE_LOG(LogVoxel, Error, TEXT("Bulk data %s (%s): no bytes found, using a default value"), *Hash.ToString(), *Struct->GetName());
	}
	const TSharedRef<FVoxelBulkData> Default = MakeBulkInstance(Struct);
	Default->bLoadFailed = true;
	return Default;
}

TVoxelFuture<FVoxelBulkData> FVoxelBulkPtr::LoadAsync(FVoxelBulkLoader& Loader, const TSharedPtr<FVoxelBulkHintData>& Hint) const
{
	check(State);
	FGlobalContextScope ContextScope;
	if (State->Value)
	{
		return TVoxelFuture<FVoxelBulkData>(State->Value.ToSharedRef());
	}
	if (const TVoxelFuture<FVoxelBulkData>* Data = State->Data.load(std::memory_order_acquire))
	{
		return *Data;
	}

	State->Lock.Lock();
	if (const TVoxelFuture<FVoxelBulkData>* Data = State->Data.load(std::memory_order_acquire))
	{
		State->Lock.Unlock();
		return *Data;
	}

	const TVoxelPromise<FVoxelBulkData> Promise;
	TVoxelFuture<FVoxelBulkData>* Data = new TVoxelFuture<FVoxelBulkData>(Promise.GetFuture());
	State->Data.store(Data, std::memory_order_release);
	State->Lock.Unlock();

	// The state outlives the load: the continuation holds a reference of its own.
	FVoxelBulkPtr Self(*this);
	Data->Then(EVoxelTaskThread::Inline, [Self](const TSharedRef<FVoxelBulkData>&)
	{
		Self.State->SerialId.store(NextSerialId());
	});
	Loader.LoadAsync(State->Hash, Hint).Then(EVoxelTaskThread::Background, [Self, Promise](const TSharedRef<TArray<uint8>>& Bytes)
	{
		Promise.Set(DeserializeOrDefault(Self.State->Struct, Self.State->Hash, &Bytes.Get()));
	});
	return *Data;
}

TSharedRef<FVoxelBulkData> FVoxelBulkPtr::LoadSync(FVoxelBulkLoader& Loader, const TSharedPtr<FVoxelBulkHintData>& Hint) const
{
	check(State);
	if (State->Value)
	{
		return State->Value.ToSharedRef();
	}
	State->Lock.Lock();
	if (const TVoxelFuture<FVoxelBulkData>* Data = State->Data.load(std::memory_order_acquire); Data && Data->IsComplete())
	{
		State->Lock.Unlock();
		return Data->GetValueChecked();
	}
	const TSharedPtr<TArray<uint8>> Bytes = Loader.LoadBytesSync(State->Hash, Hint);
	TSharedRef<FVoxelBulkData> Value = DeserializeOrDefault(State->Struct, State->Hash, Bytes.Get());
	State->Lock.Unlock();
	return Value;
}

void FVoxelBulkPtr::LoadSyncRecursive(const FVoxelBulkPtr& Ptr, FVoxelBulkLoader& Loader)
{
	if (!Ptr.State)
	{
		return;
	}
	if (!Ptr.IsLoaded())
	{
		const TSharedRef<FVoxelBulkData> Value = Ptr.LoadSync(Loader);
		Ptr.State->Lock.Lock();
		if (!Ptr.State->Data.load())
		{
			Ptr.State->Data.store(new TVoxelFuture<FVoxelBulkData>(Value), std::memory_order_release);
			Ptr.State->SerialId.store(NextSerialId());
		}
		Ptr.State->Lock.Unlock();
	}
	const TSharedPtr<FVoxelBulkData> Value = Ptr.GetValue();
	if (!Value)
	{
		// An asynchronous load of it is still in flight.
		return;
	}
	for (const FVoxelBulkPtr& Child : FVoxelUtilities::CollectBulkPtrs(*Value))
	{
		LoadSyncRecursive(Child, Loader);
	}
}

void FVoxelBulkPtr::GetReferencedObjects(FReferenceCollector& Collector) const
{
	if (const TSharedPtr<FVoxelBulkData> Value = GetValue())
	{
		Value->AddReferencedObjects(Collector);
	}
}

namespace
{
	// What a pointer does with an archive, from the archive's name (proxies answer with the name
	// of the archive they wrap).
	struct FArchiveRole
	{
		bool bShallow = false;
		bool bCollector = false;
		bool bWritesHash = false;
		bool bReadsHash = false;

		static FArchiveRole Make(const FArchive& Ar)
		{
			const FString Name = Ar.GetArchiveName();
			FArchiveRole Role;
			Role.bShallow = Name.Equals(TEXT("FVoxelBulkPtrShallowArchive"), ESearchCase::IgnoreCase);
			Role.bCollector = Name.Equals(TEXT("FVoxelBulkPtrDependencyCollector"), ESearchCase::IgnoreCase);
			Role.bWritesHash =
				Name.Equals(TEXT("FVoxelBulkPtrWriter"), ESearchCase::IgnoreCase) ||
				Name.Equals(TEXT("FVoxelBulkHasherArchive"), ESearchCase::IgnoreCase);
			Role.bReadsHash = Name.Equals(TEXT("FVoxelBulkPtrReader"), ESearchCase::IgnoreCase);
			return Role;
		}
	};

	// The role of the string proxy a bulk value is being serialized through, found once for all
	// its pointers: the name is a string built per call, and a save or a load asks it for every
	// chunk. Only for the lifetime of that proxy, on its own thread.
	struct FProxyRoleCache
	{
		const FArchive* Archive = nullptr;
		TOptional<FArchiveRole> Role;
	};
	thread_local FProxyRoleCache* GProxyRoleCache = nullptr;

	FArchiveRole GetArchiveRole(const FArchive& Ar)
	{
		FProxyRoleCache* Cache = GProxyRoleCache;
		if (!Cache || Cache->Archive != &Ar)
		{
			return FArchiveRole::Make(Ar);
		}
		if (!Cache->Role)
		{
			Cache->Role = FArchiveRole::Make(Ar);
		}
		return *Cache->Role;
	}
}

void FVoxelBulkPtr::Serialize(FArchive& Ar, UScriptStruct* Struct)
{
	const FArchiveRole Role = GetArchiveRole(Ar);
	const bool bShallow = Role.bShallow;

	if (Role.bCollector)
	{
		// Proxies answer with the name of the archive they wrap: the collector may be further in.
		FArchive* Inner = &Ar;
		FVoxelBulkPtrDependencyCollector* Collector = nullptr;
		while (Inner && !(Collector = dynamic_cast<FVoxelBulkPtrDependencyCollector*>(Inner)))
		{
			FArchiveProxy* Proxy = dynamic_cast<FArchiveProxy*>(Inner);
			Inner = Proxy ? &Proxy->GetInnerArchive() : nullptr;
		}
		if (State && Collector)
		{
			Collector->BulkPtrs.Add(*this);
		}
		return;
	}
	if (Role.bWritesHash || (bShallow && Ar.IsSaving()))
	{
		FVoxelBulkHash Hash = GetHash();
		Ar << Hash;
		return;
	}
	if (Role.bReadsHash || (bShallow && Ar.IsLoading()))
	{
		FVoxelBulkHash Hash;
		Ar << Hash;
		*this = Hash.IsNull() || Ar.IsError() ? FVoxelBulkPtr() : CreateUnloaded(Struct, Hash);
		return;
	}
	if (Ar.IsLoading())
	{
		const TSharedRef<FVoxelBulkData> Value = MakeBulkInstance(Struct);
		int64 NumBefore = 0;
		const uint8* Before = Ar.GetRemainingBytesInPlace(NumBefore);
		Value->bReadAsWritten = false;
		Value->Serialize(Ar);
		const bool bReadAsWritten = Value->bReadAsWritten;
		Value->bReadAsWritten = false;
		if (bReadAsWritten && Before && !Ar.IsError())
		{
			// A load of many small chunks would otherwise spend most of its time writing each
			// one again only to hash it.
			int64 NumAfter = 0;
			const uint8* After = Ar.GetRemainingBytesInPlace(NumAfter);
			if (After && After >= Before && NumAfter <= NumBefore && After - Before == NumBefore - NumAfter)
			{
				FVoxelBulkHasherArchive Hasher;
				Hasher.Serialize(const_cast<uint8*>(Before), After - Before);
				*this = CreateHashed(Value, Hasher.Finalize());
				return;
			}
		}
		*this = Create(Value);
		return;
	}
	if (const TSharedPtr<FVoxelBulkData> Value = GetValue())
	{
		Value->Serialize(Ar);
		return;
	}
	Ar.SetError();
}

void FVoxelBulkPtr::SerializeShallow(FArchive& Ar, UScriptStruct* Struct)
{
	FVoxelBulkPtrShallowArchive Shallow(Ar);
	if (Ar.IsLoading())
	{
		const TSharedRef<FVoxelBulkData> Value = MakeBulkInstance(Struct);
		Value->Serialize(Shallow);
		*this = Create(Value);
		return;
	}
	if (const TSharedPtr<FVoxelBulkData> Value = GetValue())
	{
		Value->Serialize(Shallow);
		return;
	}
	Ar.SetError();
}

int64 FVoxelBulkPtr::GetSerialCounter()
{
	return GVoxelBulkPtrSerialCounter.load();
}

void FVoxelUtilities::SerializeWithStringProxy(FVoxelBulkData& Value, FArchive& Ar)
{
	FObjectAndNameAsStringProxyArchive Proxy(Ar, true);
	FProxyRoleCache Cache;
	Cache.Archive = &Proxy;
	FProxyRoleCache* const Outer = GProxyRoleCache;
	GProxyRoleCache = &Cache;
	Value.Serialize(Proxy);
	GProxyRoleCache = Outer;
}

void FVoxelUtilities::SerializeBulkHintPtr(TSharedPtr<FVoxelBulkHintData>& Hint, FArchive& Ar)
{
	FVoxelBulkHintRegistry& Registry = FVoxelBulkHintRegistry::Get();
	Registry.EnsureBuilt();
	if (Ar.IsLoading())
	{
		uint8 Index = 0;
		Ar << Index;
		Hint.Reset();
		if (UScriptStruct* Struct = Registry.GetStruct(Index))
		{
			Hint = FVoxelUtilities::MakeSharedStruct<FVoxelBulkHintData>(Struct);
		}
		else if (Index != 0)
		{
			// Its bytes cannot be skipped: nothing says how many there are.
			UE_LOG(LogVoxel, Error, TEXT("Bulk hint index %d is not registered"), int32(Index));
			Ar.SetError();
			return;
		}
	}
	else
	{
		const int32 Index = Hint ? Registry.GetIndex(Hint->GetCachedStruct()) : 0;
		if (Index < 0 || Index > 255)
		{
			// Writing 0 here would leave the hint's bytes to be read as whatever follows.
			UE_LOG(LogVoxel, Error, TEXT("Bulk hint %s is not registered: it cannot be saved"), *Hint->GetCachedStruct()->GetName());
			Ar.SetError();
			return;
		}
		uint8 Byte = uint8(Index);
		Ar << Byte;
	}
	if (Hint)
	{
		Hint->Serialize(Ar);
	}
}

FVoxelBulkHintRegistry& FVoxelBulkHintRegistry::Get()
{
	static FVoxelBulkHintRegistry Registry;
	return Registry;
}

void FVoxelBulkHintRegistry::EnsureBuilt()
{
	// Loads on worker threads read hints too; the first of them to get here builds the table.
	std::call_once(BuildOnce, [this] { Build(); });
}

void FVoxelBulkHintRegistry::Build()
{
	Structs = FVoxelUtilities::GetDerivedStructs(FVoxelBulkHintData::StaticStruct(), false);
	Structs.Sort([](const UScriptStruct& A, const UScriptStruct& B)
	{
		return A.GetName().Compare(B.GetName(), ESearchCase::IgnoreCase) < 0;
	});
	Structs.Insert(nullptr, 0);
	for (int32 Index = 0; Index < Structs.Num(); Index++)
	{
		StructToIndex.Add(Structs[Index], Index);
	}
}

UScriptStruct* FVoxelBulkHintRegistry::GetStruct(const int32 Index) const
{
	return Structs.IsValidIndex(Index) ? Structs[Index] : nullptr;
}

int32 FVoxelBulkHintRegistry::GetIndex(const UScriptStruct* Struct) const
{
	const int32* Index = StructToIndex.Find(Struct);
	return Index ? *Index : -1;
}

