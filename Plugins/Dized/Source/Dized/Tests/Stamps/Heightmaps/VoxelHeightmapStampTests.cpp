// Heightmap assets and heightmap stamps: the grids' checks, the runtime's initialisation and bounds,
// heights in bulk and sparse queries, weight maps painting surface types and writing metadata, the
// Blueprint library, a stamp placed in a world, and what the sampling node computes from a
// heightmap reference.

#include "Query/QueryTestFixture.h"
#include "Query/VoxelQueryBlueprintLibrary.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadata.h"
#include "Stamps/Heightmaps/VoxelHeightmapStamp.h"
#include "Stamps/Heightmaps/VoxelHeightmapStamp_K2.h"
#include "Stamps/Heightmaps/VoxelHeightmapSampling.h"
#include "Stamps/Heightmaps/VoxelHeightmapSampleNode.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Metadata/VoxelNode_MetadataPinsBase.h"
#include "Stamps/GraphStampTestUtilities.h"
#include "Stamps/VoxelStampActor.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Makes a flat grid of 16-bit samples. MinHeight and MaxHeight are on the normalised scale, so
	// 65535 gives 1 for both. The remaining fields keep their defaults, under which a sample of
	// 65535 becomes ScaleZ + OffsetZ.
	TSharedRef<const FVoxelHeightmapHeightData> MakeHeightGrid(const int32 SizeX, const int32 SizeY, const uint16 Value)
	{
		const TSharedRef<FVoxelHeightmapHeightData> Data = MakeShared<FVoxelHeightmapHeightData>();
		Data->SizeX = SizeX;
		Data->SizeY = SizeY;
		Data->MinHeight = Value / 65535.f;
		Data->MaxHeight = Value / 65535.f;
		// Samples holds raw bytes, two for each sample; 4 x 4 takes 32. The product is widened to
		// 64 bits before multiplying. The typed pointer is taken after this resize, which may move
		// the memory.
		Data->Samples.SetNum(int64(SizeX) * SizeY * 2);
		uint16* Samples = reinterpret_cast<uint16*>(Data->Samples.GetData());
		for (int64 Index = 0; Index < int64(SizeX) * SizeY; Index++)
		{
			Samples[Index] = Value;
		}
		return Data;
	}

	// Makes a weight grid with one byte per sample. A negative NumBytes means "as many as the
	// sizes need", while 0 or more is taken literally, so tests can make grids whose bytes do not
	// match their sizes.
	TSharedRef<const FVoxelHeightmapWeightData> MakeWeightGrid(const int32 SizeX, const int32 SizeY, const uint8 Value, const int64 NumBytes = -1)
	{
		const TSharedRef<FVoxelHeightmapWeightData> Data = MakeShared<FVoxelHeightmapWeightData>();
		Data->SizeX = SizeX;
		Data->SizeY = SizeY;
		Data->Samples.Init(Value, NumBytes >= 0 ? NumBytes : int64(SizeX) * SizeY);
		return Data;
	}

	// Adds to the query fixture a log of the messages raised during a test, and helpers that build
	// small heightmaps, stamps and runtimes with known heights.
	class VoxelHeightmapStampTest : public FQueryTest
	{
	protected:
		// Declared before Consumer, whose callback appends to it, so the array outlives the
		// callback.
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

		void SetUp() override
		{
			// The base fixture goes first, so messages raised while it sets itself up are not
			// collected.
			FQueryTest::SetUp();
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		}
		void TearDown() override
		{
			// The consumer is removed before the base teardown, so messages raised by the teardown
			// do not reach this test.
			Consumer.Reset();
			FQueryTest::TearDown();
		}

		// 4 x 4 samples of 65535, ScaleZ 100 and OffsetZ 10: the height 110 where the map is sampled,
		// the texel [1, 2) on each axis, which is stamp-space [-100, 0).
		UVoxelHeightmap* MakeHeightmap(const uint16 Value = 65535)
		{
			UVoxelHeightmap* Heightmap = New<UVoxelHeightmap>();
			// ScaleXY stays at its default of 100, which gives the cell coordinate position / 100
			// + 2 for this grid. The point (-50, -50) used throughout is therefore cell 1.5 on
			// both axes, inside the sampled texel.
			Heightmap->Height->ScaleZ = 100.f;
			Heightmap->Height->OffsetZ = 10.f;
			Heightmap->Height->Data = MakeHeightGrid(4, 4, Value);
			return Heightmap;
		}
		// Appends a uniform 4 x 4 weight map owned by the heightmap. The weight at a point is
		// Value / 255 times Strength, so the default 255 makes it equal to Strength. The map is
		// returned so that callers can change its metadata, filtering or samples before a runtime
		// is made.
		UVoxelHeightmap_Weight* AddWeight(UVoxelHeightmap* Heightmap, UVoxelSurfaceTypeInterface* SurfaceType, const EVoxelHeightmapWeightType Type, const float Strength, const uint8 Value = 255)
		{
			UVoxelHeightmap_Weight* Weight = NewObject<UVoxelHeightmap_Weight>(Heightmap);
			Weight->SurfaceType = SurfaceType;
			Weight->Type = Type;
			Weight->Strength = Strength;
			Weight->Data = MakeWeightGrid(4, 4, Value);
			Heightmap->Weights.Add(Weight);
			return Weight;
		}
		static FVoxelHeightmapStamp MakeStamp(UVoxelHeightmap* Heightmap, UVoxelHeightLayer* Layer)
		{
			FVoxelHeightmapStamp Stamp;
			Stamp.Heightmap = Heightmap;
			Stamp.Layer = Layer;
			// Without smoothing the blend is a hard choice, so expected heights are exact and the
			// stamp's alpha is 0 or 1. Tests that need a partial alpha set it afterwards.
			Stamp.Smoothness = 0.f;
			Stamp.LODRange = {0, 20};
			return Stamp;
		}
		static TSharedPtr<FVoxelHeightmapStampRuntime> MakeRuntime(const FVoxelHeightmapStamp& Stamp)
		{
			// Creation can fail by returning null or by returning a runtime marked bFailed; both
			// become null here, so tests check one thing. The static cast holds because the stamp
			// passed in is a heightmap stamp.
			const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
			return Runtime && !Runtime->bFailed ? StaticCastSharedPtr<FVoxelHeightmapStampRuntime>(Runtime) : nullptr;
		}
		UVoxelSurfaceTypeAsset* NewSurfaceType()
		{
			return New<UVoxelSurfaceTypeAsset>();
		}
	};

	// What one point of a sparse application received.
	struct FSparseResult
	{
		float Height = 0.f;
		FVoxelSurfaceTypeBlend SurfaceType;
		float Metadata = 0.f;
	};

	// Applies the runtime to a single point and returns what was written. The query works on the
	// local arrays in place, so previous values go in and results come out through the same
	// storage. The transform is the default one, so Position is in stamp space.
	FSparseResult ApplySparseAt(const FVoxelQuery& Query, const FVoxelHeightmapStampRuntime& Runtime, const FVector2d& Position, const float PreviousHeight,
		const bool bSurfaceTypes, const FVoxelMetadataRef& Metadata = {}, const FVoxelSurfaceTypeBlend& PreviousBlend = {})
	{
		TArray<float> Heights = {PreviousHeight};
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		// The array stays empty when surface types are not asked for; the read after the query
		// follows the same condition.
		if (bSurfaceTypes)
		{
			SurfaceTypes.Add(PreviousBlend);
		}
		FVoxelFloatBuffer MetadataValues;
		MetadataValues.Allocate(1);
		// A starting value that tells "left alone" (0.5) from "written", for instance 0.25 from a
		// weight map.
		MetadataValues.Edit(0) = 0.5f;
		FVoxelMetadataOutputs Outputs;
		TArray<FVoxelMetadataRef> Requested;
		FVoxelDoubleVector2DBuffer Positions;
		Positions.X.Allocate(1);
		Positions.Y.Allocate(1);
		Positions.X.Edit(0) = Position.X;
		Positions.Y.Edit(0) = Position.Y;
		// The output buffer and the request list are filled together, so the channel asked for has
		// somewhere to be written. With no metadata both stay empty and the result's 0.5 means
		// nothing.
		if (Metadata.IsValid())
		{
			Outputs.Add(Metadata, &MetadataValues);
			Requested.Add(Metadata);
		}
		Runtime.ApplySparse(FVoxelHeightSparseQuery::Create(Query, Heights, SurfaceTypes, &Outputs, Positions, bSurfaceTypes, Requested), FVoxelHeightTransform());
		FSparseResult Result;
		Result.Height = Heights[0];
		if (bSurfaceTypes)
		{
			Result.SurfaceType = SurfaceTypes[0];
		}
		Result.Metadata = MetadataValues[0];
		return Result;
	}

	// A "Heightmap" pin's default: the asset, which its pin type turns into a reference.
	FVoxelPinValue HeightmapPinValue(UVoxelHeightmap* Heightmap)
	{
		FVoxelPinValue Value(FVoxelPinType::MakeObject(UVoxelHeightmap::StaticClass()));
		Value.SetObject(Heightmap);
		return Value;
	}

	// The weight of one surface type on the 16-bit scale where 65535 is full coverage; 0 if the
	// blend has no layer of that type.
	uint16 WeightOf(const FVoxelSurfaceTypeBlend& Blend, const FVoxelSurfaceType Type)
	{
		for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
		{
			if (Layer.Type == Type)
			{
				return Layer.Weight;
			}
		}
		return 0;
	}
}

