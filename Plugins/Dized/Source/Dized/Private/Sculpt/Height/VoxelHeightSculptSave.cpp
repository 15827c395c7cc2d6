/*
 * Turns height sculpt data into save bytes and back, and connects both directions to the sculpt
 * actor. GetSave hands the runtime's current root to the shared save task with WriteSaveBytes as
 * the encoder. LoadFromSave hands the saved payload to the matching read task with ReadSaveBytes
 * as the decoder, then gives the result to the actor's runtime.
 */
#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/VoxelSculptSaveTasks.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/VoxelBulkArchives.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelCompressionUtilities.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

bool FVoxelHeightSculptSave::Serialize(FArchive& Ar)
{
	FVoxelSculptSaveUtilities::SerializePayload(Ar, Data);
	return true;
}

bool FVoxelHeightSculptUtilities::LoadFully(const FVoxelBulkPtr& Root, FVoxelBulkLoader& Loader)
{
	return FVoxelSculptSaveUtilities::LoadFully(Root, Loader);
}

bool FVoxelHeightSculptUtilities::WriteSaveBytes(FVoxelSculptHeightData& Root, const bool bCompress, TArray64<uint8>& OutBytes)
{
	// Clearing first means a failed serialization leaves no old bytes for the caller to mistake
	// for a result.
	OutBytes.Reset();

	FVoxelArchiveWriter Writer;
	FVoxelUtilities::SerializeWithStringProxy(Root, Writer);
	if (Writer.IsError())
	{
		return false;
	}
	return FVoxelSculptSaveUtilities::TakeSaveBytes(MoveTemp(Writer.Bytes), bCompress, OutBytes);
}

TSharedPtr<FVoxelSculptHeightData> FVoxelHeightSculptUtilities::ReadSaveBytes(const FVoxelHeightSculptSaveData& Save)
{
	// Input is only a view, so Decompressed is declared out here to live as long as the reader
	// that uses it.
	TArray64<uint8> Decompressed;
	TConstArrayView64<uint8> Input;
	if (!FVoxelSculptSaveUtilities::GetReadableBytes(Save.Bytes, Save.bCompressed, Decompressed, Input))
	{
		return nullptr;
	}

	FVoxelArchiveReader Reader(Input);
	const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
	FVoxelUtilities::SerializeWithStringProxy(*Root, Reader);
	// A root is returned only if the reader ends cleanly; otherwise the partly filled object is
	// dropped and the caller gets null.
	if (!Reader.IsAtCleanEnd())
	{
		return nullptr;
	}
	return Root;
}

TVoxelFuture<FVoxelHeightSculptSave> FVoxelHeightSculptUtilities::GetSave(AVoxelSculptHeight& Actor, const bool bCompress)
{
	const TSharedPtr<FVoxelSculptHeightRuntime> Runtime = Actor.Runtime;
	// An actor without a runtime or without data yields an empty save, and no write task is
	// started.
	if (!Runtime || Runtime->Data.IsNull())
	{
		return MakeShared<FVoxelHeightSculptSave>();
	}
	return FVoxelSculptSaveTasks::Write<FVoxelHeightSculptSave>(Actor, Runtime->Data, *Runtime->GetBulkLoader(), bCompress, &FVoxelHeightSculptSave::Data, &WriteSaveBytes);
}

FVoxelFuture FVoxelHeightSculptUtilities::LoadFromSave(AVoxelSculptHeight& Actor, const FVoxelHeightSculptSave& Save)
{
	return FVoxelSculptSaveTasks::Read(Actor, Save.Data, &ReadSaveBytes, [](AVoxelSculptHeight& Sculpt, const FVoxelBulkPtr& Data, const TSharedRef<FVoxelBulkLoader>& Loader)
	{
		// The runtime is looked up when the callback runs, not when the load was requested. If the
		// actor has none by then, the loaded data is dropped.
		if (Sculpt.Runtime)
		{
			Sculpt.Runtime->SetSculptData(Data, Loader);
		}
	});
}
