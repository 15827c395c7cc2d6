/*
 * Steps a particle fluid through a chain of passes, each an ExecuteGroup that hands its results on
 * only through shared buffers. The kill pass sorts slots into live and free lists, emission fills
 * free slots and appends them to the live list, and the live count then sizes later dispatches.
 * Prediction moves particles ahead; lambda, delta and apply-collide correct that prediction and
 * can be repeated in that order. The velocity pass turns the corrected movement into velocity and
 * commits the position for vorticity, viscosity and settling. Passes that read fluid neighbours
 * write to a different buffer, so thread order does not change what they see.
 */
#include "Shaders/KavriPBDColliderDistance.h"
#include "Shaders/KavriPBDShaderCommon.h"
#include "Solver/KavriPBDGpuSolver.h"

// Position-based fluids: a density constraint per particle solved for Lagrange multipliers,
// the tensile-instability correction, collisions, vorticity confinement, XSPH viscosity and
// settling. The density kernel is poly6 and its gradient the spiky kernel's; the particles have
// unit mass, so densities are in particles per cm^3 weighted by the kernel. The state layout is
// the solver header's.
namespace
{
	using namespace KavriPBD;

	// The views every fluid kernel may read, made once per group.
	struct FFluidViews
	{
		explicit FFluidViews(const FKavriPBDFluidParameters& P)
			: Characters(P.Characters), Colliders(P.Colliders), Emits(P.Emits), Materials(P.Materials)
			, GridCellStart(P.GridCellStart), GridCellCount(P.GridCellCount), GridSorted(P.GridSorted)
			, FleshPos(P.FleshPos), FleshRest(P.FleshRest)
			, FleshGridCellStart(P.FleshGridCellStart), FleshGridCellCount(P.FleshGridCellCount), FleshGridSorted(P.FleshGridSorted)
			, Pos(P.Pos), Vel(P.Vel), VelOut(P.VelOut), Pred(P.Pred), Delta(P.Delta), Omega(P.Omega), Lambda(P.Lambda)
			, Info(P.Info), ActiveList(P.ActiveList), FreeList(P.FreeList), StepCounters(P.StepCounters)
			, EventCounter(P.EventCounter), Events(P.Events), IndirectArgsUAV(P.IndirectArgsUAV)
		{
		}

		TRDGBufferView<FPBDCharacter> Characters;
		TRDGBufferView<FPBDCollider> Colliders;
		TRDGBufferView<FPBDEmit> Emits;
		TRDGBufferView<FPBDFluidMaterial> Materials;
		TRDGBufferView<uint32> GridCellStart;
		TRDGBufferView<uint32> GridCellCount;
		TRDGBufferView<uint32> GridSorted;
		TRDGBufferView<FVector4f> FleshPos;
		TRDGBufferView<FVector4f> FleshRest;
		TRDGBufferView<uint32> FleshGridCellStart;
		TRDGBufferView<uint32> FleshGridCellCount;
		TRDGBufferView<uint32> FleshGridSorted;
		// XYZ is the position at the start of the substep until the velocity pass commits the new
		// one; W is the lifetime left, and the kill pass frees the slot once it is zero or less.
		TRDGBufferView<FVector4f> Pos;
		// W is not part of the velocity: it holds how long the particle has been slow and in
		// contact, so passes that rewrite XYZ must carry W over.
		TRDGBufferView<FVector4f> Vel;
		TRDGBufferView<FVector4f> VelOut;
		// XYZ is the position being solved; W is the packed normal of a contact found during this
		// substep, or zero for none.
		TRDGBufferView<FVector4f> Pred;
		TRDGBufferView<FVector4f> Delta;
		TRDGBufferView<FVector4f> Omega;
		TRDGBufferView<float> Lambda;
		// One word per slot: the live and settled flags, the fluid type and the owning character's
		// slot.
		TRDGBufferView<uint32> Info;
		TRDGBufferView<uint32> ActiveList;
		TRDGBufferView<uint32> FreeList;
		TRDGBufferView<uint32> StepCounters;
		TRDGBufferView<uint32> EventCounter;
		TRDGBufferView<FPBDSettleEvent> Events;
		TRDGBufferView<uint32> IndirectArgsUAV;

