#pragma once

// The flesh bake: from a skeletal mesh's reference pose, skinning and morphs and the flesh volumes
// to the particles and clusters of a flesh asset (BakeFleshAsset).

#include "CoreMinimal.h"

class UKavriPBDFleshAsset;
class UPhysicsAsset;
struct FReferenceSkeleton;

// A morph target's offsets, one per mesh vertex.
struct FKavriPBDFleshBakeMorph
{
	FName Name;
	TArray<FVector3f> Deltas;
};

// What the bake reads of a skeletal mesh: its reference skeleton, the physics asset whose
// shapes the flesh ignores where it lies inside them, and the reference-pose vertices of LOD 0
// with their skinning and morph offsets (the editor takes these from the imported model).
struct FKavriPBDFleshBakeMesh
{
	const FReferenceSkeleton* Skeleton = nullptr;
	const UPhysicsAsset* PhysicsAsset = nullptr;
	// Mesh space, reference pose.
	TArray<FVector3f> Positions;
	// Four influences per vertex: bone indices of Skeleton and their weights.
	TArray<FIntVector4> SkinIndices;
	TArray<FVector4f> SkinWeights;
	TArray<FKavriPBDFleshBakeMorph> Morphs;
};

namespace KavriPBD
{
	// The flesh asset's bake: turns the asset's regions over the mesh into the baked arrays the
	// solver reads, and writes BakeReport. Game thread, editor work.
	//
	// 	FKavriPBDFleshBakeMesh Mesh;
	// 	Mesh.Skeleton = &SkeletalMesh->GetRefSkeleton();
	// 	Mesh.Positions = ...;  // and SkinIndices, SkinWeights, Morphs
	// 	if (!KavriPBD::BakeFleshAsset(*Asset, Mesh)) { UE_LOG(..., TEXT("%s"), *Asset->BakeReport); }
	//
	// Each region makes its particles (from its soft vertices thinned to ParticleSpacing, or a
	// lattice filling its volumes), clusters them by farthest-point seeds, and every mesh vertex
	// near a particle is bound to particles or clusters (BindMode). A mesh whose arrays disagree,
	// or a bake that makes no particle, fails: the baked arrays stay as they were and only the
	// report changes. Unknown bones and morph targets are named in the report and skipped.
	bool BakeFleshAsset(UKavriPBDFleshAsset& Asset, const FKavriPBDFleshBakeMesh& Mesh);
}
