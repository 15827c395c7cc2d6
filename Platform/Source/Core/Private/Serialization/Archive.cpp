/*
 * Supplies the default behaviour that concrete archives build on. Loading and saving flags and
 * custom versions are reached through the State pointer, which starts at the archive's own
 * OwnState, so the code here must go through State and not OwnState. The integer and bit helpers
 * reduce their work to Serialize, while the end and remaining-size queries rest on Tell and
 * TotalSize. Names are stored as strings by default, and object references go to whichever hooks
 * are installed in FArchiveObjectHooks. Custom versions are filled in lazily, on the first access
 * after a reset.
 */
#include "Serialization/Archive.h"
#include "Serialization/NameAsString.h"

#include "Serialization/ArchiveObjectHooks.h"
#include "Serialization/SerializationLog.h"

#include <type_traits>

DEFINE_LOG_CATEGORY(LogSerialization);

FArchive::FArchive()
	: State(&OwnState)
{
}

// Copies the values the other archive is using, then points State at this archive's own storage. A
// memberwise copy would leave State pointing into Other.
FArchive::FArchive(const FArchive& Other)
	: OwnState(*Other.State)
	, State(&OwnState)
{
}

// Writes through State and leaves the pointer alone, so an archive whose state is shared changes
// it for everyone sharing it.
FArchive& FArchive::operator=(const FArchive& Other)
{
	if (this != &Other)
	{
		*State = *Other.State;
	}
	return *this;
}

FArchive::~FArchive() = default;

void FArchive::SerializeBits(void* V, int64 LengthBits)
{
	if (LengthBits <= 0)
	{
		return;
	}
	Serialize(V, (LengthBits + 7) / 8);
	if (IsLoading() && (LengthBits % 8) != 0)
	{
		// Clears the unused high bits of the last byte so loaded data compares cleanly. For 13
		// bits, two bytes are read and byte 1 is masked with 0x1F, keeping its low five bits.
		static_cast<uint8*>(V)[LengthBits / 8] &= uint8((1u << (LengthBits % 8)) - 1);
	}
}

void FArchive::SerializeInt(uint32& Value, uint32 Max)
{
	ByteOrderSerialize(Value);
	// Max is exclusive and zero means no limit: with Max 10, a loaded 9 passes, while 10 sets the
	// error and becomes 0. Writing does not check the range.
	if (IsLoading() && Max > 0 && Value >= Max)
	{
		SetError();
		Value = 0;
	}
}

void FArchive::SerializeIntPacked(uint32& Value)
{
	// Each byte carries seven bits of the value above a low "more follows" bit.
	if (IsLoading())
	{
		Value = 0;
		for (int32 Index = 0; Index < 5; ++Index)
		{
			uint8 Byte = 0;
			Serialize(&Byte, 1);
			Value |= uint32(Byte >> 1) << (7 * Index);
			if ((Byte & 1) == 0)
			{
				return;
			}
		}
		// A uint32 never needs a sixth byte.
		SetError();
		Value = 0;
		return;
	}

	uint8 Bytes[5];
	int32 Count = 0;
	uint32 Remaining = Value;
	// Runs at least once, so zero is stored as a single zero byte. For 300 the low seven bits are
	// 44, giving 44 * 2 + 1 = 89, and the remaining 2 gives 4; loading rebuilds 44 + (2 << 7) =
	// 300.
	do
	{
		uint8 Byte = uint8((Remaining & 0x7F) << 1);
		Remaining >>= 7;
		if (Remaining > 0)
		{
			Byte |= 1;
		}
		Bytes[Count++] = Byte;
	}
	while (Remaining > 0);
	Serialize(Bytes, Count);
}

bool FArchive::AtEnd()
{
	const int64 Position = Tell();
	return Position != INDEX_NONE && Position >= TotalSize();
}

FString FArchive::GetArchiveName() const
{
	return FString(TEXT("FArchive"));
}

// INDEX_NONE means the archive cannot tell, which callers must keep apart from 0, the answer at or
// past the end. String loading picks its reading strategy by this sign.
int64 FArchive::GetRemainingBytes()
{
	const int64 Position = Tell();
	const int64 Size = TotalSize();
	if (Position < 0 || Size < 0)
	{
		return INDEX_NONE;
	}
	return Size > Position ? Size - Position : 0;
}

// Loading and saving are never switched on together: enabling one clears the other. Disabling one
// leaves the other alone, so both may be off.
void FArchive::SetIsLoading(bool bValue)
{
	State->bIsLoading = bValue;
	if (bValue)
	{
		State->bIsSaving = false;
	}
}

