/*
 * Builds small height and volume graphs, points stamps at them and checks the runtimes, references
 * and wrapped pin values that result. Data runs from pin defaults set through a graph builder, to
 * a stamp that names the graph, to FVoxelStampRuntime::Create, whose result is judged by its
 * failure flag, bounds, stamp copy and evaluator environment. Stamp fields are filled in before
 * the runtime is made, because a runtime is created from the stamp as it stands at that moment.
 * The remaining cases follow a stamp through typed references, Make, Break and SetGraph, grow a
 * query's parameter table, and recompile a graph under a living runtime.
 */
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp_K2.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Stamps/Graphs/VoxelGraphStampWrappers.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "PinValues/VoxelPinValue.h"
#include "Misc/Crc.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Tasks/VoxelTaskContext.h"
#include "Stamps/GraphStampTestUtilities.h"
#include "Stamps/StampComponentTestUtilities.h"

#include <gtest/gtest.h>

using namespace GraphStampTest;

namespace
{
	// Bounds is a required input here because a height stamp whose graph leaves it all zero fails.
	// Edit receives the same builder, so a test can set further pins without repeating this step;
	// the default does nothing.
	UVoxelHeightGraph& MakeBoundedHeightGraph(const FVoxelBox2D& Bounds, TFunctionRef<void(FVoxelSerializedGraphBuilder&)> Edit = [](FVoxelSerializedGraphBuilder&) {})
	{
		return MakeHeightGraph([&](FVoxelSerializedGraphBuilder& Builder)
		{
			SetDefault(Builder, TEXT("Bounds"), Bounds);
			// Runs after the default for Bounds, so an Edit that sets the same pin has the last
			// word.
			Edit(Builder);
		});
	}

	// The cast down is unchecked. It holds because the parameter type admits height graph stamps
	// alone; a volume graph stamp has to go through FVoxelStampRuntime::Create directly. A failed
	// stamp still yields a runtime, so callers test bFailed and not just the pointer.
	TSharedPtr<FVoxelHeightGraphStampRuntime> MakeRuntime(const FVoxelHeightGraphStamp& Stamp)
	{
		return StaticCastSharedPtr<FVoxelHeightGraphStampRuntime>(FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector));
	}

	// Environment parameters sit in an untyped table with one index per parameter type, so T
	// decides both the slot and the cast. The result is null when the table is too short for the
	// index or the slot itself is empty. The pointer is borrowed from the evaluator's environment,
	// so keep the runtime alive while using it.
	template <typename T>
	const T* FindEnvironmentParameter(const FVoxelNodeEvaluator& Evaluator)
	{
		const int32 Index = GetVoxelGraphParameterIndex<T>();
		const auto& Parameters = Evaluator.Environment->UniformParameters;
		return Parameters.IsValidIndex(Index) ? static_cast<const T*>(Parameters[Index]) : nullptr;
	}

	// The four sides all differ, so swapping X with Y or Min with Max would show up in a
	// comparison.
	const FVoxelBox2D SomeBounds(FVector2d(-10, -20), FVector2d(30, 40));
}

// The XY box comes from the Bounds pin and Z from HeightRange: (-10, -20) to (30, 40) with the
// range 5 to 7 gives (-10, -20, 5) to (30, 40, 7).
TEST(VoxelGraphStamp, BoundsAndHeightRangeGiveTheLocalBounds)
{
	FVoxelHeightGraphStamp Stamp;
	Stamp.Graph = &MakeBoundedHeightGraph(SomeBounds, [](FVoxelSerializedGraphBuilder& Builder)
	{
		SetDefault(Builder, TEXT("HeightRange"), FVoxelFloatRange(5.f, 7.f));
	});
	const TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime = MakeRuntime(Stamp);
	ASSERT_TRUE(Runtime);
	ASSERT_FALSE(Runtime->bFailed);
	EXPECT_EQ(Runtime->GetLocalBounds(), FVoxelBox(FVector(-10, -20, 5), FVector(30, 40, 7)));
}

