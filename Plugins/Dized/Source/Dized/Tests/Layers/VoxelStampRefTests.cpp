// Stamp references: a copy is a stamp of its own, of the same structure.

#include "Stamps/VoxelInstancedStampComponent.h"
#include "Stamps/VoxelHeightStamp.h"

#include <gtest/gtest.h>

TEST(VoxelStampRef, MakeCopyIsDeepAndKeepsTheStructure)
{
	FVoxelHeightStamp Stamp;
	Stamp.Priority = 3;
	Stamp.HeightPaddingMultiplier = 2.f;
	const FVoxelStampRef Ref = FVoxelStampRef::Make(Stamp);
	FVoxelStampRef Copy = Ref.MakeCopy();
	ASSERT_TRUE(Copy.Get());
	EXPECT_EQ(Copy.Stamp.GetScriptStruct(), FVoxelHeightStamp::StaticStruct());
	Copy.Stamp.Get<FVoxelHeightStamp>().Priority = 5;
	EXPECT_EQ(Ref.Get()->Priority, 3);
	EXPECT_EQ(Copy.Get()->Priority, 5);
	EXPECT_EQ(Copy.Stamp.Get<FVoxelHeightStamp>().HeightPaddingMultiplier, 2.f);

	EXPECT_EQ(FVoxelStampRef().MakeCopy().Get(), nullptr);
}