void FArchive::SetIsSaving(bool bValue)
{
	State->bIsSaving = bValue;
	if (bValue)
	{
		State->bIsLoading = false;
	}
}

FArchive& FArchive::operator<<(FName& Value)
{
	UE::Serialization::SerializeNameAsString(*this, Value);
	return *this;
}

FArchiveObjectHooks& FArchiveObjectHooks::Get()
{
	static FArchiveObjectHooks Hooks;
	return Hooks;
}

namespace
{
	// Runs the object model's hook when installed, else reports that the archive cannot store
	// this kind of reference.
	template <typename ValueType>
	FArchive& SerializeReference(FArchive& Ar, ValueType& Value, void (*Hook)(FArchive&, ValueType&), const TCHAR* What)
	{
		if (Hook)
		{
			Hook(Ar, Value);
			return Ar;
		}
		UE_LOG(LogSerialization, Error, TEXT("%s: archive cannot serialize %s references"), *Ar.GetArchiveName(), What);
		Ar.SetError();
		// Only raw pointers are cleared on a failed load, so the caller is not left with a stale
		// address. Wrapper types keep the value they had.
		if constexpr (std::is_pointer_v<ValueType>)
		{
			if (Ar.IsLoading())
			{
				Value = nullptr;
			}
		}
		return Ar;
	}
}

FArchive& FArchive::operator<<(UObject*& Value)
{
	return SerializeReference(*this, Value, FArchiveObjectHooks::Get().SerializeObject, TEXT("object"));
}

FArchive& FArchive::operator<<(FField*& Value)
{
	return SerializeReference(*this, Value, FArchiveObjectHooks::Get().SerializeField, TEXT("field"));
}

FArchive& FArchive::operator<<(FObjectPtr& Value)
{
	return SerializeReference(*this, Value, FArchiveObjectHooks::Get().SerializeObjectPtr, TEXT("object pointer"));
}

FArchive& FArchive::operator<<(FSoftObjectPath& Value)
{
	return SerializeReference(*this, Value, FArchiveObjectHooks::Get().SerializeSoftObjectPath, TEXT("soft object path"));
}

FArchive& FArchive::operator<<(FSoftObjectPtr& Value)
{
	return SerializeReference(*this, Value, FArchiveObjectHooks::Get().SerializeSoftObjectPtr, TEXT("soft object pointer"));
}

FArchive& FArchive::operator<<(FWeakObjectPtr& Value)
{
	return SerializeReference(*this, Value, FArchiveObjectHooks::Get().SerializeWeakObjectPtr, TEXT("weak object pointer"));
}

FArchive& FArchive::operator<<(FLazyObjectPtr& Value)
{
	return SerializeReference(*this, Value, FArchiveObjectHooks::Get().SerializeLazyObjectPtr, TEXT("lazy object pointer"));
}

// Callable from const getters because it changes what State points at, not the archive itself.
// After a reset, a loader starts from all registered versions and any other archive from an empty
// set that UsingCustomVersion fills. The loading flag must therefore be set before the first
// version access.
FArchive::FState& FArchive::GetMutableCustomVersionState() const
{
	if (State->bCustomVersionsAreReset)
	{
		State->bCustomVersionsAreReset = false;
		State->CustomVersions = IsLoading() ? FCurrentCustomVersions::GetAll() : FCustomVersionContainer();
	}
	return *State;
}

void FArchive::UsingCustomVersion(const FGuid& Key)
{
	// A loader keeps the versions the data was written with.
	if (IsLoading())
	{
		return;
	}
	if (!GetMutableCustomVersionState().CustomVersions.SetVersionUsingRegistry(Key))
	{
		UE_LOG(LogSerialization, Error, TEXT("%s: custom version %s is used but was never registered"),
			*GetArchiveName(), *Key.ToString());
	}
}

int32 FArchive::CustomVer(const FGuid& Key) const
{
	const FCustomVersion* Version = GetCustomVersions().GetVersion(Key);
	return Version ? Version->Version : -1;
}

void FArchive::SetCustomVersion(const FGuid& Key, int32 Version, FName FriendlyName)
{
	GetMutableCustomVersionState().CustomVersions.SetVersion(Key, Version, FriendlyName);
}

const FCustomVersionContainer& FArchive::GetCustomVersions() const
{
	return GetMutableCustomVersionState().CustomVersions;
}

void FArchive::SetCustomVersions(const FCustomVersionContainer& NewVersions)
{
	State->CustomVersions = NewVersions;
	// Without this, the next access would replace the versions just set with the defaults.
	State->bCustomVersionsAreReset = false;
}

void FArchive::ResetCustomVersions()
{
	State->bCustomVersionsAreReset = true;
}
