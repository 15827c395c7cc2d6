#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampRef.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampApplication.h"
#include "Tasks/VoxelTaskContext.h"
#include "Tasks/VoxelParallelFor.h"
#include "Containers/VoxelHashMap.h"
#include "Engine/World.h"
#include "Startup/DizedNames.h"
#include "World/VoxelStampUpdateTasks.h"
#include "CoreGlobals.h"
#include <atomic>
#include "UObject/Package.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Templates/AlignmentTemplates.h"

namespace
{
	// An array or string the emptiness of a property's value is read from: the property itself,
	// or one of the members of its structure.
	struct FEmptyPart
	{
		const FProperty* Property = nullptr;
		bool bString = false;
		bool bMember = false;
	};
	using FEmptyParts = TArray<FEmptyPart, TInlineAllocator<1>>;

	// What the runtime base reads of a stamp structure, worked out once per structure: property
	// casts are dynamic casts, too slow to repeat per stamp of a batch.
	struct FStampStructInfo
	{
		uint64 NameHash = 0;
		// Own properties first, then each base's; true for plain object references.
		TArray<TPair<const FProperty*, bool>> Properties;
		// Per property: where its bytes go in a thread's memo of the last values hashed, and how
		// many they are; 0 when its hash is not a function of its bytes alone.
		TArray<TPair<int32, int32>> PlainBytes;
		int32 NumPlainBytes = 0;
		// Per property: where to tell that its value is empty (no element, no character), whose
		// hash is then the same for every stamp; none for a property that cannot be.
		TArray<FEmptyParts> EmptyParts;
		TArray<const FStructProperty*> ParameterOverrides;
		bool bHeight = false;
		bool bVolume = false;
	};

	const FStampStructInfo& FindOrAddStampStructInfo(const UScriptStruct& Struct);

	// Numbers, booleans, enums and structures of only those: no pointer to follow, so equal bytes
	// hash equally.
	bool IsPlainProperty(const FProperty& Property)
	{
		if (CastField<FBoolProperty>(&Property) || CastField<FNumericProperty>(&Property) || CastField<FEnumProperty>(&Property))
		{
			return true;
		}
		const FStructProperty* StructProperty = CastField<FStructProperty>(&Property);
		if (!StructProperty || !StructProperty->Struct || StructProperty->Struct == FVoxelInstancedStruct::StaticStruct())
		{
			return false;
		}
		for (TFieldIterator<FProperty> It(StructProperty->Struct); It; ++It)
		{
			if (!IsPlainProperty(**It))
			{
				return false;
			}
		}
		return true;
	}

	// Arrays, strings and structures of only those can be empty; nothing for any other property.
	FEmptyParts GetEmptyParts(const FProperty& Property)
	{
		const auto GetPart = [](const FProperty& Part, const bool bMember, FEmptyParts& Out)
		{
			if (Part.ArrayDim != 1)
			{
				return false;
			}
			if (CastField<FArrayProperty>(&Part) || CastField<FStrProperty>(&Part))
			{
				Out.Add({&Part, CastField<FStrProperty>(&Part) != nullptr, bMember});
				return true;
			}
			return false;
		};
		FEmptyParts Parts;
		if (GetPart(Property, false, Parts))
		{
			return Parts;
		}
		const FStructProperty* StructProperty = CastField<FStructProperty>(&Property);
		if (Property.ArrayDim != 1 || !StructProperty || !StructProperty->Struct || StructProperty->Struct == FVoxelInstancedStruct::StaticStruct())
		{
			return {};
		}
		for (TFieldIterator<FProperty> It(StructProperty->Struct); It; ++It)
		{
			if (!GetPart(**It, true, Parts))
			{
				return {};
			}
		}
		return Parts;
	}

	bool IsEmptyValue(const FEmptyParts& Parts, const void* Value)
	{
		for (const FEmptyPart& Part : Parts)
		{
			const void* PartValue = Part.bMember ? Part.Property->ContainerPtrToValuePtr<void>(Value) : Value;
			const bool bEmpty = Part.bString
				? static_cast<const FStrProperty*>(Part.Property)->GetPropertyValue(PartValue).IsEmpty()
				: FScriptArrayHelper(static_cast<const FArrayProperty*>(Part.Property), PartValue).Num() == 0;
			if (!bEmpty)
			{
				return false;
			}
		}
		return true;
	}

