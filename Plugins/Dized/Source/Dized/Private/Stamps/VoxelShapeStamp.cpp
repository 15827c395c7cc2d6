#include "Stamps/VoxelShapeStamp.h"

bool FVoxelShapeStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	const FVoxelInstancedStruct& Instance = ShapeStamp->Shape;
	const FVoxelShape* InstanceShape = Instance.GetPtr<FVoxelShape>();
	if (!InstanceShape)
	{
		return false;
	}
	// Shared with the stamp copy the runtime holds: that copy is frozen with it.
	Shape = TSharedPtr<const FVoxelShape>(Instance.GetSharedStructMemory(), InstanceShape);
	return true;
}

FVoxelBox FVoxelShapeStampRuntime::GetLocalBounds() const
{
	return Shape->GetLocalBounds();
}

void FVoxelShapeStampRuntime::ComputeDistances(float* OutDistances, const int32 Num, const FVoxelDoubleVectorBuffer& LocalPositions) const
{
	// The bare base shape writes nothing: void leaves the query as it was.
	FMemory::Memset(OutDistances, 0xFF, sizeof(float) * Num);
	Shape->ComputeDistances(OutDistances, Num, LocalPositions);
}
