#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Runtime/VoxelPositionParameters.h"
#include "VoxelSculptGraphFunctionLibrary.generated.h"

// What a sculpt edit hands its graph besides the positions: the value of every queried point
// before the edit. The graph modifiers add one of these to the query they evaluate, one element
// per point, and a graph reads it back with GetPreviousHeight or GetPreviousDistance:
//
//     FVoxelGraphParameters::FVolumeSculpt& Sculpt = Query.AddParameter<FVoxelGraphParameters::FVolumeSculpt>();
//     Sculpt.Distance.Set(PreviousDistances);      // world units, NaN where the sculpt is void
//
//     Distance <- GetPreviousDistance() + 10       // in the graph: grows the surface by 10
//
// The buffers are shared, never copied; a query split by a per-element selector hands every
// branch the elements of its own points, in their order. Outside a sculpt edit the functions
// report "{0}: No height sculpt data" / "{0}: No volume sculpt data" and go on: the height
// outputs are left as they were, the distance is the constant 0. Reads only: any voxel task.
namespace FVoxelGraphParameters
{
	struct FHeightSculpt : FBufferParameter
	{
		// The previous heights, and whether each is finite (false where the sculpt is void).
		TVoxelPositionForm<FVoxelFloatBuffer> Height;
		TVoxelPositionForm<FVoxelBoolBuffer> IsValid;

		static void Destruct(FHeightSculpt& Value)
		{
			Value.Height.Reset();
			Value.IsValid.Reset();
		}
		static void Split(const FHeightSculpt& Source, const FVoxelBufferSplitter& Splitter, FHeightSculpt* const* Outputs, int32 NumOutputs);
	};

	struct FVolumeSculpt : FBufferParameter
	{
		// The previous signed distances; NaN marks a void sample.
		TVoxelPositionForm<FVoxelFloatBuffer> Distance;

		static void Destruct(FVolumeSculpt& Value)
		{
			Value.Distance.Reset();
		}
		static void Split(const FVolumeSculpt& Source, const FVoxelBufferSplitter& Splitter, FVolumeSculpt* const* Outputs, int32 NumOutputs);
	};
}

DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FHeightSculpt)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FVolumeSculpt)

UCLASS()
class UVoxelSculptGraphFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(Category = "Sculpt")
	void GetPreviousHeight(FVoxelFloatBuffer& Height, FVoxelBoolBuffer& IsValid) const;

	UFUNCTION(Category = "Sculpt")
	FVoxelFloatBuffer GetPreviousDistance() const;
};
