/*
 * Connects layer assets and stack layers to the pin system. The pin value ops turn exposed stack
 * layer values into weak runtime ones, and the object pin types wrap a layer in a struct or read
 * it back. These overrides mostly forward to the templates of the anonymous namespace,
 * instantiated with the struct and class each one accepts. The buffers serialize one element at a
 * time, through a resolved object pointer.
 */
#include "Layers/VoxelLayerPinTypes.h"
#include "PinValues/VoxelPinValue.h"

namespace
{
	// Goes through the common FVoxelWeakStackLayer first, so the three ops share one conversion. A
	// value that fails the struct check gives an empty runtime value, and Get is reached only
	// after the check has passed.
	template <typename ExposedType, typename WeakType>
	FVoxelRuntimePinValue MakeWeakStackLayer(const FVoxelPinValue& Value)
	{
		if (!Value.IsUniformStruct(ExposedType::StaticStruct()))
		{
			return {};
		}
		return FVoxelRuntimePinValue::Make(WeakType(FVoxelWeakStackLayer(Value.Get<ExposedType>())));
	}

	// Memory is untyped, so the struct must match exactly before the cast: even a struct derived
	// from ObjectType is refused. A mismatch or null memory gives an empty pointer.
	template <typename ObjectType>
	FVoxelObjectPtr GetLayerObject(const UScriptStruct* Struct, const void* Memory)
	{
		if (Struct != ObjectType::StaticStruct() || !Memory)
		{
			return {};
		}
		return static_cast<const ObjectType*>(Memory)->Layer;
	}

	// A null object or one of another class still yields a valid struct, with Layer left as
	// ObjectType constructs it.
	template <typename ObjectType, typename LayerType>
	FVoxelInstancedStruct MakeLayerObject(const UObject* Object)
	{
		ObjectType Value;
		if (Object && Object->IsA(LayerType::StaticClass()))
		{
			Value.Layer = FVoxelObjectPtr(Object);
		}
		return FVoxelInstancedStruct::Make(Value);
	}

	// A weak pointer is an index into this process's object array: never written as such.
	template <typename ObjectType, typename LayerType>
	void SerializeLayerObject(FArchive& Ar, ObjectType& Element)
	{
		// Loading starts from null because the element has nothing to resolve yet. Saving writes
		// the object itself.
		UObject* Object = Ar.IsLoading() ? nullptr : Element.Layer.Resolve();
		Ar << Object;
		if (Ar.IsLoading())
		{
			// The cast turns an object of another class into null, so Layer never points at the
			// wrong kind of layer after loading.
			Element.Layer = FVoxelObjectPtr(Cast<LayerType>(Object));
		}
	}
}

void FVoxelHeightLayerObjectBuffer::Serialize(FArchive& Ar)
{
	SerializeElementWise<FVoxelHeightLayerObject>(Ar, 1, [&](FVoxelHeightLayerObject& Element)
	{
		SerializeLayerObject<FVoxelHeightLayerObject, UVoxelHeightLayer>(Ar, Element);
	});
}

void FVoxelVolumeLayerObjectBuffer::Serialize(FArchive& Ar)
{
	SerializeElementWise<FVoxelVolumeLayerObject>(Ar, 1, [&](FVoxelVolumeLayerObject& Element)
	{
		SerializeLayerObject<FVoxelVolumeLayerObject, UVoxelVolumeLayer>(Ar, Element);
	});
}

FVoxelPinType FVoxelPinValueOps_FVoxelWeakStackLayer::GetExposedType() const
{
	return FVoxelPinType::Make<FVoxelStackLayer>();
}

// Context plays no part here: the result depends on Value alone.
FVoxelRuntimePinValue FVoxelPinValueOps_FVoxelWeakStackLayer::MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const
{
	return MakeWeakStackLayer<FVoxelStackLayer, FVoxelWeakStackLayer>(Value);
}

FVoxelPinType FVoxelPinValueOps_FVoxelWeakStackHeightLayer::GetExposedType() const
{
	return FVoxelPinType::Make<FVoxelStackHeightLayer>();
}

FVoxelRuntimePinValue FVoxelPinValueOps_FVoxelWeakStackHeightLayer::MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const
{
	return MakeWeakStackLayer<FVoxelStackHeightLayer, FVoxelWeakStackHeightLayer>(Value);
}

FVoxelPinType FVoxelPinValueOps_FVoxelWeakStackVolumeLayer::GetExposedType() const
{
	return FVoxelPinType::Make<FVoxelStackVolumeLayer>();
}

FVoxelRuntimePinValue FVoxelPinValueOps_FVoxelWeakStackVolumeLayer::MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const
{
	return MakeWeakStackLayer<FVoxelStackVolumeLayer, FVoxelWeakStackVolumeLayer>(Value);
}

UClass* FVoxelHeightLayerObjectPinType::GetAllowedClass() const
{
	return UVoxelHeightLayer::StaticClass();
}

UScriptStruct* FVoxelHeightLayerObjectPinType::GetStruct() const
{
	return FVoxelHeightLayerObject::StaticStruct();
}

FVoxelObjectPtr FVoxelHeightLayerObjectPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	return GetLayerObject<FVoxelHeightLayerObject>(Struct, Memory);
}

FVoxelInstancedStruct FVoxelHeightLayerObjectPinType::MakeStructValue(const UObject* Object) const
{
	return MakeLayerObject<FVoxelHeightLayerObject, UVoxelHeightLayer>(Object);
}

UClass* FVoxelVolumeLayerObjectPinType::GetAllowedClass() const
{
	return UVoxelVolumeLayer::StaticClass();
}

UScriptStruct* FVoxelVolumeLayerObjectPinType::GetStruct() const
{
	return FVoxelVolumeLayerObject::StaticStruct();
}

FVoxelObjectPtr FVoxelVolumeLayerObjectPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	return GetLayerObject<FVoxelVolumeLayerObject>(Struct, Memory);
}

FVoxelInstancedStruct FVoxelVolumeLayerObjectPinType::MakeStructValue(const UObject* Object) const
{
	return MakeLayerObject<FVoxelVolumeLayerObject, UVoxelVolumeLayer>(Object);
}
