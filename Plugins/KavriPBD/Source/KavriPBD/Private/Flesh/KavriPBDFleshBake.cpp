/*
 * Bakes a skinned mesh and the regions of a flesh asset into flat arrays of particles, clusters
 * and vertex bindings. For each region the bake measures how much of a vertex's skinning belongs
 * to soft bones, places particles on vertices or on a lattice inside volumes, and groups them into
 * overlapping clusters. Once the regions are done it flattens the particle-to-cluster lists,
 * samples morph deltas and binds the mesh vertices to what was made. Indices are global across
 * regions, so the arrays must grow in step. Results gather in one struct and move to the asset
 * only at the end, so a failed bake changes nothing but the report.
 */
#include "Flesh/KavriPBDFleshBake.h"

#include "Animation/Skeleton.h"
#include "Components/KavriPBDColliderExport.h"
#include "Components/KavriPBDSkeletalColliderComponent.h"
#include "Flesh/KavriPBDFleshAsset.h"
#include "Shaders/KavriPBDColliderDistance.h"

// What the baked words mean to the flesh kernels (their layout comment holds the whole list):
// ParticleParams x the pinning to the skinned target, y the stiffness towards the cluster
// goals, z the largest offset from the target; ParticleSoftness lowers the pinning and
// ParticleSag adds to gravity; ClusterParams x the cluster's weight. A particle's depth into a
// region, t, runs from 0 where its soft-bone weight is the region's KinematicSoftness to 1 where
// it is wholly soft: below that weight a particle is kinematic (pinned fully), and above it the
// pinning falls from CoreStiffness to SurfaceStiffness as t^(1 / StiffnessFalloff) rises.
namespace
{
	// Region indices are stored as uint8, so 256 regions use the whole range 0 to 255.
	constexpr int32 MaxRegions = 256;
	// Also the width of the four-component records, so it sizes the skin weights, ignored shapes
	// and bind entries alike.
	constexpr int32 MaxInfluences = 4;
	// A floor for spacings and cell sizes, which are used as divisors.
	constexpr float MinSpacing = 0.01f;
	constexpr int32 DefaultParticlesPerCluster = 8;
	// A volume fill tries at most this many lattice points per volume.
	constexpr int64 MaxLatticePoints = 1 << 20;

	// Points hashed into cubic cells, for the neighbour queries of the bake.
	class FPointGrid
	{
	public:
		explicit FPointGrid(const float InCellSize)
			: CellSize(FMath::Max(InCellSize, MinSpacing))
		{
		}
		void Add(const FVector3f& Point, const int32 Index)
		{
			Cells.FindOrAdd(CellOf(Point)).Add(Index);
		}
		// Calls Visit with every point index whose cell touches the sphere of Radius (at most one cell size) around Point.
		template<typename VisitorType>
		void ForEachNear(const FVector3f& Point, VisitorType&& Visit) const
		{
			// The 27 cells around the point are visited whole, so Visit also receives points
			// beyond the radius and must test the distance itself. It must not add to the grid,
			// since a cell's array is being iterated.
			const FIntVector Centre = CellOf(Point);
			for (int32 Z = -1; Z <= 1; ++Z)
			{
				for (int32 Y = -1; Y <= 1; ++Y)
				{
					for (int32 X = -1; X <= 1; ++X)
					{
						if (const TArray<int32>* Cell = Cells.Find(Centre + FIntVector(X, Y, Z)))
						{
							for (const int32 Index : *Cell)
							{
								Visit(Index);
							}
						}
					}
				}
			}
		}

	private:
		FIntVector CellOf(const FVector3f& Point) const
		{
			// Floor, not truncation, keeps cells equal in size across zero: with a cell size of 1,
			// -0.5 falls in cell -1 and 0.5 in cell 0.
			return FIntVector(FMath::FloorToInt32(Point.X / CellSize), FMath::FloorToInt32(Point.Y / CellSize), FMath::FloorToInt32(Point.Z / CellSize));
		}
		float CellSize;
		TMap<FIntVector, TArray<int32>> Cells;
	};

	// A particle before it is written out. SourceVertex is the mesh vertex that lends it skin
	// weights, soft weight and morph deltas; for a lattice particle that is a nearby vertex, not
	// its own position.
	struct FBakedParticle
	{
		FVector3f Rest;
		int32 SourceVertex = -1;
		float SoftWeight = 0.f;
	};

	// The baked arrays, built whole before any is written to the asset.
	struct FBakeResult
	{
		// The per-particle arrays run in parallel, so a particle's index finds its entry in each
		// of them. ParticleClusterList and MorphDeltas hold several values per particle and are
		// indexed differently.
		TArray<FVector3f> ParticleRest;
		TArray<float> ParticleRadius;
		TArray<FIntVector4> ParticleSkinIndices;
		TArray<FVector4f> ParticleSkinWeights;
		TArray<FVector4f> ParticleParams;
		TArray<uint8> ParticleRegion;
		TArray<float> ParticleSoftness;
		TArray<float> ParticleSag;
		TArray<int32> ParticleSourceVertex;
		TArray<FIntVector4> ParticleIgnoreShapes;
		// Start and Count cut a particle's slice out of ParticleClusterList: start 6 and count 2
		// mean entries 6 and 7. The cluster arrays below use the same scheme for their particles.
		TArray<int32> ParticleClusterStart;
		TArray<int32> ParticleClusterCount;
		TArray<int32> ParticleClusterList;
		TArray<FName> BakedMorphNames;
		// Ordered by particle and then by morph: with three baked morphs, particle 2 and morph 1
		// are at 2 * 3 + 1 = 7.
		TArray<FVector3f> MorphDeltas;
		TArray<int32> ClusterParticleStart;
		TArray<int32> ClusterParticleCount;
		TArray<int32> ClusterParticleList;
		TArray<FVector4f> ClusterParams;
		TArray<uint8> ClusterRegion;
		// Holds particle indices instead of cluster indices when the asset binds to particles.
		// Unused entries are -1 with weight 0.
		TArray<FIntVector4> BindClusters;
		TArray<FVector4f> BindWeights;
		TArray<FVector3f> BindRestPos;
		int32 NumBoundVertices = 0;
	};

