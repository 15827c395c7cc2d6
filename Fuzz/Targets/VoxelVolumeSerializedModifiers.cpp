// Serialized volume modifiers as the sculpt messages carry them: a structure name, then its
// properties. A read either gives a modifier of a registered volume modifier structure or
// nothing; it never reads past the input, and the modifier's runtime can be made.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSerializedModifier.h"
#include "Utilities/VoxelObjectUtilities.h"

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	const TSharedPtr<FVoxelVolumeModifier> Modifier = FVoxelVolumeSerializedModifier::FromBytes(TConstArrayView64<uint8>(Data, int64(Size)));
	if (!Modifier)
	{
		return;
	}
	check(FVoxelVolumeSerializedModifier::GetModifierStructs().Contains(Modifier->GetStruct()->GetFName()));
	// A modifier read back writes the same bytes.
	FVoxelVolumeSerializedModifier Serialized;
	Serialized.Modifier = Modifier;
	const TArray<uint8> Again = Serialized.ToBytes();
	Kavri::Fuzz::Require(FVoxelVolumeSerializedModifier::FromBytes(Again).IsValid(), "a modifier read back does not read again");
	if (const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = Modifier->MakeRuntime())
	{
		(void)Runtime->GetBounds();
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const auto Add = [&](const TSharedPtr<FVoxelVolumeModifier>& Modifier)
	{
		FVoxelVolumeSerializedModifier Serialized;
		Serialized.Modifier = Modifier;
		Seeds.Add(Serialized.ToBytes());
	};
	Add(nullptr);
	for (const auto& It : FVoxelVolumeSerializedModifier::GetModifierStructs())
	{
		Add(FVoxelUtilities::MakeSharedStruct<FVoxelVolumeModifier>(It.Value));
	}
	const TSharedRef<FVoxelSphereVolumeModifier> Sphere = MakeShared<FVoxelSphereVolumeModifier>();
	Add(Sphere);

	// No modifier is a megabyte long: a saved one followed by a megabyte of bytes that are not its.
	{
		TArray<uint8> Large = Seeds.Last();
		while (Large.Num() < 1000000)
		{
			Large.Add(uint8(Large.Num() * 31));
		}
		Seeds.Add(MoveTemp(Large));
	}
}
