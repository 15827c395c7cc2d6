/*
 * Converts between objects and the structures that hold them weakly on pins, for any object and
 * for static meshes. Both pin types use the same two templates and supply only the allowed class
 * and the member that holds the pointer.
 */
#include "VoxelRuntimeObject.h"
#include "Engine/StaticMesh.h"

namespace
{
	// A null object or one of another class still gives a structure of the pin's type, with the
	// member left at its default: a texture offered to the static mesh type is dropped this way.
	// ValueType must match PinType.GetStruct().
	template <typename ValueType>
	FVoxelInstancedStruct MakeWeakValue(const FVoxelObjectPinType& PinType, const UObject* Object, FVoxelObjectPtr ValueType::* Member)
	{
		FVoxelInstancedStruct Result;
		Result.InitializeAs(PinType.GetStruct());
		if (Object && Object->IsA(PinType.GetAllowedClass()))
		{
			Result.Get<ValueType>().*Member = FVoxelObjectPtr(Object);
		}
		return Result;
	}

	template <typename ValueType>
	FVoxelObjectPtr GetWeakValue(const FVoxelObjectPinType& PinType, const UScriptStruct* Struct, const void* Memory, FVoxelObjectPtr ValueType::* Member)
	{
		// The memory is cast without further checks, so the structure must match exactly.
		if (Struct != PinType.GetStruct() || !Memory)
		{
			return {};
		}
		return static_cast<const ValueType*>(Memory)->*Member;
	}
}

UClass* FVoxelRuntimeObjectPinType::GetAllowedClass() const
{
	return UObject::StaticClass();
}

FVoxelObjectPtr FVoxelRuntimeObjectPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	return GetWeakValue(*this, Struct, Memory, &FVoxelRuntimeObject::Object);
}

FVoxelInstancedStruct FVoxelRuntimeObjectPinType::MakeStructValue(const UObject* Object) const
{
	return MakeWeakValue(*this, Object, &FVoxelRuntimeObject::Object);
}

UClass* FVoxelGraphStaticMeshPinType::GetAllowedClass() const
{
	return UStaticMesh::StaticClass();
}

FVoxelObjectPtr FVoxelGraphStaticMeshPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	return GetWeakValue(*this, Struct, Memory, &FVoxelGraphStaticMesh::StaticMesh);
}

FVoxelInstancedStruct FVoxelGraphStaticMeshPinType::MakeStructValue(const UObject* Object) const
{
	return MakeWeakValue(*this, Object, &FVoxelGraphStaticMesh::StaticMesh);
}
