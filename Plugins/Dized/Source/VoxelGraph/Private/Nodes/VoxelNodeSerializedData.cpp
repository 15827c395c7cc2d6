#include "Nodes/VoxelNodeSerializedData.h"
#include "Utilities/VoxelHashUtilities.h"

namespace
{
	// Maps of equal counts hold the same entries. Saved forms of like nodes are written in pin
	// order, so their entries usually line up: they are compared side by side while the keys
	// do, and only the rest is looked up (a key of that rest is in no lined-up pair, keys being
	// unique, so finding each in Other proves the two hold the same).
	template <typename MapType, typename EqualsType>
	bool HoldTheSameEntries(const MapType& Map, const MapType& Other, EqualsType&& Equals)
	{
		typename MapType::TConstIterator It = Map.CreateConstIterator();
		for (typename MapType::TConstIterator OtherIt = Other.CreateConstIterator(); It && It.Key() == OtherIt.Key(); ++It, ++OtherIt)
		{
			if (!Equals(It.Value(), OtherIt.Value()))
			{
				return false;
			}
		}
		for (; It; ++It)
		{
			const auto* OtherValue = Other.Find(It.Key());
			if (!OtherValue || !Equals(It.Value(), *OtherValue))
			{
				return false;
			}
		}
		return true;
	}
}

bool FVoxelNodeSerializedData::Identical(const FVoxelNodeSerializedData* Other, uint32 PortFlags) const
{
	if (!Other)
	{
		return !bIsValid && NameToPinType.Num() == 0 && VariadicPinNameToSerializedData.Num() == 0;
	}
	if (bIsValid != Other->bIsValid ||
		NameToPinType.Num() != Other->NameToPinType.Num() ||
		VariadicPinNameToSerializedData.Num() != Other->VariadicPinNameToSerializedData.Num())
	{
		return false;
	}
	return
		HoldTheSameEntries(NameToPinType, Other->NameToPinType,
			[](const FVoxelPinType& Type, const FVoxelPinType& OtherType) { return Type == OtherType; }) &&
		HoldTheSameEntries(VariadicPinNameToSerializedData, Other->VariadicPinNameToSerializedData,
			[](const FVoxelNodeVariadicPinSerializedData& Data, const FVoxelNodeVariadicPinSerializedData& OtherData) { return Data.PinNames == OtherData.PinNames; });
}

uint32 GetTypeHash(const FVoxelNodeSerializedData& Data)
{
	return FVoxelUtilities::MurmurHashMulti({uint32(Data.NameToPinType.Num()), uint32(Data.VariadicPinNameToSerializedData.Num())});
}

uint32 GetTypeHash(const FVoxelNodeExposedPinValue& Value)
{
	const uint64 NameBits = uint64(Value.Name.GetComparisonIndex().ToUnstableInt()) | (uint64(uint32(Value.Name.GetNumber())) << 32);
	return uint32(FVoxelUtilities::MurmurHash64(NameBits ^ FVoxelUtilities::HashSeed));
}
