// Sculpt graphs: their classes and output nodes, the previous values they read and how those
// follow a query that is split, and what the graph functions do outside a sculpt edit.

#include "SculptGraphTestUtilities.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphParameterManager.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
	// Shared by the direct call and the graph call, so both give the same buffer. A negative Num
	// yields an empty buffer: Max(-2, 0) allocates 0 elements and the loop does not run.
	FVoxelFloatBuffer MakeValuesBody(const FVoxelFunctionCallBase&, const int32 Num, const float Value)
	{
		FVoxelFloatBuffer Result;
		Result.Allocate(FMath::Max(Num, 0));
		for (int32 Index = 0; Index < Result.Num(); Index++)
		{
			Result.Edit(Index) = Value;
		}
		return Result;
	}

	// Registered during static initialisation, before any test runs. The text has to match the
	// UFUNCTION's name, and the class is passed as a function to call rather than as a class
	// object.
	const FVoxelNativeFunctionRegistration GMakeValuesRegistration(&UVoxelSculptGraphTestLibrary::StaticClass, TEXT("MakeValues"), &FVoxelFunctionCallArguments::CallBody<&MakeValuesBody>);
}

FVoxelFloatBuffer UVoxelSculptGraphTestLibrary::MakeValues(const int32 Num, const float Value) const
{
	// The library object serves as the caller argument, which the body ignores.
	return MakeValuesBody(*this, Num, Value);
}

namespace
{
	using namespace SculptGraphTest;

	// The element type is taken from what the buffer's index operator returns, so a float buffer
	// accepts only floats and a bool buffer only bools. A list of one value makes a buffer of one
	// element, which the tests below use as a constant.
	template <typename T>
	T MakeBuffer(std::initializer_list<typename TRemoveReference<decltype(DeclVal<T>()[0])>::Type> Values)
	{
		T Buffer;
		Buffer.Allocate(int32(Values.size()));
		int32 Index = 0;
		for (const auto Value : Values)
		{
			Buffer.Edit(Index++) = Value;
		}
		return Buffer;
	}

	// Copies the elements out so that they can be compared as an array. Raw elements are cast
	// without a check, so T must be the buffer's own element type: float for a float buffer, bool
	// for a bool buffer.
	template <typename T>
	TArray<T> Elements(const FVoxelTerminalBuffer& Buffer)
	{
		TArray<T> Result;
		for (int32 Index = 0; Index < Buffer.Num(); Index++)
		{
			Result.Add(*static_cast<const T*>(Buffer.GetRawElement(Index)));
		}
		return Result;
	}

	// The inputs of an output node, in order, as {name, type}.
	template <typename NodeType>
	TArray<TPair<FName, FVoxelPinType>> GetPins(bool& bHasOutputs)
	{
		// A default-constructed node already lists its pins, so no graph has to be built or
		// compiled.
		NodeType Node;
		TArray<TPair<FName, FVoxelPinType>> Pins;
		// Written on every call, whatever the caller passed in.
		bHasOutputs = false;
		for (const auto& It : Node.GetNameToPin())
		{
			if (It.Value->bIsInput)
			{
				Pins.Add({It.Key, It.Value->Type});
			}
			else
			{
				bHasOutputs = true;
			}
		}
		return Pins;
	}

	// Compiles Graph for the output node of Kind, with an identity transform and no dependency
	// tracking. The result can be invalid, so callers check IsValid before they make a context or
	// fetch the node.
	template <typename Kind>
	FVoxelNodeEvaluator MakeEvaluator(UVoxelGraph& Graph)
	{
		return FVoxelNodeEvaluator::Create(Kind::FOutput::StaticStruct(), FVoxelGraphEnvironment::Create({}, Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null));
	}
}