	bool IsFinite(const FVector3f& V)
	{
		return FMath::IsFinite(V.X) && FMath::IsFinite(V.Y) && FMath::IsFinite(V.Z);
	}

	// Every bone's reference pose relative to the mesh.
	TArray<FTransform> GetComponentSpaceRefPose(const FReferenceSkeleton& Skeleton)
	{
		const TArray<FTransform>& Pose = Skeleton.GetRefBonePose();
		TArray<FTransform> ComponentSpace;
		ComponentSpace.SetNum(Pose.Num());
		for (int32 Bone = 0; Bone < Pose.Num(); ++Bone)
		{
			const int32 Parent = Skeleton.GetParentIndex(Bone);
			// A bone's parent must already be composed, hence the test Parent < Bone; a bone that
			// fails it is treated as a root. The local pose stands on the left because Unreal
			// applies the left transform first.
			ComponentSpace[Bone] = Parent >= 0 && Parent < Bone ? Pose[Bone] * ComponentSpace[Parent] : Pose[Bone];
		}
		return ComponentSpace;
	}

	// The region's soft bones, with their descendants when it asks for them.
	TArray<bool> GetSoftBones(const FKavriPBDFleshRegion& Region, const FReferenceSkeleton& Skeleton, TArray<FString>& Report)
	{
		TArray<bool> bSoft;
		bSoft.Init(false, Skeleton.GetNum());
		for (const FName Name : Region.SoftBones)
		{
			const int32 Bone = Skeleton.FindBoneIndex(Name);
			if (Bone == INDEX_NONE)
			{
				Report.Add(FString::Printf(TEXT("Region %s: bone %s is not in the skeleton"), *Region.Name.ToString(), *Name.ToString()));
				continue;
			}
			bSoft[Bone] = true;
		}
		if (Region.bIncludeChildBones)
		{
			// Parents come before their children in a reference skeleton.
			for (int32 Bone = 0; Bone < Skeleton.GetNum(); ++Bone)
			{
				const int32 Parent = Skeleton.GetParentIndex(Bone);
				// One forward pass reaches whole chains: a flag on bone 5 passes to its child 6
				// and from there to 6's child 7.
				bSoft[Bone] = bSoft[Bone] || (Parent >= 0 && Parent < Bone && bSoft[Parent]);
			}
		}
		return bSoft;
	}

	// A vertex's influences with bones outside the skeleton and unusable weights dropped, the rest normalised.
	void GetInfluences(const FKavriPBDFleshBakeMesh& Mesh, const int32 Vertex, const int32 NumBones, FIntVector4& OutIndices, FVector4f& OutWeights)
	{
		const FIntVector4& Indices = Mesh.SkinIndices[Vertex];
		const FVector4f& Weights = Mesh.SkinWeights[Vertex];
		int32 Bones[MaxInfluences] = {Indices.X, Indices.Y, Indices.Z, Indices.W};
		float W[MaxInfluences] = {Weights.X, Weights.Y, Weights.Z, Weights.W};
		float Total = 0.f;
		for (int32 Influence = 0; Influence < MaxInfluences; ++Influence)
		{
			// A dropped influence becomes bone 0 with weight 0, so callers can index per-bone
			// arrays without a check of their own. This needs at least one bone, which CheckMesh
			// ensures.
			if (Bones[Influence] < 0 || Bones[Influence] >= NumBones || !FMath::IsFinite(W[Influence]) || W[Influence] <= 0.f)
			{
				Bones[Influence] = 0;
				W[Influence] = 0.f;
			}
			Total += W[Influence];
		}
		// Weights of 0.5 and 0.25 left after dropping sum to 0.75 and become about 0.667 and
		// 0.333. If nothing usable is left, the weights stay zero and the vertex counts as not
		// soft.
		const float Scale = Total > 1e-6f ? 1.f / Total : 0.f;
		OutIndices = FIntVector4(Bones[0], Bones[1], Bones[2], Bones[3]);
		OutWeights = FVector4f(W[0] * Scale, W[1] * Scale, W[2] * Scale, W[3] * Scale);
	}

