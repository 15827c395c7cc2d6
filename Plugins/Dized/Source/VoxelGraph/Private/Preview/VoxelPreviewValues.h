#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "PinValues/VoxelRuntimePinValue.h"

struct FVoxelPreviewHandler;

// How the handlers take a previewed value: a buffer is shared as it is, a single value becomes
// a new one-element buffer.
namespace FVoxelPreviewValues
{
	// The type of one element of a BufferType.
	template <typename BufferType>
	[[nodiscard]] const FVoxelPinType& GetElementType()
	{
		static const FVoxelPinType Type = BufferType().GetInnerType();
		return Type;
	}

	// The buffer of a buffer value, shared; null unless it is a BufferType.
	template <typename BufferType>
	[[nodiscard]] TSharedPtr<const BufferType> GetSharedBuffer(const FVoxelRuntimePinValue& Value)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		if (!Buffer || Buffer->GetStruct() != BufferType::StaticStruct())
		{
			return nullptr;
		}
		return StaticCastSharedPtr<const BufferType>(Value.GetSharedStructMemory());
	}

	// Element must be of the buffer's element type.
	template <typename BufferType>
	[[nodiscard]] TSharedRef<const BufferType> MakeSingleBuffer(const FVoxelRuntimePinValue& Element)
	{
		const TSharedRef<BufferType> Buffer = MakeShared<BufferType>();
		Buffer->Allocate(1);
		Buffer->SetGeneric(0, Element);
		return Buffer;
	}

	// A single value of the buffer's element type in a new buffer, a buffer value of that type
	// shared, null for anything else.
	template <typename BufferType>
	[[nodiscard]] TSharedPtr<const BufferType> MakeBuffer(const FVoxelRuntimePinValue& Value)
	{
		if (Value.GetType().IsBuffer())
		{
			return GetSharedBuffer<BufferType>(Value);
		}
		if (Value.GetType() != GetElementType<BufferType>())
		{
			return nullptr;
		}
		return MakeSingleBuffer<BufferType>(Value);
	}

	// For the value a handler was given but cannot preview: the driver chose the wrong handler.
	void ReportUnexpectedValue(const FVoxelPreviewHandler& Handler, const FVoxelRuntimePinValue& Value);
}
