#pragma once

#include "CoreMinimal.h"
#include "Subsystems/EngineSubsystem.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "Engine.generated.h"

class UGameUserSettings;
class UMaterial;
class UWorld;

enum class EGetWorldErrorMode
{
	ReturnNull,
	LogAndReturnNull,
	Assert,
};

// The running engine: its subsystems, its worlds, and the per-frame tick that drives them.
UCLASS()
class UEngine : public UObject
{
	GENERATED_BODY()

public:
	virtual void Init();
	// One frame: every world, then tickable objects without a world.
	virtual void Tick(float DeltaSeconds, bool bIdleMode);
	virtual void PreExit();
	bool IsInitialized() const { return bIsInitialized; }

	// The world of a context object (itself when it is a world). Never asserts: a missing world
	// is logged (LogAndReturnNull) or quietly null.
	UWorld* GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const;
	UWorld* GetWorldFromContextObjectChecked(const UObject* Object) const { return GetWorldFromContextObject(Object, EGetWorldErrorMode::Assert); }

	void AddWorld(UWorld* World);
	void RemoveWorld(UWorld* World);
	const TArray<UWorld*>& GetWorlds() const { return Worlds; }
	// The game world the engine opened at Init.
	UWorld* GetGameWorld() const { return GameWorld; }
	UWorld* GetCurrentPlayWorld() const { return GameWorld; }

	template<typename T>
	T* GetEngineSubsystem() const
	{
		return static_cast<T*>(EngineSubsystems.GetSubsystemInternal(T::StaticClass()));
	}
	USubsystem* GetEngineSubsystemBase(UClass* SubsystemClass) const { return EngineSubsystems.GetSubsystemInternal(SubsystemClass); }

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

	// On-screen debug messages are recorded, not drawn: a message replaces the one with its key
	// (key -1: always a new one). Game thread.
	struct FOnScreenMessage
	{
		FString Message;
		FColor Color;
		float TimeToDisplay = 0.0f;
		bool bNewerOnTop = true;
		FVector2D TextScale = FVector2D(1.0, 1.0);
	};
	void AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage,
		bool bNewerOnTop = true, const FVector2D& TextScale = FVector2D(1.0, 1.0));
	const FOnScreenMessage* FindOnScreenDebugMessage(uint64 Key) const;

	bool bOpenGameWorldOnInit = true;

	// What debug meshes are drawn with when they name no material; made at Init.
	UPROPERTY()
	TObjectPtr<UMaterial> DebugMeshMaterial;

	// The player's settings object, made on first use from GameUserSettingsClassName in the
	// engine section of the engine config ("/Script/Engine.Engine"), else GameUserSettingsClass,
	// and loaded from its file.
	UGameUserSettings* GetGameUserSettings();
	// Replaces the settings object by a new one of the configured class.
	void CreateGameUserSettings();
	TSubclassOf<UGameUserSettings> GameUserSettingsClass;

private:
	UPROPERTY()
	TObjectPtr<UGameUserSettings> GameUserSettings;

	FSubsystemCollection<UEngineSubsystem> EngineSubsystems;
	TArray<UWorld*> Worlds;
	UWorld* GameWorld = nullptr;
	bool bIsInitialized = false;
	TMap<uint64, FOnScreenMessage> OnScreenMessages;
	TArray<FOnScreenMessage> TransientOnScreenMessages;
};

extern UEngine* GEngine;