TEST_F(VoxelHeightmapStampTest, NewAssetsHoldTheirDefaultsAndNoGrids)
{
	const UVoxelHeightmap* Heightmap = New<UVoxelHeightmap>();
	EXPECT_EQ(Heightmap->ScaleXY, 100.f);
	// The height layer is a default subobject, so a new asset has one with that name and outer
	// before anything is imported. Only its grid is missing.
	ASSERT_TRUE(Heightmap->Height);
	EXPECT_EQ(Heightmap->Height->GetFName(), FName(TEXT("Height")));
	EXPECT_EQ(Heightmap->Height->GetOuter(), Heightmap);
	EXPECT_EQ(Heightmap->Height->ScaleZ, 64000.f);
	EXPECT_EQ(Heightmap->Height->OffsetZ, 0.f);
	EXPECT_TRUE(Heightmap->Height->bUseBicubic);
	EXPECT_FALSE(Heightmap->Height->Data);
	EXPECT_TRUE(Heightmap->Weights.IsEmpty());

	const UVoxelHeightmap_Weight* Weight = NewObject<UVoxelHeightmap_Weight>(New<UVoxelHeightmap>());
	EXPECT_EQ(Weight->Type, EVoxelHeightmapWeightType::AlphaBlended);
	EXPECT_EQ(Weight->Strength, 1.f);
	// The filtering default differs between the two: bicubic for heights, not for weights.
	EXPECT_FALSE(Weight->bUseBicubic);
	EXPECT_FALSE(Weight->SurfaceType);
	EXPECT_FALSE(Weight->Metadata);
	EXPECT_FALSE(Weight->Data);
}

TEST_F(VoxelHeightmapStampTest, GridsAreValidOnlyWhenTheirSizesMatchTheirBytes)
{
	struct FCase
	{
		const char* Name;
		int32 SizeX;
		int32 SizeY;
		bool bIsUInt16;
		int64 NumBytes;
		bool bValid;
	};
	// A grid is valid when both sizes are at least 1 and the byte count is exactly SizeX * SizeY
	// times 2 for 16-bit or 4 for float samples: 4 x 3 needs 24 or 48. The sizes are checked one
	// by one, since -4 x -3 also gives 24. In the last row the true product exceeds 64 bits and
	// its low 32 bits are 4, the byte count given, so a truncated product would match.
	const FCase Cases[] = {
		{"16-bit 4 x 3", 4, 3, true, 24, true},
		{"float 4 x 3", 4, 3, false, 48, true},
		{"one sample", 1, 1, true, 2, true},
		{"16-bit bytes of a float grid", 4, 3, true, 48, false},
		{"float bytes of a 16-bit grid", 4, 3, false, 24, false},
		{"a byte short", 4, 3, true, 23, false},
		{"a sample more", 4, 3, true, 26, false},
		{"no bytes", 4, 3, true, 0, false},
		{"size X 0", 0, 3, true, 0, false},
		{"negative size Y", 4, -3, true, 24, false},
		{"negative sizes whose product matches", -4, -3, true, 24, false},
		{"sizes whose product wraps 64 bits", MAX_int32, MAX_int32, false, 4, false},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelHeightmapHeightData Data;
		Data.SizeX = Case.SizeX;
		Data.SizeY = Case.SizeY;
		Data.bIsUInt16 = Case.bIsUInt16;
		// Only the number of bytes matters to the check, not their contents.
		Data.Samples.SetNumZeroed(Case.NumBytes);
		EXPECT_EQ(Data.IsValid(), Case.bValid) << Case.Name;
	}

	// Weight samples take one byte, so 4 x 3 needs exactly 12. The 0 x 0 grid has as many bytes as
	// its product asks for and is still refused because of its sizes.
	EXPECT_TRUE(MakeWeightGrid(4, 3, 0)->IsValid());
	EXPECT_FALSE(MakeWeightGrid(4, 3, 0, 11)->IsValid());
	EXPECT_FALSE(MakeWeightGrid(4, 3, 0, 24)->IsValid());
	EXPECT_FALSE(MakeWeightGrid(0, 0, 0, 0)->IsValid());
}

TEST_F(VoxelHeightmapStampTest, InitializeFailsSilentlyWithoutAValidHeightGrid)
{
	// Each runtime below lacks something different: the asset, its height layer, the grid, some of
	// the grid's bytes, or its sizes.
	FVoxelHeightmapStamp NoHeightmap = MakeStamp(nullptr, Height);
	EXPECT_FALSE(MakeRuntime(NoHeightmap));

	UVoxelHeightmap* NoHeightLayer = MakeHeightmap();
	NoHeightLayer->Height = nullptr;
	EXPECT_FALSE(MakeRuntime(MakeStamp(NoHeightLayer, Height)));

	EXPECT_FALSE(MakeRuntime(MakeStamp(New<UVoxelHeightmap>(), Height))) << "no samples";

	UVoxelHeightmap* Short = MakeHeightmap();
	// The grid is copied before it is cut because assets hold it as const data.
	TSharedRef<FVoxelHeightmapHeightData> ShortData = MakeShared<FVoxelHeightmapHeightData>(*Short->Height->Data);
	// 4 x 4 samples of two bytes need 32, so 30 is one sample short.
	ShortData->Samples.SetNum(30);
	Short->Height->Data = ShortData;
	EXPECT_FALSE(MakeRuntime(MakeStamp(Short, Height))) << "a sample short";

	UVoxelHeightmap* Empty = MakeHeightmap();
	TSharedRef<FVoxelHeightmapHeightData> EmptyData = MakeShared<FVoxelHeightmapHeightData>();
	EmptyData->SizeX = 0;
	EmptyData->SizeY = 0;
	Empty->Height->Data = EmptyData;
	EXPECT_FALSE(MakeRuntime(MakeStamp(Empty, Height))) << "sizes below 1";

	// The control case: the same helpers with nothing removed do give a runtime, so the failures
	// above come from what each one took away.
	EXPECT_TRUE(MakeRuntime(MakeStamp(MakeHeightmap(), Height)));
	// Covers the failures above as well: none of them may have raised a message.
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
}