	// The collider record of a region's volume in mesh space: a sphere, a capsule of Length
	// along its z axis, a box of half extents Radius stretched by half the Length along z, or a
	// plane (everything behind it is inside).
	FPBDCollider GetVolumeCollider(const FKavriPBDFleshVolume& Volume, const FReferenceSkeleton& Skeleton, const TArray<FTransform>& RefPose)
	{
		const int32 Bone = Skeleton.FindBoneIndex(Volume.BoneName);
		const FTransform Local(Volume.Rotation.Quaternion(), Volume.Center);
		// The volume is authored in bone space and carried to mesh space by the reference pose.
		// With no bone, or an unknown one, its settings are read as mesh space directly.
		const FTransform Frame = Bone != INDEX_NONE ? Local * RefPose[Bone] : Local;
		const double HalfLength = 0.5 * FMath::Max(Volume.Length, 0.f);
		// Only the box stretch needs half the length here: radius 10 and length 6 give half
		// extents of 10, 10 and 13.
		const FVector HalfExtents(Volume.Radius, Volume.Radius, Volume.Radius + HalfLength);
		FPBDCollider Collider;
		KavriPBD::ExportShape(uint8(Volume.Shape), Frame.GetLocation(), Frame.GetRotation(), Volume.Radius, HalfLength, HalfExtents, 1.0, 0.f, 0.f, -1.f, Collider);
		return Collider;
	}

	// Tests the union of the volumes, with the surface counted as inside. An empty list contains
	// nothing, so a caller that takes no volumes to mean no restriction must check for that first.
	bool IsInside(const TArray<FPBDCollider>& Volumes, const FVector3f& Point)
	{
		for (const FPBDCollider& Volume : Volumes)
		{
			FVector3f Normal;
			if (KavriPBD::GetColliderDistance(Volume, Point, Normal) <= 0.f)
			{
				return true;
			}
		}
		return false;
	}

	// Lattice points of Spacing inside the volumes, each at least Spacing from the points already taken.
	void FillVolumes(const TArray<FPBDCollider>& Volumes, const FBox3f& Bounds, const float Spacing, TArray<FVector3f>& Points, FPointGrid& Taken)
	{
		// The bounds are invalid when the region has no volumes or only planes, and there is then
		// nothing to fill.
		if (!Bounds.IsValid || !IsFinite(Bounds.Min) || !IsFinite(Bounds.Max))
		{
			return;
		}
		const FVector3f Extent = Bounds.GetSize();
		// The added 1 counts the point at the minimum: an extent of 10 at spacing 4 gives
		// floor(2.5) + 1 = 3 points, at 0, 4 and 8. Doubles keep the product of the three counts
		// from overflowing.
		const double NX = FMath::FloorToDouble(Extent.X / Spacing) + 1.0, NY = FMath::FloorToDouble(Extent.Y / Spacing) + 1.0, NZ = FMath::FloorToDouble(Extent.Z / Spacing) + 1.0;
		// The limit applies to the box around all of the region's volumes together, and a box
		// above it is left unfilled rather than thinned.
		if (NX * NY * NZ > double(MaxLatticePoints))
		{
			return;
		}
		for (int64 Z = 0; Z < NZ; ++Z)
		{
			for (int64 Y = 0; Y < NY; ++Y)
			{
				for (int64 X = 0; X < NX; ++X)
				{
					const FVector3f Point = Bounds.Min + FVector3f(float(X), float(Y), float(Z)) * Spacing;
					bool bFree = IsInside(Volumes, Point);
					// Neighbouring lattice points are exactly one spacing apart, so the factor
					// 0.99 stops float rounding from rejecting them. The grid's indices refer to
					// Points, which may already hold vertex positions; those keep lattice points
					// away too.
					Taken.ForEachNear(Point, [&](const int32 Index) { bFree = bFree && FVector3f::DistSquared(Points[Index], Point) >= Spacing * Spacing * 0.99f; });
					if (bFree)
					{
						Taken.Add(Point, Points.Num());
						Points.Add(Point);
					}
				}
			}
		}
	}

	FBox3f GetVolumeBounds(const TArray<FKavriPBDFleshVolume>& Volumes, const TArray<FPBDCollider>& Colliders)
	{
		// Starts invalid and stays so until a volume other than a plane is added; FillVolumes
		// relies on that.
		FBox3f Bounds(ForceInit);
		for (int32 Index = 0; Index < Volumes.Num(); ++Index)
		{
			// A plane has no bounds to fill.
			if (Volumes[Index].Shape == EKavriPBDColliderShape::Plane)
			{
				continue;
			}
			const float Reach = FMath::Max(Volumes[Index].Radius, 0.f) + FMath::Max(Volumes[Index].Length, 0.f);
			// A capsule's record holds its two end points, so its centre is their midpoint; for
			// the other shapes P0 is used directly.
			const FVector3f Centre = Volumes[Index].Shape == EKavriPBDColliderShape::Capsule
				? (KavriPBD::ToVector(Colliders[Index].P0) + KavriPBD::ToVector(Colliders[Index].P1)) * 0.5f
				: KavriPBD::ToVector(Colliders[Index].P0);
			Bounds += FBox3f(Centre - FVector3f(Reach), Centre + FVector3f(Reach));
		}
		return Bounds;
	}

