#pragma once

// A query-test world with a stamp actor whose stamp component has a voxel spline attached, spline
// graphs of one output node, and the runtimes of spline stamps on that component.

#include "CoreMinimal.h"
#include "Query/QueryTestFixture.h"
#include "Stamps/Splines/VoxelHeightSplineStamp.h"
#include "Stamps/Splines/VoxelVolumeSplineStamp.h"
#include "Stamps/Splines/VoxelSplineComponent.h"
#include "Stamps/Splines/VoxelSplineMetadata.h"
#include "Stamps/Splines/VoxelSplineStampOutputNodes.h"
#include "Stamps/VoxelStampActor.h"
#include "Stamps/VoxelStampComponent.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Stamps/Splines/VoxelSplineStampFunctionLibrary.h"
#include "Stamps/GraphStampTestUtilities.h"

namespace SplineStampTest
{
	inline UVoxelHeightSplineGraph& MakeHeightGraph(TFunctionRef<void(FVoxelSerializedGraphBuilder&)> Edit)
	{
		return GraphStampTest::MakeGraph<UVoxelHeightSplineGraph, FVoxelOutputNode_OutputHeightSpline>(Edit);
	}
	inline UVoxelVolumeSplineGraph& MakeVolumeGraph(TFunctionRef<void(FVoxelSerializedGraphBuilder&)> Edit)
	{
		return GraphStampTest::MakeGraph<UVoxelVolumeSplineGraph, FVoxelOutputNode_OutputVolumeSpline>(Edit);
	}

	// "Height" Height, "HeightRange" Range and "MaxWidth" Width as pin defaults.
	inline UVoxelHeightSplineGraph& MakeFlatHeightGraph(const float Height, const FVoxelFloatRange Range, const float Width, TFunctionRef<void(FVoxelSerializedGraphBuilder&)> Edit = [](FVoxelSerializedGraphBuilder&) {})
	{
		return MakeHeightGraph([&](FVoxelSerializedGraphBuilder& Builder)
		{
			GraphStampTest::SetDefault(Builder, TEXT("Height"), Height);
			GraphStampTest::SetDefault(Builder, TEXT("HeightRange"), Range);
			GraphStampTest::SetDefault(Builder, TEXT("MaxWidth"), Width);
			Edit(Builder);
		});
	}

	// A node calling the spline library's Function, its pins as the function declares them.
	inline FVoxelSerializedNode& AddSplineFunctionNode(FVoxelSerializedGraphBuilder& Builder, const FName Name, const TCHAR* Function)
	{
		UFunction* Found = UVoxelSplineStampFunctionLibrary::StaticClass()->FindFunctionByName(FName(Function));
		check(Found);
		FVoxelSerializedNode& Node = Builder.Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode.InitializeAs(FVoxelNode_UFunction::StaticStruct(), &*FVoxelNode_UFunction::Make(Found));
		Node.StructName = FName(FVoxelNode_UFunction::StaticStruct()->GetName());
		Node.EdGraphNodeName = Node.EdGraphNodeTitle = Name;
		FVoxelSerializedGraphBuilder::StorePins(Node);
		return Node;
	}

	// A float parameter's per-point values, as the spline's metadata stores them.
	inline FVoxelSplineMetadataValues MakeFloatValues(const TArray<float>& Values)
	{
		FVoxelSplineMetadataValues Entry;
		Entry.Parameter.Name = TEXT("Width");
		Entry.Parameter.Type = FVoxelPinType::Make<float>();
		Entry.DefaultValue = FVoxelPinValue::Make(0.f);
		for (const float Value : Values)
		{
			Entry.Values.Add(FVoxelInstancedStruct::Make(FVoxelPinValue::Make(Value)));
		}
		return Entry;
	}
}

class FSplineStampTest : public FQueryTest
{
protected:
	AVoxelStampActor* Actor = nullptr;
	UVoxelStampComponent* Component = nullptr;
	UVoxelSplineComponent* Spline = nullptr;

	void SetUp() override
	{
		FQueryTest::SetUp();
		Actor = World->SpawnActor<AVoxelStampActor>();
		ASSERT_TRUE(Actor);
		Component = Actor->GetStampComponent();
		Spline = NewObject<UVoxelSplineComponent>(Actor);
		Spline->AttachToComponent(Component, FAttachmentTransformRules::KeepRelativeTransform);
		Spline->RegisterComponent();
	}

	// Points in the spline's space, automatic curve points.
	void SetPoints(const TArray<FVector>& Points, const bool bClosedLoop = false) const
	{
		Spline->ClearSplinePoints(false);
		for (const FVector& Point : Points)
		{
			Spline->AddSplinePoint(Point, ESplineCoordinateSpace::Local, false);
		}
		Spline->SetClosedLoop(bClosedLoop, false);
		Spline->UpdateSpline();
	}

	// A runtime on the stamp component (not registered); it may have failed.
	template <typename RuntimeType, typename StampType>
	TSharedRef<RuntimeType> MakeSplineRuntime(const StampType& Stamp) const
	{
		const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, FVoxelObjectPtr(World), FVoxelObjectPtr(Component), FVector::ZeroVector);
		check(Runtime);
		return StaticCastSharedRef<RuntimeType>(Runtime.ToSharedRef());
	}
	TSharedRef<FVoxelHeightSplineStampRuntime> MakeHeightRuntime(const FVoxelHeightSplineStamp& Stamp) const
	{
		return MakeSplineRuntime<FVoxelHeightSplineStampRuntime>(Stamp);
	}
	TSharedRef<FVoxelVolumeSplineStampRuntime> MakeVolumeRuntime(const FVoxelVolumeSplineStamp& Stamp) const
	{
		return MakeSplineRuntime<FVoxelVolumeSplineStampRuntime>(Stamp);
	}
};