TEST(VoxelSculptGraphTest, EachGraphClassEndsInItsOutputNodeOfRadiusThenValue)
{
	// The class alone decides the output node: new graphs without any content are enough to ask.
	EXPECT_EQ(NewObject<UVoxelHeightSculptGraph>()->GetOutputNodeStruct(), FVoxelOutputNode_OutputSculptHeight::StaticStruct());
	EXPECT_EQ(NewObject<UVoxelVolumeSculptGraph>()->GetOutputNodeStruct(), FVoxelOutputNode_OutputSculptDistance::StaticStruct());

	// The radius is a single float for the whole query, while the height or distance is a buffer
	// with room for one value per point.
	const FVoxelPinType Uniform = FVoxelPinType::Make<float>();
	const FVoxelPinType PerPoint = FVoxelPinType::Make<float>().GetBufferType();
	// Both start true, so the checks for false at the end pass only if GetPins has cleared them.
	bool bHeightOutputs = true;
	bool bDistanceOutputs = true;
	const TArray<TPair<FName, FVoxelPinType>> HeightPins = GetPins<FVoxelOutputNode_OutputSculptHeight>(bHeightOutputs);
	const TArray<TPair<FName, FVoxelPinType>> DistancePins = GetPins<FVoxelOutputNode_OutputSculptDistance>(bDistanceOutputs);
	// Arrays compare by position, so this fixes the pin order as well as names and types: the same
	// two pins with "Radius" second would fail.
	EXPECT_EQ(HeightPins, (TArray<TPair<FName, FVoxelPinType>>{{"Radius", Uniform}, {"Height", PerPoint}}));
	EXPECT_EQ(DistancePins, (TArray<TPair<FName, FVoxelPinType>>{{"Radius", Uniform}, {"Distance", PerPoint}}));
	EXPECT_FALSE(bHeightOutputs);
	EXPECT_FALSE(bDistanceOutputs);
}

// Unlinked, "Radius" reads 0 once and the value pin the constant 0.
TEST(VoxelSculptGraphTest, UnlinkedPinsReadZero)
{
	// Created before the evaluator, so that compile errors are collected too and can be printed if
	// the evaluator is invalid.
	FMessageLog Log;
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVolumeKind>(*MakeGraphWithOutputs<FVolumeKind, FVoxelOutputNode_OutputSculptDistance>());
	ASSERT_TRUE(Evaluator.IsValid()) << TCHAR_TO_UTF8(*Log.Joined());
	// The query is a reference obtained from the context, so the context has to stay alive while
	// the query is in use.
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	const FVoxelOutputNode_OutputSculptDistance& Output = Evaluator.GetNode<FVoxelOutputNode_OutputSculptDistance>();
	EXPECT_EQ(Output.RadiusPin.GetSynchronous(Query).Get<float>(), 0.f);
	EXPECT_EQ(Elements<float>(Output.DistancePin.GetSynchronous(Query).Get<FVoxelFloatBuffer>()), TArray<float>({0.f}));
	EXPECT_TRUE(Log.Errors.IsEmpty()) << TCHAR_TO_UTF8(*Log.Joined());
}

TEST(VoxelSculptGraphTest, ParametersAreRegisteredUnderTheirTypeNames)
{
	// The names are spelled out as text, so renaming or moving either struct fails here first,
	// before the lookups by name further down.
	EXPECT_EQ(GetGeneratedTypeName<FVoxelGraphParameters::FHeightSculpt>(), TEXT("FVoxelGraphParameters::FHeightSculpt"));
	EXPECT_EQ(GetGeneratedTypeName<FVoxelGraphParameters::FVolumeSculpt>(), TEXT("FVoxelGraphParameters::FVolumeSculpt"));

	const int32 Height = GetVoxelGraphParameterIndex<FVoxelGraphParameters::FHeightSculpt>();
	const int32 Volume = GetVoxelGraphParameterIndex<FVoxelGraphParameters::FVolumeSculpt>();
	// Distinct indices keep the two kinds apart, so a query can carry height and volume data at
	// once.
	EXPECT_NE(Height, Volume);
	// The manager knows the names already: it answers their indices, whatever the operations.
	EXPECT_EQ(FVoxelGraphParameterManager::Get().GetBufferIndex(FName(TEXT("FVoxelGraphParameters::FHeightSculpt")), {}), Height);
	EXPECT_EQ(FVoxelGraphParameterManager::Get().GetBufferIndex(FName(TEXT("FVoxelGraphParameters::FVolumeSculpt")), {}), Volume);
}

