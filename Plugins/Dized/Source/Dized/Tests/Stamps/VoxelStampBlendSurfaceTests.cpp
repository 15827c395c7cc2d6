// Surface types and metadata mixed into sparse queries by per-point weights.

#include "Stamps/VoxelStampBlendSurface.h"
#include "Graph/VoxelTestBuffers.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Query/VoxelLayerQueries.h"
#include "Surface/VoxelSurfaceTypeInterface.h"

namespace
{
	// A buffer of one value acts as a constant for all points of the query; more values are read
	// per point.
	FVoxelFloatBuffer Floats(const std::vector<float>& Values)
	{
		return VoxelTestBuffers::MakeBuffer<FVoxelFloatBuffer>(Values);
	}

	// A blend with a single layer, so Num() is 1 until another type is mixed in.
	FVoxelSurfaceTypeBlend Single(const FVoxelSurfaceType Type)
	{
		FVoxelSurfaceTypeBlend Blend;
		Blend.AddLayer(Type, 65535);
		return Blend;
	}

	// A query whose outputs all start as pure Grass. Query.SurfaceTypes views the Outputs array of
	// the same object, so the fixture should stay where it was built and Outputs should not be
	// resized afterwards.
	struct FSurfaceFixture
	{
		FVoxelSurfaceType Grass{NewObject<UVoxelSurfaceTypeAsset>()};
		FVoxelSurfaceType Rock{NewObject<UVoxelSurfaceTypeAsset>()};
		TArray<FVoxelSurfaceTypeBlend> Outputs;
		FVoxelHeightSparseQuery Query;

		explicit FSurfaceFixture(const int32 Num)
		{
			Outputs.Init(Single(Grass), Num);
			Query.Num = Num;
			Query.SurfaceTypes = Outputs;
			Query.bQuerySurfaceTypes = true;
		}
	};
}

TEST(VoxelStampBlendSurfaceTest, WeightsMixTheStampsSurfaceTypes)
{
	// The weights are applied to three points. A single weight is a constant, which takes a
	// different path from per-point weights and treats NaN differently.
	struct FCase
	{
		const char* Name;
		std::vector<float> Weights;
		// Layers of each output afterwards, and whether the stamp's type replaced it.
		TArray<int32> ExpectedLayers;
		TArray<bool> ExpectedRockAlone;
	};
	// In the first row, weight 1 leaves Rock alone (1 layer), 0.5 leaves Grass and Rock (2 layers)
	// and 0 leaves Grass (1 layer). In the second, 2 replaces just as 1 does.
	const FCase Cases[] = {
		{"1 replaces, 0.5 mixes, 0 keeps", {1.f, 0.5f, 0.f}, {1, 2, 1}, {true, false, false}},
		{"a per-point NaN acts as 1", {NAN, 0.f, 2.f}, {1, 1, 1}, {true, false, true}},
		{"a constant NaN changes nothing", {NAN}, {1, 1, 1}, {false, false, false}},
		{"a constant 0.5 mixes everywhere", {0.5f}, {2, 2, 2}, {false, false, false}},
	};
	for (const FCase& Case : Cases)
	{
		// The single-type call and the blend call must agree on each case. A lone blend in the
		// array is applied to all three points.
		for (const bool bSingleType : {false, true})
		{
			// Built anew for each run, because blending changes the outputs in place.
			FSurfaceFixture Fixture(3);
			if (bSingleType)
			{
				FVoxelStampUtilities::BlendSurfaceType(Fixture.Query, Fixture.Rock, Floats(Case.Weights));
			}
			else
			{
				const FVoxelSurfaceTypeBlend Rock = Single(Fixture.Rock);
				FVoxelStampUtilities::BlendSurfaceTypes(Fixture.Query, {Rock}, Floats(Case.Weights));
			}
			for (int32 Index = 0; Index < 3; Index++)
			{
				EXPECT_EQ(Fixture.Outputs[Index].Num(), Case.ExpectedLayers[Index]) << Case.Name << " " << Index;
				// One layer alone is not enough, as an untouched Grass output has one layer too.
				const bool bRockAlone = Fixture.Outputs[Index].Num() == 1 && Fixture.Outputs[Index].GetTopType() == Fixture.Rock;
				EXPECT_EQ(bRockAlone, Case.ExpectedRockAlone[Index]) << Case.Name << " " << Index;
			}
		}
	}
}

