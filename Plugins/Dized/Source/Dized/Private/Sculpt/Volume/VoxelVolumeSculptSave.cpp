/*
 * Turns the sculpt data of a volume actor into a byte payload and back. Saving hands
 * WriteSaveBytes to FVoxelSculptSaveTasks, loading hands it ReadSaveBytes and then gives the
 * decoded data to the actor's data owner. Both directions share one layout, a version number
 * followed by the string-proxied data, so a change to one function must be mirrored in the other.
 * The last three functions answer questions about a save from its payload alone.
 */
#include "Sculpt/Volume/VoxelVolumeSculptSave.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/VoxelSculptSaveTasks.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelArchive.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelCompressionUtilities.h"

bool FVoxelVolumeSculptSave::Serialize(FArchive& Ar)
{
	FVoxelSculptSaveUtilities::SerializePayload(Ar, Payload);
	return true;
}

bool FVoxelVolumeSculptSaveUtilities::WriteSaveBytes(FVoxelSculptVolumeData& Root, const bool bCompress, TArray64<uint8>& OutBytes)
{
	// Emptied first, so a serialization error returns false without leaving stale bytes behind.
	OutBytes.Reset();

	FVoxelArchiveWriter Writer;
	int32 Version = SaveVersion;
	Writer << Version;
	FVoxelUtilities::SerializeWithStringProxy(Root, Writer);
	if (Writer.IsError())
	{
		return false;
	}
	return FVoxelSculptSaveUtilities::TakeSaveBytes(MoveTemp(Writer.Bytes), bCompress, OutBytes);
}

TSharedPtr<FVoxelSculptVolumeData> FVoxelVolumeSculptSaveUtilities::ReadSaveBytes(const FVoxelSculptSavePayload& Payload)
{
	// Input may be a view into this array, so it has to outlive the reader.
	TArray64<uint8> Decompressed;
	TConstArrayView64<uint8> Input;
	if (!FVoxelSculptSaveUtilities::GetReadableBytes(Payload.Bytes, Payload.bCompressed, Decompressed, Input))
	{
		return nullptr;
	}

	FVoxelArchiveReader Reader(Input);
	int32 Version = 0;
	Reader << Version;
	if (Reader.IsError() || Version > SaveVersion)
	{
		// A later layout is not guessed at.
		return nullptr;
	}
	if (Version <= 0)
	{
		// Saves of the first layout carried one more byte before the data.
		uint8 Ignored = 0;
		Reader << Ignored;
	}
	const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
	FVoxelUtilities::SerializeWithStringProxy(*Root, Reader);
	// The reader must end cleanly; otherwise the partly filled root is dropped and the caller gets
	// null.
	if (!Reader.IsAtCleanEnd())
	{
		return nullptr;
	}
	return Root;
}

TVoxelFuture<FVoxelVolumeSculptSave> FVoxelVolumeSculptSaveUtilities::GetSave(AVoxelSculptVolume& Actor, const bool bCompress)
{
	const TSharedPtr<FVoxelSculptVolumeDataOwner> Owner = Actor.SculptDataOwner;
	// Without a data owner the result is a default save, not an error.
	if (!Owner)
	{
		return MakeShared<FVoxelVolumeSculptSave>();
	}
	return FVoxelSculptSaveTasks::Write<FVoxelVolumeSculptSave>(Actor, Owner->Data, *Owner->GetBulkLoader(), bCompress, &FVoxelVolumeSculptSave::Payload, &WriteSaveBytes);
}

FVoxelFuture FVoxelVolumeSculptSaveUtilities::LoadFromSave(AVoxelSculptVolume& Actor, const FVoxelVolumeSculptSave& Save)
{
	return FVoxelSculptSaveTasks::Read(Actor, Save.Payload, &ReadSaveBytes, [](AVoxelSculptVolume& Sculpt, const FVoxelBulkPtr& Data, const TSharedRef<FVoxelBulkLoader>& Loader)
	{
		// The owner is looked up again when the data arrives; if there is none, the loaded data is
		// dropped silently.
		if (Sculpt.SculptDataOwner)
		{
			Sculpt.SculptDataOwner->SetSculptData(Data, Loader);
		}
	});
}

bool FVoxelVolumeSculptSaveUtilities::IsValidSave(const FVoxelVolumeSculptSave& Save)
{
	return Save.Payload.IsValid();
}

bool FVoxelVolumeSculptSaveUtilities::IsCompressedSave(const FVoxelVolumeSculptSave& Save)
{
	if (!Save.Payload)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Save is invalid"));
		return false;
	}
	return Save.Payload->bCompressed;
}

int64 FVoxelVolumeSculptSaveUtilities::GetSaveSize(const FVoxelVolumeSculptSave& Save)
{
	if (!Save.Payload)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Save is invalid"));
		return 0;
	}
	// This is the stored size, so for a compressed save it counts the compressed bytes.
	return Save.Payload->Bytes.Num();
}