// Without a graph, with all-zero bounds or with bounds that are not a box, the runtime fails and
// the stamp contributes nothing.
TEST(VoxelGraphStamp, AStampWithoutValidBoundsFails)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	// The second box is inverted on X alone (1 > 0) while Y is in order. The third needs care in
	// the validity check: every ordered comparison with NaN is false, so a test that merely
	// rejects Min > Max would let it pass.
	const FVoxelBox2D Cases[] = {
		FVoxelBox2D(FVector2d(0, 0), FVector2d(0, 0)),
		FVoxelBox2D(FVector2d(1, 0), FVector2d(0, 1)),
		FVoxelBox2D(FVector2d(NaN, 0), FVector2d(1, 1)),
	};
	for (const FVoxelBox2D& Bounds : Cases)
	{
		FVoxelHeightGraphStamp Stamp;
		Stamp.Graph = &MakeBoundedHeightGraph(Bounds);
		const TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime = MakeRuntime(Stamp);
		ASSERT_TRUE(Runtime);
		// Min.X is 0, 1 and NaN in the three cases, which is enough to tell from the output which
		// one went wrong.
		EXPECT_TRUE(Runtime->bFailed) << Bounds.Min.X;
	}

	// Created after the loop and before the runtime, so the empty message list speaks for the
	// stamp without a graph: it fails silently.
	FStampMessageLog Log;
	const TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime = MakeRuntime(FVoxelHeightGraphStamp());
	ASSERT_TRUE(Runtime);
	EXPECT_TRUE(Runtime->bFailed);
	EXPECT_TRUE(Log.Messages.IsEmpty());
}

// The graph's RelativeHeightRange pin is true for both runtimes and just the stamp's blend mode
// changes between them. With Max the pin has no effect; with Override it is taken over and the
// runtime also reports query dependencies.
TEST(VoxelGraphStamp, OnlyAnOverrideStampReadsRelativeHeightRange)
{
	FVoxelHeightGraphStamp Stamp;
	Stamp.Graph = &MakeBoundedHeightGraph(SomeBounds, [](FVoxelSerializedGraphBuilder& Builder)
	{
		SetDefault(Builder, TEXT("RelativeHeightRange"), true);
	});
	Stamp.BlendMode = EVoxelHeightBlendMode::Max;
	const TSharedPtr<FVoxelHeightGraphStampRuntime> Max = MakeRuntime(Stamp);
	EXPECT_FALSE(Max->bRelativeHeightRange);
	EXPECT_FALSE(Max->HasQueryDependencies());

	Stamp.BlendMode = EVoxelHeightBlendMode::Override;
	const TSharedPtr<FVoxelHeightGraphStampRuntime> Override = MakeRuntime(Stamp);
	EXPECT_TRUE(Override->bRelativeHeightRange);
	EXPECT_TRUE(Override->HasQueryDependencies());
}