	// The particles of one region, in mesh vertex order and then lattice order.
	void MakeRegionParticles(const FKavriPBDFleshRegion& Region, const FKavriPBDFleshBakeMesh& Mesh, const TArray<float>& SoftWeight,
		const TArray<FPBDCollider>& Volumes, TArray<FBakedParticle>& Out)
	{
		const float Spacing = FMath::Max(Region.ParticleSpacing, MinSpacing);
		const bool bFromVertices = Region.ParticleSource == EKavriPBDFleshParticleSource::MeshVertices;
		TArray<FVector3f> Points;
		// Covers only the points taken from vertices. Lattice points are appended to Points
		// afterwards and get no entry here, which is how the later loop tells them apart, so
		// vertices must be taken first.
		TArray<int32> Sources;
		FPointGrid Taken(Spacing);
		if (bFromVertices)
		{
			for (int32 Vertex = 0; Vertex < Mesh.Positions.Num(); ++Vertex)
			{
				const FVector3f& Position = Mesh.Positions[Vertex];
				// A vertex without soft weight is refused even when the threshold is 0. Volumes,
				// if there are any, narrow the choice further.
				if (SoftWeight[Vertex] < Region.SoftnessThreshold || SoftWeight[Vertex] <= 0.f || (!Volumes.IsEmpty() && !IsInside(Volumes, Position)))
				{
					continue;
				}
				bool bFree = true;
				// The first vertex in mesh order wins: with spacing 5, vertices at x = 0, 3 and 5
				// leave 0 and 5. Vertices sharing a position, as along UV seams, leave one
				// particle.
				Taken.ForEachNear(Position, [&](const int32 Index) { bFree = bFree && FVector3f::DistSquared(Points[Index], Position) >= Spacing * Spacing; });
				if (bFree)
				{
					Taken.Add(Position, Points.Num());
					Points.Add(Position);
					Sources.Add(Vertex);
				}
			}
		}
		// Vertex particles can be topped up with a lattice inside the volumes; any other source
		// relies on the lattice alone.
		if (!bFromVertices || Region.bFillInterior)
		{
			FillVolumes(Volumes, GetVolumeBounds(Region.Volumes, Volumes), Spacing, Points, Taken);
		}
		// Lattice points take the skinning of their nearest soft vertex; with bClipToMesh a point
		// farther than two spacings from every soft vertex lies off the mesh and is dropped.
		const float ClipDistanceSquared = 4.f * Spacing * Spacing;
		// Cells two spacings wide match the clip distance, so one query sees every soft vertex
		// that could pass it.
		FPointGrid SoftVertices(2.f * Spacing);
		for (int32 Vertex = 0; Vertex < Mesh.Positions.Num(); ++Vertex)
		{
			if (SoftWeight[Vertex] > 0.f)
			{
				SoftVertices.Add(Mesh.Positions[Vertex], Vertex);
			}
		}
		TArray<FBakedParticle> Particles;
		for (int32 Index = 0; Index < Points.Num(); ++Index)
		{
			// Vertex particles already know their source; INDEX_NONE marks a lattice point that
			// still has to find one.
			int32 Source = Sources.IsValidIndex(Index) ? Sources[Index] : INDEX_NONE;
			if (Source == INDEX_NONE)
			{
				float Best = TNumericLimits<float>::Max();
				SoftVertices.ForEachNear(Points[Index], [&](const int32 Vertex)
				{
					const float Distance = FVector3f::DistSquared(Mesh.Positions[Vertex], Points[Index]);
					if (Distance <= ClipDistanceSquared && Distance < Best)
					{
						Best = Distance;
						Source = Vertex;
					}
				});
				if (Source == INDEX_NONE && Region.bClipToMesh)
				{
					continue;
				}
				// Reached only with bClipToMesh off. The search covers all vertices, since the
				// nearest soft one may lie beyond the grid's reach; Best still holds its starting
				// maximum.
				if (Source == INDEX_NONE)
				{
					// Off the mesh and kept: the nearest soft vertex anywhere.
					for (int32 Vertex = 0; Vertex < Mesh.Positions.Num(); ++Vertex)
					{
						const float Distance = FVector3f::DistSquared(Mesh.Positions[Vertex], Points[Index]);
						if (SoftWeight[Vertex] > 0.f && Distance < Best)
						{
							Best = Distance;
							Source = Vertex;
						}
					}
				}
				// Without a single soft vertex there is no skinning to borrow, so the point is
				// dropped even when clipping is off.
				if (Source == INDEX_NONE)
				{
					continue;
				}
			}
			Particles.Add(FBakedParticle{Points[Index], Source, SoftWeight[Source]});
		}
		// A volume fill keeps at most ParticleCount particles, spread evenly over the lattice.
		const int32 Limit = Region.ParticleCount;
		// Ten particles with a limit of 4 keep indices 0, 2, 5 and 7. The int64 product avoids
		// overflow, and a limit of 0 or less keeps them all.
		if (!bFromVertices && Limit > 0 && Particles.Num() > Limit)
		{
			TArray<FBakedParticle> Kept;
			for (int32 Index = 0; Index < Limit; ++Index)
			{
				Kept.Add(Particles[int32(int64(Index) * Particles.Num() / Limit)]);
			}
			Particles = MoveTemp(Kept);
		}
		Out.Append(Particles);
	}

