#pragma once

#include "CoreMinimal.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelSpinLock.h"
#include "Objects/VoxelVirtualStruct.h"

#include <mutex>

#include "VoxelBulkData.generated.h"

class FVoxelBulkLoader;
class FVoxelBulkPtr;

// Bulk data: large immutable values identified by the hash of their bytes, referenced through
// FVoxelBulkPtr. A value refers to other values by holding bulk pointers, which it serializes
// with FVoxelBulkPtr::Serialize from its own Serialize: inside the kit's archives a child is
// written as its hash, inside engine archives inline.
//
//     const FVoxelBulkPtr Ptr = FVoxelBulkPtr::Create(MakeShared<FMyChunk>(...)); // hashed
//     Storage->Save({Ptr}, MaxWaste);                                            // written once
//     FVoxelBulkPtr::CreateUnloaded(FMyChunk::StaticStruct(), Hash).LoadAsync(*Storage)
//         .Then(EVoxelTaskThread::GameThread, [](const TSharedRef<FVoxelBulkData>& Value) {...});
//
// Hashing and creation run on any thread. A load whose bytes are missing or corrupt still gives
// a value (a default one, which callers rely on), but that value answers HasLoadFailed() and
// the miss is logged, so a load can fail instead of saving the loss later.

// The first 16 bytes of the SHA-1 of a value's serialized bytes; all zero for a null pointer.
struct FVoxelBulkHash
{
	uint64 Word0 = 0;
	uint64 Word1 = 0;

	bool IsNull() const
	{
		return Word0 == 0 && Word1 == 0;
	}
	FString ToString() const;

	bool operator==(const FVoxelBulkHash& Other) const = default;
	friend uint32 GetTypeHash(const FVoxelBulkHash& Hash)
	{
		return uint32(Hash.Word0);
	}
	friend FArchive& operator<<(FArchive& Ar, FVoxelBulkHash& Hash)
	{
		return Ar << Hash.Word0 << Hash.Word1;
	}
};

USTRUCT()
struct FVoxelBulkData : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	virtual void Internal_UpdateWeakReference(const TSharedPtr<void>& SharedPtr) override
	{
		WeakSelf.Update(this, SharedPtr);
	}

	virtual void Serialize(FArchive& Ar)
	{
	}
	virtual void AddReferencedObjects(FReferenceCollector& Collector)
	{
	}

	// Set on the default value a load produced from missing or corrupt bytes.
	bool HasLoadFailed() const
	{
		return bLoadFailed;
	}

	TSharedPtr<FVoxelBulkData> AsShared() const
	{
		return WeakSelf.Weak.Pin();
	}

protected:
	// From Serialize while loading: the bytes just read are exactly the bytes this value writes
	// (its latest layout, nothing normalised, no children), so a pointer loading it inline hashes
	// them where they lie instead of writing the value once more to hash it.
	void MarkReadAsWritten()
	{
		bReadAsWritten = true;
	}

private:
	TVoxelWeakSelf<FVoxelBulkData> WeakSelf;
	bool bLoadFailed = false;
	bool bReadAsWritten = false;

	friend class FVoxelBulkPtr;
};

// Small polymorphic data stored next to bulk pointers, written with its index in the hint
// registry (SerializeBulkHintPtr).
USTRUCT()
struct FVoxelBulkHintData : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	virtual void Serialize(FArchive& Ar)
	{
	}
	virtual void Internal_OnHintLoaded()
	{
	}
};

// A nullable, intrusively counted handle to a bulk value and its hash. Copies share the value;
// the reference count and serial ids are atomic, so handles may be copied across threads.
class FVoxelBulkPtr
{
public:
	FVoxelBulkPtr() = default;
	FVoxelBulkPtr(const FVoxelBulkPtr& Other);
	FVoxelBulkPtr(FVoxelBulkPtr&& Other)
		: State(Other.State)
	{
		Other.State = nullptr;
	}
	FVoxelBulkPtr& operator=(const FVoxelBulkPtr& Other);
	FVoxelBulkPtr& operator=(FVoxelBulkPtr&& Other);
	~FVoxelBulkPtr();