		// The type is clamped to the last material, so with 3 materials type 7 reads index 2. The
		// inner Max keeps an empty view from wrapping 0 - 1 to a huge unsigned index.
		FPBDFluidMaterial GetMaterial(const uint32 InfoWord) const
		{
			// An empty material list is one placeholder element.
			return Materials.Load(FMath::Min(InfoWord & InfoTypeMask, FMath::Max(Materials.Num(), 1u) - 1u));
		}
	};

	// The smoothing kernels' constants of a pass.
	struct FKernels
	{
		explicit FKernels(const float H)
			: H2(H * H), Poly6Coefficient(GetPoly6Coefficient(H)), SpikyCoefficient(GetSpikyGradientCoefficient(H))
		{
		}
		float H2;
		float Poly6Coefficient;
		float SpikyCoefficient;
	};

	// A buffer read once per neighbour: plain memory while the index is in range, else the view's
	// checked load (which reports the access).
	template<typename ElementType>
	class TNeighbourReads
	{
	public:
		// Members are initialised in declaration order, so Data must stay declared before Num.
		// When GetElements gives null, Num becomes 0 and every read takes the checked path. The
		// view is held by reference and must outlive this object.
		explicit TNeighbourReads(const TRDGBufferView<ElementType>& InView)
			: View(InView), Data(InView.GetElements(0, InView.Num())), Num(Data ? InView.Num() : 0u)
		{
		}
		ElementType operator[](const uint32 Index) const
		{
			return Index < Num ? Data[Index] : View.Load(Index);
		}

	private:
		const TRDGBufferView<ElementType>& View;
		const ElementType* Data;
		uint32 Num;
	};

	// Shortens the vector without turning it: a speed of 200 with a limit of 50 scales it by 0.25.
	// The test for a speed above zero keeps the division defined whatever the limit is.
	FVector3f ClampSpeed(const FVector3f& V, const float MaxSpeed)
	{
		const float Speed = V.Size();
		return Speed > MaxSpeed && Speed > 0.f ? V * (MaxSpeed / Speed) : V;
	}

	// X^N; whole exponents (the usual 4) by multiplication, as pow costs more than the rest of a neighbour's math.
	float PowerOf(const float X, const float N)
	{
		if (N == 4.f)
		{
			const float X2 = X * X;
			return X2 * X2;
		}
		return std::pow(X, N);
	}

	// Runs Body(slot) for each active particle of the group; the live count is word 0 of the counters.
	template<typename BodyType>
	void ForEachActiveParticle(const FFluidViews& Views, const FIntVector& GroupId, BodyType&& Body)
	{
		// Read once per group, so a body run through here must not rely on particles appended
		// during the same pass.
		const uint32 NumLive = Views.StepCounters.Load(CounterLive);
		ForEachThread(GroupId, [&](const uint32 Thread)
		{
			// The group count is rounded up, so the last group may have threads beyond the end of
			// the list; reading there would give stale slots.
			if (Thread < NumLive)
			{
				Body(Views.ActiveList.Load(Thread));
			}
		});
	}

	template<typename VisitType>
	FORCEINLINE void ForEachFluidNeighbour(const FKavriPBDFluidParameters& P, const FFluidViews& Views, const FVector3f& Position, VisitType&& Visit)
	{
		// Every fluid kernel rejects neighbours at H or further, so the cells beyond H are skipped.
		ForEachNeighbourWithin(Position, P.H, P.InvCellSize, P.HashMask, Views.GridCellStart, Views.GridCellCount, Views.GridSorted, Visit);
	}

	// Pushes a predicted position out of a surface and takes Friction of its slide since the
	// substep began (From); records the contact normal.
	void ResolveContact(FVector3f& Point, const FVector3f& From, const FVector3f& Normal, const float Penetration, const float Friction, FVector3f& OutContactNormal, bool& bOutContact)
	{
		// The push comes first so that friction acts on the corrected movement. With From at the
		// origin, Point (3, 0, -1), an upward normal, penetration 1 and friction 0.25, the push
		// gives (3, 0, 0), the slide is 3, and the point ends at (2.25, 0, 0). Friction of 1 or
		// more cancels the slide entirely.
		Point += Normal * Penetration;
		const FVector3f Moved = Point - From;
		const FVector3f Tangential = Moved - Normal * Moved.Dot(Normal);
		Point -= Tangential * FMath::Clamp(Friction, 0.f, 1.f);
		OutContactNormal = Normal;
		bOutContact = true;
	}
}

