#pragma once

// What a client's sculpt edits may make a server hold, and the log of the edits it refuses. A
// server applies edits one at a time, each over a dense working grid of the edit's box (about
// 34 bytes a voxel for a volume edit), so the box bounds what one application allocates and the
// queue bounds what waits for it:
//
//     if (Edit.ModifierBytes.Num() > FVoxelSculptPeerEdits::MaxModifierBytes)
//     {
//         RefusalLog.Report(EVoxelSculptPeerEditRefusal::ModifierTooLarge, TEXT("volume"), TEXT("..."));
//         return;
//     }
//
// A refused edit changes nothing and the client is not told: the protocol has no refusal, and
// the client's prediction of it goes as for an edit whose bytes do not read back. The server
// logs it, as a warning the first time per connection and reason and as a verbose line after,
// so that a flood of edits does not flood the log too. None of this bounds the server's own
// edits. Game thread only.

#include "CoreMinimal.h"

enum class EVoxelSculptPeerEditRefusal : uint8
{
	ModifierTooLarge,
	PeerQueueFull,
	QueueFull,
	BoxTooLarge,
};

namespace FVoxelSculptPeerEdits
{
	// A modifier is a few values: a sphere serializes to about 200 bytes, a paint or graph
	// modifier with its overrides to a few KB. 16 KiB leaves room for many overrides and keeps
	// a connection's full queue at 1 MiB of modifier bytes.
	constexpr int32 MaxModifierBytes = 16384;
	// Edits of one connection waiting for the server: a second of a brush stroke sent every frame
	// while the server applies one every other frame.
	constexpr int32 MaxQueuedPerPeer = 64;
	// Edits of all connections waiting together: sixteen clients at their full share.
	constexpr int32 MaxQueued = 1024;
	// Voxels of the working grid of one volume edit (its box grown by 2 voxels, in whole chunks of
	// 8, with one chunk of border): 128^3, about 71 MB at its peak. At the sculpt's default of 100
	// units a voxel that admits a sphere of radius 53 voxels, 5,300 units, about five times the
	// largest sphere the game's own tools sculpt (1,000 units, a grid of 56^3); the previous bound,
	// 0x3fffffff voxels, let one 537-byte message ask for about 34 GB.
	constexpr int64 MaxVolumeVoxels = 2097152;
	// Cells of the working grid of one height edit (its box grown by 2 cells, in whole tiles of
	// 16, with one tile of margin before and two after): 1024^2, about 18 MB at its peak. At the
	// default of 100 units a cell that admits a circle of radius 493 cells, 49,300 units, where
	// the game's own height scene flattens 100 units.
	constexpr int64 MaxHeightCells = 1048576;
}

// The refusals of one connection.
struct FVoxelSculptPeerEditLog
{
	uint8 Warned = 0;

	// "Refused a <Kind> sculpt edit from a client: <Why>".
	void Report(EVoxelSculptPeerEditRefusal Refusal, const TCHAR* Kind, const FString& Why);
};
