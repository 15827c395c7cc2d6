#include "Sculpt/Volume/VoxelVolumeSculptSave.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Height/VoxelEmptyBulkLoader.h"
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
	OutBytes.Reset();

	FVoxelArchiveWriter Writer;
	int32 Version = SaveVersion;
	Writer << Version;
	FVoxelUtilities::SerializeWithStringProxy(Root, Writer);
	if (Writer.IsError())
	{
		return false;
	}
	if (!bCompress)
	{
		OutBytes = MoveTemp(Writer.Bytes);
		return true;
	}
	return FVoxelSculptSaveUtilities::CompressSaveBytes(Writer.Bytes, OutBytes);
}

TSharedPtr<FVoxelSculptVolumeData> FVoxelVolumeSculptSaveUtilities::ReadSaveBytes(const FVoxelSculptSavePayload& Payload)
{
	TArray64<uint8> Decompressed;
	TConstArrayView64<uint8> Input = Payload.Bytes;
	if (Payload.bCompressed)
	{
		if (!FVoxelUtilities::Decompress(Payload.Bytes, Decompressed, true))
		{
			return nullptr;
		}
		Input = Decompressed;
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
	if (!Reader.IsAtCleanEnd())
	{
		return nullptr;
	}
	return Root;
}

TVoxelFuture<FVoxelVolumeSculptSave> FVoxelVolumeSculptSaveUtilities::GetSave(AVoxelSculptVolume& Actor, const bool bCompress)
{
	const TSharedPtr<FVoxelSculptVolumeDataOwner> Owner = Actor.SculptDataOwner;
	if (!Owner)
	{
		return MakeShared<FVoxelVolumeSculptSave>();
	}

	// A chunk that is not loaded would be written as garbage and only found out when the save
	// is loaded again, when the data are gone.
	const FVoxelBulkPtr Root = Owner->Data;
	if (Root.IsNull() || !FVoxelSculptSaveUtilities::LoadFully(Root, *Owner->GetBulkLoader()))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Failed to save: some sculpt chunks could not be loaded"), &Actor);
		return MakeShared<FVoxelVolumeSculptSave>();
	}

	const TVoxelPromise<FVoxelVolumeSculptSave> Promise;
	Dized::AsyncTask(EVoxelTaskThread::Background, [Root, bCompress, Promise]
	{
		const TSharedRef<FVoxelVolumeSculptSave> Save = MakeShared<FVoxelVolumeSculptSave>();
		const TSharedRef<FVoxelSculptSavePayload> Payload = MakeShared<FVoxelSculptSavePayload>();
		Payload->bCompressed = bCompress;
		const TSharedPtr<FVoxelBulkData> Value = Root.GetValue();
		if (Value && WriteSaveBytes(static_cast<FVoxelSculptVolumeData&>(*Value), bCompress, Payload->Bytes))
		{
			Save->Payload = Payload;
		}
		else
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to save: the sculpt data could not be written"));
		}
		Promise.Set(Save);
	});
	return Promise.GetFuture();
}

FVoxelFuture FVoxelVolumeSculptSaveUtilities::LoadFromSave(AVoxelSculptVolume& Actor, const FVoxelVolumeSculptSave& Save)
{
	if (!Save.Payload)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Save is invalid"));
		return {};
	}

	const FVoxelPromise Promise;
	Dized::AsyncTask(EVoxelTaskThread::Background, [Payload = Save.Payload, WeakActor = FVoxelObjectPtr(&Actor), Promise]
	{
		const TSharedPtr<FVoxelSculptVolumeData> Root = ReadSaveBytes(*Payload);
		const FVoxelBulkPtr NewData = Root ? FVoxelBulkPtr::Create(Root.ToSharedRef()) : FVoxelBulkPtr();

		Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakActor, NewData, Promise]
		{
			if (NewData.IsNull())
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to load save: corrupted"));
			}
			else if (AVoxelSculptVolume* Actor = Cast<AVoxelSculptVolume>(WeakActor.Resolve()))
			{
				if (Actor->SculptDataOwner)
				{
					Actor->SculptDataOwner->SetSculptData(NewData, MakeShared<FVoxelNullBulkLoader>());
				}
			}
			Promise.Set();
		});
	});
	return Promise.GetFuture();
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
	return Save.Payload->Bytes.Num();
}
