#include "CoreMinimal.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"
#include "Characters/KavriCharacter.h"
#include "Characters/KavriCharacterMovementComponent.h"
#include "Scenes/KavriCollisionRun.h"
#include "Characters/KavriControllers.h"
#include "Scenes/KavriMeshBlendScene.h"
#include "Scenes/KavriRenderRun.h"
#include "Scenes/KavriSceneClock.h"
#include "Scenes/KavriSculptToolScene.h"
#include "Scenes/KavriVoxelWorldRun.h"
#include "Scenes/KavriWalkerRoute.h"
#include "Characters/KavriSignificanceSettings.h"
#include "Characters/KavriSignificanceSubsystem.h"
#include "Misc/CoreDelegates.h"
#include "Misc/RunSummary.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"

#include <random>

DEFINE_LOG_CATEGORY_STATIC(LogKavri, Log, All);

namespace
{
	// The headless crowd: AI characters spread between 1000 and 30000 units around the origin,
	// where a player pawn walks its route among them (Scenes/KavriWalkerRoute.h), so every
	// significance level and the idle skip are exercised.
	constexpr int32 NumCrowdCharacters = 200;
	// A budget of the wall clock the shared ticks never reach: at the default millisecond a busy
	// machine would cut a frame's ticks short, and the crowd's figures would change with its load.
	constexpr float SharedTickBudgetMs = 1000.f;
	// The game time (as frames at 30 fps) by which movement updates must have run: the
	// significance levels and the shared ticks come at intervals of game time.
	constexpr int32 MovementCheckFrame = 60;

	struct FCrowdRun
	{
		TWeakObjectPtr<UWorld> World;
		TWeakObjectPtr<ACharacter> Walker;
		TArray<TWeakObjectPtr<AKavriCharacter>> Crowd;
		int32 NumFrames = 0;
	};

	FCrowdRun GCrowd;
}

class FKavriModule : public IModuleInterface
{
public:
	void StartupModule() override
	{
		FKavriSceneClock::Reset();
		FRunSummary::Announce(TEXT("crowd"));
		PostEngineInitHandle = FCoreDelegates::OnPostEngineInit.AddLambda([]() { SpawnCrowd(); });
		// Before the engine closes the game world.
		PreExitHandle = FCoreDelegates::OnEnginePreExit.AddLambda([]() { ReportCrowd(); GCrowd = FCrowdRun(); });
		TickHandle = FWorldDelegates::OnWorldTickStart.AddLambda([](UWorld* World, ELevelTick, float DeltaSeconds) { WalkThroughCrowd(World, DeltaSeconds); });
		FKavriMeshBlendScene::Register();
		FKavriVoxelWorldRun::Register();
		FKavriRenderRun::Register();
		FKavriCollisionRun::Register();
		FKavriSculptToolScene::Register();
	}

	void ShutdownModule() override
	{
		FCoreDelegates::OnPostEngineInit.Remove(PostEngineInitHandle);
		FCoreDelegates::OnEnginePreExit.Remove(PreExitHandle);
		FWorldDelegates::OnWorldTickStart.Remove(TickHandle);
		FKavriWalkerRoute::Reset();
		FKavriMeshBlendScene::Unregister();
		FKavriSculptToolScene::Unregister();
		FKavriCollisionRun::Unregister();
		FKavriRenderRun::Unregister();
		FKavriVoxelWorldRun::Unregister();
		GCrowd = FCrowdRun();
		FKavriSceneClock::Reset();
	}

private:
	static void SpawnCrowd()
	{
		UWorld* World = GEngine ? GEngine->GetGameWorld() : nullptr;
		if (!World || !World->HasBegunPlay())
		{
			return;
		}
		GCrowd.World = World;
		FKavriWalkerRoute::Reset();
		GetMutableDefault<UKavriSignificanceSettings>()->SharedTickBudgetMs = SharedTickBudgetMs;
		APlayerController* Player = World->SpawnActor<AKavriPlayerController>();
		ACharacter* Walker = World->SpawnActor<ACharacter>();
		Player->Possess(Walker);
		GCrowd.Walker = Walker;
		std::mt19937 Random(22);
		std::uniform_real_distribution<double> Distance(1000.0, 30000.0);
		std::uniform_real_distribution<double> Angle(0.0, 2.0 * UE_DOUBLE_PI);
		for (int32 Index = 0; Index < NumCrowdCharacters; ++Index)
		{
			AKavriAIController* AI = World->SpawnActor<AKavriAIController>();
			AKavriCharacter* Character = World->SpawnActor<AKavriCharacter>();
			const double D = Distance(Random);
			const double A = Angle(Random);
			Character->SetActorLocation(FVector(D * FMath::Cos(A), D * FMath::Sin(A), 0.0));
			AI->Possess(Character);
			GCrowd.Crowd.Add(Character);
		}
		UE_LOG(LogKavri, Display, TEXT("crowd: %d AI characters spawned between 1000 and 30000 units from the walking player"), NumCrowdCharacters);
	}

