// The runtimes of the height and volume sculpt stamps as reflection sees them.

#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <gtest/gtest.h>

// Made from its stamp's structure, as the stamp manager makes it, each runtime names the
// subsystems' body macro and its own structure.
TEST(VoxelSculptStampTest, RuntimesReportTheSubsystemBodyMacroAndTheirOwnStructure)
{
	struct FCase
	{
		const UScriptStruct* Stamp;
		const UScriptStruct* Runtime;
	};
	const FCase Cases[] = {
		{FVoxelHeightSculptStamp::StaticStruct(), FVoxelHeightSculptStampRuntime::StaticStruct()},
		{FVoxelVolumeSculptStamp::StaticStruct(), FVoxelVolumeSculptStampRuntime::StaticStruct()},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Runtime->GetName()));
		UScriptStruct* RuntimeStruct = FVoxelStampRuntime::FindRuntimeStruct(*Case.Stamp);
		ASSERT_EQ(RuntimeStruct, Case.Runtime);
		const TSharedRef<FVoxelStampRuntime> Runtime = FVoxelUtilities::MakeSharedStruct<FVoxelStampRuntime>(RuntimeStruct);
		EXPECT_EQ(Runtime->Internal_GetMacroName(), FString(TEXT("GENERATED_VOXEL_SUBSYSTEM_BODY")));
		EXPECT_EQ(Runtime->GetStruct(), Case.Runtime);
	}
}
