/*
 * Turns a steady rate and queued bursts into particle spawn records, placed along the path the
 * emitter moved since the last call. Emit serves the steady rate first and gives bursts the room
 * left in the frame; what does not fit waits in EmitAccumulator or PendingBurst. One 32-bit state
 * word, set from Seed at construction, drives all the randomness, so the order of the draws is
 * part of the result.
 */
#include "Components/KavriPBDFluidEmitterComponent.h"

#include "Components/KavriPBDSkeletalColliderComponent.h"
#include "GameFramework/Actor.h"
#include "Solver/KavriPBDGpuRecords.h"
#include "Subsystem/KavriPBDSubsystem.h"

#include <bit>
#include <cstdlib>

namespace
{
	// A float in [0, 1) from the high 23 bits of a state word.
	float UnitFloat(const uint32 State)
	{
		// The bits become the mantissa of a float in [1, 2), then 1 is taken off: 0x80000000 gives
		// 0x3FC00000, which is 1.5, so 0.5.
		return std::bit_cast<float>((State >> 9) | 0x3F800000u) - 1.f;
	}

	// One, two and three steps of the stream S <- S * 0x0BB38435 + 0x3619636B.
	uint32 Step1(const uint32 S)
	{
		return S * 0x0BB38435u + 0x3619636Bu;
	}
	uint32 Step2(const uint32 S)
	{
		// These constants are the Step1 recurrence substituted into itself, relying on unsigned
		// wraparound. Changing Step1 means recomputing them here and in Step3.
		return S * 0xB464B2F9u + 0x9D6F2492u;
	}
	uint32 Step3(const uint32 S)
	{
		return S * 0x1C3C718Du + 0xF50D3DA5u;
	}
}

UKavriPBDFluidEmitterComponent::UKavriPBDFluidEmitterComponent()
	: Seed(uint32(std::rand()))
{
	RandomState = Seed;
}

void UKavriPBDFluidEmitterComponent::Burst(const int32 Count, const float InBurstSpeed)
{
	// Saturates rather than wrapping on absurd totals.
	PendingBurst = int32(FMath::Min<int64>(int64(PendingBurst) + FMath::Max(Count, 0), MAX_int32));
	// There is one speed for the whole queue, so particles still pending from an earlier call also
	// leave at the newest speed.
	BurstSpeed = InBurstSpeed;
}

void UKavriPBDFluidEmitterComponent::SetEmitterEnabled(const bool bInEnabled)
{
	bEnabled = bInEnabled;
	if (!bInEnabled)
	{
		// Drops the partial particle, so enabling again starts from zero. Pending bursts stay
		// queued, and Emit releases them even while disabled.
		EmitAccumulator = 0.f;
	}
}

void UKavriPBDFluidEmitterComponent::OnRegister()
{
	Super::OnRegister();
	if (UKavriPBDSubsystem* Subsystem = KavriPBD::FindSubsystem(this))
	{
		Subsystem->RegisterEmitter(this);
	}
}

void UKavriPBDFluidEmitterComponent::OnUnregister()
{
	if (UKavriPBDSubsystem* Subsystem = KavriPBD::FindSubsystem(this))
	{
		Subsystem->UnregisterEmitter(this);
	}
	Super::OnUnregister();
}

UKavriPBDSkeletalColliderComponent* UKavriPBDFluidEmitterComponent::GetOwnerCharacter() const
{
	if (OwnerFlesh)
	{
		return OwnerFlesh;
	}
	const AActor* Owner = GetOwner();
	return Owner ? Owner->FindComponentByClass<UKavriPBDSkeletalColliderComponent>() : nullptr;
}

