/*
 * Gives each data object a process-wide unique number and looks up a collection's entries by pin.
 */
#include "PCGData.h"
#include <atomic>

namespace
{
	std::atomic<uint64> GPCGNextUID{1};
}

// The atomic increment keeps numbers distinct when data is made on several threads; the first is
// 1.
uint64 UPCGData::MakeUID()
{
	return GPCGNextUID.fetch_add(1);
}

UPCGData::UPCGData()
	: UID(MakeUID())
{
}

TArray<FPCGTaggedData> FPCGDataCollection::GetInputsByPin(const FName Pin) const
{
	return TaggedData.FilterByPredicate([&](const FPCGTaggedData& Data) { return Data.Pin == Pin; });
}

TArray<FPCGTaggedData> FPCGDataCollection::GetSpatialInputsByPin(const FName Pin) const
{
	return TaggedData.FilterByPredicate([&](const FPCGTaggedData& Data) { return Data.Pin == Pin && Cast<UPCGSpatialData>(Data.Data.Get()); });
}

// Null without spatial input, the input itself when there is one, else a new volume whose box
// encloses them all, gaps included.
const UPCGSpatialData* FPCGDataCollection::GetSpatialUnionOfInputsByPin(const FName Pin) const
{
	const TArray<FPCGTaggedData> Inputs = GetSpatialInputsByPin(Pin);
	if (Inputs.Num() == 0)
	{
		return nullptr;
	}
	if (Inputs.Num() == 1)
	{
		return Cast<UPCGSpatialData>(Inputs[0].Data.Get());
	}
	UPCGVolumeData* Union = NewObject<UPCGVolumeData>();
	for (const FPCGTaggedData& Input : Inputs)
	{
		Union->Bounds += Cast<UPCGSpatialData>(Input.Data.Get())->GetBounds();
	}
	return Union;
}
