// A stamp of every kind whose runtime fails to initialize (left without its graph, shape, mesh,
// heightmap or sculpt actor), placed on a stamp actor: every function that takes the stamp treats
// the failed runtime as none, and none of them reads what the runtime never got.

#include "StampComponentTestUtilities.h"

#include "PinValues/VoxelPinValue.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Stamps/Graphs/VoxelGraphStampWrappers.h"
#include "Stamps/Graphs/VoxelHeightGraphStamp.h"
#include "Stamps/Splines/VoxelHeightSplineStamp.h"
#include "Stamps/Heightmaps/VoxelHeightmapStamp.h"
#include "Stamps/Meshes/VoxelMeshStamp.h"
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Stamps/VoxelStampPreviewComponents.h"
#include "Stamps/VoxelStamp_K2.h"
#include "Stamps/Graphs/VoxelVolumeGraphStamp.h"
#include "Stamps/Splines/VoxelVolumeSplineStamp.h"

namespace
{
	struct FFailingStamp
	{
		const char* Name;
		TFunction<FVoxelStampRef()> Make;
	};

	template <typename StampType>
	FFailingStamp Failing(const char* Name)
	{
		return {Name, [] { return FVoxelStampRef(StampType()); }};
	}

	// The stamp of a default-constructed stamp of each kind: each lacks what its runtime needs.
	TArray<FFailingStamp> FailingStamps()
	{
		return {
			Failing<FVoxelHeightGraphStamp>("height graph stamp without graph"),
			Failing<FVoxelVolumeGraphStamp>("volume graph stamp without graph"),
			Failing<FVoxelHeightSplineStamp>("height spline stamp without graph"),
			Failing<FVoxelVolumeSplineStamp>("volume spline stamp without graph"),
			Failing<FVoxelHeightmapStamp>("heightmap stamp without heightmap"),
			Failing<FVoxelMeshStamp>("mesh stamp without mesh"),
			Failing<FVoxelShapeStamp>("shape stamp without shape"),
			Failing<FVoxelHeightSculptStamp>("height sculpt stamp without sculpt actor"),
			Failing<FVoxelVolumeSculptStamp>("volume sculpt stamp without sculpt actor"),
		};
	}

	FVoxelObjectPtr GetLayer(const FVoxelStamp& Stamp)
	{
		if (const FVoxelHeightStamp* Height = Stamp.As<FVoxelHeightStamp>())
		{
			return FVoxelObjectPtr(Height->Layer.Get());
		}
		const FVoxelVolumeStamp* Volume = Stamp.As<FVoxelVolumeStamp>();
		return Volume ? FVoxelObjectPtr(Volume->Layer.Get()) : FVoxelObjectPtr();
	}

	// The graph pin value operations that take a stamp: a wrapper without runtime for a failed one.
	bool WrapperHasRuntime(const FVoxelStampRef& Ref)
	{
		if (Ref.GetStamp()->IsA<FVoxelHeightStamp>())
		{
			FVoxelHeightInstancedStampRef Typed;
			Typed.Holder = Ref.Holder;
			const FVoxelRuntimePinValue Value = FVoxelPinValueOps_FVoxelHeightGraphStampWrapper().MakeRuntimeValue(FVoxelPinValue::Make(Typed), {});
			return Value.Get<FVoxelHeightGraphStampWrapper>().Runtime.IsValid();
		}
		FVoxelVolumeInstancedStampRef Typed;
		Typed.Holder = Ref.Holder;
		const FVoxelRuntimePinValue Value = FVoxelPinValueOps_FVoxelVolumeGraphStampWrapper().MakeRuntimeValue(FVoxelPinValue::Make(Typed), {});
		return Value.Get<FVoxelVolumeGraphStampWrapper>().Runtime.IsValid();
	}
}

TEST_F(FStampComponentTest, AFailedRuntimeOfEveryStampKindCountsAsNone)
{
	UVoxelStampDummyPreviewComponent* Preview = NewObject<UVoxelStampDummyPreviewComponent>(Actor);
	ASSERT_TRUE(Preview->AttachToComponent(Component, FAttachmentTransformRules::KeepRelativeTransform));
	Component->SetWorldLocation(FVector(0, 0, 1000));

	for (const FFailingStamp& Case : FailingStamps())
	{
		FStampMessageLog Log;
		const FVoxelStampRef Ref = Actor->SetStamp(Case.Make());
		Flush();
		ASSERT_TRUE(Ref.IsRegistered()) << Case.Name;

		// The manager keeps the failed runtime, flagged, and files it in no layer's list.
		const TSharedPtr<const FVoxelStampRuntime> Runtime = FVoxelStampRef::GetRuntime(Ref);
		ASSERT_TRUE(Runtime) << Case.Name;
		EXPECT_TRUE(Runtime->bFailed) << Case.Name;
		EXPECT_EQ(Manager().FindOrAddLayerList(GetLayer(*Ref.GetStamp()))->Num(), 0) << Case.Name;
		EXPECT_EQ(Ref.GetStamp()->GetOwner().Resolve(), Component) << Case.Name << ": it still knows its owner";

		for (const bool bWorldSpace : {false, true})
		{
			FBox Bounds(FVector(1), FVector(2));
			EXPECT_FALSE(Component->GetStampBounds(bWorldSpace, Bounds)) << Case.Name;
			EXPECT_FALSE(Bounds.IsValid) << Case.Name;
		}
		const FBox PreviewBox = Preview->CalcBounds(Component->GetComponentTransform()).GetBox();
		EXPECT_EQ(PreviewBox.Min, FVector(0, 0, 1000)) << Case.Name << ": a zero-size preview at the component";
		EXPECT_EQ(PreviewBox.Max, FVector(0, 0, 1000)) << Case.Name;
		EXPECT_FALSE(WrapperHasRuntime(Ref)) << Case.Name;

		// Edits and moves keep the registration; the next runtime fails the same way.
		FVoxelStampRef Edited;
		UVoxelStamp_K2::SetPriority(Ref, Edited, 7);
		Component->SetWorldLocation(FVector(0, 0, 2000));
		Component->UpdateStamp();
		const TSharedPtr<const FVoxelStampRuntime> Next = FVoxelStampRef::GetRuntime(Ref);
		ASSERT_TRUE(Next) << Case.Name;
		EXPECT_NE(Next, Runtime) << Case.Name;
		EXPECT_TRUE(Next->bFailed) << Case.Name;
		EXPECT_EQ(Next->GetStamp().Priority, 7) << Case.Name;
		FBox Bounds;
		EXPECT_FALSE(Component->GetStampBounds(true, Bounds)) << Case.Name;
		Component->SetWorldLocation(FVector(0, 0, 1000));
		EXPECT_TRUE(Log.Messages.IsEmpty()) << Case.Name << ": " << TCHAR_TO_UTF8(*FString::Join(Log.Messages, TEXT("; ")));
	}
}
