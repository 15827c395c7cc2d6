#pragma once

#include "CoreMinimal.h"
#include "Containers/Queue.h"
#include "GlobalDistanceFieldParameters.h"
#include "RHIGPUReadback.h"
#include "RenderGraphBuilder.h"
#include "Shaders/KavriPBDShaderParameters.h"
#include "Solver/KavriPBDGpuRecords.h"
#include "Solver/KavriPBDStepInput.h"

// The render-thread half of the simulation: the persistent GPU buffers, the two hash grids, the
// readback ring and the queues through which results reach the game thread.
//
//   // game thread
//   TSharedRef<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Solver = MakeShared<FKavriPBDGpuSolver, ESPMode::ThreadSafe>(Config);
//   EnqueueKavriPBDStep(Solver, Input, nullptr);        // each frame
//   FKavriPBDSettleBatch Batch; while (Solver->SettleQueue.Dequeue(Batch)) { ... }
//
// The constructor runs on the game thread and makes no buffer; every other member function
// runs on the render thread and only records passes into the graph it is given (nothing runs
// before that graph executes). No lock guards the solver: its state belongs to the render
// thread, and the two queues (many producers, one consumer, the game thread) are the only
// meeting point. The last reference must be released on the render thread.
//
// Fluid state layout, which every fluid kernel follows:
// - "KavriPBD.FluidPos": xyz position relative to the step's origin; w the lifetime left, s.
// - "KavriPBD.FluidVelA"/"VelB": xyz velocity; w the seconds the particle has been slow (settle timer).
// - "KavriPBD.FluidPred": xyz predicted position; w the bits of the packed normal of the
//   particle's last contact in this substep (KavriPBD::PackContactNormal), 0 without contact.
// - "KavriPBD.FluidDelta": xyz position correction; "KavriPBD.FluidOmega": xyz vorticity; both w 0.
// - "KavriPBD.FluidInfo": bits 0-7 fluid type, bits 8-23 owner slot (0xFFFF none), bit 24 live,
//   bit 25 settled (its settle event was written; it is written once per particle).
// - "KavriPBD.FluidStepCounters": word 0 live particles (the active list's length), word 1 free
//   slots (the free list's length), word 2 free slots taken by emission, word 3 unused (0).
// - "KavriPBD.ClusterXform", six float4 per cluster: rows 0-2 an affine transform (rotation and
//   scale in xyz, translation in w), row 3 the cluster's current centroid in xyz, rows 4-5 the
//   flesh shaders' own; an origin shift moves the three translations and row 3's xyz.
namespace KavriPBD
{
	constexpr uint32 InfoTypeMask = 0xFFu;
	constexpr uint32 InfoOwnerShift = 8;
	constexpr uint32 InfoOwnerMask = 0xFFFFu;
	constexpr uint32 InfoLive = 1u << 24;
	constexpr uint32 InfoSettled = 1u << 25;

	enum EStepCounter : uint32
	{
		CounterLive = 0,
		CounterFree = 1,
		CounterTaken = 2,
	};

	constexpr int32 MaxSubstepsPerStep = 16;
	constexpr int32 ReadbackRingSize = 3;
}

// The sizes the solver is made with; sanitized by the constructor and fixed for its life.
struct FKavriPBDSolverConfig
{
	int32 MaxFluidParticles = 32768;
	int32 FluidGridCells = 131072;
	int32 MaxFleshParticles = 65536;
	int32 MaxClusters = 8192;
	int32 FleshGridCells = 65536;
	int32 MaxEmitPerStep = 2048;
	int32 MaxSettleEventsPerFrame = 1024;
};

// One persistent buffer: made once (zero-cleared in the graph that makes it) and registered in every later graph.
struct FKavriPBDPooledBuffer
{
	TRefCountPtr<FRDGPooledBuffer> Pooled;
	FRDGBufferDesc Desc;
	FRDGBufferRef Graph = nullptr;
	bool bNeedsClear = false;

	FRDGBufferRef Ensure(FRDGBuilder& GraphBuilder, const FRDGBufferDesc& InDesc, const TCHAR* Name);
	// Registers a buffer that already exists, without comparing its size; null when there is none.
	FRDGBufferRef Register(FRDGBuilder& GraphBuilder, const TCHAR* Name);
};

