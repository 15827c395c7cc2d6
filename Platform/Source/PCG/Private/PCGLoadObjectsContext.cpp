/*
 * Collects object paths from input attributes and loads them, in the same call or in a later one.
 * The first call fixes the list of paths; repeated calls only carry the loading through, and true
 * means that every path has been tried.
 */
#include "PCGLoadObjectsContext.h"
#include "Metadata/Accessors/PCGAttributeAccessor.h"

bool IPCGAsyncLoadingContext::RequestResourceLoad(TArray<FSoftObjectPath> Paths, const bool bAsynchronous)
{
	if (!bLoadRequested)
	{
		bLoadRequested = true;
		RequestedPaths = MoveTemp(Paths);
		// An asynchronous request ends here even with no paths; the next call does the loading,
		// and blocks while it does.
		if (bAsynchronous)
		{
			return false;
		}
	}
	for (const FSoftObjectPath& Path : RequestedPaths)
	{
		// Objects already in memory are not loaded again.
		if (!Path.ResolveObject())
		{
			(void)Path.TryLoad();
		}
	}
	return true;
}

bool FPCGLoadObjectsContext::InitializeAndRequestLoad(const FName InputPin, const FPCGAttributePropertyInputSelector& Selector, const TArray<FSoftObjectPath>& ExtraPaths, const bool bPersistAllData, const bool bSilenceErrorOnEmptyObjectPath, const bool bSynchronousLoad)
{
	// Gathering the paths twice would duplicate the records, so a repeated call passes an empty
	// list, which RequestResourceLoad ignores.
	if (WasLoadRequested())
	{
		return RequestResourceLoad({}, !bSynchronousLoad);
	}
	// Extra paths are loaded too but get no record in PathsToObjectsAndDataIndex.
	TArray<FSoftObjectPath> Paths = ExtraPaths;
	const TArray<FPCGTaggedData> Inputs = InputData.GetInputsByPin(InputPin);
	for (int32 InputIndex = 0; InputIndex < Inputs.Num(); InputIndex++)
	{
		const UPCGData* Data = Inputs[InputIndex].Data.Get();
		const FPCGAttributePropertyInputSelector Fixed = Selector.CopyAndFixLast(Data);
		const TUniquePtr<const IPCGAttributeAccessor> Accessor = PCGAttributeAccessorHelpers::CreateConstAccessor(Data, Fixed);
		const TUniquePtr<const IPCGAttributeAccessorKeys> Keys = PCGAttributeAccessorHelpers::CreateConstKeys(Data, Fixed);
		if (!Accessor || !Keys)
		{
			continue;
		}
		for (int32 EntryIndex = 0; EntryIndex < Keys->GetNum(); EntryIndex++)
		{
			FSoftObjectPath Path;
			if (!Accessor->Get<FSoftObjectPath>(Path, EntryIndex, *Keys, EPCGAttributeAccessorFlags::AllowBroadcastAndConstructible) || Path.IsNull())
			{
				continue;
			}
			// InputIndex counts the entries on InputPin, not the whole collection. Repeated paths
			// keep a record each: A, empty, A in input 1 gives (A, 1, 0) and (A, 1, 2).
			PathsToObjectsAndDataIndex.Add({Path, InputIndex, EntryIndex});
			Paths.Add(Path);
		}
	}
	return RequestResourceLoad(MoveTemp(Paths), !bSynchronousLoad);
}
