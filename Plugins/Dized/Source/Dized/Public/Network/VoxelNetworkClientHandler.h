#pragma once

#include "CoreMinimal.h"
#include "Network/VoxelNetworkPeer.h"

// The client side of a replicated feature: the peer that talks to the server's handler of the
// same identifier. Registered with FVoxelNetworkManager::RegisterClientHandler; messages the
// server sent before registration wait on the slot and arrive, in order, once it is bound.
class FVoxelNetworkClientHandler : public FVoxelNetworkPeer
{
public:
	FVoxelNetworkClientHandler() = default;
};
