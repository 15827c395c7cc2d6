#pragma once

// Saving and loading a terminal graph's stored form as an asset does (tagged properties, objects
// and names as strings), for the targets that parse serialized graphs.

#include "Graph/VoxelSerializedGraph.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

namespace Kavri::Fuzz
{
	inline TArray<uint8> SaveSerializedGraph(FVoxelSerializedGraph& Graph)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes, true);
		Writer.SetIsPersistent(true);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		FVoxelSerializedGraph::StaticStruct()->SerializeItem(Archive, &Graph, nullptr);
		return Bytes;
	}

	// False when the bytes could not be read whole.
	inline bool LoadSerializedGraph(TConstArrayView<uint8> Bytes, FVoxelSerializedGraph& Graph)
	{
		FMemoryReaderView Reader(Bytes, true);
		Reader.SetIsPersistent(true);
		FObjectAndNameAsStringProxyArchive Archive(Reader, false);
		FVoxelSerializedGraph::StaticStruct()->SerializeItem(Archive, &Graph, nullptr);
		return !Archive.IsError() && !Reader.IsError();
	}
}
