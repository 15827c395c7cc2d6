/*
 * Bakes soft-body particle data from a small skinned mesh built in memory and compares the
 * resulting arrays with values worked out from the mesh's layout. The fixture fills a bake mesh
 * and an asset with one region; a test then adjusts the region, calls the bake, and reads
 * particles, clusters, vertex binds, morph deltas and the report back from the asset. Mesh and
 * asset are shared within a test, so a later bake starts from the settings the earlier steps left.
 * The failure cases rely on a failed bake keeping the arrays of the last good one.
 */
#include "Flesh/KavriPBDFleshBake.h"
#include "KavriPBDWorldTestFixture.h"

namespace
{
	// The chain mesh (bones at heights 0, 10 and 20, a sphere of radius 5 on each) with a block
	// of vertices 1 cm apart, x and y from -2 to 2 and z from 5 to 15. Below 8 a vertex follows
	// Bone0, above 12 Bone1, and in between it blends from one to the other.
	class FKavriPBDFleshBakeTest : public FKavriPBDWorldTest
	{
	protected:
		void SetUp() override
		{
			// The base must run first: it creates the world and subsystem that the character part
			// of the first test uses.
			FKavriPBDWorldTest::SetUp();
			SkeletalMesh = MakeMesh(3);
			Mesh.Skeleton = &SkeletalMesh->GetRefSkeleton();
			Mesh.PhysicsAsset = SkeletalMesh->GetPhysicsAsset();
			FKavriPBDFleshBakeMorph& Morph = Mesh.Morphs.AddDefaulted_GetRef();
			Morph.Name = TEXT("Inflate");
			// Z is the outermost loop, then Y, then X, so a vertex's index is (Z - 5) * 25 + (Y +
			// 2) * 5 + (X + 2), 275 in all. Tests that pick vertices by number depend on this
			// order.
			for (int32 Z = 5; Z <= 15; ++Z)
			{
				for (int32 Y = -2; Y <= 2; ++Y)
				{
					for (int32 X = -2; X <= 2; ++X)
					{
						// Bone1's share of the weight: 0 up to z 8, then 0.25, 0.5 and 0.75 at z
						// 9, 10 and 11, and 1 from z 12. The particle counts and softness values
						// expected below all follow from these steps.
						const float Upper = FMath::Clamp((float(Z) - 8.f) / 4.f, 0.f, 1.f);
						Mesh.Positions.Add(FVector3f(float(X), float(Y), float(Z)));
						Mesh.SkinIndices.Add(FIntVector4(0, 1, 0, 0));
						Mesh.SkinWeights.Add(FVector4f(1.f - Upper, Upper, 0.f, 0.f));
						// One delta per vertex, in vertex order, pointing away from the z axis, so
						// that neighbouring vertices in a layer have different deltas and a
						// mixed-up index shows.
						Morph.Deltas.Add(FVector3f(float(X), float(Y), 0.f) * 0.1f);
					}
				}
			}
			Asset = NewObject<UKavriPBDFleshAsset>();
			Asset->SkeletalMesh = SkeletalMesh;
			FKavriPBDFleshRegion& Region = Asset->Regions.AddDefaulted_GetRef();
			Region.SoftBones.Add(TEXT("Bone1"));
			// Equal to the vertex distance, so by default no soft vertex is thinned out.
			Region.ParticleSpacing = 1.f;
		}

		FKavriPBDFleshRegion& Region() { return Asset->Regions[0]; }
		float SoftWeightOf(const int32 Vertex) const { return Mesh.SkinWeights[Vertex].Y; }

		USkeletalMesh* SkeletalMesh = nullptr;
		FKavriPBDFleshBakeMesh Mesh;
		UKavriPBDFleshAsset* Asset = nullptr;
	};

	// Brute-force search. Skip leaves out one index, needed when Point is itself in Points, as its
	// distance of 0 would win. With nothing to compare it returns the largest float, which counts
	// as out of reach of any radius.
	float NearestDistance(const TArray<FVector3f>& Points, const FVector3f& Point, const int32 Skip = -1)
	{
		float Best = TNumericLimits<float>::Max();
		for (int32 Index = 0; Index < Points.Num(); ++Index)
		{
			Best = Index == Skip ? Best : FMath::Min(Best, FVector3f::Dist(Points[Index], Point));
		}
		return Best;
	}
}