// Retires dying particles and rebuilds both lists from the info words, so each slot below
// MaxParticles lands in exactly one list. The live and free counters must be zero beforehand,
// since their values are the offsets at which groups append. List order depends on which group
// adds first.
void FKavriPBDFluidKillCompactCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFluidViews Views(P);
	// The group lists its slots with one atomic add per list, as a group's threads would share a
	// count in group-shared memory: one add per slot on the two counters that every group shares
	// kept their line moving between the workers, and the pass cost more CPU the more ran it.
	uint32 LiveSlots[ThreadGroupSize];
	uint32 FreeSlots[ThreadGroupSize];
	uint32 NumLive = 0;
	uint32 NumFree = 0;
	ForEachThread(GroupId, [&](const uint32 Slot)
	{
		if (Slot >= P.MaxParticles)
		{
			return;
		}
		uint32 InfoWord = Views.Info.Load(Slot);
		bool bLive = (InfoWord & InfoLive) != 0;
		if (bLive)
		{
			const FVector4f Position = Views.Pos.Load(Slot);
			const uint32 Owner = (InfoWord >> InfoOwnerShift) & InfoOwnerMask;
			// A reset kills every live particle, whatever its position or lifetime.
			bool bDies = P.bResetAll != 0 || Position.Z < P.KillZ || Position.W <= 0.f;
			if (!bDies && Owner < P.NumCharacters)
			{
				const FPBDCharacter Character = Views.Characters.Load(Owner);
				const float KillDistance = Character.FluidKillDistance;
				// A kill distance of zero or less turns this test off. Comparing squares avoids a
				// square root.
				bDies = KillDistance > 0.f && (XYZ(Position) - ToVector(Character.Position)).SizeSquared() > KillDistance * KillDistance;
			}
			if (bDies)
			{
				InfoWord &= ~InfoLive;
				Views.Info.Store(Slot, InfoWord);
				bLive = false;
			}
		}
		if (bLive)
		{
			// A thread adds at most one entry to one of the two arrays, so neither can overflow
			// ThreadGroupSize.
			LiveSlots[NumLive++] = Slot;
		}
		else
		{
			FreeSlots[NumFree++] = Slot;
		}
	});
	if (NumLive > 0)
	{
		// The add returns the old count, which reserves a run of NumLive entries for this group
		// alone.
		const uint32 First = Views.StepCounters.AtomicAdd(CounterLive, NumLive);
		for (uint32 Index = 0; Index < NumLive; ++Index)
		{
			Views.ActiveList.Store(First + Index, LiveSlots[Index]);
		}
	}
	if (NumFree > 0)
	{
		const uint32 First = Views.StepCounters.AtomicAdd(CounterFree, NumFree);
		for (uint32 Index = 0; Index < NumFree; ++Index)
		{
			Views.FreeList.Store(First + Index, FreeSlots[Index]);
		}
	}
}

// Must run after the kill pass has finished, because it consumes the free list from its end and
// extends the live list. Requests beyond the number of free slots are dropped.
void FKavriPBDFluidEmitCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFluidViews Views(P);
	const uint32 NumFree = Views.StepCounters.Load(CounterFree);
	ForEachThread(GroupId, [&](const uint32 Thread)
	{
		if (Thread >= P.NumEmit)
		{
			return;
		}
		// Take the next free slot unless none is left; the taken count never passes the free count.
		uint32 Taken = Views.StepCounters.AtomicLoad(CounterTaken);
		for (;;)
		{
			if (Taken >= NumFree)
			{
				return;
			}
			// The exchange returns the value it found. If that equals Taken, this thread has
			// claimed the entry; otherwise another thread got there first and the loop retries
			// from the newer value.
			const uint32 Seen = Views.StepCounters.AtomicCompareExchange(CounterTaken, Taken, Taken + 1);
			if (Seen == Taken)
			{
				break;
			}
			Taken = Seen;
		}
		// With 10 free slots, the first claim (Taken 0) reads entry 9 and the last (Taken 9) reads
		// entry 0.
		const uint32 Slot = Views.FreeList.Load(NumFree - 1 - Taken);
		const FPBDEmit Emit = Views.Emits.Load(P.EmitOffset + Thread);
		const FVector3f Position = ToVector(Emit.Position);
		// Each word a previous particle may have left in these buffers is overwritten, including
		// the slow time and contact in W, so a reused slot inherits neither.
		Views.Pos.Store(Slot, FVector4f(Position, Emit.Lifetime));
		Views.Vel.Store(Slot, FVector4f(ToVector(Emit.Velocity), 0.f));
		Views.Pred.Store(Slot, FVector4f(Position, 0.f));
		Views.Info.Store(Slot, InfoLive | (Emit.FluidType & InfoTypeMask) | ((Emit.OwnerSlot & InfoOwnerMask) << InfoOwnerShift));
		Views.ActiveList.Store(Views.StepCounters.AtomicAdd(CounterLive, 1u), Slot);
	});
}