TEST_F(VoxelHeightmapStampTest, InitializeKeepsTheUsableWeightMapsAndRemapsTheirSurfaceTypes)
{
	UVoxelSurfaceTypeAsset* Own = NewSurfaceType();
	UVoxelSurfaceTypeAsset* First = NewSurfaceType();
	UVoxelSurfaceTypeAsset* Second = NewSurfaceType();
	UVoxelSurfaceTypeAsset* HeightmapDefault = NewSurfaceType();
	UVoxelFloatMetadata* Metadata = New<UVoxelFloatMetadata>();
	UVoxelHeightmap* Heightmap = MakeHeightmap();
	Heightmap->ScaleXY = 50.f;
	Heightmap->DefaultSurfaceType = HeightmapDefault;
	Heightmap->Height->bUseBicubic = false;
	// 0: remapped by its first entry; 1: its first entry has no surface type, the second one is
	// ignored; 2: null; 3: no samples; 4: a wrong count; 5: unmatched by the negative index.
	AddWeight(Heightmap, Own, EVoxelHeightmapWeightType::WeightBlended, 0.5f)->Metadata = Metadata;
	// Usable maps are those with a non-null entry and a grid whose bytes match. Of the six
	// entries, 0, 1 and 5 qualify, and they become the runtime's 0, 1 and 2.
	AddWeight(Heightmap, Own, EVoxelHeightmapWeightType::AlphaBlended, 1.f)->bUseBicubic = true;
	Heightmap->Weights.Add(nullptr);
	AddWeight(Heightmap, Own, EVoxelHeightmapWeightType::AlphaBlended, 1.f)->Data = nullptr;
	AddWeight(Heightmap, Own, EVoxelHeightmapWeightType::AlphaBlended, 1.f)->Data = MakeWeightGrid(4, 4, 255, 15);
	AddWeight(Heightmap, Own, EVoxelHeightmapWeightType::AlphaBlended, 1.f);

	FVoxelHeightmapStamp Stamp = MakeStamp(Heightmap, Height);
	// Remaps refer to positions in the asset's Weights, nulls and unusable maps included, not to
	// the shorter runtime array. The first entry for an index decides: 0 takes First although a
	// later entry names Second, and 1 keeps its own type because its first entry names none. The
	// indices -1 and 9 match no map.
	Stamp.WeightmapSurfaceTypes = {{0, nullptr, First}, {1, nullptr, nullptr}, {1, nullptr, Second}, {0, nullptr, Second}, {-1, nullptr, Second}, {9, nullptr, Second}};
	const TSharedPtr<FVoxelHeightmapStampRuntime> Runtime = MakeRuntime(Stamp);
	ASSERT_TRUE(Runtime);
	EXPECT_EQ(Runtime->ScaleXY, 50.f);
	EXPECT_EQ(Runtime->ScaleZ, 100.f);
	EXPECT_EQ(Runtime->OffsetZ, 10.f);
	EXPECT_FALSE(Runtime->bUseBicubic);
	// The runtime shares the asset's grid; these are the same pointer, not equal copies.
	EXPECT_EQ(Runtime->HeightData, Heightmap->Height->Data);
	EXPECT_EQ(Runtime->DefaultSurfaceType, FVoxelSurfaceType(HeightmapDefault)) << "the stamp has none: the heightmap's";

	ASSERT_EQ(Runtime->Weights.Num(), 3);
	EXPECT_EQ(Runtime->Weights[0].SurfaceType, FVoxelSurfaceType(First));
	EXPECT_EQ(Runtime->Weights[0].Type, EVoxelHeightmapWeightType::WeightBlended);
	EXPECT_EQ(Runtime->Weights[0].Strength, 0.5f);
	EXPECT_EQ(Runtime->Weights[0].Metadata, FVoxelMetadataRef(Metadata));
	EXPECT_EQ(Runtime->Weights[0].Data, Heightmap->Weights[0]->Data);
	EXPECT_EQ(Runtime->Weights[1].SurfaceType, FVoxelSurfaceType(Own));
	EXPECT_TRUE(Runtime->Weights[1].bUseBicubic);
	EXPECT_FALSE(Runtime->Weights[1].Metadata.IsValid());
	// This is entry 5 of the asset, moved up past the three unusable ones. No remap names 5, so it
	// keeps its own surface type.
	EXPECT_EQ(Runtime->Weights[2].SurfaceType, FVoxelSurfaceType(Own));
	EXPECT_EQ(Runtime->Weights[2].Data, Heightmap->Weights[5]->Data);

	UVoxelSurfaceTypeAsset* StampDefault = NewSurfaceType();
	// The stamp's default surface type takes precedence over the heightmap's. The runtime reads
	// these settings when it is created, so a new one is made to see the change.
	Stamp.DefaultSurfaceType = StampDefault;
	EXPECT_EQ(MakeRuntime(Stamp)->DefaultSurfaceType, FVoxelSurfaceType(StampDefault));
}

TEST_F(VoxelHeightmapStampTest, LocalBoundsSpanTheGridAndItsHeightRange)
{
	UVoxelHeightmap* Heightmap = New<UVoxelHeightmap>();
	Heightmap->Height->ScaleZ = 100.f;
	Heightmap->Height->OffsetZ = 10.f;
	const TSharedRef<FVoxelHeightmapHeightData> Data = MakeShared<FVoxelHeightmapHeightData>(*MakeHeightGrid(1000, 2, 0));
	// A sample's height is (value * HeightScale + HeightOffset) * ScaleZ + OffsetZ. The bounds
	// apply this to the stored MinHeight and MaxHeight rather than to the samples, which are all 0
	// here.
	Data->HeightScale = 2.f;
	Data->HeightOffset = 0.5f;
	Data->MinHeight = 0.25f;
	Data->MaxHeight = 0.75f;
	Heightmap->Height->Data = Data;
	const FVoxelBox Bounds = MakeRuntime(MakeStamp(Heightmap, Height))->GetLocalBounds();
	// The grid is centred on the origin: 1000 cells of 100 give -50000 to 50000 and 2 cells give
	// -100 to 100. Heights run from (0.25 * 2 + 0.5) * 100 + 10 = 110 to (0.75 * 2 + 0.5) * 100 +
	// 10 = 210.
	EXPECT_EQ(Bounds.Min, FVector(-50000, -100, (0.25 * 2 + 0.5) * 100 + 10));
	EXPECT_EQ(Bounds.Max, FVector(50000, 100, (0.75 * 2 + 0.5) * 100 + 10));

	// A negative cell size still gives an ordered interval.
	Heightmap->ScaleXY = -100.f;
	const FVoxelBox Mirrored = MakeRuntime(MakeStamp(Heightmap, Height))->GetLocalBounds();
	EXPECT_EQ(Mirrored.Min.X, -50000);
	EXPECT_EQ(Mirrored.Max.X, 50000);
}