TEST_F(FKavriPBDFleshBakeTest, ABakedAssetIsWholeAndRunsOnItsCharacter)
{
	Region().ClustersPerParticle = 2;
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh)) << TCHAR_TO_UTF8(*Asset->BakeReport);
	const int32 P = Asset->ParticleRest.Num();
	const int32 C = Asset->ClusterParticleStart.Num();
	// Every vertex at or above the softness threshold's height (z 8.4 and up) is a particle.
	EXPECT_EQ(P, 25 * 7);
	// 175 particles over 8, rounded up, gives 22 clusters.
	EXPECT_EQ(C, FMath::DivideAndRoundUp(P, 8));
	EXPECT_EQ(Asset->BakedParticleCount, P);
	EXPECT_EQ(Asset->BakedClusterCount, C);
	// These arrays run parallel, indexed by particle, so a single one of another length would make
	// a particle number point at the wrong data or past the end.
	for (const int32 Num : {Asset->ParticleRadius.Num(), Asset->ParticleSkinIndices.Num(), Asset->ParticleSkinWeights.Num(), Asset->ParticleParams.Num(),
			 Asset->ParticleRegion.Num(), Asset->ParticleSoftness.Num(), Asset->ParticleSag.Num(), Asset->ParticleSourceVertex.Num(),
			 Asset->ParticleIgnoreShapes.Num(), Asset->ParticleClusterStart.Num(), Asset->ParticleClusterCount.Num()})
	{
		EXPECT_EQ(Num, P);
	}
	// Two clusters for each of the 175 particles make 350 memberships, and the same memberships
	// grouped by cluster must come to 350 as well.
	EXPECT_EQ(Asset->ParticleClusterList.Num(), 2 * P);
	EXPECT_EQ(Asset->ClusterParticleList.Num(), 2 * P);
	for (int32 Cluster = 0; Cluster < C; ++Cluster)
	{
		EXPECT_GT(Asset->ClusterParticleCount[Cluster], 0) << "cluster " << Cluster;
		for (int32 Entry = 0; Entry < Asset->ClusterParticleCount[Cluster]; ++Entry)
		{
			// The two tables list the same memberships.
			const int32 Particle = Asset->ClusterParticleList[Asset->ClusterParticleStart[Cluster] + Entry];
			// A particle's clusters are one slice of the flat list, found from its start and
			// count.
			const TArrayView<const int32> Clusters(Asset->ParticleClusterList.GetData() + Asset->ParticleClusterStart[Particle], Asset->ParticleClusterCount[Particle]);
			EXPECT_TRUE(Clusters.Contains(Cluster));
		}
	}
	EXPECT_EQ(Asset->BindClusters.Num(), Mesh.Positions.Num());
	// Vertex 7 is (0, -1, 5), below the soft part, so rest positions are kept for vertices that
	// are no particles too.
	EXPECT_EQ(Asset->BindRestPos[7], Mesh.Positions[7]);
	EXPECT_EQ(Asset->BakedBoneNames, TArray<FName>({TEXT("Bone0"), TEXT("Bone1"), TEXT("Bone2")}));
	EXPECT_EQ(Asset->BakedShapeCount, 3);
	EXPECT_EQ(Asset->BakedBindMode, EKavriPBDFleshBindMode::Particles);
	EXPECT_TRUE(Asset->BakeReport.StartsWith(TEXT("Baked 175 particle(s)"))) << TCHAR_TO_UTF8(*Asset->BakeReport);

	// The slot rebuild takes the baked arrays as they are.
	const FCharacter Character = MakeCharacter(FVector(0.0, 0.0, 0.0), SkeletalMesh, Asset);
	Gather();
	// Fatal on failure, because the next line indexes slot 0.
	ASSERT_EQ(Subsystem->CharacterSlots.Num(), 1);
	EXPECT_TRUE(Subsystem->CharacterSlots[0].bHasFlesh);
	EXPECT_EQ(Character.Flesh->SolverCache.ParticleCount, P);
	EXPECT_EQ(Character.Flesh->SolverCache.BindCount, Mesh.Positions.Num());
}