// The graph's overrides change the runtime's copy only, and its blend-mode override does not
// make the relative height range read.
TEST(VoxelGraphStamp, GraphOverridesChangeOnlyTheRuntimeCopy)
{
	// BlendMode is left at its default, Max, so the Override seen on the runtime can come from the
	// graph alone. That leaves IsOverride() true and bRelativeHeightRange false together: the
	// relative range follows the stamp's own mode, not the overridden one.
	UVoxelHeightLayer* Overriding = NewObject<UVoxelHeightLayer>(GetTransientPackage());
	FVoxelHeightGraphStamp Stamp;
	Stamp.Graph = &MakeBoundedHeightGraph(SomeBounds, [&](FVoxelSerializedGraphBuilder& Builder)
	{
		SetDefault(Builder, TEXT("RelativeHeightRange"), true);
		SetDefault(Builder, TEXT("EnableBlendModeOverride"), true);
		// An enum default carries its enumeration along with the byte, and the layer below is
		// likewise typed by class before its object is set.
		Builder.Input("Output", "BlendModeOverride").DefaultValue = FVoxelPinValue::MakeEnum(StaticEnum<EVoxelHeightBlendMode>(), uint8(EVoxelHeightBlendMode::Override));
		SetDefault(Builder, TEXT("EnableLayerOverride"), true);
		FVoxelPinValue Layer(FVoxelPinType::MakeObject(UVoxelHeightLayer::StaticClass()));
		Layer.SetObject(Overriding);
		Builder.Input("Output", "LayerOverride").DefaultValue = Layer;
	});
	// One additional layer is needed for the later check to mean anything: the layer override must
	// empty the list in the copy, while the original still counts 1.
	Stamp.AdditionalLayers.Add(NewObject<UVoxelHeightLayer>(GetTransientPackage()));
	const FVoxelStampRef Placed(Stamp);

	const TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime = MakeRuntime(static_cast<const FVoxelHeightGraphStamp&>(*Placed.GetStamp()));
	ASSERT_FALSE(Runtime->bFailed);
	EXPECT_TRUE(Runtime->IsOverride());
	EXPECT_FALSE(Runtime->bRelativeHeightRange);
	const FVoxelHeightStamp& Copy = Runtime->GetHeightStamp();
	EXPECT_TRUE(Copy.bDisableEditingLayers);
	EXPECT_TRUE(Copy.bDisableEditingBlendMode);
	EXPECT_EQ(Copy.Layer, Overriding);
	EXPECT_TRUE(Copy.AdditionalLayers.IsEmpty());

	// Read again through the same reference the runtime was created from, so a write to the source
	// stamp during creation would be seen here.
	const FVoxelHeightGraphStamp& Original = static_cast<const FVoxelHeightGraphStamp&>(*Placed.GetStamp());
	EXPECT_EQ(Original.BlendMode, EVoxelHeightBlendMode::Max);
	EXPECT_EQ(Original.AdditionalLayers.Num(), 1);
	EXPECT_FALSE(Original.bDisableEditingLayers);
}

// The bytes 2, 3 and 200 all end up as Override, while Min passes through untouched. The volume
// stamp's fixup leaves its byte alone: 7 goes in and 7 comes out.
TEST(VoxelGraphStamp, FixupRepairsOnlyAHeightBlendModeOutsideTheEnumeration)
{
	for (const uint8 Byte : {uint8(2), uint8(3), uint8(200)})
	{
		FVoxelHeightGraphStamp Height;
		Height.BlendMode = EVoxelHeightBlendMode(Byte);
		Height.FixupProperties();
		EXPECT_EQ(Height.BlendMode, EVoxelHeightBlendMode::Override) << int32(Byte);
	}
	FVoxelHeightGraphStamp Min;
	Min.BlendMode = EVoxelHeightBlendMode::Min;
	Min.FixupProperties();
	EXPECT_EQ(Min.BlendMode, EVoxelHeightBlendMode::Min);

	FVoxelVolumeGraphStamp Volume;
	Volume.BlendMode = EVoxelVolumeBlendMode(7);
	Volume.FixupProperties();
	EXPECT_EQ(uint8(Volume.BlendMode), 7);
}

