/*
 * Keeps a stamp behind a shared holder, ties that holder to the stamp manager and converts the
 * reference to and from binary, network and text forms. Copies of a plain reference share one
 * holder, hence one stamp and one registration, while an instanced reference copies the stamp
 * itself. Registering gives the holder an id and a weak manager pointer, Update sends the manager
 * a new copy after an edit, and unregistering or destroying the holder ends the registration. The
 * binary and network loaders read into a separate stamp first, then copy it over a stamp of the
 * same structure or put it in the holder.
 */
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampManager.h"
#include "CoreGlobals.h"
#include "Engine/World.h"
#include "Misc/OutputDevice.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Startup/DizedCustomVersions.h"
#include "UObject/CoreNet.h"
#include "UObject/CoreRedirects.h"
#include "UObject/GCObject.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Utilities/VoxelThreadUtilities.h"

DEFINE_LOG_CATEGORY_STATIC(LogVoxelStampRef, Log, All);

namespace
{
	TSharedRef<FVoxelStamp> MakeDefaultStamp(const UScriptStruct& Struct)
	{
		return FVoxelUtilities::MakeSharedStruct<FVoxelStamp>(&Struct);
	}

	TSharedRef<FVoxelStamp> MakeStampCopy(const UScriptStruct& Struct, const FVoxelStamp& Source)
	{
		return FVoxelUtilities::MakeSharedStruct<FVoxelStamp>(&Struct, &Source);
	}

	// Only stamps may go into a holder: anything else named by data or a peer is refused.
	bool IsStampStruct(const UScriptStruct* Struct)
	{
		return Struct && Struct->IsChildOf(FVoxelStamp::StaticStruct());
	}

	// Tries the redirected name first, so a renamed structure is found under its new path, then
	// the path as written. FindObject only sees what is already in memory and loads nothing. The
	// result is null for an empty path, an unknown one or a structure that is not a stamp.
	UScriptStruct* FindStampStruct(const FString& Path)
	{
		if (Path.IsEmpty())
		{
			return nullptr;
		}
		const FCoreRedirectObjectName Redirected = FCoreRedirects::GetRedirectedName(ECoreRedirectFlags::Type_Struct, FCoreRedirectObjectName(Path));
		UScriptStruct* Struct = FindObject<UScriptStruct>(*Redirected.ToString());
		if (!Struct && Redirected.ToString() != Path)
		{
			Struct = FindObject<UScriptStruct>(*Path);
		}
		return IsStampStruct(Struct) ? Struct : nullptr;
	}

	void UnregisterWithManager(const TWeakPtr<FVoxelStampManager>& WeakManager, const TConstArrayView<FVoxelStampId> Ids)
	{
		// A manager that is already gone took its entries along, so there is nothing left to
		// unregister.
		if (const TSharedPtr<FVoxelStampManager> Manager = WeakManager.Pin())
		{
			Manager->UnregisterStamps(Ids);
		}
	}
}

///////////////////////////////////////////////////////////////////////////////
// Holder

FVoxelStampRefInner::~FVoxelStampRefInner()
{
	// Unregister clears both fields, so a holder that was unregistered by hand queues nothing more
	// here.
	if (!RegistrationId.IsValid() || !Manager.IsValid())
	{
		return;
	}
	// The manager's queues belong to the game thread; a worker dropping the last reference hands
	// the unregistration over.
	FVoxelUtilities::RunOnGameThread([WeakManager = Manager, Id = RegistrationId]
	{
		// The id and the weak manager were captured by value, because the holder no longer exists
		// when a call handed over from a worker runs.
		UnregisterWithManager(WeakManager, MakeArrayView(&Id, 1));
	});
}

// Points the stamp back at its holder, which FVoxelStamp::GetRuntime needs. Null empties the
// holder. The registration is left alone: the manager works from its own copy until Update is
// called.
void FVoxelStampRefInner::SetStamp(const TSharedPtr<FVoxelStamp>& NewStamp)
{
	Stamp = NewStamp;
	if (Stamp)
	{
		Stamp->WeakHolder = WeakSelf;
	}
}