TEST_F(FKavriPBDFleshBakeTest, SpacingThinsTheSoftVerticesAndChildBonesAreSoftOnlyWhenAsked)
{
	// Twice the vertex distance. Neighbours 1, 1.41 or 1.73 cm away are now too close to a kept
	// particle, while one exactly 2 cm away may stay.
	Region().ParticleSpacing = 2.f;
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	for (int32 Particle = 0; Particle < Asset->ParticleRest.Num(); ++Particle)
	{
		// The particle itself is skipped, otherwise each distance would be 0.
		EXPECT_GE(NearestDistance(Asset->ParticleRest, Asset->ParticleRest[Particle], Particle), 2.f);
		EXPECT_EQ(Mesh.Positions[Asset->ParticleSourceVertex[Particle]], Asset->ParticleRest[Particle]);
	}
	for (int32 Vertex = 0; Vertex < Mesh.Positions.Num(); ++Vertex)
	{
		if (SoftWeightOf(Vertex) >= Region().SoftnessThreshold)
		{
			// The other half of the rule: a soft vertex is left out only if a kept particle is
			// nearer than the spacing, so the thinning leaves no gaps.
			EXPECT_LT(NearestDistance(Asset->ParticleRest, Mesh.Positions[Vertex]), 2.f) << "vertex " << Vertex;
		}
	}

	// Bone1 is Bone0's child: softening Bone0 softens the whole mesh with the children, and only
	// the vertices weighted to Bone0 without.
	Region().SoftBones = {TEXT("Bone0")};
	// Back to the vertex distance, so that the counts below depend on the soft bones alone.
	Region().ParticleSpacing = 1.f;
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	// Bone0's and Bone1's weights add up to 1 at each vertex, so all 275 are soft.
	EXPECT_EQ(Asset->ParticleRest.Num(), Mesh.Positions.Num());
	Region().bIncludeChildBones = false;
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	// Bone0 still weighs 0.25 at z 11 and nothing at z 12, which leaves seven layers of 25.
	EXPECT_EQ(Asset->ParticleRest.Num(), 25 * 7) << "z 5 to 11: Bone0's weight at least 0.1";
}

TEST_F(FKavriPBDFleshBakeTest, DepthIntoTheRegionSetsPinningSoftnessAndSag)
{
	Region().SoftnessThreshold = 0.f;
	// The expected values fit a depth of (weight - 0.5) / (1 - 0.5): 0.75 gives 0.5 and 1 gives 1.
	// Full softness is 1 - 0.06 / 0.6 = 0.9, and with a falloff exponent of 1 half the depth gives
	// 0.45. The sag of 2 scales the same way, to 1 and 2.
	Region().KinematicSoftness = 0.5f;
	Region().CoreStiffness = 0.6f;
	Region().SurfaceStiffness = 0.06f;
	Region().StiffnessFalloff = 1.f;
	Region().GravitySag = 2.f;
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	struct FCase
	{
		float Z;
		float Pin;
		float Softness;
		float Sag;
	};
	// Soft weight 0.25 (z 9) is kinematic; 0.75 (z 11) is half way in; 1 (z 12 and up) all the way.
	for (const FCase& Case : {FCase{9.f, 1.f, 0.f, 0.f}, FCase{11.f, 0.6f, 0.45f, 1.f}, FCase{14.f, 0.6f, 0.9f, 2.f}})
	{
		// An exact lookup works because a particle keeps its source vertex's position unchanged
		// and the positions are whole numbers.
		const int32 Particle = Asset->ParticleRest.IndexOfByKey(FVector3f(0.f, 0.f, Case.Z));
		ASSERT_NE(Particle, INDEX_NONE) << Case.Z;
		EXPECT_NEAR(Asset->ParticleParams[Particle].X, Case.Pin, 1e-5f) << Case.Z;
		EXPECT_NEAR(Asset->ParticleSoftness[Particle], Case.Softness, 1e-5f) << Case.Z;
		EXPECT_NEAR(Asset->ParticleSag[Particle], Case.Sag, 1e-5f) << Case.Z;
		EXPECT_NEAR(Asset->ParticleParams[Particle].Y, Region().ClusterStiffness, 1e-6f);
		EXPECT_NEAR(Asset->ParticleParams[Particle].Z, Region().MaxOffset, 1e-6f);
		// At a spacing of 1 the radius comes out as the scale itself.
		EXPECT_NEAR(Asset->ParticleRadius[Particle], Region().RadiusScale, 1e-6f);
	}
	// The skinning is the source vertex's.
	const int32 Blended = Asset->ParticleRest.IndexOfByKey(FVector3f(1.f, 1.f, 10.f));
	EXPECT_EQ(Asset->ParticleSkinIndices[Blended], FIntVector4(0, 1, 0, 0));
	EXPECT_EQ(Asset->ParticleSkinWeights[Blended], FVector4f(0.5f, 0.5f, 0.f, 0.f));
}

