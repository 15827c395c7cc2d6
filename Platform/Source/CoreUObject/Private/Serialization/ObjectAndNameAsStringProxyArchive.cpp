#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include "Serialization/NameAsString.h"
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
	UE::Serialization::SerializeNameAsString(InnerArchive, Obj);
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