// Holders should be made here: without WeakSelf, a stamp's back-pointer would be empty and its
// runtime could not be reached.
TSharedRef<FVoxelStampRefInner> FVoxelStampRefInner::Create()
{
	TSharedRef<FVoxelStampRefInner> Holder = MakeShared<FVoxelStampRefInner>();
	Holder->WeakSelf = Holder;
	return Holder;
}

///////////////////////////////////////////////////////////////////////////////
// Construction and copies

FVoxelStampRef::FVoxelStampRef(const FVoxelStamp& Stamp)
{
	Holder->SetStamp(Stamp.MakeSharedCopy<FVoxelStamp>());
}

// The new reference gets its own holder with its own stamp and starts unregistered, whatever the
// state of the source.
FVoxelInstancedStampRef::FVoxelInstancedStampRef(const FVoxelInstancedStampRef& Other)
	: FVoxelStampRef(MakeCopy(Other))
{
}

FVoxelInstancedStampRef& FVoxelInstancedStampRef::operator=(const FVoxelInstancedStampRef& Other)
{
	if (this != &Other)
	{
		CopyStampFrom(Other);
	}
	return *this;
}

FVoxelStampRef FVoxelStampRef::MakeCopy(const FVoxelStampRef& Other)
{
	FVoxelStampRef Copy;
	if (const FVoxelStamp* Stamp = Other.GetStamp())
	{
		Copy.Holder->SetStamp(Stamp->MakeSharedCopy<FVoxelStamp>());
	}
	return Copy;
}

// With equal structures the values are copied in place, so the holder, its registration and
// pointers to the stamp survive. Otherwise this reference moves to a new, unregistered holder, and
// other references to the old holder keep the old stamp.
void FVoxelStampRef::CopyStampFrom(const FVoxelStampRef& Other)
{
	FVoxelStamp* Source = Other.GetStamp();
	FVoxelStamp* Destination = GetStamp();
	if (Source && Destination && Source->GetStruct() == Destination->GetStruct())
	{
		if (Source != Destination)
		{
			Source->GetStruct()->CopyScriptStruct(Destination, Source);
			// Set again after the copy, so that the stamp names this holder and not the source's.
			Destination->WeakHolder = Holder->WeakSelf;
		}
		return;
	}
	if (!Source && !Destination)
	{
		return;
	}
	Holder = MakeCopy(Other).Holder;
}

// An expired holder yields a new default reference, not an error.
FVoxelStampRef FVoxelStampRef::Pin(const TWeakPtr<FVoxelStampRefInner>& WeakHolder)
{
	FVoxelStampRef Ref;
	if (const TSharedPtr<FVoxelStampRefInner> Holder = WeakHolder.Pin())
	{
		Ref.Holder = Holder.ToSharedRef();
	}
	return Ref;
}

///////////////////////////////////////////////////////////////////////////////
// Registration

void FVoxelStampRef::Register(FVoxelStampRef* Refs, const int32 Num, const UObject& Owner)
{
	// Registers in one batch the references that hold a stamp and are not registered yet; the
	// others are passed over.
	check(IsInGameThread());

	TArray<TSharedRef<FVoxelStampRefInner>, TInlineAllocator<8>> Holders;
	for (int32 Index = 0; Index < Num; Index++)
	{
		const TSharedRef<FVoxelStampRefInner>& Holder = Refs[Index].Holder;
		// The ids are only written back after the batch call, so IsRegistered cannot catch two
		// references to one holder within the same array; the Contains test does.
		if (Holder->Stamp && !Holder->IsRegistered() && !Holders.Contains(Holder))
		{
			Holders.Add(Holder);
		}
	}
	if (Holders.IsEmpty())
	{
		return;
	}

	UWorld* World = Owner.GetWorld();
	if (!World)
	{
		UE_LOG(LogVoxelStampRef, Warning, TEXT("%s: cannot register stamps outside a world"), *Owner.GetName());
		return;
	}
	const TSharedRef<FVoxelStampManager> Manager = FVoxelStampManager::GetShared(FObjectKey(World), World);
	TArray<FVoxelStampRegistration> Registrations;
	Manager->RegisterStamps(Holders, Registrations, &Owner);
	for (int32 Index = 0; Index < Holders.Num(); Index++)
	{
		// RegisterStamps appends its results in the order of the holders, which makes the shared
		// index valid.
		Holders[Index]->RegistrationId = Registrations[Index].RegistrationId;
		Holders[Index]->Manager = Registrations[Index].Manager;
	}
}

