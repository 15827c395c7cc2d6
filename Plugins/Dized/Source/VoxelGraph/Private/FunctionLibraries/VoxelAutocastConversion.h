/*
 * Builds a target buffer out of a source buffer, with the component pairing settled at compile
 * time. GetComponentMembers maps a buffer type to its member pointers, GetComponent applies one of
 * them, and Convert walks the target's indices and hands each pair to the ConvertElements overload
 * that fits. Pairing goes by position, so a colour's R, G and B line up with a vector's X, Y and
 * Z.
 */
#pragma once

#include "CoreMinimal.h"
#include "PinTypes/VoxelSeed.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "FunctionLibraries/VoxelFunctionCallContext.h"

#include <tuple>
#include <type_traits>
#include <utility>

// The one conversion procedure behind every autocast function: check the sizes of the source and
// the extra inputs, then build the target component by component, sharing what keeps its element
// type and converting the rest.
//
//     FVoxelDoubleVectorBuffer Result = VoxelAutocast::Convert<FVoxelDoubleVectorBuffer>(Caller, Vector2D, Z);
namespace VoxelAutocast
{
	// The component members of a struct buffer in pairing order; none for a terminal buffer,
	// which is its own single component.
	template <typename BufferType>
	constexpr auto GetComponentMembers()
	{
		using T = BufferType;
		if constexpr (std::is_base_of_v<FVoxelTerminalBuffer, T>) { return std::tuple<>(); }
		else if constexpr (std::is_same_v<T, FVoxelVector2DBuffer> || std::is_same_v<T, FVoxelDoubleVector2DBuffer> ||
			std::is_same_v<T, FVoxelIntPointBuffer> || std::is_same_v<T, FVoxelInt64PointBuffer>)
		{
			return std::tuple(&T::X, &T::Y);
		}
		else if constexpr (std::is_same_v<T, FVoxelVectorBuffer> || std::is_same_v<T, FVoxelDoubleVectorBuffer> ||
			std::is_same_v<T, FVoxelIntVectorBuffer> || std::is_same_v<T, FVoxelInt64VectorBuffer>)
		{
			return std::tuple(&T::X, &T::Y, &T::Z);
		}
		else if constexpr (std::is_same_v<T, FVoxelIntVector4Buffer> || std::is_same_v<T, FVoxelInt64Vector4Buffer>)
		{
			return std::tuple(&T::X, &T::Y, &T::Z, &T::W);
		}
		else
		{
			// The assert makes a new struct buffer type fail here until it is given a branch of
			// its own.
			static_assert(std::is_same_v<T, FVoxelLinearColorBuffer> || std::is_same_v<T, FVoxelDoubleLinearColorBuffer>);
			return std::tuple(&T::R, &T::G, &T::B, &T::A);
		}
	}

	template <typename BufferType>
	constexpr int32 NumMembers = std::tuple_size_v<decltype(GetComponentMembers<std::remove_const_t<BufferType>>())>;
	// Turns the empty tuple's 0 into 1, so FVoxelFloatBuffer counts 1 component and
	// FVoxelVectorBuffer 3.
	template <typename BufferType>
	constexpr int32 NumComponents = NumMembers<BufferType> == 0 ? 1 : NumMembers<BufferType>;

	template <int32 Index, typename BufferType>
	auto& GetComponent(BufferType& Buffer)
	{
		if constexpr (std::is_base_of_v<FVoxelTerminalBuffer, BufferType>)
		{
			return Buffer;
		}
		else
		{
			return Buffer.*std::get<Index>(GetComponentMembers<std::remove_const_t<BufferType>>());
		}
	}

