/*
 * Loads a saved graph's raw bytes from a data directory fixed at build time.
 */
#include "Graph/VoxelSerializedGraphOlderForm.h"
#include "Containers/UnrealString.h"
#include "Logging/LogMacros.h"
#include "Misc/FileHelper.h"

TArray<uint8> LoadSerializedChainGraphOlderForm()
{
	const FString Path = FString(TEXT(VOXEL_TEST_SUPPORT_DATA_DIR)) / TEXT("SerializedChainGraphOlderForm.bin");
	TArray<uint8> Bytes;
	if (!FFileHelper::LoadFileToArray(Bytes, *Path))
	{
		UE_LOG(LogTemp, Error, TEXT("Cannot read the test data %s"), *Path);
		// A read that fails midway can leave the array already sized.
		Bytes.Reset();
	}
	return Bytes;
}