	const FStampStructInfo& GetStampStructInfo(const UScriptStruct& Struct)
	{
		// The stamps of a batch are mostly of one structure: the threads then leave the shared
		// lock alone.
		thread_local const UScriptStruct* LastStruct = nullptr;
		thread_local const FStampStructInfo* LastInfo = nullptr;
		if (LastStruct != &Struct)
		{
			LastInfo = &FindOrAddStampStructInfo(Struct);
			LastStruct = &Struct;
		}
		return *LastInfo;
	}

	const FStampStructInfo& FindOrAddStampStructInfo(const UScriptStruct& Struct)
	{
		// Reflected structures are never unloaded; an entry is never removed or replaced.
		static FVoxelRWSpinLock Lock;
		static TVoxelHashMap<const UScriptStruct*, TUniquePtr<FStampStructInfo>> Infos;
		Lock.ReadLock();
		const TUniquePtr<FStampStructInfo>* Found = Infos.Find(&Struct);
		Lock.ReadUnlock();
		if (Found)
		{
			return **Found;
		}

		TUniquePtr<FStampStructInfo> Info = MakeUnique<FStampStructInfo>();
		Info->NameHash = FVoxelUtilities::HashString(Struct.GetName());
		for (TFieldIterator<FProperty> It(&Struct); It; ++It)
		{
			Info->Properties.Add({*It, It->ArrayDim == 1 && CastField<FObjectProperty>(*It) != nullptr});
			// Larger values would make the memo dearer than the hash.
			const int32 Size = It->ElementSize * It->ArrayDim;
			const bool bPlain = Size > 0 && Size <= 256 && IsPlainProperty(**It);
			Info->PlainBytes.Add({Info->NumPlainBytes, bPlain ? Size : 0});
			Info->NumPlainBytes += bPlain ? Align(Size, 8) : 0;
			Info->EmptyParts.Add(bPlain ? FEmptyParts() : GetEmptyParts(**It));
			const FStructProperty* StructProperty = CastField<FStructProperty>(*It);
			if (StructProperty && StructProperty->Struct == FVoxelParameterOverrides::StaticStruct())
			{
				Info->ParameterOverrides.Add(StructProperty);
			}
		}
		Info->bHeight = Struct.IsChildOf(FVoxelHeightStamp::StaticStruct());
		Info->bVolume = Struct.IsChildOf(FVoxelVolumeStamp::StaticStruct());

		Lock.WriteLock();
		TUniquePtr<FStampStructInfo>& Slot = Infos.FindOrAdd(&Struct);
		if (!Slot)
		{
			Slot = MoveTemp(Info);
		}
		const FStampStructInfo& Result = *Slot;
		Lock.WriteUnlock();
		return Result;
	}
}

namespace
{
	// While a thread makes the runtimes of a batch, the hash of each object a stamp points at
	// (its path: its layers above all) is worked out once per thread and batch. No object is renamed while a batch runs: the game
	// thread, which renames, is in it.
	struct FStampHashCache
	{
		uint64 Batch = 0;
		TVoxelHashMap<const UObject*, uint64> Objects;
		// The stamps of a batch mostly differ in a few properties (placement above all): the
		// last value and hash of each plain property of the last structure hashed are kept.
		const FStampStructInfo* PlainStruct = nullptr;
		TArray<uint8> PlainValues;
		TArray<uint64> PlainHashes;
		TArray<bool> PlainValid;
		// Per property of that structure: the hash of its empty value, once one was hashed.
		TArray<uint64> EmptyHashes;
		TArray<bool> EmptyValid;
	};
	std::atomic<uint64> GStampHashBatch{0};
	// The batch this thread hashes for; 0 outside one.
	thread_local uint64 GThreadStampHashBatch = 0;
	thread_local FStampHashCache GThreadStampHashCache;

	FStampHashCache* GetStampHashCache()
	{
		if (!GThreadStampHashBatch)
		{
			return nullptr;
		}
		FStampHashCache& Cache = GThreadStampHashCache;
		if (Cache.Batch != GThreadStampHashBatch)
		{
			Cache.Batch = GThreadStampHashBatch;
			Cache.Objects.Reset();
			Cache.PlainStruct = nullptr;
		}
		return &Cache;
	}

	struct FStampHashBatchScope
	{
		explicit FStampHashBatchScope(const uint64 Batch)
		{
			GThreadStampHashBatch = Batch;
		}
		~FStampHashBatchScope()
		{
			GThreadStampHashBatch = 0;
		}
	};
}

FVoxelStampRuntime::FVoxelStampRuntime(const FVoxelStamp& InStamp)
{
	InitializeFromStamp(InStamp.MakeSharedCopy<FVoxelStamp>(), {}, {}, FVector::ZeroVector);
	FinishInitialization();
}

