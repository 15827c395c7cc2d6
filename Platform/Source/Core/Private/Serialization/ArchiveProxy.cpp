/*
 * Wraps another archive and passes reads, writes, positioning and queries straight to it, so a
 * derived proxy need only override what it wants to change. The inner archive is held by reference
 * and must outlive the proxy. State is shared at construction, which keeps both archives' flags
 * and versions in step.
 */
#include "Serialization/ArchiveProxy.h"

FArchiveProxy::FArchiveProxy(FArchive& InInnerArchive)
	: InnerArchive(InInnerArchive)
{
	ShareStateWith(InInnerArchive);
}

FArchive& FArchiveProxy::operator<<(FName& Value)
{
	// Uses the inner archive's own operator, since the base version would store a string even
	// where the inner archive has another form for names. Returning the proxy keeps the rest of a
	// << chain passing through it.
	InnerArchive << Value;
	return *this;
}

FArchive& FArchiveProxy::operator<<(UObject*& Value)
{
	InnerArchive << Value;
	return *this;
}

FArchive& FArchiveProxy::operator<<(FField*& Value)
{
	InnerArchive << Value;
	return *this;
}

FArchive& FArchiveProxy::operator<<(FObjectPtr& Value)
{
	InnerArchive << Value;
	return *this;
}

FArchive& FArchiveProxy::operator<<(FSoftObjectPath& Value)
{
	InnerArchive << Value;
	return *this;
}

FArchive& FArchiveProxy::operator<<(FSoftObjectPtr& Value)
{
	InnerArchive << Value;
	return *this;
}

FArchive& FArchiveProxy::operator<<(FWeakObjectPtr& Value)
{
	InnerArchive << Value;
	return *this;
}

FArchive& FArchiveProxy::operator<<(FLazyObjectPtr& Value)
{
	InnerArchive << Value;
	return *this;
}

void FArchiveProxy::Serialize(void* V, int64 Length)
{
	InnerArchive.Serialize(V, Length);
}

void FArchiveProxy::SerializeBits(void* V, int64 LengthBits)
{
	// Forwarded whole: the base version would round the bits up to bytes before the inner archive
	// saw them.
	InnerArchive.SerializeBits(V, LengthBits);
}

void FArchiveProxy::SerializeInt(uint32& Value, uint32 Max)
{
	InnerArchive.SerializeInt(Value, Max);
}

void FArchiveProxy::SerializeIntPacked(uint32& Value)
{
	InnerArchive.SerializeIntPacked(Value);
}

int64 FArchiveProxy::Tell()
{
	return InnerArchive.Tell();
}

int64 FArchiveProxy::TotalSize()
{
	return InnerArchive.TotalSize();
}

bool FArchiveProxy::AtEnd()
{
	return InnerArchive.AtEnd();
}

void FArchiveProxy::Seek(int64 InPos)
{
	InnerArchive.Seek(InPos);
}

void FArchiveProxy::Flush()
{
	InnerArchive.Flush();
}

bool FArchiveProxy::Close()
{
	return InnerArchive.Close();
}

FString FArchiveProxy::GetArchiveName() const
{
	return InnerArchive.GetArchiveName();
}

FLinker* FArchiveProxy::GetLinker()
{
	return InnerArchive.GetLinker();
}

void FArchiveProxy::CountBytes(SIZE_T InNum, SIZE_T InMax)
{
	InnerArchive.CountBytes(InNum, InMax);
}

void FArchiveProxy::UsingCustomVersion(const FGuid& Key)
{
	InnerArchive.UsingCustomVersion(Key);
}
