// The blend nodes: their layer pins and the per-element work of Make and Break.

#include "Surface/VoxelSurfaceTypeBlendNodes.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Query/QueryTestFixture.h"
#include "Stamps/Graphs/VoxelGraphStampEvaluation.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Stamps/Sampling/VoxelSamplePreviousStampsNodes.h"
#include "Stamps/Sampling/VoxelQueryPreviousParameters.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Stamps/GraphStampTestUtilities.h"

namespace
{
	// Calls the static workers of the Make and Break nodes directly with hand-made buffers, then
	// runs Make once inside a real stamp graph to cover its pins and links as well. Type gives
	// even raw values without creating assets, and MakeTypes and MakeFloats fill the inputs.
	// Inputs of one element are constants that stretch to the size of the others, and any other
	// difference in size makes the work fail. Weights go in as floats of any scale and come out as
	// shares of 65535.
	FVoxelSurfaceType Type(const uint16 Index)
	{
		return FVoxelSurfaceType::FromRawValue(uint16(Index * 2));
	}

	FVoxelSurfaceTypeBuffer MakeTypes(const TArray<FVoxelSurfaceType>& Values)
	{
		FVoxelSurfaceTypeBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	FVoxelFloatBuffer MakeFloats(const TArray<float>& Values)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}
}

TEST(VoxelSurfaceTypeBlendNodesTest, LayerPinsAreNamedAndRebuilt)
{
	FVoxelNode_MakeSurfaceTypeBlend Make;
	// The engine stores a name's number one higher than it prints it. Number 1 is therefore the
	// pin shown as Type_0, and the lookups by number below are one above the layer index.
	EXPECT_EQ(FName(TEXT("Type"), 1).ToString(), TEXT("Type_0"));
	ASSERT_EQ(Make.LayerPins.Num(), 2);
	EXPECT_EQ(Make.LayerPins[1].TypePin.Name.ToString(), TEXT("Type_1"));
	EXPECT_EQ(Make.LayerPins[1].WeightPin.Name.ToString(), TEXT("Weight_1"));
	const FVoxelPinType TypeBuffer = FVoxelPinType::MakeStruct(FVoxelSurfaceType::StaticStruct()).GetBufferType();
	const FVoxelPinType BlendBuffer = FVoxelPinType::MakeStruct(FVoxelSurfaceTypeBlend::StaticStruct()).GetBufferType();
	EXPECT_EQ(Make.GetPin(Make.LayerPins[0].TypePin.Name).Type, TypeBuffer);

	// A promoted Type pin keeps its type across a rebuild; new layers take surface types.
	Make.GetPin(Make.LayerPins[1].TypePin.Name).Type = BlendBuffer;
	// Changing the count does nothing by itself; FixupLayerPins has to follow to rebuild the pins.
	Make.NumLayerPins = 3;
	Make.FixupLayerPins();
	ASSERT_EQ(Make.LayerPins.Num(), 3);
	// Number 2 is Type_1, the pin promoted above, and number 3 is the newly added Type_2.
	EXPECT_EQ(Make.GetPin(FName(TEXT("Type"), 2)).Type, BlendBuffer);
	EXPECT_EQ(Make.GetPin(FName(TEXT("Type"), 3)).Type, TypeBuffer);

	FVoxelNode_BreakSurfaceTypeBlend Break;
	ASSERT_EQ(Break.LayerPins.Num(), 3);
	EXPECT_EQ(Break.LayerPins[2].WeightPin.Name.ToString(), TEXT("Weight_2"));
}

