#include "Characters/KavriSignificanceSubsystem.h"

#include "Components/SceneComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Characters/KavriCharacter.h"
#include "Math/VoxelBox.h"
#include "Render/VoxelDebugDrawer.h"
#include "Templates/Casts.h"
#include "UObject/Class.h"

namespace
{
	TAutoConsoleVariable<int32> CVarSignificanceDebug(
		TEXT("kavri.Significance.Debug"),
		0,
		TEXT("1 = draw each registered character's significance level, pending level, distance and force-Near reason."));

	bool IsReducedBy(EKavriSignificance Level, EKavriSignificance Than)
	{
		return uint8(Level) > uint8(Than);
	}

	// Without branches: distances of a crowd are in no order, so a branch on them mispredicts
	// about every other character, each time waiting for the square root first.
	// Ranking reads each character and its root, mesh and movement components and controller,
	// scattered through memory. Fetching them some characters ahead lets the waits overlap.
	template<typename T>
	void PrefetchObject(const T* Object)
	{
		if (Object)
		{
			const char* Bytes = reinterpret_cast<const char*>(Object);
			for (size_t Offset = 0; Offset < sizeof(T); Offset += 64)
			{
				__builtin_prefetch(Bytes + Offset);
			}
		}
	}

	// Of the mesh and the movement component the ranking reads one line each (the physics flag
	// beside the render times, the root-motion sources): fetching the whole components would
	// triple the traffic for a crowd that does not fit in the cache.
	void PrefetchCharacterParts(const AKavriCharacter* Character)
	{
		if (const USkeletalMeshComponent* Mesh = Character->GetMesh())
		{
			__builtin_prefetch(&Mesh->LastRenderTimeOnScreen);
		}
		if (const UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
		{
			__builtin_prefetch(&Movement->CurrentRootMotion);
		}
		PrefetchObject(Character->GetController());
	}

	constexpr int32 PrefetchDistance = 8;

	EKavriSignificance RawLevel(float Distance, const UKavriSignificanceSettings& Settings)
	{
		const uint8 bFar = Distance >= Settings.NearDistance ? 1 : 0;
		const uint8 bDormant = Distance >= Settings.DormantDistance ? 1 : 0;
		return EKavriSignificance(bDormant ? uint8(EKavriSignificance::Dormant) : bFar);
	}
}

UKavriSignificanceSubsystem::~UKavriSignificanceSubsystem() = default;

double UKavriSignificanceSubsystem::GetWorldTime() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetTimeSeconds() : 0.0;
}