TEST_F(VoxelHeightmapStampTest, SamplesOf65535BecomeScaleZPlusOffsetZInBulkAndSparse)
{
	const TSharedPtr<FVoxelHeightmapStampRuntime> Runtime = MakeRuntime(MakeStamp(MakeHeightmap(), Height));
	ASSERT_TRUE(Runtime);
	const FVoxelQuery Query = MakeQuery();
	// Cell 1.5 lies in the sampled texel. The next point, X = 500, is cell 7, past the grid, so
	// the previous height stays.
	EXPECT_FLOAT_EQ(ApplySparseAt(Query, *Runtime, FVector2d(-50, -50), -1000.f, false).Height, 110.f);
	EXPECT_FLOAT_EQ(ApplySparseAt(Query, *Runtime, FVector2d(500, 0), -1000.f, false).Height, -1000.f) << "outside the map";

	// A 4 x 4 grid every 50 units from (-150, -150): the points at -100 and -50 are sampled.
	TArray<float> Heights;
	Heights.Init(-1000.f, 16);
	Runtime->ApplyBulk(FVoxelHeightBulkQuery(Query, Heights, FVector2d(-150, -150), FIntPoint(4, 4), 50.f), FVoxelHeightTransform());
	for (int32 Y = 0; Y < 4; Y++)
	{
		for (int32 X = 0; X < 4; X++)
		{
			// The four coordinates -150, -100, -50 and 0 are cells 0.5, 1, 1.5 and 2. The sampled
			// interval includes 1 and excludes 2, leaving indices 1 and 2 on each axis.
			const bool bSampled = (X == 1 || X == 2) && (Y == 1 || Y == 2);
			// Bulk heights are stored row by row, X varying fastest.
			EXPECT_FLOAT_EQ(Heights[X + 4 * Y], bSampled ? 110.f : -1000.f) << X << " " << Y;
		}
	}
}

TEST_F(VoxelHeightmapStampTest, BlendModesOutsideTheEnumerationActAsMax)
{
	struct FCase
	{
		uint8 BlendMode;
		float Previous;
		float Expected;
	};
	// The map's height is 110 throughout. Mode 0 keeps the greater height and 1 the lesser, while
	// 3 and 255 must give what 0 gives: 200 over 200 and, for 3, 110 over 50.
	const FCase Cases[] = {
		{0, 200.f, 200.f},
		{0, 50.f, 110.f},
		{1, 200.f, 110.f},
		{1, 50.f, 50.f},
		{2, 200.f, 110.f},
		{3, 200.f, 200.f},
		{3, 50.f, 110.f},
		{255, 200.f, 200.f},
	};
	const FVoxelQuery Query = MakeQuery();
	UVoxelHeightmap* Heightmap = MakeHeightmap();
	for (const FCase& Case : Cases)
	{
		FVoxelHeightmapStamp Stamp = MakeStamp(Heightmap, Height);
		Stamp.BlendMode = EVoxelHeightBlendMode(Case.BlendMode);
		const TSharedPtr<FVoxelHeightmapStampRuntime> Runtime = MakeRuntime(Stamp);
		ASSERT_TRUE(Runtime);
		EXPECT_FLOAT_EQ(ApplySparseAt(Query, *Runtime, FVector2d(-50, -50), Case.Previous, false).Height, Case.Expected) << int32(Case.BlendMode) << " over " << Case.Previous;

		// The same point as a 1 x 1 bulk query, so both paths must treat an out-of-range mode
		// alike.
		TArray<float> Heights = {Case.Previous};
		Runtime->ApplyBulk(FVoxelHeightBulkQuery(Query, Heights, FVector2d(-50, -50), FIntPoint(1, 1), 1.f), FVoxelHeightTransform());
		EXPECT_FLOAT_EQ(Heights[0], Case.Expected) << "bulk, " << int32(Case.BlendMode) << " over " << Case.Previous;
	}
}

TEST_F(VoxelHeightmapStampTest, SurfaceTypesAloneArePaintedBySparseQueriesAndNeverInBulk)
{
	UVoxelHeightmap* Heightmap = MakeHeightmap();
	UVoxelSurfaceTypeAsset* Grass = NewSurfaceType();
	Heightmap->DefaultSurfaceType = Grass;
	FVoxelHeightmapStamp Stamp = MakeStamp(Heightmap, Height);
	// The stamp no longer affects the shape, so neither kind of query may change a height.
	Stamp.Behavior = EVoxelStampBehavior::AffectSurfaceType;
	const TSharedPtr<FVoxelHeightmapStampRuntime> Runtime = MakeRuntime(Stamp);
	ASSERT_TRUE(Runtime);
	const FVoxelQuery Query = MakeQuery();

	TArray<float> Heights;
	Heights.Init(50.f, 4);
	// The points at -100 and -50 are cells 1 and 1.5, all four inside the sampled texel. The
	// heights stay at 50 because of the behavior, not because the map was missed.
	Runtime->ApplyBulk(FVoxelHeightBulkQuery(Query, Heights, FVector2d(-100, -100), FIntPoint(2, 2), 50.f), FVoxelHeightTransform());
	EXPECT_EQ(Heights, TArray<float>({50.f, 50.f, 50.f, 50.f}));

	// Below the map: the stamp's alpha is 1, its height is not written.
	const FSparseResult Painted = ApplySparseAt(Query, *Runtime, FVector2d(-50, -50), 50.f, true);
	EXPECT_EQ(Painted.Height, 50.f);
	// The previous blend was empty and the stamp's alpha is 1, so the default surface type is the
	// only layer, at full weight.
	ASSERT_EQ(Painted.SurfaceType.Num(), 1);
	EXPECT_EQ(Painted.SurfaceType.GetLayers()[0].Type, FVoxelSurfaceType(Grass));
	EXPECT_EQ(Painted.SurfaceType.GetLayers()[0].Weight, 65535);

	// Above the map a Max stamp has no share: nothing is painted.
	UVoxelSurfaceTypeAsset* Rock = NewSurfaceType();
	FVoxelSurfaceTypeBlend RockBlend;
	RockBlend.AddLayer(FVoxelSurfaceType(Rock), 65535);
	// The previous height 500 exceeds the map's 110, so the Max stamp's alpha is 0 and the blend
	// below comes back unchanged.
	const FSparseResult Above = ApplySparseAt(Query, *Runtime, FVector2d(-50, -50), 500.f, true, {}, RockBlend);
	EXPECT_EQ(Above.SurfaceType, RockBlend);

	// Without weight maps and without a default surface type, surface types are never painted.
	Heightmap->DefaultSurfaceType = nullptr;
	// A new runtime is needed here, because the first one took the default surface type when it
	// was created.
	const FSparseResult Unpainted = ApplySparseAt(Query, *MakeRuntime(Stamp), FVector2d(-50, -50), 50.f, true, {}, RockBlend);
	EXPECT_EQ(Unpainted.SurfaceType, RockBlend);
}