// The environment carries the stamp's blending and the string CRC of its seed, 0 for none.
TEST(VoxelGraphStamp, TheEnvironmentHoldsTheStampParameters)
{
	for (const TCHAR* Seed : {TEXT(""), TEXT("Forest")})
	{
		FVoxelHeightGraphStamp Stamp;
		Stamp.Graph = &MakeBoundedHeightGraph(SomeBounds);
		Stamp.StampSeed.Seed = Seed;
		Stamp.BlendMode = EVoxelHeightBlendMode::Min;
		Stamp.Smoothness = 12.f;
		const TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime = MakeRuntime(Stamp);
		ASSERT_FALSE(Runtime->bFailed);

		const FVoxelGraphParameters::FStampSeed* StampSeed = FindEnvironmentParameter<FVoxelGraphParameters::FStampSeed>(Runtime->Evaluator);
		ASSERT_TRUE(StampSeed);
		// The CRC is an unsigned 32-bit number stored in a signed field, so a seed whose CRC has
		// the top bit set reads as negative. The cast keeps the bits the same.
		EXPECT_EQ(StampSeed->Seed, *Seed ? int32(FCrc::StrCrc32(Seed)) : 0);
		const FVoxelGraphParameters::FHeightStamp* HeightStamp = FindEnvironmentParameter<FVoxelGraphParameters::FHeightStamp>(Runtime->Evaluator);
		ASSERT_TRUE(HeightStamp);
		EXPECT_EQ(HeightStamp->BlendMode, EVoxelHeightBlendMode::Min);
		EXPECT_EQ(HeightStamp->Smoothness, 12.f);
	}
}

TEST(VoxelGraphStamp, AVolumeGraphStampChecksItsThreeDimensionalBounds)
{
	const FVoxelBox Valid(FVector(-1, -2, -3), FVector(1, 2, 3));
	// The last box is inverted on Z alone (1 > 0) with X and Y in order, so a check limited to two
	// dimensions would accept it.
	for (const FVoxelBox& Bounds : {Valid, FVoxelBox(FVector(0), FVector(0)), FVoxelBox(FVector(0, 0, 1), FVector(1, 1, 0))})
	{
		FVoxelVolumeGraphStamp Stamp;
		Stamp.Graph = &MakeVolumeGraph([&](FVoxelSerializedGraphBuilder& Builder) { SetDefault(Builder, TEXT("Bounds"), Bounds); });
		// Uses Create and the base runtime type because MakeRuntime casts to the height runtime.
		const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
		ASSERT_TRUE(Runtime);
		EXPECT_EQ(Runtime->bFailed, !(Bounds == Valid));
		if (!Runtime->bFailed)
		{
			EXPECT_EQ(Runtime->GetLocalBounds(), Valid);
		}
	}
}