	// Clusters of a region's particles [First, First + Count) by farthest-point seeds; each
	// particle joins its ClustersPerParticle nearest seeds, so every seed's cluster holds at least its seed.
	void MakeRegionClusters(const FKavriPBDFleshRegion& Region, const int32 RegionIndex, const int32 First, const int32 Count, FBakeResult& Result,
		TArray<TArray<int32>>& ClustersOfParticle)
	{
		// Without a set count there is one cluster per eight particles, rounded up: 20 particles
		// make 3. A set count cannot exceed the particle count. Count must be at least 1, which
		// the caller ensures by skipping empty regions.
		const int32 NumClusters = Region.ClusterCount > 0 ? FMath::Min(Region.ClusterCount, Count) : FMath::Max(1, FMath::DivideAndRoundUp(Count, DefaultParticlesPerCluster));
		TArray<FVector3f> Seeds;
		TArray<float> Nearest;
		Nearest.Init(TNumericLimits<float>::Max(), Count);
		int32 Next = 0;
		// Nearest holds each particle's squared distance to its closest seed so far, and the
		// particle with the largest becomes the next seed. For particles at x = 0, 1, 5 and 9 the
		// seeds are 0, then 9, then 5. Ties go to the lower index, so a repeated bake picks the
		// same seeds.
		while (Seeds.Num() < NumClusters)
		{
			const FVector3f Seed = Result.ParticleRest[First + Next];
			Seeds.Add(Seed);
			float Farthest = -1.f;
			for (int32 Local = 0; Local < Count; ++Local)
			{
				Nearest[Local] = FMath::Min(Nearest[Local], FVector3f::DistSquared(Result.ParticleRest[First + Local], Seed));
				if (Nearest[Local] > Farthest)
				{
					Farthest = Nearest[Local];
					Next = Local;
				}
			}
		}
		// Clusters of earlier regions come first in the arrays, so this offset turns the local
		// cluster numbers into global ones.
		const int32 ClusterBase = Result.ClusterParticleStart.Num();
		const int32 PerParticle = FMath::Clamp(Region.ClustersPerParticle, 1, NumClusters);
		TArray<TArray<int32>> Members;
		Members.SetNum(NumClusters);
		TArray<TPair<float, int32>> Order;
		for (int32 Local = 0; Local < Count; ++Local)
		{
			Order.Reset();
			for (int32 Cluster = 0; Cluster < NumClusters; ++Cluster)
			{
				Order.Add(TPair<float, int32>(FVector3f::DistSquared(Result.ParticleRest[First + Local], Seeds[Cluster]), Cluster));
			}
			// Equal distances are settled by cluster number to keep the result repeatable. The
			// nearest-first order also carries into ClustersOfParticle, where BindVertices keeps
			// only the first four.
			Order.Sort([](const TPair<float, int32>& A, const TPair<float, int32>& B) { return A.Key < B.Key || (A.Key == B.Key && A.Value < B.Value); });
			for (int32 Entry = 0; Entry < PerParticle; ++Entry)
			{
				Members[Order[Entry].Value].Add(First + Local);
				ClustersOfParticle[First + Local].Add(ClusterBase + Order[Entry].Value);
			}
		}
		for (int32 Cluster = 0; Cluster < NumClusters; ++Cluster)
		{
			// The start is read before the members are appended; afterwards the list's length
			// would point past them.
			Result.ClusterParticleStart.Add(Result.ClusterParticleList.Num());
			Result.ClusterParticleCount.Add(Members[Cluster].Num());
			Result.ClusterParticleList.Append(Members[Cluster]);
			Result.ClusterParams.Add(FVector4f(1.f, 0.f, 0.f, 0.f));
			Result.ClusterRegion.Add(uint8(RegionIndex));
		}
	}

	// Up to four physics-asset shapes (in the asset's shape order) that the particle overlaps in the reference pose.
	FIntVector4 GetIgnoredShapes(const TArray<FPBDCollider>& Shapes, const FVector3f& Point, const float Radius)
	{
		int32 Ignored[MaxInfluences] = {-1, -1, -1, -1};
		int32 Num = 0;
		for (int32 Shape = 0; Shape < Shapes.Num() && Num < MaxInfluences; ++Shape)
		{
			FVector3f Normal;
			// The distance is to the particle's centre, so anything below the radius is an
			// overlap: radius 3 at distance 2 counts. Shapes after the fourth hit are not
			// recorded.
			if (KavriPBD::GetColliderDistance(Shapes[Shape], Point, Normal) < Radius)
			{
				Ignored[Num++] = Shape;
			}
		}
		return FIntVector4(Ignored[0], Ignored[1], Ignored[2], Ignored[3]);
	}