// Turns the live count into a group count, rounding up so that a partly filled last group still
// runs: with groups of 64, 65 particles give (65 + 63) / 64 = 2. It has to follow emission, or
// newly added particles could be left out of the dispatch.
void FKavriPBDFluidIndirectArgsCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	if (GroupId.X != 0)
	{
		return;
	}
	const FFluidViews Views(P);
	const uint32 NumLive = Views.StepCounters.Load(CounterLive);
	// No live particle dispatches no group.
	Views.IndirectArgsUAV.Store(0, (NumLive + uint32(ThreadGroupSize) - 1) / uint32(ThreadGroupSize));
	Views.IndirectArgsUAV.Store(1, 1);
	Views.IndirectArgsUAV.Store(2, 1);
}

void FKavriPBDFluidPredictCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFluidViews Views(P);
	ForEachActiveParticle(Views, GroupId, [&](const uint32 Slot)
	{
		const FPBDFluidMaterial Material = Views.GetMaterial(Views.Info.Load(Slot));
		const FVector4f Velocity = Views.Vel.Load(Slot);
		// Drag scales the velocity after gravity is added: drag 2 with a step of 0.01 keeps 98
		// percent. The floor at zero stops a large drag or step from reversing the motion.
		const FVector3f V = ClampSpeed((XYZ(Velocity) + P.Gravity * P.Dt) * FMath::Max(0.f, 1.f - Material.Drag * P.Dt), P.MaxSpeed);
		Views.Vel.Store(Slot, FVector4f(V, Velocity.W));
		// Writing W as zero clears the contact of the previous substep, so settling sees only
		// contacts found in this one.
		Views.Pred.Store(Slot, FVector4f(XYZ(Views.Pos.Load(Slot)) + V * P.Dt, 0.f));
	});
}

void FKavriPBDFluidLambdaCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFluidViews Views(P);
	const FKernels K(P.H);
	const TNeighbourReads<FVector4f> Pred(Views.Pred);
	ForEachActiveParticle(Views, GroupId, [&](const uint32 Slot)
	{
		const FVector3f Position = XYZ(Views.Pred.Load(Slot));
		float Density = 0.f;
		float SumGradientSquared = 0.f;
		FVector3f GradientI(0.f, 0.f, 0.f);
		ForEachFluidNeighbour(P, Views, Position, [&](const uint32 Other)
		{
			const FVector4f Q = Pred[Other];
			const FVector3f R(Position.X - Q.X, Position.Y - Q.Y, Position.Z - Q.Z);
			const float R2 = R.X * R.X + R.Y * R.Y + R.Z * R.Z;
			if (R2 >= K.H2)
			{
				return;
			}
			// The particle counts towards its own density, but is left out of the gradient sums
			// below.
			Density += Poly6(R2, K.H2, K.Poly6Coefficient);
			if (Other != Slot)
			{
				const FVector3f Gradient = SpikyGradient(R, FMath::Sqrt(R2), P.H, K.SpikyCoefficient) * P.InvRestDensity;
				SumGradientSquared += Gradient.Dot(Gradient);
				GradientI += Gradient;
			}
		});
		// Only compression is corrected: a density 1.2 times the rest density gives 0.2, while
		// anything below rest gives 0, so sparse particles are not pulled together.
		const float Constraint = FMath::Max(Density * P.InvRestDensity - 1.f, 0.f);
		// Epsilon keeps the divisor above zero for a particle without neighbours and softens the
		// correction where gradients are small. The result is never positive while Epsilon is
		// positive.
		Views.Lambda.Store(Slot, -Constraint / (SumGradientSquared + GradientI.Dot(GradientI) + P.Epsilon));
	});
}

void FKavriPBDFluidDeltaCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFluidViews Views(P);
	const FKernels K(P.H);
	const TNeighbourReads<FVector4f> Pred(Views.Pred);
	const TNeighbourReads<float> Lambda(Views.Lambda);
	const bool bSCorr = P.SCorrK > 0.f;
	ForEachActiveParticle(Views, GroupId, [&](const uint32 Slot)
	{
		const FVector3f Position = XYZ(Views.Pred.Load(Slot));
		const float LambdaI = Views.Lambda.Load(Slot);
		FVector3f Correction(0.f, 0.f, 0.f);
		ForEachFluidNeighbour(P, Views, Position, [&](const uint32 Other)
		{
			const FVector4f Q = Pred[Other];
			const FVector3f R(Position.X - Q.X, Position.Y - Q.Y, Position.Z - Q.Z);
			const float R2 = R.X * R.X + R.Y * R.Y + R.Z * R.Z;
			if (Other == Slot || R2 >= K.H2)
			{
				return;
			}
			// A negative term that grows as the pair closes, adding repulsion to keep particles
			// from clumping. With SCorrK 0.1, a scaled kernel value of 0.5 and exponent 4, it is
			// -0.1 * 0.0625 = -0.00625.
			const float SCorr = bSCorr ? -P.SCorrK * PowerOf(Poly6(R2, K.H2, K.Poly6Coefficient) * P.SCorrDqW, P.SCorrN) : 0.f;
			// Both multipliers are summed, so the two particles of a pair get equal and opposite
			// shares.
			Correction += SpikyGradient(R, FMath::Sqrt(R2), P.H, K.SpikyCoefficient) * (LambdaI + Lambda[Other] + SCorr);
		});
		// Kept apart from Pred until the apply pass, so that neighbours in this pass still read
		// uncorrected positions.
		Views.Delta.Store(Slot, FVector4f(Correction * P.InvRestDensity, 0.f));
	});
}

// Adds the density correction, then resolves surfaces one after another, each starting from the
// point the previous one left. A later push can therefore move the point back towards an earlier
// surface, and the normal recorded is that of the last contact.
void FKavriPBDFluidApplyCollideCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFluidViews Views(P);
	ForEachActiveParticle(Views, GroupId, [&](const uint32 Slot)
	{
		const FVector4f Predicted = Views.Pred.Load(Slot);
		const FVector3f From = XYZ(Views.Pos.Load(Slot));
		const FPBDFluidMaterial Material = Views.GetMaterial(Views.Info.Load(Slot));
		FVector3f Point = XYZ(Predicted) + XYZ(Views.Delta.Load(Slot));
		// Starts from the contact already stored, so one found in an earlier iteration survives if
		// this iteration touches nothing.
		bool bContact = HasContact(Predicted.W);
		FVector3f ContactNormal = bContact ? UnpackContactNormal(Predicted.W) : FVector3f(0.f, 0.f, 1.f);

		auto Collide = [&](const FPBDCollider& Collider)
		{
			FVector3f Normal;
			const float Distance = GetColliderDistance(Collider, Point, Normal);
			if (Distance < P.ParticleRadius)
			{
				// Distance is measured to the particle's centre: with radius 2 and distance 0.5
				// the push is 1.5. Collider and material friction are averaged, so 0.2 and 0.6 act
				// as 0.4.
				ResolveContact(Point, From, Normal, P.ParticleRadius - Distance, 0.5f * (Collider.Friction + Material.Friction), ContactNormal, bContact);
			}
		};
		// World colliders fill the front of the shared array; each character then names its own
		// range by start and count.
		for (uint32 Index = 0; Index < P.NumWorldColliders; ++Index)
		{
			Collide(Views.Colliders.Load(Index));
		}
		for (uint32 CharacterIndex = 0; CharacterIndex < P.NumCharacters; ++CharacterIndex)
		{
			const FPBDCharacter Character = Views.Characters.Load(CharacterIndex);
			for (int32 Index = 0; Index < Character.ColliderCount; ++Index)
			{
				Collide(Views.Colliders.Load(uint32(Character.ColliderStart + Index)));
			}
		}
		if (P.NumFleshParticles > 0)
		{
			ForEachNeighbour(Point, P.FleshInvCellSize, P.FleshHashMask, Views.FleshGridCellStart, Views.FleshGridCellCount, Views.FleshGridSorted, [&](const uint32 Flesh)
			{
				if (Flesh >= P.NumFleshParticles)
				{
					return;
				}
				const FVector3f Offset = Point - XYZ(Views.FleshPos.Load(Flesh));
				const float Reach = Views.FleshRest.Load(Flesh).W + P.ParticleRadius;
				const float Distance = Offset.Size();
				// Coincident centres give no direction to push along, so they are skipped rather
				// than divided by a distance near zero.
				if (Distance < Reach && Distance > 1e-6f)
				{
					ResolveContact(Point, From, Offset / Distance, Reach - Distance, Material.Friction, ContactNormal, bContact);
				}
			});
		}
		if (P.bUseGDF)
		{
			FVector3f Gradient;
			float Penetration;
			// The bias widens the particle's radius for this test only.
			if (GetDistanceFieldContact(P.GDF, P.GDFOriginTranslated, Point, P.ParticleRadius + P.GDFBias, Gradient, Penetration))
			{
				ResolveContact(Point, From, Gradient, Penetration, P.GDFFriction, ContactNormal, bContact);
			}
		}
		Views.Pred.Store(Slot, FVector4f(Point, bContact ? PackContactNormal(ContactNormal) : 0.f));
	});
}

