#include "Debug/VoxelDebugActorState.h"

#include "Dependencies/VoxelDependencyTracker.h"
#include "Layers/FieldStampTestUtilities.h"
#include "Layers/VoxelLayers.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "TestGameThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VoxelDebugActorState, DistanceColours)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Inf = std::numeric_limits<float>::infinity();
	struct FCase
	{
		float Distance;
		double Scale;
		uint32 Expected;
	};
	// Scale 1: h is the distance over 100.
	for (const FCase& Case : {
			 FCase{NaN, 1.0, 0xFFA907E4},
			 FCase{0.f, 1.0, 0xFFFFFFFF},
			 FCase{-0.f, 1.0, 0xFFFFFFFF},
			 // Outside: the base 0.9, 0.6, 0.3 shaded by the bands.
			 FCase{250.f, 1.0, 0xFFA56E37},
			 // Inside: the base 1.1, 1.4, 1.7, green and blue clamped.
			 FCase{-250.f, 1.0, 0xFFC9FFFF},
			 // Within a hundredth of the surface the colour fades towards white.
			 FCase{0.3f, 1.0, 0xFFC8C8C8},
			 // No finite height: a zero scale, or an infinite distance.
			 FCase{10.f, 0.0, 0xFFA907E4},
			 FCase{0.f, 0.0, 0xFFA907E4},
			 FCase{Inf, 1.0, 0xFFA907E4},
		 })
	{
		EXPECT_EQ(FVoxelDebugActorState::GetDistanceColor(Case.Distance, Case.Scale).ToPackedARGB(), Case.Expected)
			<< Case.Distance << " " << Case.Scale << ": " << std::hex << FVoxelDebugActorState::GetDistanceColor(Case.Distance, Case.Scale).ToPackedARGB();
	}
}

TEST(VoxelDebugActorState, OutsideAndInsideDifferAndTheBandsRepeat)
{
	// Outside is orange (red above green above blue), inside pale.
	const FColor Outside = FVoxelDebugActorState::GetDistanceColor(3000.f, 1.0);
	EXPECT_GT(Outside.R, Outside.G);
	EXPECT_GT(Outside.G, Outside.B);
	const FColor Inside = FVoxelDebugActorState::GetDistanceColor(-3000.f, 1.0);
	EXPECT_GE(Inside.B, Inside.R);
	// A band is 2 pi / 150 of h: one band further out, far from the surface, nearly the same colour.
	const float Band = float(2.0 * PI / 150.0 * 100.0);
	const FColor Next = FVoxelDebugActorState::GetDistanceColor(3000.f + Band, 1.0);
	EXPECT_NEAR(Outside.R, Next.R, 1);
	EXPECT_NEAR(Outside.G, Next.G, 1);
	// Scale divides the distance: twice the scale at twice the distance is the same colour.
	EXPECT_EQ(FVoxelDebugActorState::GetDistanceColor(40.f, 1.0), FVoxelDebugActorState::GetDistanceColor(80.f, 2.0));
}

namespace
{
	class VoxelDebugActorStateComputeTest : public FLayerTest
	{
	protected:
		UVoxelVolumeLayer* Layer = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		FVoxelStampId StampId;

		void SetUp() override
		{
			FLayerTest::SetUp();
			Layer = New<UVoxelVolumeLayer>();
			Stack = NewStack({}, {Layer});
			// Terrain below z = 0.
			StampId = FVoxelStampManager::Get(*World).Register(FFieldVolumeStampRuntime::Make(Layer, [](const FVector& P) { return float(P.Z); }));
		}

		TSharedRef<FVoxelDebugActorState> Compute(const FMatrix& LocalToWorld, UVoxelLayer* SampledLayer)
		{
			const TSharedRef<FVoxelDebugActorState> State = MakeShared<FVoxelDebugActorState>();
			State->Layers = FVoxelLayers::Get(World);
			FVoxelStampTreeTaskQueue::Drain();
			State->SurfaceTypes = FVoxelSurfaceTypeTable::Get();
			State->LocalToWorld = LocalToWorld;
			State->Layer = FVoxelWeakStackLayer::Make(Stack, SampledLayer);
			State->Compute();
			return State;
		}
	};
}

TEST_F(VoxelDebugActorStateComputeTest, RowsHoldTheSixFacesSideBySide)
{
	// Twice the grid: distances of 2 z, over a scale of 2.
	const TSharedRef<FVoxelDebugActorState> State = Compute(FScaleMatrix(2.0), Layer);
	ASSERT_EQ(State->Colors.Num(), 768 * 128);
	const auto At = [&](const int32 Face, const int32 Row, const int32 Column)
	{
		return State->Colors[Column + 128 * Face + 768 * Row];
	};
	const auto Expected = [](const double GridZ)
	{
		return FVoxelDebugActorState::GetDistanceColor(float(2.0 * GridZ), 2.0);
	};
	for (const int32 Row : {0, 1, 64, 127})
	{
		for (const int32 Column : {0, 5, 127})
		{
			// Faces 0 to 3 stand on their side: the row is the height.
			for (const int32 Face : {0, 1, 2, 3})
			{
				EXPECT_EQ(At(Face, Row, Column), Expected(Row)) << Face << " " << Row << " " << Column;
			}
			EXPECT_EQ(At(4, Row, Column), Expected(0.0));
			EXPECT_EQ(At(5, Row, Column), Expected(127.0));
		}
	}
	EXPECT_EQ(At(4, 3, 3).ToPackedARGB(), 0xFFFFFFFF);
	EXPECT_TRUE(State->DependencyTracker && !State->DependencyTracker->IsInvalidated());
}

TEST_F(VoxelDebugActorStateComputeTest, ALayerWithoutValuesIsUniformPurple)
{
	const TSharedRef<FVoxelDebugActorState> State = Compute(FMatrix::Identity, New<UVoxelVolumeLayer>());
	ASSERT_EQ(State->Colors.Num(), 768 * 128);
	for (const FColor Color : State->Colors)
	{
		ASSERT_EQ(Color.ToPackedARGB(), 0xFFA907E4);
	}
}

TEST_F(VoxelDebugActorStateComputeTest, AChangedStampInvalidatesThePicture)
{
	const TSharedRef<FVoxelDebugActorState> State = Compute(FMatrix::Identity, Layer);
	ASSERT_FALSE(State->DependencyTracker->IsInvalidated());
	FVoxelStampManager::Get(*World).Update(StampId, FFieldVolumeStampRuntime::Make(Layer, [](const FVector& P) { return float(P.Z - 10.0); }));
	(void)FVoxelLayers::Get(World);
	FVoxelStampTreeTaskQueue::Drain();
	EXPECT_TRUE(FTestGameThread::PumpUntil([&] { return State->DependencyTracker->IsInvalidated(); }));
}
