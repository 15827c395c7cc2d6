#pragma once

#include "CoreTypes.h"
#include "UObject/NameTypes.h"

#include <functional>
#include <string_view>

class FArchive;

namespace UE::Serialization
{
	// Moves a name as an FString of its text with the number suffix, the form in which archives
	// without a name table and name properties store names:
	//
	//   UE::Serialization::SerializeNameAsString(Ar, Name);
	//
	// The bytes are exactly those of `FString Text = Name.ToString(); Ar << Text;`, and a load
	// gives FName(*Text), with the same errors for bad data (an empty or corrupt stored string
	// loads as None and sets the archive's error as the string reading does). Names repeat
	// throughout a save, so each thread keeps the stored bytes of the names it moved: a
	// repeated name builds no string and takes no name-table lock. Safe from any thread.
	CORE_API void SerializeNameAsString(FArchive& Ar, FName& Name);

	// Loads a name stored as above when its stored bytes are one narrow text wholly within the
	// data, with no terminator before its end, through the same per-thread cache:
	//
	//   const int64 Start = Ar.Tell();
	//   FName Name;
	//   if (!UE::Serialization::TryLoadNameAsString(Ar, Name)) { /* read the string instead */ }
	//
	// False for anything else (wide text, an empty or long count, a count past the data, an
	// archive without position): the archive is back where it was and no error is set, so the
	// caller reads the string in its own way. Safe from any thread.
	CORE_API bool TryLoadNameAsString(FArchive& Ar, FName& Name);

	// A string as FString stores it (an int32 count of units, negative for wide text, then the
	// units with their terminator), lying whole in an archive's memory:
	//
	//   UE::Serialization::FStoredStringInPlace Stored;
	//   if (UE::Serialization::FindStoredStringInPlace(Ar, Stored) && Stored.IsNarrow())
	//   {
	//       Use(Stored.GetNarrowBytes());
	//       Ar.Seek(Stored.GetEnd());
	//   }
	struct FStoredStringInPlace
	{
		// The first unit, after the count.
		const uint8* Units = nullptr;
		// As stored: negative for wide text, 0 for an empty string.
		int32 SaveNum = 0;
		// Where the count is.
		int64 Start = INDEX_NONE;
		// Bytes of the units, terminator included.
		int64 NumBytes = 0;

		bool IsNarrow() const { return SaveNum > 0; }
		std::string_view GetNarrowBytes() const { return std::string_view(reinterpret_cast<const char*>(Units), SIZE_T(NumBytes)); }
		int64 GetEnd() const { return Start + int64(sizeof(int32)) + NumBytes; }
	};

	// True, with Out filled, when the archive shows its remaining bytes in place and the string
	// stored there is one the string reading takes without error: its units fit the bytes left and
	// the archive's size limit, and its last unit is a terminator. The archive does not move.
	CORE_API bool FindStoredStringInPlace(FArchive& Ar, FStoredStringInPlace& Out);

	// Hashes stored bytes, so that maps keyed by std::string are looked up by string_view.
	struct FStoredBytesHash
	{
		using is_transparent = void;
		SIZE_T operator()(std::string_view Bytes) const
		{
			return std::hash<std::string_view>()(Bytes);
		}
	};
}
