#pragma once

#include "CoreTypes.h"
#include "UObject/NameTypes.h"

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
}
