// The metadata pins every sampling and preview-data node keeps in step with its list: one pin per
// distinct channel, after the node's own pins, rebuilt on load.

#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelNode_MetadataPinsBase.h"
#include "Metadata/VoxelPreviewDataNode_BaseMetadata.h"
#include "Stamps/Sampling/VoxelSampleStampNodes.h"
#include "Stamps/Sampling/VoxelSamplePreviousStampsNodes.h"
#include "Stamps/Graphs/VoxelStampPreviewDataNodes.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	// The names of the node's pins of one direction, in the order a user sees them.
	TArray<FString> PinNames(FVoxelNode& Node, const bool bInputs)
	{
		TArray<FString> Result;
		for (const auto& It : Node.GetNameToPin())
		{
			if (It.Value->bIsInput == bInputs)
			{
				Result.Add(It.Key.ToString());
			}
		}
		return Result;
	}

	struct FChannels
	{
		UVoxelFloatMetadata* A = NewObject<UVoxelFloatMetadata>(GetTransientPackage());
		UVoxelLinearColorMetadata* B = NewObject<UVoxelLinearColorMetadata>(GetTransientPackage());
	};

	// Runs the checks every kind of node shares; OwnPins are the node's own pins of the metadata
	// pins' direction, in order.
	template <typename NodeType>
	void CheckMetadataPins(const bool bInputs, const TArray<FString>& OwnPins)
	{
		const FChannels Channels;
		const FString A = Channels.A->GetName();
		const FString B = Channels.B->GetName();
		SCOPED_TRACE(TCHAR_TO_UTF8(*NodeType::StaticStruct()->GetName()));

		NodeType Node;
		EXPECT_EQ(PinNames(Node, bInputs), OwnPins) << "an empty list gives no metadata pin";

		Node.MetadatasToQuery = {Channels.A, Channels.B, Channels.A, nullptr};
		Node.FixupMetadataPins();
		EXPECT_EQ(Node.MetadatasToQuery, (TArray<TObjectPtr<UVoxelMetadata>>{Channels.A, Channels.B, nullptr}));
		ASSERT_EQ(Node.MetadataPins.Num(), 2);
		EXPECT_EQ(Node.MetadataPins[0].Metadata, FVoxelMetadataRef(Channels.A));
		EXPECT_EQ(Node.MetadataPins[1].Metadata, FVoxelMetadataRef(Channels.B));
		TArray<FString> Expected = OwnPins;
		Expected.Append({A, B});
		EXPECT_EQ(PinNames(Node, bInputs), Expected);
		EXPECT_EQ(Node.GetPin(Channels.A->GetFName()).Type, FVoxelPinType::Make<float>().GetBufferType());
		EXPECT_EQ(Node.GetPin(Channels.B->GetFName()).Type, FVoxelPinType::Make<FLinearColor>().GetBufferType());

		// A load whose list no longer matches the pins: exactly one pin per distinct channel.
		Node.MetadatasToQuery = {Channels.B, Channels.B};
		Node.PostSerialize();
		EXPECT_EQ(Node.MetadatasToQuery, (TArray<TObjectPtr<UVoxelMetadata>>{Channels.B}));
		ASSERT_EQ(Node.MetadataPins.Num(), 1);
		Expected = OwnPins;
		Expected.Add(B);
		EXPECT_EQ(PinNames(Node, bInputs), Expected);

		// A copy has the same pins as its source.
		NodeType Copy = Node;
		EXPECT_EQ(PinNames(Copy, bInputs), Expected);
		ASSERT_EQ(Copy.MetadataPins.Num(), 1);
		EXPECT_EQ(Copy.MetadataPins[0].PinRef.Name, Channels.B->GetFName());
	}
}

TEST(VoxelMetadataPins, TheSampleStampNodesOutputOneBufferPerDistinctChannel)
{
	CheckMetadataPins<FVoxelNode_SampleHeightStamp>(false, {TEXT("Height"), TEXT("SurfaceType"), TEXT("Bounds")});
	CheckMetadataPins<FVoxelNode_SampleVolumeStampParameter>(false, {TEXT("Distance"), TEXT("SurfaceType"), TEXT("Bounds")});
}

TEST(VoxelMetadataPins, ThePreviousStampsAndTerrainNodesOutputOneBufferPerDistinctChannel)
{
	CheckMetadataPins<FVoxelNode_SamplePreviousHeightStamps>(false, {TEXT("Height"), TEXT("SurfaceType")});
	CheckMetadataPins<FVoxelNode_SamplePreviousVolumeStamps>(false, {TEXT("Distance"), TEXT("SurfaceType")});
	CheckMetadataPins<FVoxelNode_SampleTerrain>(false, {TEXT("Distance"), TEXT("SurfaceType")});
}

TEST(VoxelMetadataPins, ThePreviewDataNodesTakeOneBufferPerDistinctChannel)
{
	CheckMetadataPins<FVoxelPreviewDataNode_BaseMetadata>(true, {});
	CheckMetadataPins<FVoxelPreviewDataNode_HeightPreviewData>(true, {TEXT("LOD"), TEXT("StampSeed"), TEXT("SurfaceType"), TEXT("BlendMode"), TEXT("Smoothness"), TEXT("Height")});
	CheckMetadataPins<FVoxelPreviewDataNode_VolumePreviewData>(true, {TEXT("LOD"), TEXT("StampSeed"), TEXT("SurfaceType"), TEXT("BlendMode"), TEXT("Smoothness"), TEXT("Distance")});
}
