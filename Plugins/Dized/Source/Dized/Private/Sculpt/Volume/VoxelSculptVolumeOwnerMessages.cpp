// Placeholder message side of the replicated owners until the replication messages land: nothing
// is sent, a client loads no chunk and reads no modifier.
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeClientOwner.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Network/VoxelNetworkPeer.h"
#include "Sculpt/Height/VoxelEmptyBulkLoader.h"

class FVoxelSculptVolumeClientLoader : public FVoxelEmptyBulkLoader
{
};

TSharedRef<FVoxelNetworkPeer> FVoxelSculptVolumeServerOwner::MakePeer()
{
	return MakeShared<FVoxelNetworkPeer>();
}

void FVoxelSculptVolumeServerOwner::SendSetSculptData(const FVoxelBulkPtr& NewData)
{
}

void FVoxelSculptVolumeServerOwner::SendApplyModifier(const FGuid& Guid, TArray<uint8>&& ModifierBytes, const FVoxelBulkHash& OldHash, const FVoxelBulkHash& NewHash)
{
}

TArray<uint8> FVoxelSculptVolumeServerOwner::SerializeModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier)
{
	return {};
}

TSharedRef<FVoxelBulkLoader> FVoxelSculptVolumeClientOwner::GetBulkLoader() const
{
	return Loader;
}

void FVoxelSculptVolumeClientOwner::OnRegistered()
{
}

void FVoxelSculptVolumeClientOwner::OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message)
{
}

void FVoxelSculptVolumeClientOwner::SendApplyModifier(const FGuid& Guid, TArray<uint8>&& ModifierBytes)
{
}

TSharedRef<FVoxelSculptVolumeClientLoader> FVoxelSculptVolumeClientOwner::MakeClientLoader()
{
	return MakeShared<FVoxelSculptVolumeClientLoader>();
}

TSharedPtr<const FVoxelVolumeModifier> FVoxelSculptVolumeClientOwner::ReadModifier(const TArray<uint8>& ModifierBytes) const
{
	return nullptr;
}