	// One record per mesh vertex: its nearest particles within their region's BindRadius (or
	// those particles' clusters), each weighted by 1 - distance / BindRadius.
	void BindVertices(const UKavriPBDFleshAsset& Asset, const FKavriPBDFleshBakeMesh& Mesh, const TArray<TArray<int32>>& ClustersOfParticle,
		const TArray<float>& RegionBindRadius, FBakeResult& Result)
	{
		// The grid serves all regions at once, so its cells must fit the largest bind radius; each
		// particle is then tested against the radius of its own region.
		float MaxRadius = MinSpacing;
		for (const float Radius : RegionBindRadius)
		{
			MaxRadius = FMath::Max(MaxRadius, Radius);
		}
		FPointGrid Particles(MaxRadius);
		for (int32 Particle = 0; Particle < Result.ParticleRest.Num(); ++Particle)
		{
			Particles.Add(Result.ParticleRest[Particle], Particle);
		}
		const bool bToParticles = Asset.BindMode == EKavriPBDFleshBindMode::Particles;
		TArray<TPair<float, int32>> Near;
		for (int32 Vertex = 0; Vertex < Mesh.Positions.Num(); ++Vertex)
		{
			const FVector3f& Position = Mesh.Positions[Vertex];
			Near.Reset();
			Particles.ForEachNear(Position, [&](const int32 Particle)
			{
				const float Radius = RegionBindRadius[Result.ParticleRegion[Particle]];
				const float Distance = FVector3f::Dist(Position, Result.ParticleRest[Particle]);
				// The strict test means a region with bind radius 0 binds nothing, which also
				// keeps the divisions by that radius below from dividing by zero.
				if (Distance < Radius)
				{
					Near.Add(TPair<float, int32>(Distance, Particle));
				}
			});
			Near.Sort([](const TPair<float, int32>& A, const TPair<float, int32>& B) { return A.Key < B.Key || (A.Key == B.Key && A.Value < B.Value); });
			int32 Entries[MaxInfluences] = {-1, -1, -1, -1};
			float Weights[MaxInfluences] = {0.f, 0.f, 0.f, 0.f};
			if (bToParticles)
			{
				for (int32 Entry = 0; Entry < FMath::Min(Near.Num(), MaxInfluences); ++Entry)
				{
					Entries[Entry] = Near[Entry].Value;
					// A particle 2.5 away in a region with bind radius 10 weighs 0.75. The weights
					// are not normalised, so four close particles can sum to well above 1.
					Weights[Entry] = 1.f - Near[Entry].Key / RegionBindRadius[Result.ParticleRegion[Near[Entry].Value]];
				}
			}
			else if (!Near.IsEmpty())
			{
				// The nearest particle's clusters share its falloff.
				const int32 Particle = Near[0].Value;
				const TArray<int32>& Clusters = ClustersOfParticle[Particle];
				const int32 Num = FMath::Min(Clusters.Num(), MaxInfluences);
				const float Falloff = 1.f - Near[0].Key / RegionBindRadius[Result.ParticleRegion[Particle]];
				for (int32 Entry = 0; Entry < Num; ++Entry)
				{
					Entries[Entry] = Clusters[Entry];
					// The shares add up to the falloff: 0.6 over three clusters gives 0.2 each, so
					// the total still fades to 0 at the bind radius.
					Weights[Entry] = Falloff / float(Num);
				}
			}
			// Entries fill from the front, so the first one alone tells whether the vertex is
			// bound.
			Result.NumBoundVertices += Entries[0] >= 0 ? 1 : 0;
			Result.BindClusters.Add(FIntVector4(Entries[0], Entries[1], Entries[2], Entries[3]));
			Result.BindWeights.Add(FVector4f(Weights[0], Weights[1], Weights[2], Weights[3]));
			// Unbound vertices get a record too, so a record's index equals its vertex index.
			Result.BindRestPos.Add(Position);
		}
	}

	// Returns an empty string for a usable mesh and the reason otherwise. It has to run first,
	// because the rest of the bake indexes these arrays without checking their lengths.
	FString CheckMesh(const FKavriPBDFleshBakeMesh& Mesh)
	{
		if (!Mesh.Skeleton || Mesh.Skeleton->GetNum() == 0)
		{
			return TEXT("the mesh has no skeleton");
		}
		if (Mesh.Positions.IsEmpty())
		{
			return TEXT("the mesh has no vertices");
		}
		if (Mesh.SkinIndices.Num() != Mesh.Positions.Num() || Mesh.SkinWeights.Num() != Mesh.Positions.Num())
		{
			return FString::Printf(TEXT("the mesh has %d vertices but %d skin index and %d skin weight entries"), Mesh.Positions.Num(), Mesh.SkinIndices.Num(),
				Mesh.SkinWeights.Num());
		}
		for (const FVector3f& Position : Mesh.Positions)
		{
			// Grid cells and distance comparisons need finite coordinates; a NaN would fail every
			// comparison.
			if (!IsFinite(Position))
			{
				return TEXT("the mesh has a vertex that is not a finite position");
			}
		}
		return FString();
	}
}