// Appends at most the smaller of MaxParticlesPerFrame and Budget records to Emits, with positions
// relative to Origin.
void UKavriPBDFluidEmitterComponent::Emit(const FVector& Origin, const int32 OwnerSlot, const int32 Budget, TArray<FPBDEmit>& Emits, const float DeltaTime)
{
	const FVector Location = GetComponentLocation();
	const FQuat Rotation = GetComponentTransform().GetRotation();
	const FVector X = Rotation.RotateVector(FVector(1.0, 0.0, 0.0));
	const FVector Y = Rotation.RotateVector(FVector(0.0, 1.0, 0.0));
	const FVector Z = Rotation.RotateVector(FVector(0.0, 0.0, 1.0));
	const double Dt = DeltaTime;

	// Must be read before LastLocation is overwritten below. The first call has no previous
	// location, so it gets zero velocity and a path of zero length.
	const FVector Velocity = (DeltaTime > 0.00001f && bHasLastLocation) ? (Location - LastLocation) / Dt : FVector(0.0, 0.0, 0.0);
	const FVector Start = bHasLastLocation ? LastLocation : Location;
	// Stored ahead of the early returns, so after frames that emit nothing the next particles
	// cover only the latest move, not the whole distance since the last spawn.
	LastLocation = Location;
	bHasLastLocation = true;

	const int32 N = FMath::Min(MaxParticlesPerFrame, Budget);
	const bool bSteady = bEnabled && Rate > 0.f;
	if (N < 1)
	{
		if (bSteady)
		{
			// Without room the steady rate still builds up, but only to one frame's maximum, which
			// limits the surge once there is budget again.
			EmitAccumulator = FMath::Min(EmitAccumulator + Rate * DeltaTime, float(MaxParticlesPerFrame));
		}
		return;
	}
	int32 NumSteady = 0;
	if (bSteady)
	{
		// With 0.5 carried over, a rate of 100 and a step of 0.016 s, A is 2.1: two particles
		// leave and 0.1 is carried on. Whatever exceeds N is carried too.
		const float A = EmitAccumulator + Rate * DeltaTime;
		// Floored after the cut to N, so a huge rate cannot overflow the conversion.
		NumSteady = FMath::Clamp(KavriPBD::FloorToIntByRounding(FMath::Min(A, float(N) + 1.f)), 0, N);
		EmitAccumulator = A - float(NumSteady);
	}
	// With N = 10, 3 steady particles and 20 pending, 7 burst particles leave now and 13 wait.
	const int32 NumBurst = FMath::Max(FMath::Min(PendingBurst, N - NumSteady), 0);
	PendingBurst -= NumBurst;
	const int32 Total = NumSteady + NumBurst;
	if (Total == 0)
	{
		return;
	}

	const uint32 Owner = OwnerSlot < 0 ? 0xFFFFu : uint32(OwnerSlot);
	Emits.Reserve(Emits.Num() + Total);
	for (int32 Index = 0; Index < Total; ++Index)
	{
		// Each particle uses six consecutive draws: jitter, Theta, Phi, radius, Psi and T. The
		// sixth is also stored as the new state, so the next particle begins with the seventh.
		const uint32 S = RandomState;
		const double BaseSpeed = Index < NumSteady ? Speed : BurstSpeed;
		const double Jitter = 2.0 * UnitFloat(Step1(S)) - 1.0;
		// SpreadAngle is in degrees and measured from the X axis: 30 gives directions up to 30
		// degrees to either side.
		const double Theta = double(UnitFloat(Step2(S))) * SpreadAngle * 0.017453292;
		const uint32 S1 = Step3(S);
		const double Phi = double(UnitFloat(S1)) * UE_DOUBLE_TWO_PI;

		FVector Direction = FMath::Cos(Theta) * X + FMath::Sin(Theta) * (FMath::Cos(Phi) * Y + FMath::Sin(Phi) * Z);
		const double LengthSquared = Direction.SizeSquared();
		if (LengthSquared != 1.0)
		{
			Direction = LengthSquared < 1e-8 ? FVector(0.0, 0.0, 0.0) : Direction / FMath::Sqrt(LengthSquared);
		}
		// Jitter lies in [-1, 1), so a SpeedJitter of 0.2 on a speed of 100 gives 80 to just under
		// 120.
		const double ParticleSpeed = (Jitter * SpeedJitter + 1.0) * BaseSpeed;
		// The square root spreads points evenly over the disc's area: a draw of 0.25 lands at half
		// the radius, and the inner half holds a quarter of the area. Without it they would crowd
		// the centre.
		const double R = FMath::Sqrt(double(UnitFloat(Step1(S1)))) * Radius;
		const double Psi = double(UnitFloat(Step2(S1))) * UE_DOUBLE_TWO_PI;
		const FVector Offset = R * (FMath::Cos(Psi) * Y + FMath::Sin(Psi) * Z);
		const uint32 S2 = Step3(S1);
		RandomState = S2;
		const double T = UnitFloat(S2);

		// Origin is subtracted in double precision, before the narrowing to float, so positions
		// far from the world origin keep their detail.
		const FVector Position = Start + T * (Location - Start) + Offset + Direction * (Dt * ParticleSpeed * T) - Origin;
		const FVector ParticleVelocity = double(InheritVelocity) * Velocity + ParticleSpeed * Direction;
		FPBDEmit& Record = Emits.AddDefaulted_GetRef();
		Record.Position[0] = float(Position.X);
		Record.Position[1] = float(Position.Y);
		Record.Position[2] = float(Position.Z);
		Record.Lifetime = Lifetime;
		Record.Velocity[0] = float(ParticleVelocity.X);
		Record.Velocity[1] = float(ParticleVelocity.Y);
		Record.Velocity[2] = float(ParticleVelocity.Z);
		Record.FluidType = uint32(FluidType);
		Record.OwnerSlot = Owner;
	}
}