// A new typed reference is ready to edit; a cast of the other family fails into an empty one.
TEST(VoxelGraphStamp, ANewReferenceHoldsAStamp)
{
	const FVoxelHeightGraphStampRef Ref;
	ASSERT_TRUE(Ref.IsValid());
	EXPECT_TRUE(Ref.GetStamp()->IsA<FVoxelHeightGraphStamp>());
	// The new stamp exists but has no graph yet, so a runtime made from it at this point would
	// fail.
	EXPECT_EQ(static_cast<FVoxelHeightGraphStamp*>(Ref.GetStamp())->Graph, nullptr);

	const FVoxelVolumeGraphStampRef Volume;
	// Starts as the opposite of the expected answer, so a cast that never writes its result is
	// caught.
	EVoxelStampCastResult Result = EVoxelStampCastResult::CastSucceeded;
	const FVoxelHeightGraphStampRef Cast = UVoxelHeightGraphStamp_K2::CastToHeightGraphStamp(Volume, Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
	EXPECT_FALSE(Cast.IsValid());
}

// Follows a stored reference through MakeRuntimeValue: the stamp in its holder becomes a runtime,
// and that runtime is placed in the wrapper struct.
TEST(VoxelGraphStamp, WrapperOperationsMakeARuntimeFromAStoredReference)
{
	const FVoxelPinValueOps_FVoxelHeightGraphStampWrapper Ops;
	EXPECT_EQ(uint32(Ops.GetUsage()), 534u);
	EXPECT_EQ(Ops.GetExposedType(), FVoxelPinType::Make<FVoxelHeightInstancedStampRef>());
	EXPECT_FALSE(Ops.HasPinDefaultValue());

	FVoxelHeightGraphStamp Stamp;
	Stamp.Graph = &MakeBoundedHeightGraph(SomeBounds);
	FVoxelHeightInstancedStampRef Ref;
	// The holder is taken from a temporary reference, so the stamp has to live on through
	// Ref.Holder after this statement.
	Ref.Holder = FVoxelStampRef(Stamp).Holder;
	const FVoxelRuntimePinValue Value = Ops.MakeRuntimeValue(FVoxelPinValue::Make(Ref), {});
	ASSERT_EQ(Value.GetStruct(), FVoxelHeightGraphStampWrapper::StaticStruct());
	const TSharedPtr<const FVoxelHeightStampRuntime>& Runtime = Value.Get<FVoxelHeightGraphStampWrapper>().Runtime;
	ASSERT_TRUE(Runtime);
	// The wrapper exposes the runtime by its base type; comparing structs confirms the concrete
	// one.
	EXPECT_EQ(Runtime->GetStruct(), FVoxelHeightGraphStampRuntime::StaticStruct());

	// A failing stamp gives a wrapper without runtime; another type gives nothing.
	FVoxelHeightInstancedStampRef Failing;
	Failing.Holder = FVoxelStampRef(FVoxelHeightGraphStamp()).Holder;
	// The value still has the wrapper's type here, so code that receives a wrapper must check
	// Runtime before using it.
	EXPECT_FALSE(Ops.MakeRuntimeValue(FVoxelPinValue::Make(Failing), {}).Get<FVoxelHeightGraphStampWrapper>().Runtime);
	EXPECT_EQ(Ops.MakeRuntimeValue(FVoxelPinValue::Make(1.f), {}).GetStruct(), nullptr);
}

// A query parameter whose index equals the length of the query's table grows the table instead
// of writing one past its end.
TEST(VoxelGraphStamp, AddingAQueryParameterAtTheTableLengthGrowsTheTable)
{
	FVoxelHeightGraphStamp Stamp;
	Stamp.Graph = &MakeBoundedHeightGraph(SomeBounds);
	const TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime = MakeRuntime(Stamp);
	ASSERT_FALSE(Runtime->bFailed);
	const TUniquePtr<FVoxelGraphContext> Context = Runtime->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();

	const int32 Index = GetVoxelGraphParameterIndex<FVoxelGraphParameters::FHeightQuery>();
	// Sets up the boundary: with an index of 5, for example, the table has length 5 and valid
	// slots 0 to 4, so the new parameter needs a sixth slot.
	Query.UniformParameters.SetNum(Index);
	FVoxelGraphParameters::FHeightQuery& Added = Query.AddParameter<FVoxelGraphParameters::FHeightQuery>();
	ASSERT_GT(Query.UniformParameters.Num(), Index);
	// Comparing addresses shows that the lookup finds the very object AddParameter returned, not
	// another one of the same type.
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FHeightQuery>(), &Added);
}

