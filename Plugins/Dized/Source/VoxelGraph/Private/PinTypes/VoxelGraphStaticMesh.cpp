/*
 * Converts between static mesh objects and the struct that carries them on a pin.
 */
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "Engine/StaticMesh.h"

UClass* FVoxelGraphStaticMeshPinType::GetAllowedClass() const
{
	return UStaticMesh::StaticClass();
}

UScriptStruct* FVoxelGraphStaticMeshPinType::GetStruct() const
{
	return FVoxelGraphStaticMesh::StaticStruct();
}

FVoxelObjectPtr FVoxelGraphStaticMeshPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	// The type check must precede the cast below, because Memory is untyped and only Struct tells
	// what it holds.
	if (!Struct || !Memory || !Struct->IsChildOf(FVoxelGraphStaticMesh::StaticStruct()))
	{
		return {};
	}
	return static_cast<const FVoxelGraphStaticMesh*>(Memory)->StaticMesh;
}

FVoxelInstancedStruct FVoxelGraphStaticMeshPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelGraphStaticMesh Value;
	// Null or an object of another class yields a struct with its default StaticMesh.
	if (Object && Object->IsA(UStaticMesh::StaticClass()))
	{
		Value.StaticMesh = FVoxelObjectPtr(Object);
	}
	return FVoxelInstancedStruct::Make(Value);
}
