#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Serialization/CustomVersion.h"
#include "UObject/NameTypes.h"
#include "UObject/ObjectVersion.h"

#include <type_traits>

class UObject;
class FField;
class FLinker;
class ITargetPlatform;
struct FObjectPtr;
struct FSoftObjectPath;
struct FSoftObjectPtr;
struct FWeakObjectPtr;
struct FLazyObjectPtr;

// Base of every binary archive: one class for reading and writing, the direction given by
// IsLoading/IsSaving, so a type needs a single serialize function for both. Data is always
// little-endian. Failures never throw or abort: they set the error flag, loads of failed data
// yield zeroes, and callers test IsError once at the end.
//
// A proxy archive shares the flags, error state and custom versions of the archive it wraps,
// so setting the error on either is seen by both.
class FArchive
{
public:
	FArchive();
	FArchive(const FArchive& Other);
	FArchive& operator=(const FArchive& Other);
	virtual ~FArchive();

	// Moves Length bytes between V and the archive, in the archive's direction.
	virtual void Serialize(void* V, int64 Length)
	{
	}

	// The low LengthBits bits of V, whole bytes first; loading clears the unused high bits.
	virtual void SerializeBits(void* V, int64 LengthBits);
	// Stores Value as a uint32. Loading a value not below Max sets the error flag and gives 0.
	virtual void SerializeInt(uint32& Value, uint32 Max);
	// Seven bits per byte, low bits first, high bit set while more bytes follow.
	virtual void SerializeIntPacked(uint32& Value);

	// Position and size in bytes, INDEX_NONE when the archive cannot tell.
	virtual int64 Tell()
	{
		return INDEX_NONE;
	}

	virtual int64 TotalSize()
	{
		return INDEX_NONE;
	}

	virtual bool AtEnd();

	virtual void Seek(int64 InPos)
	{
	}

	// While loading from bytes that lie in memory as they are read: the bytes from the position
	// to the end of the data, OutNum of them, so a small read can look at them in place and
	// Seek past what it takes. Null (OutNum 0) for any other archive and for one in error.
	// Memory readers answer, and proxies that pass every read through unchanged.
	virtual const uint8* GetRemainingBytesInPlace(int64& OutNum)
	{
		OutNum = 0;
		return nullptr;
	}

	// While saving into memory: the Num bytes already written at Position, to be overwritten
	// in place (a size filled in once what it measures is written) instead of seeking back and
	// forth. Null for any other archive, for one in error and for bytes not all written yet.
	// Memory writers answer, and proxies that pass every write through unchanged.
	virtual uint8* GetSavedBytesInPlace(int64 Position, int64 Num)
	{
		return nullptr;
	}

	// The archive that every byte moved through this one reaches unchanged, at the same
	// position: this archive itself, or, for a proxy that passes bytes straight through, the
	// archive beneath it. A loop that moves many small runs of bytes (tags, counts, sizes)
	// asks once and moves them there directly; values that may hold names or object
	// references still go through this archive.
	virtual FArchive& GetBytesArchive()
	{
		return *this;
	}

	virtual void Flush()
	{
	}

	// False when the archive is in error.
	virtual bool Close()
	{
		return !IsError();
	}

	virtual FString GetArchiveName() const;

	virtual FLinker* GetLinker()
	{
		return nullptr;
	}

	// Memory accounting for archives that count memory; others ignore it.
	virtual void CountBytes(SIZE_T InNum, SIZE_T InMax)
	{
	}

	// A name travels as its text with the number suffix (FString form below), so the loaded
	// name has the same base and number.
	virtual FArchive& operator<<(FName& Value);

	// Object references need the object model: archives that support them override these, and
	// the defaults use FArchiveObjectHooks when the object model has installed them. Without
	// either they set the error flag, and loading yields a null reference. Types of the object
	// model get no free operator<< of their own: it would be ambiguous with these.
	virtual FArchive& operator<<(UObject*& Value);
	virtual FArchive& operator<<(FField*& Value);
	virtual FArchive& operator<<(FObjectPtr& Value);
	virtual FArchive& operator<<(FSoftObjectPath& Value);
	virtual FArchive& operator<<(FSoftObjectPtr& Value);
	virtual FArchive& operator<<(FWeakObjectPtr& Value);
	virtual FArchive& operator<<(FLazyObjectPtr& Value);

	// Custom versions. Saving: UsingCustomVersion records the registered latest version and
	// CustomVer returns it. Loading: CustomVer returns the version set on the archive (from
	// SetCustomVersions, typically read from a package header); an archive that was given
	// none reads with the versions this build writes. Unknown keys give -1.
	virtual void UsingCustomVersion(const FGuid& Key);
	int32 CustomVer(const FGuid& Key) const;
	void SetCustomVersion(const FGuid& Key, int32 Version, FName FriendlyName);
	const FCustomVersionContainer& GetCustomVersions() const;
	void SetCustomVersions(const FCustomVersionContainer& NewVersions);
	void ResetCustomVersions();

