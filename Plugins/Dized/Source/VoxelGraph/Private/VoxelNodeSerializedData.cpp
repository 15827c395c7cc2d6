/*
 * Compares the serialized pin data of nodes and hashes it for use as a key.
 */
#include "VoxelNodeSerializedData.h"
#include "VoxelMinimal/Utilities/VoxelHashUtilities.h"

bool FVoxelNodeSerializedData::Identical(const FVoxelNodeSerializedData* Other, uint32 PortFlags) const
{
	if (!Other)
	{
		// No other data counts as equal to data that is invalid and empty.
		return !bIsValid && NameToPinType.Num() == 0 && VariadicPinNameToSerializedData.Num() == 0;
	}
	if (bIsValid != Other->bIsValid ||
		NameToPinType.Num() != Other->NameToPinType.Num() ||
		VariadicPinNameToSerializedData.Num() != Other->VariadicPinNameToSerializedData.Num())
	{
		return false;
	}
	// The counts already match, so looking up this side's keys in the other is enough to prove
	// both hold the same ones.
	for (const auto& It : NameToPinType)
	{
		const FVoxelPinType* OtherType = Other->NameToPinType.Find(It.Key);
		if (!OtherType || !(*OtherType == It.Value))
		{
			return false;
		}
	}
	for (const auto& It : VariadicPinNameToSerializedData)
	{
		const FVoxelNodeVariadicPinSerializedData* OtherData = Other->VariadicPinNameToSerializedData.Find(It.Key);
		if (!OtherData || OtherData->PinNames != It.Value.PinNames)
		{
			return false;
		}
	}
	return true;
}

uint32 GetTypeHash(const FVoxelNodeSerializedData& Data)
{
	// Equal data has equal counts and so equal hashes. Data that differs only in names or types
	// collides, and the comparison has to tell it apart.
	return FVoxelUtilities::MurmurHashMulti({uint32(Data.NameToPinType.Num()), uint32(Data.VariadicPinNameToSerializedData.Num())});
}

uint32 GetTypeHash(const FVoxelNodeExposedPinValue& Value)
{
	// Index 5 with number 2 packs to 0x200000005. The index can change between runs, so the hash
	// must not be saved.
	const uint64 NameBits = uint64(Value.Name.GetComparisonIndex().ToUnstableInt()) | (uint64(uint32(Value.Name.GetNumber())) << 32);
	return uint32(FVoxelUtilities::MurmurHash64(NameBits ^ 0xecaa0261ull));
}
