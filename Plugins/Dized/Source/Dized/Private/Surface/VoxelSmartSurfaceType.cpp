/*
 * Builds a node evaluator from a smart surface type's graph and lets a refresh invalidate whatever
 * depends on the asset. Parameter overrides are fixed up after property initialisation and again
 * after loading, once stored values are in place. A refresh runs on the game thread and
 * invalidates the assets' dependencies before it refreshes the surface type table.
 */
#include "Surface/VoxelSmartSurfaceType.h"

#include "Dependencies/VoxelDependency.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Surface/VoxelOutputNode_OutputSurface.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/UObjectIterator.h"
#include "UObject/UnrealType.h"

UScriptStruct* UVoxelSmartSurfaceTypeGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputSurface::StaticStruct();
}

void UVoxelSmartSurfaceType::PostInitProperties()
{
	Super::PostInitProperties();
	FixupParameterOverrides();
}

void UVoxelSmartSurfaceType::PostLoad()
{
	// Registers the asset under its odd raw value.
	Super::PostLoad();
	FixupParameterOverrides();
}

TSharedRef<FVoxelDependency> UVoxelSmartSurfaceType::GetDependency()
{
	// Created on first request and then kept, so later callers share one object and a single
	// Invalidate reaches them.
	if (!Dependency)
	{
		Dependency = FVoxelDependency::Create(GetName());
	}
	return Dependency.ToSharedRef();
}

FVoxelNodeEvaluator UVoxelSmartSurfaceType::CreateEvaluator(FVoxelDependencyCollector& DependencyCollector)
{
	if (!Graph)
	{
		return {};
	}
	const TSharedPtr<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::CreateForOwner(FVoxelObjectPtr(this), *this, FTransform::Identity, DependencyCollector);
	if (!Environment)
	{
		return {};
	}
	return FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputSurface::StaticStruct(), Environment.ToSharedRef());
}

FProperty* UVoxelSmartSurfaceType::GetParameterOverridesProperty() const
{
	static FProperty* const Property = FindFProperty<FProperty>(StaticClass(), TEXT("ParameterOverrides"));
	return Property;
}

void RefreshSmartSurfaceTypes()
{
	check(IsInGameThread());
	// Skips class default objects and garbage, and includes instances of derived classes.
	for (TObjectIterator<UVoxelSmartSurfaceType> It(RF_ClassDefaultObject, true, EInternalObjectFlags::Garbage); It; ++It)
	{
		It->GetDependency()->Invalidate();
	}
	FVoxelSurfaceTypeTable::Refresh();
}
