/*
 * Tests two spline functions: one lays a mesh component along each stretch between neighbouring
 * spline points, the other scatters random points inside a closed loop. The fixture supplies an
 * actor with an empty registered spline, and the tests add points before they call the library.
 * Meshes aren't returned by the call, so the tests collect them from the actor's component list
 * and read flow direction and freeze state from each one's dynamic material. Repeated calls on one
 * actor replace the earlier meshes, so the number found always reflects the latest call that had
 * its arguments.
 */
#include "FunctionLibrary/KavriFunctionLib.h"

#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class FKavriWaterSplineTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			World->BeginPlay();
			Actor = World->SpawnActor<AActor>();
			Spline = NewObject<USplineComponent>(Actor);
			Spline->RegisterComponent();
			Mesh = NewObject<UStaticMesh>();
			Material = UMaterial::GetDefaultMaterial(MD_Surface);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			CollectGarbage();
		}

		// Reads the actor's current components, so a mesh drops out once it has been destroyed.
		// The array holds plain pointers and isn't updated by later calls.
		TArray<USplineMeshComponent*> SplineMeshes() const
		{
			TArray<USplineMeshComponent*> Found;
			for (UActorComponent* Component : Actor->GetComponents())
			{
				if (USplineMeshComponent* Segment = Cast<USplineMeshComponent>(Component))
				{
					Found.Add(Segment);
				}
			}
			return Found;
		}

		// Returns null when slot 0 holds a material that isn't a dynamic instance.
		static UMaterialInstanceDynamic* InstanceOf(const USplineMeshComponent* Segment)
		{
			return Cast<UMaterialInstanceDynamic>(Segment->GetMaterial(0));
		}

		UWorld* World = nullptr;
		AActor* Actor = nullptr;
		USplineComponent* Spline = nullptr;
		UStaticMesh* Mesh = nullptr;
		UMaterialInterface* Material = nullptr;
	};

	TEST_F(FKavriWaterSplineTest, RepeatedCallsKeepOneMeshPerSegment)
	{
		Spline->AddSplinePoint(FVector(0, 0, 0), ESplineCoordinateSpace::Local);
		Spline->AddSplinePoint(FVector(100, 0, 0), ESplineCoordinateSpace::Local);
		// Y and Z differ within a point and between the points, so a swapped axis or a swapped end
		// gives a wrong number: Y supplies 2 and 4 for the mesh scale, Z supplies 3 and 5 for the
		// material.
		Spline->SetScaleAtSplinePoint(0, FVector(1, 2, 3));
		Spline->SetScaleAtSplinePoint(1, FVector(1, 4, 5));
		UKavriFunctionLib::AddWaterSplineMeshes(Actor, Spline, Mesh, Material, true);
		// Taken before the second call, so the old component can still be examined. It is
		// destroyed by then, but its memory stays valid until garbage is collected in TearDown.
		const TArray<USplineMeshComponent*> First = SplineMeshes();
		UKavriFunctionLib::AddWaterSplineMeshes(Actor, Spline, Mesh, Material, true);
		const TArray<USplineMeshComponent*> Segments = SplineMeshes();
		ASSERT_EQ(First.Num(), 1);
		ASSERT_EQ(Segments.Num(), 1);
		EXPECT_TRUE(First[0]->IsBeingDestroyed());

		const USplineMeshComponent* Segment = Segments[0];
		EXPECT_TRUE(Segment->IsRegistered());
		EXPECT_EQ(Segment->GetAttachParent(), Spline);
		// The mesh must also be listed among the instance components, a separate list that has to
		// be kept in step with the owned components.
		EXPECT_TRUE(Actor->GetInstanceComponents().Contains(Segment));
		EXPECT_EQ(Segment->GetStaticMesh(), Mesh);
		EXPECT_EQ(Segment->SplineParams.StartPos, FVector(0, 0, 0));
		EXPECT_EQ(Segment->SplineParams.EndPos, FVector(100, 0, 0));
		EXPECT_EQ(Segment->SplineParams.StartTangent, FVector(100, 0, 0)) << "a free end's tangent is the difference to its neighbour";
		EXPECT_EQ(Segment->SplineParams.StartScale, FVector2D(2, 2)) << "both axes from the point's scale Y";
		EXPECT_EQ(Segment->SplineParams.EndScale, FVector2D(4, 4));

		const UMaterialInstanceDynamic* Instance = InstanceOf(Segment);
		ASSERT_NE(Instance, nullptr);
		EXPECT_EQ(Instance->GetParent(), Material);
		EXPECT_EQ(Instance->GetOuter(), Actor);
		// The parameters are checked for existence first, because a lookup of one that was never
		// set would just give a default value.
		ASSERT_TRUE(Instance->HasVectorParameter(TEXT("StartVel")));
		ASSERT_TRUE(Instance->HasVectorParameter(TEXT("EndVel")));
		ASSERT_TRUE(Instance->HasScalarParameter(TEXT("Freeze")));
		EXPECT_EQ(Instance->K2_GetVectorParameterValue(TEXT("StartVel")), FLinearColor(1, 0, 0, 3)) << "unit direction, scale Z in alpha";
		EXPECT_EQ(Instance->K2_GetVectorParameterValue(TEXT("EndVel")), FLinearColor(1, 0, 0, 5));
		EXPECT_EQ(Instance->K2_GetScalarParameterValue(TEXT("Freeze")), 1.0f);
	}

	TEST_F(FKavriWaterSplineTest, SegmentsFollowThePointsInOrder)
	{
		Spline->AddSplinePoint(FVector(0, 0, 0), ESplineCoordinateSpace::Local);
		Spline->AddSplinePoint(FVector(100, 0, 0), ESplineCoordinateSpace::Local);
		Spline->AddSplinePoint(FVector(100, 100, 0), ESplineCoordinateSpace::Local);
		// Replaces the automatic tangent at the last point with zero, the case where normalising
		// would divide by zero.
		Spline->SetTangentAtSplinePoint(2, FVector::ZeroVector, ESplineCoordinateSpace::Local);
		UKavriFunctionLib::AddWaterSplineMeshes(Actor, Spline, Mesh, Material, false);
		const TArray<USplineMeshComponent*> Segments = SplineMeshes();
		ASSERT_EQ(Segments.Num(), 2);
		EXPECT_EQ(Segments[1]->SplineParams.StartPos, FVector(100, 0, 0));
		EXPECT_EQ(Segments[1]->SplineParams.EndPos, FVector(100, 100, 0));
		const UMaterialInstanceDynamic* Last = InstanceOf(Segments[1]);
		// The middle point's tangent runs along the line between its neighbours, from (0, 0, 0) to
		// (100, 100, 0), so its unit direction is 0.7071 on both axes. Alpha is 1 because the
		// scale was left at its default.
		EXPECT_TRUE(Last->K2_GetVectorParameterValue(TEXT("StartVel")).Equals(FLinearColor(0.70710678f, 0.70710678f, 0, 1)));
		EXPECT_EQ(Last->K2_GetVectorParameterValue(TEXT("EndVel")), FLinearColor(0, 0, 0, 1)) << "a zero tangent has no direction";
		EXPECT_EQ(Last->K2_GetScalarParameterValue(TEXT("Freeze")), 0.0f);
	}

	TEST_F(FKavriWaterSplineTest, ShortSplineOnlyClearsAndMissingArgumentsDoNothing)
	{
		Spline->AddSplinePoint(FVector(0, 0, 0), ESplineCoordinateSpace::Local);
		Spline->AddSplinePoint(FVector(100, 0, 0), ESplineCoordinateSpace::Local);
		UKavriFunctionLib::AddWaterSplineMeshes(Actor, Spline, Mesh, Material, true);
		UKavriFunctionLib::AddWaterSplineMeshes(nullptr, Spline, Mesh, Material, true);
		UKavriFunctionLib::AddWaterSplineMeshes(Actor, nullptr, Mesh, Material, true);
		UKavriFunctionLib::AddWaterSplineMeshes(Actor, Spline, nullptr, Material, true);
		UKavriFunctionLib::AddWaterSplineMeshes(Actor, Spline, Mesh, nullptr, true);
		// The mesh from the first call is still there, so the arguments are checked before old
		// meshes are cleared.
		EXPECT_EQ(SplineMeshes().Num(), 1);

		// One point makes no segment. The call is valid all the same, so it removes the old mesh
		// and adds none.
		Spline->ClearSplinePoints();
		Spline->AddSplinePoint(FVector(0, 0, 0), ESplineCoordinateSpace::Local);
		UKavriFunctionLib::AddWaterSplineMeshes(Actor, Spline, Mesh, Material, true);
		EXPECT_EQ(SplineMeshes().Num(), 0);
		EXPECT_TRUE(Actor->GetInstanceComponents().IsEmpty());
	}

	TEST_F(FKavriWaterSplineTest, RandomPointsLieInsideTheLoopAtTheFirstHeight)
	{
		// A right triangle that covers half its bounds, placed in the world by the component.
		Spline->SetWorldLocation(FVector(1000, 0, 0));
		// The three heights differ, so the check for 50 shows that the first point's height is
		// used, not an average or the height of the nearest edge.
		Spline->AddSplinePoint(FVector(0, 0, 50), ESplineCoordinateSpace::Local);
		Spline->AddSplinePoint(FVector(100, 0, 60), ESplineCoordinateSpace::Local);
		Spline->AddSplinePoint(FVector(0, 100, 70), ESplineCoordinateSpace::Local);
		// A fixed seed makes draws from the C library's generator repeat from run to run.
		std::srand(7);
		const TArray<FVector> Points = UKavriFunctionLib::GetRandomPointsInSplineLoopXY(Spline, 50);
		// Ten tries for each of 50 points make 500, of which about 250 should land inside, far
		// more than the 50 needed.
		EXPECT_EQ(Points.Num(), 50) << "half the tries land inside, ten tries per point are plenty";
		for (const FVector& Point : Points)
		{
			EXPECT_GE(Point.X, 1000.0);
			EXPECT_GE(Point.Y, 0.0);
			// The slanted side is x + y = 100 in the spline's own space, so the component's offset
			// of 1000 is taken off first. The loop counts as a polygon with straight sides; the
			// small margin only absorbs rounding.
			EXPECT_LE((Point.X - 1000.0) + Point.Y, 100.0 + 1e-3);
			EXPECT_EQ(Point.Z, 50.0);
		}

		EXPECT_TRUE(UKavriFunctionLib::GetRandomPointsInSplineLoopXY(Spline, 0).IsEmpty());
		EXPECT_TRUE(UKavriFunctionLib::GetRandomPointsInSplineLoopXY(nullptr, 5).IsEmpty());
	}

	TEST_F(FKavriWaterSplineTest, RandomPointsInALoopWithoutAreaRunOutOfTries)
	{
		// The points run from (0, 0) to (30, 30) on one diagonal. Their bounds have an area, so
		// candidates can be drawn, but the loop itself encloses nothing and the search has to give
		// up instead of running on.
		for (int32 Index = 0; Index < 4; ++Index)
		{
			Spline->AddSplinePoint(FVector(Index * 10.0, Index * 10.0, 0), ESplineCoordinateSpace::Local);
		}
		EXPECT_TRUE(UKavriFunctionLib::GetRandomPointsInSplineLoopXY(Spline, 20).IsEmpty()) << "collinear";
		Spline->ClearSplinePoints();
		Spline->AddSplinePoint(FVector(0, 0, 0), ESplineCoordinateSpace::Local);
		// Two points also span a box, 10 by 50, but the way there and back encloses no area.
		Spline->AddSplinePoint(FVector(10, 50, 0), ESplineCoordinateSpace::Local);
		EXPECT_TRUE(UKavriFunctionLib::GetRandomPointsInSplineLoopXY(Spline, 20).IsEmpty()) << "two points";
	}
}