int32 UKavriSignificanceSubsystem::FindEntry(const AKavriCharacter* Character) const
{
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		if (Entries[Index].Character.Get() == Character)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

int32 UKavriSignificanceSubsystem::GetNumCharactersAt(EKavriSignificance Level) const
{
	int32 Count = 0;
	for (const FKavriSignificanceEntry& Entry : Entries)
	{
		const AKavriCharacter* Character = Entry.Character.Get();
		Count += Character && Character->GetSignificance() == Level ? 1 : 0;
	}
	return Count;
}

void UKavriSignificanceSubsystem::RegisterCharacter(AKavriCharacter* Character)
{
	if (!Character || FindEntry(Character) != INDEX_NONE)
	{
		return;
	}
	FKavriSignificanceEntry& Entry = Entries.AddDefaulted_GetRef();
	Entry.Character = Character;
	Entry.PendingLevel = Character->GetSignificance();
	Entry.LastTickTime = Entry.RegistrationTime = GetWorldTime();
	EvaluationCountdown = FMath::Min(EvaluationCountdown, 0.05f);
}

void UKavriSignificanceSubsystem::UnregisterCharacter(AKavriCharacter* Character)
{
	if (!Character)
	{
		return;
	}
	const int32 Index = FindEntry(Character);
	if (Index != INDEX_NONE)
	{
		Entries[Index].Character = nullptr;
		bResolvedFresh = false;
	}
}

void UKavriSignificanceSubsystem::RefreshCharacter(AKavriCharacter* Character)
{
	const UKavriSignificanceSettings& Settings = *GetDefault<UKavriSignificanceSettings>();
	if (Entries.Num() == 0 || !Character || !Settings.bEnabled)
	{
		return;
	}
	const int32 Index = FindEntry(Character);
	if (Index == INDEX_NONE)
	{
		return;
	}
	if (Character->IsForcedNear())
	{
		Entries[Index].PendingLevel = EKavriSignificance::Near;
		SetLevel(Index, EKavriSignificance::Near, Settings);
	}
	else
	{
		EvaluationCountdown = FMath::Min(EvaluationCountdown, 0.05f);
	}
}

void UKavriSignificanceSubsystem::Tick(float DeltaTime)
{
	const UKavriSignificanceSettings& Settings = *GetDefault<UKavriSignificanceSettings>();
	if (!Settings.bEnabled)
	{
		if (bWasEnabled)
		{
			// Entries grow if a catch-up tick registers characters; the count is read each pass.
			for (int32 Index = 0; Index < Entries.Num(); ++Index)
			{
				Entries[Index].PendingLevel = EKavriSignificance::Near;
				SetLevel(Index, EKavriSignificance::Near, Settings);
			}
			bWasEnabled = false;
		}
		return;
	}
	bWasEnabled = true;

	EvaluationCountdown -= DeltaTime;
	if (EvaluationCountdown <= 0.0f)
	{
		EvaluationCountdown = Settings.EvaluationInterval;
		Evaluate(Settings);
	}

	const int32 Num = Entries.Num();
	if (Num > 0 && Settings.MaxTransitionsPerFrame > 0)
	{
		int32 Used = 0;
		int32 Visited = 0;
		// The cursor wraps by comparison: a division per entry would cost more than the visit.
		int32 Index = TransitionCursor % Num;
		for (; Visited < Num && Used < Settings.MaxTransitionsPerFrame; Index = Index + 1 == Num ? 0 : Index + 1)
		{
			++Visited;
			// Index < Num <= Entries.Num(): entries are only ever appended during the pass.
			const EKavriSignificance Pending = Entries.GetData()[Index].PendingLevel;
			const AKavriCharacter* Character = CharacterAt(Index);
			if (Character && Character->GetSignificance() != Pending)
			{
				SetLevel(Index, Pending, Settings);
				++Used;
			}
		}
		TransitionCursor = (TransitionCursor + Visited) % Num;
	}
	bResolvedFresh = false;

	RunSharedTicks(Settings);

#if !UE_BUILD_SHIPPING
	if (CVarSignificanceDebug.GetValueOnGameThread() == 1)
	{
		DrawDebug();
	}
#endif
}

#if !UE_BUILD_SHIPPING
void UKavriSignificanceSubsystem::DrawDebug() const
{
	// One frame of drawing per character, redrawn every tick, through the voxel plug-in's debug
	// drawer (points, lines and boxes; it draws no text), so each fact has a shape and a colour:
	// - a box around the character: its current level;
	// - a point above the box: its pending level;
	// - a line from the character toward the nearest viewer, as long as its last distance (none
	//   without a viewer);
	// - a second, larger point above that, only while it is forced Near: why.
	const auto LevelColor = [](const EKavriSignificance Level)
	{
		switch (Level)
		{
		case EKavriSignificance::Near: return FLinearColor(0.f, 1.f, 0.f);
		case EKavriSignificance::Far: return FLinearColor(1.f, 1.f, 0.f);
		default: return FLinearColor(0.3f, 0.3f, 1.f);
		}
	};
	// Red: shared ticking not allowed; magenta: SetForceNear; cyan: a player controls it; white: an
	// autonomous proxy; orange: physics or a networked montage; brown: root motion.
	const auto ForceNearReasonColor = [](const EKavriForceNearReason Reason)
	{
		switch (Reason)
		{
		case EKavriForceNearReason::NoSharedTicking: return FLinearColor(1.f, 0.f, 0.f);
		case EKavriForceNearReason::SetForceNear: return FLinearColor(1.f, 0.f, 1.f);
		case EKavriForceNearReason::PlayerControlled: return FLinearColor(0.f, 1.f, 1.f);
		case EKavriForceNearReason::AutonomousProxy: return FLinearColor(1.f, 1.f, 1.f);
		case EKavriForceNearReason::PhysicsOrMontage: return FLinearColor(1.f, 0.5f, 0.f);
		default: return FLinearColor(0.5f, 0.25f, 0.f);
		}
	};
	const FVector DebugBoxExtent(50.0, 50.0, 100.0);
	FVoxelDebugDrawer Drawer(GetWorld());
	Drawer.OneFrame();
	for (const FKavriSignificanceEntry& Entry : Entries)
	{
		const AKavriCharacter* Character = Entry.Character.Get();
		if (!Character)
		{
			continue;
		}
		const USceneComponent* Root = Character->GetRootComponent();
		const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
		Drawer.Color(LevelColor(Character->GetSignificance()));
		Drawer.DrawBox(FVoxelBox(Location - DebugBoxExtent, Location + DebugBoxExtent), FMatrix::Identity);
		Drawer.Color(LevelColor(Entry.PendingLevel));
		Drawer.DrawPoint(Location + FVector(0, 0, DebugBoxExtent.Z + 30.0), 12);

		if (Entry.LastDistance >= 0.f && ViewerLocations.Num() > 0)
		{
			const FVector* Nearest = &ViewerLocations[0];
			for (const FVector& Viewer : ViewerLocations)
			{
				if (FVector::DistSquared(Viewer, Location) < FVector::DistSquared(*Nearest, Location))
				{
					Nearest = &Viewer;
				}
			}
			const FVector Direction = (*Nearest - Location).GetSafeNormal();
			Drawer.Color(FLinearColor::White);
			Drawer.DrawLine(Location, Location + Direction * double(Entry.LastDistance));
		}

		if (const EKavriForceNearReason Reason = Character->GetForceNearReason(); Reason != EKavriForceNearReason::None)
		{
			Drawer.Color(ForceNearReasonColor(Reason));
			Drawer.DrawPoint(Location + FVector(0, 0, DebugBoxExtent.Z + 60.0), 20);
		}
	}
}
#endif

void UKavriSignificanceSubsystem::Evaluate(const UKavriSignificanceSettings& Settings)
{
	// The passes below walk the arrays through their data pointers, without a bounds check per
	// element: the indices are the loops' own. The entries' pointer is taken again after every
	// call into a character, which may register characters and so move the entries.
	ResolvedCharacters.SetNumUninitialized(Entries.Num());
	for (int32 Index = 0; Index < Entries.Num();)
	{
		if (AKavriCharacter* Character = Entries.GetData()[Index].Character.Get())
		{
			ResolvedCharacters.GetData()[Index] = Character;
			++Index;
		}
		else
		{
			Entries.RemoveAtSwap(Index);
		}
	}
	ResolvedCharacters.SetNumUninitialized(Entries.Num());
	bResolvedFresh = true;
	if (const int32 Num = Entries.Num(); Num > 0)
	{
		FarCursor %= Num;
		DormantCursor %= Num;
		TickCursor %= Num;
		TransitionCursor %= Num;
	}

	ViewerLocations.Reset();
	UWorld* World = GetWorld();
	if (World)
	{
		for (const APlayerController* Player : World->GetPlayerControllers())
		{
			if (const APawn* Pawn = Player->GetPawn())
			{
				ViewerLocations.Add(Pawn->GetActorLocation());
			}
			else if (Player->GetStateName() == NAME_Spectating && Player->PlayerCameraManager)
			{
				ViewerLocations.Add(Player->PlayerCameraManager->GetCameraLocation());
			}
		}
	}

	const int32 NumResolved = ResolvedCharacters.Num();
	AKavriCharacter* const* Resolved = ResolvedCharacters.GetData();

	const ENetMode NetMode = World ? World->GetNetMode() : NM_Standalone;
	const bool bUnseenTestAllowed = Settings.bDegradeWhenNotRendered && (NetMode == NM_Standalone || NetMode == NM_Client);
	const double Now = GetWorldTime();
	FKavriSignificanceEntry* EntryData = Entries.GetData();
	// One pass over the characters: a crowd's characters and their parts do not stay in the
	// cache from one pass to the next. Fetching them some characters ahead lets the waits for
	// scattered memory overlap. Promotions call into characters, which may register more: the
	// count is read each pass.
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		const bool bFresh = bResolvedFresh && Index < NumResolved;
		if (bFresh && Index + 2 * PrefetchDistance < NumResolved)
		{
			PrefetchObject(Resolved[Index + 2 * PrefetchDistance]);
		}
		if (bFresh && Index + PrefetchDistance < NumResolved)
		{
			PrefetchObject(Resolved[Index + PrefetchDistance]->GetRootComponent());
			PrefetchCharacterParts(Resolved[Index + PrefetchDistance]);
		}
		FKavriSignificanceEntry& Entry = EntryData[Index];
		const AKavriCharacter* Character = bFresh ? Resolved[Index] : Entry.Character.Get();
		if (!Character)
		{
			continue;
		}
		const bool bAllowUnseenTest = bUnseenTestAllowed && Now - Entry.RegistrationTime >= Settings.NotRenderedGracePeriod;
		const float Distance = DistanceToViewers(*Character);
		const EKavriSignificance Level = ComputeLevel(*Character, Settings, bAllowUnseenTest, Distance);
		Entry.LastDistance = Distance;
		Entry.PendingLevel = Level;
		if (uint8(Level) < uint8(Character->GetSignificance()))
		{
			// No pointer into the arrays survives this call.
			SetLevel(Index, Level, Settings);
			EntryData = Entries.GetData();
			Resolved = ResolvedCharacters.GetData();
		}
	}
}