	// The object version: the latest unless set (a loader of old data sets the stored one).
	FPackageFileVersion UEVer() const { return State->UEVersion; }
	void SetUEVer(const FPackageFileVersion Version) { State->UEVersion = Version; }

	// Writes (or reads) the value's bytes as they are in memory, which is little-endian here.
	void ByteOrderSerialize(void* V, int32 Length)
	{
		Serialize(V, Length);
	}

	template <typename T>
	void ByteOrderSerialize(T& Value)
	{
		static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "ByteOrderSerialize takes plain values");
		Serialize(&Value, sizeof(T));
	}

	// Bytes still readable from the current position, or INDEX_NONE when unknown. Loaders use
	// it to reject counts that cannot be right before allocating for them.
	int64 GetRemainingBytes();

	bool IsLoading() const { return State->bIsLoading; }
	bool IsSaving() const { return State->bIsSaving; }
	bool IsTransacting() const { return State->bIsTransacting; }
	bool IsPersistent() const { return State->bIsPersistent; }
	bool IsError() const { return State->bIsError; }
	bool GetError() const { return State->bIsError; }
	bool IsCriticalError() const { return State->bIsCriticalError; }
	bool IsObjectReferenceCollector() const { return State->bIsObjectReferenceCollector; }
	bool IsModifyingWeakAndStrongReferences() const { return State->bIsModifyingWeakAndStrongReferences; }
	bool IsCountingMemory() const { return State->bIsCountingMemory; }
	bool WantBinaryPropertySerialization() const { return State->bWantBinaryPropertySerialization; }
	bool UseUnversionedPropertySerialization() const { return State->bUseUnversionedPropertySerialization; }
	bool ShouldSkipBulkData() const { return State->bShouldSkipBulkData; }
	bool IsForcingUnicode() const { return State->bForceUnicode; }
	bool IsNetArchive() const { return State->bIsNetArchive; }
	bool IsSaveGame() const { return State->bIsSaveGame; }
	bool IsFilterEditorOnly() const { return State->bIsFilterEditorOnly; }
	bool IsIgnoringArchetypeRef() const { return State->bIgnoreArchetypeRef; }
	bool IsIgnoringClassRef() const { return State->bIgnoreClassRef; }
	bool IsIgnoringOuterRef() const { return State->bIgnoreOuterRef; }
	bool DoDelta() const { return !State->bNoDelta; }
	bool IsLoadingFromCookedPackage() const { return State->bIsLoadingFromCookedPackage; }
	uint32 GetPortFlags() const { return State->PortFlags; }
	bool HasAnyPortFlags(uint32 Flags) const { return (State->PortFlags & Flags) != 0; }
	bool HasAllPortFlags(uint32 Flags) const { return (State->PortFlags & Flags) == Flags; }
	int64 GetMaxSerializeSize() const { return State->MaxSerializeSize; }

	// Always false: every supported platform is little-endian, and so is the data.
	bool IsByteSwapping() const { return false; }
	bool IsTextFormat() const { return false; }
	// The platform a cooking save writes for: null for every other archive, so IsCooking is
	// true only while saving with a target set.
	const ITargetPlatform* CookingTarget() const { return State->CookingTargetPlatform; }
	bool IsCooking() const { return IsSaving() && State->CookingTargetPlatform != nullptr; }
	void SetCookingTarget(const ITargetPlatform* Platform) { State->CookingTargetPlatform = Platform; }

	void SetIsLoading(bool bValue);
	void SetIsSaving(bool bValue);
	void SetIsTransacting(bool bValue) { State->bIsTransacting = bValue; }
	void SetIsPersistent(bool bValue) { State->bIsPersistent = bValue; }
	void SetIsObjectReferenceCollector(bool bValue) { State->bIsObjectReferenceCollector = bValue; }
	void SetIsModifyingWeakAndStrongReferences(bool bValue) { State->bIsModifyingWeakAndStrongReferences = bValue; }
	void SetIsCountingMemory(bool bValue) { State->bIsCountingMemory = bValue; }
	void SetWantBinaryPropertySerialization(bool bValue) { State->bWantBinaryPropertySerialization = bValue; }
	void SetUseUnversionedPropertySerialization(bool bValue) { State->bUseUnversionedPropertySerialization = bValue; }
	void SetShouldSkipBulkData(bool bValue) { State->bShouldSkipBulkData = bValue; }
	void SetForceUnicode(bool bValue) { State->bForceUnicode = bValue; }
	void SetIsNetArchive(bool bValue) { State->bIsNetArchive = bValue; }
	void SetIsSaveGame(bool bValue) { State->bIsSaveGame = bValue; }
	void SetFilterEditorOnly(bool bValue) { State->bIsFilterEditorOnly = bValue; }
	void SetIgnoreArchetypeRef(bool bValue) { State->bIgnoreArchetypeRef = bValue; }
	void SetIgnoreClassRef(bool bValue) { State->bIgnoreClassRef = bValue; }
	void SetIgnoreOuterRef(bool bValue) { State->bIgnoreOuterRef = bValue; }
	void SetNoDelta(bool bValue) { State->bNoDelta = bValue; }
	void SetIsLoadingFromCookedPackage(bool bValue) { State->bIsLoadingFromCookedPackage = bValue; }
	void SetPortFlags(uint32 Flags) { State->PortFlags = Flags; }
	// Loads refuse strings and arrays above this many bytes; 0 means no limit.
	void SetMaxSerializeSize(int64 Bytes) { State->MaxSerializeSize = Bytes; }

	void SetError() { State->bIsError = true; }
	// An error that leaves the stream unusable (for instance an impossible length).
	void SetCriticalError()
	{
		State->bIsError = true;
		State->bIsCriticalError = true;
	}
	void ClearError()
	{
		State->bIsError = false;
		State->bIsCriticalError = false;
	}

	friend FArchive& operator<<(FArchive& Ar, uint8& Value) { Ar.Serialize(&Value, 1); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, int8& Value) { Ar.Serialize(&Value, 1); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, ANSICHAR& Value) { Ar.Serialize(&Value, 1); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, WIDECHAR& Value) { Ar.ByteOrderSerialize(Value); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, uint16& Value) { Ar.ByteOrderSerialize(Value); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, int16& Value) { Ar.ByteOrderSerialize(Value); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, uint32& Value) { Ar.ByteOrderSerialize(Value); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, int32& Value) { Ar.ByteOrderSerialize(Value); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, uint64& Value) { Ar.ByteOrderSerialize(Value); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, int64& Value) { Ar.ByteOrderSerialize(Value); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, float& Value) { Ar.ByteOrderSerialize(Value); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, double& Value) { Ar.ByteOrderSerialize(Value); return Ar; }

	// Stored as a uint32 0 or 1; any other stored value is an error and loads as false.
	friend FArchive& operator<<(FArchive& Ar, bool& Value)
	{
		uint32 Stored = Value ? 1u : 0u;
		Ar.Serialize(&Stored, sizeof(Stored));
		if (Stored > 1)
		{
			Ar.SetError();
			Stored = 0;
		}
		Value = Stored != 0;
		return Ar;
	}

	// Enumerations are stored as their underlying integer.
	template <typename EnumType>
		requires std::is_enum_v<EnumType>
	friend FArchive& operator<<(FArchive& Ar, EnumType& Value)
	{
		std::underlying_type_t<EnumType> Raw = static_cast<std::underlying_type_t<EnumType>>(Value);
		Ar.ByteOrderSerialize(Raw);
		Value = static_cast<EnumType>(Raw);
		return Ar;
	}

