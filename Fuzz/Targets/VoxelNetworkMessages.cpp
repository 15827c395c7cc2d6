// A message as a voxel connection receives it from the transport: control messages that bind
// slots, and user messages decoded for the handler or peer of their slot. The first byte picks
// the receiving end (bit 7: the server's connection) and the slot; the rest is the message.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Network/VoxelNetworkClientHandler.h"
#include "Network/VoxelNetworkConnection.h"
#include "Network/VoxelNetworkControlMessage.h"
#include "Network/VoxelNetworkMessage.h"
#include "Network/VoxelNetworkServerHandler.h"
#include "Network/VoxelNetworkTransport.h"

namespace
{
	constexpr uint64 HandlerId = 42;

	class FFuzzServerHandler : public FVoxelNetworkServerHandler
	{
	public:
		TSharedRef<FVoxelNetworkPeer> MakePeer() override
		{
			return MakeShared<FVoxelNetworkPeer>();
		}
	};

	using VoxelNetworkControlMessage::EKind;
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 1)
	{
		return;
	}
	const TSharedRef<FVoxelNetworkTransport> Transport = MakeShared<FVoxelNetworkTransport>(TEXT("Fuzz"), MakeShared<FVoxelNetworkTransportSettings>());
	const bool bServerSide = (Data[0] & 0x80) != 0;
	const uint8 Slot = Data[0] & 0x7F;
	const TSharedRef<FVoxelNetworkConnection> Connection = MakeShared<FVoxelNetworkConnection>(Transport, nullptr, TEXT("fuzz"), bServerSide);
	Connection->Initialize();

	const TSharedRef<FVoxelNetworkClientHandler> Client = MakeShared<FVoxelNetworkClientHandler>();
	Client->HandlerId = HandlerId;
	const TSharedRef<FFuzzServerHandler> Server = MakeShared<FFuzzServerHandler>();
	Server->HandlerId = HandlerId;
	if (bServerSide)
	{
		Connection->AttachServerHandler(Server);
	}
	else
	{
		// A bound handler on slot 0, an open slot without one on slot 1.
		Connection->AttachClientHandler(Client);
		Connection->OnMessageReceived(0, VoxelNetworkControlMessage::Make(EKind::Open, HandlerId));
		Connection->OnMessageReceived(1, VoxelNetworkControlMessage::Make(EKind::Open, HandlerId + 1));
	}
	Connection->OnMessageReceived(Slot, TArray<uint8>(Data + 1, int32(FMath::Min<size_t>(Size - 1, 1 << 24))));
	if (bServerSide)
	{
		Kavri::Fuzz::Require(Connection->GetSlot(0) && Connection->GetSlot(0)->HandlerId == HandlerId, "a client changed the server's slot");
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What a server's peer sends a client on slot 0, and what a client sends back.
	FVoxelNetworkPeer ServerPeer;
	FVoxelNetworkServerToClientMessage ToClient;
	for (int32 Index = 0; Index < 2; ++Index)
	{
		TArray<uint8> Seed{0};
		Seed.Append(ServerPeer.SerializeMessage(ToClient));
		Seeds.Add(Seed);
	}
	FVoxelNetworkPeer ClientPeer;
	FVoxelNetworkClientToServerMessage ToServer;
	TArray<uint8> Reply{0x80};
	Reply.Append(ClientPeer.SerializeMessage(ToServer));
	Seeds.Add(Reply);
	for (const EKind Kind : {EKind::Open, EKind::Close})
	{
		TArray<uint8> Control{0};
		Control.Append(VoxelNetworkControlMessage::Make(Kind, HandlerId));
		Seeds.Add(Control);
	}

	// No control message is a megabyte long: a saved one followed by a megabyte of bytes that are not its.
	{
		TArray<uint8> Large = Seeds.Last();
		while (Large.Num() < 1000000)
		{
			Large.Add(uint8(Large.Num() * 31));
		}
		Seeds.Add(MoveTemp(Large));
	}
}