UScriptStruct* FVoxelStampRuntime::FindRuntimeStruct(const UScriptStruct& StampStruct)
{
	for (const UStruct* Struct = &StampStruct; Struct; Struct = Struct->GetSuperStruct())
	{
		const FString Path = Struct->GetOutermost()->GetName() + TEXT(".") + Struct->GetName() + TEXT("Runtime");
		UScriptStruct* RuntimeStruct = FindObject<UScriptStruct>(*Path);
		if (RuntimeStruct && RuntimeStruct->IsChildOf(FVoxelStampRuntime::StaticStruct()))
		{
			return RuntimeStruct;
		}
		if (Struct == FVoxelStamp::StaticStruct())
		{
			break;
		}
	}
	return nullptr;
}

namespace
{
	// Stamp structure to runtime structure, filled on first use of each stamp structure (game
	// thread; reflected structures are never unloaded).
	UScriptStruct* GetRuntimeStruct(const UScriptStruct& StampStruct)
	{
		check(IsInGameThread());
		static TVoxelHashMap<const UScriptStruct*, UScriptStruct*> StructToRuntimeStruct;
		if (UScriptStruct* const* Existing = StructToRuntimeStruct.Find(&StampStruct))
		{
			return *Existing;
		}
		return StructToRuntimeStruct.Add(&StampStruct, FVoxelStampRuntime::FindRuntimeStruct(StampStruct));
	}

	// Built as a shared pointer of the runtime type, so that AsShared works on it.
	TSharedRef<FVoxelStampRuntime> MakeRuntime(UScriptStruct& RuntimeStruct)
	{
		const int32 Alignment = FMath::Max(RuntimeStruct.GetMinAlignment(), 1);
		void* Memory = FMemory::Malloc(SIZE_T(FMath::Max(RuntimeStruct.GetStructureSize(), 1)), uint32(Alignment));
		RuntimeStruct.InitializeStruct(Memory);
		return TSharedRef<FVoxelStampRuntime>(static_cast<FVoxelStampRuntime*>(Memory), [Struct = &RuntimeStruct](FVoxelStampRuntime* Value)
		{
			Struct->DestroyStruct(Value);
			FMemory::Free(Value);
		});
	}

