#pragma once

#include "CoreMinimal.h"
#include "Solver/KavriPBDGpuRecords.h"

// What the game thread hands the render-thread solver once per frame in the render command
// "KavriPBDStep". Made on the game thread, shared by a thread-safe reference that the command
// keeps alive, and never changed once the command is queued:
//
//   const TSharedRef<FKavriPBDStepInput, ESPMode::ThreadSafe> Input = MakeShared<FKavriPBDStepInput, ESPMode::ThreadSafe>();
//   Input->NumSubsteps = 1;
//   Input->RestDensity = ComputeFluidRestDensity(Input->FluidRadius);
//   EnqueueKavriPBDStep(Solver, Input, nullptr);
struct FKavriPBDStepInput
{
	// 0 when the command only delivers a flesh upload.
	int32 NumSubsteps = 0;
	float SubstepDeltaTime = 1.f / 60.f;
	FVector3f Gravity = FVector3f(0.f, 0.f, -980.f);
	// New origin minus old origin when the origin moved this frame.
	FVector3f OriginShift = FVector3f(0.f, 0.f, 0.f);
	FVector SimOrigin = FVector(0.0, 0.0, 0.0);
	TArray<FPBDCharacter> Characters;
	TArray<FPBDBone> Bones;
	TArray<float> MorphWeights;
	// World colliders first, then each character's skeletal colliders in slot order.
	TArray<FPBDCollider> Colliders;
	int32 NumWorldColliders = 0;
	TArray<FPBDEmit> Emits;
	// Exactly eight, indexed by EKavriPBDFluidType.
	TArray<FPBDFluidMaterial> Materials;
	int32 FleshIterations = 3;
	int32 FluidIterations = 3;
	float FluidRadius = 1.f;
	float RestDensity = 1.f;
	float SCorrK = 0.1f;
	float SCorrN = 4.f;
	float SCorrDq = 0.2f;
	float FluidMaxSpeed = 2000.f;
	float FleshCellSize = 3.f;
	float FleshDamping = 2.f;
	float FleshSleepSpeed = 0.5f;
	float ContactRestFilter = 1.3f;
	// Relative to SimOrigin.
	float KillPlaneZ = -100000.f;
	uint8 bGlobalDistanceFieldCollision = 1;
	float GlobalDistanceFieldBias = 1.f;
	float GlobalDistanceFieldFriction = 0.3f;
	uint8 bDebugReadback = 0;
	uint8 bClearFluid = 0;
};

// The baked flesh of every character that has flesh, concatenated in slot order; each array
// fills the solver buffer of its name.
struct FKavriPBDFleshUpload
{
	TArray<FVector4f> FleshRest;
	TArray<FUintVector4> FleshSkinIdx;
	TArray<FVector4f> FleshSkinW;
	TArray<FVector4f> FleshParams;
	TArray<FVector4f> FleshParams2;
	TArray<uint32> FleshInfo;
	TArray<FUintVector4> FleshIgnore;
	TArray<uint32> FleshPCStart;
	TArray<uint32> FleshPCCount;
	TArray<uint32> FleshPCList;
	TArray<FVector4f> FleshMorphDeltas;
	TArray<uint32> ClusterPStart;
	TArray<uint32> ClusterPCount;
	TArray<uint32> ClusterPList;
	TArray<FVector4f> ClusterParams;
	TArray<FVector4f> ClusterParams2;
	TArray<FIntVector4> BindClusters;
	TArray<FVector4f> BindWeights;
	TArray<FVector4f> BindRestPos;
	int32 NumFleshParticles = 0;
	int32 NumClusters = 0;
};

// The rest density of smoothing radius H: the poly6 sum over the 7 x 7 x 7 lattice of spacing
// 0.6 H around a particle, in single precision, at least 1e-6.
float ComputeFluidRestDensity(float FluidRadius);
