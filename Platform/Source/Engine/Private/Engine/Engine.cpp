/*
 * Runs the engine object from creation to shutdown and keeps its worlds, settings and on-screen
 * messages. The loop hooks create GEngine, pass ticks to it and release it, while UEngine does the
 * work behind each step. Tick and PreExit walk a copy of the world list, because the calls they
 * make on a world may add or remove worlds.
 */
#include "Engine/Engine.h"

#include "Misc/App.h"

#include "Engine/EngineLoopHooks.h"
#include "Engine/World.h"
#include "GameFramework/GameUserSettings.h"
#include "Materials/Material.h"
#include "Misc/ConfigCacheIni.h"
#include "Tickable.h"
#include "Templates/Casts.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogEngine, Log, All);

UEngine* GEngine = nullptr;

void UEngine::Init()
{
	if (bIsInitialized)
	{
		return;
	}
	// Set before the work below, so a nested call to Init returns at once.
	bIsInitialized = true;
	if (!DebugMeshMaterial)
	{
		DebugMeshMaterial = NewObject<UMaterial>(this, FName(TEXT("DebugMeshMaterial")), RF_Transient);
	}
	EngineSubsystems.Initialize(this);
	if (bOpenGameWorldOnInit && !GameWorld)
	{
		GameWorld = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("GameWorld")));
		if (GameWorld)
		{
			// The world is listed before play begins, so code run by BeginPlay already finds it
			// there.
			AddWorld(GameWorld);
			GameWorld->BeginPlay();
		}
	}
}

void UEngine::Tick(float DeltaSeconds, bool bIdleMode)
{
	FApp::SetDeltaTime(DeltaSeconds);
	const TArray<UWorld*> Snapshot = Worlds;
	for (UWorld* World : Snapshot)
	{
		// An earlier world's tick may have removed this one. The list is checked before the
		// pointer is followed, as a removed world may no longer exist.
		if (World && Worlds.Contains(World) && !World->IsTearingDown())
		{
			World->Tick(LEVELTICK_All, DeltaSeconds);
		}
	}
	FTickableGameObject::TickObjects(nullptr, LEVELTICK_All, false, DeltaSeconds);
}

void UEngine::PreExit()
{
	const TArray<UWorld*> Snapshot = Worlds;
	for (UWorld* World : Snapshot)
	{
		if (World)
		{
			World->DestroyWorld(false);
		}
	}
	Worlds.Empty();
	GameWorld = nullptr;
	// Subsystems go after the worlds, so they are still up while worlds are being destroyed.
	EngineSubsystems.Deinitialize();
	bIsInitialized = false;
}

UWorld* UEngine::GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const
{
	UWorld* World = nullptr;
	if (Object)
	{
		World = Object->IsA(UWorld::StaticClass()) ? const_cast<UWorld*>(static_cast<const UWorld*>(Object)) : Object->GetWorld();
	}
	// The other modes differ from ReturnNull only in the warning; the result is null all the same.
	if (!World && ErrorMode != EGetWorldErrorMode::ReturnNull)
	{
		UE_LOG(LogEngine, Warning, TEXT("no world for context object %s"), Object ? *Object->GetFullName() : TEXT("(null)"));
	}
	return World;
}

void UEngine::AddWorld(UWorld* World)
{
	if (World && !Worlds.Contains(World))
	{
		Worlds.Add(World);
	}
}

void UEngine::RemoveWorld(UWorld* World)
{
	Worlds.Remove(World);
	if (GameWorld == World)
	{
		GameWorld = nullptr;
	}
}

UGameUserSettings* UEngine::GetGameUserSettings()
{
	if (!GameUserSettings)
	{
		CreateGameUserSettings();
	}
	return GameUserSettings;
}

