#pragma once

#include "CoreMinimal.h"

class UNetConnection;
class UObject;
class UClass;
class FArchive;

// How a network archive names objects for one connection. Object references travel as their
// path names; a name that resolves to nothing (or to an object of another class) reads as null.
// Values read from a peer are peer input: callers check what they get.
//
//     UPackageMap Map(Connection);
//     Map.SerializeObject(Ar, UScriptStruct::StaticClass(), Object);
class UPackageMap
{
public:
	explicit UPackageMap(UNetConnection* InConnection = nullptr)
		: Connection(InConnection)
	{
	}
	virtual ~UPackageMap() = default;

	UNetConnection* GetConnection() const
	{
		return Connection;
	}

	// Writes Object's path, or reads one into Object. False when the archive failed.
	virtual bool SerializeObject(FArchive& Ar, UClass* Class, UObject*& Object);

private:
	UNetConnection* Connection = nullptr;
};
