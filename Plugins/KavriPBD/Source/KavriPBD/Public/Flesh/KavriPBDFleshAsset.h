#pragma once

// The flesh asset: the volumes that bound a mesh's soft parts (the input of the bake) and the
// baked particles and clusters the solver simulates.

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Settings/KavriPBDTypes.h"
#include "UObject/SoftObjectPtr.h"
#include "KavriPBDFleshAsset.generated.h"

class UPhysicsAsset;
class USkeletalMesh;

// A volume that bounds a soft part of the mesh; an input of the bake.
USTRUCT(BlueprintType)
struct FKavriPBDFleshVolume
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName BoneName;
	UPROPERTY(EditAnywhere)
	EKavriPBDColliderShape Shape = EKavriPBDColliderShape::Sphere;
	UPROPERTY(EditAnywhere)
	FVector Center = FVector(0.0, 0.0, 0.0);
	UPROPERTY(EditAnywhere)
	FRotator Rotation = FRotator(0.0, 0.0, 0.0);
	UPROPERTY(EditAnywhere)
	float Radius = 6.f;
	UPROPERTY(EditAnywhere)
	float Length = 0.f;
};

// A soft region of the mesh and how it is baked; only VolumePreservation is read at run time.
USTRUCT(BlueprintType)
struct FKavriPBDFleshRegion
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName Name = FName(TEXT("Region"));
	UPROPERTY(EditAnywhere)
	TArray<FName> SoftBones;
	UPROPERTY(EditAnywhere)
	bool bIncludeChildBones = true;
	UPROPERTY(EditAnywhere)
	EKavriPBDFleshParticleSource ParticleSource = EKavriPBDFleshParticleSource::MeshVertices;
	UPROPERTY(EditAnywhere)
	bool bFillInterior = false;
	UPROPERTY(EditAnywhere)
	float ParticleSpacing = 2.f;
	UPROPERTY(EditAnywhere)
	float SoftnessThreshold = 0.1f;
	UPROPERTY(EditAnywhere)
	float KinematicSoftness = 0.25f;
	UPROPERTY(EditAnywhere)
	float InteriorPinDepth = 0.f;
	UPROPERTY(EditAnywhere)
	TArray<FKavriPBDFleshVolume> Volumes;
	UPROPERTY(EditAnywhere)
	int32 ParticleCount = 50;
	UPROPERTY(EditAnywhere)
	bool bClipToMesh = true;
	UPROPERTY(EditAnywhere)
	float RadiusScale = 0.55f;
	UPROPERTY(EditAnywhere)
	int32 ClusterCount = 0;
	UPROPERTY(EditAnywhere)
	int32 ClustersPerParticle = 3;
	UPROPERTY(EditAnywhere)
	float ClusterStiffness = 0.35f;
	// Becomes ClusterParams2.x of the region's clusters.
	UPROPERTY(EditAnywhere)
	float VolumePreservation = 0.5f;
	UPROPERTY(EditAnywhere)
	float SurfaceStiffness = 0.03f;
	UPROPERTY(EditAnywhere)
	float CoreStiffness = 0.6f;
	UPROPERTY(EditAnywhere)
	float StiffnessFalloff = 2.f;
	UPROPERTY(EditAnywhere)
	float KinematicDepth = 0.3f;
	UPROPERTY(EditAnywhere)
	float MaxOffset = 8.f;
	UPROPERTY(EditAnywhere)
	float GravitySag = 1.5f;
	UPROPERTY(EditAnywhere)
	float BindRadius = 4.f;
	UPROPERTY(EditAnywhere)
	float JiggleStiffness = 80.f;
	UPROPERTY(EditAnywhere)
	float JiggleDamping = 8.f;
	UPROPERTY(EditAnywhere)
	float JiggleMax = 3.f;
};

// Soft flesh of one skeletal mesh: authoring regions and the baked particles (bound to bones),
// shape-matching clusters over them and the binding of mesh vertices. The run-time program only
// reads the baked arrays; the solver subsystem concatenates them for every character that uses
// the asset. Immutable while characters use it.
UCLASS(BlueprintType)
class UKavriPBDFleshAsset : public UDataAsset
{
	GENERATED_BODY()

public:
	// The mesh the asset was made for; the flesh runs only on a character with this mesh.
	UPROPERTY(EditAnywhere)
	TSoftObjectPtr<USkeletalMesh> SkeletalMesh;
	UPROPERTY(EditAnywhere)
	TSoftObjectPtr<UPhysicsAsset> PhysicsAssetOverride;
	UPROPERTY(EditAnywhere)
	TArray<FKavriPBDFleshRegion> Regions;
	UPROPERTY(EditAnywhere)
	EKavriPBDFleshBindMode BindMode = EKavriPBDFleshBindMode::Particles;
	UPROPERTY(EditAnywhere)
	TArray<FName> MorphTargets;
	UPROPERTY(VisibleAnywhere)
	int32 BakedParticleCount = 0;
	UPROPERTY(VisibleAnywhere)
	int32 BakedClusterCount = 0;
	UPROPERTY(VisibleAnywhere)
	int32 BakedBoundVertexCount = 0;

	UPROPERTY()
	TArray<FVector3f> ParticleRest;
	UPROPERTY()
	TArray<float> ParticleRadius;
	// Bone indices of the mesh's reference skeleton.
	UPROPERTY()
	TArray<FIntVector4> ParticleSkinIndices;
	UPROPERTY()
	TArray<FVector4f> ParticleSkinWeights;
	UPROPERTY()
	TArray<FVector4f> ParticleParams;
	UPROPERTY()
	TArray<uint8> ParticleRegion;
	UPROPERTY()
	TArray<float> ParticleSoftness;
	UPROPERTY()
	TArray<float> ParticleSag;
	UPROPERTY()
	TArray<int32> ParticleSourceVertex;
	// Physics-asset shape indices each particle does not collide with.
	UPROPERTY()
	TArray<FIntVector4> ParticleIgnoreShapes;
	UPROPERTY()
	TArray<int32> ParticleClusterStart;
	UPROPERTY()
	TArray<int32> ParticleClusterCount;
	UPROPERTY()
	TArray<int32> ParticleClusterList;
	UPROPERTY()
	TArray<FName> BakedMorphNames;
	// Particle-major: particle p, morph m at p * BakedMorphNames.Num() + m.
	UPROPERTY()
	TArray<FVector3f> MorphDeltas;
	UPROPERTY()
	TArray<int32> ClusterParticleStart;
	UPROPERTY()
	TArray<int32> ClusterParticleCount;
	UPROPERTY()
	TArray<int32> ClusterParticleList;
	UPROPERTY()
	TArray<FVector4f> ClusterParams;
	UPROPERTY()
	TArray<uint8> ClusterRegion;
	// Up to four clusters (or particles) per bound vertex, -1 for none.
	UPROPERTY()
	TArray<FIntVector4> BindClusters;
	UPROPERTY()
	TArray<FVector4f> BindWeights;
	UPROPERTY()
	TArray<FVector3f> BindRestPos;
	UPROPERTY()
	int32 BakedShapeCount = 0;
	UPROPERTY()
	EKavriPBDFleshBindMode BakedBindMode = EKavriPBDFleshBindMode::Clusters;
	UPROPERTY()
	TArray<FName> BakedBoneNames;
	UPROPERTY(VisibleAnywhere)
	FString BakeReport;

	// The bake runs in the editor only, which hands KavriPBD::BakeFleshAsset (Flesh/KavriPBDFleshBake.h)
	// the mesh's vertices; the run-time program keeps the baked arrays as they are.
	UFUNCTION()
	void Bake() {}
};