// Derives velocity from the whole movement of the substep, so density corrections, contacts and
// friction show up in it without separate impulses. Moving 0.5 cm in 0.01 s gives 50 cm/s. Pos
// must still hold the starting position here.
void FKavriPBDFluidVelocityCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFluidViews Views(P);
	// A zero step yields zero velocity instead of a division by zero.
	const float InvDt = P.Dt > 0.f ? 1.f / P.Dt : 0.f;
	ForEachActiveParticle(Views, GroupId, [&](const uint32 Slot)
	{
		const FVector4f Position = Views.Pos.Load(Slot);
		const FVector3f Predicted = XYZ(Views.Pred.Load(Slot));
		const FVector3f V = ClampSpeed((Predicted - XYZ(Position)) * InvDt, P.MaxSpeed);
		Views.Vel.Store(Slot, FVector4f(V, Views.Vel.Load(Slot).W));
		// Commits the solved position and ages the particle by the step.
		Views.Pos.Store(Slot, FVector4f(Predicted, Position.W - P.Dt));
	});
}

// Estimates each particle's curl from velocity differences with its neighbours. It must finish
// before the viscosity pass, which reads the curl of neighbours as well as the particle's own.
void FKavriPBDFluidVorticityCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFluidViews Views(P);
	const FKernels K(P.H);
	const TNeighbourReads<FVector4f> Pos(Views.Pos);
	const TNeighbourReads<FVector4f> Vel(Views.Vel);
	ForEachActiveParticle(Views, GroupId, [&](const uint32 Slot)
	{
		const FVector3f Position = XYZ(Views.Pos.Load(Slot));
		const FVector3f Velocity = XYZ(Views.Vel.Load(Slot));
		FVector3f Vorticity(0.f, 0.f, 0.f);
		ForEachFluidNeighbour(P, Views, Position, [&](const uint32 Other)
		{
			const FVector4f Q = Pos[Other];
			const FVector3f R(Position.X - Q.X, Position.Y - Q.Y, Position.Z - Q.Z);
			const float R2 = R.X * R.X + R.Y * R.Y + R.Z * R.Z;
			if (Other == Slot || R2 >= K.H2)
			{
				return;
			}
			// The gradient with respect to the neighbour's position.
			Vorticity += (XYZ(Vel[Other]) - Velocity).Cross(SpikyGradient(R, FMath::Sqrt(R2), P.H, K.SpikyCoefficient) * -1.f);
		});
		Views.Omega.Store(Slot, FVector4f(Vorticity, 0.f));
	});
}

void FKavriPBDFluidViscosityCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	// Also applies the vorticity confinement force of materials that have vorticity.
	const FFluidViews Views(P);
	const FKernels K(P.H);
	const TNeighbourReads<FVector4f> Pos(Views.Pos);
	const TNeighbourReads<FVector4f> Vel(Views.Vel);
	const TNeighbourReads<FVector4f> Omega(Views.Omega);
	ForEachActiveParticle(Views, GroupId, [&](const uint32 Slot)
	{
		const FPBDFluidMaterial Material = Views.GetMaterial(Views.Info.Load(Slot));
		const FVector3f Position = XYZ(Views.Pos.Load(Slot));
		const FVector4f Velocity = Views.Vel.Load(Slot);
		const FVector3f V = XYZ(Velocity);
		FVector3f Smoothing(0.f, 0.f, 0.f);
		FVector3f VorticityLocation(0.f, 0.f, 0.f);
		ForEachFluidNeighbour(P, Views, Position, [&](const uint32 Other)
		{
			const FVector4f Q = Pos[Other];
			const FVector3f R(Position.X - Q.X, Position.Y - Q.Y, Position.Z - Q.Z);
			const float R2 = R.X * R.X + R.Y * R.Y + R.Z * R.Z;
			if (Other == Slot || R2 >= K.H2)
			{
				return;
			}
			// Each neighbour pulls the velocity towards its own, more strongly the closer it is;
			// equal velocities contribute nothing.
			Smoothing += (XYZ(Vel[Other]) - V) * Poly6(R2, K.H2, K.Poly6Coefficient);
			if (Material.Vorticity > 0.f)
			{
				// Gradients weighted by curl strength add up to a direction towards stronger
				// rotation nearby.
				VorticityLocation += SpikyGradient(R, FMath::Sqrt(R2), P.H, K.SpikyCoefficient) * XYZ(Omega[Other]).Size();
			}
		});
		// The clamp keeps viscosity between no smoothing and the full kernel-weighted average
		// difference.
		FVector3f Result = V + Smoothing * (FMath::Clamp(Material.Viscosity, 0.f, 1.f) * P.InvRestDensity);
		if (Material.Vorticity > 0.f)
		{
			// Where the curl is even all round, the sum is close to zero and the safe normal
			// returns a zero vector, so no confinement force is added.
			const FVector3f N = VorticityLocation.GetSafeNormal(1e-12f);
			Result += N.Cross(XYZ(Views.Omega.Load(Slot))) * (Material.Vorticity * P.Dt);
		}
		// Vel stays untouched because other threads are still reading it. Settling reads Vel, so
		// the smoothed result must be supplied there before that pass.
		Views.VelOut.Store(Slot, FVector4f(ClampSpeed(Result, P.MaxSpeed), Velocity.W));
	});
}

// Accumulates the time a particle stays slow and in contact, then flags it and reports it once.
// The live flag is kept, so a settled particle goes on being simulated until the kill pass retires
// it.
void FKavriPBDFluidSettleCS::ExecuteGroup(const FParameters& P, const FIntVector& GroupId) const
{
	const FFluidViews Views(P);
	ForEachActiveParticle(Views, GroupId, [&](const uint32 Slot)
	{
		const uint32 InfoWord = Views.Info.Load(Slot);
		if (InfoWord & InfoSettled)
		{
			return;
		}
		const FPBDFluidMaterial Material = Views.GetMaterial(InfoWord);
		const FVector4f Velocity = Views.Vel.Load(Slot);
		const FVector4f Predicted = Views.Pred.Load(Slot);
		// Only a particle resting on something settles; one slow in the air does not.
		const bool bSlow = HasContact(Predicted.W) && XYZ(Velocity).Size() < Material.SettleSpeed;
		// One fast or contactless substep resets the timer: with steps of 0.01 and a settle time
		// of 0.5, about 50 slow substeps in a row are needed.
		const float SlowTime = bSlow ? Velocity.W + P.Dt : 0.f;
		Views.Vel.Store(Slot, FVector4f(XYZ(Velocity), SlowTime));
		if (!bSlow || SlowTime < Material.SettleTime)
		{
			return;
		}
		Views.Info.Store(Slot, InfoWord | InfoSettled);
		// The returned old value is an index no other thread gets. The counter keeps rising past
		// MaxEvents, so it can exceed the number of events stored and readers must clamp it.
		const uint32 EventIndex = Views.EventCounter.AtomicAdd(0, 1u);
		if (EventIndex >= P.MaxEvents)
		{
			return;
		}
		const FVector3f Position = XYZ(Views.Pos.Load(Slot));
		const FVector3f Normal = UnpackContactNormal(Predicted.W);
		const uint32 Owner = (InfoWord >> InfoOwnerShift) & InfoOwnerMask;
		FPBDSettleEvent Event;
		Event.Position[0] = Position.X;
		Event.Position[1] = Position.Y;
		Event.Position[2] = Position.Z;
		Event.FluidType = float(InfoWord & InfoTypeMask);
		Event.Normal[0] = Normal.X;
		Event.Normal[1] = Normal.Y;
		Event.Normal[2] = Normal.Z;
		// An owner field with every bit set means no owner and is reported as -1.
		Event.OwnerSlot = Owner == InfoOwnerMask ? -1.f : float(Owner);
		Views.Events.Store(EventIndex, Event);
	});
}
