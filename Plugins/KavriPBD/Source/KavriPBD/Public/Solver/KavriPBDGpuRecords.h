#pragma once

#include "CoreMinimal.h"

#include <cstddef>

// The element records of the solver's GPU buffers, 32-bit words in the order the shaders declare
// them (the shader files mirror these structures exactly, so sizes and offsets are part of the
// format). Positions are relative to the step's simulation origin, in cm; velocities in cm/s.
// Each record's default is the placeholder element an empty list is uploaded as.

struct FPBDCharacter
{
	int32 ParticleStart = 0;
	int32 ParticleCount = 0;
	int32 ClusterStart = 0;
	int32 ClusterCount = 0;
	// The inertia transform is at BoneStart - 1.
	int32 BoneStart = 0;
	int32 MorphStart = 0;
	int32 MorphCount = 0;
	int32 MorphDeltaStart = 0;
	int32 ColliderStart = 0;
	int32 ColliderCount = 0;
	int32 LOD = 3;
	int32 FleshIterations = 0;
	// Bit 0 simulate flesh this frame, bit 1 reset to the skinned pose, bit 2 flesh active, bit 3 skinned mesh present.
	uint32 Flags = 0;
	uint32 Pad0[3] = {0, 0, 0};
	int32 NeighbourColliderStart[4] = {0, 0, 0, 0};
	int32 NeighbourColliderCount[4] = {0, 0, 0, 0};
	float Position[3] = {0.f, 0.f, 0.f};
	float FluidKillDistance = 1500.f;
	float StiffnessScale = 1.f;
	float DampingScale = 1.f;
	float MassScale = 1.f;
	float GravityScale = 1.f;
	float PinningScale = 1.f;
	float Pad1 = 1.f;
	float InertiaScale = 1.f;
	uint32 Pad2 = 0;
};

// Three rows of an affine transform for column vectors: p' = (R0 · (p, 1), R1 · (p, 1), R2 · (p, 1)).
struct FPBDBone
{
	float R0[4] = {1.f, 0.f, 0.f, 0.f};
	float R1[4] = {0.f, 1.f, 0.f, 0.f};
	float R2[4] = {0.f, 0.f, 1.f, 0.f};
};

struct FPBDCollider
{
	// Centre of a sphere, box or plane; first end of a capsule.
	float P0[3] = {0.f, 0.f, 0.f};
	float Radius = 0.f;
	// Capsule: second end; box: half extents; plane: normal; sphere: unused.
	float P1[3] = {0.f, 0.f, 1.f};
	// EKavriPBDColliderShape as a float.
	float Shape = 0.f;
	// Box orientation (x, y, z, w).
	float Rotation[4] = {0.f, 0.f, 0.f, 1.f};
	float Friction = 0.3f;
	float Adhesion = 1.f;
	// Owning character slot, -1 for world colliders.
	float OwnerSlot = -1.f;
	uint32 Pad = 0;
};

struct FPBDEmit
{
	float Position[3] = {0.f, 0.f, 0.f};
	float Lifetime = 5.f;
	float Velocity[3] = {0.f, 0.f, 0.f};
	uint32 Pad0 = 0;
	uint32 FluidType = 0;
	// Owning character slot, 0xFFFF for none.
	uint32 OwnerSlot = 0xFFFF;
	uint32 Pad1[2] = {0, 0};
};

// The solver's material of one fluid type; note that Drag follows the two settle values here.
struct FPBDFluidMaterial
{
	float Viscosity = 0.05f;
	float Cohesion = 0.1f;
	float Adhesion = 0.f;
	float Friction = 0.2f;
	float SettleTime = 1.5f;
	float SettleSpeed = 8.f;
	float Drag = 0.05f;
	float Vorticity = 0.f;
};

// Where a fluid particle came to rest, read back to the game thread.
struct FPBDSettleEvent
{
	float Position[3] = {0.f, 0.f, 0.f};
	// The integer part, clamped to 0 to 7, is the EKavriPBDFluidType value.
	float FluidType = 0.f;
	float Normal[3] = {0.f, 0.f, 1.f};
	// A whole number, negative for none.
	float OwnerSlot = -1.f;
};

static_assert(sizeof(FPBDCharacter) == 144 && offsetof(FPBDCharacter, Flags) == 48 && offsetof(FPBDCharacter, NeighbourColliderStart) == 64
	&& offsetof(FPBDCharacter, NeighbourColliderCount) == 80 && offsetof(FPBDCharacter, Position) == 96 && offsetof(FPBDCharacter, FluidKillDistance) == 108
	&& offsetof(FPBDCharacter, StiffnessScale) == 112 && offsetof(FPBDCharacter, PinningScale) == 128 && offsetof(FPBDCharacter, InertiaScale) == 136);
static_assert(sizeof(FPBDBone) == 48 && offsetof(FPBDBone, R1) == 16 && offsetof(FPBDBone, R2) == 32);
static_assert(sizeof(FPBDCollider) == 64 && offsetof(FPBDCollider, Radius) == 12 && offsetof(FPBDCollider, P1) == 16 && offsetof(FPBDCollider, Shape) == 28
	&& offsetof(FPBDCollider, Rotation) == 32 && offsetof(FPBDCollider, Friction) == 48 && offsetof(FPBDCollider, Adhesion) == 52
	&& offsetof(FPBDCollider, OwnerSlot) == 56);
static_assert(sizeof(FPBDEmit) == 48 && offsetof(FPBDEmit, Lifetime) == 12 && offsetof(FPBDEmit, Velocity) == 16 && offsetof(FPBDEmit, FluidType) == 32
	&& offsetof(FPBDEmit, OwnerSlot) == 36);
static_assert(sizeof(FPBDFluidMaterial) == 32 && offsetof(FPBDFluidMaterial, SettleTime) == 16 && offsetof(FPBDFluidMaterial, Drag) == 24
	&& offsetof(FPBDFluidMaterial, Vorticity) == 28);
static_assert(sizeof(FPBDSettleEvent) == 32 && offsetof(FPBDSettleEvent, FluidType) == 12 && offsetof(FPBDSettleEvent, Normal) == 16
	&& offsetof(FPBDSettleEvent, OwnerSlot) == 28);
