// The LOD volume's debug outline: what its proxy draws per view, where (rounded as the render
// invokers round), in which colour and depth group, and when it is relevant at all.

#include "Invokers/VoxelLODVolumeComponent.h"
#include "Invokers/VoxelLODVolumeSceneProxy.h"

#include "SceneManagement.h"
#include "SceneView.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
	// CreateSceneProxy returns a raw pointer and no scene takes it over here, so the caller owns
	// the proxy. Set the volume's properties first, since the proxy is built from them.
	std::unique_ptr<FPrimitiveSceneProxy> MakeProxy(UVoxelLODVolumeComponent& Volume)
	{
		return std::unique_ptr<FPrimitiveSceneProxy>(Volume.CreateSceneProxy());
	}

	// Every line of a view, as its two end points relative to Center.
	double MaxDistanceError(const FPrimitiveDrawInterface& PDI, const FVector& Center, const double Radius)
	{
		// Stays 0 when there are no lines, so a caller has to check the line count as well.
		double Worst = 0.0;
		for (const FPrimitiveDrawInterface::FLine& Line : PDI.Lines)
		{
			Worst = FMath::Max(Worst, FMath::Abs(FVector::Distance(Line.Start, Center) - Radius));
			Worst = FMath::Max(Worst, FMath::Abs(FVector::Distance(Line.End, Center) - Radius));
		}
		return Worst;
	}
}

// Compares the drawn lines with a centre and yaw worked out by hand, so the outline cannot drift
// from the rounding unnoticed.
TEST(VoxelLODVolumeSceneProxy, TheOutlineLiesWhereTheInvokersRoundTheVolumeTo)
{
	const struct
	{
		const char* Name;
		EVoxelLODInvokerType Type;
		FVector Location;
		double Yaw;
		// 0 turns rounding off and leaves the location as it is.
		float PositionPrecision;
		FVector ExpectedCenter;
		double ExpectedYaw;
	} Cases[] = {
		{"sphere rounded to 100", EVoxelLODInvokerType::Sphere, FVector(149.0, -151.0, 50.0), 0.0, 100.f, FVector(100.0, -200.0, 100.0), 0.0},
		{"sphere without rounding", EVoxelLODInvokerType::Sphere, FVector(149.0, -151.0, 50.0), 0.0, 0.f, FVector(149.0, -151.0, 50.0), 0.0},
		{"box rounded in place and angle", EVoxelLODInvokerType::Box, FVector(149.0, 0.0, 0.0), 30.4, 100.f, FVector(100.0, 0.0, 0.0), 30.0},
	};
	// With precision 100, 149 becomes 1.49 and rounds to 100, -151 becomes -1.51 and rounds to
	// -200, and the tie at 50 goes up to 100. The box's yaw of 30.4 becomes 30 because
	// RotationPrecision keeps its default of 1 degree.
	for (const auto& Case : Cases)
	{
		UVoxelLODVolumeComponent* Volume = NewObject<UVoxelLODVolumeComponent>();
		Volume->Type = Case.Type;
		Volume->SphereRadius = 500.f;
		Volume->BoxExtent = FVector(300.0, 200.0, 100.0);
		Volume->LineThickness = 2.f;
		Volume->PositionPrecision = Case.PositionPrecision;
		Volume->SetWorldTransform(FTransform(FRotator(0.0, Case.Yaw, 0.0), Case.Location));
		const std::unique_ptr<FPrimitiveSceneProxy> Proxy = MakeProxy(*Volume);

		FSceneView View;
		const TArray<const FSceneView*> Views = {&View};
		FSceneViewFamily Family;
		FMeshElementCollector Collector;
		// The visibility map has one bit per view, so 1 selects view 0.
		Proxy->GetDynamicMeshElements(Views, Family, 1, Collector);
		ASSERT_EQ(Collector.GetNumPDIs(), 1) << Case.Name;
		const FPrimitiveDrawInterface& PDI = *Collector.GetPDI(0);
		for (const FPrimitiveDrawInterface::FLine& Line : PDI.Lines)
		{
			// Neither selected nor hovered, so the shape colour arrives without a tint.
			EXPECT_EQ(Line.Color, FLinearColor(Volume->ShapeColor)) << Case.Name;
			EXPECT_EQ(Line.DepthPriorityGroup, SDPG_World) << Case.Name;
			EXPECT_EQ(Line.Thickness, 2.f) << Case.Name;
		}
		if (Case.Type == EVoxelLODInvokerType::Sphere)
		{
			// Three circles of sixteen sides, every point on the sphere.
			EXPECT_EQ(PDI.Lines.Num(), 3 * FVoxelLODVolumeSceneProxy::NumSphereSides) << Case.Name;
			// A sphere drawn around the unrounded location would miss by tens of units, far beyond
			// this tolerance.
			EXPECT_LT(MaxDistanceError(PDI, Case.ExpectedCenter, 500.0), 1e-6) << Case.Name;
			continue;
		}
		// Twelve edges whose end points are the corners of the rounded, rotated box.
		ASSERT_EQ(PDI.Lines.Num(), 12) << Case.Name;
		// The inverse of the expected transform takes every corner back to (±300, ±200, ±100). A
		// wrong yaw would mix X and Y and break the first two values.
		const FTransform Rounded(FRotator(0.0, Case.ExpectedYaw, 0.0), Case.ExpectedCenter);
		for (const FPrimitiveDrawInterface::FLine& Line : PDI.Lines)
		{
			for (const FVector& Point : {Line.Start, Line.End})
			{
				const FVector Local = Rounded.InverseTransformPosition(Point);
				EXPECT_NEAR(FMath::Abs(Local.X), 300.0, 1e-6) << Case.Name;
				EXPECT_NEAR(FMath::Abs(Local.Y), 200.0, 1e-6) << Case.Name;
				EXPECT_NEAR(FMath::Abs(Local.Z), 100.0, 1e-6) << Case.Name;
			}
			// One edge runs along one axis: its end points differ in one local coordinate.
			const FVector Delta = Rounded.InverseTransformPosition(Line.End) - Rounded.InverseTransformPosition(Line.Start);
			// Each comparison adds 0 or 1. The edges are 600, 400 or 200 units long, so a
			// threshold of 1 ignores rounding noise, while a diagonal would count two or three
			// axes.
			const int32 NumAxes = (FMath::Abs(Delta.X) > 1.0) + (FMath::Abs(Delta.Y) > 1.0) + (FMath::Abs(Delta.Z) > 1.0);
			EXPECT_EQ(NumAxes, 1) << Case.Name;
		}
	}
}

