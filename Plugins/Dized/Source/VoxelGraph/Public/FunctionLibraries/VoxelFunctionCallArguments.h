#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "FunctionLibraries/VoxelFunctionCallContext.h"

#include <type_traits>
#include <utility>

// The argument records of a native library call and how graph values become them and come back.
// A node calling a library function makes one record per reflected parameter, in declaration
// order with the return value last:
//
//     Records[0] = FVoxelFunctionCallArguments::MakeInput(InputValue, FVoxelPinType::MakeFromFunctionProperty(*Parameter));
//     Records[1] = FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::MakeFromFunctionProperty(*ReturnParameter));
//     Implementation(Context, Pointers, 2);
//     const FVoxelRuntimePinValue Value = FVoxelFunctionCallArguments::ToPinValue(Records[1], OutputPinType);
//
// and an implementation reads and writes the records' buffers in place:
//
//     void Twice_Native(const FVoxelFunctionCallContext& Context, FVoxelRuntimePinValue* const* Arguments, int32)
//     {
//         const FVoxelFloatBuffer& Value = FVoxelFunctionCallArguments::GetBuffer<FVoxelFloatBuffer>(*Arguments[0]);
//         FVoxelFloatBuffer Result = Twice(Context, Value);
//         FVoxelFunctionCallArguments::EditBuffer<FVoxelFloatBuffer>(*Arguments[1]).MoveFrom(Result);
//     }
//
// CallBody writes that implementation for any body taking the caller and its parameters.
// Records belong to one call on one thread; the buffers they hold share storage with the
// caller's values, which nothing writes.
struct VOXELGRAPH_API FVoxelFunctionCallArguments
{
	// The record of an input: Value itself when its type fits the parameter, else (a uniform
	// value feeding a buffer parameter) a one-element buffer holding it, a constant to the body.
	[[nodiscard]] static FVoxelRuntimePinValue MakeInput(const FVoxelRuntimePinValue& Value, const FVoxelPinType& ParameterType);
	// The record of an output: an empty value for a Wildcard parameter, else a default value of
	// the type whose buffer (one default element) or structure the implementation writes into.
	[[nodiscard]] static FVoxelRuntimePinValue MakeOutput(const FVoxelPinType& ParameterType);
	// What an output record gives a pin of PinType: a buffer result on a uniform pin of its inner
	// type becomes its only element, or the type's default when it holds any other count.
	[[nodiscard]] static FVoxelRuntimePinValue ToPinValue(const FVoxelRuntimePinValue& Result, const FVoxelPinType& PinType);

	template <typename BufferType>
	[[nodiscard]] static const BufferType& GetBuffer(const FVoxelRuntimePinValue& Record)
	{
		return *static_cast<const BufferType*>(Record.GetStructMemory(BufferType::StaticStruct()));
	}
	// The buffer of an output record, which the call's maker owns alone.
	template <typename BufferType>
	[[nodiscard]] static BufferType& EditBuffer(FVoxelRuntimePinValue& Record)
	{
		return *const_cast<BufferType*>(&GetBuffer<BufferType>(Record));
	}

	// The native implementation of a body ResultType Body(const FVoxelFunctionCallBase&,
	// ParameterTypes...): one record per parameter in order, then the result's record. Inputs are
	// const references (buffers, structures) or scalars and enumerations by value; non-const
	// references are outputs, written into the buffer or structure their record holds. A buffer
	// result is moved into the last record's buffer, a structure assigned to its structure, a
	// scalar assigned as the whole record.
	template <auto Body>
	static void CallBody(const FVoxelFunctionCallContext& Context, FVoxelRuntimePinValue* const* Arguments, int32)
	{
		CallBodyOf(Body, Context, Arguments);
	}

private:
	template <typename ParameterType>
	[[nodiscard]] static decltype(auto) GetArgument(FVoxelRuntimePinValue& Record)
	{
		using T = std::remove_cvref_t<ParameterType>;
		if constexpr (std::is_lvalue_reference_v<ParameterType> && !std::is_const_v<std::remove_reference_t<ParameterType>>)
		{
			return EditValue<T>(Record);
		}
		else if constexpr (std::is_same_v<T, FVoxelRuntimePinValue>)
		{
			return static_cast<const FVoxelRuntimePinValue&>(Record);
		}
		else if constexpr (std::is_base_of_v<FVoxelBuffer, T>)
		{
			return GetBuffer<T>(Record);
		}
		else if constexpr (std::is_enum_v<T>)
		{
			return T(Record.Get<uint8>());
		}
		else
		{
			return Record.Get<T>();
		}
	}

	template <typename T>
	static void SetResult(FVoxelRuntimePinValue& Record, T& Value)
	{
		if constexpr (std::is_base_of_v<FVoxelTerminalBuffer, T>)
		{
			// Both sides are terminal buffers by their types: the storage moves without the
			// reflected check of MoveFrom.
			static_cast<FVoxelTerminalBuffer&>(EditBuffer<T>(Record)) = MoveTemp(static_cast<FVoxelTerminalBuffer&>(Value));
		}
		else if constexpr (std::is_base_of_v<FVoxelBuffer, T>)
		{
			EditBuffer<T>(Record).MoveFrom(Value);
		}
		else if constexpr (std::is_same_v<T, FVoxelRuntimePinValue>)
		{
			Record = MoveTemp(Value);
		}
		else if constexpr (std::is_class_v<T>)
		{
			EditValue<T>(Record) = MoveTemp(Value);
		}
		else
		{
			Record = FVoxelRuntimePinValue::Make(Value);
		}
	}

	// The structure or buffer of an output record, which the call's maker owns alone.
	template <typename T>
	[[nodiscard]] static T& EditValue(FVoxelRuntimePinValue& Record)
	{
		if constexpr (std::is_base_of_v<FVoxelBuffer, T>)
		{
			return EditBuffer<T>(Record);
		}
		else
		{
			return const_cast<T&>(Record.Get<T>());
		}
	}

	template <typename ResultType, typename... ParameterTypes>
	static void CallBodyOf(ResultType (*Body)(const FVoxelFunctionCallBase&, ParameterTypes...), const FVoxelFunctionCallContext& Context, FVoxelRuntimePinValue* const* Arguments)
	{
		[&]<size_t... Indices>(std::index_sequence<Indices...>)
		{
			if constexpr (std::is_void_v<ResultType>)
			{
				Body(Context, GetArgument<ParameterTypes>(*Arguments[Indices])...);
			}
			else
			{
				ResultType Result = Body(Context, GetArgument<ParameterTypes>(*Arguments[Indices])...);
				SetResult(*Arguments[sizeof...(ParameterTypes)], Result);
			}
		}(std::index_sequence_for<ParameterTypes...>());
	}
};
