/*
 * Connects metadata assets to the voxel pin, buffer and GPU code. The base class registers loaded
 * assets and supplies fallbacks, while the float, linear colour and normal classes substitute
 * their own ref struct, default value and callback table. Both Serialize overloads end in the
 * archive one, so the custom version call is made on either route. For floats and colours the
 * chosen packing decides the element format reported to the GPU side.
 */
#include "Metadata/VoxelMetadata.h"

#include "AssetRegistry/AssetData.h"
#include "Math/VoxelOctahedron.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Metadata/VoxelMetadataRefBuffer.h"
#include "Metadata/VoxelMetadataRegistry.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

namespace
{
	// A packing outside the enumeration counts as four bytes.
	EVoxelFloatMetadataPacking SanitizePacking(const EVoxelFloatMetadataPacking Packing)
	{
		return Packing == EVoxelFloatMetadataPacking::OneByte || Packing == EVoxelFloatMetadataPacking::TwoBytes ? Packing : EVoxelFloatMetadataPacking::FourBytes;
	}
}

void UVoxelMetadata::PostLoad()
{
	Super::PostLoad();

	// The registry is keyed by this handle, and a handle whose index is 0 is left out.
	const FVoxelObjectPtr Handle(this);
	if (Handle.ObjectIndex != 0)
	{
		GVoxelMetadataRegistry->FindOrAddMetadata(Handle);
	}
}

void UVoxelMetadata::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UVoxelMetadata::Serialize(const FStructuredArchive::FRecord Record)
{
	// Goes through the archive overload instead of Super, so a structured archive cannot miss the
	// custom version call.
	Serialize(Record.GetUnderlyingArchive());
}

void UVoxelMetadata::GetAssetRegistryTags(TArray<FAssetRegistryTag>& OutTags) const
{
	Super::GetAssetRegistryTags(OutTags);
	// As a registry tag the Guid can be read without loading the asset. The text is 32 hexadecimal
	// digits with no separators, and the hidden type keeps it out of the editor's display.
	OutTags.Add(FAssetRegistryTag(TEXT("VoxelMetadataGuid"), Guid.ToString(EGuidFormats::Digits), FAssetRegistryTag::TT_Hidden));
}

UScriptStruct* UVoxelMetadata::GetMetadataRefStruct() const
{
	return FVoxelMetadataRef::StaticStruct();
}

FVoxelPinValue UVoxelMetadata::GetDefaultValue() const
{
	const FVoxelPinType InnerType = GetInnerType();
	// An invalid inner type gives an empty value, because there is no type to build a default
	// from.
	return InnerType.IsValid() ? FVoxelPinValue(InnerType) : FVoxelPinValue();
}

UScriptStruct* UVoxelFloatMetadata::GetMetadataRefStruct() const
{
	return FVoxelFloatMetadataRef::StaticStruct();
}

FVoxelMetadataCallbacks UVoxelFloatMetadata::GetCallbacks() const
{
	return FVoxelMetadataCallbacks::GetFloat();
}

FVoxelPinValue UVoxelFloatMetadata::GetDefaultValue() const
{
	return FVoxelPinValue::Make(DefaultValue);
}

TOptional<EVoxelMetadataGPUType> UVoxelFloatMetadata::GetGPUType() const
{
	switch (SanitizePacking(GPUPacking))
	{
	case EVoxelFloatMetadataPacking::OneByte: return EVoxelMetadataGPUType::Byte;
	case EVoxelFloatMetadataPacking::TwoBytes: return EVoxelMetadataGPUType::Half;
	default: return EVoxelMetadataGPUType::Float;
	}
}

UScriptStruct* UVoxelLinearColorMetadata::GetMetadataRefStruct() const
{
	return FVoxelLinearColorMetadataRef::StaticStruct();
}

FVoxelMetadataCallbacks UVoxelLinearColorMetadata::GetCallbacks() const
{
	return FVoxelMetadataCallbacks::GetLinearColor();
}

FVoxelPinValue UVoxelLinearColorMetadata::GetDefaultValue() const
{
	return FVoxelPinValue::Make(DefaultValue);
}

TOptional<EVoxelMetadataGPUType> UVoxelLinearColorMetadata::GetGPUType() const
{
	// The packing counts bytes per component, so a colour takes four times as much: 4, 8 or 16
	// bytes.
	switch (SanitizePacking(GPUPacking))
	{
	case EVoxelFloatMetadataPacking::OneByte: return EVoxelMetadataGPUType::Byte4;
	case EVoxelFloatMetadataPacking::TwoBytes: return EVoxelMetadataGPUType::Half4;
	default: return EVoxelMetadataGPUType::Float4;
	}
}

UScriptStruct* UVoxelNormalMetadata::GetMetadataRefStruct() const
{
	return FVoxelNormalMetadataRef::StaticStruct();
}

FVoxelPinType UVoxelNormalMetadata::GetInnerType() const
{
	// Pins carry the packed octahedron, the same element the normal callbacks read and write, not
	// a three-float vector.
	return FVoxelPinType::MakeStruct(FVoxelOctahedron::StaticStruct());
}

FVoxelMetadataCallbacks UVoxelNormalMetadata::GetCallbacks() const
{
	return FVoxelMetadataCallbacks::GetNormal();
}

FVoxelPinValue UVoxelNormalMetadata::GetDefaultValue() const
{
	return FVoxelPinValue::Make(DefaultValue);
}
