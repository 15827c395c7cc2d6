/*
 * Gives the sculpt tools their shared parts: spawning and updating a preview mesh, averaging
 * surface hits under a brush, and intersecting a ray with a plane. Averaging has two stages, a
 * grid of ray starts and then one trace from each. The world is resolved again at each use, so
 * spawning gives null and the origin offset zero once it no longer resolves. Updating a preview
 * does nothing until PreviewActor is set.
 */
#include "Tools/VoxelTool.h"

#include "CollisionQueryParams.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/World.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "Templates/Casts.h"

namespace
{
	// A disc of this many rays already costs a frame; beyond it the grid would only grow the
	// allocation and the wait, not the average.
	constexpr float MaxAverageRays = 100000.f;

	bool IsFinite(const FVector& Vector)
	{
		return FMath::IsFinite(Vector.X) && FMath::IsFinite(Vector.Y) && FMath::IsFinite(Vector.Z);
	}
}

UWorld* UVoxelTool::GetWorld() const
{
	return Cast<UWorld>(World.Resolve());
}

AActor* UVoxelTool::SpawnPreviewActor(UClass* Class)
{
	UWorld* ResolvedWorld = GetWorld();
	if (!ResolvedWorld)
	{
		return nullptr;
	}
	FActorSpawnParameters Parameters;
	Parameters.ObjectFlags |= RF_Transient;
	AActor* Actor = ResolvedWorld->SpawnActor(Class, Parameters);
	if (!Actor)
	{
		return nullptr;
	}
	if (AStaticMeshActor* MeshActor = Cast<AStaticMeshActor>(Actor))
	{
		// Static mesh actors start out static, and the engine refuses to move those during play,
		// so UpdateBrushPreview depends on this.
		MeshActor->SetMobility(EComponentMobility::Movable);
	}
	SpawnedActors.Add(FVoxelObjectPtr(Actor));
	return Actor;
}

FVector UVoxelTool::GetWorldOriginOffset() const
{
	const UWorld* ResolvedWorld = GetWorld();
	if (!ResolvedWorld)
	{
		return FVector::ZeroVector;
	}
	return FVector(ResolvedWorld->OriginLocation.X, ResolvedWorld->OriginLocation.Y, ResolvedWorld->OriginLocation.Z);
}

FVoxelToolBrush UVoxelTool::MakeToolBrush(const FVoxelToolBrushBase& BrushBase, const FVector& HitNormal, const FVector& StrokeDirection)
{
	FVoxelToolBrush Brush;
	// Assigns just the base part; the two stroke fields come from the arguments.
	static_cast<FVoxelToolBrushBase&>(Brush) = BrushBase;
	Brush.HitNormal = HitNormal;
	Brush.StrokeDirection = StrokeDirection;
	return Brush;
}

TArray<FVector> UVoxelTool::GetAverageRayStarts(
	const FVector& Center,
	const FVector& Direction,
	const EVoxelToolAverageShape Shape,
	const float Radius,
	const float NumRays)
{
	TArray<FVector> Starts;
	// Negated comparisons make NaN fail as well. The 0.01 applies to the squared length, so
	// Direction may be off unit length by about half a percent.
	if (!(FMath::Abs(1. - Direction.SizeSquared()) < 0.01) ||
		!(NumRays > 0.f) ||
		!FMath::IsFinite(Radius) ||
		!IsFinite(Center))
	{
		return Starts;
	}
	const float Rays = FMath::Min(NumRays, MaxAverageRays);

	FVector Tangent1(0, 0, 1);
	// The vector (1, 1, -(X + Y) / Z) is perpendicular to Direction: the dot product is X + Y - (X
	// + Y) = 0. A horizontal Direction has no Z to divide by, but is already perpendicular to up.
	if (Direction.Z != 0.)
	{
		Tangent1 = FVector(1, 1, -(Direction.X + Direction.Y) / Direction.Z).GetSafeNormal();
	}
	const FVector Tangent2 = FVector::CrossProduct(Tangent1, Direction).GetSafeNormal();

	// N is the grid's half-width. For 100 rays the disc gets ceil(sqrt(31.8)) = 6 and keeps 109 of
	// the 13 x 13 points; the other shape gets 5, so 11 x 11 = 121. The count is thus approximate,
	// and rounding up keeps N from being 0 in the division below.
	const int32 N = Shape == EVoxelToolAverageShape::Disc
		? FMath::CeilToInt32(FMath::Sqrt(Rays / UE_PI))
		: FMath::CeilToInt32(FMath::Sqrt(Rays) * 0.5f);
	const double Step = double(Radius) / N;
	Starts.Reserve(FMath::Square(2 * N + 1));
	for (int32 I = -N; I <= N; I++)
	{
		for (int32 J = -N; J <= N; J++)
		{
			// The tangents are orthonormal, so the offset's squared length is (I^2 + J^2) Step^2:
			// compared in whole grid steps, rounding cannot let the rim points in.
			if (Shape == EVoxelToolAverageShape::Disc && (!(Radius > 0.f) || I * I + J * J >= N * N))
			{
				continue;
			}
			Starts.Add(Center + (I * Step) * Tangent1 + (J * Step) * Tangent2);
		}
	}
	return Starts;
}

