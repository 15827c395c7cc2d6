#pragma once

#include "CoreMinimal.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Startup/DizedCustomVersions.h"
#include "UObject/Object.h"

// An object's stored form as a level or asset file holds it: object and name references as text.
namespace SculptObjectArchiveTest
{
	inline TArray<uint8> WriteObject(UObject& Object)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes, true);
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		Object.Serialize(Proxy);
		return Bytes;
	}

	// False when the archive failed or did not end at the end of Bytes.
	inline bool ReadObject(UObject& Object, const TArray<uint8>& Bytes, const int32 Version = FDizedCustomVersion::LatestVersion)
	{
		FMemoryReader Reader(Bytes, true);
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		Proxy.SetCustomVersion(FDizedCustomVersion::GUID, Version, TEXT("RedizEziderVer"));
		Object.Serialize(Proxy);
		return !Proxy.IsError() && !Reader.IsError() && Reader.Tell() == Bytes.Num();
	}
}