TEST_F(FKavriPBDFleshBakeTest, MorphDeltasFollowTheSourceVerticesAndUnknownMorphsAreReported)
{
	// An unknown name comes first and a known one twice: the unknown one must not shift or stop
	// the others, and the repeat must not add a second set of deltas.
	Asset->MorphTargets = {TEXT("Missing"), TEXT("Inflate"), TEXT("Inflate")};
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	EXPECT_EQ(Asset->BakedMorphNames, TArray<FName>({TEXT("Inflate")}));
	// One baked morph means exactly one delta per particle.
	ASSERT_EQ(Asset->MorphDeltas.Num(), Asset->ParticleRest.Num());
	for (int32 Particle = 0; Particle < Asset->ParticleRest.Num(); ++Particle)
	{
		// The source vertex is needed here, since the 100 vertices from z 5 to 8 are no particles
		// and particle numbers therefore differ from vertex numbers.
		EXPECT_EQ(Asset->MorphDeltas[Particle], Mesh.Morphs[0].Deltas[Asset->ParticleSourceVertex[Particle]]);
	}
	EXPECT_TRUE(Asset->BakeReport.Contains(TEXT("Morph target Missing: not on the mesh"))) << TCHAR_TO_UTF8(*Asset->BakeReport);
}

TEST_F(FKavriPBDFleshBakeTest, ParticlesInsideABodyIgnoreItsShape)
{
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	int32 NumIgnoring = 0;
	for (int32 Particle = 0; Particle < Asset->ParticleRest.Num(); ++Particle)
	{
		// Shape k is the sphere of radius 5 at height 10 k; the particle radius is 0.55.
		int32 Expected[4] = {-1, -1, -1, -1};
		int32 Num = 0;
		for (int32 Shape = 0; Shape < 3; ++Shape)
		{
			// Sphere radius 5 plus particle radius 0.55. The particle at (0, 0, 15) is 5 from both
			// shape 1 and shape 2 and expects (1, 2, -1, -1); the one at (2, 2, 15) is 5.74 from
			// both and expects four times -1.
			if (FVector3f::Dist(Asset->ParticleRest[Particle], FVector3f(0.f, 0.f, 10.f * float(Shape))) < 5.55f)
			{
				Expected[Num++] = Shape;
			}
		}
		NumIgnoring += Num > 0 ? 1 : 0;
		EXPECT_EQ(Asset->ParticleIgnoreShapes[Particle], FIntVector4(Expected[0], Expected[1], Expected[2], Expected[3])) << Particle;
	}
	// Both outcomes have to occur, or the loop would prove nothing about one of them.
	EXPECT_GT(NumIgnoring, 0);
	EXPECT_LT(NumIgnoring, Asset->ParticleRest.Num());
}

