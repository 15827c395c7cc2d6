/*
 * Copies the payload of an incoming bunch into the voxel connection's ReceivedDatagrams, leaving
 * the parsing to others.
 */
#include "Network/VoxelChannel.h"

#include "Engine/World.h"
#include "Net/DataBunch.h"
#include "Network/VoxelNetworkConnection.h"
#include "Network/VoxelNetworkManager.h"

const FName UVoxelChannel::ChannelName(TEXT("Dized"));

void UVoxelChannel::ReceivedBunch(FInBunch& Bunch)
{
	if (Broken || bTornOff)
	{
		return;
	}
	TSharedPtr<FVoxelNetworkConnection> Pinned = VoxelConnection.Pin();
	if (!Pinned)
	{
		UWorld* World = GetWorld();
		if (!World)
		{
			return;
		}
		const TSharedPtr<FVoxelNetworkManager> Manager = FVoxelNetworkManager::Get(World);
		if (!Manager)
		{
			return;
		}
		// The bunch may arrive before a voxel connection is bound to this channel; ticking the
		// manager gives it one chance to do so.
		Manager->Tick();
		Pinned = VoxelConnection.Pin();
		if (!Pinned)
		{
			return;
		}
	}
	// Datagrams are whole bytes, so a bunch with stray bits is ignored.
	if (Bunch.GetBitsLeft() % 8 != 0)
	{
		return;
	}
	TArray<uint8> Bytes;
	Bytes.SetNumUninitialized(int32(Bunch.GetBytesLeft()));
	Bunch.Serialize(Bytes.GetData(), Bytes.Num());
	if (Bunch.IsError())
	{
		return;
	}
	Pinned->ReceivedDatagrams.Add(MoveTemp(Bytes));
}
