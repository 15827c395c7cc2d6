#pragma once

#include "CoreMinimal.h"

struct FVoxelBuffer;
struct FVoxelFloatBuffer;
struct FVoxelPinValue;
struct FPCGPoint;
class UPCGPointData;
enum class EVoxelMetadataGPUType : uint8;

// The six value operations of a metadata channel type, supplied once by its class and cached in
// the channel's registry entry; all null for a class that supplies none.
struct FVoxelMetadataCallbacks
{
	void (*Lerp)(const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) = nullptr;
	void (*IndexedLerp)(const int32* Indices, int32 NumIndices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) = nullptr;
	void (*WritePCGAttribute)(UPCGPointData& PointData, const FPCGPoint* Points, int32 NumPoints, FName AttributeName, const FVoxelBuffer& Values) = nullptr;
	void (*WriteGPUData)(const FVoxelBuffer& Values, uint8* Destination, int32 NumBytes, EVoxelMetadataGPUType Type) = nullptr;
	FVoxelPinValue (*GetPinValue)(const FVoxelBuffer& Values, int32 Index) = nullptr;
	TSharedRef<const FVoxelFloatBuffer> (*GetChannelBuffer)(const FVoxelBuffer& Values, int32 Channel) = nullptr;
};
