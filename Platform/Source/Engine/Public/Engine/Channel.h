#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Channel.generated.h"

class FInBunch;
class FOutBunch;
class UNetConnection;

// One channel of a connection, opened under the same index on both ends. The connection
// delivers every bunch received for the index to ReceivedBunch; SendBunch queues a bunch for the
// other end's channel. Game thread only.
UCLASS()
class UChannel : public UObject
{
	GENERATED_BODY()

public:
	// Bytes that arrived for this channel (never after it broke or was torn off).
	virtual void ReceivedBunch(FInBunch& Bunch)
	{
	}

	// Queues the bunch on the connection. False, and nothing is sent, when the connection is
	// closed, the channel closing, or the bunch in error. Bunches are never merged here, so
	// bMerge only keeps the engine's signature.
	virtual bool SendBunch(FOutBunch* Bunch, bool bMerge);

	// The world of the connection's driver.
	UWorld* GetWorld() const override;

	// Called when the connection closes or the other end closes the channel.
	virtual void OnClosed()
	{
	}

	UNetConnection* Connection = nullptr;
	FName ChName;
	int32 ChIndex = -1;
	bool Broken = false;
	bool bTornOff = false;
	bool Closing = false;
};
