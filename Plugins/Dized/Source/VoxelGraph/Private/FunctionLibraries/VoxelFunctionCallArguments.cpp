/*
 * Converts values between the types of graph pins and those of library function parameters.
 */
#include "FunctionLibraries/VoxelFunctionCallArguments.h"

FVoxelRuntimePinValue FVoxelFunctionCallArguments::MakeInput(const FVoxelRuntimePinValue& Value, const FVoxelPinType& ParameterType)
{
	if (ParameterType.IsWildcard() || Value.GetType().CanBeUsedAs(ParameterType))
	{
		return Value;
	}
	// The parameter can't take the value as it is, so it is wrapped as a constant buffer.
	return FVoxelRuntimePinValue::Make(MoveTemp(*FVoxelBuffer::MakeConstant(Value)));
}

FVoxelRuntimePinValue FVoxelFunctionCallArguments::MakeOutput(const FVoxelPinType& ParameterType)
{
	if (ParameterType.IsWildcard())
	{
		return {};
	}
	if (ParameterType.IsBuffer())
	{
		// An array starts with no elements, whereas a plain buffer starts with the default value
		// of its inner type.
		const TSharedRef<FVoxelBuffer> Buffer = ParameterType.IsBufferArray()
			? FVoxelBuffer::MakeEmpty(ParameterType.GetInnerType())
			: FVoxelBuffer::MakeDefault(ParameterType.GetInnerType());
		return FVoxelRuntimePinValue::Make(MoveTemp(*Buffer));
	}
	return FVoxelBuffer::MakeDefault(ParameterType)->GetGenericConstant();
}

FVoxelRuntimePinValue FVoxelFunctionCallArguments::ToPinValue(const FVoxelRuntimePinValue& Result, const FVoxelPinType& PinType)
{
	const FVoxelBuffer* Buffer = Result.GetBuffer();
	if (!Buffer || PinType.IsBuffer() || Result.GetType().GetInnerType() != PinType)
	{
		return Result;
	}
	if (Buffer->Num() == 1)
	{
		return Buffer->GetGenericConstant();
	}
	// A uniform pin holds one value, so a buffer of three elements gives the type's default, not
	// its first element.
	return FVoxelBuffer::MakeDefault(PinType)->GetGenericConstant();
}