// Managers in the order M1, M1, M2, M1 make three calls, since a group ends whenever the manager
// changes.
void FVoxelStampRef::Unregister(FVoxelStampRef* Refs, const int32 Num)
{
	check(IsInGameThread());

	// Consecutive references of one manager go in one call.
	TWeakPtr<FVoxelStampManager> GroupManager;
	TArray<FVoxelStampId, TInlineAllocator<8>> Group;
	const auto FlushGroup = [&]
	{
		if (!Group.IsEmpty())
		{
			UnregisterWithManager(GroupManager, Group);
			Group.Reset();
		}
	};
	for (int32 Index = 0; Index < Num; Index++)
	{
		FVoxelStampRefInner& Holder = *Refs[Index].Holder;
		if (!Holder.Stamp || !Holder.IsRegistered())
		{
			continue;
		}
		if (Holder.Manager.Pin() != GroupManager.Pin())
		{
			FlushGroup();
			GroupManager = Holder.Manager;
		}
		Group.Add(Holder.RegistrationId);
		// Cleared at once, so a later reference to the same holder is skipped and the destructor
		// does not unregister it a second time.
		Holder.RegistrationId = {};
		Holder.Manager = nullptr;
	}
	FlushGroup();
}

void FVoxelStampRef::RegisterIfUnregistered(FVoxelStampRef& Ref, const UObject& Owner)
{
	if (Ref.IsValid() && !Ref.IsRegistered())
	{
		Register(&Ref, 1, Owner);
	}
}

void FVoxelStampRef::UnregisterIfRegistered(FVoxelStampRef& Ref)
{
	if (Ref.IsRegistered())
	{
		Unregister(&Ref, 1);
	}
}

// Must be called after editing a registered stamp for the manager to see the change. The owner is
// read from the current runtime, and if it cannot be resolved the stamp is unregistered instead.
void FVoxelStampRef::Update(const FVoxelStampRef& Ref)
{
	FVoxelStampRefInner& Holder = *Ref.Holder;
	if (!Holder.Stamp || !Holder.IsRegistered())
	{
		return;
	}

	// Reaching the runtime flushes what is queued for the stamp.
	UObject* Owner = Holder.Stamp->GetOwner().Resolve();
	if (!Owner)
	{
		// Unregister needs a mutable reference. The copy shares the holder, so clearing its
		// registration clears it for the original too.
		FVoxelStampRef Copy = Ref;
		Unregister(&Copy, 1);
		return;
	}

	const TSharedPtr<FVoxelStampManager> Manager = Holder.Manager.Pin();
	if (!Manager)
	{
		Holder.RegistrationId = {};
		Holder.Manager = nullptr;
		return;
	}
	Manager->UpdateStamp(Holder.RegistrationId, Ref.Holder, Owner);
}

// Null when the reference is unregistered, its manager is gone or the manager has no runtime for
// the id. May flush the manager's queue.
TSharedPtr<const FVoxelStampRuntime> FVoxelStampRef::GetRuntime(const FVoxelStampRef& Ref)
{
	const FVoxelStampRefInner& Holder = *Ref.Holder;
	if (!Holder.IsRegistered())
	{
		return nullptr;
	}
	const TSharedPtr<FVoxelStampManager> Manager = Holder.Manager.Pin();
	return Manager ? Manager->GetRuntime(Holder.RegistrationId) : nullptr;
}

