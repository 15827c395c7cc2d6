/*
 * Builds HLSL type names from a table kept in EShaderFundamentalType order: Float with 3
 * components gives "float3".
 */
#include "ComputeDataInterface.h"

FString FShaderValueType::ToString() const
{
	const TCHAR* Names[] = {TEXT("bool"), TEXT("int"), TEXT("uint"), TEXT("float")};
	FString Result = Names[uint8(Type)];
	if (NumComponents > 1)
	{
		Result += FString::Printf(TEXT("%d"), NumComponents);
	}
	return Result;
}