TEST_F(VoxelHeightmapStampTest, WeightMapsShareOrOverlayTheirSurfaceTypes)
{
	UVoxelSurfaceTypeAsset* Grass = NewSurfaceType();
	UVoxelSurfaceTypeAsset* Rock = NewSurfaceType();
	UVoxelSurfaceTypeAsset* Sand = NewSurfaceType();
	UVoxelSurfaceTypeAsset* Snow = NewSurfaceType();
	const FVoxelQuery Query = MakeQuery();
	// Applies the heightmap as an Override stamp without smoothing, so its alpha is 1 and the
	// blend returned is the heightmap's own, with nothing mixed in from below.
	const auto Paint = [&](UVoxelHeightmap* Heightmap)
	{
		FVoxelHeightmapStamp Stamp = MakeStamp(Heightmap, Height);
		Stamp.BlendMode = EVoxelHeightBlendMode::Override;
		const TSharedPtr<FVoxelHeightmapStampRuntime> Runtime = MakeRuntime(Stamp);
		// The lambda returns a value, so the fatal gtest assertions, which return void, cannot be
		// used in it.
		check(Runtime);
		return ApplySparseAt(Query, *Runtime, FVector2d(-50, -50), 0.f, true).SurfaceType;
	};

	// Weight-blended maps share the point by weight: 0.75 and 0.25.
	UVoxelHeightmap* Shared = MakeHeightmap();
	Shared->DefaultSurfaceType = Grass;
	// The weights sum to 1, and the two Rock maps merge into one layer: 0.5 + 0.25 = 0.75, or
	// 49151 of 65535, against 0.25, or 16384, for Sand. Grass does not appear, because
	// weight-blended maps with some weight replace the default. The tolerance of 1 allows for
	// rounding.
	AddWeight(Shared, Rock, EVoxelHeightmapWeightType::WeightBlended, 0.5f);
	AddWeight(Shared, Sand, EVoxelHeightmapWeightType::WeightBlended, 0.25f);
	AddWeight(Shared, Rock, EVoxelHeightmapWeightType::WeightBlended, 0.25f);
	const FVoxelSurfaceTypeBlend SharedBlend = Paint(Shared);
	EXPECT_EQ(SharedBlend.Num(), 2);
	EXPECT_NEAR(WeightOf(SharedBlend, FVoxelSurfaceType(Rock)), 49151, 1);
	EXPECT_NEAR(WeightOf(SharedBlend, FVoxelSurfaceType(Sand)), 16384, 1);

	// Weight-blended maps of no weight leave the default; an alpha-blended pair summing 1.7 covers it.
	UVoxelHeightmap* Overlaid = MakeHeightmap();
	Overlaid->DefaultSurfaceType = Grass;
	AddWeight(Overlaid, Rock, EVoxelHeightmapWeightType::WeightBlended, 1.f, 0);
	// Maps of the same surface type are added before they are laid over the default: 0.85 + 0.85 =
	// 1.7, which counts as full coverage. Laid one after the other they would leave 0.15 * 0.15 =
	// 0.0225 of Grass, and the blend would have two layers.
	AddWeight(Overlaid, Snow, EVoxelHeightmapWeightType::AlphaBlended, 0.85f);
	AddWeight(Overlaid, Snow, EVoxelHeightmapWeightType::AlphaBlended, 0.85f);
	const FVoxelSurfaceTypeBlend Covered = Paint(Overlaid);
	ASSERT_EQ(Covered.Num(), 1);
	EXPECT_EQ(Covered.GetLayers()[0].Type, FVoxelSurfaceType(Snow));
	EXPECT_EQ(Covered.GetLayers()[0].Weight, 65535);

	// A half-weight overlay over the default.
	UVoxelHeightmap* Half = MakeHeightmap();
	Half->DefaultSurfaceType = Grass;
	AddWeight(Half, Snow, EVoxelHeightmapWeightType::AlphaBlended, 0.5f);
	const FVoxelSurfaceTypeBlend HalfBlend = Paint(Half);
	// Half of 65535 is 32767.5, hence 32768 with a tolerance of 1 for either rounding.
	EXPECT_NEAR(WeightOf(HalfBlend, FVoxelSurfaceType(Grass)), 32768, 1);
	EXPECT_NEAR(WeightOf(HalfBlend, FVoxelSurfaceType(Snow)), 32768, 1);
}

TEST_F(VoxelHeightmapStampTest, WeightMapsWriteTheirMetadataByTheStampsAlpha)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* Other = New<UVoxelFloatMetadata>();
	UVoxelHeightmap* Heightmap = MakeHeightmap();
	// A map without a surface type still carries its metadata: 255 / 255 * 0.25 = 0.25 at every
	// sample.
	AddWeight(Heightmap, nullptr, EVoxelHeightmapWeightType::AlphaBlended, 0.25f)->Metadata = Wetness;
	const FVoxelQuery Query = MakeQuery();

	FVoxelHeightmapStamp Stamp = MakeStamp(Heightmap, Height);
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	const TSharedPtr<FVoxelHeightmapStampRuntime> Runtime = MakeRuntime(Stamp);
	const FSparseResult Written = ApplySparseAt(Query, *Runtime, FVector2d(-50, -50), 0.f, false, FVoxelMetadataRef(Wetness));
	// The Override stamp's alpha is 1, so the starting 0.5 is fully replaced. In the next two
	// checks it survives, first because the point is off the map, then because no weight map has
	// the channel.
	EXPECT_FLOAT_EQ(Written.Metadata, 0.25f);
	EXPECT_FLOAT_EQ(Written.Height, 110.f) << "the shape is applied with the metadata";
	EXPECT_FLOAT_EQ(ApplySparseAt(Query, *Runtime, FVector2d(500, 0), 0.f, false, FVoxelMetadataRef(Wetness)).Metadata, 0.5f) << "alpha 0 outside the map";
	EXPECT_FLOAT_EQ(ApplySparseAt(Query, *Runtime, FVector2d(-50, -50), 0.f, false, FVoxelMetadataRef(Other)).Metadata, 0.5f) << "a channel no map carries";

	// A Max stamp of smoothness 100 over 60 weighs (110 - 60) / 100 / 2 + 0.5 = 0.75.
	Stamp.BlendMode = EVoxelHeightBlendMode::Max;
	Stamp.Smoothness = 100.f;
	const FSparseResult Smooth = ApplySparseAt(Query, *MakeRuntime(Stamp), FVector2d(-50, -50), 60.f, false, FVoxelMetadataRef(Wetness));
	// The previous 0.5 keeps a share of 0.25 and the map's 0.25 takes 0.75: 0.125 + 0.1875 =
	// 0.3125.
	EXPECT_FLOAT_EQ(Smooth.Metadata, 0.5f * 0.25f + 0.25f * 0.75f);

	// Without AffectMetadata the channel is left alone.
	Stamp.Behavior = EVoxelStampBehavior::AffectShape;
	EXPECT_FLOAT_EQ(ApplySparseAt(Query, *MakeRuntime(Stamp), FVector2d(-50, -50), 0.f, false, FVoxelMetadataRef(Wetness)).Metadata, 0.5f);
}