TSharedPtr<const FVoxelStampRuntime> FVoxelStamp::GetRuntime() const
{
	const TSharedPtr<FVoxelStampRefInner> Holder = WeakHolder.Pin();
	// A stamp that was replaced in its holder, or copied together with its back-pointer, must not
	// report the runtime of the stamp now held there.
	if (!Holder || Holder->Stamp.Get() != this)
	{
		return nullptr;
	}
	FVoxelStampRef Ref;
	Ref.Holder = Holder.ToSharedRef();
	return FVoxelStampRef::GetRuntime(Ref);
}

FVoxelObjectPtr FVoxelStamp::GetOwner() const
{
	const TSharedPtr<const FVoxelStampRuntime> Runtime = GetRuntime();
	return Runtime ? Runtime->GetComponent() : FVoxelObjectPtr();
}

///////////////////////////////////////////////////////////////////////////////
// Binary form

bool FVoxelStampRef::Serialize(FArchive& Ar)
{
	// The saved form is a reserved int32, an int32 payload size and the payload: structure path,
	// structure object and properties. The size lets a loader step over a stamp whose structure it
	// cannot find. Every path returns true, and failures are reported through the archive's error
	// flag.
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
	Ar.UsingCustomVersion(FVoxelStampRefCustomVersion::GUID);
	// Data from before this version has no such block, so nothing is read and the reference stays
	// as it is.
	if (Ar.CustomVer(FVoxelStampRefCustomVersion::GUID) <= 0)
	{
		return true;
	}

	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		// Archives that only visit references (collectors, dependency gatherers) see the
		// stamp's structure and its objects, without the block framing, which needs a position.
		if (FVoxelStamp* Stamp = GetStamp())
		{
			UObject* StructObject = Stamp->GetStruct();
			Ar << StructObject;
			Stamp->GetStruct()->SerializeItem(Ar, Stamp, nullptr);
		}
		return true;
	}
	if (Ar.IsSaving())
	{
		int32 Reserved = 0;
		Ar << Reserved;
		const int64 SizePosition = Ar.Tell();
		// A placeholder, filled in once the payload is written. With the size at offset 104, the
		// payload starts at 108; if it ends at 308, the code seeks back to 104, writes 200 and
		// returns to 308. An empty reference leaves the zero, which loading takes as no stamp.
		int32 PayloadSize = 0;
		Ar << PayloadSize;
		FVoxelStamp* Stamp = GetStamp();
		if (!Stamp)
		{
			return true;
		}
		const int64 Start = Ar.Tell();
		UScriptStruct* Struct = Stamp->GetStruct();
		FString Path = Struct->GetPathName();
		// Written beside the object so that loading can still look the structure up by path when
		// the object does not resolve.
		Ar << Path;
		UObject* StructObject = Struct;
		Ar << StructObject;
		Struct->SerializeItem(Ar, Stamp, nullptr);
		const int64 End = Ar.Tell();
		// A negative start means the archive has no position to seek back to, and a payload beyond
		// the int32 range cannot be described by the size field.
		if (Start < 0 || End - Start > MAX_int32)
		{
			Ar.SetError();
			return true;
		}
		PayloadSize = int32(End - Start);
		Ar.Seek(SizePosition);
		Ar << PayloadSize;
		Ar.Seek(End);
		return true;
	}

	int32 Reserved = 0;
	Ar << Reserved;
	int32 PayloadSize = 0;
	Ar << PayloadSize;
	if (Ar.IsError())
	{
		return true;
	}
	const int64 Start = Ar.Tell();
	const int64 TotalSize = Ar.TotalSize();
	// A payload of 200 starting at 108 in an archive of 250 bytes would end at 308 and is refused.
	// A negative total means the size is unknown, so only the sign of the payload can be checked.
	if (PayloadSize < 0 || (TotalSize >= 0 && Start + PayloadSize > TotalSize))
	{
		UE_LOG(LogVoxelStampRef, Error, TEXT("Corrupt stamp reference at offset %lld: payload size %d, archive size %lld"), static_cast<long long>(Start), PayloadSize, static_cast<long long>(TotalSize));
		Ar.SetError();
		return true;
	}
	if (PayloadSize == 0)
	{
		// What was saved held no stamp: so does what is loaded, even a typed reference whose
		// default holds one.
		Holder->SetStamp(nullptr);
		return true;
	}
	const int64 End = Start + PayloadSize;

	FString Path;
	Ar << Path;
	UObject* StructObject = nullptr;
	Ar << StructObject;
	if (Ar.IsError())
	{
		return true;
	}
	UScriptStruct* Struct = Cast<UScriptStruct>(StructObject);
	if (!Struct)
	{
		Struct = FindStampStruct(Path);
	}
	if (!IsStampStruct(Struct))
	{
		UE_LOG(LogVoxelStampRef, Warning, TEXT("Stamp structure %s not found: stamp skipped"), *Path);
		// Moving to the end of the payload keeps whatever follows in the archive readable.
		Ar.Seek(End);
		return true;
	}

	// Read into a copy: a payload that fails half-way leaves the reference as it was.
	FVoxelStamp* Current = GetStamp();
	// Starting from the current stamp lets properties the payload does not mention keep their
	// present values.
	const TSharedRef<FVoxelStamp> Loaded = Current && Current->GetStruct() == Struct ? MakeStampCopy(*Struct, *Current) : MakeDefaultStamp(*Struct);
	Struct->SerializeItem(Ar, &*Loaded, nullptr);
	// Reading beyond the payload is an error; reading less is accepted, and the seek below skips
	// the rest.
	if (Ar.IsError() || Ar.Tell() > End)
	{
		Ar.SetError();
		return true;
	}
	Ar.Seek(End);

	if (Current && Current->GetStruct() == Struct)
	{
		// Same structure: the holder keeps its stamp object.
		Struct->CopyScriptStruct(Current, &*Loaded);
		Current->WeakHolder = Holder->WeakSelf;
	}
	else
	{
		Holder->SetStamp(Loaded);
	}
	return true;
}

