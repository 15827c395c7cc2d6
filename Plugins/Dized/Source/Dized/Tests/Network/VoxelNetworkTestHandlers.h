/*
 * Client and server ends that record registrations and received messages for a test to inspect.
 * The server handler passes its callback on to each peer it makes, and the peer runs it when
 * registered, so a test has to set OnPeerRegistered before the peer is made.
 */
#pragma once

#include "CoreMinimal.h"
#include "Network/VoxelNetworkClientHandler.h"
#include "Network/VoxelNetworkMessage.h"
#include "Network/VoxelNetworkServerHandler.h"
#include "VoxelNetworkTestMessages.h"

// Handlers that keep what they receive.
class FVoxelTestClientHandler : public FVoxelNetworkClientHandler
{
public:
	int32 NumRegistered = 0;
	TArray<TSharedRef<FVoxelNetworkMessage>> Received;

	void OnRegistered() override
	{
		++NumRegistered;
	}
	void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override
	{
		Received.Add(Message);
	}

	// The data of each test server message received.
	TArray<TArray<uint8>> ReceivedData() const
	{
		TArray<TArray<uint8>> Result;
		// Keeps the order of arrival and skips messages of other structures.
		for (const TSharedRef<FVoxelNetworkMessage>& Message : Received)
		{
			if (const FVoxelTestServerMessage* Typed = Message->As<FVoxelTestServerMessage>())
			{
				Result.Add(Typed->Data);
			}
		}
		return Result;
	}
};

class FVoxelTestServerPeer : public FVoxelNetworkPeer
{
public:
	TFunction<void(FVoxelTestServerPeer&)> OnRegisteredFunction;
	int32 NumRegistered = 0;
	TArray<TSharedRef<FVoxelNetworkMessage>> Received;

	void OnRegistered() override
	{
		++NumRegistered;
		// The callback is optional, and calling an unset TFunction fails a check.
		if (OnRegisteredFunction)
		{
			OnRegisteredFunction(*this);
		}
	}
	void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override
	{
		Received.Add(Message);
	}
};

class FVoxelTestServerHandler : public FVoxelNetworkServerHandler
{
public:
	// Run by each new peer once attached: what a feature sends a client first.
	TFunction<void(FVoxelTestServerPeer&)> OnPeerRegistered;
	// Weak, so that this list keeps no peer alive; entries of destroyed peers stay in it, expired.
	TArray<TWeakPtr<FVoxelTestServerPeer>> MadePeers;

	TSharedRef<FVoxelNetworkPeer> MakePeer() override
	{
		const TSharedRef<FVoxelTestServerPeer> Peer = MakeShared<FVoxelTestServerPeer>();
		// Copied before the peer is handed out; changing OnPeerRegistered later affects only peers
		// made afterwards.
		Peer->OnRegisteredFunction = OnPeerRegistered;
		MadePeers.Add(Peer);
		return Peer;
	}

	// Counts the peers the handler visits, not MadePeers, which also keeps expired entries.
	int32 NumLivePeers()
	{
		int32 Num = 0;
		ForEachPeer([&](FVoxelNetworkPeer&) { ++Num; });
		return Num;
	}
};

inline FVoxelTestServerMessage MakeTestServerMessage(const TArray<uint8>& Data)
{
	FVoxelTestServerMessage Message;
	Message.Data = Data;
	return Message;
}
