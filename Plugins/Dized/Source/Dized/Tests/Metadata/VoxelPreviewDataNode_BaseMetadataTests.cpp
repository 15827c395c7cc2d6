/*
 * Checks how the preview node rebuilds its inputs after its list of channels has been edited.
 * Assigning the list changes no pins by itself: FixupMetadataPins has to run after each edit, and
 * it rewrites both the list and the pins. A pin is then found by the name of its channel object.
 */
#include "Metadata/VoxelPreviewDataNode_BaseMetadata.h"
#include "Metadata/VoxelMetadata.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

// The list keeps each channel once (a null entry once too) and gets one input per channel, typed
// after the channel's values; changing the list replaces the pins.
TEST(VoxelPreviewDataNode_BaseMetadata, MetadataInputsFollowTheDistinctChannelsOfTheList)
{
	UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>(GetTransientPackage());
	UVoxelLinearColorMetadata* Tint = NewObject<UVoxelLinearColorMetadata>(GetTransientPackage());
	FVoxelPreviewDataNode_BaseMetadata Node;
	EXPECT_TRUE(Node.GetNameToPin().IsEmpty());

	Node.MetadatasToQuery = {Wetness, nullptr, Tint, Wetness, nullptr};
	Node.FixupMetadataPins();
	EXPECT_EQ(Node.MetadatasToQuery, (TArray<TObjectPtr<UVoxelMetadata>>{Wetness, nullptr, Tint}));
	// The null entry stays in the list but gets no pin, so three entries give two pins, in list
	// order.
	ASSERT_EQ(Node.MetadataPins.Num(), 2);
	EXPECT_EQ(Node.MetadataPins[0].Metadata, FVoxelMetadataRef(Wetness));
	EXPECT_EQ(Node.MetadataPins[1].Metadata, FVoxelMetadataRef(Tint));
	const TSharedPtr<FVoxelPin> WetnessPin = Node.FindPin(Wetness->GetFName());
	ASSERT_TRUE(WetnessPin);
	EXPECT_TRUE(WetnessPin->bIsInput);
	EXPECT_EQ(WetnessPin->Type, FVoxelPinType::Make<float>().GetBufferType());
	ASSERT_TRUE(Node.FindPin(Tint->GetFName()));
	EXPECT_EQ(Node.FindPin(Tint->GetFName())->Type, FVoxelPinType::Make<FLinearColor>().GetBufferType());

	Node.MetadatasToQuery = {Tint};
	Node.FixupMetadataPins();
	ASSERT_EQ(Node.MetadataPins.Num(), 1);
	// The name of a dropped channel must stop resolving, not just leave the pin array.
	EXPECT_FALSE(Node.FindPin(Wetness->GetFName()));
	EXPECT_EQ(Node.GetNameToPin().Num(), 1);
}
