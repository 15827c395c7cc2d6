/*
 * Gives each composite pin value a buffer class made of one reflected member buffer per component,
 * with nearly all behaviour inherited from FVoxelBufferStruct. Each constructor hands its own type
 * to InitializeLayout, and the base class then reaches the members through the resulting byte
 * offsets, without knowing the concrete type. The override macro ties the class to its value type
 * and to the factories, which generic code calls through plain function pointers. A new type
 * therefore needs its reflected members, the constructor call, the macro line and definitions for
 * the three functions the macro only declares.
 */
#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBufferStruct.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Math/VoxelInterval.h"
#include "UObject/NoExportTypes.h"
#include "VoxelStructBuffers.generated.h"

// The struct buffers of the graph module, one per composite value type a pin can carry per
// point. Engine vectors, quaternions and transforms are stored as floats (values are
// narrowed on SetGeneric and widened back on GetGeneric); the double-precision types, the
// integer types, colours and ranges are stored exactly.
//
//     const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeDefault(FVoxelPinType::Make<FTransform>());
//     Buffer->GetGeneric(0).Get<FTransform>();   // identity rotation, zero translation, unit scale
//
// Make-default buffers hold the type's neutral value: zeros, except W 1 for quaternions,
// unit scale for transforms and [0, 1] for ranges (linear colours have alpha 0).

// What every concrete struct buffer declares beyond its members and constructor.
#define VOXEL_BUFFER_STRUCT_OVERRIDES(InnerValueType) \
	UScriptStruct* GetStruct() const override { return StaticStruct(); } \
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<InnerValueType>(); } \
	void SetGeneric(int32 Index, const FVoxelRuntimePinValue& Value) override; \
	FVoxelRuntimePinValue GetGeneric(int32 Index) const override; \
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelBufferStruct<std::remove_cvref_t<decltype(*this)>>; } \
	FMakeFunction GetMakeDefaultFunction() const override;

// A free function template without parameters, so its address fits FMakeFunction. The macro above
// can name it before this point because the name is looked up only where the macro is expanded.
template <typename BufferType>
TSharedRef<FVoxelBuffer> MakeEmptyVoxelBufferStruct()
{
	return MakeShared<BufferType>();
}

// One element in every member, holding Value.
template <typename BufferType, typename ValueType>
TSharedRef<FVoxelBuffer> MakeDefaultVoxelBufferStruct(const ValueType& Value)
{
	// Held by its concrete type here; the conversion to the base reference happens on return.
	const TSharedRef<BufferType> Buffer = MakeShared<BufferType>();
	// Must come before SetGeneric, which writes element 0 and needs it to exist in every member.
	Buffer->Allocate(1);
	// The pin value takes its type from the argument passed in, not from BufferType, so callers
	// must pass the buffer's own inner value type.
	Buffer->SetGeneric(0, FVoxelRuntimePinValue::Make(Value));
	return Buffer;
}

USTRUCT()
struct FVoxelVector2DBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelFloatBuffer X;

	// Declaration order is the terminal index: X is 0, Y is 1. Serialization follows the same
	// order, so reordering members changes the stored form.
	UPROPERTY()
	FVoxelFloatBuffer Y;

	FVoxelVector2DBuffer()
	{
		// Names this very class: the layout is a static per template argument, and another type's
		// offsets would point at the wrong bytes. Copies skip this body and take the layout from
		// the base's defaulted copy.
		InitializeLayout<FVoxelVector2DBuffer>();
	}
	// In the const getter decltype(*this) is a const reference to this class; the macro strips
	// both qualifiers to get the type to construct.
	VOXEL_BUFFER_STRUCT_OVERRIDES(FVector2D)
};

// FVector has double components, so a round trip through this buffer rounds to float: 16777217
// comes back as 16777216.
USTRUCT()
struct FVoxelVectorBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelFloatBuffer X;

	UPROPERTY()
	FVoxelFloatBuffer Y;

	UPROPERTY()
	FVoxelFloatBuffer Z;

	FVoxelVectorBuffer()
	{
		InitializeLayout<FVoxelVectorBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FVector)
};

// FLinearColor is already single precision, so nothing is narrowed here.
USTRUCT()
struct FVoxelLinearColorBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelFloatBuffer R;

	UPROPERTY()
	FVoxelFloatBuffer G;

	UPROPERTY()
	FVoxelFloatBuffer B;

	UPROPERTY()
	FVoxelFloatBuffer A;

	FVoxelLinearColorBuffer()
	{
		InitializeLayout<FVoxelLinearColorBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FLinearColor)
};

// W is terminal 3, after X, Y and Z. AllocateZeroed leaves W at 0, which is not the identity; the
// make-default factory is the way to get that.
USTRUCT()
struct FVoxelQuaternionBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelFloatBuffer X;

	UPROPERTY()
	FVoxelFloatBuffer Y;

	UPROPERTY()
	FVoxelFloatBuffer Z;

	UPROPERTY()
	FVoxelFloatBuffer W;

	FVoxelQuaternionBuffer()
	{
		InitializeLayout<FVoxelQuaternionBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FQuat)
};

// Ten terminals in all: Rotation is 0 to 3, Translation 4 to 6 and Scale 7 to 9, so Scale.Y is
// terminal 8.
USTRUCT()
struct FVoxelTransformBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelQuaternionBuffer Rotation;

	UPROPERTY()
	FVoxelVectorBuffer Translation;

	UPROPERTY()
	FVoxelVectorBuffer Scale;

	FVoxelTransformBuffer()
	{
		// The nested buffers are constructed before this body runs, so each already has its own
		// layout, with offsets relative to itself. The offsets built here are relative to the
		// whole transform.
		InitializeLayout<FVoxelTransformBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FTransform)
};

