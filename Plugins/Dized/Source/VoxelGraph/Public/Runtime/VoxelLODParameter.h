#pragma once

#include "CoreMinimal.h"
#include "Runtime/VoxelGraphParameterManager.h"

// The level of detail a query computes for, added by the evaluations that know it:
//
//     Query.AddParameter<FVoxelGraphParameters::FLOD>().Value = LOD;
namespace FVoxelGraphParameters
{
	struct FLOD : FUniformParameter
	{
		int32 Value;
	};
}

DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FLOD)
