/*
 * Runs a list of FVoxelCompileGraph methods as a fixed pipeline that rewrites and checks one graph
 * in place. The list order is the run order, so a pass sees the graph as the passes before it left
 * it. The run stops after the first pass that ends with an error reported, which leaves the graph
 * only partly processed.
 */
#include "Compiler/VoxelCompilePasses.h"
#include "Compiler/VoxelCompileGraph.h"

#define VOXEL_COMPILE_PASS(Name) FVoxelCompilePass{FName(TEXT(#Name)), &FVoxelCompileGraph::Name}

TConstArrayView<FVoxelCompilePass> GetVoxelCompilePasses()
{
	// Built on first use rather than by a global constructor, so that names are never made
	// before the name table exists.
	static const TArray<FVoxelCompilePass> Passes = {
		VOXEL_COMPILE_PASS(AddPreviewNode),
		VOXEL_COMPILE_PASS(AddRangeNodes),
		VOXEL_COMPILE_PASS(AddPreviewValueNodes),
		VOXEL_COMPILE_PASS(RemoveSplitPins),
		VOXEL_COMPILE_PASS(FixPositionPins),
		VOXEL_COMPILE_PASS(FixSplineKeyPins),
		VOXEL_COMPILE_PASS(AddWildcardErrors),
		VOXEL_COMPILE_PASS(AddNoDefaultErrors),
		VOXEL_COMPILE_PASS(CheckParameters),
		VOXEL_COMPILE_PASS(CheckFunctionInputs),
		VOXEL_COMPILE_PASS(CheckFunctionOutputs),
		VOXEL_COMPILE_PASS(AddToBuffer),
		VOXEL_COMPILE_PASS(RemoveLocalVariables),
		VOXEL_COMPILE_PASS(CollapseInputs),
		VOXEL_COMPILE_PASS(ReplaceTemplates),
		VOXEL_COMPILE_PASS(RemovePassthroughs),
		VOXEL_COMPILE_PASS(RemoveNodesNotLinkedToQueryableNodes),
		VOXEL_COMPILE_PASS(MergeSameSubTrees),
		VOXEL_COMPILE_PASS(CheckForLoops),
		VOXEL_COMPILE_PASS(CheckNodeGuids),
	};
	return Passes;
}

#undef VOXEL_COMPILE_PASS

bool RunVoxelCompilePasses(
	FVoxelCompileGraph& Graph,
	const TFunctionRef<bool()> HasReportedError,
	const TFunction<void(FName, FVoxelCompileGraph&)>& Observer)
{
	for (const FVoxelCompilePass& Pass : GetVoxelCompilePasses())
	{
		(Graph.*Pass.Pass)();
		// The observer runs before the error check, so it also sees the graph of the pass that
		// failed.
		if (Observer)
		{
			Observer(Pass.Name, Graph);
		}
		if (HasReportedError())
		{
			return false;
		}
	}
	return true;
}