// A hash grid of the counting sort.
struct FKavriPBDGrid
{
	FKavriPBDPooledBuffer CellCount;
	FKavriPBDPooledBuffer CellStart;
	FKavriPBDPooledBuffer BlockSums;
	FKavriPBDPooledBuffer BlockSumsScanned;
	FKavriPBDPooledBuffer Scratch;
	FKavriPBDPooledBuffer ItemHash;
	FKavriPBDPooledBuffer ItemRank;
	FKavriPBDPooledBuffer Sorted;
	uint32 NumCells = 1024;
	uint32 NumItems = 0;

	void EnsureBuffers(FRDGBuilder& GraphBuilder);
	uint32 GetNumBlocks() const
	{
		return FMath::Max(NumCells / 1024u, 1u);
	}
};

// What renderers and the Niagara interface read of the fluid; graph buffers of the caller's graph.
struct FKavriPBDFluidBuffers
{
	FRDGBufferRef Pos = nullptr;
	FRDGBufferRef Vel = nullptr;
	FRDGBufferRef Info = nullptr;
	FRDGBufferRef ActiveList = nullptr;
	FRDGBufferRef StepCounters = nullptr;
	FRDGBufferRef IndirectArgs = nullptr;
	int32 PoolSize = 0;
};

// What the flesh deformer reads.
struct FKavriPBDFleshBuffers
{
	FRDGBufferRef ClusterXform = nullptr;
	FRDGBufferRef ClusterState = nullptr;
	FRDGBufferRef BindClusters = nullptr;
	FRDGBufferRef BindWeights = nullptr;
	FRDGBufferRef BindRestPos = nullptr;
	FRDGBufferRef FleshPos = nullptr;
	FRDGBufferRef FleshTarget = nullptr;
	FRDGBufferRef FleshPCStart = nullptr;
	FRDGBufferRef FleshPCList = nullptr;
	int32 NumClusters = 0;
	int32 NumFleshParticles = 0;
};

// The settle events of one step, positions relative to Origin.
struct FKavriPBDSettleBatch
{
	FVector Origin = FVector(0.0, 0.0, 0.0);
	TArray<FPBDSettleEvent> Events;
};

// A copy of the simulation state of one step, immutable once queued.
struct FKavriPBDDebugSnapshot
{
	FVector Origin = FVector(0.0, 0.0, 0.0);
	TArray<FVector4f> FluidPos;
	TArray<uint32> FluidInfo;
	TArray<FVector4f> FleshPos;
	TArray<FVector4f> ClusterXform;
	uint32 Counter0 = 0;
	uint32 Counter1 = 0;
};

// One slot of the readback ring.
struct FKavriPBDReadbackSlot
{
	FRHIGPUBufferReadback EventCounter{TEXT("KavriPBD.EventCounter")};
	FRHIGPUBufferReadback Events{TEXT("KavriPBD.Events")};
	FRHIGPUBufferReadback DebugFluidPos{TEXT("KavriPBD.DebugFluidPos")};
	FRHIGPUBufferReadback DebugFluidInfo{TEXT("KavriPBD.DebugFluidInfo")};
	FRHIGPUBufferReadback DebugStepCounters{TEXT("KavriPBD.DebugStepCounters")};
	FRHIGPUBufferReadback DebugFleshPos{TEXT("KavriPBD.DebugFleshPos")};
	FRHIGPUBufferReadback DebugClusterXform{TEXT("KavriPBD.DebugClusterXform")};
	bool bPending = false;
	bool bDebug = false;
	FVector Origin = FVector(0.0, 0.0, 0.0);
	int32 NumFleshParticles = 0;
	int32 NumClusters = 0;
};

class FKavriPBDGpuSolver
{
public:
	explicit FKavriPBDGpuSolver(const FKavriPBDSolverConfig& InConfig);
	~FKavriPBDGpuSolver();
	FKavriPBDGpuSolver(const FKavriPBDGpuSolver&) = delete;
	FKavriPBDGpuSolver& operator=(const FKavriPBDGpuSolver&) = delete;

