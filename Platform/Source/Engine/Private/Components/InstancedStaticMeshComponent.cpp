/*
 * Holds a list of instance matrices in component space plus a flat array of custom floats.
 * Instance i owns the floats from i * NumCustomDataFloats up to the next instance's start, so each
 * method that changes the instance count or the stride resizes that array as well. Edits finish by
 * marking the render state dirty, which SetCustomData leaves to the caller's flag.
 */
#include "Components/InstancedStaticMeshComponent.h"

#include "Engine/StaticMesh.h"

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, const bool bWorldSpace)
{
	const FTransform Relative = bWorldSpace ? InstanceTransform.GetRelativeTransform(GetComponentTransform()) : InstanceTransform;
	FInstancedStaticMeshInstanceData Instance;
	Instance.Transform = Relative.ToMatrixWithScale();
	PerInstanceSMData.Add(Instance);
	// The new instance's floats start at zero, which keeps the custom array at instance count
	// times stride.
	PerInstanceSMCustomData.AddZeroed(NumCustomDataFloats);
	MarkRenderStateDirty();
	return PerInstanceSMData.Num() - 1;
}

TArray<int32> UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& InstanceTransforms, const bool bShouldReturnIndices, const bool bWorldSpace, const bool bUpdateNavigation)
{
	TArray<int32> Indices;
	if (bShouldReturnIndices)
	{
		Indices.Reserve(InstanceTransforms.Num());
	}
	const FTransform ComponentTransform = GetComponentTransform();
	PerInstanceSMData.Reserve(PerInstanceSMData.Num() + InstanceTransforms.Num());
	for (const FTransform& InstanceTransform : InstanceTransforms)
	{
		const FTransform Relative = bWorldSpace ? InstanceTransform.GetRelativeTransform(ComponentTransform) : InstanceTransform;
		if (bShouldReturnIndices)
		{
			// Taken before the add, so it is the index the instance is about to get.
			Indices.Add(PerInstanceSMData.Num());
		}
		PerInstanceSMData.Add(FInstancedStaticMeshInstanceData{Relative.ToMatrixWithScale()});
	}
	PerInstanceSMCustomData.AddZeroed(InstanceTransforms.Num() * NumCustomDataFloats);
	if (bUpdateNavigation && InstanceTransforms.Num() > 0)
	{
		++NumNavigationUpdates;
	}
	// One rebuild serves the whole batch, where a loop over AddInstance would rebuild for each
	// instance.
	MarkRenderStateDirty();
	return Indices;
}

void UInstancedStaticMeshComponent::ClearInstances()
{
	PerInstanceSMData.Reset();
	// NumCustomDataFloats stays as it was, so instances added later get the same number of floats.
	PerInstanceSMCustomData.Reset();
	MarkRenderStateDirty();
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(const int32 InstanceIndex, FTransform& OutInstanceTransform, const bool bWorldSpace) const
{
	if (!PerInstanceSMData.IsValidIndex(InstanceIndex))
	{
		return false;
	}
	OutInstanceTransform = FTransform(PerInstanceSMData[InstanceIndex].Transform);
	if (bWorldSpace)
	{
		// Instance space comes first and the component's transform second, the inverse of the
		// conversion in AddInstance.
		OutInstanceTransform = OutInstanceTransform * GetComponentTransform();
	}
	return true;
}

void UInstancedStaticMeshComponent::SetNumCustomDataFloats(const int32 InNumCustomDataFloats)
{
	const int32 NewNum = FMath::Max(0, InNumCustomDataFloats);
	if (NewNum == NumCustomDataFloats)
	{
		return;
	}
	// A new stride moves every instance after the first, so the values are copied to a new array.
	// Two instances with floats 1, 2 and 3, 4 become 1, 2, 0, 3, 4, 0 when the stride grows from 2
	// to 3, and 1, 3 when it shrinks to 1.
	TArray<float> Rebuilt;
	Rebuilt.AddZeroed(PerInstanceSMData.Num() * NewNum);
	const int32 Kept = FMath::Min(NewNum, NumCustomDataFloats);
	for (int32 Instance = 0; Instance < PerInstanceSMData.Num(); ++Instance)
	{
		for (int32 Float = 0; Float < Kept; ++Float)
		{
			Rebuilt[Instance * NewNum + Float] = PerInstanceSMCustomData[Instance * NumCustomDataFloats + Float];
		}
	}
	PerInstanceSMCustomData = MoveTemp(Rebuilt);
	NumCustomDataFloats = NewNum;
	MarkRenderStateDirty();
}

bool UInstancedStaticMeshComponent::SetCustomData(const int32 InstanceIndex, const TArrayView<const float> InCustomData, const bool bMarkRenderStateDirty)
{
	if (!PerInstanceSMData.IsValidIndex(InstanceIndex))
	{
		return false;
	}
	// Extra input is dropped, and with short input the instance's remaining floats keep their
	// values.
	const int32 Count = FMath::Min(int32(InCustomData.Num()), NumCustomDataFloats);
	for (int32 Float = 0; Float < Count; ++Float)
	{
		PerInstanceSMCustomData[InstanceIndex * NumCustomDataFloats + Float] = InCustomData[Float];
	}
	if (bMarkRenderStateDirty)
	{
		MarkRenderStateDirty();
	}
	return true;
}

FBoxSphereBounds UInstancedStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const UStaticMesh* Mesh = GetStaticMesh();
	if (!Mesh || PerInstanceSMData.IsEmpty())
	{
		return Super::CalcBounds(LocalToWorld);
	}
	const FBox MeshBox = Mesh->GetBoundingBox();
	const FMatrix ComponentMatrix = LocalToWorld.ToMatrixWithScale();
	// An initialised box is marked invalid, so the first addition replaces it and the origin is
	// not drawn into the bounds.
	FBox Bounds(ForceInit);
	for (const FInstancedStaticMeshInstanceData& Instance : PerInstanceSMData)
	{
		Bounds += MeshBox.TransformBy(Instance.Transform * ComponentMatrix);
	}
	return FBoxSphereBounds(Bounds);
}
