/*
 * Drives a set of message peers that share one clock, one send budget and one receive budget. Tick
 * fixes the time for the whole step, drops peers that timed out, recomputes the rate shares,
 * sends, reads the received datagrams, and sends again so that acknowledgements and replies leave
 * in the same tick. Peers live in numbered slots that are cleared and reused, so RemovePeer and
 * DropPeer first check that the slot still holds the peer they were given. Drop callbacks are
 * queued and run last, after the tick's loops over the peers.
 */
#include "Network/VoxelNetworkTransport.h"

#include "HAL/PlatformTime.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Network/VoxelNetworkTransportPeer.h"
#include "Network/VoxelNetworkDatagram.h"
#include "Network/VoxelNetworkTransportChannel.h"

namespace
{
	// The process-wide start of the clock, taken when the module's statics are made.
	const double GTransportStartTime = FPlatformTime::Seconds();

	TFunction<int32()>& GetTestClock()
	{
		static TFunction<int32()> Clock;
		return Clock;
	}
}

int32 FVoxelNetworkTransport::GetTime()
{
	if (const TFunction<int32()>& Clock = GetTestClock())
	{
		return Clock();
	}
	// The added constant keeps the time well above zero from the start;
	// FVoxelNetworkTransportPeer::ApplyAck reads a WindowStart of 0 as "no delay sample yet".
	return int32(FMath::RoundToInt64((FPlatformTime::Seconds() - GTransportStartTime) * 1000.0)) + 100000000;
}

void FVoxelNetworkTransport::SetClockForTesting(TFunction<int32()> Clock)
{
	GetTestClock() = MoveTemp(Clock);
}

FVoxelNetworkTransport::FVoxelNetworkTransport(const FString& InName, const TSharedRef<FVoxelNetworkTransportSettings>& InSettings)
	: Name(InName)
	, Settings(InSettings)
{
}

FVoxelNetworkTransport::~FVoxelNetworkTransport()
{
	for (const TSharedPtr<FVoxelNetworkTransportPeer>& Peer : Peers)
	{
		if (Peer)
		{
			// A peer may outlive the transport when others hold it. Cleared this way, its
			// SendMessage refuses instead of following a dead pointer.
			Peer->bRemoved = true;
			Peer->Transport = nullptr;
		}
	}
}

TSharedRef<FVoxelNetworkTransportPeer> FVoxelNetworkTransport::CreatePeer(const FString& ConnectionName, FSendDatagram SendDatagram, FReceiveMessage ReceiveMessage,
	FOnDropped OnDropped)
{
	int32 Number = Peers.IndexOfByKey(nullptr);
	if (Number == INDEX_NONE)
	{
		Number = Peers.Add(nullptr);
	}
	const TSharedRef<FVoxelNetworkTransportPeer> Peer = MakeShared<FVoxelNetworkTransportPeer>(*this, Number, ConnectionName, MoveTemp(SendDatagram), MoveTemp(ReceiveMessage));
	Peer->OnDropped = MoveTemp(OnDropped);
	Peers[Number] = Peer;
	// Grants the whole incoming limit at first; AnnounceRates splits it once the remote side's own
	// RateInfo has arrived.
	Peer->QueueControl(uint8(VoxelNetworkDatagram::ERecordKind::RateInfo), Settings->IncomingRateLimit, Settings->OutgoingRateLimit);
	return Peer;
}

void FVoxelNetworkTransport::RemovePeer(FVoxelNetworkTransportPeer& Peer)
{
	if (Peer.bRemoved || Peer.Transport != this || !Peers.IsValidIndex(Peer.PeerNumber) || Peers[Peer.PeerNumber].Get() != &Peer)
	{
		return;
	}
	const TSharedRef<FVoxelNetworkTransportPeer> KeepAlive = Peer.AsShared();
	Settings->Now = GetTime();
	// What is queued gets a last chance to leave, as far as the window allows, without timing out
	// earlier sends. ForgetPeer then releases the rest, and OnDropped is not called on this path.
	Flush(false);
	ForgetPeer(Peer);
}

