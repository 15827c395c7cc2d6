// The metadata entries of the graph stamps' output nodes: identifiers, pins and older saves.

#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "Metadata/VoxelMetadataRef.h"

#include <gtest/gtest.h>

namespace
{
	TArray<FString> Names(const TArray<FName>& Values)
	{
		TArray<FString> Result;
		for (const FName& Value : Values)
		{
			Result.Add(Value.ToString());
		}
		return Result;
	}
}

// Repeated identifiers get number suffixes, each a pair of pins; a value pin keeps the type a
// link gave it across a rebuild.
TEST(VoxelGraphStampOutputNodes, MetadataEntriesGetUniqueIdentifiersAndAPairOfPinsEach)
{
	FVoxelOutputNode_OutputHeight Node;
	Node.MetadataNames = {TEXT("Entry"), TEXT("Entry"), TEXT("Entry")};
	Node.FixupMetadataEntries();
	EXPECT_EQ(Names(Node.MetadataNames), (TArray<FString>{TEXT("Entry"), TEXT("Entry_0"), TEXT("Entry_1")}));
	ASSERT_EQ(Node.MetadataEntries.Num(), 3);
	for (const TCHAR* Identifier : {TEXT("Entry"), TEXT("Entry_0"), TEXT("Entry_1")})
	{
		const TSharedPtr<FVoxelPin> NamePin = Node.FindPin(FName(FString(TEXT("MetadataName_")) + Identifier));
		const TSharedPtr<FVoxelPin> ValuePin = Node.FindPin(FName(FString(TEXT("MetadataValue_")) + Identifier));
		ASSERT_TRUE(NamePin && ValuePin) << TCHAR_TO_UTF8(Identifier);
		EXPECT_TRUE(NamePin->bIsInput && ValuePin->bIsInput);
		EXPECT_EQ(NamePin->Type, FVoxelPinType::Make<FVoxelMetadataRef>());
		EXPECT_EQ(ValuePin->Type, FVoxelPinType::MakeWildcard().GetBufferType());
	}
	EXPECT_EQ(Node.MetadataEntries[1].ValuePin.Name, FName(TEXT("MetadataValue_Entry_0")));

	Node.PromotePin(Node.GetPin(TEXT("MetadataValue_Entry_0")), FVoxelPinType::Make<float>().GetBufferType());
	Node.MetadataNames.RemoveAt(2);
	Node.FixupMetadataEntries();
	ASSERT_EQ(Node.MetadataEntries.Num(), 2);
	EXPECT_FALSE(Node.FindPin(TEXT("MetadataName_Entry_1")));
	EXPECT_EQ(Node.FindPin(TEXT("MetadataValue_Entry_0"))->Type, FVoxelPinType::Make<float>().GetBufferType());
	EXPECT_TRUE(Node.FindPin(TEXT("Height"))) << "the declared pins stay";
}

// An older node listed its metadata pins by name: each becomes one entry on load.
TEST(VoxelGraphStampOutputNodes, OlderPinNamesBecomeEntriesOnLoad)
{
	FVoxelOutputNode_OutputVolume Node;
	Node.PinNames = {TEXT("A"), TEXT("B"), TEXT("C")};
	Node.PostSerialize();
	EXPECT_EQ(Names(Node.MetadataNames), (TArray<FString>{TEXT("Entry"), TEXT("Entry_0"), TEXT("Entry_1")}));
	EXPECT_EQ(Node.MetadataEntries.Num(), 3);
	EXPECT_TRUE(Node.PinNames.IsEmpty());
	EXPECT_TRUE(Node.FindPin(TEXT("MetadataName_Entry_1")));
}
