#pragma once

#include "CoreMinimal.h"
#include "GlobalShader.h"
#include "Shaders/KavriPBDShaderParameters.h"

#include <atomic>

// The solver's twenty-three compute shaders. Each has one permutation, is compiled for SM5 and
// above only, and runs a C++ body once per thread group that handles one element per thread
// (the block scan: one 1024-element block per group):
//
//   const TShaderMapRef<FKavriPBDFluidPredictCS> Shader(GetGlobalShaderMap(GMaxRHIFeatureLevel));
//   FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.Fluid.Predict"), Shader, Parameters, ArgsBuffer, 0);
//
// A thread writes only its own elements and reads no element that another thread of the same
// pass writes, except through the atomics of the grid count, the pool lists and the event
// counter; so any order of groups and threads gives the same result up to the order of those
// atomic appends. The passes that append (the grid count, kill and compact, emit, settle) run
// their groups one after another, so the cell ranks, the live and free lists and the events come
// in slot order and a step gives the same bits at any number of workers. The seven flesh shaders
// are declared here; their bodies come with the flesh solve.
namespace KavriPBD
{
	// While set (the default), a flesh body runs a group on plain memory when every buffer holds
	// the elements the group touches, and its checked loads and stores otherwise; both give the
	// same bits. Tests clear it to run the checked bodies throughout and compare.
	extern std::atomic<bool> GFleshPlainPaths;
}

class FKavriPBDShader : public FGlobalShader
{
public:
	static constexpr int32 ThreadGroupSize = 128;
	// Groups meet only through the atomics named above, so they may run at the same time; a
	// shader whose groups read what other groups of its pass write, or whose appends order what
	// later passes compute, says otherwise.
	static constexpr bool bGroupsRunInParallel = true;

	static bool ShouldCompilePermutation(const ERHIFeatureLevel::Type MaxFeatureLevel)
	{
		return MaxFeatureLevel >= ERHIFeatureLevel::SM5;
	}
};

class FKavriPBDGridCountCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDGridCountCS);

public:
	// The ranks it hands out order the items of a cell, and so the neighbour sums of every later
	// pass: its groups run in order.
	static constexpr bool bGroupsRunInParallel = false;
	using FParameters = FKavriPBDGridParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDGridScatterCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDGridScatterCS);

public:
	using FParameters = FKavriPBDGridParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDBlockScanCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDBlockScanCS);

public:
	using FParameters = FKavriPBDGridParameters;
	// One group scans one block of this many elements.
	static constexpr int32 BlockSize = 1024;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDScanAddOffsetsCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDScanAddOffsetsCS);

public:
	using FParameters = FKavriPBDGridParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDShiftPositionsCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDShiftPositionsCS);

public:
	using FParameters = FKavriPBDShiftParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidKillCompactCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidKillCompactCS);

public:
	// Its appends order the live list (the grid's items) and the free list (the slots emission
	// takes): its groups run in order.
	static constexpr bool bGroupsRunInParallel = false;
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidEmitCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidEmitCS);

public:
	// Which free slot a request takes, and where it joins the live list, follow the order of its
	// threads: its groups run in order.
	static constexpr bool bGroupsRunInParallel = false;
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidIndirectArgsCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidIndirectArgsCS);

public:
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidPredictCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidPredictCS);

public:
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidLambdaCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidLambdaCS);

public:
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidDeltaCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidDeltaCS);

public:
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidApplyCollideCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidApplyCollideCS);

public:
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidVelocityCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidVelocityCS);

public:
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidVorticityCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidVorticityCS);

public:
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidViscosityCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidViscosityCS);

public:
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFluidSettleCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFluidSettleCS);

public:
	// Its events are delivered, and stains spawned, in the order it appends them: its groups run in
	// order.
	static constexpr bool bGroupsRunInParallel = false;
	using FParameters = FKavriPBDFluidParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFleshSkinTargetsCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFleshSkinTargetsCS);

public:
	using FParameters = FKavriPBDFleshParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFleshClusterRestCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFleshClusterRestCS);

public:
	using FParameters = FKavriPBDFleshParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFleshPredictCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFleshPredictCS);

public:
	using FParameters = FKavriPBDFleshParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFleshClusterFitCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFleshClusterFitCS);

public:
	using FParameters = FKavriPBDFleshParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFleshShapeMatchCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFleshShapeMatchCS);

public:
	using FParameters = FKavriPBDFleshParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFleshConstraintsCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFleshConstraintsCS);

public:
	// A particle reads the predictions of other characters' particles, which other groups of the
	// same pass write: the groups run one after another, so those reads see a fixed order.
	static constexpr bool bGroupsRunInParallel = false;
	using FParameters = FKavriPBDFleshParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};

class FKavriPBDFleshVelocityCS : public FKavriPBDShader
{
	DECLARE_GLOBAL_SHADER(FKavriPBDFleshVelocityCS);

public:
	using FParameters = FKavriPBDFleshParameters;
	void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const;
};
