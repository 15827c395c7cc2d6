/*
 * Checks the filename and flags that OnTakeScreenshot leaves in the engine's global screenshot
 * request, for names with and without an extension.
 */
#include "FunctionLibrary/KavriFunctionLib.h"

#include "UnrealClient.h"

#include <gtest/gtest.h>

namespace
{
	TEST(KavriScreenshotTest, AppendsPngOnlyWithoutExtension)
	{
		struct FCase
		{
			const TCHAR* Given;
			const TCHAR* Requested;
		};
		const FCase Cases[] = {
			{TEXT("Shots/a"), TEXT("Shots/a.png")},
			{TEXT("Shots/a.jpg"), TEXT("Shots/a.jpg")},
		};
		for (const FCase& Case : Cases)
		{
			// The request is static state; clearing it keeps one case's request from passing for
			// the next one's.
			FScreenshotRequest::Reset();
			UKavriFunctionLib::OnTakeScreenshot(Case.Given, 640, 480);
			EXPECT_TRUE(FScreenshotRequest::IsScreenshotRequested());
			EXPECT_EQ(FScreenshotRequest::GetFilename(), FString(Case.Requested));
			EXPECT_FALSE(FScreenshotRequest::ShouldShowUI());
			EXPECT_FALSE(FScreenshotRequest::ShouldAddFilenameSuffix());
			EXPECT_FALSE(FScreenshotRequest::IsHdrScreenshot());
		}
		FScreenshotRequest::Reset();
	}
}
