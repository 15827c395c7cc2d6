#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"

// MakeSerializedChainGraph(3) (Graph/VoxelSerializedGraphFixtures.h) as the tagged form wrote it
// before structure elements of containers were saved against their structure's default: every
// member of every node, pin, pin type, pin value and link stored, defaults included. Assets saved
// then hold this form; it must keep loading. Read from VoxelTestSupport's
// Data/SerializedChainGraphOlderForm.bin; empty, with an error logged, when the file cannot be read.
//
//	const TArray<uint8> Older = LoadSerializedChainGraphOlderForm();
TArray<uint8> LoadSerializedChainGraphOlderForm();