	// One component made from another: shared when the element type is the same (an int32 and a
	// seed are the same 32 bits), converted over its own count otherwise.
	template <typename BufferType>
	void ConvertElements(const BufferType& Source, BufferType& Target) { Target = Source; }
	// Seed and int32 buffers are separate types, so the assignment goes through their common base
	// class and leaves the elements unconverted.
	inline void ConvertElements(const FVoxelInt32Buffer& Source, FVoxelSeedBuffer& Target) { static_cast<FVoxelTerminalBuffer&>(Target) = Source; }
	inline void ConvertElements(const FVoxelSeedBuffer& Source, FVoxelInt32Buffer& Target) { static_cast<FVoxelTerminalBuffer&>(Target) = Source; }
	inline void ConvertElements(const FVoxelBoolBuffer& Source, FVoxelInt32Buffer& Target) { Target = FVoxelBufferConversionUtilities::BooleanToInt32(Source); }
	inline void ConvertElements(const FVoxelByteBuffer& Source, FVoxelInt32Buffer& Target) { Target = FVoxelBufferConversionUtilities::ByteToInt32(Source); }
	inline void ConvertElements(const FVoxelInt32Buffer& Source, FVoxelFloatBuffer& Target) { Target = FVoxelBufferConversionUtilities::Int32ToFloat(Source); }
	inline void ConvertElements(const FVoxelInt32Buffer& Source, FVoxelDoubleBuffer& Target) { Target = FVoxelBufferConversionUtilities::Int32ToDouble(Source); }
	inline void ConvertElements(const FVoxelInt32Buffer& Source, FVoxelInt64Buffer& Target) { Target = FVoxelBufferConversionUtilities::Int32ToInt64(Source); }
	inline void ConvertElements(const FVoxelInt64Buffer& Source, FVoxelFloatBuffer& Target) { Target = FVoxelBufferConversionUtilities::Int64ToFloat(Source); }
	inline void ConvertElements(const FVoxelInt64Buffer& Source, FVoxelDoubleBuffer& Target) { Target = FVoxelBufferConversionUtilities::Int64ToDouble(Source); }
	inline void ConvertElements(const FVoxelInt64Buffer& Source, FVoxelInt32Buffer& Target) { Target = FVoxelBufferConversionUtilities::Int64ToInt32(Source); }
	inline void ConvertElements(const FVoxelFloatBuffer& Source, FVoxelDoubleBuffer& Target) { Target = FVoxelBufferConversionUtilities::FloatToDouble(Source); }
	inline void ConvertElements(const FVoxelDoubleBuffer& Source, FVoxelFloatBuffer& Target) { Target = FVoxelBufferConversionUtilities::DoubleToFloat(Source); }

	template <typename TargetType, typename SourceType, typename... ExtraTypes>
	TargetType Convert(const FVoxelFunctionCallBase& Caller, const SourceType& Source, const ExtraTypes&... Extras)
	{
		// Extras are combined with the source element by element, so the counts must agree before
		// the target is built; a failure gives one zeroed element instead. Without extras this
		// check is compiled out.
		if constexpr (sizeof...(ExtraTypes) > 0)
		{
			int32 Num = 0;
			if (!Caller.TryGetCommonNum({Source.Num(), Extras.Num()...}, Num))
			{
				TargetType Zero;
				Zero.AllocateZeroed(1);
				return Zero;
			}
		}

		constexpr int32 NumSource = NumComponents<SourceType>;
		const std::tuple<const ExtraTypes&...> ExtraTuple(Extras...);
		TargetType Target;
		// The fold runs the inner lambda once per target component, in order from 0. The index has
		// to be a template argument because it selects members and if constexpr branches.
		[&]<int32... Indices>(std::integer_sequence<int32, Indices...>)
		{
			([&]
			{
				auto& Component = GetComponent<Indices>(Target);
				// A single-component source is spread over the whole target: a float 2 becomes the
				// vector (2, 2, 2). Extras would go unread on this path.
				if constexpr (NumSource == 1)
				{
					ConvertElements(GetComponent<0>(Source), Component);
				}
				else if constexpr (Indices < NumSource)
				{
					// Source components past the target's last index are never visited, so a
					// colour turned into a 2D vector drops B and A.
					ConvertElements(GetComponent<Indices>(Source), Component);
				}
				else
				{
					// For a 2D vector going to a colour NumSource is 2, so index 2 takes extra 0
					// and index 3 takes extra 1. Extras are assigned without ConvertElements, so
					// they must already have the target's element type. Too few of them fail to
					// compile in std::get.
					Component = std::get<Indices - NumSource>(ExtraTuple);
				}
			}(), ...);
		}(std::make_integer_sequence<int32, NumComponents<TargetType>>());
		return Target;
	}
}
