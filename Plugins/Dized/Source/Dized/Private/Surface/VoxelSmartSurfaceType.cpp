#include "Surface/VoxelSmartSurfaceType.h"

#include "Dependencies/VoxelDependency.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Surface/VoxelOutputNode_OutputSurface.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/UObjectIterator.h"

UScriptStruct* UVoxelSmartSurfaceTypeGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputSurface::StaticStruct();
}

TSharedRef<FVoxelDependency> UVoxelSmartSurfaceType::GetDependency()
{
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

void RefreshSmartSurfaceTypes()
{
	check(IsInGameThread());
	for (TObjectIterator<UVoxelSmartSurfaceType> It(RF_ClassDefaultObject, true, EInternalObjectFlags::Garbage); It; ++It)
	{
		It->GetDependency()->Invalidate();
	}
	FVoxelSurfaceTypeTable::Refresh();
}
