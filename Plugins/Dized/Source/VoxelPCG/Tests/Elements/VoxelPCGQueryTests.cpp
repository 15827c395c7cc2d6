// The query node: values of a height or a volume layer at the given points, NaN off the layer,
// surface weights and metadata values, which inputs leave, and the upgrade of older saves.

#include "VoxelPCGLayerTestTypes.h"
#include "Elements/VoxelPCGQuery.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Startup/DizedCustomVersions.h"

namespace
{
	using VoxelPCGQueryTest = FVoxelPCGLayerTest;

	UPCGVoxelQuerySettings* MakeSettings(const FVoxelStackLayer& Layer)
	{
		UPCGVoxelQuerySettings* Settings = NewObject<UPCGVoxelQuerySettings>();
		Settings->Layer = Layer;
		return Settings;
	}
}

TEST(VoxelPCGQuerySettings, DefaultsPinsAndTitle)
{
	const UPCGVoxelQuerySettings* Settings = GetDefault<UPCGVoxelQuerySettings>();
	EXPECT_EQ(Settings->HeightOrDistanceAttribute, TEXT("QueryValue"));
	EXPECT_EQ(Settings->SurfaceAttributeSuffix, TEXT("_Query"));
	EXPECT_EQ(Settings->MetadataAttributeSuffix, TEXT("_Query"));
	EXPECT_FALSE(Settings->bQuerySurfaceTypes);
	EXPECT_TRUE(Settings->bResolveSmartSurfaceTypes);
	EXPECT_EQ(Settings->LOD, 0);

	const TArray<FPCGPinProperties> Inputs = Settings->InputPinProperties();
	ASSERT_EQ(Inputs.Num(), 1);
	EXPECT_EQ(Inputs[0].Label, FName("In"));
	EXPECT_EQ(Inputs[0].AllowedTypes, EPCGDataType::Point);
	EXPECT_EQ(Inputs[0].PinStatus, EPCGPinStatus::Required);
	EXPECT_TRUE(Inputs[0].bAllowMultipleConnections && Inputs[0].bAllowMultipleData);
	const TArray<FPCGPinProperties> Outputs = Settings->OutputPinProperties();
	ASSERT_EQ(Outputs.Num(), 1);
	EXPECT_EQ(Outputs[0].Label, FName("Out"));
	EXPECT_EQ(Outputs[0].AllowedTypes, EPCGDataType::Point);
}

// Settings saved up to "RedizEziderVer" 7 did not resolve smart surface types; later ones keep
// what they saved.
TEST(VoxelPCGQuerySettings, OlderSavesLoadWithoutSmartSurfaceResolution)
{
	for (const int32 Version : {6, 7, 8, int32(FDizedCustomVersion::LatestVersion)})
	{
		UPCGVoxelQuerySettings* Saved = NewObject<UPCGVoxelQuerySettings>();
		Saved->bResolveSmartSurfaceTypes = true;
		Saved->HeightOrDistanceAttribute = TEXT("Height");
		TArray<uint8> Bytes;
		{
			FMemoryWriter Memory(Bytes);
			FObjectAndNameAsStringProxyArchive Writer(Memory, false);
			Saved->Serialize(Writer);
		}
		UPCGVoxelQuerySettings* Loaded = NewObject<UPCGVoxelQuerySettings>();
		FMemoryReader Memory(Bytes);
		FObjectAndNameAsStringProxyArchive Reader(Memory, true);
		Memory.SetCustomVersion(FDizedCustomVersion::GUID, Version, TEXT("RedizEziderVer"));
		Reader.SetCustomVersion(FDizedCustomVersion::GUID, Version, TEXT("RedizEziderVer"));
		Loaded->Serialize(Reader);
		EXPECT_EQ(Loaded->HeightOrDistanceAttribute, TEXT("Height")) << Version;
		EXPECT_EQ(Loaded->bResolveSmartSurfaceTypes, Version > 7) << Version;
	}
}

TEST_F(VoxelPCGQueryTest, TitleNamesTheKindAndTheLayer)
{
	EXPECT_EQ(MakeSettings(HeightLayer())->GetAdditionalTitleInformation(), TEXT("2D (") + Height->GetName() + TEXT(")"));
	EXPECT_EQ(MakeSettings(VolumeLayer())->GetAdditionalTitleInformation(), TEXT("3D (") + Volume->GetName() + TEXT(")"));
	EXPECT_EQ(MakeSettings(FVoxelStackLayer(Stack, nullptr))->GetAdditionalTitleInformation(), TEXT("3D")) << "no layer: the stack's last volume layer";
}