TEST_F(FKavriPBDFleshBakeTest, VerticesBindToNearbyParticlesOrTheirClusters)
{
	Region().ParticleSpacing = 2.f;
	// Smaller than the spacing, so some vertices find no particle in reach and a vertex lying on a
	// particle finds only that one.
	Region().BindRadius = 1.5f;
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	int32 Bound = 0;
	for (int32 Vertex = 0; Vertex < Mesh.Positions.Num(); ++Vertex)
	{
		const FIntVector4 Entries = Asset->BindClusters[Vertex];
		const FVector4f Weights = Asset->BindWeights[Vertex];
		const float Nearest = NearestDistance(Asset->ParticleRest, Mesh.Positions[Vertex]);
		// The first entry tells whether a vertex is bound at all; the limit is strict, so a
		// particle at exactly the bind radius does not count.
		EXPECT_EQ(Entries.X >= 0, Nearest < 1.5f) << Vertex;
		Bound += Entries.X >= 0 ? 1 : 0;
		if (Entries.X >= 0)
		{
			EXPECT_NEAR(FVector3f::Dist(Asset->ParticleRest[Entries.X], Mesh.Positions[Vertex]), Nearest, 1e-5f) << "nearest first";
			// The weight falls linearly and is not normalised: 1 on the particle, about 0.33 at 1
			// cm, 0 at 1.5 cm.
			EXPECT_NEAR(Weights.X, 1.f - Nearest / 1.5f, 1e-5f);
		}
	}
	EXPECT_EQ(Asset->BakedBoundVertexCount, Bound);
	EXPECT_GT(Bound, 0);
	// Vertices from z 5 to 7 are at least 2 cm below the lowest particle and stay unbound.
	EXPECT_LT(Bound, Mesh.Positions.Num());

	// In this mode the bind entries are cluster numbers instead of particle numbers.
	Asset->BindMode = EKavriPBDFleshBindMode::Clusters;
	Region().ClustersPerParticle = 3;
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	EXPECT_EQ(Asset->BakedBindMode, EKavriPBDFleshBindMode::Clusters);
	const int32 Vertex = Mesh.Positions.IndexOfByKey(FVector3f(0.f, 0.f, 13.f));
	const int32 Particle = Asset->ParticleRest.IndexOfByKey(FVector3f(0.f, 0.f, 13.f));
	// Thinning could have dropped this vertex, and the lines below index with the result.
	ASSERT_NE(Particle, INDEX_NONE);
	// The vertex sits on a particle: its three clusters, a third of the full weight each.
	EXPECT_EQ(Asset->BindClusters[Vertex].X, Asset->ParticleClusterList[Asset->ParticleClusterStart[Particle]]);
	EXPECT_EQ(Asset->BindClusters[Vertex].Z, Asset->ParticleClusterList[Asset->ParticleClusterStart[Particle] + 2]);
	// The next particle is at least 2 cm away, beyond the bind radius, so nothing fills the fourth
	// entry.
	EXPECT_EQ(Asset->BindClusters[Vertex].W, -1);
	EXPECT_NEAR(Asset->BindWeights[Vertex].X + Asset->BindWeights[Vertex].Y + Asset->BindWeights[Vertex].Z, 1.f, 1e-5f);
}

TEST_F(FKavriPBDFleshBakeTest, AVolumeFillMakesALatticeInsideItsVolumes)
{
	Region().ParticleSource = EKavriPBDFleshParticleSource::VolumeFill;
	FKavriPBDFleshVolume& Volume = Region().Volumes.AddDefaulted_GetRef();
	Volume.BoneName = TEXT("Bone1");
	// Relative to Bone1 at height 10, which puts the centre at 13.
	Volume.Center = FVector(0.0, 0.0, 3.0);
	Volume.Radius = 2.f;
	// Zero sets no limit, so the whole lattice is kept.
	Region().ParticleCount = 0;
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	// The lattice of 1 cm inside a sphere of radius 2 around height 13.
	const int32 Full = Asset->ParticleRest.Num();
	// Whole-number points within 2 of the centre: 1 at distance 0, 6 at 1, 12 at 1.41, 8 at 1.73
	// and 6 at 2. The last six lie right on the surface, hence the small tolerance below.
	EXPECT_EQ(Full, 33);
	for (const FVector3f& Rest : Asset->ParticleRest)
	{
		EXPECT_LE(FVector3f::Dist(Rest, FVector3f(0.f, 0.f, 13.f)), 2.f + 1e-4f);
	}
	Region().ParticleCount = 10;
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	EXPECT_EQ(Asset->ParticleRest.Num(), 10);

	// Far off the mesh the clipped fill makes nothing, and the bake fails.
	Volume.Center = FVector(0.0, 0.0, 40.0);
	EXPECT_FALSE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	// Still the ten from the bake before, not zero.
	EXPECT_EQ(Asset->ParticleRest.Num(), 10);
	// The same volume around height 50 fills once the mesh, which ends at z 15, no longer limits
	// it.
	Region().bClipToMesh = false;
	EXPECT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
}

