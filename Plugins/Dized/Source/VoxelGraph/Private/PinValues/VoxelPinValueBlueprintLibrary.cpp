/*
 * Lets Blueprint nodes pack a value of any supported type into a pin value and unpack it again.
 * The exec functions read the arguments off the script stack and pass property and memory to the
 * typed functions, which check and convert.
 */
#include "PinValues/VoxelPinValueBlueprintLibrary.h"
#include "Messages/VoxelMessage.h"
#include "UObject/StackWildcard.h"
#include "UObject/UnrealType.h"

DEFINE_FUNCTION(UVoxelPinValueBlueprintLibrary::execK2_MakeVoxelPinValue)
{
	const FFrameWildcard Value(Stack);
	P_FINISH;
	P_NATIVE_BEGIN;
	FVoxelPinValue Result = MakeVoxelPinValue(Value.Property, Value.Memory);
	// An invalid result, already reported by then, leaves the return slot untouched.
	if (Result.IsValid() && RESULT_PARAM)
	{
		*static_cast<FVoxelPinValue*>(RESULT_PARAM) = MoveTemp(Result);
	}
	P_NATIVE_END;
}

DEFINE_FUNCTION(UVoxelPinValueBlueprintLibrary::execK2_BreakVoxelPinValue)
{
	// Arguments are taken off the stack in the order the function declares them, so these reads
	// cannot be reordered.
	FVoxelPinValue ValueBuffer;
	const FVoxelPinValue& Value = Stack.StepCompiledInRef<FStructProperty, FVoxelPinValue>(&ValueBuffer);
	bool IsValidBuffer = false;
	bool& bIsValid = Stack.StepCompiledInRef<FBoolProperty, bool>(&IsValidBuffer);
	const FFrameWildcard OutValue(Stack);
	P_FINISH;
	P_NATIVE_BEGIN;
	bIsValid = BreakVoxelPinValue(Value, OutValue.Property, OutValue.Memory);
	P_NATIVE_END;
}

FVoxelPinValue UVoxelPinValueBlueprintLibrary::MakeVoxelPinValue(const FProperty* Property, const void* Memory)
{
	if (!Property || !Memory)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid value"));
		return {};
	}
	FVoxelPinValue Value = FVoxelPinValue::MakeFromProperty(*Property, Memory);
	if (!Value.IsValid())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid value"));
		return {};
	}
	return Value;
}

// False means Memory was not written, as the export is the last step.
bool UVoxelPinValueBlueprintLibrary::BreakVoxelPinValue(const FVoxelPinValue& Value, const FProperty* Property, void* Memory)
{
	if (!Property || !Memory)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid value"));
		return false;
	}
	if (!Value.IsValid())
	{
		return false;
	}
	const FVoxelPinType PropertyType(*Property);
	const FVoxelPinType& ValueType = Value.GetType();
	// Float to Double is let through by hand because CanBeUsedAs refuses differing kinds; uniform
	// and buffer must still agree.
	const bool bFloatToDouble =
		ValueType.GetInternalType() == EVoxelPinInternalType::Float &&
		PropertyType.GetInternalType() == EVoxelPinInternalType::Double &&
		ValueType.IsBuffer() == PropertyType.IsBuffer();
	if (!bFloatToDouble && !ValueType.CanBeUsedAs(PropertyType))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Requested {0} type with {1} type value"), PropertyType.ToString(), ValueType.ToString());
		return false;
	}
	Value.ExportToProperty(*Property, Memory);
	return true;
}
