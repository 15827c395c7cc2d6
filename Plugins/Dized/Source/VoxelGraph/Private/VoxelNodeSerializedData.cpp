#include "VoxelNodeSerializedData.h"
#include "VoxelMinimal/Utilities/VoxelHashUtilities.h"

uint32 GetTypeHash(const FVoxelNodeSerializedData& Data)
{
	return FVoxelUtilities::MurmurHashMulti({uint32(Data.NameToPinType.Num()), uint32(Data.VariadicPinNameToSerializedData.Num())});
}

uint32 GetTypeHash(const FVoxelNodeExposedPinValue& Value)
{
	const uint64 NameBits = uint64(Value.Name.GetComparisonIndex().ToUnstableInt()) | (uint64(uint32(Value.Name.GetNumber())) << 32);
	return uint32(FVoxelUtilities::MurmurHash64(NameBits ^ 0xecaa0261ull));
}
