#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/Height/VoxelEmptyBulkLoader.h"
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
	OutBytes.Reset();

	FVoxelArchiveWriter Writer;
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

TSharedPtr<FVoxelSculptHeightData> FVoxelHeightSculptUtilities::ReadSaveBytes(const FVoxelHeightSculptSaveData& Save)
{
	TArray64<uint8> Decompressed;
	TConstArrayView64<uint8> Input = Save.Bytes;
	if (Save.bCompressed)
	{
		if (!FVoxelUtilities::Decompress(Save.Bytes, Decompressed, true))
		{
			return nullptr;
		}
		Input = Decompressed;
	}

	FVoxelArchiveReader Reader(Input);
	const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
	FVoxelUtilities::SerializeWithStringProxy(*Root, Reader);
	if (!Reader.IsAtCleanEnd())
	{
		return nullptr;
	}
	return Root;
}

TVoxelFuture<FVoxelHeightSculptSave> FVoxelHeightSculptUtilities::GetSave(AVoxelSculptHeight& Actor, const bool bCompress)
{
	const TSharedPtr<FVoxelSculptHeightRuntime> Runtime = Actor.Runtime;
	if (!Runtime || Runtime->Data.IsNull())
	{
		return MakeShared<FVoxelHeightSculptSave>();
	}

	// A chunk that is not loaded would be written as garbage and only found out when the save
	// is loaded again, when the data are gone.
	const FVoxelBulkPtr Root = Runtime->Data;
	if (!LoadFully(Root, *Runtime->GetBulkLoader()))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Failed to save: some sculpt chunks could not be loaded"), &Actor);
		return MakeShared<FVoxelHeightSculptSave>();
	}

	const TVoxelPromise<FVoxelHeightSculptSave> Promise;
	Dized::AsyncTask(EVoxelTaskThread::Background, [Root, bCompress, Promise]
	{
		const TSharedRef<FVoxelHeightSculptSave> Save = MakeShared<FVoxelHeightSculptSave>();
		const TSharedRef<FVoxelHeightSculptSaveData> SaveData = MakeShared<FVoxelHeightSculptSaveData>();
		SaveData->bCompressed = bCompress;
		const TSharedPtr<FVoxelBulkData> Value = Root.GetValue();
		if (Value && WriteSaveBytes(static_cast<FVoxelSculptHeightData&>(*Value), bCompress, SaveData->Bytes))
		{
			Save->Data = SaveData;
		}
		else
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to save: the sculpt data could not be written"));
		}
		Promise.Set(Save);
	});
	return Promise.GetFuture();
}

FVoxelFuture FVoxelHeightSculptUtilities::LoadFromSave(AVoxelSculptHeight& Actor, const FVoxelHeightSculptSave& Save)
{
	if (!Save.Data)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Save is invalid"));
		return {};
	}

	const FVoxelPromise Promise;
	Dized::AsyncTask(EVoxelTaskThread::Background, [SaveData = Save.Data, WeakActor = FVoxelObjectPtr(&Actor), Promise]
	{
		const TSharedPtr<FVoxelSculptHeightData> Root = ReadSaveBytes(*SaveData);
		const FVoxelBulkPtr NewData = Root ? FVoxelBulkPtr::Create(Root.ToSharedRef()) : FVoxelBulkPtr();

		Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakActor, NewData, Promise]
		{
			if (NewData.IsNull())
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to load save: corrupted"));
			}
			else if (AVoxelSculptHeight* Actor = Cast<AVoxelSculptHeight>(WeakActor.Resolve()))
			{
				if (Actor->Runtime)
				{
					Actor->Runtime->SetSculptData(NewData, MakeShared<FVoxelEmptyBulkLoader>());
				}
			}
			Promise.Set();
		});
	});
	return Promise.GetFuture();
}
