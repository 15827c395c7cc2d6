#include "PinValues/VoxelPinValueBlueprintLibrary.h"
#include "Messages/VoxelMessage.h"
#include "UObject/Stack.h"
#include "UObject/UnrealType.h"

namespace
{
	// Steps past one parameter: its property and address as the caller's frame holds them.
	struct FWildcardParameter
	{
		FProperty* Property = nullptr;
		void* Memory = nullptr;

		explicit FWildcardParameter(FFrame& Stack)
		{
			Stack.MostRecentProperty = nullptr;
			Stack.MostRecentPropertyAddress = nullptr;
			Stack.StepCompiledIn(nullptr);
			Property = Stack.MostRecentProperty;
			Memory = Stack.MostRecentPropertyAddress;
			if (!Memory)
			{
				Property = nullptr;
			}
		}
	};
}

DEFINE_FUNCTION(UVoxelPinValueBlueprintLibrary::execK2_MakeVoxelPinValue)
{
	const FWildcardParameter Value(Stack);
	P_FINISH;
	P_NATIVE_BEGIN;
	FVoxelPinValue Result = MakeVoxelPinValue(Value.Property, Value.Memory);
	if (Result.IsValid() && RESULT_PARAM)
	{
		*static_cast<FVoxelPinValue*>(RESULT_PARAM) = MoveTemp(Result);
	}
	P_NATIVE_END;
}

DEFINE_FUNCTION(UVoxelPinValueBlueprintLibrary::execK2_BreakVoxelPinValue)
{
	FVoxelPinValue ValueBuffer;
	const FVoxelPinValue& Value = Stack.StepCompiledInRef<FStructProperty, FVoxelPinValue>(&ValueBuffer);
	bool IsValidBuffer = false;
	bool& bIsValid = Stack.StepCompiledInRef<FBoolProperty, bool>(&IsValidBuffer);
	const FWildcardParameter OutValue(Stack);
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
