#pragma once

#include "CoreMinimal.h"

// A request for a screenshot of the next rendered frame. Nothing is rendered here, so the
// request is only recorded, for whoever renders (and for tests) to read.
struct FScreenshotRequest
{
	static void RequestScreenshot(const FString& InFilename, bool bInShowUI, bool bAddFilenameSuffix, bool bHdrScreenshot = false);
	static bool IsScreenshotRequested() { return bIsScreenshotRequested; }
	static const FString& GetFilename() { return Filename; }
	static bool ShouldShowUI() { return bShowUI; }
	static bool ShouldAddFilenameSuffix() { return bAddSuffix; }
	static bool IsHdrScreenshot() { return bHdr; }
	static void Reset();

private:
	static ENGINE_API FString Filename;
	static ENGINE_API bool bIsScreenshotRequested;
	static ENGINE_API bool bShowUI;
	static ENGINE_API bool bAddSuffix;
	static ENGINE_API bool bHdr;
};
