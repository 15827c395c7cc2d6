/*
 * Carries the constants and buffer views of the grid, origin-shift, fluid and flesh kernels; the
 * structures hold data only, and each shader names one of them as its FParameters and reads it in
 * ExecuteGroup. SRV members are inputs and UAV members can be written, which lets the graph order
 * passes that touch the same buffer. The grid passes produce cell starts, counts and sorted items,
 * which the fluid and flesh structures take back as read-only views, so a sort has to be recorded
 * before the passes that search its grid.
 */
#pragma once

#include "CoreMinimal.h"
#include "GlobalDistanceFieldParameters.h"
#include "RenderGraphResources.h"

// The parameter structures of the solver's compute shaders, members in the shaders' declaration
// order. Booleans travel as uint 0 or 1; an unset view is null and reads as empty. Each pass
// allocates its own structure from the graph (GraphBuilder.AllocParameters), so a structure is
// never shared between passes.

// Grid counting sort and its scan.
struct FKavriPBDGridParameters
{
	// Used as the item count when bCountFromBuffer is 0; otherwise the count is read from
	// CountBuffer on the GPU.
	uint32 NumItemsDirect = 0;
	uint32 bCountFromBuffer = 0;
	uint32 bUseIndexList = 0;
	// A bit mask reaches every cell only when the cell count is a power of two: 1024 cells go with
	// mask 1023.
	uint32 HashMask = 0;
	float InvCellSize = 1.f;
	uint32 ScanNum = 0;
	FRDGBufferSRVRef Positions = nullptr;
	FRDGBufferSRVRef IndexList = nullptr;
	FRDGBufferSRVRef CountBuffer = nullptr;
	FRDGBufferUAVRef CellCount = nullptr;
	FRDGBufferUAVRef CellStart = nullptr;
	FRDGBufferUAVRef ItemHash = nullptr;
	// An item's place within its cell: with a cell start of 10, rank 2 lands in sorted slot 12.
	FRDGBufferUAVRef ItemRank = nullptr;
	FRDGBufferUAVRef Sorted = nullptr;
	FRDGBufferSRVRef ScanIn = nullptr;
	FRDGBufferUAVRef ScanOut = nullptr;
	// One total per 1024-element block, so 131072 cells give 128 sums.
	FRDGBufferUAVRef BlockSums = nullptr;
	FRDGBufferSRVRef BlockOffsets = nullptr;
	FRDGBufferAccess IndirectArgs;
};

// Origin shift of one buffer.
struct FKavriPBDShiftParameters
{
	uint32 Num = 0;
	// 0: every element is a position; 1: cluster transforms, six float4 per cluster.
	uint32 Mode = 0;
	// In mode 1 this moves translations and centroids only, because a new origin leaves rotation
	// and scale unchanged.
	FVector3f Shift = FVector3f(0.f, 0.f, 0.f);
	FRDGBufferUAVRef Positions = nullptr;
};

// Every fluid kernel.
struct FKavriPBDFluidParameters
{
	uint32 MaxParticles = 0;
	uint32 NumEmit = 0;
	uint32 EmitOffset = 0;
	uint32 NumCharacters = 0;
	uint32 NumWorldColliders = 0;
	uint32 MaxEvents = 0;
	uint32 NumFleshParticles = 0;
	uint32 bResetAll = 0;
	float Dt = 0.f;
	float H = 1.f;
	float InvCellSize = 1.f;
	// Must match the mask the grid was sorted with, as must InvCellSize, or lookups land in the
	// wrong cells.
	uint32 HashMask = 0;
	float RestDensity = 1.f;
	float InvRestDensity = 1.f;
	float ParticleRadius = 0.3f;
	float RestDistance = 0.6f;
	float Epsilon = 100.f;
	// Scales the artificial pressure term of position-based fluids; at 0 the term vanishes.
	float SCorrK = 0.f;
	float SCorrN = 4.f;
	float SCorrDqW = 0.f;
	float KillZ = -100000.f;
	float MaxSpeed = 2500.f;
	FVector3f Gravity = FVector3f(0.f, 0.f, 0.f);
	float FleshInvCellSize = 1.f;
	uint32 FleshHashMask = 0;
	uint32 bUseGDF = 0;
	float GDFBias = 0.f;
	float GDFFriction = 0.f;
	// Simulation origin plus pre-view translation, summed in doubles before narrowing: 1000000 and
	// -999900 give 100.
	FVector3f GDFOriginTranslated = FVector3f(0.f, 0.f, 0.f);
	FGlobalDistanceFieldParameters2 GDF;
	FRDGBufferSRVRef Characters = nullptr;
	FRDGBufferSRVRef Colliders = nullptr;
	FRDGBufferSRVRef Emits = nullptr;
	FRDGBufferSRVRef Materials = nullptr;
	FRDGBufferSRVRef GridCellStart = nullptr;
	FRDGBufferSRVRef GridCellCount = nullptr;
	FRDGBufferSRVRef GridSorted = nullptr;
	FRDGBufferSRVRef FleshPos = nullptr;
	FRDGBufferSRVRef FleshRest = nullptr;
	FRDGBufferSRVRef FleshGridCellStart = nullptr;
	FRDGBufferSRVRef FleshGridCellCount = nullptr;
	FRDGBufferSRVRef FleshGridSorted = nullptr;
	FRDGBufferUAVRef Pos = nullptr;
	FRDGBufferUAVRef Vel = nullptr;
	// Separate from Vel so that a thread can read neighbours' velocities while others write their
	// results.
	FRDGBufferUAVRef VelOut = nullptr;
	FRDGBufferUAVRef Pred = nullptr;
	FRDGBufferUAVRef Delta = nullptr;
	FRDGBufferUAVRef Omega = nullptr;
	FRDGBufferUAVRef Lambda = nullptr;
	FRDGBufferUAVRef Info = nullptr;
	FRDGBufferUAVRef ActiveList = nullptr;
	FRDGBufferUAVRef FreeList = nullptr;
	FRDGBufferUAVRef StepCounters = nullptr;
	FRDGBufferUAVRef EventCounter = nullptr;
	FRDGBufferUAVRef Events = nullptr;
	// Writable view for the pass that fills the dispatch arguments; passes dispatched from them
	// declare the buffer through IndirectArgs instead.
	FRDGBufferUAVRef IndirectArgsUAV = nullptr;
	FRDGBufferAccess IndirectArgs;
};