// Both run once per character per evaluation, from one loop each: inlined there.
FORCEINLINE float UKavriSignificanceSubsystem::DistanceToViewers(const AKavriCharacter& Character) const
{
	const int32 NumViewers = ViewerLocations.Num();
	if (NumViewers == 0)
	{
		return -1.0f;
	}
	const FVector Location = Character.GetActorLocation();
	const FVector* Viewers = ViewerLocations.GetData();
	double Closest = FVector::DistSquared(Location, Viewers[0]);
	for (int32 Index = 1; Index < NumViewers; ++Index)
	{
		Closest = FMath::Min(Closest, FVector::DistSquared(Location, Viewers[Index]));
	}
	return float(FMath::Sqrt(Closest));
}

FORCEINLINE EKavriSignificance UKavriSignificanceSubsystem::ComputeLevel(const AKavriCharacter& Character, const UKavriSignificanceSettings& Settings, bool bAllowUnseenTest, float Distance) const
{
	if (Character.IsForcedNear())
	{
		return EKavriSignificance::Near;
	}
	if (Distance < 0.0f)
	{
		return EKavriSignificance::Dormant;
	}
	const EKavriSignificance Current = Character.GetSignificance();
	EKavriSignificance Level = RawLevel(Distance, Settings);
	if (IsReducedBy(Level, Current))
	{
		const EKavriSignificance WithMargin = RawLevel(Distance / (Settings.Hysteresis + 1.0f), Settings);
		Level = IsReducedBy(WithMargin, Current) ? WithMargin : Current;
	}
	if (bAllowUnseenTest && Level == EKavriSignificance::Near && Distance > Settings.NotRenderedMinDistance)
	{
		return Character.WasRecentlyRendered(0.5f) ? EKavriSignificance::Near : EKavriSignificance::Far;
	}
	return Level;
}

