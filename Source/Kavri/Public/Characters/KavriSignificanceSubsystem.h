#pragma once

// Character significance: UKavriSignificanceSubsystem ranks a world's characters by distance to
// the viewers and ticks the far ones less often. Game thread only.

#include "CoreMinimal.h"
#include "Characters/KavriSignificanceSettings.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"
#include "KavriSignificanceSubsystem.generated.h"

class AKavriCharacter;

// One registered character.
struct FKavriSignificanceEntry
{
	TWeakObjectPtr<AKavriCharacter> Character;
	EKavriSignificance PendingLevel = EKavriSignificance::Near;
	double LastTickTime = 0.0;
	double RegistrationTime = 0.0;
	float LastDistance = -1.0f;
	uint32 BatchId = 0;
};

// Ranks the characters of its world by distance to the nearest viewer into Near, Far and
// Dormant, applies promotions at once and demotions a few per frame, and shared-ticks the
// reduced characters within a wall-clock budget per frame. Characters register themselves at
// begin play:
//
//   if (UKavriSignificanceSubsystem* Significance = GetWorld()->GetSubsystem<UKavriSignificanceSubsystem>())
//   {
//       Significance->RegisterCharacter(this);
//   }
//
// Game thread only. A shared tick may register new characters: the registry then grows, so no
// element reference is held across a call into a character. Entries of destroyed characters
// stay in place until the next evaluation compacts the registry.
UCLASS()
class UKavriSignificanceSubsystem : public UTickableWorldSubsystem
{
	GENERATED_BODY()

public:
	~UKavriSignificanceSubsystem() override;

	void Tick(float DeltaTime) override;

	UFUNCTION(BlueprintPure)
	int32 GetNumCharactersAt(EKavriSignificance Level) const;

	UFUNCTION(BlueprintPure)
	int32 GetNumRegisteredCharacters() const { return Entries.Num(); }

	void RegisterCharacter(AKavriCharacter* Character);
	void UnregisterCharacter(AKavriCharacter* Character);
	void RefreshCharacter(AKavriCharacter* Character);

	const TArray<FKavriSignificanceEntry>& GetEntries() const { return Entries; }
	// Shared ticks run since the subsystem was made (for the headless run and tests).
	int64 GetNumSharedTicksRun() const { return NumSharedTicksRun; }

private:
	void Evaluate(const UKavriSignificanceSettings& Settings);
	// -1 without viewers.
	float DistanceToViewers(const AKavriCharacter& Character) const;
	EKavriSignificance ComputeLevel(const AKavriCharacter& Character, const UKavriSignificanceSettings& Settings, bool bAllowUnseenTest, float Distance) const;
	void SetLevel(int32 Index, EKavriSignificance NewLevel, const UKavriSignificanceSettings& Settings);
	void RunSharedTicks(const UKavriSignificanceSettings& Settings);
#if !UE_BUILD_SHIPPING
	// What "kavri.Significance.Debug" 1 draws, for one frame.
	void DrawDebug() const;
#endif
	// False when the slot was forced Near (promoted instead of ticked).
	bool SharedTickSlot(int32 Index, double Now, const UKavriSignificanceSettings& Settings);
	int32 FindEntry(const AKavriCharacter* Character) const;
	double GetWorldTime() const;
	// The entry's character, from the evaluation's resolved list while no call into a character
	// has happened since it was made, else through the weak reference.
	AKavriCharacter* CharacterAt(int32 Index) const
	{
		return bResolvedFresh && Index < ResolvedCharacters.Num() ? ResolvedCharacters.GetData()[Index] : Entries[Index].Character.Get();
	}

	TArray<FKavriSignificanceEntry> Entries;
	TArray<FVector> ViewerLocations;
	// What the evaluation's compaction resolved, index for index with Entries. A call into a
	// character may destroy characters or register new ones, so it clears bResolvedFresh, and so
	// does the end of the tick.
	TArray<AKavriCharacter*> ResolvedCharacters;
	bool bResolvedFresh = false;
	int32 FarBatchId = 0;
	bool bFarBatchActive = false;
	double NextFarBatchTime = 0.0;
	int32 FarCursor = 0;
	int32 FarBatchVisited = 0;
	int32 DormantBatchId = 0;
	bool bDormantBatchActive = false;
	double NextDormantBatchTime = 0.0;
	int32 DormantCursor = 0;
	int32 DormantBatchVisited = 0;
	int32 NextBatchId = 1;
	int32 TickCursor = 0;
	int32 TransitionCursor = 0;
	float EvaluationCountdown = 0.0f;
	bool bWasEnabled = true;
	int64 NumSharedTicksRun = 0;
};