	void CreateRuntimesAt(const FVoxelObjectPtr& World, const FVector& WorldOffset, const TArrayView<FVoxelStampRuntimeRequest> Requests)
	{
		check(IsInGameThread());
		// Made here, on the game thread: the structure map is its own, and allocating on the
		// workers of a batch and freeing on the game thread later made each runtime dearer.
		for (FVoxelStampRuntimeRequest& Request : Requests)
		{
			if (!Request.Stamp)
			{
				continue;
			}
			UScriptStruct* RuntimeStruct = GetRuntimeStruct(*Request.Stamp->GetStruct());
			if (!ensureMsgf(RuntimeStruct, TEXT("No runtime structure for %s"), *Request.Stamp->GetStruct()->GetName()))
			{
				continue;
			}
			Request.Runtime = MakeRuntime(*RuntimeStruct);
		}

		const uint64 HashBatch = ++GStampHashBatch;
		Dized::ParallelFor(Requests.Num(), [&](const int64 Start, const int64 End)
		{
			const FStampHashBatchScope HashScope(HashBatch);
			for (int64 Index = Start; Index < End; Index++)
			{
				FVoxelStampRuntimeRequest& Request = Requests[Index];
				FVoxelStampRuntime* Runtime = Request.Runtime.Get();
				if (!Runtime)
				{
					continue;
				}
				// The request's copy becomes the runtime's own: no second copy.
				Runtime->InitializeFromStamp(Request.Stamp.ToSharedRef(), World, Request.Component, WorldOffset);
				Runtime->RegistrationId = Request.RegistrationId;
				// The request is done with them.
				Runtime->WeakManager = MoveTemp(Request.Manager);
				Runtime->WeakHolder = MoveTemp(Request.Holder);
			}
		});

		// A collector is dear to make: a runtime gets one of its own only once it read something
		// into the scratch one it was handed, which the next runtime then does not share.
		const auto GetScratch = [](TUniquePtr<FVoxelDependencyCollector>& Scratch) -> FVoxelDependencyCollector&
		{
			if (!Scratch)
			{
				Scratch = MakeUnique<FVoxelDependencyCollector>(DizedNames::StampInitialize);
			}
			return *Scratch;
		};

		// One after the other, in request order.
		TUniquePtr<FVoxelDependencyCollector> Scratch;
		for (FVoxelStampRuntimeRequest& Request : Requests)
		{
			if (!Request.Runtime)
			{
				continue;
			}
			FVoxelDependencyCollector& Collector = GetScratch(Scratch);
			if (!Request.Runtime->Initialize(Collector))
			{
				Request.Runtime->bFailed = true;
			}
			if (Collector.NumDependencies() > 0)
			{
				Request.DependencyCollector = MoveTemp(Scratch);
			}
		}

		Dized::ParallelFor(Requests.Num(), [&](const int64 Start, const int64 End)
		{
			TUniquePtr<FVoxelDependencyCollector> ChunkScratch;
			for (int64 Index = Start; Index < End; Index++)
			{
				FVoxelStampRuntimeRequest& Request = Requests[Index];
				FVoxelStampRuntime* Runtime = Request.Runtime.Get();
				if (!Runtime)
				{
					continue;
				}
				FVoxelDependencyCollector& Collector = Request.DependencyCollector ? *Request.DependencyCollector : GetScratch(ChunkScratch);
				if (!Runtime->bFailed && !Runtime->PostInitialize(Collector))
				{
					Runtime->bFailed = true;
				}
				Runtime->bInitialized = true;
				if (!Request.DependencyCollector && Collector.NumDependencies() > 0)
				{
					Request.DependencyCollector = MoveTemp(ChunkScratch);
				}
				if (Request.DependencyCollector)
				{
					// Always through a game-thread task: updating at once could flush the manager
					// inside the invalidation, whose listeners invalidate in turn.
					Runtime->DependencyTracker = Request.DependencyCollector->Finalize(nullptr, [WeakRuntime = Runtime->AsWeak()](const FVoxelInvalidationToken&)
					{
						Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakRuntime]
						{
							if (const TSharedPtr<FVoxelStampRuntime> Pinned = WeakRuntime.Pin())
							{
								Pinned->RequestUpdate();
							}
						});
					});
				}
				Request.DependencyCollector.Reset();
				Runtime->FinishInitialization();
			}
		});
	}
}

void FVoxelStampRuntime::CreateRuntimes(const FVoxelObjectPtr& World, const TArrayView<FVoxelStampRuntimeRequest> Requests)
{
	const UWorld* WorldObject = Cast<UWorld>(World.Resolve());
	CreateRuntimesAt(World, WorldObject ? FVector(WorldObject->OriginLocation) : FVector::ZeroVector, Requests);
}

TSharedPtr<FVoxelStampRuntime> FVoxelStampRuntime::CreateRuntime(const FVoxelObjectPtr& World, const TSharedRef<FVoxelStampRefInner>& Holder, const FVoxelObjectPtr& Owner)
{
	if (!Holder->Stamp)
	{
		return nullptr;
	}
	FVoxelStampRuntimeRequest Request;
	Request.Holder = Holder;
	Request.Stamp = Holder->Stamp->MakeSharedCopy<FVoxelStamp>();
	Request.Component = Owner;
	CreateRuntimes(World, MakeArrayView(&Request, 1));
	return Request.Runtime && !Request.Runtime->bFailed ? Request.Runtime : nullptr;
}

TSharedPtr<FVoxelStampRuntime> FVoxelStampRuntime::Create(const FVoxelStamp& InStamp, const FVoxelObjectPtr& InWorld, const FVoxelObjectPtr& InComponent, const FVector& WorldOffset, const TWeakPtr<FVoxelStampRefInner>& InWeakHolder)
{
	FVoxelStampRuntimeRequest Request;
	Request.Holder = InWeakHolder;
	Request.Stamp = InStamp.MakeSharedCopy<FVoxelStamp>();
	Request.Component = InComponent;
	CreateRuntimesAt(InWorld, WorldOffset, MakeArrayView(&Request, 1));
	return Request.Runtime;
}

