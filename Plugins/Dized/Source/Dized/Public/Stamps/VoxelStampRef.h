#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelStamp.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Stamps/VoxelStampManager.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelStampRef.generated.h"

class FReferenceCollector;
class FOutputDevice;
class UPackageMap;
struct FVoxelStampRuntime;

// The handle through which components, actors, Blueprints and saved assets hold a stamp. A
// reference always points to a holder; an empty reference's holder has no stamp. Plain copies
// share the holder, so an edit through one is seen through all and one registration serves all;
// a copy made while an engine object is built from its template gets a holder of its own.
// Instanced references (FVoxelInstancedStampRef and its typed twins) copy the stamp instead.
//
//     FVoxelStampRef Ref(Stamp);                        // owns a copy of Stamp
//     FVoxelStampRef::Register(&Ref, 1, *Component);    // into the component's world
//     Ref.GetStamp()->Priority = 3;
//     FVoxelStampRef::Update(Ref);                      // the manager gets a copy taken now
//     FVoxelStampRef::GetRuntime(Ref);                  // flushes the manager first
//
// Game thread, except that holders may be pinned and dropped on any thread: a registered holder
// whose last reference goes on a worker has its unregistration run on the game thread.
// Reading bad data never crashes: an unknown or non-stamp structure is skipped (binary), refused
// (network, text); a payload size outside the archive sets the archive error.

// The shared holder: the stamp, and where it is registered.
class FVoxelStampRefInner
{
public:
	TWeakPtr<FVoxelStampRefInner> WeakSelf;
	TSharedPtr<FVoxelStamp> Stamp;
	FVoxelStampId RegistrationId;
	TWeakPtr<FVoxelStampManager> Manager;

	FVoxelStampRefInner() = default;
	FVoxelStampRefInner(const FVoxelStampRefInner&) = delete;
	FVoxelStampRefInner& operator=(const FVoxelStampRefInner&) = delete;
	// Unregisters a live registration (on the game thread).
	~FVoxelStampRefInner();

	bool IsRegistered() const
	{
		return RegistrationId.IsValid();
	}
	// Puts Stamp in and points it back here.
	void SetStamp(const TSharedPtr<FVoxelStamp>& NewStamp);

	static TSharedRef<FVoxelStampRefInner> Create();
};

UENUM()
enum class EVoxelStampCastResult : uint8
{
	CastSucceeded = 0,
	CastFailed = 1,
};

USTRUCT()
struct FVoxelStampRef
{
	GENERATED_BODY()

	TSharedRef<FVoxelStampRefInner> Holder = FVoxelStampRefInner::Create();

	FVoxelStampRef() = default;
	// A new holder with a copy of Stamp (of its own structure).
	explicit FVoxelStampRef(const FVoxelStamp& Stamp);
	// Shares Other's holder, except while an engine object is built from its template on this
	// thread: then a holder of its own with a copy of Other's stamp.
	FORCEINLINE FVoxelStampRef(const FVoxelStampRef& Other)
		: Holder(Other.Holder)
	{
		if (UNLIKELY(IsConstructingFromTemplate()))
		{
			Holder = MakeCopy(Other).Holder;
		}
	}
	FORCEINLINE FVoxelStampRef& operator=(const FVoxelStampRef& Other)
	{
		if (UNLIKELY(IsConstructingFromTemplate()))
		{
			Holder = MakeCopy(Other).Holder;
		}
		else
		{
			Holder = Other.Holder;
		}
		return *this;
	}
	FVoxelStampRef(FVoxelStampRef&&) = default;
	FVoxelStampRef& operator=(FVoxelStampRef&&) = default;

	bool IsValid() const
	{
		return Holder->Stamp.IsValid();
	}
	FVoxelStamp* GetStamp() const
	{
		return Holder->Stamp.Get();
	}
	template <typename T>
	T* GetStamp() const
	{
		FVoxelStamp* Stamp = GetStamp();
		return Stamp ? Stamp->As<T>() : nullptr;
	}
	bool IsRegistered() const
	{
		return Holder->IsRegistered();
	}

	// A new holder with a copy of Other's stamp; a new empty holder when Other has no stamp.
	static FVoxelStampRef MakeCopy(const FVoxelStampRef& Other);
	// Shares Other's holder when its stamp is a T (or derived), else an empty reference.
	template <typename RefType>
	static RefType CastTo(const FVoxelStampRef& Other, EVoxelStampCastResult& OutResult);