// Hovering is enough to make a volume relevant that is drawn only if selected, but only selection
// moves its lines to the foreground group.
TEST(VoxelLODVolumeSceneProxy, SelectionDecidesRelevanceColourAndDepthGroup)
{
	const struct
	{
		const char* Name;
		bool bDrawOnlyIfSelected;
		bool bSelected;
		bool bHovered;
		bool bExpectedRelevant;
		bool bExpectedForeground;
	} Cases[] = {
		{"always drawn", false, false, false, true, false},
		{"always drawn, selected", false, true, false, true, true},
		{"only if selected, unselected", true, false, false, false, false},
		{"only if selected, hovered", true, false, true, true, false},
		{"only if selected, selected", true, true, false, true, true},
	};
	for (const auto& Case : Cases)
	{
		UVoxelLODVolumeComponent* Volume = NewObject<UVoxelLODVolumeComponent>();
		Volume->bDrawOnlyIfSelected = Case.bDrawOnlyIfSelected;
		const std::unique_ptr<FPrimitiveSceneProxy> Proxy = MakeProxy(*Volume);
		// The render-thread setters are called directly, as no scene passes the component's
		// selection on to this proxy.
		Proxy->SetSelection_RenderThread(Case.bSelected);
		Proxy->SetHovered_RenderThread(Case.bHovered);

		FSceneView View;
		const FPrimitiveViewRelevance Relevance = Proxy->GetViewRelevance(&View);
		EXPECT_EQ(Relevance.bDrawRelevance, Case.bExpectedRelevant) << Case.Name;
		// Dynamic relevance is what makes the renderer ask for GetDynamicMeshElements each frame.
		// It holds even for the irrelevant case, where bDrawRelevance alone turns drawing off.
		EXPECT_TRUE(Relevance.bDynamicRelevance) << Case.Name;
		EXPECT_TRUE(Relevance.bEditorPrimitiveRelevance) << Case.Name;
		EXPECT_FALSE(Relevance.bStaticRelevance) << Case.Name;

		const TArray<const FSceneView*> Views = {&View};
		FSceneViewFamily Family;
		FMeshElementCollector Collector;
		// Called whatever the relevance says, so the unselected, irrelevant case still yields
		// lines whose colour and group can be checked.
		Proxy->GetDynamicMeshElements(Views, Family, 1, Collector);
		const FPrimitiveDrawInterface& PDI = *Collector.GetPDI(0);
		ASSERT_GT(PDI.Lines.Num(), 0) << Case.Name;
		EXPECT_EQ(PDI.Lines[0].DepthPriorityGroup, Case.bExpectedForeground ? SDPG_Foreground : SDPG_World) << Case.Name;
		EXPECT_EQ(PDI.Lines[0].Color, GetSelectionColor(FLinearColor(Volume->ShapeColor), Case.bSelected, Case.bHovered)) << Case.Name;
		// Backs up the comparison above, which would also pass if GetSelectionColor returned its
		// input: the plain shape colour must appear exactly when the volume is neither selected
		// nor hovered.
		EXPECT_EQ(PDI.Lines[0].Color == FLinearColor(Volume->ShapeColor), !Case.bSelected && !Case.bHovered) << Case.Name;
	}
}

TEST(VoxelLODVolumeSceneProxy, OnlyTheVisibleViewsGetLines)
{
	UVoxelLODVolumeComponent* Volume = NewObject<UVoxelLODVolumeComponent>();
	// A box has a fixed twelve edges, which gives each view a simple count to check.
	Volume->Type = EVoxelLODInvokerType::Box;
	const std::unique_ptr<FPrimitiveSceneProxy> Proxy = MakeProxy(*Volume);
	FSceneView Views[3];
	const TArray<const FSceneView*> ViewList = {&Views[0], &Views[1], &Views[2]};
	FSceneViewFamily Family;
	FMeshElementCollector Collector;
	// Bits 0 and 2 are set, so the first and third views get the box and the second stays empty. A
	// proxy that ignored the map would draw twelve lines there too.
	Proxy->GetDynamicMeshElements(ViewList, Family, 0b101, Collector);
	EXPECT_EQ(Collector.GetPDI(0)->Lines.Num(), 12);
	EXPECT_EQ(Collector.GetPDI(1)->Lines.Num(), 0);
	EXPECT_EQ(Collector.GetPDI(2)->Lines.Num(), 12);
}