TEST_F(VoxelHeightmapStampTest, BlueprintLibraryMakesBreaksAndEditsTheStamp)
{
	UVoxelHeightmap* Heightmap = MakeHeightmap();
	UVoxelSurfaceTypeAsset* Grass = NewSurfaceType();
	// Index 2 names no weight map of this asset. The stamp stores the remap as given; indices are
	// matched only when a runtime is made.
	const TArray<FVoxelHeightmapStampWeightmapSurfaceType> Remaps = {{2, nullptr, Grass}};
	FVoxelHeightmapStampRef Stamp;
	UVoxelHeightmapStamp_K2::Make(Stamp, Heightmap, Grass, Remaps, Height, EVoxelHeightBlendMode::Min, {}, 0.5f, FTransform(FVector(1, 2, 3)),
		EVoxelStampBehavior::AffectShape, 4, 25.f, {}, {}, {1, 3}, true, true);

	// The out values start different from what the stamp holds, for example Max against Min and
	// AffectAll against AffectShape, so a value that Break fails to write is noticed.
	UVoxelHeightmap* OutHeightmap = nullptr;
	UVoxelSurfaceTypeInterface* OutDefault = nullptr;
	TArray<FVoxelHeightmapStampWeightmapSurfaceType> OutRemaps;
	UVoxelHeightLayer* OutLayer = nullptr;
	EVoxelHeightBlendMode OutBlendMode = EVoxelHeightBlendMode::Max;
	TArray<UVoxelHeightLayer*> OutAdditional;
	float OutPadding = 0.f;
	FTransform OutTransform;
	EVoxelStampBehavior OutBehavior = EVoxelStampBehavior::AffectAll;
	int32 OutPriority = 0;
	float OutSmoothness = 0.f;
	FVoxelMetadataOverrides OutOverrides;
	FVoxelExposedSeed OutSeed;
	FVoxelStampLODRange OutLODRange;
	bool bOutDisableSelection = false;
	bool bOutApplyOnVoid = false;
	UVoxelHeightmapStamp_K2::Break(Stamp, OutHeightmap, OutDefault, OutRemaps, OutLayer, OutBlendMode, OutAdditional, OutPadding, OutTransform, OutBehavior,
		OutPriority, OutSmoothness, OutOverrides, OutSeed, OutLODRange, bOutDisableSelection, bOutApplyOnVoid);
	EXPECT_EQ(OutHeightmap, Heightmap);
	EXPECT_EQ(OutDefault, Grass);
	ASSERT_EQ(OutRemaps.Num(), 1);
	EXPECT_EQ(OutRemaps[0].Index, 2);
	EXPECT_EQ(OutLayer, Height);
	EXPECT_EQ(OutBlendMode, EVoxelHeightBlendMode::Min);
	EXPECT_EQ(OutPadding, 0.5f);
	EXPECT_EQ(OutTransform.GetTranslation(), FVector(1, 2, 3));
	EXPECT_EQ(OutBehavior, EVoxelStampBehavior::AffectShape);
	EXPECT_EQ(OutPriority, 4);
	EXPECT_EQ(OutSmoothness, 25.f);
	EXPECT_EQ(OutLODRange.Min, 1);
	EXPECT_EQ(OutLODRange.Max, 3);
	EXPECT_TRUE(bOutDisableSelection);
	EXPECT_TRUE(bOutApplyOnVoid);
	EXPECT_EQ(Stamp.GetStamp()->GetAsset(), Heightmap);

	FVoxelHeightmapStampRef Out;
	// The setter changes the stamp that Stamp refers to, and Out refers to the same one. That is
	// why Stamp itself reads a null heightmap further down.
	UVoxelHeightmapStamp_K2::SetHeightmap(Stamp, Out, nullptr);
	UVoxelHeightmapStamp_K2::GetHeightmap(Out, OutHeightmap);
	EXPECT_EQ(OutHeightmap, nullptr);
	UVoxelHeightmapStamp_K2::SetWeightmapSurfaceTypes(Stamp, Out, {});
	UVoxelHeightmapStamp_K2::GetWeightmapSurfaceTypes(Stamp, OutRemaps);
	EXPECT_TRUE(OutRemaps.IsEmpty());
	UVoxelHeightmapStamp_K2::SetDefaultSurfaceType(Stamp, Out, nullptr);
	UVoxelHeightmapStamp_K2::GetDefaultSurfaceType(Stamp, OutDefault);
	EXPECT_EQ(OutDefault, nullptr);

	FVoxelHeightmapStampRef Copy;
	UVoxelHeightmapStamp_K2::MakeCopy(Stamp, Copy);
	// Setting the heightmap through the copy must not reach the original, which was set to null
	// above and must still read null.
	UVoxelHeightmapStamp_K2::SetHeightmap(Copy, Out, Heightmap);
	UVoxelHeightmapStamp_K2::GetHeightmap(Stamp, OutHeightmap);
	EXPECT_EQ(OutHeightmap, nullptr) << "the copy has a stamp of its own";
	// Nothing may have been reported so far, since the list is compared as a whole after the
	// failed cast.
	EXPECT_TRUE(Messages.IsEmpty());

	// Starts at the opposite of the first expected result, so the failed cast has to write it.
	EVoxelStampCastResult Result = EVoxelStampCastResult::CastSucceeded;
	const FVoxelHeightmapStampRef NotAHeightmap = UVoxelHeightmapStamp_K2::CastToHeightmapStamp(FVoxelStampRef(FVoxelHeightStamp()), Result);
	EXPECT_EQ(NotAHeightmap.GetStamp(), nullptr);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
	// A failed cast gives a reference without a stamp; reading through it raises a message.
	UVoxelHeightmapStamp_K2::GetHeightmap(NotAHeightmap, OutHeightmap);
	EXPECT_EQ(Messages, TArray<FString>({TEXT("Stamp is invalid")}));
	// A successful cast refers to the same stamp and makes no copy.
	EXPECT_EQ(UVoxelHeightmapStamp_K2::CastToHeightmapStamp(Stamp, Result).GetStamp(), Stamp.GetStamp());
	EXPECT_EQ(Result, EVoxelStampCastResult::CastSucceeded);

	// A default-constructed reference already holds a heightmap stamp, unlike the one a failed
	// cast returns.
	const FVoxelHeightmapStampRef Default;
	ASSERT_TRUE(Default.GetStamp());
	EXPECT_TRUE(Default.GetStamp()->IsA<FVoxelHeightmapStamp>());
}

TEST_F(VoxelHeightmapStampTest, AStampActorInTheWorldGivesTheHeightmapsHeight)
{
	FVoxelHeightmapStamp Stamp = MakeStamp(MakeHeightmap(), Height);
	// With Override the result does not depend on comparing the map with whatever lies below it.
	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	AVoxelStampActor* Actor = World->SpawnActor<AVoxelStampActor>();
	Actor->SetStamp(Stamp);
	// The actor's stamp reaches the queried layers through queued tasks; the query below needs
	// them finished.
	FVoxelStampTreeTaskQueue::Drain();

	bool bSuccess = false;
	FVoxelQueryResult Result;
	// The query point is again cell 1.5 of the map, this time in world space, the actor having
	// been spawned without a transform.
	UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayer(bSuccess, Result, World, FVoxelStackLayer(Stack, Height), FVector(-50, -50, 0), {}, 2.f);
	ASSERT_TRUE(bSuccess);
	EXPECT_FLOAT_EQ(Result.Value, 110.f);
}

TEST_F(VoxelHeightmapStampTest, ReferencesCopyTheAssetAndKeepOnlyUsableGrids)
{
	UVoxelSurfaceTypeAsset* Grass = NewSurfaceType();
	UVoxelHeightmap* Heightmap = MakeHeightmap();
	Heightmap->DefaultSurfaceType = Grass;
	AddWeight(Heightmap, Grass, EVoxelHeightmapWeightType::WeightBlended, 0.5f);
	Heightmap->Weights.Add(nullptr);
	// 17 bytes do not match 4 x 4, so this map is left out, as is the null entry before it. One of
	// the three entries remains.
	AddWeight(Heightmap, Grass, EVoxelHeightmapWeightType::AlphaBlended, 1.f)->Data = MakeWeightGrid(4, 4, 0, 17);
	const FVoxelHeightmapRef Ref = FVoxelHeightmapRef::Make(*Heightmap);
	EXPECT_EQ(Ref.Heightmap, FVoxelObjectPtr(Heightmap));
	EXPECT_EQ(Ref.ScaleXY, 100.f);
	EXPECT_EQ(Ref.ScaleZ, 100.f);
	EXPECT_EQ(Ref.OffsetZ, 10.f);
	EXPECT_EQ(Ref.DefaultSurfaceType, FVoxelSurfaceType(Grass));
	// The settings are copied, while the grid is shared with the asset.
	EXPECT_EQ(Ref.HeightData, Heightmap->Height->Data);
	ASSERT_EQ(Ref.Weights.Num(), 1);
	EXPECT_EQ(Ref.Weights[0].Type, EVoxelHeightmapWeightType::WeightBlended);
	EXPECT_EQ(Ref.Weights[0].Strength, 0.5f);

	// Without a height grid there are no weights either, however usable.
	Heightmap->Height->Data = nullptr;
	// Made again because a reference is a snapshot: the first one still holds the old grid.
	const FVoxelHeightmapRef NoHeight = FVoxelHeightmapRef::Make(*Heightmap);
	EXPECT_FALSE(NoHeight.HeightData);
	EXPECT_TRUE(NoHeight.Weights.IsEmpty());
	FVoxelVector2DBuffer Positions;
	Positions.X.Allocate(1);
	Positions.Y.Allocate(1);
	// With no height grid the result as a whole is unset, which differs from a set result with
	// empty arrays.
	EXPECT_FALSE(SampleVoxelHeightmap(NoHeight, Positions, {}).IsSet());
}