// Outside a sculpt edit the functions report and go on: the distance is the constant 0, the
// height outputs stay as they were. With the data, both hand out the query's buffers unshared by
// copies.
TEST(VoxelSculptGraphTest, TheFunctionsReadTheQuerysSculptDataOrReportItsAbsence)
{
	const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create({}, *MakeGraphWithOutputs<FVolumeKind>(), {}, FTransform::Identity, FVoxelDependencyCollector::Null);
	// The library is called directly and no node is evaluated, so an empty compiled graph is
	// enough to make a context.
	FVoxelCompiledTerminalGraph TerminalGraph;
	FVoxelGraphContext Context(*Environment, TerminalGraph, FVoxelDependencyCollector::Null);
	UVoxelSculptGraphFunctionLibrary* Library = NewObject<UVoxelSculptGraphFunctionLibrary>();

	// Covers both ways the data can be absent: no query at all, then a query to which no sculpt
	// parameter was added. Each has to give the same values and the same two messages.
	for (const bool bWithQuery : {false, true})
	{
		SCOPED_TRACE(bWithQuery);
		FMessageLog Log;
		Library->Query = bWithQuery ? &Context.MakeQuery() : nullptr;
		EXPECT_EQ(Elements<float>(Library->GetPreviousDistance()), TArray<float>({0.f}));
		// Values that differ from any default, so a function that cleared or resized the outputs
		// would show. The height buffer and the validity buffer even have different counts, 2 and
		// 1, and both must survive.
		FVoxelFloatBuffer Height = MakeBuffer<FVoxelFloatBuffer>({5.f, 6.f});
		FVoxelBoolBuffer IsValid = MakeBuffer<FVoxelBoolBuffer>({true});
		Library->GetPreviousHeight(Height, IsValid);
		EXPECT_EQ(Elements<float>(Height), TArray<float>({5.f, 6.f}));
		EXPECT_EQ(Elements<bool>(IsValid), TArray<bool>({true}));
		// One error for each of the two calls, in call order: the distance first, then the height.
		ASSERT_EQ(Log.Errors.Num(), 2) << TCHAR_TO_UTF8(*Log.Joined());
		EXPECT_TRUE(Log.Errors[0].EndsWith(TEXT(": No volume sculpt data"))) << TCHAR_TO_UTF8(*Log.Errors[0]);
		EXPECT_TRUE(Log.Errors[1].EndsWith(TEXT(": No height sculpt data"))) << TCHAR_TO_UTF8(*Log.Errors[1]);
	}

	FMessageLog Log;
	FVoxelGraphQuery& Query = Context.MakeQuery();
	Library->Query = &Query;
	// The NaN sits at index 1, the same index that is marked invalid in the next buffer.
	const FVoxelFloatBuffer Previous = MakeBuffer<FVoxelFloatBuffer>({1.f, NAN, 3.f});
	const FVoxelBoolBuffer Valid = MakeBuffer<FVoxelBoolBuffer>({true, false, true});
	Query.AddParameter<FVoxelGraphParameters::FVolumeSculpt>().Distance.Set(Previous);
	FVoxelGraphParameters::FHeightSculpt& Sculpt = Query.AddParameter<FVoxelGraphParameters::FHeightSculpt>();
	Sculpt.Height.Set(Previous);
	Sculpt.IsValid.Set(Valid);

	// Compares addresses, not elements. That proves the query's own storage is handed out, and it
	// avoids comparing the NaN, which is not equal even to itself.
	EXPECT_EQ(Library->GetPreviousDistance().GetRawData(), Previous.GetRawData());
	// Starts with one element so that the count of 3 below can only come from the query's buffer.
	FVoxelFloatBuffer Height = MakeBuffer<FVoxelFloatBuffer>({5.f});
	FVoxelBoolBuffer IsValid;
	Library->GetPreviousHeight(Height, IsValid);
	EXPECT_EQ(Height.GetRawData(), Previous.GetRawData());
	EXPECT_EQ(Height.Num(), 3);
	EXPECT_EQ(Elements<bool>(IsValid), TArray<bool>({true, false, true}));
	EXPECT_TRUE(Log.Errors.IsEmpty()) << TCHAR_TO_UTF8(*Log.Joined());
}

