#include "FunctionLibrary/KavriFunctionLib.h"

#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "GameFramework/Actor.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"

#include <cstdlib>

namespace
{
	FVector UnitOrZero(const FVector& Tangent)
	{
		return Tangent.SizeSquared() < 1e-8 ? FVector::ZeroVector : Tangent.GetUnsafeNormal();
	}

	// A value in [0, 1] from the low 24 bits of the process-wide generator.
	float RandomUnit()
	{
		return float(std::rand() & 0xFFFFFF) / 16777215.0f;
	}
}

void UKavriFunctionLib::AddWaterSplineMeshes(AActor* actor, USplineComponent* spline, UStaticMesh* mesh, UMaterialInterface* material, bool bCanFreeze)
{
	if (!actor || !spline || !mesh || !material)
	{
		return;
	}
	// Destroying a component removes it from the owner's list, so walk a copy.
	const TArray<UActorComponent*> Components = actor->GetComponents();
	for (UActorComponent* Component : Components)
	{
		if (USplineMeshComponent* Old = Cast<USplineMeshComponent>(Component))
		{
			Old->DestroyComponent();
		}
	}
	const int32 NumPoints = spline->GetNumberOfSplinePoints();
	if (NumPoints < 2)
	{
		return;
	}
	const float Freeze = bCanFreeze ? 1.0f : 0.0f;
	for (int32 Index = 0; Index + 1 < NumPoints; ++Index)
	{
		USplineMeshComponent* Segment = NewObject<USplineMeshComponent>(actor);
		if (!Segment)
		{
			return;
		}
		Segment->AttachToComponent(spline, FAttachmentTransformRules::KeepRelativeTransform);

		const FVector StartLocation = spline->GetLocationAtSplinePoint(Index, ESplineCoordinateSpace::Local);
		const FVector StartTangent = spline->GetTangentAtSplinePoint(Index, ESplineCoordinateSpace::Local);
		const FVector EndLocation = spline->GetLocationAtSplinePoint(Index + 1, ESplineCoordinateSpace::Local);
		const FVector EndTangent = spline->GetTangentAtSplinePoint(Index + 1, ESplineCoordinateSpace::Local);
		const FVector StartDirection = UnitOrZero(StartTangent);
		const FVector EndDirection = UnitOrZero(EndTangent);
		const FVector StartScale = spline->GetScaleAtSplinePoint(Index);
		const FVector EndScale = spline->GetScaleAtSplinePoint(Index + 1);

		UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(material, actor);
		Material->SetVectorParameterValue(TEXT("StartVel"), FLinearColor(float(StartDirection.X), float(StartDirection.Y), float(StartDirection.Z), float(StartScale.Z)));
		Material->SetVectorParameterValue(TEXT("EndVel"), FLinearColor(float(EndDirection.X), float(EndDirection.Y), float(EndDirection.Z), float(EndScale.Z)));
		Material->SetScalarParameterValue(TEXT("Freeze"), Freeze);

		Segment->SetStaticMesh(mesh);
		Segment->SetStartAndEnd(StartLocation, StartTangent, EndLocation, EndTangent, true);
		Segment->SetStartScale(FVector2D(StartScale.Y, StartScale.Y));
		Segment->SetEndScale(FVector2D(EndScale.Y, EndScale.Y));
		Segment->SetMaterial(0, Material);
		Segment->RegisterComponent();
		actor->AddInstanceComponent(Segment);
	}
}

TArray<FVector> UKavriFunctionLib::GetRandomPointsInSplineLoopXY(USplineComponent* SplineComp, int32 CountNeeded)
{
	TArray<FVector> Result;
	if (!SplineComp || CountNeeded <= 0)
	{
		return Result;
	}
	const int32 NumPoints = SplineComp->GetNumberOfSplinePoints();
	TArray<FVector> Outline;
	Outline.Reserve(NumPoints);
	for (int32 Index = 0; Index < NumPoints; ++Index)
	{
		Outline.Add(SplineComp->GetLocationAtSplinePoint(Index, ESplineCoordinateSpace::World));
	}
	// Fewer than three points enclose nothing; no try could succeed.
	if (Outline.Num() < 3)
	{
		return Result;
	}
	float MinX = float(Outline[0].X);
	float MaxX = MinX;
	float MinY = float(Outline[0].Y);
	float MaxY = MinY;
	for (const FVector& Point : Outline)
	{
		MinX = FMath::Min(MinX, float(Point.X));
		MaxX = FMath::Max(MaxX, float(Point.X));
		MinY = FMath::Min(MinY, float(Point.Y));
		MaxY = FMath::Max(MaxY, float(Point.Y));
	}
	const float Height = float(Outline[0].Z);
	const int64 MaxTries = int64(CountNeeded) * 10;
	for (int64 Try = 0; Try < MaxTries && Result.Num() < CountNeeded; ++Try)
	{
		const float U = RandomUnit();
		const float V = RandomUnit();
		const float X = MinX + U * (MaxX - MinX);
		const float Y = MinY + V * (MaxY - MinY);
		if (IsPointInSplineLoop(FVector(X, Y, Height), Outline))
		{
			Result.Emplace(X, Y, Height);
		}
	}
	return Result;
}
