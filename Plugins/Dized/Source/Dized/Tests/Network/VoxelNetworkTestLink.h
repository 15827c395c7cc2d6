#pragma once

#include "CoreMinimal.h"
#include "Math/RandomStream.h"
#include "Network/VoxelNetworkTransport.h"
#include "Network/VoxelNetworkTransportPeer.h"

// Two transports, each with one peer of the other, joined by a link that loses, duplicates,
// reorders and delays datagrams as told, on a clock the test sets. Messages each side receives
// are kept per sub-channel.
struct FVoxelNetworkTestLink
{
	struct FSide
	{
		TSharedPtr<FVoxelNetworkTransport> Transport;
		TSharedPtr<FVoxelNetworkTransportPeer> Peer;
		// Datagrams on their way to this side, with the time they arrive.
		TArray<TPair<int32, TArray<uint8>>> Incoming;
		TMap<uint8, TArray<TArray<uint8>>> Received;
		// Every datagram this side sent, before the link touched it.
		TArray<TArray<uint8>> Sent;
		bool bCapture = false;
	};

	FSide A;
	FSide B;
	int32 Now = 100000000;
	float LossRate = 0.0f;
	float DuplicateRate = 0.0f;
	float ReorderRate = 0.0f;
	int32 DelayMs = 5;
	FRandomStream Random{7};

	explicit FVoxelNetworkTestLink(int32 MaxDatagramSize = 1000)
	{
		FVoxelNetworkTransport::SetClockForTesting([this] { return Now; });
		Make(A, B, TEXT("A"), MaxDatagramSize);
		Make(B, A, TEXT("B"), MaxDatagramSize);
	}
	~FVoxelNetworkTestLink()
	{
		A.Peer.Reset();
		B.Peer.Reset();
		A.Transport.Reset();
		B.Transport.Reset();
		FVoxelNetworkTransport::SetClockForTesting(nullptr);
	}

	void Make(FSide& Side, FSide& Other, const TCHAR* Name, int32 MaxDatagramSize)
	{
		const TSharedRef<FVoxelNetworkTransportSettings> Settings = MakeShared<FVoxelNetworkTransportSettings>();
		Settings->MaxDatagramSize = MaxDatagramSize;
		Side.Transport = MakeShared<FVoxelNetworkTransport>(Name, Settings);
		Side.Peer = Side.Transport->CreatePeer(TEXT("link"),
			[this, &Side, &Other](TArray<uint8>&& Datagram)
			{
				if (Side.bCapture)
				{
					Side.Sent.Add(Datagram);
				}
				Carry(Other, MoveTemp(Datagram));
			},
			[&Side](uint8 SubChannel, TArray<uint8>&& Message)
			{
				Side.Received.FindOrAdd(SubChannel).Add(MoveTemp(Message));
			});
	}

	void Carry(FSide& To, TArray<uint8>&& Datagram)
	{
		if (Random.FRand() < LossRate)
		{
			return;
		}
		const int32 Copies = Random.FRand() < DuplicateRate ? 2 : 1;
		for (int32 Copy = 0; Copy < Copies; ++Copy)
		{
			TPair<int32, TArray<uint8>> Entry(Now + DelayMs, Datagram);
			if (To.Incoming.Num() > 0 && Random.FRand() < ReorderRate)
			{
				Entry.Key = FMath::Min(Entry.Key, To.Incoming.Last().Key);
				To.Incoming.Insert(MoveTemp(Entry), To.Incoming.Num() - 1);
			}
			else
			{
				To.Incoming.Add(MoveTemp(Entry));
			}
		}
	}

	// Ticks a side with what has arrived by now.
	void TickSide(FSide& Side)
	{
		TArray<FVoxelNetworkTransport::FReceivedDatagram> Datagrams;
		int32 NumDue = 0;
		while (NumDue < Side.Incoming.Num() && Side.Incoming[NumDue].Key <= Now)
		{
			Datagrams.Add({Side.Peer, MoveTemp(Side.Incoming[NumDue].Value)});
			++NumDue;
		}
		Side.Incoming.RemoveAt(0, NumDue);
		Side.Transport->Tick(MoveTemp(Datagrams));
	}

	// One frame of StepMs on both sides.
	void Step(int32 StepMs = 10)
	{
		Now += StepMs;
		TickSide(A);
		TickSide(B);
	}

	// Steps until the condition holds; false when it does not within MaxSteps.
	template <typename T>
	bool StepUntil(T&& Condition, int32 MaxSteps = 20000, int32 StepMs = 10)
	{
		for (int32 Index = 0; Index < MaxSteps; ++Index)
		{
			if (Condition())
			{
				return true;
			}
			Step(StepMs);
		}
		return Condition();
	}
};