///////////////////////////////////////////////////////////////////////////////
// Network form

bool FVoxelStampRef::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	// Every path returns true, so the outcome is carried by bOutSuccess alone; starting from false
	// makes each early return a failure. The wire form is one bit for whether there is a stamp,
	// then its structure, then its contents.
	bOutSuccess = false;
	if (!Map || !Map->GetConnection())
	{
		return true;
	}

	uint8 bHasStamp = Ar.IsSaving() && IsValid() ? 1 : 0;
	Ar.SerializeBits(&bHasStamp, 1);
	// Only one bit is transferred, so the rest of the byte is masked off.
	bHasStamp &= 1;
	if (Ar.IsError())
	{
		return true;
	}
	if (!bHasStamp)
	{
		if (Ar.IsLoading())
		{
			// An empty reference from the peer is a valid value and clears the local stamp.
			Holder->SetStamp(nullptr);
		}
		bOutSuccess = true;
		return true;
	}

	UObject* StructObject = Ar.IsSaving() ? GetStamp()->GetStruct() : nullptr;
	if (!Map->SerializeObject(Ar, UScriptStruct::StaticClass(), StructObject) || Ar.IsError())
	{
		return true;
	}
	UScriptStruct* Struct = Cast<UScriptStruct>(StructObject);
	if (!IsStampStruct(Struct))
	{
		// A peer naming anything but a stamp is refused.
		UE_LOG(LogVoxelStampRef, Warning, TEXT("Received stamp structure %s is not a stamp"), StructObject ? *StructObject->GetPathName() : TEXT("None"));
		return true;
	}

	if (Ar.IsSaving())
	{
		FVoxelStamp* Stamp = GetStamp();
		UScriptStruct::ICppStructOps* Ops = Struct->GetCppStructOps();
		// The structure's own network serializer is preferred. The loading side makes the same
		// test, and both ends must choose the same branch to agree on the format.
		if (Ops && Ops->HasNetSerializer())
		{
			bool bSuccess = false;
			Ops->NetSerialize(Ar, Map, bSuccess, Stamp);
			bOutSuccess = bSuccess && !Ar.IsError();
			return true;
		}
		// Object references travel as path strings; false means that a reference not found in
		// memory is not loaded.
		FObjectAndNameAsStringProxyArchive Proxy(Ar, false);
		Struct->SerializeItem(Proxy, Stamp, nullptr);
		bOutSuccess = !Ar.IsError();
		return true;
	}

	FVoxelStamp* Current = GetStamp();
	// Received into a separate stamp, so a failure below leaves the current one untouched.
	const TSharedRef<FVoxelStamp> Received = Current && Current->GetStruct() == Struct ? MakeStampCopy(*Struct, *Current) : MakeDefaultStamp(*Struct);
	UScriptStruct::ICppStructOps* Ops = Struct->GetCppStructOps();
	if (Ops && Ops->HasNetSerializer())
	{
		bool bSuccess = false;
		Ops->NetSerialize(Ar, Map, bSuccess, &*Received);
		if (!bSuccess || Ar.IsError())
		{
			return true;
		}
	}
	else
	{
		FObjectAndNameAsStringProxyArchive Proxy(Ar, false);
		Struct->SerializeItem(Proxy, &*Received, nullptr);
		if (Ar.IsError())
		{
			return true;
		}
	}
	if (Current && Current->GetStruct() == Struct)
	{
		// The stamp object is kept, so pointers to it stay good; as in Serialize, its back-pointer
		// is then set again.
		Struct->CopyScriptStruct(Current, &*Received);
		Current->WeakHolder = Holder->WeakSelf;
	}
	else
	{
		Holder->SetStamp(Received);
	}
	bOutSuccess = true;
	return true;
}

