/*
 * Converts colours to and from RRGGBBAA hex, with bIsLinear choosing linear or sRGB bytes.
 */
#include "FunctionLibrary/KavriFunctionLib.h"

FString UKavriFunctionLib::ColorToHex(FLinearColor InColor, bool bIsLinear)
{
	const FColor Bytes = InColor.ToFColor(!bIsLinear);
	return FString::Printf(TEXT("%02X%02X%02X%02X"), Bytes.R, Bytes.G, Bytes.B, Bytes.A);
}

FLinearColor UKavriFunctionLib::HexToColor(FString HexString, bool bIsLinear)
{
	const FColor Bytes = FColor::FromHex(HexString);
	if (bIsLinear)
	{
		// Division alone keeps bytes linear: 80 hex gives 128 / 255, about 0.502, not the
		// sRGB-decoded 0.216.
		return FLinearColor(Bytes.R / 255.0f, Bytes.G / 255.0f, Bytes.B / 255.0f, Bytes.A / 255.0f);
	}
	return FLinearColor(Bytes);
}
