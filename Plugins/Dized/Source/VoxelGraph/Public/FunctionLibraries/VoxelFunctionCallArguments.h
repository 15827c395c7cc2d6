#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "FunctionLibraries/VoxelFunctionCallContext.h"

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
// CallBody writes that implementation for any body taking the caller and const buffer
// references and returning a buffer. Records belong to one call on one thread; the buffers
// they hold share storage with the caller's values, which nothing writes.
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

	// The native implementation of a body ResultType Body(const FVoxelFunctionCallBase&, const
	// InputTypes&...): reads the inputs from the first records, runs the body on the context and
	// moves the result into the buffer of the record after them.
	template <auto Body>
	static void CallBody(const FVoxelFunctionCallContext& Context, FVoxelRuntimePinValue* const* Arguments, int32)
	{
		CallBodyOf(Body, Context, Arguments);
	}

private:
	template <typename ResultType, typename... InputTypes>
	static void CallBodyOf(ResultType (*Body)(const FVoxelFunctionCallBase&, const InputTypes&...), const FVoxelFunctionCallContext& Context, FVoxelRuntimePinValue* const* Arguments)
	{
		[&]<size_t... Indices>(std::index_sequence<Indices...>)
		{
			ResultType Result = Body(Context, GetBuffer<InputTypes>(*Arguments[Indices])...);
			EditBuffer<ResultType>(*Arguments[sizeof...(InputTypes)]).MoveFrom(Result);
		}(std::index_sequence_for<InputTypes...>());
	}
};
