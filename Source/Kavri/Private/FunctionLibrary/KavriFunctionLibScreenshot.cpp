#include "FunctionLibrary/KavriFunctionLib.h"

#include "Misc/Paths.h"
#include "UnrealClient.h"

void UKavriFunctionLib::OnTakeScreenshot(FString filePath, int32 width, int32 height)
{
	if (FPaths::GetExtension(filePath).IsEmpty())
	{
		filePath += TEXT(".png");
	}
	FScreenshotRequest::RequestScreenshot(filePath, false, false, false);
}