void UKavriSignificanceSubsystem::SetLevel(int32 Index, EKavriSignificance NewLevel, const UKavriSignificanceSettings& Settings)
{
	bResolvedFresh = false;
	AKavriCharacter* Character = Entries[Index].Character.Get();
	if (!Character || Character->GetSignificance() == NewLevel)
	{
		return;
	}
	const double Now = GetWorldTime();
	const double DeltaTime = Now - Entries[Index].LastTickTime;
	Entries[Index].LastTickTime = Now;
	if (NewLevel == EKavriSignificance::Near && Character->GetSignificance() != EKavriSignificance::Near && DeltaTime > 0.0)
	{
		Character->SharedTick(FMath::Min(float(DeltaTime), Settings.MaxSharedDeltaTime));
		++NumSharedTicksRun;
	}
	if (Character->IsAlive())
	{
		Character->ApplySignificance(NewLevel);
	}
}

bool UKavriSignificanceSubsystem::SharedTickSlot(int32 Index, double Now, const UKavriSignificanceSettings& Settings)
{
	AKavriCharacter* Character = Entries[Index].Character.Get();
	if (Character->IsForcedNear())
	{
		Entries[Index].PendingLevel = EKavriSignificance::Near;
		SetLevel(Index, EKavriSignificance::Near, Settings);
		return false;
	}
	const double DeltaTime = Now - Entries[Index].LastTickTime;
	Entries[Index].LastTickTime = Now;
	Character->SharedTick(FMath::Min(float(DeltaTime), Settings.MaxSharedDeltaTime));
	++NumSharedTicksRun;
	return true;
}