void FVoxelNetworkTransport::DropPeer(FVoxelNetworkTransportPeer& Peer, const FString& Reason)
{
	if (Peer.bRemoved || Peer.Transport != this || !Peers.IsValidIndex(Peer.PeerNumber) || Peers[Peer.PeerNumber].Get() != &Peer)
	{
		return;
	}
	UE_LOG(LogVoxel, Warning, TEXT("%s: %s; peer dropped"), *Peer.Name, *Reason);
	const TSharedRef<FVoxelNetworkTransportPeer> KeepAlive = Peer.AsShared();
	Peer.bDropped = true;
	ForgetPeer(Peer);
	if (Peer.OnDropped)
	{
		// Queued rather than called, since a drop can start inside SendMessage or a loop over the
		// peers. It runs at the end of a Tick, the next one if the drop came between ticks.
		DropCallbacks.Add(MoveTemp(Peer.OnDropped));
		Peer.OnDropped = nullptr;
	}
}

void FVoxelNetworkTransport::ForgetPeer(FVoxelNetworkTransportPeer& Peer)
{
	Peer.bRemoved = true;
	Peer.ReleaseAll();
	Peers[Peer.PeerNumber] = nullptr;
	bRateInfoDirty = true;
	// The slot number may go to a new peer, which must not inherit the loan.
	if (ReassemblyBorrower == Peer.PeerNumber)
	{
		ReassemblyBorrower = INDEX_NONE;
	}
}

void FVoxelNetworkTransport::DropTimedOutPeers()
{
	const int32 Now = Settings->Now;
	if (Now - LastTimeoutCheck < 1000)
	{
		return;
	}
	LastTimeoutCheck = Now;
	for (int32 Index = 0; Index < Peers.Num(); ++Index)
	{
		const TSharedPtr<FVoxelNetworkTransportPeer> Peer = Peers[Index];
		if (!Peer)
		{
			continue;
		}
		// UnackedSince moves with each data acknowledgement that settles a packet, so this
		// measures time without progress, not the age of the oldest packet.
		if (Peer->NumUnackedData > 0 && Now - Peer->UnackedSince > UnacknowledgedTimeoutMs)
		{
			DropPeer(*Peer, FString::Printf(TEXT("none of the data sent to it was acknowledged for %d ms"), UnacknowledgedTimeoutMs));
		}
		else if (Peer->HasTimedOutReassembly(Now))
		{
			DropPeer(*Peer, FString::Printf(TEXT("a message from it is still incomplete %d ms after its first fragment"), ReassemblyTimeoutMs));
		}
	}
}

void FVoxelNetworkTransport::RunDropCallbacks()
{
	// A callback may drop or remove peers in turn.
	while (DropCallbacks.Num() > 0)
	{
		// Moved out and removed before the call, because the callback may add to DropCallbacks and
		// reallocate it.
		const FOnDropped Callback = MoveTemp(DropCallbacks[0]);
		DropCallbacks.RemoveAt(0);
		Callback();
	}
}

void FVoxelNetworkTransport::Tick(TArray<FReceivedDatagram>&& Datagrams)
{
	Settings->Now = GetTime();
	DropTimedOutPeers();
	ShareOutgoingBudget();
	AnnounceRates();
	Flush(true);
	for (const FReceivedDatagram& Datagram : Datagrams)
	{
		FVoxelNetworkTransportPeer* Peer = Datagram.Peer.Get();
		if (Peer && !Peer->bRemoved && Peer->Transport == this)
		{
			Peer->ReceiveDatagram(Datagram.Bytes);
		}
	}
	Flush(true);
	RunDropCallbacks();
}

void FVoxelNetworkTransport::Flush(bool bResend)
{
	// Peers take turns, one datagram each, so that none waits for another's backlog.
	TArray<TSharedPtr<FVoxelNetworkTransportPeer>> Pending;
	for (const TSharedPtr<FVoxelNetworkTransportPeer>& Peer : Peers)
	{
		if (Peer)
		{
			Pending.Add(Peer);
		}
	}
	while (Pending.Num() > 0)
	{
		for (int32 Index = 0; Index < Pending.Num();)
		{
			FVoxelNetworkTransportPeer& Peer = *Pending[Index];
			// BuildDatagram returns true when it ran out of room, so a peer leaves the rounds once
			// its queues are empty or its window stops it.
			if (Peer.bRemoved || !Peer.BuildDatagram(bResend))
			{
				Pending.RemoveAt(Index);
				continue;
			}
			++Index;
		}
	}
}

