#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

FObjectAndNameAsStringProxyArchive::FObjectAndNameAsStringProxyArchive(FArchive& InInnerArchive, bool bInLoadIfFindFails)
	: FArchiveProxy(InInnerArchive)
	, bLoadIfFindFails(bInLoadIfFindFails)
{
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(FName& Obj)
{
	// A name about to be loaded over is not worth turning into text.
	FString Text;
	if (!IsLoading())
	{
		Obj.ToString(Text);
	}
	InnerArchive << Text;
	if (IsLoading())
	{
		Obj = FName(*Text);
	}
	return *this;
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(UObject*& Obj)
{
	FString Path = Obj ? Obj->GetPathName() : FString();
	InnerArchive << Path;
	if (IsLoading())
	{
		Obj = nullptr;
		if (!Path.IsEmpty() && Path != TEXT("None"))
		{
			Obj = StaticFindObject(nullptr, nullptr, *Path);
			if (!Obj && bLoadIfFindFails)
			{
				Obj = StaticLoadObject(nullptr, nullptr, *Path, nullptr, LOAD_Quiet | LOAD_NoWarn);
			}
		}
	}
	return *this;
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(FWeakObjectPtr& Obj)
{
	UObject* Object = Obj.Get(true);
	*this << Object;
	if (IsLoading())
	{
		Obj = Object;
	}
	return *this;
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(FSoftObjectPath& Value)
{
	Value.Serialize(*this);
	return *this;
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(FSoftObjectPtr& Value)
{
	Value.Serialize(*this);
	return *this;
}

FArchive& FObjectAndNameAsStringProxyArchive::operator<<(FObjectPtr& Obj)
{
	return *this << reinterpret_cast<UObject*&>(Obj);
}