// Returns false for an unusable mesh or when no region makes a particle. Regions, bones or morphs
// that cannot be used are reported and skipped without failing the bake.
bool KavriPBD::BakeFleshAsset(UKavriPBDFleshAsset& Asset, const FKavriPBDFleshBakeMesh& Mesh)
{
	const FString MeshError = CheckMesh(Mesh);
	if (!MeshError.IsEmpty())
	{
		Asset.BakeReport = FString::Printf(TEXT("Bake failed: %s."), *MeshError);
		return false;
	}
	const FReferenceSkeleton& Skeleton = *Mesh.Skeleton;
	const TArray<FTransform> RefPose = GetComponentSpaceRefPose(Skeleton);
	TArray<FString> Report;
	FBakeResult Result;

	TArray<FKavriPBDBodyShape> BodyShapes;
	KavriPBD::EnumeratePhysicsAssetShapes(Mesh.PhysicsAsset, Skeleton, BodyShapes);
	TArray<FPBDCollider> Shapes;
	for (const FKavriPBDBodyShape& Shape : BodyShapes)
	{
		// Shapes are stored relative to their bone, so the reference pose moves them into mesh
		// space, where the particles are. Their order here defines the indices kept in
		// ParticleIgnoreShapes.
		const FTransform Frame = Shape.LocalTransform * RefPose[Shape.BoneIndex];
		KavriPBD::ExportShape(Shape.Type, Frame.GetLocation(), Frame.GetRotation(), Shape.Radius, Shape.HalfLength, Shape.HalfExtents, 1.0, 0.f, 0.f, -1.f,
			Shapes.AddDefaulted_GetRef());
	}

	const int32 NumRegions = FMath::Min(Asset.Regions.Num(), MaxRegions);
	if (Asset.Regions.Num() > MaxRegions)
	{
		Report.Add(FString::Printf(TEXT("Only the first %d of %d regions are baked"), MaxRegions, Asset.Regions.Num()));
	}
	TArray<TArray<int32>> ClustersOfParticle;
	TArray<float> RegionBindRadius;
	for (int32 RegionIndex = 0; RegionIndex < NumRegions; ++RegionIndex)
	{
		const FKavriPBDFleshRegion& Region = Asset.Regions[RegionIndex];
		// Added before the region can be skipped below, so that the index into this array stays
		// equal to the region index.
		RegionBindRadius.Add(FMath::Max(Region.BindRadius, 0.f));
		const TArray<bool> bSoft = GetSoftBones(Region, Skeleton, Report);
		TArray<float> SoftWeight;
		SoftWeight.SetNumZeroed(Mesh.Positions.Num());
		for (int32 Vertex = 0; Vertex < Mesh.Positions.Num(); ++Vertex)
		{
			FIntVector4 Indices;
			FVector4f Weights;
			GetInfluences(Mesh, Vertex, Skeleton.GetNum(), Indices, Weights);
			// A vertex weighted 0.6 and 0.1 to soft bones and 0.3 to another gets a soft weight of
			// 0.7.
			SoftWeight[Vertex] = (bSoft[Indices.X] ? Weights.X : 0.f) + (bSoft[Indices.Y] ? Weights.Y : 0.f) + (bSoft[Indices.Z] ? Weights.Z : 0.f)
				+ (bSoft[Indices.W] ? Weights.W : 0.f);
		}
		TArray<FPBDCollider> Volumes;
		for (const FKavriPBDFleshVolume& Volume : Region.Volumes)
		{
			// An empty bone name is a valid choice of mesh space; only a name that cannot be found
			// is reported.
			if (!Volume.BoneName.IsNone() && Skeleton.FindBoneIndex(Volume.BoneName) == INDEX_NONE)
			{
				Report.Add(FString::Printf(TEXT("Region %s: volume bone %s is not in the skeleton; the volume is placed in mesh space"), *Region.Name.ToString(),
					*Volume.BoneName.ToString()));
			}
			Volumes.Add(GetVolumeCollider(Volume, Skeleton, RefPose));
		}
		TArray<FBakedParticle> Particles;
		MakeRegionParticles(Region, Mesh, SoftWeight, Volumes, Particles);
		if (Particles.IsEmpty())
		{
			Report.Add(FString::Printf(TEXT("Region %s: no particle"), *Region.Name.ToString()));
			continue;
		}
		const float Spacing = FMath::Max(Region.ParticleSpacing, MinSpacing);
		const float Kinematic = FMath::Clamp(Region.KinematicSoftness, 0.f, 1.f);
		// A StiffnessFalloff of 2 becomes the exponent 0.5; zero or less gives a linear falloff.
		const float Falloff = Region.StiffnessFalloff > 0.f ? 1.f / Region.StiffnessFalloff : 1.f;
		// The floor keeps SurfaceStiffness / Core finite. A core of 0.8 and a surface of 0.2 give
		// softness 1 - 0.25 = 0.75 at full depth, and 0.8 * (1 - 0.75) returns 0.2. A surface
		// stiffer than the core clamps to softness 0.
		const float Core = FMath::Max(Region.CoreStiffness, 1e-3f);
		// The region's particles follow on from here without a gap; MakeRegionClusters needs that
		// contiguous range.
		const int32 First = Result.ParticleRest.Num();
		for (const FBakedParticle& Particle : Particles)
		{
			FIntVector4 Indices;
			FVector4f Weights;
			GetInfluences(Mesh, Particle.SourceVertex, Skeleton.GetNum(), Indices, Weights);
			const bool bKinematic = Particle.SoftWeight < Kinematic;
			// With Kinematic 0.2 and a soft weight of 0.6 the ratio is 0.4 / 0.8 = 0.5, and an
			// exponent of 0.5 raises it to about 0.71. The floor of 1e-3 avoids a zero divisor
			// when Kinematic is 1.
			const float Depth = bKinematic ? 0.f : FMath::Pow(FMath::Clamp((Particle.SoftWeight - Kinematic) / FMath::Max(1.f - Kinematic, 1e-3f), 0.f, 1.f), Falloff);
			const float Radius = FMath::Max(Region.RadiusScale, 0.f) * Spacing;
			Result.ParticleRest.Add(Particle.Rest);
			Result.ParticleRadius.Add(Radius);
			Result.ParticleSkinIndices.Add(Indices);
			Result.ParticleSkinWeights.Add(Weights);
			Result.ParticleParams.Add(FVector4f(bKinematic ? 1.f : Core, FMath::Max(Region.ClusterStiffness, 1e-3f), FMath::Max(Region.MaxOffset, 0.f), 0.f));
			Result.ParticleRegion.Add(uint8(RegionIndex));
			// The pinning Core * (1 - softness) falls to SurfaceStiffness at full depth.
			Result.ParticleSoftness.Add(Depth * FMath::Clamp(1.f - Region.SurfaceStiffness / Core, 0.f, 1.f));
			Result.ParticleSag.Add(bKinematic ? 0.f : Region.GravitySag * Depth);
			Result.ParticleSourceVertex.Add(Particle.SourceVertex);
			Result.ParticleIgnoreShapes.Add(GetIgnoredShapes(Shapes, Particle.Rest, Radius));
			// Grows together with ParticleRest, since MakeRegionClusters writes to it by global
			// particle index.
			ClustersOfParticle.AddDefaulted();
		}
		MakeRegionClusters(Region, RegionIndex, First, Particles.Num(), Result, ClustersOfParticle);
	}
	if (Result.ParticleRest.IsEmpty())
	{
		Report.Insert(TEXT("Bake failed: no region made a particle."), 0);
		Asset.BakeReport = FString::Join(Report, TEXT("\n"));
		return false;
	}
	// Flattened only now, when the regions have finished adding clusters. Each start is the list's
	// length before that particle's entries are appended.
	for (int32 Particle = 0; Particle < ClustersOfParticle.Num(); ++Particle)
	{
		Result.ParticleClusterStart.Add(Result.ParticleClusterList.Num());
		Result.ParticleClusterCount.Add(ClustersOfParticle[Particle].Num());
		Result.ParticleClusterList.Append(ClustersOfParticle[Particle]);
	}

	TArray<const FKavriPBDFleshBakeMorph*> Morphs;
	for (const FName Name : Asset.MorphTargets)
	{
		const FKavriPBDFleshBakeMorph* Morph = Mesh.Morphs.FindByPredicate([Name](const FKavriPBDFleshBakeMorph& Candidate) { return Candidate.Name == Name; });
		// Deltas are looked up by mesh vertex, so a morph with a different number of them cannot
		// be used.
		if (!Morph || Morph->Deltas.Num() != Mesh.Positions.Num())
		{
			Report.Add(FString::Printf(TEXT("Morph target %s: %s"), *Name.ToString(), Morph ? TEXT("its deltas do not match the vertices") : TEXT("not on the mesh")));
			continue;
		}
		// A name listed twice is baked once, which keeps BakedMorphNames and Morphs in step.
		if (!Result.BakedMorphNames.Contains(Name))
		{
			Result.BakedMorphNames.Add(Name);
			Morphs.Add(Morph);
		}
	}
	for (int32 Particle = 0; Particle < Result.ParticleRest.Num(); ++Particle)
	{
		for (const FKavriPBDFleshBakeMorph* Morph : Morphs)
		{
			// Lattice particles move with the vertex they borrowed their skinning from. A delta
			// that is not finite counts as no movement.
			const FVector3f& Delta = Morph->Deltas[Result.ParticleSourceVertex[Particle]];
			Result.MorphDeltas.Add(IsFinite(Delta) ? Delta : FVector3f(0.f, 0.f, 0.f));
		}
	}
	// Must come after all regions, as it searches particles across them, and before the moves
	// below empty Result.
	BindVertices(Asset, Mesh, ClustersOfParticle, RegionBindRadius, Result);

	Asset.ParticleRest = MoveTemp(Result.ParticleRest);
	Asset.ParticleRadius = MoveTemp(Result.ParticleRadius);
	Asset.ParticleSkinIndices = MoveTemp(Result.ParticleSkinIndices);
	Asset.ParticleSkinWeights = MoveTemp(Result.ParticleSkinWeights);
	Asset.ParticleParams = MoveTemp(Result.ParticleParams);
	Asset.ParticleRegion = MoveTemp(Result.ParticleRegion);
	Asset.ParticleSoftness = MoveTemp(Result.ParticleSoftness);
	Asset.ParticleSag = MoveTemp(Result.ParticleSag);
	Asset.ParticleSourceVertex = MoveTemp(Result.ParticleSourceVertex);
	Asset.ParticleIgnoreShapes = MoveTemp(Result.ParticleIgnoreShapes);
	Asset.ParticleClusterStart = MoveTemp(Result.ParticleClusterStart);
	Asset.ParticleClusterCount = MoveTemp(Result.ParticleClusterCount);
	Asset.ParticleClusterList = MoveTemp(Result.ParticleClusterList);
	Asset.BakedMorphNames = MoveTemp(Result.BakedMorphNames);
	Asset.MorphDeltas = MoveTemp(Result.MorphDeltas);
	Asset.ClusterParticleStart = MoveTemp(Result.ClusterParticleStart);
	Asset.ClusterParticleCount = MoveTemp(Result.ClusterParticleCount);
	Asset.ClusterParticleList = MoveTemp(Result.ClusterParticleList);
	Asset.ClusterParams = MoveTemp(Result.ClusterParams);
	Asset.ClusterRegion = MoveTemp(Result.ClusterRegion);
	Asset.BindClusters = MoveTemp(Result.BindClusters);
	Asset.BindWeights = MoveTemp(Result.BindWeights);
	Asset.BindRestPos = MoveTemp(Result.BindRestPos);
	// Counted from the asset, because the arrays in Result have been moved from.
	Asset.BakedParticleCount = Asset.ParticleRest.Num();
	Asset.BakedClusterCount = Asset.ClusterParticleStart.Num();
	Asset.BakedBoundVertexCount = Result.NumBoundVertices;
	Asset.BakedShapeCount = Shapes.Num();
	// Records which kind of index BindClusters holds, since BindMode is a setting that can change
	// after the bake.
	Asset.BakedBindMode = Asset.BindMode;
	// The baked skin indices refer to this skeleton's bone order; the names let an index be traced
	// back to its bone.
	Asset.BakedBoneNames.Reset();
	for (int32 Bone = 0; Bone < Skeleton.GetNum(); ++Bone)
	{
		Asset.BakedBoneNames.Add(Skeleton.GetBoneName(Bone));
	}
	// The summary is put in front of the warnings gathered along the way, so the report opens with
	// the outcome.
	Report.Insert(FString::Printf(TEXT("Baked %d particle(s), %d cluster(s), %d bound vertex(es), %d morph target(s)."), Asset.BakedParticleCount,
		Asset.BakedClusterCount, Asset.BakedBoundVertexCount, Asset.BakedMorphNames.Num()), 0);
	Asset.BakeReport = FString::Join(Report, TEXT("\n"));
	return true;
}
