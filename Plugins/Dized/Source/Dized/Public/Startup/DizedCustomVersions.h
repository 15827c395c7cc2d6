#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"

// The versions of the kit's saved data, registered during static initialisation before any archive
// is read. Readers compare what an archive stores with these numbers to upgrade older data:
//
//     if (Ar.IsLoading() && Ar.CustomVer(FDizedCustomVersion::GUID) <= FDizedCustomVersion::VolumeStampBoundsExtension) {...}
//
// The module also installs GVoxelUsingCustomVersionHook, so FVoxelUtilities::UsingVoxelCustomVersion
// declares "RedizEziderVer" on the archives the kit's serialisers write.
struct FDizedCustomVersion
{
	enum Type : int32
	{
		BeforeCustomVersionWasAdded = 0,
		// Data saved at this version or before keeps its stamps' bounds extension in BoundsExtension.
		VolumeStampBoundsExtension = 6,
		LatestVersion = 9,
	};

	// "RedizEziderVer"
	static constexpr FGuid GUID = FGuid(0x89761230, 0x3D0244CC, 0xBA7E5839, 0xDB2E7231);
};

struct FVoxelStampRefCustomVersion
{
	enum Type : int32
	{
		LatestVersion = 1,
	};

	// "VoxelStampRefVer"
	static constexpr FGuid GUID = FGuid(0x14111C4A, 0xF59049D9, 0xA4B5C305, 0x3D03FBED);
};