TEST_F(FKavriPBDFleshBakeTest, ABadMeshOrAnEmptyBakeLeavesTheBakedArraysAsTheyWere)
{
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	// Copies rather than references, so they hold the state to compare against.
	const TArray<FVector3f> Rest = Asset->ParticleRest;
	const TArray<FIntVector4> Binds = Asset->BindClusters;
	// Declared before the cases because one of them points the mesh's skeleton at it, so it must
	// outlive the loop.
	const FReferenceSkeleton Empty;
	// A second asset of the same regions, baked from the good mesh.
	auto MakeBaked = [this]
	{
		UKavriPBDFleshAsset* Baked = NewObject<UKavriPBDFleshAsset>();
		Baked->Regions = Asset->Regions;
		// A fatal assertion cannot be used in a lambda that returns a value.
		EXPECT_TRUE(KavriPBD::BakeFleshAsset(*Baked, Mesh));
		return Baked;
	};
	struct FCase
	{
		const TCHAR* Name;
		// Gets the mesh and the asset, since a bake can fail through either; each case damages
		// just one of them.
		TFunction<void(FKavriPBDFleshBakeMesh&, UKavriPBDFleshAsset&)> Break;
		const TCHAR* Report;
	};
	const FCase Cases[] = {
		{TEXT("no skeleton"), [](FKavriPBDFleshBakeMesh& M, UKavriPBDFleshAsset&) { M.Skeleton = nullptr; }, TEXT("Bake failed: the mesh has no skeleton.")},
		{TEXT("empty skeleton"), [&Empty](FKavriPBDFleshBakeMesh& M, UKavriPBDFleshAsset&) { M.Skeleton = &Empty; }, TEXT("Bake failed: the mesh has no skeleton.")},
		{TEXT("no vertices"), [](FKavriPBDFleshBakeMesh& M, UKavriPBDFleshAsset&) { M.Positions.Reset(); }, TEXT("Bake failed: the mesh has no vertices.")},
		{TEXT("short skin"), [](FKavriPBDFleshBakeMesh& M, UKavriPBDFleshAsset&) { M.SkinWeights.Pop(); },
			TEXT("Bake failed: the mesh has 275 vertices but 275 skin index and 274 skin weight entries.")},
		{TEXT("NaN vertex"), [](FKavriPBDFleshBakeMesh& M, UKavriPBDFleshAsset&) { M.Positions[3].Y = NAN; },
			TEXT("Bake failed: the mesh has a vertex that is not a finite position.")},
		{TEXT("unknown bone"), [](FKavriPBDFleshBakeMesh&, UKavriPBDFleshAsset& A) { A.Regions[0].SoftBones = {TEXT("Tail")}; },
			TEXT("Bake failed: no region made a particle.\nRegion Region: bone Tail is not in the skeleton\nRegion Region: no particle")},
		{TEXT("no regions"), [](FKavriPBDFleshBakeMesh&, UKavriPBDFleshAsset& A) { A.Regions.Reset(); }, TEXT("Bake failed: no region made a particle.")},
	};
	for (const FCase& Case : Cases)
	{
		// A new mesh copy and a newly baked asset per case keep one case's damage out of the next.
		FKavriPBDFleshBakeMesh Broken = Mesh;
		UKavriPBDFleshAsset* Copy = MakeBaked();
		Case.Break(Broken, *Copy);
		EXPECT_FALSE(KavriPBD::BakeFleshAsset(*Copy, Broken)) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Copy->BakeReport, Case.Report) << TCHAR_TO_UTF8(Case.Name);
		// Comparing with another asset's arrays holds because the same mesh and regions bake to
		// the same result.
		EXPECT_EQ(Copy->ParticleRest, Rest) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Copy->BindClusters, Binds) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Copy->BakedParticleCount, Rest.Num()) << TCHAR_TO_UTF8(Case.Name);
	}
	// Bone indices outside the skeleton and negative weights are dropped, the rest renormalised.
	Mesh.SkinIndices[0] = FIntVector4(1, 9, -3, 0);
	Mesh.SkinWeights[0] = FVector4f(0.5f, 0.3f, 0.2f, -1.f);
	// With its children Bone0 makes the whole mesh soft, so vertex 0 is expected as particle 0.
	Region().SoftBones = {TEXT("Bone0")};
	ASSERT_TRUE(KavriPBD::BakeFleshAsset(*Asset, Mesh));
	EXPECT_EQ(Asset->ParticleSkinIndices[0], FIntVector4(1, 0, 0, 0));
	EXPECT_EQ(Asset->ParticleSkinWeights[0], FVector4f(1.f, 0.f, 0.f, 0.f));
}
