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

private:
	void LoadObjectPath(UObject*& Obj);
};