// The height at the point's X and Y, whatever its Z; the signed distance at the point; NaN where
// the layer has no data.
TEST_F(VoxelPCGQueryTest, WritesHeightsAndDistancesAndNaNOffTheLayer)
{
	const TArray<FVector> Positions = {FVector(-400, 0, 700), FVector(0, 300, -20), FVector(400, -300, 0), FVector(1500, 0, 0)};
	struct FCase
	{
		const char* Name;
		bool bVolume;
		TArray<float> Expected;
	};
	const FCase Cases[] = {
		{"height", false, {0.f, 100.f, 200.f, NAN}},
		{"volume", true, {float(FVector(-400, 0, 700).Size() - 500.), float(FVector(0, 300, -20).Size() - 500.), float(FVector(400, -300, 0).Size() - 500.), NAN}},
	};
	for (const FCase& Case : Cases)
	{
		UPCGPointData* In = MakePoints(Positions);
		const FPCGDataCollection Out = Run(MakeSettings(Case.bVolume ? VolumeLayer() : HeightLayer()), {Input(In)});
		ASSERT_EQ(Out.TaggedData.Num(), 1) << Case.Name;
		const UPCGPointData* Data = PointsOf(Out.TaggedData[0]);
		ASSERT_TRUE(Data && Data != In) << Case.Name;
		EXPECT_EQ(Out.TaggedData[0].Pin, FName("Out"));
		EXPECT_TRUE(Out.TaggedData[0].Tags.Contains(TEXT("Source")));
		EXPECT_EQ(Data->ConstMetadata()->Parent, In->ConstMetadata()) << "the input's attributes are inherited";
		ASSERT_EQ(Data->GetPoints().Num(), Positions.Num());
		for (int32 Index = 0; Index < Positions.Num(); Index++)
		{
			const float Value = ReadAttribute<float>(*Data, "QueryValue", Index);
			if (FMath::IsNaN(Case.Expected[Index]))
			{
				EXPECT_TRUE(FMath::IsNaN(Value)) << Case.Name << " " << Index << " " << Value;
			}
			else
			{
				EXPECT_NEAR(Value, Case.Expected[Index], 1e-2) << Case.Name << " " << Index;
			}
			EXPECT_EQ(Data->GetPoints()[Index].Transform.GetLocation(), Positions[Index]) << "the query moves nothing";
		}
		EXPECT_EQ(In->GetPoints()[0].MetadataEntry, 0) << "the input is left as it was";
		EXPECT_FALSE(In->ConstMetadata()->HasAttribute("QueryValue"));
	}
}

// Surface weights under the points (none where the value is NaN), an attribute for every
// registered type, and each distinct metadata channel once.
TEST_F(VoxelPCGQueryTest, WritesSurfaceWeightsAndMetadataValues)
{
	UPCGVoxelQuerySettings* Settings = MakeSettings(HeightLayer());
	Settings->bQuerySurfaceTypes = true;
	Settings->NewMetadatasToQuery = {Wetness, nullptr, Wetness};
	Settings->MetadataAttributeSuffix = TEXT("_M");
	const FPCGDataCollection Out = Run(Settings, {Input(MakePoints({FVector(0, 0, 0), FVector(5000, 0, 0)}))});
	ASSERT_EQ(Out.TaggedData.Num(), 1);
	const UPCGPointData& Data = *PointsOf(Out.TaggedData[0]);

	EXPECT_FLOAT_EQ(ReadAttribute<float>(Data, Attribute(Grass, TEXT("_Query")), 0), 1.f);
	EXPECT_FLOAT_EQ(ReadAttribute<float>(Data, Attribute(Grass, TEXT("_Query")), 1), 0.f) << "off the layer: no weights";
	EXPECT_FLOAT_EQ(ReadAttribute<float>(Data, Attribute(Unused, TEXT("_Query")), 0), 0.f) << "registered, found nowhere";
	EXPECT_FLOAT_EQ(ReadAttribute<float>(Data, Attribute(Wetness, TEXT("_M")), 0), VoxelPCGLayerTest::MetadataValue);
	EXPECT_FLOAT_EQ(ReadAttribute<float>(Data, Attribute(Wetness, TEXT("_M")), 1), Wetness->DefaultValue);

	// Without surface types no surface attribute is made.
	UPCGVoxelQuerySettings* Plain = MakeSettings(HeightLayer());
	const FPCGDataCollection PlainOut = Run(Plain, {Input(MakePoints({FVector(0, 0, 0)}))});
	ASSERT_EQ(PlainOut.TaggedData.Num(), 1);
	EXPECT_FALSE(PointsOf(PlainOut.TaggedData[0])->ConstMetadata()->HasAttribute(Attribute(Grass, TEXT("_Query"))));
}