// The graph path reaches the same bodies: a volume graph evaluated without sculpt data yields 0
// at every point, with the message naming the calling node.
TEST(VoxelSculptGraphTest, AVolumeGraphOutsideAnEditGetsZeroAndAMessage)
{
	FMessageLog Log;
	const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVolumeKind>(*MakeOffsetGraph<FVolumeKind>(0.f));
	ASSERT_TRUE(Evaluator.IsValid()) << TCHAR_TO_UTF8(*Log.Joined());
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	FVoxelDoubleVectorBuffer Positions;
	// Four points, all at the origin. The positions are the only parameter added, so the query has
	// points to evaluate but no sculpt data.
	Positions.AllocateZeroed(4);
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetWorldDouble(Positions);
	const FVoxelFloatBuffer Distance = Evaluator.GetNode<FVoxelOutputNode_OutputSculptDistance>().DistancePin.GetSynchronous(Query).Get<FVoxelFloatBuffer>();
	// Checking each value accepts a single constant 0 as well as four zeros.
	for (const float Value : Elements<float>(Distance))
	{
		EXPECT_EQ(Value, 0.f);
	}
	// One message for the whole query, not one for each of the four points.
	ASSERT_EQ(Log.Errors.Num(), 1) << TCHAR_TO_UTF8(*Log.Joined());
	EXPECT_TRUE(Log.Errors[0].EndsWith(TEXT(": No volume sculpt data"))) << TCHAR_TO_UTF8(*Log.Errors[0]);
	// A message starting with "Unknown node" would mean that the calling node was lost on the way
	// to the function.
	EXPECT_FALSE(Log.Errors[0].StartsWith(TEXT("Unknown node"))) << TCHAR_TO_UTF8(*Log.Errors[0]);
}

// A per-element selector hands every branch the elements of its own points, in their order; a
// constant stays a constant, and a buffer of another count than the points gives the branches
// nothing rather than elements of other points.
TEST(VoxelSculptGraphTest, SplittingHandsEachBranchItsOwnElements)
{
	// Points 0 and 3 go to the false branch, points 1, 2 and 4 to the true branch. Output 0 is the
	// false branch throughout this test.
	const FVoxelBoolBuffer Selector = MakeBuffer<FVoxelBoolBuffer>({false, true, true, false, true});
	const FVoxelBufferSplitter Splitter(Selector);
	struct FCase
	{
		const TCHAR* Name;
		FVoxelFloatBuffer Values;
		TArray<float> False;
		TArray<float> True;
	};
	// In the first case indices 0 and 3 give {0, 3} and indices 1, 2 and 4 give {1, NaN, 4}. The
	// last case has 3 values for 5 points, so neither branch may receive any of them.
	const FCase Cases[] = {
		{TEXT("per point"), MakeBuffer<FVoxelFloatBuffer>({0.f, 1.f, NAN, 3.f, 4.f}), {0.f, 3.f}, {1.f, NAN, 4.f}},
		{TEXT("constant"), MakeBuffer<FVoxelFloatBuffer>({7.f}), {7.f}, {7.f}},
		{TEXT("empty"), FVoxelFloatBuffer(), {}, {}},
		{TEXT("other count"), MakeBuffer<FVoxelFloatBuffer>({0.f, 1.f, 2.f}), {}, {}},
	};
	// Turns floats into their bit patterns, because a NaN never equals itself and a plain
	// comparison of the first case would fail even when the split is right.
	const auto Bits = [](const TArray<float>& Values)
	{
		TArray<uint32> Result;
		for (const float Value : Values)
		{
			uint32 Bits = 0;
			FMemory::Memcpy(&Bits, &Value, sizeof(Bits));
			Result.Add(Bits);
		}
		return Result;
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		FVoxelGraphParameters::FVolumeSculpt Volume{};
		Volume.Distance.Set(Case.Values);
		FVoxelGraphParameters::FHeightSculpt Height{};
		Height.Height.Set(Case.Values);
		// Validity keeps five elements in every case, so it must split per point even when the
		// heights beside it are constant, empty or of another count.
		Height.IsValid.Set(MakeBuffer<FVoxelBoolBuffer>({true, false, true, false, true}));

		FVoxelGraphParameters::FVolumeSculpt VolumeOutputs[2] = {{}, {}};
		FVoxelGraphParameters::FHeightSculpt HeightOutputs[2] = {{}, {}};
		// Split writes through an array of pointers, one for each branch, so the output structs
		// must exist before the call and outlive it.
		FVoxelGraphParameters::FVolumeSculpt* VolumePointers[2] = {&VolumeOutputs[0], &VolumeOutputs[1]};
		FVoxelGraphParameters::FHeightSculpt* HeightPointers[2] = {&HeightOutputs[0], &HeightOutputs[1]};
		FVoxelGraphParameters::FVolumeSculpt::Split(Volume, Splitter, VolumePointers, 2);
		FVoxelGraphParameters::FHeightSculpt::Split(Height, Splitter, HeightPointers, 2);

		for (int32 Output = 0; Output < 2; Output++)
		{
			const TArray<float>& Expected = Output == 0 ? Case.False : Case.True;
			// A branch that gets nothing still has its buffers set, only empty. Get is called just
			// below, so an unset buffer has to stop the test here.
			ASSERT_TRUE(VolumeOutputs[Output].Distance.IsSet() && HeightOutputs[Output].Height.IsSet() && HeightOutputs[Output].IsValid.IsSet());
			EXPECT_EQ(Bits(Elements<float>(VolumeOutputs[Output].Distance.Get())), Bits(Expected)) << Output;
			EXPECT_EQ(Bits(Elements<float>(HeightOutputs[Output].Height.Get())), Bits(Expected)) << Output;
			// {true, false, true, false, true} splits into indices 0 and 3, {true, false}, and
			// indices 1, 2 and 4, {false, true, true}.
			EXPECT_EQ(Elements<bool>(HeightOutputs[Output].IsValid.Get()), Output == 0 ? TArray<bool>({true, false}) : TArray<bool>({false, true, true})) << Output;
			// The parameter structs are destroyed by hand: the outputs once their checks are done,
			// the inputs after the loop.
			FVoxelGraphParameters::FVolumeSculpt::Destruct(VolumeOutputs[Output]);
			FVoxelGraphParameters::FHeightSculpt::Destruct(HeightOutputs[Output]);
		}
		FVoxelGraphParameters::FVolumeSculpt::Destruct(Volume);
		FVoxelGraphParameters::FHeightSculpt::Destruct(Height);
	}
}

