#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "LatentActionManager.generated.h"

class FPendingLatentAction;

// Where a latent action reports back: the function to call on the target, with the linkage.
USTRUCT(BlueprintType)
struct FLatentActionInfo
{
	GENERATED_BODY()

	FLatentActionInfo() = default;
	FLatentActionInfo(int32 InLinkage, int32 InUUID, const TCHAR* InFunctionName, UObject* InCallbackTarget)
		: Linkage(InLinkage), UUID(InUUID), ExecutionFunction(InFunctionName), CallbackTarget(InCallbackTarget)
	{
	}

	UPROPERTY()
	int32 Linkage = -1;

	UPROPERTY()
	int32 UUID = -1;

	UPROPERTY()
	FName ExecutionFunction;

	UPROPERTY()
	TObjectPtr<UObject> CallbackTarget = nullptr;
};

// The latent actions of one world, by the object they belong to and their UUID.
class FLatentActionManager
{
public:
	FLatentActionManager() = default;
	~FLatentActionManager();
	FLatentActionManager(const FLatentActionManager&) = delete;
	FLatentActionManager& operator=(const FLatentActionManager&) = delete;

	// Takes ownership of NewAction.
	void AddNewAction(UObject* InActionObject, int32 UUID, FPendingLatentAction* NewAction);

	template<typename ActionType>
	ActionType* FindExistingAction(UObject* InActionObject, int32 UUID)
	{
		return static_cast<ActionType*>(FindAction(InActionObject, UUID));
	}

	// Updates the actions of InObject (all actions when null) once.
	void ProcessLatentActions(UObject* InObject, float DeltaTime);
	void RemoveActionsForObject(TWeakObjectPtr<UObject> InObject);
	int32 GetNumActionsForObject(TWeakObjectPtr<UObject> InObject);
	int32 GetNumActions() const;

private:
	struct FEntry
	{
		FWeakObjectPtr Object;
		int32 UUID = 0;
		FPendingLatentAction* Action = nullptr;
	};

	FPendingLatentAction* FindAction(UObject* InActionObject, int32 UUID);
	TArray<FEntry> Actions;
	bool bProcessing = false;
};
