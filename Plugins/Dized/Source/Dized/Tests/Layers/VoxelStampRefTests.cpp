// Stamp references: copies of a reference share its holder; MakeCopy makes a stamp of its own, of
// the same structure.

#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelHeightStamp.h"

#include <gtest/gtest.h>

TEST(VoxelStampRef, MakeCopyIsDeepAndKeepsTheStructure)
{
	FVoxelHeightStamp Stamp;
	Stamp.Priority = 3;
	Stamp.HeightPaddingMultiplier = 2.f;
	FVoxelStampRef Ref;
	Ref.Holder->Stamp = MakeShared<FVoxelHeightStamp>(Stamp);

	const FVoxelStampRef Shared = Ref;
	EXPECT_TRUE(Shared == Ref);

	const FVoxelStampRef Copy = FVoxelStampRef::MakeCopy(Ref);
	EXPECT_FALSE(Copy == Ref);
	ASSERT_TRUE(Copy.Holder->Stamp.IsValid());
	EXPECT_EQ(Copy.Holder->Stamp->GetStruct(), FVoxelHeightStamp::StaticStruct());
	Copy.Holder->Stamp->Priority = 5;
	EXPECT_EQ(Ref.Holder->Stamp->Priority, 3);
	EXPECT_EQ(static_cast<const FVoxelHeightStamp&>(*Copy.Holder->Stamp).HeightPaddingMultiplier, 2.f);

	EXPECT_FALSE(FVoxelStampRef::MakeCopy(FVoxelStampRef()).Holder->Stamp.IsValid());
}