void UEngine::CreateGameUserSettings()
{
	// The configured name takes precedence over this class, and the base settings class is the
	// last resort, so a bad name still yields settings.
	UClass* SettingsClass = GameUserSettingsClass.Get();
	FString ClassName;
	if (GConfig && GConfig->GetString(TEXT("/Script/Engine.Engine"), TEXT("GameUserSettingsClassName"), ClassName, GEngineIni) && !ClassName.IsEmpty())
	{
		// Classes are registered at start-up; a name that is not one of them is reported, not loaded.
		UClass* Named = FindObject<UClass>(*ClassName);
		if (Named && Named->IsChildOf(UGameUserSettings::StaticClass()))
		{
			SettingsClass = Named;
		}
		else
		{
			UE_LOG(LogEngine, Warning, TEXT("GameUserSettingsClassName \"%s\" is not a game user settings class"), *ClassName);
		}
	}
	if (!SettingsClass)
	{
		SettingsClass = UGameUserSettings::StaticClass();
	}
	GameUserSettings = NewObject<UGameUserSettings>(this, SettingsClass);
	GameUserSettings->LoadSettings();
}

void UEngine::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(InThis, Collector);
	UEngine* This = static_cast<UEngine*>(InThis);
	// The collector takes each pointer by reference and may null it. Emptied entries are removed
	// after the loop, since removing them inside it would disturb the iteration.
	for (UWorld*& World : This->Worlds)
	{
		Collector.AddReferencedObject(World, This);
	}
	This->Worlds.RemoveAll([](UWorld* World) { return World == nullptr; });
	Collector.AddReferencedObject(This->GameWorld, This);
	This->EngineSubsystems.AddReferencedObjects(Collector);
}

bool FEngineLoopHooks::Init()
{
	// Finishes pending class registration, which has to happen before an engine object can be made
	// from its class.
	ProcessNewlyLoadedUObjects();
	if (!GEngine)
	{
		GEngine = NewObject<UEngine>(GetTransientPackage(), FName(TEXT("GameEngine")));
		if (!GEngine)
		{
			UE_LOG(LogEngine, Error, TEXT("cannot create the engine"));
			return false;
		}
		// The garbage collector does not see a plain global pointer, so the root set is what keeps
		// the engine alive.
		GEngine->AddToRoot();
	}
	GEngine->Init();
	// A missing game world is a failure only if one was asked for.
	return GEngine->GetGameWorld() != nullptr || !GEngine->bOpenGameWorldOnInit;
}

void FEngineLoopHooks::Tick(float DeltaSeconds)
{
	if (GEngine)
	{
		GEngine->Tick(DeltaSeconds, false);
	}
}

void FEngineLoopHooks::Exit()
{
	if (GEngine)
	{
		// Shutdown runs while the engine is still rooted; once it is unrooted and the global
		// cleared, the collection below can free it.
		GEngine->PreExit();
		GEngine->RemoveFromRoot();
		GEngine->MarkAsGarbage();
		GEngine = nullptr;
	}
	CollectGarbage();
}

void UEngine::AddOnScreenDebugMessage(const uint64 Key, const float TimeToDisplay, const FColor DisplayColor, const FString& DebugMessage,
	const bool bNewerOnTop, const FVector2D& TextScale)
{
	const FOnScreenMessage Message{DebugMessage, DisplayColor, TimeToDisplay, bNewerOnTop, TextScale};
	// The largest key value marks a message without a key. Any other key replaces the message
	// stored under it.
	if (Key == uint64(-1))
	{
		// Unkeyed messages only pile up in a headless run: keep the latest few.
		if (TransientOnScreenMessages.Num() >= 64)
		{
			// With 64 messages held, the oldest makes room for the new one.
			TransientOnScreenMessages.RemoveAt(0);
		}
		TransientOnScreenMessages.Add(Message);
		return;
	}
	OnScreenMessages.Add(Key, Message);
}

// The pointer leads into the map, so it holds only until the map next changes.
const UEngine::FOnScreenMessage* UEngine::FindOnScreenDebugMessage(const uint64 Key) const
{
	return OnScreenMessages.Find(Key);
}