// Every flesh kernel.
struct FKavriPBDFleshParameters
{
	uint32 bFirstStep = 0;
	uint32 NumParticles = 0;
	uint32 NumClusters = 0;
	uint32 NumCharacters = 0;
	uint32 NumWorldColliders = 0;
	uint32 Iteration = 0;
	// 0 the fit inside the iterations, 1 the final fit, 2 the fit to the skinned targets.
	uint32 FitMode = 0;
	uint32 HashMask = 0;
	uint32 bResetAll = 0;
	float Dt = 0.f;
	float InvCellSize = 1.f;
	float Damping = 0.f;
	float ContactRestFilter = 0.f;
	float SleepSpeed = 0.f;
	FVector3f Gravity = FVector3f(0.f, 0.f, 0.f);
	// FillGlobalDistanceFieldParameters is a template over this and the fluid structure, so
	// bUseGDF, GDF and GDFOriginTranslated must keep the same names in both. It leaves GDFBias and
	// GDFFriction unset.
	uint32 bUseGDF = 0;
	float GDFBias = 0.f;
	float GDFFriction = 0.f;
	FVector3f GDFOriginTranslated = FVector3f(0.f, 0.f, 0.f);
	FGlobalDistanceFieldParameters2 GDF;
	FRDGBufferSRVRef Characters = nullptr;
	FRDGBufferSRVRef Colliders = nullptr;
	FRDGBufferSRVRef Bones = nullptr;
	FRDGBufferSRVRef MorphWeights = nullptr;
	FRDGBufferSRVRef Rest = nullptr;
	FRDGBufferSRVRef SkinIdx = nullptr;
	FRDGBufferSRVRef SkinW = nullptr;
	FRDGBufferSRVRef Params = nullptr;
	FRDGBufferSRVRef Params2 = nullptr;
	FRDGBufferSRVRef Info = nullptr;
	FRDGBufferSRVRef Ignore = nullptr;
	FRDGBufferSRVRef PCStart = nullptr;
	FRDGBufferSRVRef PCCount = nullptr;
	FRDGBufferSRVRef PCList = nullptr;
	FRDGBufferSRVRef MorphDeltas = nullptr;
	FRDGBufferSRVRef CPStart = nullptr;
	FRDGBufferSRVRef CPCount = nullptr;
	FRDGBufferSRVRef CPList = nullptr;
	FRDGBufferSRVRef ClusterParams = nullptr;
	FRDGBufferSRVRef ClusterParams2 = nullptr;
	FRDGBufferSRVRef GridCellStart = nullptr;
	FRDGBufferSRVRef GridCellCount = nullptr;
	FRDGBufferSRVRef GridSorted = nullptr;
	FRDGBufferUAVRef Pos = nullptr;
	FRDGBufferUAVRef Vel = nullptr;
	FRDGBufferUAVRef Pred = nullptr;
	FRDGBufferUAVRef MorphedRest = nullptr;
	FRDGBufferUAVRef Target = nullptr;
	FRDGBufferUAVRef ClusterRest = nullptr;
	FRDGBufferUAVRef ClusterState = nullptr;
	// Six float4 per cluster, so cluster 2 begins at element 12.
	FRDGBufferUAVRef ClusterXform = nullptr;
};
