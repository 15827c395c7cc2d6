#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/Height/VoxelEmptyBulkLoader.h"
#include "Messages/VoxelMessage.h"
#include "Misc/Crc.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/VoxelBulkArchives.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelCompressionUtilities.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

namespace
{
	// Bytes are read in blocks of this size, so a forged count cannot make us allocate more
	// than the archive actually holds plus one block.
	constexpr int64 SaveReadBlockSize = int64(1) << 20;

	// CRC-32 of what follows the check word, as it is stored. Saves written before the word
	// was used hold 0 there and are read unchecked; a CRC that happens to be 0 is written as 0
	// too, which only leaves that one save unchecked.
	uint32 ComputeCheckWord(const bool bHasPayload, const bool bCompressed, const int64 Num, const uint8* Bytes)
	{
		const uint32 HasPayload32 = bHasPayload ? 1 : 0;
		uint32 Crc = FCrc::MemCrc32(&HasPayload32, sizeof(HasPayload32));
		if (!bHasPayload)
		{
			return Crc;
		}
		const uint32 Compressed32 = bCompressed ? 1 : 0;
		Crc = FCrc::MemCrc32(&Compressed32, sizeof(Compressed32), Crc);
		Crc = FCrc::MemCrc32(&Num, sizeof(Num), Crc);
		for (int64 Offset = 0; Offset < Num; Offset += SaveReadBlockSize)
		{
			Crc = FCrc::MemCrc32(Bytes + Offset, int32(FMath::Min(SaveReadBlockSize, Num - Offset)), Crc);
		}
		return Crc;
	}

	bool IsFullyLoaded(const FVoxelBulkPtr& Ptr)
	{
		if (Ptr.IsNull())
		{
			return true;
		}
		const TSharedPtr<FVoxelBulkData> Value = Ptr.GetValue();
		if (!Value || Value->HasLoadFailed())
		{
			return false;
		}
		for (const FVoxelBulkPtr& Child : FVoxelUtilities::CollectBulkPtrs(*Value))
		{
			if (!IsFullyLoaded(Child))
			{
				return false;
			}
		}
		return true;
	}

	// Reads what is not loaded yet without making it the pointers' values.
	bool CanLoadFully(const FVoxelBulkPtr& Ptr, FVoxelBulkLoader& Loader)
	{
		if (Ptr.IsNull())
		{
			return true;
		}
		TSharedPtr<FVoxelBulkData> Value = Ptr.GetValue();
		if (!Value)
		{
			Value = Ptr.LoadSync(Loader);
		}
		if (Value->HasLoadFailed())
		{
			return false;
		}
		for (const FVoxelBulkPtr& Child : FVoxelUtilities::CollectBulkPtrs(*Value))
		{
			if (!CanLoadFully(Child, Loader))
			{
				return false;
			}
		}
		return true;
	}
}

bool FVoxelHeightSculptSave::Serialize(FArchive& Ar)
{
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);

	if (!Ar.IsLoading())
	{
		const bool bHasPayload = Data.IsValid();
		bool bCompressed = bHasPayload && Data->bCompressed;
		int64 Num = bHasPayload ? Data->Bytes.Num() : 0;
		uint32 Check = ComputeCheckWord(bHasPayload, bCompressed, Num, bHasPayload ? Data->Bytes.GetData() : nullptr);
		bool bHasPayloadValue = bHasPayload;
		Ar << Check;
		Ar << bHasPayloadValue;
		if (bHasPayload)
		{
			Ar << bCompressed;
			Ar << Num;
			Ar.Serialize(const_cast<uint8*>(Data->Bytes.GetData()), Num);
		}
		return true;
	}

	Data.Reset();

	uint32 Check = 0;
	bool bHasPayload = false;
	Ar << Check;
	Ar << bHasPayload;
	if (Ar.IsError())
	{
		return true;
	}
	if (!bHasPayload)
	{
		if (Check != 0 && Check != ComputeCheckWord(false, false, 0, nullptr))
		{
			Ar.SetError();
		}
		return true;
	}

	bool bCompressed = false;
	int64 Num = 0;
	Ar << bCompressed;
	Ar << Num;
	if (Ar.IsError() || Num < 0)
	{
		Ar.SetError();
		return true;
	}
	const int64 TotalSize = Ar.TotalSize();
	if (TotalSize >= 0 && Num > TotalSize - Ar.Tell())
	{
		Ar.SetError();
		return true;
	}

	const TSharedRef<FVoxelHeightSculptSaveData> NewData = MakeShared<FVoxelHeightSculptSaveData>();
	NewData->bCompressed = bCompressed;
	for (int64 Offset = 0; Offset < Num && !Ar.IsError(); Offset += SaveReadBlockSize)
	{
		const int64 BlockSize = FMath::Min(SaveReadBlockSize, Num - Offset);
		NewData->Bytes.AddUninitialized(BlockSize);
		Ar.Serialize(NewData->Bytes.GetData() + Offset, BlockSize);
	}
	if (Ar.IsError())
	{
		return true;
	}
	if (Check != 0 && Check != ComputeCheckWord(true, bCompressed, Num, NewData->Bytes.GetData()))
	{
		Ar.SetError();
		return true;
	}
	Data = NewData;
	return true;
}

bool FVoxelHeightSculptUtilities::LoadFully(const FVoxelBulkPtr& Root, FVoxelBulkLoader& Loader)
{
	if (IsFullyLoaded(Root))
	{
		return true;
	}
	if (!CanLoadFully(Root, Loader))
	{
		return false;
	}
	FVoxelBulkPtr::LoadSyncRecursive(Root, Loader);
	return IsFullyLoaded(Root);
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
	return FVoxelUtilities::Compress(
		Writer.Bytes,
		OutBytes,
		true,
		FOodleDataCompression::ECompressor::Leviathan,
		FOodleDataCompression::ECompressionLevel::Optimal3);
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