TEST_F(VoxelHeightmapStampTest, SamplingAReferenceGivesHeightsSurfaceTypesAndMetadata)
{
	UVoxelSurfaceTypeAsset* Grass = NewSurfaceType();
	UVoxelSurfaceTypeAsset* Snow = NewSurfaceType();
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* Unused = New<UVoxelFloatMetadata>();
	UVoxelHeightmap* Heightmap = MakeHeightmap();
	// A scale of 1 and no offset make the sampled height the normalised sample itself, 1 for
	// 65535.
	Heightmap->Height->ScaleZ = 1.f;
	Heightmap->Height->OffsetZ = 0.f;
	Heightmap->DefaultSurfaceType = Grass;
	AddWeight(Heightmap, Snow, EVoxelHeightmapWeightType::AlphaBlended, 0.5f);
	// This map has a metadata and no surface type, so it must not disturb the half-and-half blend
	// that the Snow map makes with Grass.
	AddWeight(Heightmap, nullptr, EVoxelHeightmapWeightType::AlphaBlended, 0.25f)->Metadata = Wetness;
	const FVoxelHeightmapRef Ref = FVoxelHeightmapRef::Make(*Heightmap);

	// Inside the sampled interior, and beyond the grid.
	FVoxelVector2DBuffer Positions;
	Positions.X.Allocate(2);
	// One Y serves both X values: a single-value buffer is repeated, giving the positions (-50,
	// -50) and (5000, -50).
	Positions.Y.Allocate(1);
	Positions.X.Edit(0) = -50.f;
	Positions.X.Edit(1) = 5000.f;
	Positions.Y.Edit(0) = -50.f;

	FVoxelHeightmapSampleRequest HeightOnly;
	HeightOnly.bHeight = true;
	const TOptional<FVoxelHeightmapSamples> Heights = SampleVoxelHeightmap(Ref, Positions, HeightOnly);
	ASSERT_TRUE(Heights.IsSet());
	ASSERT_EQ(Heights->Heights.Num(), 2);
	EXPECT_FLOAT_EQ(Heights->Heights[0], 1.f) << "65535 of scale 1 and ScaleZ 1";
	// Outside the sampled cells the height is NaN, which marks "no height" apart from a real
	// height of 0.
	EXPECT_TRUE(FMath::IsNaN(Heights->Heights[1]));
	EXPECT_TRUE(Heights->SurfaceTypes.IsEmpty());
	EXPECT_TRUE(Heights->Metadatas.IsEmpty());

	FVoxelHeightmapSampleRequest Attributes;
	Attributes.bSurfaceTypes = true;
	Attributes.Metadatas = {FVoxelMetadataRef(Wetness), FVoxelMetadataRef(Unused)};
	const TOptional<FVoxelHeightmapSamples> Samples = SampleVoxelHeightmap(Ref, Positions, Attributes);
	ASSERT_TRUE(Samples.IsSet());
	EXPECT_EQ(Samples->Heights.Num(), 0) << "not asked";
	ASSERT_EQ(Samples->SurfaceTypes.Num(), 2);
	for (const FVoxelSurfaceTypeBlend& Blend : Samples->SurfaceTypes)
	{
		// Weights clamp onto the grid: the half overlay of snow everywhere.
		EXPECT_NEAR(WeightOf(Blend, FVoxelSurfaceType(Grass)), 32768, 1);
		EXPECT_NEAR(WeightOf(Blend, FVoxelSurfaceType(Snow)), 32768, 1);
	}
	// Metadata results are keyed by the reference's index, and the cast relies on Wetness being a
	// float metadata.
	const FVoxelFloatBuffer& Wet = static_cast<const FVoxelFloatBuffer&>(*Samples->Metadatas.FindChecked(FVoxelMetadataRef(Wetness).Index));
	EXPECT_FLOAT_EQ(Wet[0], 0.25f);
	// Like the surface types, metadata weights clamp onto the grid, so the far position reads 0.25
	// although it has no height.
	EXPECT_FLOAT_EQ(Wet[1], 0.25f);
	const FVoxelFloatBuffer& Default = static_cast<const FVoxelFloatBuffer&>(*Samples->Metadatas.FindChecked(FVoxelMetadataRef(Unused).Index));
	// A channel that was requested but is carried by no map still gets a full buffer, one default
	// value for each position.
	ASSERT_EQ(Default.Num(), 2);
	EXPECT_EQ(Default[0], 0.f) << "no weight map carries it";

	// Now X holds 2 values and Y holds 3. Only a single value can be repeated, so the counts
	// cannot be matched and no samples are returned.
	Positions.Y.Allocate(3);
	EXPECT_FALSE(SampleVoxelHeightmap(Ref, Positions, HeightOnly).IsSet()) << "2 and 3 positions";
}

TEST_F(VoxelHeightmapStampTest, TheSamplingNodeGivesTheHeightmapsHeightsInAGraph)
{
	UVoxelHeightmap* Heightmap = MakeHeightmap();
	UVoxelHeightGraph& Graph = GraphStampTest::MakeHeightGraph([&](FVoxelSerializedGraphBuilder& Builder)
	{
		// The range contains the expected 110 and the bounds below contain the queried point, so
		// neither setting gets in the way of the result.
		GraphStampTest::SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 200.f));
		GraphStampTest::SetDefault(Builder, TEXT("Bounds"), FVoxelBox2D(FVector2d(-1000, -1000), FVector2d(1000, 1000)));
		Builder.AddNode<FVoxelNode_SampleHeightmap>("Sample");
		Builder.Link("Sample", "Height", "Output", "Height");
		// The node takes its heightmap from the pin's default; nothing is linked to it.
		Builder.Input("Sample", "Heightmap").DefaultValue = HeightmapPinValue(Heightmap);
	});
	FVoxelHeightGraphStamp Stamp;
	Stamp.Layer = Height;
	Stamp.Graph = &Graph;
	Stamp.LODRange = {0, 20};
	const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
	ASSERT_TRUE(Runtime && !Runtime->bFailed);
	// Adds the runtime to the fixture's layers, so that the query finds it by layer as it would
	// any other stamp.
	Register(Runtime.ToSharedRef());
	const FVoxelQuery Query = MakeQuery();
	const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(Key(Height), Positions2D({{-50, -50}}));
	ASSERT_EQ(Heights.Num(), 1);
	EXPECT_FLOAT_EQ(Heights[0], 110.f);
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
}