///////////////////////////////////////////////////////////////////////////////
// Comparison and text forms

bool FVoxelStampRef::Identical(const FVoxelStampRef* Other, const uint32 PortFlags) const
{
	if (!Other)
	{
		return false;
	}
	const FVoxelStamp* Stamp = GetStamp();
	const FVoxelStamp* OtherStamp = Other->GetStamp();
	// Two empty references are equal. An empty and a filled one, or two different structures,
	// never are.
	if (!Stamp && !OtherStamp)
	{
		return true;
	}
	if (!Stamp || !OtherStamp || Stamp->GetStruct() != OtherStamp->GetStruct())
	{
		return false;
	}
	return Stamp->GetStruct()->CompareScriptStruct(Stamp, OtherStamp, PortFlags);
}

// Writes (None) for an empty reference, otherwise the structure path, a comma and the properties,
// as in (path,(Name=Value)), the form ImportTextItem reads back.
bool FVoxelStampRef::ExportTextItem(FString& ValueStr, const FVoxelStampRef& DefaultValue, UObject* Parent, const int32 PortFlags, UObject* ExportRootScope) const
{
	const FVoxelStamp* Stamp = GetStamp();
	if (!Stamp)
	{
		ValueStr += TEXT("(None)");
		return true;
	}
	UScriptStruct* Struct = Stamp->GetStruct();
	const FVoxelStamp* DefaultStamp = DefaultValue.GetStamp();
	TSharedPtr<FVoxelStamp> OwnDefault;
	// Properties can only be compared with a default of the same structure, so a fresh one is made
	// otherwise. OwnDefault keeps it alive until the export is done.
	if (!DefaultStamp || DefaultStamp->GetStruct() != Struct)
	{
		OwnDefault = MakeDefaultStamp(*Struct);
		DefaultStamp = OwnDefault.Get();
	}
	ValueStr += TEXT("(");
	ValueStr += Struct->GetPathName();
	ValueStr += TEXT(",");
	Struct->ExportText(ValueStr, Stamp, DefaultStamp, Parent, PortFlags, ExportRootScope);
	ValueStr += TEXT(")");
	return true;
}

