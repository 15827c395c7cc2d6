/*
 * Implements recording test types: their lifecycle overrides append entries to one shared log and
 * their ticks raise counters, so a test can drive a world and then compare what ran and in which
 * order. Where an entry stands before or after the call to Super decides its place among the
 * entries that Super sets off. The latent function at the end queues an action with the world's
 * latent action manager, which calls back into its target when the frames have run out.
 */
#include "EngineTestTypes.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "LatentActions.h"

// The array is made on the first call and lives until the program ends. Entries therefore pile up
// across tests unless the caller empties it.
TArray<FString>& FEngineTestLog::Get()
{
	static TArray<FString> Log;
	return Log;
}

void UTestTickingSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	FEngineTestLog::Add(TEXT("Subsystem.Initialize"));
}

void UTestTickingSubsystem::Deinitialize()
{
	// Logged before Super, the reverse of Initialize, so the two entries enclose the time in which
	// the base class is set up.
	FEngineTestLog::Add(TEXT("Subsystem.Deinitialize"));
	Super::Deinitialize();
}

void UTestTickingSubsystem::Tick(float DeltaTime)
{
	++NumTicks;
	LastDeltaTime = DeltaTime;
	FEngineTestLog::Add(TEXT("Subsystem.Tick"));
}

void UTestTickingSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
	// Sets the flag without a log entry, so sequences compared by tests do not contain this call.
	bBegunPlay = true;
}

UTestTickComponent::UTestTickComponent()
{
	// Without this flag, set at construction, the component's tick function is not registered and
	// TickComponent is not called.
	PrimaryComponentTick.bCanEverTick = true;
}

void UTestTickComponent::OnRegister()
{
	Super::OnRegister();
	FEngineTestLog::Add(TEXT("Component.OnRegister"));
}

void UTestTickComponent::OnUnregister()
{
	FEngineTestLog::Add(TEXT("Component.OnUnregister"));
	Super::OnUnregister();
}

void UTestTickComponent::BeginPlay()
{
	Super::BeginPlay();
	FEngineTestLog::Add(TEXT("Component.BeginPlay"));
}

void UTestTickComponent::EndPlay(EEndPlayReason::Type EndPlayReason)
{
	FEngineTestLog::Add(TEXT("Component.EndPlay"));
	Super::EndPlay(EndPlayReason);
}

void UTestTickComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	++NumTicks;
	FEngineTestLog::Add(TEXT("Component.Tick"));
}

ATestActor::ATestActor(const FObjectInitializer& ObjectInitializer)
	: AActor(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
	Component = CreateDefaultSubobject<UTestTickComponent>(TEXT("Component"));
}

void ATestActor::BeginPlay()
{
	// Logged before Super, so the actor's entry comes ahead of those of components whose play
	// begins inside Super::BeginPlay. EndPlay keeps the same order.
	FEngineTestLog::Add(TEXT("Actor.BeginPlay"));
	Super::BeginPlay();
}

void ATestActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	FEngineTestLog::Add(TEXT("Actor.EndPlay"));
	Super::EndPlay(EndPlayReason);
}

void ATestActor::Tick(float DeltaSeconds)
{
	++NumTicks;
	FEngineTestLog::Add(TEXT("Actor.Tick"));
}

void ATestActor::Destroyed()
{
	FEngineTestLog::Add(TEXT("Actor.Destroyed"));
}

void ATestActor::PostRegisterAllComponents()
{
	FEngineTestLog::Add(TEXT("Actor.PostRegisterAllComponents"));
}

void ATestActor::PostUnregisterAllComponents()
{
	FEngineTestLog::Add(TEXT("Actor.PostUnregisterAllComponents"));
}

void ATestActor::OnLatentDone(int32 Linkage)
{
	LastLinkage = Linkage;
}

ATestDestroyingActor::ATestDestroyingActor(const FObjectInitializer& ObjectInitializer)
	: ATestActor(ObjectInitializer)
{
}

void ATestDestroyingActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// The victim goes in the middle of a frame's ticks, after this actor has logged its own.
	// Clearing the pointer makes it happen once; with no victim set this is an ordinary test
	// actor.
	if (Victim)
	{
		Victim->Destroy();
		Victim = nullptr;
	}
}

namespace
{
	class FDelayFramesAction : public FPendingLatentAction
	{
	public:
		FDelayFramesAction(int32 InFrames, const FLatentActionInfo& InInfo)
			: FramesLeft(InFrames)
			, Info(InInfo)
		{
		}

		void UpdateOperation(FLatentResponse& Response) override
		{
			// Counts down before testing: with 3 frames the updates leave 2, 1 and 0, and the
			// third one finishes and triggers the callback. A count of 1, 0 or less finishes on
			// the first update.
			--FramesLeft;
			Response.FinishAndTriggerIf(FramesLeft <= 0, Info.ExecutionFunction, Info.Linkage, Info.CallbackTarget.Get());
		}

		int32 FramesLeft;
		FLatentActionInfo Info;
	};
}

void UTestFunctionLibrary::DelayFrames(UObject* WorldContextObject, int32 Frames, FLatentActionInfo LatentInfo)
{
	// With an engine the world is looked up through it, and a failure is logged; without one the
	// context object is asked directly. A null result ends the call, and the latent callback then
	// does not come.
	UWorld* World = GEngine ? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::LogAndReturnNull) : (WorldContextObject ? WorldContextObject->GetWorld() : nullptr);
	if (!World)
	{
		return;
	}
	FLatentActionManager& Manager = World->GetLatentActionManager();
	// A pending action is identified by its target and UUID together, so calls from different
	// places count down independently of each other.
	if (FDelayFramesAction* Existing = Manager.FindExistingAction<FDelayFramesAction>(LatentInfo.CallbackTarget, LatentInfo.UUID))
	{
		// Calling again while pending restarts the count, as the engine's delay nodes do.
		Existing->FramesLeft = Frames;
		return;
	}
	Manager.AddNewAction(LatentInfo.CallbackTarget, LatentInfo.UUID, new FDelayFramesAction(Frames, LatentInfo));
}
