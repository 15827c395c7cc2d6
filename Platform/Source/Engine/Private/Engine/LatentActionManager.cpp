/*
 * Holds pending latent actions, updates them on each pass and calls the functions they trigger.
 * The manager owns the actions and deletes them when they finish, are aborted or lose their
 * object. A deleted action leaves an empty entry, which is taken out once no pass is running, and
 * triggered functions are called after the pass.
 */
#include "Engine/LatentActionManager.h"

#include "LatentActions.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/UnrealType.h"

DEFINE_LOG_CATEGORY_STATIC(LogLatentActions, Log, All);

namespace
{
	// Calls ExecutionFunction(int32 Linkage) on the target, as a latent node's output does.
	void ExecuteLink(const FLatentResponse::FLink& Link)
	{
		UObject* Target = Link.CallbackTarget.Get();
		if (!Target || Link.ExecutionFunction.IsNone())
		{
			return;
		}
		UFunction* Function = Target->FindFunction(Link.ExecutionFunction);
		if (!Function)
		{
			UE_LOG(LogLatentActions, Warning, TEXT("latent action: %s has no function %s"), *Target->GetName(), *Link.ExecutionFunction.ToString());
			return;
		}
		TArray<uint8> Parms;
		// The 16 spare bytes let the next line round the start up to a multiple of 16: an address
		// that ends in 8 moves on by 8. The minimum of one int32 keeps the block from being empty.
		Parms.SetNumZeroed(FMath::Max(int32(Function->ParmsSize), int32(sizeof(int32))) + 16);
		uint8* Block = reinterpret_cast<uint8*>((reinterpret_cast<UPTRINT>(Parms.GetData()) + 15) & ~UPTRINT(15));
		Function->InitializeStruct(Block);
		// The link id goes into the first int property found; a function without one is still
		// called.
		for (TFieldIterator<FProperty> It(Function); It; ++It)
		{
			if (FIntProperty* IntProperty = CastField<FIntProperty>(*It))
			{
				IntProperty->SetPropertyValue_InContainer(Block, Link.LinkID);
				break;
			}
		}
		Target->ProcessEvent(Function, Block);
		// Undoes InitializeStruct, since the byte array would free the memory without destroying
		// the values in it.
		Function->DestroyStruct(Block);
	}
}

FLatentActionManager::~FLatentActionManager()
{
	for (FEntry& Entry : Actions)
	{
		delete Entry.Action;
	}
}

// Takes ownership of NewAction. Nothing checks for an existing action with the same object and
// UUID, and FindAction returns the earliest.
void FLatentActionManager::AddNewAction(UObject* InActionObject, int32 UUID, FPendingLatentAction* NewAction)
{
	if (!NewAction)
	{
		return;
	}
	FEntry Entry;
	Entry.Object = InActionObject;
	Entry.UUID = UUID;
	Entry.Action = NewAction;
	Actions.Add(Entry);
}

FPendingLatentAction* FLatentActionManager::FindAction(UObject* InActionObject, int32 UUID)
{
	for (const FEntry& Entry : Actions)
	{
		// Passing true also matches an object already marked for destruction, so its actions can
		// still be found.
		if (Entry.Action && Entry.UUID == UUID && Entry.Object.Get(true) == InActionObject)
		{
			return Entry.Action;
		}
	}
	return nullptr;
}

void FLatentActionManager::ProcessLatentActions(UObject* InObject, float DeltaTime)
{
	// An update that calls back into this method would start a second pass over the same list.
	if (bProcessing)
	{
		return;
	}
	bProcessing = true;
	// Actions added while processing run from the next frame.
	const int32 NumToProcess = Actions.Num();
	TArray<FLatentResponse::FLink> Links;
	for (int32 Index = 0; Index < NumToProcess && Index < Actions.Num(); ++Index)
	{
		FEntry& Entry = Actions[Index];
		if (!Entry.Action)
		{
			continue;
		}
		UObject* Object = Entry.Object.Get();
		if (!Object)
		{
			// The action is told that its object is gone and is deleted without another update.
			Entry.Action->NotifyObjectDestroyed();
			delete Entry.Action;
			Entry.Action = nullptr;
			continue;
		}
		// A null InObject processes the actions of all objects.
		if (InObject && Object != InObject)
		{
			continue;
		}
		FLatentResponse Response(DeltaTime);
		Entry.Action->UpdateOperation(Response);
		Links.Append(Response.LinksToExecute);
		if (Response.bRemoveAction)
		{
			delete Entry.Action;
			Entry.Action = nullptr;
		}
	}
	Actions.RemoveAll([](const FEntry& Entry) { return Entry.Action == nullptr; });
	bProcessing = false;
	// Runs with bProcessing cleared, so a called function may start a pass of its own. Targets are
	// held weakly, and one destroyed by an earlier link is skipped.
	for (const FLatentResponse::FLink& Link : Links)
	{
		ExecuteLink(Link);
	}
}

void FLatentActionManager::RemoveActionsForObject(TWeakObjectPtr<UObject> InObject)
{
	for (FEntry& Entry : Actions)
	{
		if (Entry.Action && Entry.Object.Get(true) == InObject.Get(true))
		{
			Entry.Action->NotifyActionAborted();
			delete Entry.Action;
			Entry.Action = nullptr;
		}
	}
	// During a pass the entries are only emptied, so the running loop's indexes still fit; that
	// pass removes them at its end.
	if (!bProcessing)
	{
		Actions.RemoveAll([](const FEntry& Entry) { return Entry.Action == nullptr; });
	}
}

int32 FLatentActionManager::GetNumActionsForObject(TWeakObjectPtr<UObject> InObject)
{
	int32 Count = 0;
	for (const FEntry& Entry : Actions)
	{
		Count += (Entry.Action && Entry.Object.Get(true) == InObject.Get(true)) ? 1 : 0;
	}
	return Count;
}

int32 FLatentActionManager::GetNumActions() const
{
	int32 Count = 0;
	for (const FEntry& Entry : Actions)
	{
		Count += Entry.Action ? 1 : 0;
	}
	return Count;
}
