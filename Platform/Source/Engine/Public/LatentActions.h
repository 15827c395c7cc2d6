#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"

// What an update of a latent action asks for: to finish, and which links to run.
class FLatentResponse
{
public:
	explicit FLatentResponse(float InDeltaTime) : DeltaTime(InDeltaTime) {}

	FLatentResponse& DoneIf(bool Condition)
	{
		bRemoveAction = bRemoveAction || Condition;
		return *this;
	}
	FLatentResponse& TriggerLink(FName InExecutionFunction, int32 InLinkID, FWeakObjectPtr InCallbackTarget)
	{
		if (InLinkID != INDEX_NONE)
		{
			LinksToExecute.Add({InExecutionFunction, InLinkID, InCallbackTarget});
		}
		return *this;
	}
	FLatentResponse& FinishAndTriggerIf(bool Condition, FName InExecutionFunction, int32 InLinkID, FWeakObjectPtr InCallbackTarget)
	{
		if (Condition)
		{
			bRemoveAction = true;
			TriggerLink(InExecutionFunction, InLinkID, InCallbackTarget);
		}
		return *this;
	}
	float ElapsedTime() const { return DeltaTime; }

	struct FLink
	{
		FName ExecutionFunction;
		int32 LinkID;
		FWeakObjectPtr CallbackTarget;
	};

	bool bRemoveAction = false;
	TArray<FLink> LinksToExecute;

private:
	float DeltaTime;
};

class FPendingLatentAction
{
public:
	virtual ~FPendingLatentAction() = default;

	virtual void UpdateOperation(FLatentResponse& Response) { Response.DoneIf(true); }
	// The object the action belongs to was destroyed; the action is deleted next.
	virtual void NotifyObjectDestroyed() {}
	// The action was removed before it finished.
	virtual void NotifyActionAborted() {}
	virtual FString GetDescription() const { return FString(); }
};