TEST(VoxelSurfaceTypeBlendNodesTest, MakeMixesTypesAndBlends)
{
	// {A 50%, B 50%} at weight 0.5 and A at weight 0.5: about 75% A, 25% B.
	FVoxelSurfaceTypeBlendBuffer Half;
	Half.AllocateZeroed(1);
	Half.Edit(0).AddLayer(Type(1), 32768);
	Half.Edit(0).AddLayer(Type(2), 32767);
	const FVoxelSurfaceTypeBuffer A = MakeTypes({Type(1)});
	// Four elements for the second layer: a normal weight, two that take no part, and a full one.
	// They also set the size of the output, as every other input is a constant.
	const FVoxelFloatBuffer Weights = MakeFloats({0.5f, 0.f, NAN, 1.f});
	const FVoxelFloatBuffer HalfWeight = MakeFloats({0.5f});

	using FLayerInput = FVoxelNode_MakeSurfaceTypeBlend::FLayerInput;
	// A layer gives either types or blends and leaves the other pointer null; the weights are
	// needed in both cases.
	const FLayerInput Layers[] = {{nullptr, &Half, &HalfWeight}, {&A, nullptr, &Weights}};
	FVoxelSurfaceTypeBlendBuffer Out;
	ASSERT_TRUE(FVoxelNode_MakeSurfaceTypeBlend::MakeBlends(Layers, Out));
	ASSERT_EQ(Out.Num(), 4);
	ASSERT_EQ(Out[0].Num(), 2);
	// Type 1 collects 0.5 * 0.5 + 0.5 = 0.75 and type 2 collects 0.5 * 0.5 = 0.25, out of a total
	// of 1. 0.75 * 65535 is about 49151.
	EXPECT_NEAR(Out[0].GetLayers()[0].Weight, 49151, 1);
	EXPECT_NEAR(Out[0].GetLayers()[1].Weight, 16384, 1);
	// Each weight may be off by one, but the sum may not: blends always come out with exactly the
	// whole weight.
	EXPECT_EQ(Out[0].GetLayers()[0].Weight + Out[0].GetLayers()[1].Weight, 65535);
	// Weight 0 and NaN: the second layer takes no part (Half requantised, within a unit).
	for (const int32 Element : {1, 2})
	{
		ASSERT_EQ(Out[Element].Num(), 2);
		EXPECT_EQ(Out[Element].GetLayers()[0].Type, Type(1));
		EXPECT_NEAR(Out[Element].GetLayers()[0].Weight, 32768, 1);
		EXPECT_EQ(Out[Element].GetLayers()[0].Weight + Out[Element].GetLayers()[1].Weight, 65535);
	}

	// No weight above 0: empty.
	const FVoxelFloatBuffer Zero = MakeFloats({0.f});
	const FLayerInput NoWeight[] = {{&A, nullptr, &Zero}};
	// Out still holds the four blends from before, so the call has to replace the old contents and
	// size.
	ASSERT_TRUE(FVoxelNode_MakeSurfaceTypeBlend::MakeBlends(NoWeight, Out));
	ASSERT_EQ(Out.Num(), 1);
	EXPECT_TRUE(Out[0].IsEmpty());

	// Sizes of 3 and 4 do not fit.
	const FVoxelSurfaceTypeBuffer Three = MakeTypes({Type(1), Type(2), Type(3)});
	// The constant half weight fits either size; it is the three types against the four weights
	// that fail.
	const FLayerInput Mismatch[] = {{&Three, nullptr, &HalfWeight}, {&A, nullptr, &Weights}};
	EXPECT_FALSE(FVoxelNode_MakeSurfaceTypeBlend::MakeBlends(Mismatch, Out));
}

TEST(VoxelSurfaceTypeBlendNodesTest, BreakGivesTheHeaviestFirst)
{
	FVoxelSurfaceTypeBlendBuffer Blends;
	// Zeroed, so that the second element is an empty blend without further work.
	Blends.AllocateZeroed(2);
	// The weights add up to 65535, and their order differs from the type order so that the sorting
	// shows.
	const uint16 Weights[] = {5000, 20000, 10000, 25535, 5000};
	for (uint16 Index = 0; Index < 5; Index++)
	{
		Blends.Edit(0).AddLayer(Type(uint16(Index + 1)), Weights[Index]);
	}
	TArray<FVoxelSurfaceTypeBuffer> Types;
	TArray<FVoxelFloatBuffer> Floats;
	// Three outputs for five layers: 25535, 20000 and 10000 are kept, and the two layers of 5000
	// are left out.
	FVoxelNode_BreakSurfaceTypeBlend::BreakBlends(Blends, Types, Floats, 3);
	ASSERT_EQ(Types.Num(), 3);
	EXPECT_EQ(Types[0][0], Type(4));
	EXPECT_EQ(Types[1][0], Type(2));
	EXPECT_EQ(Types[2][0], Type(3));
	// Shares of the whole blend, not of the layers kept: the three add up to 55535 / 65535, not to
	// 1.
	EXPECT_FLOAT_EQ(Floats[0][0], 25535 / 65535.f);
	EXPECT_FLOAT_EQ(Floats[2][0], 10000 / 65535.f);
	// An empty blend: raw value 0 and weight 0 everywhere.
	for (int32 Layer = 0; Layer < 3; Layer++)
	{
		EXPECT_EQ(Types[Layer][1].GetRawValue(), 0);
		EXPECT_EQ(Floats[Layer][1], 0.f);
	}
}