// In a previewed graph the preview-data nodes stand for the sculpt: what their pins read is what
// the functions hand out.
TEST(VoxelSculptGraphTest, PreviewDataNodesGiveTheFunctionsTheirInputs)
{
	FMessageLog Log;
	FVoxelSerializedGraphBuilder Builder;
	// None of the three nodes is linked to another. The preview nodes get their values from the
	// pin defaults set below.
	Builder.AddNode<FVoxelOutputNode_OutputSculptDistance>("Output");
	Builder.AddNode<FVoxelPreviewDataNode_VolumeSculptPreviewData>("VolumePreview");
	Builder.AddNode<FVoxelPreviewDataNode_HeightSculptPreviewData>("HeightPreview");
	Builder.Input("VolumePreview", "Distance").DefaultValue = FVoxelPinValue::Make(7.f);
	Builder.Input("HeightPreview", "Height").DefaultValue = FVoxelPinValue::Make(3.f);
	Builder.Input("HeightPreview", "IsValid").DefaultValue = FVoxelPinValue::Make(true);
	UVoxelVolumeSculptGraph* Graph = MakeGraph<UVoxelVolumeSculptGraph>(Builder);

	const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
	const FVoxelNodeEvaluator Output = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputSculptDistance::StaticStruct(), Environment);
	ASSERT_TRUE(Output.IsValid()) << TCHAR_TO_UTF8(*Log.Joined());
	const TUniquePtr<FVoxelGraphContext> Context = Output.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	int32 NumPreviewNodes = 0;
	// The test plays the part of the preview here: each preview node in the compiled graph
	// evaluates its own pins and adds what it reads to the query.
	for (const TSharedPtr<FVoxelNode>& Node : Output.CompiledTerminalGraph->Nodes)
	{
		if (Node->GetStruct()->IsChildOf(FVoxelPreviewDataNode::StaticStruct()))
		{
			static_cast<const FVoxelPreviewDataNode&>(*Node).AddPreviewData(Query);
			NumPreviewNodes++;
		}
	}
	// Both nodes must have survived compilation although nothing links them to the output. Without
	// them the query would hold no sculpt data and the checks below would fail for a less obvious
	// reason.
	ASSERT_EQ(NumPreviewNodes, 2);

	UVoxelSculptGraphFunctionLibrary* Library = NewObject<UVoxelSculptGraphFunctionLibrary>();
	Library->Query = &Query;
	// 7 for the distance and 3 for the height differ, so a mix-up between the two nodes would
	// show.
	EXPECT_EQ(Elements<float>(Library->GetPreviousDistance()), TArray<float>({7.f}));
	FVoxelFloatBuffer Height;
	FVoxelBoolBuffer IsValid;
	Library->GetPreviousHeight(Height, IsValid);
	EXPECT_EQ(Elements<float>(Height), TArray<float>({3.f}));
	EXPECT_EQ(Elements<bool>(IsValid), TArray<bool>({true}));
	EXPECT_TRUE(Log.Errors.IsEmpty()) << TCHAR_TO_UTF8(*Log.Joined());
}