	// Registers the references with a stamp and no registration with the world of Owner (a
	// component or an actor), in one batch: the manager copies each stamp now and makes the
	// runtimes at its next flush. Game thread.
	static void Register(FVoxelStampRef* Refs, int32 Num, const UObject& Owner);
	// Unregisters the registered ones, grouped by manager. Game thread.
	static void Unregister(FVoxelStampRef* Refs, int32 Num);
	static void RegisterIfUnregistered(FVoxelStampRef& Ref, const UObject& Owner);
	static void UnregisterIfRegistered(FVoxelStampRef& Ref);
	// Pushes the holder's current stamp to its manager; unregisters when the owner is gone.
	static void Update(const FVoxelStampRef& Ref);
	// The runtime of a registered reference (failed ones included), else null. Flushes the
	// manager first when the stamp has queued operations.
	static TSharedPtr<const FVoxelStampRuntime> GetRuntime(const FVoxelStampRef& Ref);
	// A reference to the holder when it still exists, else a new empty reference.
	static FVoxelStampRef Pin(const TWeakPtr<FVoxelStampRefInner>& WeakHolder);

	// Structure operations.
	bool Serialize(FArchive& Ar);
	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
	bool Identical(const FVoxelStampRef* Other, uint32 PortFlags) const;
	bool ExportTextItem(FString& ValueStr, const FVoxelStampRef& DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const;
	bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText);
	void AddStructReferencedObjects(FReferenceCollector& Collector) const;
	void GetPreloadDependencies(TArray<UObject*>& OutDependencies) const;

	// Same holder.
	bool operator==(const FVoxelStampRef& Other) const
	{
		return Holder == Other.Holder;
	}

protected:
	// True while an engine object is being built from its template on this thread.
	static bool IsConstructingFromTemplate()
	{
		const FObjectInitializer* Initializer = FObjectInitializer::GetCurrent();
		return Initializer && Initializer->GetObj();
	}
	// Copies Other's stamp values into this holder's stamp when both are of one structure (keeping
	// holder, stamp object and registration), else gives this a new holder with a copy.
	void CopyStampFrom(const FVoxelStampRef& Other);
};

// Copying copies the stamp.
USTRUCT()
struct FVoxelInstancedStampRef : public FVoxelStampRef
{
	GENERATED_BODY()

	FVoxelInstancedStampRef() = default;
	explicit FVoxelInstancedStampRef(const FVoxelStamp& Stamp)
		: FVoxelStampRef(Stamp)
	{
	}
	FVoxelInstancedStampRef(const FVoxelInstancedStampRef& Other);
	FVoxelInstancedStampRef& operator=(const FVoxelInstancedStampRef& Other);
	FVoxelInstancedStampRef(FVoxelInstancedStampRef&&) = default;
	FVoxelInstancedStampRef& operator=(FVoxelInstancedStampRef&&) = default;
};

// Typed references: the same handle, restricted to one stamp family (Blueprint pins). A plain
// reference becomes one only through CastTo. The family references below start empty; those of a
// concrete stamp structure, plain or instanced, start with a default stamp of it.
USTRUCT()
struct FVoxelHeightStampRef : public FVoxelStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelHeightStamp;
};

USTRUCT()
struct FVoxelVolumeStampRef : public FVoxelStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelVolumeStamp;
};

USTRUCT()
struct FVoxelHeightInstancedStampRef : public FVoxelInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelHeightStamp;
};

USTRUCT()
struct FVoxelVolumeInstancedStampRef : public FVoxelInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelVolumeStamp;
};

template <typename RefType>
RefType FVoxelStampRef::CastTo(const FVoxelStampRef& Other, EVoxelStampCastResult& OutResult)
{
	RefType Result;
	if (Other.IsValid() && Other.GetStamp()->GetStruct()->IsChildOf(RefType::StampType::StaticStruct()))
	{
		static_cast<FVoxelStampRef&>(Result).Holder = Other.Holder;
		OutResult = EVoxelStampCastResult::CastSucceeded;
	}
	else
	{
		static_cast<FVoxelStampRef&>(Result).Holder = FVoxelStampRefInner::Create();
		OutResult = EVoxelStampCastResult::CastFailed;
	}
	return Result;
}

// The structure operations of every reference type.
#define DIZED_STAMP_REF_STRUCT_OPS(Type) \
	template <> \
	struct TStructOpsTypeTraits<Type> : public TStructOpsTypeTraitsBase2<Type> \
	{ \
		enum \
		{ \
			WithSerializer = true, \
			WithNetSerializer = true, \
			WithIdentical = true, \
			WithExportTextItem = true, \
			WithImportTextItem = true, \
			WithAddStructReferencedObjects = true, \
			WithGetPreloadDependencies = true, \
			WithCopy = true, \
		}; \
	};

DIZED_STAMP_REF_STRUCT_OPS(FVoxelStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelInstancedStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelHeightStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelVolumeStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelHeightInstancedStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelVolumeInstancedStampRef)
