#include "Physics/PhysScene.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "PhysicsEngine/BodySetup.h"

#include <emmintrin.h>

namespace
{
	using Chaos::FTriangleMeshImplicitObject;

	bool IsMirrored(const FTransform& Transform)
	{
		const FVector Scale = Transform.GetScale3D();
		return Scale.X * Scale.Y * Scale.Z < 0;
	}

	bool IsQueryEnabled(const ECollisionEnabled::Type Type)
	{
		return Type == ECollisionEnabled::QueryOnly || Type == ECollisionEnabled::QueryAndPhysics || Type == ECollisionEnabled::QueryAndProbe;
	}

	FVector Vertex(const FTriangleMeshImplicitObject& Mesh, const int32 Index)
	{
		return FVector(Mesh.Particles()[Index]);
	}

	// The segment's entry and exit fractions through the box; false when it misses within [0, MaxTime].
	// The box grows by a hair first: a segment through a vertex or an edge on the box's face
	// must not be lost to the rounding of the fractions, or the watertight triangle test behind
	// it would never see its triangles. OutEnter is where the segment enters the grown box.
	template <typename T>
	bool SegmentHitsBox(const FVector& Start, const FVector& InvDelta, const UE::Math::TVector<T>& Min, const UE::Math::TVector<T>& Max, const double MaxTime, double& OutEnter)
	{
		double Enter = 0.0;
		double Exit = MaxTime;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const double Pad = FMath::Max(1e-6, 1e-9 * FMath::Max(FMath::Abs(double(Min[Axis])), FMath::Abs(double(Max[Axis]))));
			const double T0 = (double(Min[Axis]) - Pad - Start[Axis]) * InvDelta[Axis];
			const double T1 = (double(Max[Axis]) + Pad - Start[Axis]) * InvDelta[Axis];
			// A NaN from 0 * inf (the segment lies in a slab plane) keeps the axis open.
			const double Near = FMath::Min(T0, T1);
			const double Far = FMath::Max(T0, T1);
			if (Near > Enter)
			{
				Enter = Near;
			}
			if (Far < Exit)
			{
				Exit = Far;
			}
			if (Enter > Exit)
			{
				return false;
			}
		}
		OutEnter = Enter;
		return true;
	}


	// Closest points of two segments P1Q1 and P2Q2.
	void ClosestPointsOfSegments(const FVector& P1, const FVector& Q1, const FVector& P2, const FVector& Q2, FVector& OutOnFirst, FVector& OutOnSecond)
	{
		const FVector D1 = Q1 - P1;
		const FVector D2 = Q2 - P2;
		const FVector R = P1 - P2;
		const double A = D1 | D1;
		const double E = D2 | D2;
		const double F = D2 | R;
		double S = 0;
		double T = 0;
		if (A <= UE_DOUBLE_SMALL_NUMBER && E <= UE_DOUBLE_SMALL_NUMBER)
		{
		}
		else if (A <= UE_DOUBLE_SMALL_NUMBER)
		{
			T = FMath::Clamp(F / E, 0.0, 1.0);
		}
		else
		{
			const double C = D1 | R;
			if (E <= UE_DOUBLE_SMALL_NUMBER)
			{
				S = FMath::Clamp(-C / A, 0.0, 1.0);
			}
			else
			{
				const double B = D1 | D2;
				const double Denominator = A * E - B * B;
				S = Denominator > 0 ? FMath::Clamp((B * F - C * E) / Denominator, 0.0, 1.0) : 0.0;
				T = (B * S + F) / E;
				if (T < 0)
				{
					T = 0;
					S = FMath::Clamp(-C / A, 0.0, 1.0);
				}
				else if (T > 1)
				{
					T = 1;
					S = FMath::Clamp((B - C) / A, 0.0, 1.0);
				}
			}
		}
		OutOnFirst = P1 + D1 * S;
		OutOnSecond = P2 + D2 * T;
	}

	// A watertight segment-triangle test: the segment is sheared so that it runs along one axis,
	// and the triangle's edges are tested in that projection. An edge shared by two triangles
	// gives both the same value with opposite signs (each product is computed alike), so a
	// segment through an edge or a vertex of a closed mesh hits at least one of its triangles;
	// a plain barycentric test with strict bounds can miss both.
	struct FWatertightSegment
	{
		int32 Kx = 0;
		int32 Ky = 1;
		int32 Kz = 2;
		// The start on the axes Kx, Ky, Kz.
		double StartX = 0;
		double StartY = 0;
		double StartZ = 0;
		double Sx = 0;
		double Sy = 0;
		double Sz = 0;
		// False for a segment of no length (or not finite): it crosses nothing.
		bool bValid = false;

		FWatertightSegment(const FVector& Start, const FVector& Delta)
		{
			const FVector Abs = Delta.GetAbs();
			Kz = Abs.X >= Abs.Y ? (Abs.X >= Abs.Z ? 0 : 2) : (Abs.Y >= Abs.Z ? 1 : 2);
			Kx = (Kz + 1) % 3;
			Ky = (Kx + 1) % 3;
			// Keeps the winding of the projection.
			if (Delta[Kz] < 0)
			{
				Swap(Kx, Ky);
			}
			StartX = Start[Kx];
			StartY = Start[Ky];
			StartZ = Start[Kz];
			Sx = Delta[Kx] / Delta[Kz];
			Sy = Delta[Ky] / Delta[Kz];
			Sz = 1.0 / Delta[Kz];
			bValid = Sz != 0 && FMath::IsFinite(Sz);
		}

		// The fraction along the segment where it crosses the triangle, edges and vertices
		// included; false when it does not within [0, 1] or the triangle is seen edge-on.
		// Corners in single precision are widened exactly, so either kind gives one answer.
		template <typename T>
		bool Intersect(const UE::Math::TVector<T>& A, const UE::Math::TVector<T>& B, const UE::Math::TVector<T>& C, double& OutTime) const
		{
			if (!bValid)
			{
				return false;
			}
			const double LAz = double(A[Kz]) - StartZ;
			const double LBz = double(B[Kz]) - StartZ;
			const double LCz = double(C[Kz]) - StartZ;
			const double Ax = (double(A[Kx]) - StartX) - Sx * LAz;
			const double Ay = (double(A[Ky]) - StartY) - Sy * LAz;
			const double Bx = (double(B[Kx]) - StartX) - Sx * LBz;
			const double By = (double(B[Ky]) - StartY) - Sy * LBz;
			const double Cx = (double(C[Kx]) - StartX) - Sx * LCz;
			const double Cy = (double(C[Ky]) - StartY) - Sy * LCz;
			double U = Cx * By - Cy * Bx;
			double V = Ax * Cy - Ay * Cx;
			double W = Bx * Ay - By * Ax;
			if (U == 0 || V == 0 || W == 0)
			{
				// On an edge as far as doubles tell: wider products decide the side alike for
				// both triangles of the edge.
				U = double((long double)Cx * By - (long double)Cy * Bx);
				V = double((long double)Ax * Cy - (long double)Ay * Cx);
				W = double((long double)Bx * Ay - (long double)By * Ax);
			}
			if ((U < 0 || V < 0 || W < 0) && (U > 0 || V > 0 || W > 0))
			{
				return false;
			}
			const double Det = U + V + W;
			if (Det == 0)
			{
				return false;
			}
			const double Time = (U * (Sz * LAz) + V * (Sz * LBz) + W * (Sz * LCz)) / Det;
			if (!(Time >= 0 && Time <= 1))
			{
				return false;
			}
			OutTime = Time;
			return true;
		}

		// Intersect's edge products for two triangles at once (three corners each, in a row),
		// lane by lane with the same operations: bit i is set unless Intersect is sure to reject
		// triangle i, its products being all nonzero and of both signs.
		int32 MayCrossTwo(const FVector3f* const First, const FVector3f* const Second) const
		{
			const auto Load = [&](const int32 Corner, const int32 Axis)
			{
				return _mm_set_pd(Second[Corner][Axis], First[Corner][Axis]);
			};
			const __m128d StartX2 = _mm_set1_pd(StartX);
			const __m128d StartY2 = _mm_set1_pd(StartY);
			const __m128d StartZ2 = _mm_set1_pd(StartZ);
			const __m128d Sx2 = _mm_set1_pd(Sx);
			const __m128d Sy2 = _mm_set1_pd(Sy);
			const __m128d LAz = _mm_sub_pd(Load(0, Kz), StartZ2);
			const __m128d LBz = _mm_sub_pd(Load(1, Kz), StartZ2);
			const __m128d LCz = _mm_sub_pd(Load(2, Kz), StartZ2);
			const __m128d Ax = _mm_sub_pd(_mm_sub_pd(Load(0, Kx), StartX2), _mm_mul_pd(Sx2, LAz));
			const __m128d Ay = _mm_sub_pd(_mm_sub_pd(Load(0, Ky), StartY2), _mm_mul_pd(Sy2, LAz));
			const __m128d Bx = _mm_sub_pd(_mm_sub_pd(Load(1, Kx), StartX2), _mm_mul_pd(Sx2, LBz));
			const __m128d By = _mm_sub_pd(_mm_sub_pd(Load(1, Ky), StartY2), _mm_mul_pd(Sy2, LBz));
			const __m128d Cx = _mm_sub_pd(_mm_sub_pd(Load(2, Kx), StartX2), _mm_mul_pd(Sx2, LCz));
			const __m128d Cy = _mm_sub_pd(_mm_sub_pd(Load(2, Ky), StartY2), _mm_mul_pd(Sy2, LCz));
			const __m128d U = _mm_sub_pd(_mm_mul_pd(Cx, By), _mm_mul_pd(Cy, Bx));
			const __m128d V = _mm_sub_pd(_mm_mul_pd(Ax, Cy), _mm_mul_pd(Ay, Cx));
			const __m128d W = _mm_sub_pd(_mm_mul_pd(Bx, Ay), _mm_mul_pd(By, Ax));
			const __m128d Zero = _mm_setzero_pd();
			const __m128d AnyZero = _mm_or_pd(_mm_or_pd(_mm_cmpeq_pd(U, Zero), _mm_cmpeq_pd(V, Zero)), _mm_cmpeq_pd(W, Zero));
			const __m128d AnyBelow = _mm_or_pd(_mm_or_pd(_mm_cmplt_pd(U, Zero), _mm_cmplt_pd(V, Zero)), _mm_cmplt_pd(W, Zero));
			const __m128d AnyAbove = _mm_or_pd(_mm_or_pd(_mm_cmpgt_pd(U, Zero), _mm_cmpgt_pd(V, Zero)), _mm_cmpgt_pd(W, Zero));
			return ~_mm_movemask_pd(_mm_andnot_pd(AnyZero, _mm_and_pd(AnyBelow, AnyAbove))) & 3;
		}
	};

	// Where the segment PQ crosses the triangle, when it does.
	bool SegmentCrossesTriangle(const FVector& P, const FVector& Q, const FVector& A, const FVector& B, const FVector& C, FVector& OutPoint)
	{
		double Time = 0;
		if (!FWatertightSegment(P, Q - P).Intersect(A, B, C, Time))
		{
			return false;
		}
		OutPoint = P + (Q - P) * Time;
		return true;
	}

	// Distance between the segment PQ and the triangle, with the closest points.
	double SegmentTriangleDistance(const FVector& P, const FVector& Q, const FVector& A, const FVector& B, const FVector& C, FVector& OutOnSegment, FVector& OutOnTriangle)
	{
		FVector Crossing;
		if (SegmentCrossesTriangle(P, Q, A, B, C, Crossing))
		{
			OutOnSegment = Crossing;
			OutOnTriangle = Crossing;
			return 0.0;
		}
		double Best = MAX_dbl;
		const auto Consider = [&](const FVector& OnSegment, const FVector& OnTriangle)
		{
			const double Distance = FVector::Dist(OnSegment, OnTriangle);
			if (Distance < Best)
			{
				Best = Distance;
				OutOnSegment = OnSegment;
				OutOnTriangle = OnTriangle;
			}
		};
		Consider(P, FMath::ClosestPointOnTriangleToPoint(P, A, B, C));
		Consider(Q, FMath::ClosestPointOnTriangleToPoint(Q, A, B, C));
		const FVector Corners[3] = {A, B, C};
		for (int32 Edge = 0; Edge < 3; Edge++)
		{
			FVector OnSegment;
			FVector OnEdge;
			ClosestPointsOfSegments(P, Q, Corners[Edge], Corners[(Edge + 1) % 3], OnSegment, OnEdge);
			Consider(OnSegment, OnEdge);
		}
		return Best;
	}

	FBox ToLocalBox(const FTransform& Transform, const FBox& WorldBox)
	{
		FBox Local(ForceInit);
		for (int32 Corner = 0; Corner < 8; Corner++)
		{
			const FVector Point(
				(Corner & 1) ? WorldBox.Max.X : WorldBox.Min.X,
				(Corner & 2) ? WorldBox.Max.Y : WorldBox.Min.Y,
				(Corner & 4) ? WorldBox.Max.Z : WorldBox.Min.Z);
			Local += Transform.InverseTransformPosition(Point);
		}
		return Local;
	}
}

int32 FPhysScene::FindBody(const UPrimitiveComponent& Component) const
{
	return Bodies.IndexOfByPredicate([&](const FBody& Body) { return Body.Key == &Component; });
}

void FPhysScene::ComputeWorldBounds(FBody& Body)
{
	Body.WorldBounds = FBox(ForceInit);
	for (const Chaos::FTriangleMeshImplicitObjectPtr& Mesh : Body.Meshes)
	{
		const FBox& Local = Mesh->BoundingBox();
		if (!Local.IsValid)
		{
			continue;
		}
		Body.WorldBounds += Local.TransformBy(Body.Transform);
	}
}

void FPhysScene::AddBody(UPrimitiveComponent& Component)
{
	RemoveBody(Component);
	UBodySetup* BodySetup = Component.GetBodySetup();
	if (!BodySetup || BodySetup->TriMeshGeometries.Num() == 0)
	{
		return;
	}
	FBody& Body = Bodies.AddDefaulted_GetRef();
	Body.Component = &Component;
	Body.Key = &Component;
	Body.Transform = Component.GetComponentTransform();
	for (const Chaos::FTriangleMeshImplicitObjectPtr& Mesh : BodySetup->TriMeshGeometries)
	{
		if (Mesh)
		{
			Body.Meshes.Add(Mesh);
		}
	}
	Body.bDoubleSided = BodySetup->bDoubleSidedGeometry;
	Body.bComplexAsSimple = BodySetup->CollisionTraceFlag == CTF_UseComplexAsSimple;
	Body.bMirrored = IsMirrored(Body.Transform);
	Body.CollisionEnabled = Component.BodyInstance.GetCollisionEnabled();
	Body.ObjectType = Component.BodyInstance.GetObjectType();
	Body.Responses = Component.BodyInstance.GetResponseToChannels();
	ComputeWorldBounds(Body);
}

void FPhysScene::RemoveBody(const UPrimitiveComponent& Component)
{
	const int32 Index = FindBody(Component);
	if (Index != INDEX_NONE)
	{
		Bodies.RemoveAtSwap(Index);
	}
}

void FPhysScene::UpdateBodyTransform(const UPrimitiveComponent& Component)
{
	const int32 Index = FindBody(Component);
	if (Index == INDEX_NONE)
	{
		return;
	}
	FBody& Body = Bodies[Index];
	Body.Transform = Component.GetComponentTransform();
	Body.bMirrored = IsMirrored(Body.Transform);
	ComputeWorldBounds(Body);
}

bool FPhysScene::HasBody(const UPrimitiveComponent& Component) const
{
	return FindBody(Component) != INDEX_NONE;
}

bool FPhysScene::PassesFilter(const FBody& Body, const FQueryFilter& Filter) const
{
	const UPrimitiveComponent* Component = Body.Component.Get();
	if (!Component || !IsQueryEnabled(Body.CollisionEnabled))
	{
		return false;
	}
	if (const AActor* Owner = Component->GetOwner(); Owner && !Owner->GetActorEnableCollision())
	{
		return false;
	}
	if (Filter.Params)
	{
		if (!Filter.Params->bTraceComplex && !Body.bComplexAsSimple)
		{
			return false;
		}
		if (Filter.Params->IgnoredComponents.Contains(Component))
		{
			return false;
		}
		if (Filter.Params->IgnoredActors.Num() > 0 && Filter.Params->IgnoredActors.Contains(Component->GetOwner()))
		{
			return false;
		}
	}
	if (Filter.ObjectTypes.IsValid())
	{
		return Filter.ObjectTypes.IsQueried(Body.ObjectType);
	}
	return Body.Responses.GetResponse(Filter.TraceChannel) == ECR_Block && Filter.QueryResponses.GetResponse(Body.ObjectType) == ECR_Block;
}

namespace
{
	void FillHitMaterial(FHitResult& Hit, const UPrimitiveComponent& Component, const FTriangleMeshImplicitObject& Mesh, const int32 FaceIndex)
	{
		const TArray<uint16>& Materials = Mesh.GetMaterialIndices();
		const int32 MaterialIndex = Materials.IsValidIndex(FaceIndex) ? Materials[FaceIndex] : 0;
		Hit.PhysMaterial = Component.BodyInstance.GetPhysicalMaterial(MaterialIndex);
	}

	// The closest crossing of a trace so far. Of equal fractions the first body, mesh and face
	// win, whatever order the bodies and hierarchies are walked in.
	struct FClosestCrossing
	{
		double Time = 1.0;
		int32 Body = INDEX_NONE;
		int32 Mesh = INDEX_NONE;
		int32 Face = INDEX_NONE;

		[[nodiscard]] bool IsHit() const
		{
			return Face != INDEX_NONE;
		}
		[[nodiscard]] bool IsBeatenBy(const double InTime, const int32 InBody, const int32 InMesh, const int32 InFace) const
		{
			if (InTime != Time)
			{
				return InTime < Time;
			}
			return !IsHit() || InBody < Body || (InBody == Body && (InMesh < Mesh || (InMesh == Mesh && InFace < Face)));
		}
	};

	// The trace in one body's space. Fractions along the segment are the same there.
	struct FBodySegment
	{
		FVector Start;
		FVector Delta;
		FVector InvDelta;
		FWatertightSegment Watertight;
		bool bDoubleSided = false;
		int32 Body = INDEX_NONE;

		FBodySegment(const FVector& InStart, const FVector& InDelta, const bool bInDoubleSided, const int32 InBody)
			: Start(InStart)
			, Delta(InDelta)
			, InvDelta(1.0 / InDelta.X, 1.0 / InDelta.Y, 1.0 / InDelta.Z)
			, Watertight(InStart, InDelta)
			, bDoubleSided(bInDoubleSided)
			, Body(InBody)
		{
		}
	};

	// Which of the node's two children the segment enters within [0, MaxTime] (bit 0 for the
	// first), and where, in OutEnter: SegmentHitsBox's arithmetic over the grown boxes, both
	// children at once. Empty leaves are not entered.
	int32 SegmentHitsChildren(const Chaos::FTriangleMeshTraceNode& Node, const FBodySegment& Segment, const double MaxTime, double OutEnter[2])
	{
		__m128d Enter = _mm_setzero_pd();
		__m128d Exit = _mm_set1_pd(MaxTime);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const __m128d Start = _mm_set1_pd(Segment.Start[Axis]);
			const __m128d InvDelta = _mm_set1_pd(Segment.InvDelta[Axis]);
			const __m128d T0 = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(Node.Min[Axis]), Start), InvDelta);
			const __m128d T1 = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(Node.Max[Axis]), Start), InvDelta);
			// Each of these answers its second operand when the comparison fails, a NaN's among
			// them, as the scalar test's conditions do.
			Enter = _mm_max_pd(_mm_min_pd(T0, T1), Enter);
			Exit = _mm_min_pd(_mm_max_pd(T0, T1), Exit);
		}
		_mm_storeu_pd(OutEnter, Enter);
		const int32 NotEmpty = (Node.NumTriangles[0] != 0 ? 1 : 0) | (Node.NumTriangles[1] != 0 ? 2 : 0);
		return _mm_movemask_pd(_mm_cmple_pd(Enter, Exit)) & NotEmpty;
	}

	// Walks the mesh's hierarchy nearest child first and skips what the segment enters only
	// past the closest crossing found so far.
	void TraceMesh(const FTriangleMeshImplicitObject& Mesh, const int32 MeshIndex, const FBodySegment& Segment, FClosestCrossing& Closest)
	{
		const TArray<Chaos::FTriangleMeshTraceNode>& Nodes = Mesh.GetTraceNodes();
		if (Nodes.Num() == 0 || !Segment.Watertight.bValid)
		{
			return;
		}
		// The mesh checked its hierarchy against its nodes and triangles.
		const Chaos::FTriangleMeshTraceNode* const NodeData = Nodes.GetData();
		const FVector3f* const Corners = Mesh.GetTriangleCorners().GetData();
		const TArray<uint16>& Materials = Mesh.GetMaterialIndices();
		struct FEntry
		{
			// An inner node's index or a leaf's first triangle, and the leaf's triangle count
			// (-1 for an inner node).
			int32 Index;
			int32 NumTriangles;
			double Enter;
		};
		TArray<FEntry, TInlineAllocator<64>> Stack;
		const auto PushChildren = [&](const Chaos::FTriangleMeshTraceNode& Node)
		{
			double Enter[2];
			const int32 Entered = SegmentHitsChildren(Node, Segment, Closest.Time, Enter);
			// The nearer one on top.
			const int32 Near = Entered == 3 && Enter[1] <= Enter[0] ? 1 : 0;
			for (const int32 Child : {1 - Near, Near})
			{
				if (Entered & (1 << Child))
				{
					Stack.Add({Node.Index[Child], Node.NumTriangles[Child], Enter[Child]});
					// A leaf's corners are far from its node: their loads start while the walk goes on.
					if (Node.NumTriangles[Child] > 0)
					{
						const char* const First = reinterpret_cast<const char*>(Corners + 3 * Node.Index[Child]);
						const char* const End = reinterpret_cast<const char*>(Corners + 3 * (Node.Index[Child] + Node.NumTriangles[Child]));
						for (const char* Line = First; Line < End; Line += 64)
						{
							__builtin_prefetch(Line);
						}
					}
				}
			}
		};

		const auto TestTriangle = [&](const int32 Face)
		{
			const FVector3f& A = Corners[3 * Face];
			const FVector3f& B = Corners[3 * Face + 1];
			const FVector3f& C = Corners[3 * Face + 2];
			// Outward is E2 x E1: front faces turn clockwise towards the trace.
			if (!Segment.bDoubleSided && (((FVector(C) - FVector(A)) ^ (FVector(B) - FVector(A))) | Segment.Delta) >= 0)
			{
				return;
			}
			double Time = 0;
			if (!Segment.Watertight.Intersect(A, B, C, Time) || !Closest.IsBeatenBy(Time, Segment.Body, MeshIndex, Face))
			{
				return;
			}
			Closest.Time = Time;
			Closest.Body = Segment.Body;
			Closest.Mesh = MeshIndex;
			Closest.Face = Face;
			// Read once the walk is done.
			if (Face < Materials.Num())
			{
				__builtin_prefetch(Materials.GetData() + Face);
			}
		};

		PushChildren(NodeData[0]);
		while (Stack.Num() > 0)
		{
			const FEntry Entry = Stack.Pop(EAllowShrinking::No);
			if (Entry.Enter > Closest.Time)
			{
				continue;
			}
			if (Entry.NumTriangles < 0)
			{
				PushChildren(NodeData[Entry.Index]);
				continue;
			}
			// Two triangles at a time are sifted in lanes; what is left is tested one by one.
			const int32 End = Entry.Index + Entry.NumTriangles;
			int32 Face = Entry.Index;
			for (; Face + 1 < End; Face += 2)
			{
				const int32 Left = Segment.Watertight.MayCrossTwo(Corners + 3 * Face, Corners + 3 * (Face + 1));
				if (Left & 1)
				{
					TestTriangle(Face);
				}
				if (Left & 2)
				{
					TestTriangle(Face + 1);
				}
			}
			if (Face < End)
			{
				TestTriangle(Face);
			}
		}
	}
}

bool FPhysScene::LineTrace(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQueryFilter& Filter) const
{
	OutHit = FHitResult();
	OutHit.TraceStart = Start;
	OutHit.TraceEnd = End;
	OutHit.Location = End;
	OutHit.ImpactPoint = End;

	const FBox SegmentBox = FBox(Start.ComponentMin(End), Start.ComponentMax(End));
	const FVector Delta = End - Start;
	const FVector InvDelta(1.0 / Delta.X, 1.0 / Delta.Y, 1.0 / Delta.Z);

	// The bodies the segment enters, nearest first: a body entered past the closest crossing
	// found so far is not walked.
	struct FCandidate
	{
		int32 Body;
		double Enter;
	};
	TArray<FCandidate, TInlineAllocator<16>> Candidates;
	int32 BodyIndex = 0;
	for (const FBody& Body : Bodies)
	{
		double Enter = 0;
		if (Body.WorldBounds.IsValid && Body.WorldBounds.Intersect(SegmentBox) && SegmentHitsBox(Start, InvDelta, Body.WorldBounds.Min, Body.WorldBounds.Max, 1.0, Enter) && PassesFilter(Body, Filter))
		{
			// A few at most: sorted as they come.
			int32 Index = Candidates.Num();
			Candidates.Add({BodyIndex, Enter});
			for (; Index > 0 && Candidates[Index - 1].Enter > Enter; Index--)
			{
				Candidates[Index] = Candidates[Index - 1];
			}
			Candidates[Index] = {BodyIndex, Enter};
		}
		BodyIndex++;
	}

	FClosestCrossing Closest;
	for (const FCandidate& Candidate : Candidates)
	{
		if (Candidate.Enter > Closest.Time)
		{
			break;
		}
		const FBody& Body = Bodies[Candidate.Body];
		// In the body's space the winding says which side is out, mirrored or not: a mirrored
		// placement turns the outside (the inverse transpose of the normal) with the mesh.
		const FVector LocalStart = Body.Transform.InverseTransformPosition(Start);
		const FBodySegment Segment(LocalStart, Body.Transform.InverseTransformPosition(End) - LocalStart, Body.bDoubleSided, Candidate.Body);
		for (int32 MeshIndex = 0; MeshIndex < Body.Meshes.Num(); MeshIndex++)
		{
			TraceMesh(*Body.Meshes[MeshIndex], MeshIndex, Segment, Closest);
		}
	}

	if (!Closest.IsHit())
	{
		return false;
	}
	const FBody& Body = Bodies[Closest.Body];
	const FTriangleMeshImplicitObject& Mesh = *Body.Meshes[Closest.Mesh];
	const FVector3f* Corners = &Mesh.GetTriangleCorners()[3 * Closest.Face];
	const FVector A(Corners[0]);
	const FVector Cross = (FVector(Corners[2]) - A) ^ (FVector(Corners[1]) - A);
	// Normals go through the inverse transpose; then they face the trace.
	FVector Normal = Body.Transform.TransformVectorNoScale(Cross / Body.Transform.GetScale3D()).GetSafeNormal();
	if ((Normal | Delta) > 0)
	{
		Normal = -Normal;
	}
	OutHit.FaceIndex = Closest.Face;
	OutHit.Normal = Normal;
	OutHit.ImpactNormal = Normal;
	OutHit.Component = Body.Component;
	FillHitMaterial(OutHit, *Body.Component.Get(), Mesh, Closest.Face);
	OutHit.bBlockingHit = true;
	OutHit.Time = float(Closest.Time);
	OutHit.Location = Start + Delta * Closest.Time;
	OutHit.ImpactPoint = OutHit.Location;
	OutHit.Distance = float(FVector::Dist(Start, OutHit.Location));
	return true;
}

bool FPhysScene::Sweep(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation, const FCollisionShape& Shape, const FQueryFilter& Filter) const
{
	if (!Shape.IsCapsule())
	{
		return LineTrace(OutHit, Start, End, Filter);
	}
	OutHit = FHitResult();
	OutHit.TraceStart = Start;
	OutHit.TraceEnd = End;
	OutHit.Location = End;
	OutHit.ImpactPoint = End;

	const double Radius = Shape.Radius;
	const FVector Axis = Rotation.RotateVector(FVector::UpVector) * Shape.GetCapsuleAxisHalfLength();
	const FVector Delta = End - Start;
	FBox SweptBox(ForceInit);
	SweptBox += Start + Axis;
	SweptBox += Start - Axis;
	SweptBox += End + Axis;
	SweptBox += End - Axis;
	SweptBox = SweptBox.ExpandBy(Radius + 1e-3);

	double BestTime = 2.0;
	TArray<int32> Candidates;
	for (const FBody& Body : Bodies)
	{
		if (!Body.WorldBounds.IsValid || !Body.WorldBounds.Intersect(SweptBox) || !PassesFilter(Body, Filter))
		{
			continue;
		}
		const FBox LocalBox = ToLocalBox(Body.Transform, SweptBox);
		const double FrontSign = Body.bMirrored ? -1.0 : 1.0;
		for (const Chaos::FTriangleMeshImplicitObjectPtr& MeshPtr : Body.Meshes)
		{
			const FTriangleMeshImplicitObject& Mesh = *MeshPtr;
			Candidates.Reset();
			Mesh.FindOverlappingTriangles(FVector3f(LocalBox.Min), FVector3f(LocalBox.Max), Candidates);
			for (const int32 Face : Candidates)
			{
				const FIntVector Triangle = Mesh.GetTriangle(Face);
				const FVector A = Body.Transform.TransformPosition(Vertex(Mesh, Triangle.X));
				const FVector B = Body.Transform.TransformPosition(Vertex(Mesh, Triangle.Y));
				const FVector C = Body.Transform.TransformPosition(Vertex(Mesh, Triangle.Z));
				// World-space winding flips under a mirrored placement; the outside does not.
				const FVector FaceNormal = (((C - A) ^ (B - A)) * FrontSign).GetSafeNormal();
				if (FaceNormal.IsZero() || (!Body.bDoubleSided && (FaceNormal | Delta) >= 0))
				{
					continue;
				}
				const FBox TriangleBox = FBox(A.ComponentMin(B).ComponentMin(C), A.ComponentMax(B).ComponentMax(C));
				if (!TriangleBox.Intersect(SweptBox))
				{
					continue;
				}
				// The distance from the moving capsule axis to a fixed triangle is convex in time,
				// so the first touch is found by narrowing to the closest approach, then bisecting.
				const auto DistanceAt = [&](const double Time, FVector& OnAxis, FVector& OnTriangle)
				{
					const FVector Centre = Start + Delta * Time;
					return SegmentTriangleDistance(Centre - Axis, Centre + Axis, A, B, C, OnAxis, OnTriangle);
				};
				FVector OnAxis;
				FVector OnTriangle;
				double Time = 0.0;
				if (DistanceAt(0.0, OnAxis, OnTriangle) > Radius)
				{
					double Low = 0.0;
					double High = FMath::Min(1.0, BestTime);
					for (int32 Step = 0; Step < 48; Step++)
					{
						const double Left = Low + (High - Low) / 3;
						const double Right = High - (High - Low) / 3;
						FVector Unused0;
						FVector Unused1;
						if (DistanceAt(Left, Unused0, Unused1) <= DistanceAt(Right, Unused0, Unused1))
						{
							High = Right;
						}
						else
						{
							Low = Left;
						}
					}
					const double Closest = (Low + High) / 2;
					if (DistanceAt(Closest, OnAxis, OnTriangle) > Radius)
					{
						continue;
					}
					Low = 0.0;
					High = Closest;
					for (int32 Step = 0; Step < 48; Step++)
					{
						const double Middle = (Low + High) / 2;
						FVector Unused0;
						FVector Unused1;
						if (DistanceAt(Middle, Unused0, Unused1) > Radius)
						{
							Low = Middle;
						}
						else
						{
							High = Middle;
						}
					}
					// Just short of the touch, so that a move to Location does not overlap.
					Time = Low;
					DistanceAt(Time, OnAxis, OnTriangle);
				}
				if (Time >= BestTime)
				{
					continue;
				}
				BestTime = Time;
				OutHit.bStartPenetrating = Time == 0.0;
				OutHit.FaceIndex = Face;
				OutHit.ImpactPoint = OnTriangle;
				const FVector FacingNormal = (FaceNormal | Delta) > 0 ? -FaceNormal : FaceNormal;
				OutHit.ImpactNormal = FacingNormal;
				const FVector Away = (OnAxis - OnTriangle).GetSafeNormal();
				OutHit.Normal = Away.IsZero() ? FacingNormal : Away;
				OutHit.Component = Body.Component;
				FillHitMaterial(OutHit, *Body.Component.Get(), Mesh, Face);
			}
		}
	}

	if (BestTime > 1.0)
	{
		return false;
	}
	OutHit.bBlockingHit = true;
	OutHit.Time = float(BestTime);
	OutHit.Location = Start + Delta * BestTime;
	OutHit.Distance = float(Delta.Size() * BestTime);
	return true;
}
