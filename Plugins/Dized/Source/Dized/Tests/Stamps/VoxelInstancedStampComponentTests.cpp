#include "Stamps/VoxelInstancedStampComponent.h"

#include "Stamps/VoxelHeightStamp.h"

#include <gtest/gtest.h>

namespace
{
	FVoxelInstancedStampRef MakeStampRef(const int32 Priority)
	{
		FVoxelInstancedStampRef Ref;
		const TSharedRef<FVoxelHeightStamp> Stamp = MakeShared<FVoxelHeightStamp>();
		Stamp->Priority = Priority;
		Ref.Holder->Stamp = Stamp;
		return Ref;
	}
}

TEST(VoxelInstancedStampComponentTest, ARerunKeepsCopiesOfTheStampsInOrder)
{
	UVoxelInstancedStampComponent* Old = NewObject<UVoxelInstancedStampComponent>();
	Old->Stamps = {MakeStampRef(3), FVoxelInstancedStampRef(), MakeStampRef(7)};
	const TUniquePtr<FActorComponentInstanceData> Data = Old->GetComponentInstanceData();
	ASSERT_TRUE(Data);
	EXPECT_TRUE(Data->ContainsData());

	UVoxelInstancedStampComponent* New = NewObject<UVoxelInstancedStampComponent>();
	New->Stamps = {MakeStampRef(1)};
	// After the simple construction script the component still has what it was built with.
	Data->ApplyToComponent(New, ECacheApplyPhase::PostSimpleConstructionScript);
	ASSERT_EQ(New->Stamps.Num(), 1);

	FComponentInstanceDataCache::ApplyRerun(*Data, *New);
	ASSERT_EQ(New->Stamps.Num(), 3);
	const int32 Priorities[] = {3, -1, 7};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		const FVoxelStampRef& Ref = New->Stamps[Index];
		EXPECT_NE(Ref.Holder, Old->Stamps[Index].Holder) << "copies, not the old holders";
		if (Priorities[Index] == -1)
		{
			EXPECT_FALSE(Ref.Holder->Stamp) << "a reference without stamp gives a new empty holder";
			continue;
		}
		ASSERT_TRUE(Ref.Holder->Stamp);
		EXPECT_NE(Ref.Holder->Stamp, Old->Stamps[Index].Holder->Stamp);
		EXPECT_TRUE(Ref.Holder->Stamp->IsA<FVoxelHeightStamp>());
		EXPECT_EQ(Ref.Holder->Stamp->Priority, Priorities[Index]);
	}
}

TEST(VoxelInstancedStampComponentTest, FindStampIndexMatchesTheHolder)
{
	UVoxelInstancedStampComponent* Component = NewObject<UVoxelInstancedStampComponent>();
	UVoxelInstancedStampComponent* Other = NewObject<UVoxelInstancedStampComponent>();
	Component->Stamps = {MakeStampRef(0), MakeStampRef(1)};
	Other->Stamps = {MakeStampRef(1)};
	const FVoxelStampRef Shared = Component->Stamps[1];
	EXPECT_EQ(Component->FindStampIndex(Shared), 1);
	EXPECT_EQ(Component->FindStampIndex(Other->Stamps[0]), -1);
	EXPECT_EQ(Component->FindStampIndex(FVoxelStampRef::MakeCopy(Shared)), -1);
}
