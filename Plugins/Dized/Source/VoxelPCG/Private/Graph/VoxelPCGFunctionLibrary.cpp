/*
 * Gives voxel graphs a function that returns the bounds of the chunk being generated. It reads
 * them from the query parameter that the caller of the graph supplies, and raises an error and
 * returns a zero box when they are absent or unusable.
 */
#include "Graph/VoxelPCGFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Scatter/VoxelScatterCacheManager.h"

namespace VoxelPCGFunctions
{
	FVoxelBox GetPCGBounds(const FVoxelFunctionCallBase& Caller)
	{
		const FVoxelGraphParameters::FPointSetChunkBounds* Parameter = Caller.Query ? Caller.Query->FindParameter<FVoxelGraphParameters::FPointSetChunkBounds>() : nullptr;
		if (!Parameter)
		{
			Caller.RaiseError(TEXT("{0}: No bounds passed in input"));
			return FVoxelBox(FVector::ZeroVector, FVector::ZeroVector);
		}
		const FVoxelBox& Bounds = Parameter->ChunkBounds;
		// Infinite values could pass the ordering test below, so they are ruled out first.
		const bool bFinite =
			FMath::IsFinite(Bounds.Min.X) && FMath::IsFinite(Bounds.Min.Y) && FMath::IsFinite(Bounds.Min.Z) &&
			FMath::IsFinite(Bounds.Max.X) && FMath::IsFinite(Bounds.Max.Y) && FMath::IsFinite(Bounds.Max.Z);
		// Equal ends are accepted: Min (0, 0, 0) with Max (100, 100, 0) is a valid flat box, but a
		// Max.X of -1 there is refused.
		const bool bOrdered = bFinite && Bounds.Max.X >= Bounds.Min.X && Bounds.Max.Y >= Bounds.Min.Y && Bounds.Max.Z >= Bounds.Min.Z;
		const bool bAllZero = Bounds.Min == FVector::ZeroVector && Bounds.Max == FVector::ZeroVector;
		if (!bOrdered || bAllZero)
		{
			Caller.RaiseError(TEXT("{0}: No or invalid bounds passed in input"));
			return FVoxelBox(FVector::ZeroVector, FVector::ZeroVector);
		}
		return Bounds;
	}
}

FVoxelBox UVoxelPCGFunctionLibrary::GetPCGBounds() const
{
	return VoxelPCGFunctions::GetPCGBounds(*this);
}

// Constructed during static initialisation, this ties the function's name to the native body.
static const FVoxelNativeFunctionRegistration GVoxelPCGFunctionRegistration_GetPCGBounds(&UVoxelPCGFunctionLibrary::StaticClass, TEXT("GetPCGBounds"), &FVoxelFunctionCallArguments::CallBody<&VoxelPCGFunctions::GetPCGBounds>);
