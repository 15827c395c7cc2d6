#include "Sculpt/Height/VoxelSculptHeightClient.h"
#include "Messages/VoxelMessage.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Tasks/VoxelTaskContext.h"

FVoxelSculptHeightClientLoader::~FVoxelSculptHeightClientLoader()
{
	TArray<TVoxelPromise<TArray<uint8>>> Waiting;
	{
		FVoxelScopeLock ScopeLock(Lock);
		for (auto& It : Promises)
		{
			Waiting.Add(It.Value);
		}
		Promises.Empty();
	}
	for (const TVoxelPromise<TArray<uint8>>& Promise : Waiting)
	{
		Promise.Set(MakeShared<TArray<uint8>>());
	}
}

TVoxelFuture<TArray<uint8>> FVoxelSculptHeightClientLoader::LoadBytesAsync(const FVoxelBulkHash& Hash)
{
	return RequestBytes(Hash, nullptr);
}

TVoxelFuture<TArray<uint8>> FVoxelSculptHeightClientLoader::RequestBytes(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint)
{
	TVoxelFuture<TArray<uint8>> Future;
	{
		FVoxelScopeLock ScopeLock(Lock);
		PendingRequests.Add({Hash, Hint});
		if (const TVoxelPromise<TArray<uint8>>* Existing = Promises.Find(Hash))
		{
			Future = Existing->GetFuture();
		}
		else
		{
			const TVoxelPromise<TArray<uint8>> Promise;
			Promises.Add(Hash, Promise);
			Future = Promise.GetFuture();
		}
	}
	const TSharedPtr<FVoxelSculptHeightClient> Client = Owner.Pin();
	if (!Client)
	{
		return Future;
	}
	if (IsInGameThread())
	{
		Client->FlushRequests();
	}
	else
	{
		Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakClient = Owner]
		{
			if (const TSharedPtr<FVoxelSculptHeightClient> PinnedClient = WeakClient.Pin())
			{
				PinnedClient->FlushRequests();
			}
		});
	}
	return Future;
}

int32 FVoxelSculptHeightClientLoader::NumAwaited() const
{
	FVoxelScopeLock ScopeLock(Lock);
	return Promises.Num();
}

TSharedRef<FVoxelSculptHeightClient> FVoxelSculptHeightClient::Create()
{
	return MakeShareable(new FVoxelSculptHeightClient());
}

void FVoxelSculptHeightClient::OnRegistered()
{
	Loader->Owner = StaticCastSharedRef<FVoxelSculptHeightClient>(AsShared());
	// Loads asked before registration could not leave yet.
	FlushRequests();
}

void FVoxelSculptHeightClient::OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message)
{
	UScriptStruct* Struct = Message->GetStruct();
	if (Struct->IsChildOf(FVoxelSculptHeightServerToClientMessage_InitialLoad::StaticStruct()))
	{
		const auto& InitialLoad = static_cast<const FVoxelSculptHeightServerToClientMessage_InitialLoad&>(*Message);
		if (InitialLoad.Data.IsNull())
		{
			return;
		}
		ServerData = InitialLoad.Data;
		ShowCurrentState();
	}
	else if (Struct->IsChildOf(FVoxelSculptHeightServerToClientMessage_SendBulkData::StaticStruct()))
	{
		auto& SendBulkData = static_cast<FVoxelSculptHeightServerToClientMessage_SendBulkData&>(*Message);
		TOptional<TVoxelPromise<TArray<uint8>>> Promise;
		{
			FVoxelScopeLock ScopeLock(Loader->Lock);
			TVoxelPromise<TArray<uint8>> Found;
			if (Loader->Promises.RemoveAndCopyValue(SendBulkData.Hash, Found))
			{
				Promise = MoveTemp(Found);
			}
		}
		if (Promise)
		{
			// The bulk loader reads an empty array as "unknown hash".
			Promise->Set(MakeShared<TArray<uint8>>(MoveTemp(SendBulkData.Bytes)));
		}
	}
	else if (Struct->IsChildOf(FVoxelSculptHeightServerToClientMessage_ApplyModifier::StaticStruct()))
	{
		ReceivedModifiers.Add(StaticCastSharedRef<FVoxelSculptHeightServerToClientMessage_ApplyModifier>(Message));
		ShowCurrentState();
	}
	else if (Struct->IsChildOf(FVoxelSculptHeightServerToClientMessage_SetSculptData::StaticStruct()))
	{
		const auto& SetData = static_cast<const FVoxelSculptHeightServerToClientMessage_SetSculptData&>(*Message);
		if (SetData.Data.IsNull())
		{
			return;
		}
		ReceivedModifiers.Empty();
		// The server dropped every edit it had not applied yet: predictions made on the old state
		// would stay shown on top of the new one.
		PendingEdits.Empty();
		ServerData = SetData.Data;
		ShowCurrentState();
	}
}

void FVoxelSculptHeightClient::SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader)
{
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot use SetSculptData on a client"));
}

void FVoxelSculptHeightClient::FlushRequests()
{
	check(IsInGameThread());
	TArray<TArray<uint8>> Messages;
	{
		FVoxelScopeLock ScopeLock(Loader->Lock);
		if (SendFunction)
		{
			for (const FVoxelSculptHeightClientLoader::FRequest& Request : Loader->PendingRequests)
			{
				FVoxelSculptHeightClientToServerMessage_RequestBulkData Message;
				Message.Hash = Request.Hash;
				Message.Hint = Request.Hint;
				Messages.Add(SerializeMessage(Message));
			}
		}
		Loader->PendingRequests.Empty();
	}
	// Sending may deliver an answer at once (in-process links), which takes the loader's lock.
	for (TArray<uint8>& Bytes : Messages)
	{
		if (Bytes.Num() > 0 && SendFunction)
		{
			SendFunction(MoveTemp(Bytes));
		}
	}
}

FVoxelBulkPtr FVoxelSculptHeightClient::GetShownData() const
{
	return PendingEdits.Num() > 0 ? PendingEdits.Last().PredictedData : ServerData;
}

void FVoxelSculptHeightClient::ShowCurrentState()
{
	const FVoxelBulkPtr Shown = GetShownData();
	if (OnShowData && Shown)
	{
		OnShowData(Shown);
	}
}
