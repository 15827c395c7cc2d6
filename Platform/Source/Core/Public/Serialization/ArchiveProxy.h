#pragma once

#include "CoreTypes.h"
#include "Serialization/Archive.h"

// Passes everything to an inner archive, which must outlive the proxy. Flags, the error state
// and custom versions are the inner archive's own (a change through either is seen by both),
// and the proxy answers with the inner archive's name. Derived proxies override the few
// operations they change.
class FArchiveProxy : public FArchive
{
public:
	explicit FArchiveProxy(FArchive& InInnerArchive);

	using FArchive::operator<<;

	virtual FArchive& operator<<(FName& Value) override;
	virtual FArchive& operator<<(UObject*& Value) override;
	virtual FArchive& operator<<(FField*& Value) override;
	virtual FArchive& operator<<(FObjectPtr& Value) override;
	virtual FArchive& operator<<(FSoftObjectPath& Value) override;
	virtual FArchive& operator<<(FSoftObjectPtr& Value) override;
	virtual FArchive& operator<<(FWeakObjectPtr& Value) override;
	virtual FArchive& operator<<(FLazyObjectPtr& Value) override;

	virtual void Serialize(void* V, int64 Length) override;
	virtual void SerializeBits(void* V, int64 LengthBits) override;
	virtual void SerializeInt(uint32& Value, uint32 Max) override;
	virtual void SerializeIntPacked(uint32& Value) override;
	virtual int64 Tell() override;
	virtual int64 TotalSize() override;
	virtual bool AtEnd() override;
	virtual void Seek(int64 InPos) override;
	virtual void Flush() override;
	virtual bool Close() override;
	virtual FString GetArchiveName() const override;
	virtual FLinker* GetLinker() override;
	virtual void CountBytes(SIZE_T InNum, SIZE_T InMax) override;
	virtual void UsingCustomVersion(const FGuid& Key) override;

	FArchive& GetInnerArchive()
	{
		return InnerArchive;
	}

protected:
	FArchive& InnerArchive;
};
