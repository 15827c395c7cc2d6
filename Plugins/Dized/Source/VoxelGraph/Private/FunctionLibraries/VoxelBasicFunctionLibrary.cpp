#include "FunctionLibraries/VoxelBasicFunctionLibrary.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Buffers/VoxelBuffer.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"

namespace
{
	FVoxelRuntimePinValue ToBufferBody(const FVoxelRuntimePinValue& Value)
	{
		if (Value.GetType().IsBuffer() || !Value.IsValid())
		{
			return Value;
		}
		const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(Value.GetType());
		Buffer->Allocate(1);
		Buffer->SetGeneric(0, Value);
		FVoxelRuntimePinValue Result = FVoxelRuntimePinValue::Make(MoveTemp(*Buffer));
		Result.SetType(Value.GetType().GetBufferType());
		return Result;
	}

	int32 GetLODBody(const FVoxelFunctionCallBase& Caller)
	{
		const FVoxelGraphParameters::FLOD* LOD = Caller.Query ? Caller.Query->FindParameter<FVoxelGraphParameters::FLOD>() : nullptr;
		return LOD ? LOD->Value : 0;
	}

	int32 GetLODStepBody(const FVoxelFunctionCallBase& Caller)
	{
		return 1 << (GetLODBody(Caller) & 31);
	}

	// The whole value is replaced, type included: the output record's type is only a wildcard.
	void ToBuffer_Native(const FVoxelFunctionCallContext&, FVoxelRuntimePinValue* const* Arguments, int32)
	{
		*Arguments[1] = ToBufferBody(*Arguments[0]);
	}

	template <int32 (*Body)(const FVoxelFunctionCallBase&)>
	void Int32_Native(const FVoxelFunctionCallContext& Context, FVoxelRuntimePinValue* const* Arguments, int32)
	{
		*Arguments[0] = FVoxelRuntimePinValue::Make(Body(Context));
	}

	const FVoxelNativeFunctionRegistration GVoxelToBufferRegistration(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("ToBuffer"), &ToBuffer_Native);
	const FVoxelNativeFunctionRegistration GVoxelGetLODRegistration(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("GetLOD"), &Int32_Native<&GetLODBody>);
	const FVoxelNativeFunctionRegistration GVoxelGetLODStepRegistration(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("GetLODStep"), &Int32_Native<&GetLODStepBody>);
}

FVoxelRuntimePinValue UVoxelBasicFunctionLibrary::ToBuffer(const FVoxelRuntimePinValue& Value) const
{
	return ToBufferBody(Value);
}

int32 UVoxelBasicFunctionLibrary::GetLOD() const
{
	return GetLODBody(*this);
}

int32 UVoxelBasicFunctionLibrary::GetLODStep() const
{
	return GetLODStepBody(*this);
}
