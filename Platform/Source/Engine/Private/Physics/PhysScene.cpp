#include "Physics/PhysScene.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "PhysicsEngine/BodySetup.h"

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
	// it would never see its triangles.
	bool SegmentHitsBox(const FVector& Start, const FVector& InvDelta, const FVector3f& Min, const FVector3f& Max, const double MaxTime)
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
		FVector Start;
		int32 Kx = 0;
		int32 Ky = 1;
		int32 Kz = 2;
		double Sx = 0;
		double Sy = 0;
		double Sz = 0;

		FWatertightSegment(const FVector& InStart, const FVector& Delta)
			: Start(InStart)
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
			Sx = Delta[Kx] / Delta[Kz];
			Sy = Delta[Ky] / Delta[Kz];
			Sz = 1.0 / Delta[Kz];
		}

		// The fraction along the segment where it crosses the triangle, edges and vertices
		// included; false when it does not within [0, 1] or the triangle is seen edge-on.
		bool Intersect(const FVector& A, const FVector& B, const FVector& C, double& OutTime) const
		{
			if (Sz == 0 || !FMath::IsFinite(Sz))
			{
				return false;
			}
			const FVector LA = A - Start;
			const FVector LB = B - Start;
			const FVector LC = C - Start;
			const double Ax = LA[Kx] - Sx * LA[Kz];
			const double Ay = LA[Ky] - Sy * LA[Kz];
			const double Bx = LB[Kx] - Sx * LB[Kz];
			const double By = LB[Ky] - Sy * LB[Kz];
			const double Cx = LC[Kx] - Sx * LC[Kz];
			const double Cy = LC[Ky] - Sy * LC[Kz];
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
			const double Time = (U * (Sz * LA[Kz]) + V * (Sz * LB[Kz]) + W * (Sz * LC[Kz])) / Det;
			if (!(Time >= 0 && Time <= 1))
			{
				return false;
			}
			OutTime = Time;
			return true;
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
}

bool FPhysScene::LineTrace(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQueryFilter& Filter) const
{
	OutHit = FHitResult();
	OutHit.TraceStart = Start;
	OutHit.TraceEnd = End;
	OutHit.Location = End;
	OutHit.ImpactPoint = End;

	double BestTime = 1.0;
	bool bHit = false;
	const FBox SegmentBox = FBox(Start.ComponentMin(End), Start.ComponentMax(End));

	for (const FBody& Body : Bodies)
	{
		if (!Body.WorldBounds.IsValid || !Body.WorldBounds.Intersect(SegmentBox) || !PassesFilter(Body, Filter))
		{
			continue;
		}
		// Fractions along the segment are the same in the body's space.
		const FVector LocalStart = Body.Transform.InverseTransformPosition(Start);
		const FVector LocalDelta = Body.Transform.InverseTransformPosition(End) - LocalStart;
		const FVector InvDelta(1.0 / LocalDelta.X, 1.0 / LocalDelta.Y, 1.0 / LocalDelta.Z);
		const FWatertightSegment Segment(LocalStart, LocalDelta);
		// In the body's space the winding says which side is out, mirrored or not: a mirrored
		// placement turns the outside (the inverse transpose of the normal) with the mesh.

		for (const Chaos::FTriangleMeshImplicitObjectPtr& MeshPtr : Body.Meshes)
		{
			const FTriangleMeshImplicitObject& Mesh = *MeshPtr;
			const Chaos::FTriangleMeshBVH& BVH = Mesh.GetBVH();
			if (BVH.Nodes.Num() == 0)
			{
				continue;
			}
			TArray<int32, TInlineAllocator<64>> Stack = {0};
			while (Stack.Num() > 0)
			{
				const Chaos::FTriangleMeshBVHNode& Node = BVH.Nodes[Stack.Pop(EAllowShrinking::No)];
				for (const Chaos::FTriangleMeshBVHChild& Child : Node.Children)
				{
					if ((Child.bLeaf && Child.NumTriangles == 0) || !SegmentHitsBox(LocalStart, InvDelta, Child.Min, Child.Max, BestTime))
					{
						continue;
					}
					if (!Child.bLeaf)
					{
						Stack.Add(Child.NodeIndex);
						continue;
					}
					for (int32 Face = Child.FirstTriangle; Face < Child.FirstTriangle + Child.NumTriangles; Face++)
					{
						const FIntVector Triangle = Mesh.GetTriangle(Face);
						const FVector A = Vertex(Mesh, Triangle.X);
						const FVector B = Vertex(Mesh, Triangle.Y);
						const FVector C = Vertex(Mesh, Triangle.Z);
						const FVector E1 = B - A;
						const FVector E2 = C - A;
						// Outward is E2 x E1: front faces turn clockwise towards the trace.
						const FVector Cross = E2 ^ E1;
						const double Facing = Cross | LocalDelta;
						if (!Body.bDoubleSided && Facing >= 0)
						{
							continue;
						}
						double Time = 0;
						if (!Segment.Intersect(A, B, C, Time) || Time > BestTime || (bHit && Time == BestTime))
						{
							continue;
						}
						BestTime = Time;
						bHit = true;
						// Normals go through the inverse transpose; then they face the trace.
						FVector Normal = Body.Transform.TransformVectorNoScale(Cross / Body.Transform.GetScale3D()).GetSafeNormal();
						if ((Normal | (End - Start)) > 0)
						{
							Normal = -Normal;
						}
						OutHit.FaceIndex = Face;
						OutHit.Normal = Normal;
						OutHit.ImpactNormal = Normal;
						OutHit.Component = Body.Component;
						FillHitMaterial(OutHit, *Body.Component.Get(), Mesh, Face);
					}
				}
			}
		}
	}

	if (!bHit)
	{
		return false;
	}
	OutHit.bBlockingHit = true;
	OutHit.Time = float(BestTime);
	OutHit.Location = Start + (End - Start) * BestTime;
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
