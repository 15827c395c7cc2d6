/*
 * Registers the plugin's global compute shaders, tying each C++ class to a .usf source path and an
 * entry function within it. The classes fall into grid, utility, fluid and flesh groups, one .usf
 * file per group. Registration runs at module load and fixes no run order; that comes from the
 * order in which the solver adds its passes. The macro defines static data, so each class may be
 * registered only once, in a .cpp and not in a header.
 */
#include "Shaders/KavriPBDShaders.h"

// The entry name is the class name without its FKavriPBD prefix. It is a plain string, so a
// misspelling passes the C++ compiler and fails only when the shader is compiled.
IMPLEMENT_GLOBAL_SHADER(FKavriPBDGridCountCS, "/Plugin/KavriPBD/Private/KavriPBDGrid.usf", "GridCountCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDGridScatterCS, "/Plugin/KavriPBD/Private/KavriPBDGrid.usf", "GridScatterCS", SF_Compute);
// Runs between count and scatter although it is listed after both. Counts 2, 0, 3 scan to starts
// 0, 2, 2, so the item of rank 1 in the third cell lands at place 3.
IMPLEMENT_GLOBAL_SHADER(FKavriPBDBlockScanCS, "/Plugin/KavriPBD/Private/KavriPBDGrid.usf", "BlockScanCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDScanAddOffsetsCS, "/Plugin/KavriPBD/Private/KavriPBDGrid.usf", "ScanAddOffsetsCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDShiftPositionsCS, "/Plugin/KavriPBD/Private/KavriPBDUtil.usf", "ShiftPositionsCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidKillCompactCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidKillCompactCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidEmitCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidEmitCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidIndirectArgsCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidIndirectArgsCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidPredictCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidPredictCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidLambdaCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidLambdaCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidDeltaCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidDeltaCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidApplyCollideCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidApplyCollideCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidVelocityCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidVelocityCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidVorticityCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidVorticityCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidViscosityCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidViscosityCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidSettleCS, "/Plugin/KavriPBD/Private/KavriPBDFluid.usf", "FluidSettleCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFleshSkinTargetsCS, "/Plugin/KavriPBD/Private/KavriPBDFlesh.usf", "FleshSkinTargetsCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFleshClusterRestCS, "/Plugin/KavriPBD/Private/KavriPBDFlesh.usf", "FleshClusterRestCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFleshPredictCS, "/Plugin/KavriPBD/Private/KavriPBDFlesh.usf", "FleshPredictCS", SF_Compute);
// One registration serves several passes: StepFlesh adds this shader with FitMode 0, 2 and 1.
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFleshClusterFitCS, "/Plugin/KavriPBD/Private/KavriPBDFlesh.usf", "FleshClusterFitCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFleshShapeMatchCS, "/Plugin/KavriPBD/Private/KavriPBDFlesh.usf", "FleshShapeMatchCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFleshConstraintsCS, "/Plugin/KavriPBD/Private/KavriPBDFlesh.usf", "FleshConstraintsCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFleshVelocityCS, "/Plugin/KavriPBD/Private/KavriPBDFlesh.usf", "FleshVelocityCS", SF_Compute);
