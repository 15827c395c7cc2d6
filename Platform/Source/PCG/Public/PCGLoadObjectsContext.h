#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "Metadata/PCGAttributePropertySelector.h"
#include "UObject/SoftObjectPath.h"

// What an element that needs objects loaded before it executes keeps: whether it asked, and the
// load it asked for. A synchronous request loads at once; an asynchronous one is done by the next
// call of the element's preparation, which sees WasLoadRequested and goes on.
//
//     if (Context->WasLoadRequested()) { return true; }
//     return Context->RequestResourceLoad(MoveTemp(Paths), !bSynchronousLoad);
//
// Game thread.
class PCG_API IPCGAsyncLoadingContext
{
public:
	virtual ~IPCGAsyncLoadingContext() = default;

	bool WasLoadRequested() const
	{
		return bLoadRequested;
	}
	// True once everything is loaded; false while an asynchronous load runs.
	bool RequestResourceLoad(TArray<FSoftObjectPath> Paths, bool bAsynchronous);

protected:
	bool bLoadRequested = false;
	TArray<FSoftObjectPath> RequestedPaths;
};

// The context of an element that loads the objects an attribute of its input names. It keeps,
// per reference in input order, the path, the index of the input data and the entry within it.
struct PCG_API FPCGLoadObjectsContext : public FPCGContext, public IPCGAsyncLoadingContext
{
	struct FReference
	{
		FSoftObjectPath Path;
		int32 InputIndex = 0;
		int32 EntryIndex = 0;
	};
	TArray<FReference> PathsToObjectsAndDataIndex;

	// Collects the references on InputPin's data that Selector names (strings or soft paths), and
	// ExtraPaths, then requests their load. Empty paths are skipped. True once loaded.
	bool InitializeAndRequestLoad(FName InputPin, const FPCGAttributePropertyInputSelector& Selector, const TArray<FSoftObjectPath>& ExtraPaths, bool bPersistAllData, bool bSilenceErrorOnEmptyObjectPath, bool bSynchronousLoad);
};
