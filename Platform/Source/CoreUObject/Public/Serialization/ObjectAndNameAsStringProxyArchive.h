#pragma once

#include "CoreMinimal.h"
#include "Serialization/ArchiveProxy.h"

// Writes names and object references as text through another archive; on load, objects are
// found by path (and loaded when bInLoadIfFindFails).
struct FObjectAndNameAsStringProxyArchive : public FArchiveProxy
{
	FObjectAndNameAsStringProxyArchive(FArchive& InInnerArchive, bool bInLoadIfFindFails);

	bool bLoadIfFindFails;

	FArchive& operator<<(FName& Obj) override;
	FArchive& operator<<(UObject*& Obj) override;
	FArchive& operator<<(FWeakObjectPtr& Obj) override;
	FArchive& operator<<(FSoftObjectPath& Value) override;
	FArchive& operator<<(FSoftObjectPtr& Value) override;
	FArchive& operator<<(FObjectPtr& Obj) override;
	// Bytes pass through unchanged.
	const uint8* GetRemainingBytesInPlace(int64& OutNum) override;
	uint8* GetSavedBytesInPlace(int64 Position, int64 Num) override;
	FArchive& GetBytesArchive() override;

	// Writes the path name of a saved object as text, exactly the bytes of
	// `FString Path = Obj->GetPathName(); Ar << Path;` (an empty text for null), through the same
	// per-thread cache of stored paths that saved references use, so a repeated object builds no
	// string. For any saving archive; safe from any thread.
	static void SavePathName(FArchive& Ar, const UObject* Obj);

private:
	void LoadObjectPath(UObject*& Obj);
};
