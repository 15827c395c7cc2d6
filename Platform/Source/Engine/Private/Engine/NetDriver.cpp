/*
 * Runs the transport-independent half of networking: it ties a driver to a world, numbers the
 * channels, and owns the list of connections. A tick has two halves: TickDispatch takes in packets
 * through ReceivePackets, then closes silent connections and drops closed ones, while TickFlush
 * sends what the connections have gathered. InitBase comes first, since it sets the world and the
 * server role that later calls rely on. Time comes from GetElapsedTime, so setting ManualTime
 * moves every timeout here with it.
 */
#include "Engine/NetDriver.h"

#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY(LogNet);

void UNetDriver::InitBase(UWorld* InWorld, ENetMode NetMode)
{
	World = InWorld;
	bIsServer = NetMode != NM_Client;
	ChannelDefinitions = GetClass()->GetDefaultObject<UNetDriver>()->ChannelDefinitions;
	if (World)
	{
		World->SetNetDriver(this);
		World->SetNetMode(NetMode);
	}
}

double UNetDriver::GetElapsedTime() const
{
	return ManualTime.IsSet() ? ManualTime.GetValue() : FPlatformTime::Seconds();
}

// Channels with a fixed index keep it, and the others get the lowest free indices in definition
// order. Fixed indices are reserved up front, even those defined later, so a dynamic channel
// cannot land on one. With fixed indices 0, none, 2, none, the results are 0, 1, 2, 3. An invalid
// definition, a fixed index past the limit or a full table gives -1.
int32 UNetDriver::GetChannelIndex(int32 DefinitionIndex) const
{
	if (!ChannelDefinitions.IsValidIndex(DefinitionIndex))
	{
		return -1;
	}
	TArray<bool> Taken;
	Taken.SetNumZeroed(UNetConnection::MaxChannels);
	for (const FChannelDefinition& Definition : ChannelDefinitions)
	{
		if (Definition.StaticChannelIndex >= 0 && Definition.StaticChannelIndex < UNetConnection::MaxChannels)
		{
			Taken[Definition.StaticChannelIndex] = true;
		}
	}
	int32 Next = 0;
	for (int32 Index = 0; Index <= DefinitionIndex; ++Index)
	{
		const int32 Static = ChannelDefinitions[Index].StaticChannelIndex;
		if (Static >= 0)
		{
			if (Index == DefinitionIndex)
			{
				return Static < UNetConnection::MaxChannels ? Static : -1;
			}
			continue;
		}
		while (Next < UNetConnection::MaxChannels && Taken[Next])
		{
			++Next;
		}
		if (Next >= UNetConnection::MaxChannels)
		{
			return -1;
		}
		if (Index == DefinitionIndex)
		{
			return Next;
		}
		Taken[Next] = true;
	}
	return -1;
}

UClass* UNetDriver::GetChannelClass(int32 DefinitionIndex)
{
	if (!ChannelDefinitions.IsValidIndex(DefinitionIndex))
	{
		return nullptr;
	}
	FChannelDefinition& Definition = ChannelDefinitions[DefinitionIndex];
	// The class found by name is cached in this driver's own definitions; a failed lookup is not,
	// so the next call tries again.
	if (!Definition.ChannelClass && !Definition.ClassName.IsNone())
	{
		Definition.ChannelClass = FindObject<UClass>(nullptr, *Definition.ClassName.ToString());
	}
	return Definition.ChannelClass;
}

void UNetDriver::AddClientConnection(UNetConnection* Connection, const FString& Description)
{
	Connection->InitConnection(this, Description);
	ClientConnections.Add(Connection);
}

void UNetDriver::SetServerConnection(UNetConnection* Connection, const FString& Description)
{
	Connection->InitConnection(this, Description);
	ServerConnection = Connection;
}

void UNetDriver::TickDispatch(float DeltaTime)
{
	// Waiting packets are delivered before any connection is judged for silence.
	ReceivePackets();
	const double Now = GetElapsedTime();
	auto TimeOut = [&](UNetConnection* Connection)
	{
		if (Connection && Connection->GetConnectionState() == USOCK_Open && Now - Connection->LastReceiveTime > ConnectionTimeout)
		{
			UE_LOG(LogNet, Warning, TEXT("%s: nothing received for %.1f seconds; connection closed"), *Connection->LowLevelDescribe(), Now - Connection->LastReceiveTime);
			Connection->Close();
		}
	};
	TimeOut(ServerConnection);
	for (UNetConnection* Connection : ClientConnections)
	{
		if (Connection && Connection->GetConnectionState() == USOCK_Open && Connection->bAwaitingHandshake && Now - Connection->OpenTime > HandshakeTimeout)
		{
			// A sender of bare hellos is no client: it says nothing worth a warning each time.
			UE_LOG(LogNet, Log, TEXT("%s: no data packet %.1f seconds after its hello; connection closed"), *Connection->LowLevelDescribe(), Now - Connection->OpenTime);
			Connection->Close();
			continue;
		}
		TimeOut(Connection);
	}
	// Closed connections leave the list only here, after the loops above, so closing one never
	// disturbs an iteration.
	ClientConnections.RemoveAll([](const TObjectPtr<UNetConnection>& Connection) { return !Connection || Connection->GetConnectionState() == USOCK_Closed; });
	if (ServerConnection && ServerConnection->GetConnectionState() == USOCK_Closed)
	{
		ServerConnection = nullptr;
	}
}

void UNetDriver::TickFlush(float DeltaTime)
{
	if (ServerConnection)
	{
		ServerConnection->FlushNet();
	}
	for (UNetConnection* Connection : ClientConnections)
	{
		Connection->FlushNet();
	}
}

void UNetDriver::Shutdown()
{
	if (ServerConnection)
	{
		ServerConnection->Close();
		ServerConnection = nullptr;
	}
	for (UNetConnection* Connection : ClientConnections)
	{
		Connection->Close();
	}
	ClientConnections.Empty();
	// The world may have been given another driver since; only a link to this one is cleared.
	if (World && World->GetNetDriver() == this)
	{
		World->SetNetDriver(nullptr);
	}
	World = nullptr;
}

FString GetDebugStringForWorld(const UWorld* World)
{
	if (!World)
	{
		return TEXT("No World");
	}
	switch (World->GetNetMode())
	{
	case NM_Client:
		return TEXT("Client 0");
	case NM_ListenServer:
		return TEXT("Listen Server");
	case NM_DedicatedServer:
		return TEXT("Dedicated Server");
	default:
		return TEXT("Standalone");
	}
}