USTRUCT()
struct FVoxelIntPointBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInt32Buffer X;

	UPROPERTY()
	FVoxelInt32Buffer Y;

	FVoxelIntPointBuffer()
	{
		InitializeLayout<FVoxelIntPointBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FIntPoint)
};

USTRUCT()
struct FVoxelIntVectorBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInt32Buffer X;

	UPROPERTY()
	FVoxelInt32Buffer Y;

	UPROPERTY()
	FVoxelInt32Buffer Z;

	FVoxelIntVectorBuffer()
	{
		InitializeLayout<FVoxelIntVectorBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FIntVector)
};

USTRUCT()
struct FVoxelIntVector4Buffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInt32Buffer X;

	UPROPERTY()
	FVoxelInt32Buffer Y;

	UPROPERTY()
	FVoxelInt32Buffer Z;

	UPROPERTY()
	FVoxelInt32Buffer W;

	FVoxelIntVector4Buffer()
	{
		InitializeLayout<FVoxelIntVector4Buffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FIntVector4)
};

// Whole numbers beyond 2^53 survive here: 9007199254740993 would become 9007199254740992 in a
// double.
USTRUCT()
struct FVoxelInt64PointBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInt64Buffer X;

	UPROPERTY()
	FVoxelInt64Buffer Y;

	FVoxelInt64PointBuffer()
	{
		InitializeLayout<FVoxelInt64PointBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FInt64Point)
};

USTRUCT()
struct FVoxelInt64VectorBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInt64Buffer X;

	UPROPERTY()
	FVoxelInt64Buffer Y;

	UPROPERTY()
	FVoxelInt64Buffer Z;

	FVoxelInt64VectorBuffer()
	{
		InitializeLayout<FVoxelInt64VectorBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FInt64Vector)
};

USTRUCT()
struct FVoxelInt64Vector4Buffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInt64Buffer X;

	UPROPERTY()
	FVoxelInt64Buffer Y;

	UPROPERTY()
	FVoxelInt64Buffer Z;

	UPROPERTY()
	FVoxelInt64Buffer W;

	FVoxelInt64Vector4Buffer()
	{
		InitializeLayout<FVoxelInt64Vector4Buffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FInt64Vector4)
};

USTRUCT()
struct FVoxelDoubleVector2DBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelDoubleBuffer X;

	UPROPERTY()
	FVoxelDoubleBuffer Y;

	FVoxelDoubleVector2DBuffer()
	{
		InitializeLayout<FVoxelDoubleVector2DBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FVoxelDoubleVector2D)
};

USTRUCT()
struct FVoxelDoubleVectorBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelDoubleBuffer X;

	UPROPERTY()
	FVoxelDoubleBuffer Y;

	UPROPERTY()
	FVoxelDoubleBuffer Z;

	FVoxelDoubleVectorBuffer()
	{
		InitializeLayout<FVoxelDoubleVectorBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FVoxelDoubleVector)
};

USTRUCT()
struct FVoxelDoubleLinearColorBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelDoubleBuffer R;

	UPROPERTY()
	FVoxelDoubleBuffer G;

	UPROPERTY()
	FVoxelDoubleBuffer B;

	UPROPERTY()
	FVoxelDoubleBuffer A;

	FVoxelDoubleLinearColorBuffer()
	{
		InitializeLayout<FVoxelDoubleLinearColorBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FVoxelDoubleLinearColor)
};

// A default-constructed FVoxelDoubleQuat has W 0, so it is not the neutral element that
// make-default gives.
USTRUCT()
struct FVoxelDoubleQuaternionBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelDoubleBuffer X;

	UPROPERTY()
	FVoxelDoubleBuffer Y;

	UPROPERTY()
	FVoxelDoubleBuffer Z;

	UPROPERTY()
	FVoxelDoubleBuffer W;

	FVoxelDoubleQuaternionBuffer()
	{
		InitializeLayout<FVoxelDoubleQuaternionBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FVoxelDoubleQuat)
};

// Terminal indices match those of the float transform, but an element takes 80 bytes instead of 40
// when no member is constant.
USTRUCT()
struct FVoxelDoubleTransformBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelDoubleQuaternionBuffer Rotation;

	UPROPERTY()
	FVoxelDoubleVectorBuffer Translation;

	UPROPERTY()
	FVoxelDoubleVectorBuffer Scale;

	FVoxelDoubleTransformBuffer()
	{
		InitializeLayout<FVoxelDoubleTransformBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FVoxelDoubleTransform)
};

// The two ends broadcast separately: a one-element Min of 0 with 100 Max values describes 100
// ranges that all start at 0.
USTRUCT()
struct FVoxelFloatRangeBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelFloatBuffer Min;

	UPROPERTY()
	FVoxelFloatBuffer Max;

	FVoxelFloatRangeBuffer()
	{
		InitializeLayout<FVoxelFloatRangeBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FVoxelFloatRange)
};

// Zeroed elements are [0, 0], which differs from the [0, 1] of a make-default buffer.
USTRUCT()
struct FVoxelInt32RangeBuffer : public FVoxelBufferStruct
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInt32Buffer Min;

	UPROPERTY()
	FVoxelInt32Buffer Max;

	FVoxelInt32RangeBuffer()
	{
		InitializeLayout<FVoxelInt32RangeBuffer>();
	}
	VOXEL_BUFFER_STRUCT_OVERRIDES(FVoxelInt32Range)
};