void FVoxelNetworkTransport::ShareOutgoingBudget()
{
	const int32 Now = Settings->Now;
	if (Now - LastBudgetTime < 1000 && DatagramsSinceBudget < 1000)
	{
		return;
	}
	// In 64 bits: the first period runs from time 0, and rate × elapsed passes int32 at once.
	const int64 Elapsed = int64(Now) - LastBudgetTime;
	double Budget = double(int64(Settings->OutgoingRateLimit) * Elapsed / 1000);
	double Total = 0.0;
	TArray<FVoxelNetworkTransportPeer*> Sharing;
	for (const TSharedPtr<FVoxelNetworkTransportPeer>& Peer : Peers)
	{
		if (Peer)
		{
			Total += double(Peer->QueuedBytes);
			if (Peer->bRateInfoReceived)
			{
				Sharing.Add(Peer.Get());
			}
		}
	}
	auto SetFloor = [](FVoxelNetworkTransportPeer& Peer, double Floor)
	{
		// Raising the floor lifts Backoff at once; lowering it leaves Backoff alone, and later
		// acknowledgements bring it down in steps.
		Peer.BackoffFloor = FMath::Clamp(Floor, 0.0, FVoxelNetworkTransportPeer::MaxBackoff);
		Peer.Backoff = FMath::Max(Peer.Backoff, Peer.BackoffFloor);
	};
	// Peers whose own granted rate falls short of their share are held to it, and the rest
	// share what they leave.
	for (bool bChanged = true; bChanged;)
	{
		bChanged = false;
		// Example: Budget 1000, A queued 1200 with 300 granted, B queued 800 with 2000 granted.
		// Share is 0.5, and A's 300 is below 600, so A gets floor 0.75 and leaves Budget 700 for
		// Total 800. The next pass finds B within its share, and B ends with floor 1 - 700 / 800 =
		// 0.125.
		const double Share = Budget >= Total ? 1.0 : Budget / Total;
		for (int32 Index = 0; Index < Sharing.Num();)
		{
			FVoxelNetworkTransportPeer& Peer = *Sharing[Index];
			const double Granted = double(int64(Peer.GrantedRate) * Elapsed / 1000);
			const double Queued = double(Peer.QueuedBytes);
			if (Granted < Share * Queued)
			{
				SetFloor(Peer, 1.0 - Granted / Queued);
				Budget -= Granted;
				Total -= Queued;
				Sharing.RemoveAt(Index);
				bChanged = true;
				continue;
			}
			++Index;
		}
	}
	for (FVoxelNetworkTransportPeer* Peer : Sharing)
	{
		SetFloor(*Peer, Budget < Total && Total > 0.0 ? 1.0 - Budget / Total : 0.0);
	}
	for (const TSharedPtr<FVoxelNetworkTransportPeer>& Peer : Peers)
	{
		if (Peer)
		{
			Peer->QueuedBytes = 0;
		}
	}
	LastBudgetTime = Now;
	DatagramsSinceBudget = 0;
}

void FVoxelNetworkTransport::AnnounceRates()
{
	if (!bRateInfoDirty && LastAnnouncedIncomingRate == Settings->IncomingRateLimit && LastAnnouncedOutgoingRate == Settings->OutgoingRateLimit)
	{
		return;
	}
	bRateInfoDirty = false;
	LastAnnouncedIncomingRate = Settings->IncomingRateLimit;
	LastAnnouncedOutgoingRate = Settings->OutgoingRateLimit;

	TArray<FVoxelNetworkTransportPeer*> Sharing;
	for (const TSharedPtr<FVoxelNetworkTransportPeer>& Peer : Peers)
	{
		if (Peer && Peer->bRateInfoReceived)
		{
			Sharing.Add(Peer.Get());
		}
	}
	// Those who ask for less than an equal share get what they ask; the others split the rest
	// equally (rounded down).
	Sharing.StableSort([](const FVoxelNetworkTransportPeer& A, const FVoxelNetworkTransportPeer& B) { return A.RemoteMaxRate < B.RemoteMaxRate; });
	int64 Remaining = FMath::Max(0, Settings->IncomingRateLimit);
	// The ascending order matters: what a modest peer leaves raises the equal share of those after
	// it. With a limit of 1000 and requests of 100, 600 and 900, the shares are 100, then 900 / 2
	// = 450, then 450.
	for (int32 Index = 0; Index < Sharing.Num(); ++Index)
	{
		FVoxelNetworkTransportPeer& Peer = *Sharing[Index];
		const int64 EqualShare = Remaining / (Sharing.Num() - Index);
		const int64 Share = FMath::Min<int64>(Peer.RemoteMaxRate, EqualShare);
		Remaining -= Share;
		Peer.QueueControl(uint8(VoxelNetworkDatagram::ERecordKind::RateInfo), int32(Share), Settings->OutgoingRateLimit);
	}
}
