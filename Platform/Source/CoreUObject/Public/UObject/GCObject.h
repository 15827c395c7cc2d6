#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"

class UObject;
class UScriptStruct;
class UStruct;

// Receives the references an object or referencer holds. References it is handed to
// garbage objects are cleared, so holders see null after a collection.
class FReferenceCollector
{
public:
	virtual ~FReferenceCollector() = default;

	virtual void HandleObjectReference(UObject*& Object, const UObject* ReferencingObject) = 0;
	virtual bool IsIgnoringArchetypeRef() const { return false; }
	virtual bool IsIgnoringTransient() const { return false; }

	template<typename T>
	void AddReferencedObject(T*& Object, const UObject* ReferencingObject = nullptr)
	{
		HandleObjectReference(*reinterpret_cast<UObject**>(&Object), ReferencingObject);
	}
	template<typename T>
	void AddReferencedObject(TObjectPtr<T>& Object, const UObject* ReferencingObject = nullptr)
	{
		HandleObjectReference(*reinterpret_cast<UObject**>(&Object), ReferencingObject);
	}
	template<typename T>
	void AddReferencedObject(const T*& Object, const UObject* ReferencingObject = nullptr)
	{
		HandleObjectReference(*reinterpret_cast<UObject**>(const_cast<T**>(&Object)), ReferencingObject);
	}
	template<typename T>
	void AddReferencedObjects(TArray<T*>& Objects, const UObject* ReferencingObject = nullptr)
	{
		for (T*& Object : Objects)
		{
			AddReferencedObject(Object, ReferencingObject);
		}
	}
	template<typename T>
	void AddReferencedObjects(TArray<TObjectPtr<T>>& Objects, const UObject* ReferencingObject = nullptr)
	{
		for (TObjectPtr<T>& Object : Objects)
		{
			AddReferencedObject(Object, ReferencingObject);
		}
	}
	// The objects referenced from a structure value.
	void AddReferencedObjects(const UScriptStruct* Struct, void* StructMemory, const UObject* ReferencingObject = nullptr);
	void AddPropertyReferences(const UStruct* Struct, void* Memory, const UObject* ReferencingObject = nullptr);
};

// A non-object that keeps objects alive: every live FGCObject is asked for its references
// each collection.
class FGCObject
{
public:
	FGCObject();
	FGCObject(const FGCObject& Other);
	FGCObject& operator=(const FGCObject&) { return *this; }
	virtual ~FGCObject();

	virtual void AddReferencedObjects(FReferenceCollector& Collector) = 0;
	virtual FString GetReferencerName() const { return TEXT("FGCObject"); }

	// Calls Visitor for every live referencer (under the referencer lock).
	static void ForEachReferencer(TFunctionRef<void(FGCObject&)> Visitor);
};