void UKavriSignificanceSubsystem::RunSharedTicks(const UKavriSignificanceSettings& Settings)
{
	if (Entries.Num() == 0)
	{
		return;
	}
	const double Now = GetWorldTime();
	const double Deadline = FPlatformTime::Seconds() + Settings.SharedTickBudgetMs / 1000.0;
	int32 Ticks = 0;
	auto CapReached = [&Settings, &Ticks]() { return Settings.MaxSharedTicksPerFrame > 0 && Ticks >= Settings.MaxSharedTicksPerFrame; };
	auto OutOfTime = [Deadline]() { return FPlatformTime::Seconds() >= Deadline; };

	// One batch phase; the Far and Dormant ones differ only in their fields.
	auto RunBatch = [&](EKavriSignificance Level, int32 BatchSize, float Interval, bool& bActive, int32& BatchId, double& NextTime, int32& Cursor, int32& Visited)
	{
		if (!bActive)
		{
			if (NextTime > Now)
			{
				return;
			}
			bActive = true;
			BatchId = NextBatchId++;
			Visited = 0;
			NextTime = Now + Interval;
		}
		int32 TickedThisFrame = 0;
		while (Visited < Entries.Num())
		{
			if (OutOfTime())
			{
				break;
			}
			const int32 Slot = Cursor % Entries.Num();
			Cursor = (Slot + 1) % Entries.Num();
			++Visited;
			const AKavriCharacter* Character = Entries[Slot].Character.Get();
			if (Character && Character->GetSignificance() == Level && Entries[Slot].BatchId != uint32(BatchId))
			{
				Entries[Slot].BatchId = uint32(BatchId);
				if (SharedTickSlot(Slot, Now, Settings))
				{
					++Ticks;
					++TickedThisFrame;
				}
			}
			if (TickedThisFrame >= BatchSize || CapReached())
			{
				break;
			}
		}
		if (Visited >= Entries.Num())
		{
			bActive = false;
		}
	};

	if (Settings.FarBatchSize > 0)
	{
		RunBatch(EKavriSignificance::Far, Settings.FarBatchSize, Settings.FarTickInterval, bFarBatchActive, FarBatchId, NextFarBatchTime, FarCursor, FarBatchVisited);
	}
	else
	{
		bFarBatchActive = false;
	}
	if (Settings.DormantBatchSize > 0 && Settings.DormantTickInterval > 0.0f)
	{
		if (!CapReached())
		{
			RunBatch(EKavriSignificance::Dormant, Settings.DormantBatchSize, Settings.DormantTickInterval, bDormantBatchActive, DormantBatchId, NextDormantBatchTime, DormantCursor, DormantBatchVisited);
		}
	}
	else
	{
		bDormantBatchActive = false;
	}

	const int32 Num = Entries.Num();
	int32 Visited = 0;
	for (; Visited < Num; ++Visited)
	{
		if (CapReached() || OutOfTime())
		{
			break;
		}
		const int32 Slot = (TickCursor + Visited) % Num;
		const AKavriCharacter* Character = Entries[Slot].Character.Get();
		if (!Character || Character->GetSignificance() == EKavriSignificance::Near)
		{
			continue;
		}
		const bool bFar = Character->GetSignificance() == EKavriSignificance::Far;
		if ((bFar && Settings.FarBatchSize > 0) || (!bFar && Settings.DormantBatchSize > 0))
		{
			continue;
		}
		if (!bFar && Settings.DormantTickInterval <= 0.0f)
		{
			continue;
		}
		const float Interval = bFar ? Settings.FarTickInterval : Settings.DormantTickInterval;
		if (double(Interval) > Now - Entries[Slot].LastTickTime)
		{
			continue;
		}
		if (SharedTickSlot(Slot, Now, Settings))
		{
			++Ticks;
		}
	}
	TickCursor = (TickCursor + Visited) % Num;
}