TEST(VoxelStampBlendSurfaceTest, SurfaceTypesGoToTheQuerysSlots)
{
	FSurfaceFixture Fixture(3);
	Fixture.Query.Num = 2;
	FVoxelInt32Buffer Indices;
	Indices.Allocate(2);
	// Point 0 writes slot 2 and point 1 slot 0. Slot 1 belongs to no point and has to stay Grass.
	Indices.Edit(0) = 2;
	Indices.Edit(1) = 0;
	Fixture.Query.Indices = Indices;

	// One blend per point: point 0 gets Rock at slot 2, point 1 an empty blend (left alone).
	FVoxelStampUtilities::BlendSurfaceTypes(Fixture.Query, {Single(Fixture.Rock), FVoxelSurfaceTypeBlend()}, Floats({1.f}));
	EXPECT_EQ(Fixture.Outputs[2].GetTopType(), Fixture.Rock);
	EXPECT_EQ(Fixture.Outputs[0].GetTopType(), Fixture.Grass);
	EXPECT_EQ(Fixture.Outputs[1].GetTopType(), Fixture.Grass);

	// A stamp blend with no layer leaves every output, whatever the weights.
	FVoxelStampUtilities::BlendSurfaceTypes(Fixture.Query, {FVoxelSurfaceTypeBlend()}, Floats({1.f}));
	EXPECT_EQ(Fixture.Outputs[2].GetTopType(), Fixture.Rock);
	EXPECT_EQ(Fixture.Outputs[0].GetTopType(), Fixture.Grass);

	// Not asked: untouched.
	Fixture.Query.bQuerySurfaceTypes = false;
	// The constant weight 1 would replace Grass with Rock if the query asked for surface types.
	FVoxelStampUtilities::BlendSurfaceType(Fixture.Query, Fixture.Rock, Floats({1.f}));
	EXPECT_EQ(Fixture.Outputs[0].GetTopType(), Fixture.Grass);
}

TEST(VoxelStampBlendSurfaceTest, MetadataTheStampLacksKeepsEarlierValues)
{
	UVoxelFloatMetadata* Provided = NewObject<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* Lacking = NewObject<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* FromPin = NewObject<UVoxelFloatMetadata>();
	// Provided has a fixed value of 10, FromPin takes its value from graph pin 0, and Lacking
	// appears in neither, so the stamp has nothing to write for it.
	const TSharedRef<const FVoxelRuntimeMetadataOverrides> Overrides = [&]
	{
		FVoxelMetadataOverrides Fixed;
		Fixed.Overrides.Add({Provided, FVoxelPinValue::Make(10.f)});
		const FVoxelRuntimeMetadataOverrides::FGraphPin Pins[] = {{FVoxelMetadataRef(FromPin), FVoxelPinType::Make<float>().GetBufferType()}};
		return FVoxelRuntimeMetadataOverrides::CreateFromGraph(Fixed, Pins, nullptr);
	}();

	FVoxelFloatBuffer ProvidedValues = Floats({2.f, 2.f});
	FVoxelFloatBuffer LackingValues = Floats({3.f, 3.f});
	FVoxelFloatBuffer PinValues = Floats({0.f, 0.f});
	FVoxelMetadataOutputs MetadataOutputs;
	// The outputs hold pointers to the local buffers, which must outlive the calls below.
	MetadataOutputs.Add(FVoxelMetadataRef(Provided), &ProvidedValues);
	MetadataOutputs.Add(FVoxelMetadataRef(Lacking), &LackingValues);
	MetadataOutputs.Add(FVoxelMetadataRef(FromPin), &PinValues);

	FVoxelHeightSparseQuery Query;
	Query.Num = 2;
	Query.MetadataOutputs = &MetadataOutputs;
	Query.MetadatasToQuery = {FVoxelMetadataRef(Provided), FVoxelMetadataRef(Lacking), FVoxelMetadataRef(FromPin)};

	int32 NumEvaluations = 0;
	// The callback evaluates a pin on request and is expected to run once for the pin, not once
	// per point. Point 0 has weight 0.5 and point 1 weight 1, so the pin's 4 and 8 over zeros give
	// 2 and 8.
	FVoxelStampUtilities::BlendMetadataFromGraph(Query, *Overrides, [&](const int32 PinIndex) -> TSharedPtr<const FVoxelBuffer>
	{
		NumEvaluations++;
		EXPECT_EQ(PinIndex, 0);
		return MakeShared<FVoxelFloatBuffer>(Floats({4.f, 8.f}));
	}, Floats({0.5f, 1.f}));
	EXPECT_EQ(NumEvaluations, 1);
	// Halfway from 2 to the fixed 10 is 6; at weight 1 the second point becomes 10.
	EXPECT_FLOAT_EQ(ProvidedValues[0], 6.f);
	EXPECT_FLOAT_EQ(ProvidedValues[1], 10.f);
	EXPECT_FLOAT_EQ(LackingValues[0], 3.f);
	EXPECT_FLOAT_EQ(LackingValues[1], 3.f);
	EXPECT_FLOAT_EQ(PinValues[0], 2.f);
	EXPECT_FLOAT_EQ(PinValues[1], 8.f);

	// A constant weight of 0 (or NaN) writes nothing.
	FVoxelStampUtilities::ApplyMetadata(Query, *Overrides, {}, Floats({NAN}));
	EXPECT_FLOAT_EQ(ProvidedValues[0], 6.f);
}
