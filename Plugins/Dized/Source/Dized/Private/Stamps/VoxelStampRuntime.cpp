#include "Stamps/VoxelStampRuntime.h"
#include "UObject/UnrealType.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
	uint64 HashStamp(const FVoxelStamp& Stamp)
	{
		const UScriptStruct* Struct = Stamp.GetStruct();
		TArray<uint64> Hashes;
		Hashes.Add(FVoxelUtilities::HashString(Struct->GetName()));
		// Own properties first, then each base's.
		for (TFieldIterator<FProperty> It(Struct); It; ++It)
		{
			Hashes.Add(FVoxelUtilities::HashProperty(**It, It->ContainerPtrToValuePtr<void>(&Stamp)));
		}
		return FVoxelUtilities::MurmurHashBytes(Hashes.GetData(), Hashes.Num() * int32(sizeof(uint64)));
	}
}

FVoxelStampRuntime::FVoxelStampRuntime(const FVoxelStamp& InStamp)
	: Stamp(InStamp.MakeSharedCopy<FVoxelStamp>())
	, StampHash(HashStamp(InStamp))
{
	SetLODRange(InStamp.LODRange.Min, InStamp.LODRange.Max);
}

void FVoxelStampRuntime::SetLODRange(const int32 Min, const int32 Max)
{
	LODMin = FMath::Clamp(Min, 0, MaxLevel);
	LODMax = FMath::Clamp(Max, 0, MaxLevel);
}

FVoxelHeightStampRuntime::FVoxelHeightStampRuntime(const FVoxelHeightStamp& Stamp)
	: FVoxelStampRuntime(Stamp)
{
}

TArray<FVoxelObjectPtr> FVoxelHeightStampRuntime::GetLayers() const
{
	const UVoxelHeightLayer* Layer = GetHeightStamp().Layer;
	if (!Layer)
	{
		return {};
	}
	return {FVoxelObjectPtr(Layer)};
}

FVoxelVolumeStampRuntime::FVoxelVolumeStampRuntime(const FVoxelVolumeStamp& Stamp)
	: FVoxelStampRuntime(Stamp)
{
	if (Stamp.BlendMode == EVoxelVolumeBlendMode::Intersect)
	{
		// An Intersect stamp cuts what lies outside it at every level.
		SetLODRange(0, MaxLevel);
	}
}

TArray<FVoxelObjectPtr> FVoxelVolumeStampRuntime::GetLayers() const
{
	const FVoxelVolumeStamp& VolumeStamp = GetVolumeStamp();
	TArray<FVoxelObjectPtr> Layers;
	if (VolumeStamp.Layer)
	{
		Layers.Add(FVoxelObjectPtr(VolumeStamp.Layer));
	}
	for (const UVoxelVolumeLayer* Layer : VolumeStamp.AdditionalLayers)
	{
		if (Layer)
		{
			Layers.AddUnique(FVoxelObjectPtr(Layer));
		}
	}
	return Layers;
}
