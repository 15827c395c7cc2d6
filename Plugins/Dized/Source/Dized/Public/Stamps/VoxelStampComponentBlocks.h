#pragma once

#include "CoreMinimal.h"

class FArchive;
class UObject;

// The blocks the stamp components write after their properties. Both are read from saves, so
// they are outside input: a truncated block or a size past the end sets the archive's error and
// nothing is allocated beyond the input.
//
//     FVoxelStampComponentBlocks::SerializeInstancedBlock(Ar, this);   // in Serialize
namespace FVoxelStampComponentBlocks
{
	// Data of a stamp component saved at "RedizEziderVer" 2 or less ends in a block nothing reads
	// any more, whose int32 version says what follows: an engine bulk-data block (0 or less) or a
	// sized block (above 2), skipped either way. Versions 1 and 2 have no known layout, so the
	// rest of the stream cannot be found: an archive error.
	void SkipLegacyStampBlock(FArchive& Ar, UObject* Owner);

	// An instanced stamp component's block: an int32 version (1 when saving), then for versions
	// above 0 an empty sized block, for older ones an engine bulk-data block that is dropped.
	void SerializeInstancedBlock(FArchive& Ar, UObject* Owner);
}