	// Makes (and zero-clears, once) every persistent buffer and registers them all in the graph.
	void EnsureBuffers(FRDGBuilder& GraphBuilder);
	// Replaces the nineteen flesh asset buffers with the upload's arrays and asks the next step to restart the flesh.
	void UploadFleshAssets(FRDGBuilder& GraphBuilder, const FKavriPBDFleshUpload& Upload);
	// The per-frame uploads and the origin shift of a step.
	void UploadFrame(FRDGBuilder& GraphBuilder, const FKavriPBDStepInput& Input);
	// One frame: poll earlier readbacks, upload, run the substeps, enqueue this step's readbacks.
	void Step(FRDGBuilder& GraphBuilder, const FKavriPBDStepInput& Input);

	FKavriPBDFluidBuffers GetFluidBuffers(FRDGBuilder& GraphBuilder);
	FKavriPBDFleshBuffers GetFleshBuffers(FRDGBuilder& GraphBuilder);

	// Keeps a view's distance field for the next steps' collisions, when it is usable.
	void CaptureGlobalDistanceField(const FGlobalDistanceFieldParameterData& ParameterData, const FVector& PreViewTranslation);
	// The distance-field members of a fluid or flesh parameter structure.
	template<typename ParameterStructType>
	void FillGlobalDistanceFieldParameters(const FKavriPBDStepInput& Input, ParameterStructType& Parameters) const
	{
		const bool bUse = Input.bGlobalDistanceFieldCollision != 0 && bGlobalDistanceFieldValid;
		Parameters.GDF = SetGlobalDistanceFieldParameters(bUse ? GlobalDistanceFieldData : FGlobalDistanceFieldParameterData());
		Parameters.bUseGDF = bUse ? 1u : 0u;
		const FVector Translated = Input.SimOrigin + GlobalDistanceFieldPreViewTranslation;
		Parameters.GDFOriginTranslated = FVector3f(float(Translated.X), float(Translated.Y), float(Translated.Z));
	}

	// The shift passes of one buffer; nothing for an absent buffer or no elements.
	static void AddShiftPass(FRDGBuilder& GraphBuilder, const FVector3f& Shift, FRDGBufferRef Buffer, uint32 NumElements, uint32 Mode);
	// The counting sort of Grid over the positions; the items are the elements IndexList names (or
	// all), their count read from CountBuffer on the GPU (or NumItemsDirect), the count and scatter
	// dispatched from IndirectArgs when given.
	static void AddGridSortPasses(FRDGBuilder& GraphBuilder, FKavriPBDGrid& Grid, FRDGBufferRef Positions, FRDGBufferRef IndexList,
		FRDGBufferRef CountBuffer, float CellSize, FRDGBufferRef IndirectArgs, uint32 NumItemsDirect);

	// One flesh substep of a step (i = SubstepIndex); records nothing without flesh particles or characters.
	void StepFlesh(FRDGBuilder& GraphBuilder, const FKavriPBDStepInput& Input, int32 SubstepIndex);
	// One cluster-fit dispatch over the clusters.
	static void AddClusterFitPass(FRDGBuilder& GraphBuilder, FRDGEventName&& Name, FKavriPBDFleshParameters* Parameters, uint32 NumClusters);

	// One fluid substep of a step (i = SubstepIndex).
	void StepFluid(FRDGBuilder& GraphBuilder, const FKavriPBDStepInput& Input, int32 SubstepIndex);

	void EnqueueReadback(FRDGBuilder& GraphBuilder, const FKavriPBDStepInput& Input);
	void PollReadbacks();

	TQueue<FKavriPBDSettleBatch, EQueueMode::Mpsc> SettleQueue;
	TQueue<TSharedPtr<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe>, EQueueMode::Mpsc> DebugQueue;

	const FKavriPBDSolverConfig Config;