TEST(VoxelGraphStamp, MakeAndBreakRoundTripAndSetGraphKeepsTheOverrides)
{
	UVoxelHeightGraph& Graph = MakeBoundedHeightGraph(SomeBounds);
	UVoxelHeightLayer* Layer = NewObject<UVoxelHeightLayer>(GetTransientPackage());
	FVoxelExposedSeed Seed;
	Seed.Seed = TEXT("ABC");
	FVoxelHeightGraphStampRef Ref;
	UVoxelHeightGraphStamp_K2::Make(Ref, &Graph, Layer, EVoxelHeightBlendMode::Min, {Layer}, 0.5f, FTransform(FVector(1, 2, 3)),
		EVoxelStampBehavior::AffectShape, 3, 7.f, FVoxelMetadataOverrides(), Seed, FVoxelStampLODRange{1, 4}, true, false);

	// The pointers, numbers, enums and flags below start from values other than those given to
	// Make, such as Max against Min or a priority of 0 against 3, so an output that Break leaves
	// unwritten fails its comparison.
	UVoxelHeightGraph* OutGraph = nullptr;
	UVoxelHeightLayer* OutLayer = nullptr;
	EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode::Max;
	TArray<UVoxelHeightLayer*> AdditionalLayers;
	float Padding = 0.f;
	FTransform Transform;
	EVoxelStampBehavior Behavior = EVoxelStampBehavior::None;
	int32 Priority = 0;
	float Smoothness = 0.f;
	FVoxelMetadataOverrides Metadata;
	FVoxelExposedSeed OutSeed;
	FVoxelStampLODRange LODRange;
	bool bDisableStampSelection = false;
	bool bApplyOnVoid = true;
	UVoxelHeightGraphStamp_K2::Break(Ref, OutGraph, OutLayer, BlendMode, AdditionalLayers, Padding, Transform, Behavior, Priority, Smoothness,
		Metadata, OutSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	EXPECT_EQ(OutGraph, &Graph);
	EXPECT_EQ(OutLayer, Layer);
	EXPECT_EQ(BlendMode, EVoxelHeightBlendMode::Min);
	EXPECT_EQ(AdditionalLayers, TArray<UVoxelHeightLayer*>({Layer}));
	EXPECT_EQ(Padding, 0.5f);
	EXPECT_EQ(Transform.GetTranslation(), FVector(1, 2, 3));
	EXPECT_EQ(Behavior, EVoxelStampBehavior::AffectShape);
	EXPECT_EQ(Priority, 3);
	EXPECT_EQ(Smoothness, 7.f);
	EXPECT_EQ(OutSeed.Seed, TEXT("ABC"));
	EXPECT_EQ(LODRange.Min, 1);
	EXPECT_EQ(LODRange.Max, 4);
	EXPECT_TRUE(bDisableStampSelection);
	EXPECT_FALSE(bApplyOnVoid);

	// Refers to the stamp inside Ref, not to a copy, so the override added next is present when
	// SetGraph runs and its effects can be read back here.
	FVoxelHeightGraphStamp& Stamp = *static_cast<FVoxelHeightGraphStamp*>(Ref.GetStamp());
	Stamp.ParameterOverrides.GuidToValueOverride.Add(FGuid(1, 2, 3, 4));
	UVoxelHeightGraph& Other = MakeBoundedHeightGraph(SomeBounds);
	FVoxelHeightGraphStampRef Out;
	UVoxelHeightGraphStamp_K2::SetGraph(Ref, Out, &Other);
	// Out shares the stamp with Ref, so a later edit through either reference is seen by both.
	EXPECT_EQ(Out.GetStamp(), Ref.GetStamp());
	EXPECT_EQ(Stamp.Graph, &Other);
	EXPECT_EQ(Stamp.ParameterOverrides.GuidToValueOverride.Num(), 1);
}

TEST(VoxelGraphStamp, RecompilingTheGraphInvalidatesTheRuntime)
{
	FVoxelHeightGraphStamp Stamp;
	UVoxelHeightGraph& Graph = MakeBoundedHeightGraph(SomeBounds);
	Stamp.Graph = &Graph;
	const TSharedPtr<FVoxelHeightGraphStampRuntime> Runtime = MakeRuntime(Stamp);
	ASSERT_FALSE(Runtime->bFailed);
	ASSERT_TRUE(Runtime->DependencyTracker);
	// Must be false before the recompile; otherwise the check after it would prove nothing.
	EXPECT_FALSE(Runtime->DependencyTracker->IsInvalidated());

	Graph.GetMainTerminalGraph().GetRuntime().EnsureIsCompiled(true);
	// The tracker is already invalidated when the compile call returns, before the queued tasks
	// are flushed.
	EXPECT_TRUE(Runtime->DependencyTracker->IsInvalidated());
	// The update it asks for is a game-thread task.
	FVoxelTaskContext::FlushGameThreadTasks();
}
