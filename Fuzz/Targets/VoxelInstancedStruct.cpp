// The binary form of an instanced structure as saved values carry it (structure path, object
// reference and value size through the object-and-name-as-string proxy).

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Serialization/VoxelArchive.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Utilities/VoxelObjectUtilities.h"

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	FVoxelArchiveReader Reader(TConstArrayView64<uint8>(Data, int64(Size)));
	FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
	FVoxelInstancedStruct Holder;
	Holder.Serialize(Proxy);
	int32 NextField = 0;
	Proxy << NextField;
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	TArray<UScriptStruct*> Structs = FVoxelUtilities::GetDerivedStructs(FVoxelVirtualStruct::StaticStruct(), true);
	Structs.Add(nullptr);
	for (UScriptStruct* Struct : Structs)
	{
		FVoxelInstancedStruct Holder;
		Holder.InitializeAs(Struct);
		FVoxelArchiveWriter Writer;
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		Holder.Serialize(Proxy);
		int32 NextField = 7;
		Proxy << NextField;
		Seeds.Add(TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num())));
	}

	// No instanced structure is a megabyte long: a saved one followed by a megabyte of bytes that are not its.
	{
		TArray<uint8> Large = Seeds.Last();
		while (Large.Num() < 1000000)
		{
			Large.Add(uint8(Large.Num() * 31));
		}
		Seeds.Add(MoveTemp(Large));
	}
}