void FVoxelStampRuntime::InitializeFromStamp(const TSharedRef<const FVoxelStamp>& InStamp, const FVoxelObjectPtr& InWorld, const FVoxelObjectPtr& InComponent, const FVector& WorldOffset)
{
	Stamp = InStamp;
	World = InWorld;
	Component = InComponent;
	StampHash = HashStamp(*InStamp);

	LODRange.Min = FMath::Clamp(InStamp->LODRange.Min, 0, MaxLevel);
	LODRange.Max = FMath::Clamp(InStamp->LODRange.Max, 0, MaxLevel);
	// The structure's kind from its info rather than a walk up its bases.
	if (GetStampStructInfo(*InStamp->GetStruct()).bVolume)
	{
		const FVoxelVolumeStamp* VolumeStamp = static_cast<const FVoxelVolumeStamp*>(&*InStamp);
		if (VolumeStamp->BlendMode == EVoxelVolumeBlendMode::Intersect)
		{
			// An Intersect stamp cuts what lies outside it at every level.
			LODRange = {0, MaxLevel};
		}
	}

	Transform = InStamp->Transform;
	Transform.AddToTranslation(WorldOffset);

	if (const int32 Offset = GetDataOffset())
	{
		*reinterpret_cast<const void**>(reinterpret_cast<uint8*>(this) + Offset) = &*InStamp;
	}
}

void FVoxelStampRuntime::FinishInitialization()
{
	Layers.Reset();
	const FStampStructInfo& Info = GetStampStructInfo(*Stamp->GetStruct());
	if (Info.bHeight)
	{
		const FVoxelHeightStamp* HeightStamp = static_cast<const FVoxelHeightStamp*>(&*Stamp);
		Layers.Add(FVoxelObjectPtr(HeightStamp->Layer.Get()));
		for (const UVoxelHeightLayer* Layer : HeightStamp->AdditionalLayers)
		{
			Layers.Add(FVoxelObjectPtr(Layer));
		}
	}
	else if (Info.bVolume)
	{
		const FVoxelVolumeStamp* VolumeStamp = static_cast<const FVoxelVolumeStamp*>(&*Stamp);
		Layers.Add(FVoxelObjectPtr(VolumeStamp->Layer.Get()));
		for (const UVoxelVolumeLayer* Layer : VolumeStamp->AdditionalLayers)
		{
			Layers.Add(FVoxelObjectPtr(Layer));
		}
	}

	// Evaluation reads the compiled graph, never the overrides it was made from.
	void* StampMemory = const_cast<FVoxelStamp*>(&*Stamp);
	for (const FStructProperty* Property : Info.ParameterOverrides)
	{
		*Property->ContainerPtrToValuePtr<FVoxelParameterOverrides>(StampMemory) = FVoxelParameterOverrides();
	}
}

namespace
{
	// Equal bytes, for the few sizes plain properties have, without a call.
	FORCEINLINE bool SameBytes(const void* A, const void* B, const int32 Size)
	{
		switch (Size)
		{
		case 1: return *static_cast<const uint8*>(A) == *static_cast<const uint8*>(B);
		case 2: { uint16 X; uint16 Y; FMemory::Memcpy(&X, A, 2); FMemory::Memcpy(&Y, B, 2); return X == Y; }
		case 4: { uint32 X; uint32 Y; FMemory::Memcpy(&X, A, 4); FMemory::Memcpy(&Y, B, 4); return X == Y; }
		case 8: { uint64 X; uint64 Y; FMemory::Memcpy(&X, A, 8); FMemory::Memcpy(&Y, B, 8); return X == Y; }
		default: return FMemory::Memcmp(A, B, Size) == 0;
		}
	}
}