// In a graph: the blends of the stamps below, through a Make node whose Type pin takes blends and
// whose weight is a pin default, reach the stamp's output.
using VoxelSurfaceTypeBlendNodesGraphTest = FQueryTest;
TEST_F(VoxelSurfaceTypeBlendNodesGraphTest, MakeRunsInAStampGraph)
{
	FVoxelVolumeGraphStamp Stamp;
	Stamp.BlendMode = EVoxelVolumeBlendMode::Override;
	Stamp.Graph = &GraphStampTest::MakeVolumeGraph([](FVoxelSerializedGraphBuilder& Builder)
	{
		GraphStampTest::SetDefault(Builder, TEXT("Bounds"), FVoxelBox(FVector(-100), FVector(100)));
		Builder.AddNode<FVoxelNode_SamplePreviousVolumeStamps>("Below");
		FVoxelSerializedNode& Make = Builder.AddNode<FVoxelNode_MakeSurfaceTypeBlend>("Make");
		FVoxelNode_MakeSurfaceTypeBlend& Node = static_cast<FVoxelNode_MakeSurfaceTypeBlend&>(*Make.GetNode());
		// The type is set before the rebuild, which keeps a promoted pin's type. StorePins then
		// copies the node's pins into the serialized node, so the default and the links must come
		// after it.
		Node.GetPin(FName(TEXT("Type"), 1)).Type = FVoxelPinType::MakeStruct(FVoxelSurfaceTypeBlend::StaticStruct()).GetBufferType();
		Node.FixupLayerPins();
		FVoxelSerializedGraphBuilder::StorePins(Make);
		// A weight of 2 on the only layer is scaled back to the whole, so the blend from below
		// should pass through unchanged.
		Builder.Input("Make", FName(TEXT("Weight"), 1)).DefaultValue = FVoxelPinValue::Make(2.f);
		Builder.Link("Below", "SurfaceType", "Make", FName(TEXT("Type"), 1));
		Builder.Link("Make", "SurfaceTypeBlend", "Output", "SurfaceType");
	});
	const TSharedPtr<FVoxelVolumeGraphStampRuntime> Runtime = StaticCastSharedPtr<FVoxelVolumeGraphStampRuntime>(FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector));
	// The pointer is tested first, since a failed creation would otherwise be dereferenced.
	ASSERT_TRUE(Runtime && !Runtime->bFailed);
	const TUniquePtr<FVoxelGraphContext> Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(Positions3D({{1, 0, 0}, {-1, 0, 0}}));
	const FVoxelQuery LayerQuery = MakeQuery();
	const FVoxelVolumeTransform Transform;
	FVoxelPreviousStamps Previous;
	Previous.VolumeSparse = [&](const FVoxelVolumeSparseQuery& Below)
	{
		for (int32 Index = 0; Index < Below.Num; Index++)
		{
			if (Below.Positions.X[Index] > 0)
			{
				// Positions are read by query index but results go to the output index; the two
				// need not be equal in a sparse query.
				FVoxelSurfaceTypeBlend& Blend = Below.SurfaceTypes[Below.GetOutputIndex(Index)];
				Blend.Reset();
				Blend.AddLayer(Type(3), 20000);
				Blend.AddLayer(Type(5), 45535);
			}
		}
	};
	FVoxelGraphParameters::FVolumeQuery& VolumeQuery = Query.AddParameter<FVoxelGraphParameters::FVolumeQuery>();
	// The parameters hold plain pointers to locals of this test, so those must stay alive until
	// the pin has been evaluated.
	VolumeQuery.Query = &LayerQuery;
	VolumeQuery.Transform = &Transform;
	VolumeQuery.PreviousStamps = &Previous;

	const TArray<FVoxelSurfaceTypeBlend> SurfaceTypes = VoxelGraphStamp::ReadSurfaceTypes(
		Runtime->Evaluator.GetNode<FVoxelOutputNode_OutputVolume>().SurfaceTypePin.GetSynchronous(Query));
	ASSERT_EQ(SurfaceTypes.Num(), 2);
	ASSERT_EQ(SurfaceTypes[0].Num(), 2);
	EXPECT_EQ(SurfaceTypes[0].GetLayers()[0].Type, Type(3));
	// Within one unit, because the weights pass through floats and are quantised again in the Make
	// node.
	EXPECT_NEAR(SurfaceTypes[0].GetLayers()[0].Weight, 20000, 1);
	EXPECT_EQ(SurfaceTypes[0].GetTopLayer().Type, Type(5));
	// Nothing was written for the point at X = -1, and Make turns an empty input into an empty
	// blend.
	EXPECT_TRUE(SurfaceTypes[1].IsEmpty());
}

TEST(VoxelSurfaceTypeBlendNodesTest, TheOlderNodeNamesLoadAsTheBlendNodes)
{
	// A saved call of either old name is replaced by the node at load.
	EXPECT_EQ(GVoxelFunctionRedirects->FindNode(FName(TEXT("PackMaterial"))), FVoxelNode_MakeSurfaceTypeBlend::StaticStruct());
	EXPECT_EQ(GVoxelFunctionRedirects->FindNode(FName(TEXT("UnpackMaterial"))), FVoxelNode_BreakSurfaceTypeBlend::StaticStruct());
	// The name leads to a node only; a function redirect under the same name would make the
	// outcome ambiguous.
	EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(FName(TEXT("PackMaterial"))), nullptr);
}
