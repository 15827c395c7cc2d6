/*
 * Holds a single pending screenshot request in static state. A new request overwrites the previous
 * one, file name and options together, and Reset returns everything to the initial values.
 */
#include "UnrealClient.h"

FString FScreenshotRequest::Filename;
bool FScreenshotRequest::bIsScreenshotRequested = false;
bool FScreenshotRequest::bShowUI = false;
bool FScreenshotRequest::bAddSuffix = false;
bool FScreenshotRequest::bHdr = false;

void FScreenshotRequest::RequestScreenshot(const FString& InFilename, bool bInShowUI, bool bAddFilenameSuffix, bool bHdrScreenshot)
{
	Filename = InFilename;
	bIsScreenshotRequested = true;
	bShowUI = bInShowUI;
	bAddSuffix = bAddFilenameSuffix;
	bHdr = bHdrScreenshot;
}

void FScreenshotRequest::Reset()
{
	Filename.Empty();
	bIsScreenshotRequested = false;
	bShowUI = bAddSuffix = bHdr = false;
}
