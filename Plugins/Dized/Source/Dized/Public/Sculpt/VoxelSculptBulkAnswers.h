#pragma once

// The chunk answers a sculpt server peer has sent and the transport still holds, by hash, so that
// a chunk asked for again (by a client, or by many requests of a hostile one) goes out as the
// same shared bytes instead of a fresh copy per request:
//
//     if (const TSharedPtr<const TArray<uint8>> Sent = Answers.Find(Hash)) { Peer.SendSerialized(Sent.ToSharedRef()); return; }
//     Answers.Add(Hash, Peer.SendMessageShared(Answer));
//
// Entries are weak: bytes the transport released (acknowledged, or the peer gone) are forgotten,
// so what is kept never outlives what the transport bounds. Game thread only.

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"

class FVoxelSculptBulkAnswers
{
public:
	TSharedPtr<const TArray<uint8>> Find(const FVoxelBulkHash& Hash) const;
	// Nothing for null bytes.
	void Add(const FVoxelBulkHash& Hash, const TSharedPtr<const TArray<uint8>>& Bytes);

private:
	TMap<FVoxelBulkHash, TWeakPtr<const TArray<uint8>>> Answers;
	int32 NumAfterLastPrune = 0;
};
