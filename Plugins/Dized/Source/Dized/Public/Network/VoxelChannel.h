#pragma once

#include "CoreMinimal.h"
#include "Engine/Channel.h"
#include "VoxelChannel.generated.h"

class FVoxelNetworkConnection;

// The engine channel "Dized", opened by every connection of every net driver (the module adds
// its definition to each driver class's defaults at start-up). It only carries the voxel
// transport's datagrams, one per bunch; the network manager of the world's game instance gives
// it its FVoxelNetworkConnection.
UCLASS()
class UVoxelChannel : public UChannel
{
	GENERATED_BODY()

public:
	static const FName ChannelName;

	// Queues the bunch's bytes as one datagram for the manager's next tick, ticking the manager
	// first when the channel has no connection yet.
	void ReceivedBunch(FInBunch& Bunch) override;

	// Empty until the manager attaches one.
	TWeakPtr<FVoxelNetworkConnection> VoxelConnection;
};