	// Hashes the value: what its Serialize writes through the hasher and the string proxy.
	static FVoxelBulkPtr Create(const TSharedRef<FVoxelBulkData>& Value);
	static FVoxelBulkPtr CreateUnloaded(UScriptStruct* Struct, const FVoxelBulkHash& Hash);
	// Null unless the bytes read back cleanly to exactly their end.
	static FVoxelBulkPtr CreateFromBytes(UScriptStruct* Struct, TConstArrayView64<uint8> Bytes);
	// The bytes of a loaded value, children by hash.
	static TArray<uint8> SerializeToBytes(const FVoxelBulkPtr& Ptr);

	bool IsNull() const
	{
		return State == nullptr;
	}
	explicit operator bool() const
	{
		return State != nullptr;
	}
	const FVoxelBulkHash& GetHash() const;
	UScriptStruct* GetStruct() const;
	// -1 until the value is present.
	int64 GetSerialId() const;
	bool IsLoaded() const;
	// The present value, or null.
	TSharedPtr<FVoxelBulkData> GetValue() const;

	// Hint goes to the loader with the request; a load already started keeps its own.
	TVoxelFuture<FVoxelBulkData> LoadAsync(FVoxelBulkLoader& Loader, const TSharedPtr<FVoxelBulkHintData>& Hint = nullptr) const;
	// Does not make the result the pointer's value.
	TSharedRef<FVoxelBulkData> LoadSync(FVoxelBulkLoader& Loader, const TSharedPtr<FVoxelBulkHintData>& Hint = nullptr) const;
	static void LoadSyncRecursive(const FVoxelBulkPtr& Ptr, FVoxelBulkLoader& Loader);
	void GetReferencedObjects(FReferenceCollector& Collector) const;

	// The form depends on the archive's name: see the bulk archives.
	void Serialize(FArchive& Ar, UScriptStruct* Struct);
	// This value inline, its children by hash.
	void SerializeShallow(FArchive& Ar, UScriptStruct* Struct);

	static int64 GetSerialCounter();

	bool operator==(const FVoxelBulkPtr& Other) const
	{
		return GetHash() == Other.GetHash();
	}

	// Reads the value bytes into a new instance of Struct; a default instance flagged as failed
	// when they are missing, corrupt or too many.
	static TSharedRef<FVoxelBulkData> DeserializeOrDefault(UScriptStruct* Struct, const FVoxelBulkHash& Hash, const TArray<uint8>* Bytes);

private:
	struct FState;
	FState* State = nullptr;

	explicit FVoxelBulkPtr(FState* InState)
		: State(InState)
	{
	}

	// Hash is that of the value's bytes.
	static FVoxelBulkPtr CreateHashed(const TSharedRef<FVoxelBulkData>& Value, const FVoxelBulkHash& Hash);
};

namespace FVoxelUtilities
{
	// The value's Serialize through the engine's object-and-name-as-string proxy over Ar.
	void SerializeWithStringProxy(FVoxelBulkData& Value, FArchive& Ar);
	// One byte: the hint's index in the registry (0 for none), then the hint itself.
	void SerializeBulkHintPtr(TSharedPtr<FVoxelBulkHintData>& Hint, FArchive& Ar);
}

// Every hint structure, sorted by name, behind a null entry: the index is one byte. Built once, at
// start-up (or by the first use before it); read from any thread afterwards.
class FVoxelBulkHintRegistry
{
public:
	static FVoxelBulkHintRegistry& Get();

	void EnsureBuilt();

	UScriptStruct* GetStruct(int32 Index) const;
	// -1 for a structure missing from the registry.
	int32 GetIndex(const UScriptStruct* Struct) const;

private:
	TArray<UScriptStruct*> Structs;
	TMap<const UScriptStruct*, int32> StructToIndex;
	std::once_flag BuildOnce;

	void Build();
};
