#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Settings/KavriPBDTypes.h"
#include "KavriPBDFluidEmitterComponent.generated.h"

class UKavriPBDSkeletalColliderComponent;
struct FPBDEmit;

// Pours one fluid type into the solver: a steady stream while enabled plus bursts, from a disc
// around the component, in a cone around its forward axis, spread over the path it moved in the
// frame. It registers with its world's solver subsystem while registered and never ticks; the
// subsystem calls Emit once per stepped frame. Game thread only:
//
//   Emitter->SetEmitterEnabled(true);   // Rate particles a second from the next step
//   Emitter->Burst(200, 300.f);         // 200 more at 300 cm/s, at most MaxParticlesPerFrame a frame
//
// The same Seed gives the same particles.
UCLASS(ClassGroup = (KavriPBD), meta = (BlueprintSpawnableComponent))
class UKavriPBDFluidEmitterComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	UKavriPBDFluidEmitterComponent();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	EKavriPBDFluidType FluidType = EKavriPBDFluidType::Urine;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bEnabled = false;
	// Steady particles a second.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Rate = 400.f;
	// Launch speed of steady particles, cm/s.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Speed = 150.f;
	// Relative random variation of the speed (±).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float SpeedJitter = 0.15f;
	// Half angle of the launch cone, degrees.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float SpreadAngle = 4.f;
	// Radius of the emission disc, cm.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Radius = 0.4f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Lifetime = 8.f;
	// Fraction of the component's velocity each particle inherits.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float InheritVelocity = 0.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	int32 MaxParticlesPerFrame = 512;
	// The character that owns the emitted fluid; none: the owner's skeletal collider, if any.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Instanced)
	TObjectPtr<UKavriPBDSkeletalColliderComponent> OwnerFlesh;

	// Adds max(Count, 0) particles to the pending burst; the latest call sets the burst speed.
	UFUNCTION(BlueprintCallable)
	void Burst(int32 Count, float InBurstSpeed);
	// Disabling also drops the fractional steady particles, so enabling again does not catch up.
	UFUNCTION(BlueprintCallable)
	void SetEmitterEnabled(bool bInEnabled);

	void OnRegister() override;
	void OnUnregister() override;

	UKavriPBDSkeletalColliderComponent* GetOwnerCharacter() const;
	// Appends this frame's particles, relative to Origin, at most min(MaxParticlesPerFrame, Budget).
	void Emit(const FVector& Origin, int32 OwnerSlot, int32 Budget, TArray<FPBDEmit>& Emits, float DeltaTime);

	float EmitAccumulator = 0.f;
	FVector LastLocation = FVector(0.0, 0.0, 0.0);
	bool bHasLastLocation = false;
	int32 PendingBurst = 0;
	float BurstSpeed = 0.f;
	uint32 Seed = 0;
	uint32 RandomState = 0;
};