// Point data given twice leaves twice, and both copies carry the values; other data and data on
// other pins do not leave at all.
TEST_F(VoxelPCGQueryTest, EveryDuplicateOfARepeatedInputIsQueried)
{
	UPCGPointData* In = MakePoints({FVector(-400, 0, 0), FVector(400, 0, 0)});
	UPCGVolumeData* Spatial = NewObject<UPCGVolumeData>();
	const FPCGDataCollection Out = Run(MakeSettings(HeightLayer()), {Input(In), Input(Spatial), Input(In), Input(MakePoints({FVector::ZeroVector}), "Other")});
	ASSERT_EQ(Out.TaggedData.Num(), 2);
	EXPECT_NE(Out.TaggedData[0].Data, Out.TaggedData[1].Data);
	for (const FPCGTaggedData& Tagged : Out.TaggedData)
	{
		const UPCGPointData& Data = *PointsOf(Tagged);
		ASSERT_EQ(Data.GetPoints().Num(), 2);
		EXPECT_NEAR(ReadAttribute<float>(Data, "QueryValue", 0), 0.f, 1e-3);
		EXPECT_NEAR(ReadAttribute<float>(Data, "QueryValue", 1), 200.f, 1e-3);
	}
}

TEST_F(VoxelPCGQueryTest, NothingToQueryOrNothingToQueryWith)
{
	// No point data: nothing leaves, and the run ends.
	EXPECT_EQ(Run(MakeSettings(HeightLayer()), {}).TaggedData.Num(), 0);

	// A layer its stack does not list is reported and nothing leaves.
	TArray<FString> Messages;
	{
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		const FPCGDataCollection Out = Run(MakeSettings(FVoxelStackLayer(Stack, New<UVoxelHeightLayer>(TEXT("Stray")))), {Input(MakePoints({FVector::ZeroVector}))});
		EXPECT_EQ(Out.TaggedData.Num(), 0);
	}
	ASSERT_GE(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].StartsWith(TEXT("Invalid layer"))) << TCHAR_TO_UTF8(*Messages[0]);
}

// The layer is read at the point plus the world's origin; the height is written as the layer
// gives it, in the layer's frame.
TEST_F(VoxelPCGQueryTest, SamplesAtTheWorldOriginOffset)
{
	World->OriginLocation = FIntVector(100, 0, 50);
	const FPCGDataCollection Out = Run(MakeSettings(HeightLayer()), {Input(MakePoints({FVector(-400, 0, 0), FVector(400, 0, 0)}))});
	ASSERT_EQ(Out.TaggedData.Num(), 1);
	const UPCGPointData& Data = *PointsOf(Out.TaggedData[0]);
	EXPECT_NEAR(ReadAttribute<float>(Data, "QueryValue", 0), 100. + 0.25 * -300., 1e-3);
	EXPECT_NEAR(ReadAttribute<float>(Data, "QueryValue", 1), 100. + 0.25 * 500., 1e-3);
}

// An input gone before the work starts is skipped, its duplicate left as made; a duplicate gone
// before the write-back is skipped while the other duplicates of its input are written.
TEST_F(VoxelPCGQueryTest, DataGoneMidRunIsSkipped)
{
	UPCGPointData* In = MakePoints({FVector(400, 0, 0)});
	const FPCGDataCollection Skipped = Run(MakeSettings(HeightLayer()), {Input(In)}, [&](FPCGContext&) { In->MarkAsGarbage(); });
	ASSERT_EQ(Skipped.TaggedData.Num(), 1);
	const UPCGPointData& Unqueried = *PointsOf(Skipped.TaggedData[0]);
	EXPECT_EQ(Unqueried.GetPoints().Num(), 1);
	EXPECT_FALSE(Unqueried.ConstMetadata()->HasAttribute("QueryValue"));

	UPCGPointData* Twice = MakePoints({FVector(400, 0, 0)});
	const FPCGDataCollection Out = Run(MakeSettings(HeightLayer()), {Input(Twice), Input(Twice)}, [](FPCGContext& Context)
	{
		ASSERT_EQ(Context.OutputData.TaggedData.Num(), 2);
		const_cast<UPCGData*>(Context.OutputData.TaggedData[0].Data.Get())->MarkAsGarbage();
	});
	ASSERT_EQ(Out.TaggedData.Num(), 2);
	EXPECT_NEAR(ReadAttribute<float>(*PointsOf(Out.TaggedData[1]), "QueryValue", 0), 200.f, 1e-3);
}