uint64 FVoxelStampRuntime::HashStamp(const FVoxelStamp& InStamp)
{
	FStampHashCache* Cache = GetStampHashCache();
	const FStampStructInfo& Info = GetStampStructInfo(*InStamp.GetStruct());
	const int32 NumProperties = Info.Properties.Num();
	if (Cache && Cache->PlainStruct != &Info)
	{
		Cache->PlainStruct = &Info;
		Cache->PlainValues.SetNumUninitialized(Info.NumPlainBytes);
		Cache->PlainHashes.SetNumUninitialized(NumProperties);
		Cache->PlainValid.Init(false, NumProperties);
		Cache->EmptyHashes.SetNumUninitialized(NumProperties);
		Cache->EmptyValid.Init(false, NumProperties);
	}
	// Written in place: the name's hash, then one per property. The arrays are read through raw
	// pointers: their range checks cost more than the memo lookups themselves.
	TArray<uint64, TInlineAllocator<32>> Hashes;
	Hashes.SetNumUninitialized(NumProperties + 1);
	uint64* const Out = Hashes.GetData();
	Out[0] = Info.NameHash;
	const TPair<const FProperty*, bool>* const Properties = Info.Properties.GetData();
	const TPair<int32, int32>* const PlainBytes = Info.PlainBytes.GetData();
	const FEmptyParts* const EmptyParts = Info.EmptyParts.GetData();
	uint8* const PlainValues = Cache ? Cache->PlainValues.GetData() : nullptr;
	uint64* const PlainHashes = Cache ? Cache->PlainHashes.GetData() : nullptr;
	bool* const PlainValid = Cache ? Cache->PlainValid.GetData() : nullptr;
	uint64* const EmptyHashes = Cache ? Cache->EmptyHashes.GetData() : nullptr;
	bool* const EmptyValid = Cache ? Cache->EmptyValid.GetData() : nullptr;
	for (int32 Index = 0; Index < NumProperties; Index++)
	{
		const FProperty& Property = *Properties[Index].Key;
		const void* Value = Property.ContainerPtrToValuePtr<void>(&InStamp);
		uint64& Hash = Out[Index + 1];
		if (!Cache)
		{
			Hash = FVoxelUtilities::HashProperty(Property, Value);
			continue;
		}
		if (const int32 Size = PlainBytes[Index].Value)
		{
			uint8* Last = PlainValues + PlainBytes[Index].Key;
			if (!PlainValid[Index] || !SameBytes(Last, Value, Size))
			{
				FMemory::Memcpy(Last, Value, Size);
				PlainHashes[Index] = FVoxelUtilities::HashProperty(Property, Value);
				PlainValid[Index] = true;
			}
			Hash = PlainHashes[Index];
			continue;
		}
		if (!EmptyParts[Index].IsEmpty() && IsEmptyValue(EmptyParts[Index], Value))
		{
			if (!EmptyValid[Index])
			{
				EmptyHashes[Index] = FVoxelUtilities::HashProperty(Property, Value);
				EmptyValid[Index] = true;
			}
			Hash = EmptyHashes[Index];
			continue;
		}
		if (!Properties[Index].Value)
		{
			Hash = FVoxelUtilities::HashProperty(Property, Value);
			continue;
		}
		const UObject* Object = static_cast<const FObjectProperty&>(Property).GetObjectPropertyValue(Value);
		uint64* ObjectHash = Cache->Objects.Find(Object);
		Hash = ObjectHash ? *ObjectHash : Cache->Objects.Add(Object, FVoxelUtilities::HashProperty(Property, Value));
	}
	return FVoxelUtilities::MurmurHashBytes(Out, (NumProperties + 1) * int32(sizeof(uint64)));
}

FVoxelFuture FVoxelStampRuntime::RequestUpdate() const
{
	// Alive while asking; the queued task holds it weakly: a runtime gone by then was replaced or
	// unregistered, and nothing is left to update.
	const TSharedRef<const FVoxelStampRuntime> This = AsShared();
	if (IsInGameThread())
	{
		FVoxelStampUpdateTasks::UpdateRuntime(This.ToWeakPtr(), FVoxelPromise());
		return {};
	}
	const FVoxelPromise Promise;
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakRuntime = This.ToWeakPtr(), Promise]
	{
		FVoxelStampUpdateTasks::UpdateRuntime(WeakRuntime, Promise);
	});
	return Promise.GetFuture();
}

FVoxelStamp& FVoxelStampRuntime::GetMutableStamp()
{
	bStampModified = true;
	return const_cast<FVoxelStamp&>(*Stamp);
}

TArray<FVoxelObjectPtr> FVoxelStampRuntime::GetLayers() const
{
	TArray<FVoxelObjectPtr> Result;
	for (const FVoxelObjectPtr& Layer : Layers)
	{
		if (Layer.IsValid())
		{
			Result.AddUnique(Layer);
		}
	}
	return Result;
}

bool FVoxelHeightStampRuntime::IsOverride() const
{
	return GetHeightStamp().BlendMode == EVoxelHeightBlendMode::Override;
}

bool FVoxelVolumeStampRuntime::IsOverride() const
{
	return GetVolumeStamp().BlendMode == EVoxelVolumeBlendMode::Override;
}
void FVoxelHeightStampRuntime::ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const
{
	VoxelStampApplication::ApplyBulkThroughSparse<FVoxelHeightSparseQuery>(Query, [&](const FVoxelHeightSparseQuery& SparseQuery)
	{
		ApplySparse(SparseQuery, Payload);
	});
}

void FVoxelVolumeStampRuntime::ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Payload) const
{
	VoxelStampApplication::ApplyBulkThroughSparse<FVoxelVolumeSparseQuery>(Query, [&](const FVoxelVolumeSparseQuery& SparseQuery)
	{
		ApplySparse(SparseQuery, Payload);
	});
}
