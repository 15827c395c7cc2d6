/*
 * Keeps the current navigation system of each world and feeds component geometry into a tiled mesh
 * that answers projection and path queries. A component update exports world-space triangles and
 * hands them to the mesh under a source id kept in Elements; this marks tiles but rebuilds
 * nothing. Build then drops elements whose component is gone and rebuilds the marked tiles. Both
 * queries call Build first, so they see earlier updates without the caller having to build.
 */
#include "AI/NavigationSystemBase.h"

#include "AI/NavRelevantInterface.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"

#include <map>

namespace
{
	// Weak both ways: a destroyed world or system simply answers no system.
	std::map<const UWorld*, TWeakObjectPtr<UNavigationSystemBase>>& GetSystems()
	{
		static std::map<const UWorld*, TWeakObjectPtr<UNavigationSystemBase>> Systems;
		return Systems;
	}

	// Collects a component's custom meshes in world space.
	class FWorldGeometryExport : public FNavigableGeometryExport
	{
	public:
		TArray<FVector> Vertices;
		TArray<int32> Indices;

		void ExportCustomMesh(const FVector* InVertices, const int32 NumVerts, const int32* InIndices, const int32 NumIndices, const FTransform& LocalToWorld) override
		{
			if (!InVertices || !InIndices || NumVerts <= 0 || NumIndices <= 0)
			{
				return;
			}
			// Indices count from the start of their own mesh, so those of a later mesh are shifted
			// past the vertices already collected. After a first mesh of 4 vertices, index 2 of
			// the second becomes 6.
			const int32 Base = Vertices.Num();
			for (int32 Index = 0; Index < NumVerts; Index++)
			{
				Vertices.Add(LocalToWorld.TransformPosition(InVertices[Index]));
			}
			// One or two indices left over at the end form no triangle and are dropped: 7 indices
			// give 2 triangles.
			for (int32 Index = 0; Index + 2 < NumIndices; Index += 3)
			{
				const int32 A = InIndices[Index];
				const int32 B = InIndices[Index + 1];
				const int32 C = InIndices[Index + 2];
				// Bad indices drop their triangle, never read past the vertices.
				if (A < 0 || B < 0 || C < 0 || A >= NumVerts || B >= NumVerts || C >= NumVerts)
				{
					continue;
				}
				Indices.Add(Base + A);
				Indices.Add(Base + B);
				Indices.Add(Base + C);
			}
		}
	};
}

UNavigationSystemBase* FNavigationSystem::GetCurrent(const UWorld* World)
{
	const auto It = GetSystems().find(World);
	return It == GetSystems().end() ? nullptr : It->second.Get();
}

void FNavigationSystem::SetCurrent(const UWorld* World, UNavigationSystemBase* System)
{
	if (System)
	{
		GetSystems()[World] = System;
	}
	else
	{
		GetSystems().erase(World);
	}
}

UNavigationSystemV1::UNavigationSystemV1() = default;
UNavigationSystemV1::~UNavigationSystemV1() = default;

void UNavigationSystemV1::RegisterNavigationInvoker(AActor& Invoker, const float TileGenerationRadius, const float TileRemovalRadius)
{
	for (FInvoker& Existing : Invokers)
	{
		if (Existing.Actor.Get() == &Invoker)
		{
			Existing.RadiusMin = TileGenerationRadius;
			// The removal radius is kept at or above the generation radius: 3000 and 2000 are
			// stored as 3000 and 3000.
			Existing.RadiusMax = FMath::Max(TileGenerationRadius, TileRemovalRadius);
			return;
		}
	}
	Invokers.Add(FInvoker{&Invoker, TileGenerationRadius, FMath::Max(TileGenerationRadius, TileRemovalRadius)});
}

void UNavigationSystemV1::UnregisterNavigationInvoker(AActor& Invoker)
{
	Invokers.RemoveAll([&](const FInvoker& Existing)
	{
		return Existing.Actor.Get() == &Invoker;
	});
}

TArray<FNavigationInvokerRaw> UNavigationSystemV1::GetInvokerLocations() const
{
	TArray<FNavigationInvokerRaw> Result;
	Result.Reserve(Invokers.Num());
	for (const FInvoker& Invoker : Invokers)
	{
		// An actor that is gone is left out of the result while its entry stays in Invokers, so
		// the result can be shorter than the list.
		if (const AActor* Actor = Invoker.Actor.Get())
		{
			Result.Add(FNavigationInvokerRaw{Actor->GetActorLocation(), Invoker.RadiusMin, Invoker.RadiusMax});
		}
	}
	return Result;
}

void UNavigationSystemV1::UpdateComponentInNavOctree(UActorComponent& Component)
{
	if (!bEnabled)
	{
		return;
	}
	const INavRelevantInterface* Relevant = Cast<INavRelevantInterface>(&Component);
	const bool bRelevant = Relevant && Component.IsRegistered() && Component.CanEverAffectNavigation() && Relevant->IsNavigationRelevant();

	const auto It = Elements.find(&Component);
	if (!bRelevant)
	{
		if (It != Elements.end())
		{
			// The id has to be read before the erase, which ends the element's life.
			NavMesh.RemoveSource(It->second.SourceId);
			Elements.erase(It);
		}
		return;
	}

	FWorldGeometryExport Export;
	if (Relevant->bHasCustomNavigableGeometry != EHasCustomNavigableGeometry::No && Relevant->bHasCustomNavigableGeometry != EHasCustomNavigableGeometry::DontExport)
	{
		// A true return asks for the collision geometry as well, which the stand-in does not export.
		(void)Relevant->DoCustomNavigableGeometryExport(Export);
	}

	uint64 SourceId;
	if (It != Elements.end())
	{
		// Keeping the id makes SetSource replace the old geometry. A new id would leave the old
		// triangles in the mesh beside the new ones.
		SourceId = It->second.SourceId;
	}
	else
	{
		SourceId = NextSourceId++;
		Elements.emplace(&Component, FElement{&Component, SourceId});
	}
	// An empty export is passed on too, which clears what the component exported before.
	NavMesh.SetSource(SourceId, Export.Vertices, Export.Indices);
}

int32 UNavigationSystemV1::Build()
{
	// Components destroyed without a last update take their geometry with them.
	for (auto It = Elements.begin(); It != Elements.end();)
	{
		if (!It->second.Component.Get())
		{
			NavMesh.RemoveSource(It->second.SourceId);
			It = Elements.erase(It);
		}
		else
		{
			++It;
		}
	}
	return NavMesh.Rebuild();
}

bool UNavigationSystemV1::ProjectPointToNavigation(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent)
{
	Build();
	return NavMesh.ProjectPoint(Point, Extent, OutLocation.Location);
}

FPathFindingResult UNavigationSystemV1::FindPathSync(const FPathFindingQuery& Query)
{
	Build();
	FPathFindingResult Result;
	const TSharedRef<FNavigationPath> Path = MakeShared<FNavigationPath>();
	if (NavMesh.FindPath(Query.StartLocation, Query.EndLocation, Path->PathPoints))
	{
		// The result gets the path on success alone, although the search writes its points
		// straight into it.
		Result.Result = ENavigationQueryResult::Success;
		Result.Path = Path;
	}
	else
	{
		Result.Result = ENavigationQueryResult::Fail;
	}
	return Result;
}