// The node's "SurfaceType" carries the weight maps' blends into the graph's output: the default
// where the rock map paints nothing, rock where it paints fully.
TEST_F(VoxelHeightmapStampTest, TheSamplingNodesSurfaceTypesReachTheGraphsOutput)
{
	UVoxelSurfaceTypeAsset* Grass = NewSurfaceType();
	UVoxelSurfaceTypeAsset* Rock = NewSurfaceType();
	UVoxelHeightmap* Heightmap = MakeHeightmap();
	Heightmap->DefaultSurfaceType = Grass;
	// 8 x 8 samples, so that heights are sampled on cells [1, 6) and rock paints columns 5 to 7.
	Heightmap->Height->Data = MakeHeightGrid(8, 8, 65535);
	// The helper makes a uniform 4 x 4 map; its samples are replaced below by an 8 x 8 grid that
	// matches the heights.
	UVoxelHeightmap_Weight* RockMap = AddWeight(Heightmap, Rock, EVoxelHeightmapWeightType::WeightBlended, 1.f);
	const TSharedRef<FVoxelHeightmapWeightData> East = MakeShared<FVoxelHeightmapWeightData>();
	East->SizeX = 8;
	East->SizeY = 8;
	East->Samples.SetNumZeroed(64);
	for (int32 Index = 0; Index < 64; Index++)
	{
		// Index % 8 is the column, so the rock weight is 0 in columns 0 to 4 and full in columns 5
		// to 7 of each row.
		East->Samples[Index] = Index % 8 >= 5 ? 255 : 0;
	}
	RockMap->Data = East;
	UVoxelHeightGraph& Graph = GraphStampTest::MakeHeightGraph([&](FVoxelSerializedGraphBuilder& Builder)
	{
		GraphStampTest::SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 200.f));
		GraphStampTest::SetDefault(Builder, TEXT("Bounds"), FVoxelBox2D(FVector2d(-1000, -1000), FVector2d(1000, 1000)));
		Builder.AddNode<FVoxelNode_SampleHeightmap>("Sample");
		Builder.Link("Sample", "Height", "Output", "Height");
		Builder.Link("Sample", "SurfaceType", "Output", "SurfaceType");
		Builder.Input("Sample", "Heightmap").DefaultValue = HeightmapPinValue(Heightmap);
	});
	FVoxelHeightGraphStamp Stamp;
	Stamp.Layer = Height;
	Stamp.Graph = &Graph;
		Stamp.LODRange = {0, 20};
	const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
	ASSERT_TRUE(Runtime && !Runtime->bFailed);
	Register(Runtime.ToSharedRef());
	const FVoxelQuery Query = MakeQuery();
	// The layer is queried directly, because the heights returned by SampleHeightLayer would not
	// show the surface types.
	const TSharedPtr<const FVoxelHeightLayerRuntime> Layer = Layers->FindHeightLayer(Key(Height), FVoxelDependencyCollector::Null);
	ASSERT_TRUE(Layer);

	// Cell coordinates position / 100 + 4: 3.5 (columns 3 and 4, no rock) and 5.5 (columns 5 and 6).
	TArray<float> Heights = {0.f, 0.f};
	TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
	SurfaceTypes.SetNum(2);
	// No metadata is requested, so there are no metadata outputs to pass.
	const FVoxelHeightSparseQuery Sparse = FVoxelHeightSparseQuery::Create(Query, Heights, SurfaceTypes, nullptr, Positions2D({{-50, -50}, {150, -50}}), true, {});
	Layer->QuerySparse(Sparse);
	EXPECT_TRUE(Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
	EXPECT_FLOAT_EQ(Heights[0], 110.f);
	EXPECT_FLOAT_EQ(Heights[1], 110.f);
	// Both neighbouring columns have weight 0, so the weight-blended map has no share and the
	// default covers the point.
	EXPECT_EQ(WeightOf(SurfaceTypes[0], FVoxelSurfaceType(Grass)), 65535);
	// Both neighbouring columns are full. The total is 1, so no Grass is left.
	EXPECT_EQ(WeightOf(SurfaceTypes[1], FVoxelSurfaceType(Rock)), 65535);
}

TEST_F(VoxelHeightmapStampTest, TheSamplingNodeWithoutAHeightmapReportsAndSetsNothing)
{
	// The same graph as in the tests above, except that the Heightmap pin gets no default.
	UVoxelHeightGraph& Graph = GraphStampTest::MakeHeightGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		GraphStampTest::SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(-200.f, 200.f));
		GraphStampTest::SetDefault(Builder, TEXT("Bounds"), FVoxelBox2D(FVector2d(-1000, -1000), FVector2d(1000, 1000)));
		Builder.AddNode<FVoxelNode_SampleHeightmap>("Sample");
		Builder.Link("Sample", "Height", "Output", "Height");
	});
	FVoxelHeightGraphStamp Stamp;
	Stamp.Layer = Height;
	Stamp.Graph = &Graph;
	Stamp.LODRange = {0, 20};
	const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
	ASSERT_TRUE(Runtime && !Runtime->bFailed);
	Register(Runtime.ToSharedRef());
	const FVoxelQuery Query = MakeQuery();
	(void)Query.SampleHeightLayer(Key(Height), Positions2D({{0, 0}}));
	// Reading the layer evaluates the graph and so raises the message. How often it is raised is
	// not fixed here; the first one is checked by its ending.
	ASSERT_FALSE(Messages.IsEmpty());
	EXPECT_TRUE(Messages[0].EndsWith(TEXT(": heightmap is not assigned"))) << TCHAR_TO_UTF8(*Messages[0]);
}

TEST_F(VoxelHeightmapStampTest, MetadataPinsFollowTheDistinctChannelsOfTheList)
{
	UVoxelFloatMetadata* Wetness = New<UVoxelFloatMetadata>();
	UVoxelLinearColorMetadata* Tint = New<UVoxelLinearColorMetadata>();
	FVoxelNode_SampleHeightmap Node;
	Node.MetadatasToQuery = {Wetness, nullptr, Tint, Wetness};
	Node.FixupMetadataPins();
	// One pin for each distinct metadata, in order of first appearance: the null gives none and
	// the second Wetness adds none.
	ASSERT_EQ(Node.MetadataPins.Num(), 2);
	EXPECT_EQ(Node.MetadataPins[0].Metadata, FVoxelMetadataRef(Wetness));
	EXPECT_EQ(Node.MetadataPins[1].Metadata, FVoxelMetadataRef(Tint));
	const TSharedPtr<FVoxelPin> WetnessPin = Node.FindPin(Wetness->GetFName());
	ASSERT_TRUE(WetnessPin);
	// Each pin's type follows its metadata's value type, as a buffer: float for Wetness, linear
	// color for Tint.
	EXPECT_EQ(WetnessPin->Type, FVoxelPinType::Make<float>().GetBufferType());
	ASSERT_TRUE(Node.FindPin(Tint->GetFName()));
	EXPECT_EQ(Node.FindPin(Tint->GetFName())->Type, FVoxelPinType::Make<FLinearColor>().GetBufferType());

	Node.MetadatasToQuery = {Tint};
	// Fixing up again rebuilds the pins from the new list. The Wetness pin has to go, while fixed
	// pins such as Height stay.
	Node.FixupMetadataPins();
	ASSERT_EQ(Node.MetadataPins.Num(), 1);
	EXPECT_FALSE(Node.FindPin(Wetness->GetFName()));
	EXPECT_TRUE(Node.FindPin(TEXT("Height")));
}
