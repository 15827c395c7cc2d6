/*
 * Registers two custom versions and installs the hook that marks archives with the Dized one.
 */
#include "Startup/DizedCustomVersions.h"
#include "Serialization/Archive.h"
#include "Serialization/CustomVersion.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

namespace
{
	const FCustomVersionRegistration GRegisterStampRefVersion(FVoxelStampRefCustomVersion::GUID, FVoxelStampRefCustomVersion::LatestVersion, TEXT("VoxelStampRefVer"));
	const FCustomVersionRegistration GRegisterDizedVersion(FDizedCustomVersion::GUID, FDizedCustomVersion::LatestVersion, TEXT("RedizEziderVer"));

	const struct FInstallCustomVersionHook
	{
		FInstallCustomVersionHook()
		{
			GVoxelUsingCustomVersionHook = [](FArchive& Ar)
			{
				// Recording the version while saving is what lets CustomVer report it on load, as
				// the stamp upgrade code needs.
				Ar.UsingCustomVersion(FDizedCustomVersion::GUID);
			};
		}
	} GInstallCustomVersionHook;
}
