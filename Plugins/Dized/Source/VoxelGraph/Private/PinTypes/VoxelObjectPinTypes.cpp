/*
 * Implements three object pin types that differ in how their struct refers to the object. The
 * runtime type stores an object pointer, while the soft object and soft class types store a path
 * name, written by MakePath and turned back into an object by ResolvePath. Each GetObject reads
 * its struct through AsValue, and a mismatch gives an empty pointer.
 */
#include "PinTypes/VoxelObjectPinTypes.h"
#include "PinTypes/VoxelRuntimeObject.h"
#include "PinTypes/VoxelSoftObjectPath.h"
#include "UObject/SoftObjectPath.h"

namespace
{
	template <typename T>
	const T* AsValue(const UScriptStruct* Struct, const void* Memory)
	{
		// Memory is cast only when Struct is T or derives from it; otherwise callers get null and
		// return an empty result.
		return Struct && Memory && Struct->IsChildOf(T::StaticStruct()) ? static_cast<const T*>(Memory) : nullptr;
	}

	// The object a path names: in memory, else loaded with its package; null for None.
	UObject* ResolvePath(const FName Path)
	{
		// None stands for no path at all: nothing to look up or load.
		if (Path.IsNone())
		{
			return nullptr;
		}
		// May load the package synchronously, so GetObject on either path type can block. A path
		// that cannot be loaded gives null.
		return FSoftObjectPath(Path.ToString()).TryLoad();
	}

	// The top-level asset path of Object as a name: a sub-object's own part is dropped.
	FName MakePath(const UObject& Object)
	{
		return FName(*FSoftObjectPath(&Object).GetAssetPath().ToString());
	}
}

UClass* FVoxelRuntimeObjectPinType::GetAllowedClass() const
{
	return UObject::StaticClass();
}

UScriptStruct* FVoxelRuntimeObjectPinType::GetStruct() const
{
	return FVoxelRuntimeObject::StaticStruct();
}

FVoxelObjectPtr FVoxelRuntimeObjectPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	const FVoxelRuntimeObject* Value = AsValue<FVoxelRuntimeObject>(Struct, Memory);
	return Value ? Value->Object : FVoxelObjectPtr();
}

FVoxelInstancedStruct FVoxelRuntimeObjectPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelRuntimeObject Value;
	if (Object)
	{
		// Any class is accepted here, so null is the only case that keeps the default value.
		Value.Object = FVoxelObjectPtr(Object);
	}
	return FVoxelInstancedStruct::Make(Value);
}

UClass* FVoxelSoftObjectPathPinType::GetAllowedClass() const
{
	return UObject::StaticClass();
}

UScriptStruct* FVoxelSoftObjectPathPinType::GetStruct() const
{
	return FVoxelSoftObjectPath::StaticStruct();
}

FVoxelObjectPtr FVoxelSoftObjectPathPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	const FVoxelSoftObjectPath* Value = AsValue<FVoxelSoftObjectPath>(Struct, Memory);
	return Value ? FVoxelObjectPtr(ResolvePath(Value->Path)) : FVoxelObjectPtr();
}

FVoxelInstancedStruct FVoxelSoftObjectPathPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelSoftObjectPath Value;
	if (Object)
	{
		// The round trip through GetObject can return a different object: a sub-object at
		// /Game/Map.Map:Level is stored as /Game/Map.Map and resolves to that outer asset.
		Value.Path = MakePath(*Object);
	}
	return FVoxelInstancedStruct::Make(Value);
}

UClass* FVoxelSoftClassPathPinType::GetAllowedClass() const
{
	// The values of this pin are classes themselves, so the allowed class is the class of UClass
	// objects.
	return UClass::StaticClass();
}

UScriptStruct* FVoxelSoftClassPathPinType::GetStruct() const
{
	return FVoxelSoftClassPath::StaticStruct();
}

FVoxelObjectPtr FVoxelSoftClassPathPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	const FVoxelSoftClassPath* Value = AsValue<FVoxelSoftClassPath>(Struct, Memory);
	if (!Value)
	{
		return {};
	}
	UObject* Object = ResolvePath(Value->Path);
	// A name can resolve to an object that is not a class, for example a mesh, so the result is
	// checked after loading and dropped if it does not fit.
	return Object && Object->IsA(UClass::StaticClass()) ? FVoxelObjectPtr(Object) : FVoxelObjectPtr();
}

FVoxelInstancedStruct FVoxelSoftClassPathPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelSoftClassPath Value;
	// An ordinary object is not replaced by its class: it leaves Path at its default, just as null
	// does.
	if (Object && Object->IsA(UClass::StaticClass()))
	{
		Value.Path = MakePath(*Object);
	}
	return FVoxelInstancedStruct::Make(Value);
}
