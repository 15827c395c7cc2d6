#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/NetConnection.h"
#include "Misc/Optional.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "NetDriver.generated.h"

class UWorld;

DECLARE_LOG_CATEGORY_EXTERN(LogNet, Log, All);

// A kind of channel every connection of a driver may open.
struct FChannelDefinition
{
	FName ChannelName;
	// Path of the channel class ("/Script/Module.Class"), found when ChannelClass is null.
	FName ClassName;
	UClass* ChannelClass = nullptr;
	// -1: the next index after the definitions before it (see UNetDriver::GetChannelIndex).
	int32 StaticChannelIndex = -1;
	bool bTickOnCreate = false;
	bool bServerOpen = false;
	bool bClientOpen = false;
	bool bInitialServer = false;
	bool bInitialClient = false;
};

// Moves packets between the connections of a world and their remote ends. A server driver has
// client connections, a client driver one server connection. Its world ticks it each frame:
// TickDispatch (receive, deliver bunches, time connections out, drop closed ones) before the
// world's tickables, TickFlush (send) after them.
//
// Drivers copy the channel definitions of their class default object when they start, so
// definitions added to the defaults before that reach every connection they make. Game thread.
UCLASS()
class UNetDriver : public UObject
{
	GENERATED_BODY()

public:
	TArray<FChannelDefinition> ChannelDefinitions;

	UPROPERTY()
	TObjectPtr<UNetConnection> ServerConnection;
	UPROPERTY()
	TArray<TObjectPtr<UNetConnection>> ClientConnections;

	// Seconds without a packet from the other end after which a connection is closed.
	double ConnectionTimeout = 15.0;
	// Seconds a connection made for a bare hello may wait for the first data packet of its
	// client before it is closed.
	double HandshakeTimeout = 2.0;

	virtual void TickDispatch(float DeltaTime);
	virtual void TickFlush(float DeltaTime);
	// Closes every connection and leaves the world.
	virtual void Shutdown();

	UWorld* GetWorld() const override
	{
		return World;
	}
	bool IsServer() const
	{
		return bIsServer;
	}

	// Seconds on this driver's clock: the process's monotonic time, unless a test set it.
	double GetElapsedTime() const;
	void SetManualTime(double Seconds)
	{
		ManualTime = Seconds;
	}

	// The index both ends open a definition's channels under: its static index, else the lowest
	// index not taken by a static index or an earlier definition. -1 past MaxChannels.
	int32 GetChannelIndex(int32 DefinitionIndex) const;
	// The channel class of a definition, found by its path on first use.
	UClass* GetChannelClass(int32 DefinitionIndex);

protected:
	// Joins World as its driver with that net mode, with the definitions of the class defaults.
	void InitBase(UWorld* InWorld, ENetMode NetMode);
	// Reads every packet that arrived and hands it to its connection.
	virtual void ReceivePackets()
	{
	}
	// A connection this driver made for a remote end, opened with its initial channels.
	void AddClientConnection(UNetConnection* Connection, const FString& Description);
	void SetServerConnection(UNetConnection* Connection, const FString& Description);

private:
	UWorld* World = nullptr;
	bool bIsServer = false;
	TOptional<double> ManualTime;
};

// How logs name a world's network role: "Client 0", "Listen Server", "Dedicated Server" or
// "Standalone".
FString GetDebugStringForWorld(const UWorld* World);
