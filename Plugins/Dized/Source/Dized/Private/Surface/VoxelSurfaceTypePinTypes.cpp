/*
 * Converts between surface type assets, as picked on a pin, and the struct values that graphs work
 * with: a single surface type, or a blend made from one. GetObject reads an asset back out of a
 * struct value, and MakeStructValue does the reverse.
 */
#include "Surface/VoxelSurfaceTypePinTypes.h"

#include "Surface/VoxelSurfaceTypeInterface.h"

namespace
{
	// Null or an object of another class gives the default surface type, so both MakeStructValue
	// methods return a struct either way.
	FVoxelSurfaceType SurfaceTypeOf(const UObject* Object)
	{
		const UVoxelSurfaceTypeInterface* Asset = Object && Object->IsA(UVoxelSurfaceTypeInterface::StaticClass()) ? static_cast<const UVoxelSurfaceTypeInterface*>(Object) : nullptr;
		return Asset ? FVoxelSurfaceType(Asset) : FVoxelSurfaceType();
	}
}

UClass* FVoxelSurfaceTypePinType::GetAllowedClass() const
{
	return UVoxelSurfaceTypeInterface::StaticClass();
}

UScriptStruct* FVoxelSurfaceTypePinType::GetStruct() const
{
	return FVoxelSurfaceType::StaticStruct();
}

FVoxelObjectPtr FVoxelSurfaceTypePinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	if (Struct != GetStruct() || !Memory)
	{
		return {};
	}
	return static_cast<const FVoxelSurfaceType*>(Memory)->GetSurfaceTypeInterface();
}

FVoxelInstancedStruct FVoxelSurfaceTypePinType::MakeStructValue(const UObject* Object) const
{
	return FVoxelInstancedStruct::Make(SurfaceTypeOf(Object));
}

UClass* FVoxelSurfaceTypeBlendPinType::GetAllowedClass() const
{
	return UVoxelSurfaceTypeInterface::StaticClass();
}

UScriptStruct* FVoxelSurfaceTypeBlendPinType::GetStruct() const
{
	return FVoxelSurfaceTypeBlend::StaticStruct();
}

FVoxelObjectPtr FVoxelSurfaceTypeBlendPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	if (Struct != GetStruct() || !Memory)
	{
		return {};
	}
	const FVoxelSurfaceTypeBlend& Blend = *static_cast<const FVoxelSurfaceTypeBlend*>(Memory);
	// A blend can hold several types but only one asset can be returned, so the top layer stands
	// for all; an empty blend has no top layer to ask.
	return Blend.IsEmpty() ? FVoxelObjectPtr() : Blend.GetTopLayer().Type.GetSurfaceTypeInterface();
}

FVoxelInstancedStruct FVoxelSurfaceTypeBlendPinType::MakeStructValue(const UObject* Object) const
{
	return FVoxelInstancedStruct::Make(FVoxelSurfaceTypeBlend::FromType(SurfaceTypeOf(Object)));
}