// Location and Normal are left untouched without a world, a finite Length or a hit, so the caller
// must pass in usable starting values.
void UVoxelTool::AverageHits(
	const UWorld* World,
	const FVector& Center,
	const FVector& Direction,
	const EVoxelToolAverageShape Shape,
	const float Radius,
	const float NumRays,
	const float Length,
	FVector& Location,
	FVector& Normal)
{
	if (!World || !FMath::IsFinite(Length))
	{
		return;
	}

	FCollisionObjectQueryParams ObjectTypes;
	ObjectTypes.AddObjectTypesToQuery(ECC_WorldStatic);
	ObjectTypes.AddObjectTypesToQuery(ECC_WorldDynamic);

	FVector SumOfPoints = FVector::ZeroVector;
	FVector SumOfNormals = FVector::ZeroVector;
	int32 NumHits = 0;
	for (const FVector& Start : GetAverageRayStarts(Center, Direction, Shape, Radius, NumRays))
	{
		FHitResult Hit;
		if (World->LineTraceSingleByObjectType(Hit, Start, Start + Direction * Length, ObjectTypes) && Hit.bBlockingHit)
		{
			SumOfPoints += Hit.ImpactPoint;
			SumOfNormals += Hit.ImpactNormal;
			NumHits++;
		}
	}
	if (NumHits == 0)
	{
		return;
	}

	const FVector MeanPoint = SumOfPoints / NumHits;
	if (!MeanPoint.ContainsNaN())
	{
		Location = MeanPoint;
	}
	const FVector MeanNormal = SumOfNormals.GetSafeNormal();
	if (!MeanNormal.ContainsNaN())
	{
		Normal = MeanNormal;
	}
}

AStaticMeshActor* UVoxelTool::CreateMeshPreview(const TCHAR* MeshPath, UMaterialInterface* Material)
{
	AStaticMeshActor* Actor = Cast<AStaticMeshActor>(SpawnPreviewActor(AStaticMeshActor::StaticClass()));
	if (!Actor)
	{
		return nullptr;
	}
	// The preview must not catch the pointer's traces nor the averaging rays.
	Actor->SetActorEnableCollision(false);
	UStaticMeshComponent* Mesh = Actor->GetStaticMeshComponent();
	Mesh->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, MeshPath));
	Mesh->SetMaterial(0, Material);
	return Actor;
}

void UVoxelTool::UpdateBrushPreview(const FVoxelToolBrushBase& Brush, const bool bHeight, const float Radius, const FVector& Scale)
{
	if (!PreviewActor)
	{
		return;
	}
	PreviewActor->SetActorLocation(HitLocation, false, nullptr, ETeleportType::None);
	PreviewActor->SetActorScale3D(Scale);

	// A local copy, because the brush may put another material in it. That one is then stored and
	// set on the mesh, and the next update starts from it.
	UMaterialInstanceDynamic* Material = PreviewMaterial;
	Brush.UpdatePreviewMaterial(Material, HitNormal, StrokeDirection, bHeight, Radius);
	if (Material != PreviewMaterial)
	{
		PreviewMaterial = Material;
		PreviewActor->GetStaticMeshComponent()->SetMaterial(0, Material);
	}
}

// Solves Normal . P = W along the ray. From (0, 0, 500) along (0.6, 0, -0.8), with Normal up and W
// = 100, Time is -400 / -0.8 = 500 and the point is (300, 0, 100). OutPoint is written on success
// alone, which the flatten tool relies on.
bool FVoxelToolUtilities::IntersectRayPlane(const FVector& Origin, const FVector& Direction, const FVector& Normal, const double W, FVector& OutPoint)
{
	const double Denominator = FVector::DotProduct(Normal, Direction);
	// Rejects rays almost parallel to the plane, and NaN, before the division.
	if (!(FMath::Abs(Denominator) > 1e-8))
	{
		return false;
	}
	const double Time = (W - FVector::DotProduct(Normal, Origin)) / Denominator;
	// A negative Time means the plane lies behind the ray's origin.
	if (!FMath::IsFinite(Time) || Time < 0.)
	{
		return false;
	}
	const FVector Point = Origin + Time * Direction;
	if (!IsFinite(Point))
	{
		return false;
	}
	OutPoint = Point;
	return true;
}