	static void WalkThroughCrowd(UWorld* World, float DeltaSeconds)
	{
		FKavriSceneClock::Tick(DeltaSeconds);
		ACharacter* Walker = GCrowd.Walker.Get();
		if (!Walker || World != GCrowd.World.Get())
		{
			return;
		}
		++GCrowd.NumFrames;
		FKavriWalkerRoute::Advance(*Walker, DeltaSeconds);
	}

	static void ReportCrowd()
	{
		UWorld* World = GCrowd.World.Get();
		UKavriSignificanceSubsystem* Significance = World ? World->GetSubsystem<UKavriSignificanceSubsystem>() : nullptr;
		FRunSummary::FScene Scene(TEXT("crowd"));
		if (!Significance)
		{
			Scene.What = TEXT("no crowd");
			Scene.Expect(false, World ? TEXT("the game world has no significance subsystem") : TEXT("no game world to spawn the crowd in"));
			FRunSummary::Report(Scene);
			return;
		}
		int64 Updates = 0;
		for (const TWeakObjectPtr<AKavriCharacter>& Character : GCrowd.Crowd)
		{
			if (const AKavriCharacter* Resolved = Character.Get())
			{
				Updates += Resolved->GetCharacterMovement()->NumMovementUpdates;
			}
		}
		// A skipped update is a frame (own or shared tick) that ran no movement; counted against
		// one update per character per frame.
		const int64 Possible = int64(GCrowd.NumFrames) * GCrowd.Crowd.Num();
		UE_LOG(LogKavri, Display, TEXT("crowd after %d frame(s): Near %d, Far %d, Dormant %d; %lld shared tick(s); %lld movement update(s) run, %lld not run"),
			GCrowd.NumFrames,
			Significance->GetNumCharactersAt(EKavriSignificance::Near),
			Significance->GetNumCharactersAt(EKavriSignificance::Far),
			Significance->GetNumCharactersAt(EKavriSignificance::Dormant),
			(long long)Significance->GetNumSharedTicksRun(),
			(long long)Updates,
			(long long)FMath::Max<int64>(0, Possible - Updates));

		const int32 NumRanked = Significance->GetNumCharactersAt(EKavriSignificance::Near) + Significance->GetNumCharactersAt(EKavriSignificance::Far)
			+ Significance->GetNumCharactersAt(EKavriSignificance::Dormant);
		Scene.What = FString::Printf(TEXT("%d AI characters, %d ranked; %lld movement update(s) run, %lld skipped in %d frame(s)"),
			GCrowd.Crowd.Num(), NumRanked, (long long)Updates, (long long)FMath::Max<int64>(0, Possible - Updates), GCrowd.NumFrames);
		Scene.Expect(NumRanked == NumCrowdCharacters, FString::Printf(TEXT("%d of %d characters ranked"), NumRanked, NumCrowdCharacters));
		// The first frames may all be skipped; two seconds of game time are not.
		if (Updates == 0 && !FKavriSceneClock::HasReached(MovementCheckFrame))
		{
			Scene.NotReached(TEXT("the movement check"), FKavriSceneClock::GetFrameAt(MovementCheckFrame));
		}
		Scene.Expect(Updates > 0 || !FKavriSceneClock::HasReached(MovementCheckFrame), FString::Printf(TEXT("no movement update ran in %d frames (%.2f s)"), GCrowd.NumFrames, FKavriSceneClock::GetSeconds()));
		FRunSummary::Report(Scene);
	}

	FDelegateHandle PostEngineInitHandle;
	FDelegateHandle PreExitHandle;
	FDelegateHandle TickHandle;
};

IMPLEMENT_PRIMARY_GAME_MODULE(FKavriModule, Kavri, "Kavri")