protected:
	// For proxies: from now on this archive reads and writes Other's flags, error state and
	// custom versions.
	void ShareStateWith(FArchive& Other)
	{
		State = Other.State;
	}

private:
	struct FState
	{
		bool bIsLoading = false;
		bool bIsSaving = false;
		bool bIsTransacting = false;
		bool bIsPersistent = false;
		bool bIsError = false;
		bool bIsCriticalError = false;
		bool bIsObjectReferenceCollector = false;
		bool bIsModifyingWeakAndStrongReferences = false;
		bool bIsCountingMemory = false;
		bool bWantBinaryPropertySerialization = false;
		bool bUseUnversionedPropertySerialization = false;
		bool bShouldSkipBulkData = false;
		bool bForceUnicode = false;
		bool bIsNetArchive = false;
		bool bIsSaveGame = false;
		bool bIsFilterEditorOnly = false;
		bool bIgnoreArchetypeRef = false;
		bool bIgnoreClassRef = false;
		bool bIgnoreOuterRef = false;
		bool bNoDelta = false;
		bool bIsLoadingFromCookedPackage = false;
		uint32 PortFlags = 0;
		int64 MaxSerializeSize = 0;
		const ITargetPlatform* CookingTargetPlatform = nullptr;
		FPackageFileVersion UEVersion;
		// Until first asked for, the versions follow the direction: a loader that was given
		// none reads with the current versions, a saver starts with none.
		bool bCustomVersionsAreReset = true;
		FCustomVersionContainer CustomVersions;
	};

	FState& GetMutableCustomVersionState() const;

	FState OwnState;
	FState* State;
};

// The engine's string form: int32 SaveNum, 0 for an empty string; SaveNum > 0: SaveNum bytes
// of 7-bit characters including a terminating 0; SaveNum < 0: -SaveNum UTF-16LE code units
// including a terminating 0. Loading checks the length against the bytes left and the
// terminator, and on nonsense sets the error flag and yields an empty string.
FArchive& operator<<(FArchive& Ar, FString& Value);

// Loads and saves a reference to any object class through the archive's virtual hook.
template <typename ObjectType>
	requires std::is_convertible_v<ObjectType*, UObject*> && (!std::is_same_v<std::remove_cv_t<ObjectType>, UObject>)
FArchive& operator<<(FArchive& Ar, ObjectType*& Object)
{
	UObject* Base = Object;
	Ar << Base;
	Object = static_cast<ObjectType*>(Base);
	return Ar;
}

#include "Serialization/ContainerArchiveOperators.h"
#include "Serialization/MathArchiveOperators.h"
