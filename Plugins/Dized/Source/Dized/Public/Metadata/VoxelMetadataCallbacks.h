#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"

struct FVoxelBuffer;
struct FVoxelFloatBuffer;
struct FVoxelPinValue;
struct FPCGPoint;
class UPCGPointData;
enum class EVoxelMetadataGPUType : uint8;

// The six value operations of a metadata channel type, supplied once by its class and cached in
// the channel's registry entry; all null for a class that supplies none. Code moving channel
// values around calls these instead of switching on the channel's type.
//
//     const FVoxelMetadataCallbacks& Callbacks = FVoxelMetadataCallbacks::GetFloat();
//     Callbacks.LerpOptionalIndices({}, NewValues, Alphas, Values);   // Values[i] mixed toward NewValues[i]
//     const TSharedRef<const FVoxelFloatBuffer> Green = Callbacks.GetChannelBuffer(Colors, 1);
//
// Values buffers are those of the channel's inner type (a float, linear colour or normal
// buffer); a one-element buffer broadcasts. A buffer of another structure, or one too short for
// the count an operation walks, makes the operation write nothing. The operations allocate
// nothing in the blending paths and may run on any thread, several at once, as long as no two
// write the same buffer.
struct FVoxelMetadataCallbacks
{
	// InOut[i] = mix(InOut[i], New[i], Alphas[i]) for every element of InOut, with the alpha
	// clamped to [0, 1] and NaN counting as 1.
	void (*Lerp)(const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) = nullptr;
	// The same at j = Indices[i] for i below NumIndices; slots outside InOut are skipped.
	void (*IndexedLerp)(const int32* Indices, int32 NumIndices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) = nullptr;
	// The procedural-content attribute AttributeName of the NumPoints points, from Values (a
	// constant or NumPoints values).
	void (*WritePCGAttribute)(UPCGPointData& PointData, const FPCGPoint* Points, int32 NumPoints, FName AttributeName, const FVoxelBuffer& Values) = nullptr;
	// As many values as fit in NumBytes, in the GPU form of Type.
	void (*WriteGPUData)(const FVoxelBuffer& Values, uint8* Destination, int32 NumBytes, EVoxelMetadataGPUType Type) = nullptr;
	FVoxelPinValue (*GetPinValue)(const FVoxelBuffer& Values, int32 Index) = nullptr;
	// One float component of the values (sharing their storage when they have one).
	TSharedRef<const FVoxelFloatBuffer> (*GetChannelBuffer)(const FVoxelBuffer& Values, int32 Channel) = nullptr;

	// The weighted blending of stamp values: a one-element alpha of 0 (after the clamp; NaN is 1)
	// writes nothing and of 1 copies New (to InOut[Indices[i]] when Indices is set), without the
	// per-element loop; any other alphas go through IndexedLerp or Lerp.
	void LerpOptionalIndices(const TOptional<TConstArrayView<int32>>& Indices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) const;

	// The tables of the three channel types.
	static const FVoxelMetadataCallbacks& GetFloat();
	static const FVoxelMetadataCallbacks& GetLinearColor();
	static const FVoxelMetadataCallbacks& GetNormal();
};
