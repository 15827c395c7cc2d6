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
}
