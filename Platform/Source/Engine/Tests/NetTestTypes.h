#pragma once

#include "CoreMinimal.h"
#include "Engine/Channel.h"
#include "Engine/PipeNetDriver.h"
#include "Net/DataBunch.h"
#include "NetTestTypes.generated.h"

// Keeps the bytes of every bunch it receives.
UCLASS()
class UTestNetChannel : public UChannel
{
	GENERATED_BODY()

public:
	void ReceivedBunch(FInBunch& Bunch) override
	{
		TArray<uint8> Bytes;
		Bytes.SetNumUninitialized(int32(Bunch.GetBytesLeft()));
		Bunch.Serialize(Bytes.GetData(), Bytes.Num());
		Received.Add(MoveTemp(Bytes));
		ReceivedReliable.Add(Bunch.bReliable);
	}
	void OnClosed() override
	{
		bClosed = true;
	}

	TArray<TArray<uint8>> Received;
	TArray<bool> ReceivedReliable;
	bool bClosed = false;
};

// A pipe driver whose defaults open a test channel on both ends.
UCLASS()
class UTestPipeNetDriver : public UPipeNetDriver
{
	GENERATED_BODY()
};