// Parses the form written by ExportTextItem. Buffer moves past the closing bracket only on
// success, so after a failure the caller's position is unchanged.
bool FVoxelStampRef::ImportTextItem(const TCHAR*& Buffer, const int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText)
{
	const TSharedPtr<FVoxelStamp> Template = Holder->Stamp;
	// A new holder detaches this reference from others that share the old one: they keep their
	// stamp and registration. The old stamp serves here only as a template.
	Holder = FVoxelStampRefInner::Create();

	const TCHAR* Text = Buffer;
	const auto Fail = [&](const TCHAR* Reason)
	{
		if (ErrorText)
		{
			ErrorText->Logf(TEXT("Invalid stamp reference text: %s"), Reason);
		}
		return false;
	};
	const auto SkipSpaces = [&]
	{
		while (FChar::IsWhitespace(*Text))
		{
			Text++;
		}
	};

	SkipSpaces();
	if (*Text != TEXT('('))
	{
		return Fail(TEXT("expected '('"));
	}
	Text++;
	SkipSpaces();
	if (*Text == TEXT(')'))
	{
		Buffer = Text + 1;
		return true;
	}

	FString Token;
	Text = FPropertyHelpers::ReadToken(Text, Token, true);
	if (!Text)
	{
		return Fail(TEXT("expected a structure path"));
	}
	SkipSpaces();
	// Both (None) and an empty pair of brackets, handled above, give an empty reference.
	if (Token.IsEmpty() || Token.Equals(TEXT("None"), ESearchCase::IgnoreCase))
	{
		if (*Text != TEXT(')'))
		{
			return Fail(TEXT("expected ')'"));
		}
		Buffer = Text + 1;
		return true;
	}
	if (*Text != TEXT(','))
	{
		return Fail(TEXT("expected ','"));
	}
	Text++;

	UScriptStruct* Struct = FindStampStruct(Token);
	if (!Struct)
	{
		return Fail(TEXT("unknown stamp structure"));
	}
	// With the same structure, properties missing from the text keep the old stamp's values; with
	// another, they take the defaults.
	Holder->SetStamp(Template && Template->GetStruct() == Struct ? MakeStampCopy(*Struct, *Template) : MakeDefaultStamp(*Struct));

	Text = Struct->ImportText(Text, GetStamp(), Parent, PortFlags, ErrorText, Struct->GetName());
	if (!Text)
	{
		return Fail(TEXT("bad stamp properties"));
	}
	SkipSpaces();
	if (*Text != TEXT(')'))
	{
		return Fail(TEXT("expected ')'"));
	}
	Buffer = Text + 1;
	return true;
}

// The garbage collector cannot see into a stamp held by a shared pointer, so the structure and the
// objects the stamp refers to are reported here.
void FVoxelStampRef::AddStructReferencedObjects(FReferenceCollector& Collector) const
{
	if (FVoxelStamp* Stamp = GetStamp())
	{
		UObject* Struct = Stamp->GetStruct();
		Collector.AddReferencedObject(Struct);
		FVoxelUtilities::AddStructReferencedObjects(Collector, Stamp->GetStruct(), Stamp);
	}
}

void FVoxelStampRef::GetPreloadDependencies(TArray<UObject*>& OutDependencies) const
{
	if (const FVoxelStamp* Stamp = GetStamp())
	{
		// Serialize creates an instance of the structure while loading, so the structure has to be
		// loaded before the object that holds this reference.
		OutDependencies.Add(Stamp->GetStruct());
	}
}