	FKavriPBDPooledBuffer FluidPos;
	FKavriPBDPooledBuffer FluidVelA;
	FKavriPBDPooledBuffer FluidVelB;
	FKavriPBDPooledBuffer FluidPred;
	FKavriPBDPooledBuffer FluidDelta;
	FKavriPBDPooledBuffer FluidOmega;
	FKavriPBDPooledBuffer FluidLambda;
	FKavriPBDPooledBuffer FluidInfo;
	FKavriPBDPooledBuffer FluidActiveList;
	FKavriPBDPooledBuffer FluidFreeList;
	FKavriPBDPooledBuffer FluidStepCounters;
	FKavriPBDPooledBuffer FluidEventCounter;
	FKavriPBDPooledBuffer FluidEvents;
	FKavriPBDPooledBuffer FluidIndirectArgs;
	bool bVelocityBIsCurrent = false;
	FKavriPBDGrid FluidGrid;

	FKavriPBDPooledBuffer FleshRest;
	FKavriPBDPooledBuffer FleshSkinIdx;
	FKavriPBDPooledBuffer FleshSkinW;
	FKavriPBDPooledBuffer FleshParams;
	FKavriPBDPooledBuffer FleshParams2;
	FKavriPBDPooledBuffer FleshInfo;
	FKavriPBDPooledBuffer FleshIgnore;
	FKavriPBDPooledBuffer FleshPCStart;
	FKavriPBDPooledBuffer FleshPCCount;
	FKavriPBDPooledBuffer FleshPCList;
	FKavriPBDPooledBuffer FleshMorphDeltas;
	FKavriPBDPooledBuffer ClusterPStart;
	FKavriPBDPooledBuffer ClusterPCount;
	FKavriPBDPooledBuffer ClusterPList;
	FKavriPBDPooledBuffer ClusterParams;
	FKavriPBDPooledBuffer ClusterParams2;
	FKavriPBDPooledBuffer BindClusters;
	FKavriPBDPooledBuffer BindWeights;
	FKavriPBDPooledBuffer BindRestPos;
	int32 NumFleshParticles = 0;
	int32 NumClusters = 0;
	bool bFleshResetPending = false;

	FKavriPBDPooledBuffer FleshPos;
	FKavriPBDPooledBuffer FleshVel;
	FKavriPBDPooledBuffer FleshPred;
	FKavriPBDPooledBuffer FleshMorphedRest;
	FKavriPBDPooledBuffer FleshTarget;
	FKavriPBDPooledBuffer ClusterRest;
	FKavriPBDPooledBuffer ClusterState;
	FKavriPBDPooledBuffer ClusterXform;
	FKavriPBDGrid FleshGrid;

	FRDGBufferRef CharactersBuffer = nullptr;
	FRDGBufferRef BonesBuffer = nullptr;
	FRDGBufferRef MorphWeightsBuffer = nullptr;
	FRDGBufferRef CollidersBuffer = nullptr;
	FRDGBufferRef EmitsBuffer = nullptr;
	FRDGBufferRef MaterialsBuffer = nullptr;
	int32 NumCharacters = 0;
	int32 NumWorldColliders = 0;

	FGlobalDistanceFieldParameterData GlobalDistanceFieldData;
	FVector GlobalDistanceFieldPreViewTranslation = FVector(0.0, 0.0, 0.0);
	bool bGlobalDistanceFieldValid = false;

	TArray<TUniquePtr<FKavriPBDReadbackSlot>> ReadbackRing;
	int32 ReadbackWriteIndex = 0;

	FVector SimOrigin = FVector(0.0, 0.0, 0.0);
	float ParticleRadius = 0.3f;
	bool bHasStepped = false;
	bool bBuffersCreated = false;

private:
	// The current (false) or next (true) fluid velocity buffer of this substep.
	FKavriPBDPooledBuffer& GetFluidVelocity(bool bNext)
	{
		return (bVelocityBIsCurrent != bNext) ? FluidVelB : FluidVelA;
	}
	bool bWarnedNoSubstepTime = false;
};

// The render command "KavriPBDStep": uploads the flesh record first when there is one, then steps.
void EnqueueKavriPBDStep(const TSharedRef<FKavriPBDGpuSolver, ESPMode::ThreadSafe>& Solver, const TSharedRef<const FKavriPBDStepInput, ESPMode::ThreadSafe>& Input,
	const TSharedPtr<const FKavriPBDFleshUpload, ESPMode::ThreadSafe>& FleshUpload);
// The render command "KavriPBDReleaseSolver": the solver's last reference goes on the render thread.
void EnqueueKavriPBDReleaseSolver(TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe>&& Solver);
