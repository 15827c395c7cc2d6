/*
 * Hands a channel's outgoing bunches to its connection and finds its world through the
 * connection's driver.
 */
#include "Engine/Channel.h"

#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Net/DataBunch.h"

bool UChannel::SendBunch(FOutBunch* Bunch, bool bMerge)
{
	if (!Bunch || Bunch->IsError() || Closing || !Connection || Connection->GetConnectionState() != USOCK_Open)
	{
		return false;
	}
	Connection->QueueBunch(ChIndex, Bunch->GetBytes(), Bunch->bReliable, Bunch->bClose);
	if (Bunch->bClose)
	{
		// Set after queueing, so the closing bunch goes out and later ones are refused.
		Closing = true;
	}
	return true;
}

UWorld* UChannel::GetWorld() const
{
	return Connection && Connection->Driver ? Connection->Driver->GetWorld() : nullptr;
}
