/*
 * Computes the scaled bounds of a voxelized mesh, with one shared body behind both the reflected
 * and the native call.
 */
#include "VoxelizedMeshes/VoxelStaticMeshFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"

// One body, reached by the reflected call on the library object and by the native implementation
// on the call context.
namespace VoxelStaticMeshFunctions
{
	FVoxelBox Order(const FVector& A, const FVector& B)
	{
		// Sorts the corners per axis, since a negative factor swaps them: 1 to 3 times -2 gives -2
		// and -6, returned as -6 to -2.
		return FVoxelBox(A.ComponentMin(B), A.ComponentMax(B));
	}

	FVoxelBox GetVoxelStaticMeshBounds(const FVoxelFunctionCallBase& Caller, const FVoxelStaticMeshRef& Mesh, const float Scale)
	{
		if (!Mesh.Data)
		{
			Caller.RaiseError(TEXT("{0}: Mesh is null"));
			return FVoxelBox(FVector::ZeroVector, FVector::ZeroVector);
		}
		// The margin is added before VoxelSize is applied, so it is one voxel wide: 0 to 10 at
		// size 5 becomes -5 to 55.
		FVoxelBox Bounds = Mesh.Data->Bounds.Extend(1);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (Bounds.Min[Axis] > Bounds.Max[Axis])
			{
				// An axis still inverted after the extension collapses to its midpoint: 4 to 2
				// becomes 3.
				Bounds.Min[Axis] = Bounds.Max[Axis] = (Bounds.Min[Axis] + Bounds.Max[Axis]) / 2;
			}
		}
		Bounds = Order(Bounds.Min * Mesh.Data->VoxelSize, Bounds.Max * Mesh.Data->VoxelSize);
		return Order(Bounds.Min * Scale, Bounds.Max * Scale);
	}
}

FVoxelBox UVoxelStaticMeshFunctionLibrary::GetVoxelStaticMeshBounds(const FVoxelStaticMeshRef& Mesh, const float Scale) const
{
	return VoxelStaticMeshFunctions::GetVoxelStaticMeshBounds(*this, Mesh, Scale);
}

static const FVoxelNativeFunctionRegistration GVoxelStaticMeshRegistration_GetVoxelStaticMeshBounds(&UVoxelStaticMeshFunctionLibrary::StaticClass, TEXT("GetVoxelStaticMeshBounds"),
	&FVoxelFunctionCallArguments::CallBody<&VoxelStaticMeshFunctions::GetVoxelStaticMeshBounds>);
