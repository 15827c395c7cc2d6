/*
 * Records which PCG node and component are executing, so that messages raised inside tasks can
 * name them. A callstack is built from a PCG context, bound to tasks by the wrapper, and made
 * current by a scope while the wrapped function runs; the message decorator reads the top of the
 * running thread's stack. The hash functions let message tokens and invalidation frames be
 * compared by the objects they refer to.
 */
#include "Elements/VoxelPCGCallstack.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGNode.h"
#include "Messages/VoxelMessage.h"
#include "Messages/VoxelMessageDecorators.h"

namespace
{
	TArray<TSharedPtr<const FVoxelPCGCallstack>>& GetScopeStack()
	{
		// Each thread has its own stack, so no lock is needed, but a scope has to be destroyed on
		// the thread that created it.
		thread_local TArray<TSharedPtr<const FVoxelPCGCallstack>> Stack;
		return Stack;
	}

	uint64 FMix64(uint64 Value)
	{
		Value ^= Value >> 33;
		Value *= 0xff51afd7ed558ccdull;
		Value ^= Value >> 33;
		Value *= 0xc4ceb9fe1a85ec53ull;
		Value ^= Value >> 33;
		return Value;
	}

	// The block loop of the 32-bit MurmurHash3 over the pointer's four words.
	uint32 MurmurWords(const FVoxelObjectPtr& Ptr, uint32 Hash)
	{
		const uint64 Class = uint64(reinterpret_cast<UPTRINT>(Ptr.Class));
		const uint32 Words[4] = {uint32(Ptr.ObjectIndex), uint32(Ptr.SerialNumber), uint32(Class), uint32(Class >> 32)};
		for (uint32 Word : Words)
		{
			Word *= 0xCC9E2D51u;
			Word = (Word << 15) | (Word >> 17);
			Word *= 0x1B873593u;
			Hash ^= Word;
			Hash = (Hash << 13) | (Hash >> 19);
			Hash = Hash * 5 + 0xE6546B64u;
		}
		return Hash;
	}

	void DecorateMessage(FVoxelMessage& Message)
	{
		const TSharedPtr<const FVoxelPCGCallstack> Callstack = FVoxelPCGCallstack::GetCurrent();
		if (!Callstack)
		{
			return;
		}
		const TSharedRef<FVoxelMessageToken_PCGCallstack> NodeToken = FVoxelUtilities::MakeToken<FVoxelMessageToken_PCGCallstack>();
		NodeToken->Object = Callstack->Node;
		NodeToken->Callstack = Callstack;
		Message.AddToken(NodeToken);
		Message.AddText(TEXT(" Component: "));
		const TSharedRef<FVoxelMessageToken_Object> ComponentToken = FVoxelUtilities::MakeToken<FVoxelMessageToken_Object>();
		ComponentToken->Object = Callstack->Component;
		Message.AddToken(ComponentToken);
	}
}

FVoxelPCGCallstack::FVoxelPCGCallstack(const FPCGContext& Context)
	: Component(Cast<UPCGComponent>(Context.ExecutionSource.Get()))
	, Node(Context.Node)
{
	// The context's stack is copied before the node's frame goes on top; without a context stack,
	// the node is the only frame.
	if (const FPCGStack* ContextStack = Context.GetStack())
	{
		Stack = *ContextStack;
	}
	Stack.PushFrame(Context.Node);
}

FVoxelTaskFunction FVoxelPCGCallstack::WrapTask(const TSharedRef<const FVoxelPCGCallstack>& Callstack, FVoxelTaskFunction&& Function)
{
	// The lambda shares ownership of the callstack, so it survives until the task runs. The scope
	// opens on the thread that runs the task, not on the one that wraps it.
	return [Callstack, Function = MoveTemp(Function)]() mutable
	{
		FVoxelPCGCallstackScope Scope(Callstack);
		Function();
	};
}

void FVoxelPCGCallstack::InstallTaskWrapper(FVoxelTaskContext& TaskContext, const TSharedPtr<const FVoxelPCGCallstack>& Holder)
{
	check(Holder);
	// Only the address of Holder is stored, so Holder must stay alive and unmoved for as long as
	// TaskContext can wrap tasks.
	TaskContext.TaskWrapperArgument = const_cast<TSharedPtr<const FVoxelPCGCallstack>*>(&Holder);
	TaskContext.TaskWrapper = [](void* Argument, FVoxelTaskFunction&& Function) -> FVoxelTaskFunction
	{
		const TSharedPtr<const FVoxelPCGCallstack>& Record = *static_cast<const TSharedPtr<const FVoxelPCGCallstack>*>(Argument);
		return WrapTask(Record.ToSharedRef(), MoveTemp(Function));
	};
}

TSharedPtr<const FVoxelPCGCallstack> FVoxelPCGCallstack::GetCurrent()
{
	const TArray<TSharedPtr<const FVoxelPCGCallstack>>& Stack = GetScopeStack();
	return Stack.Num() > 0 ? Stack.Last() : nullptr;
}

void FVoxelPCGCallstack::RegisterMessageDecorator()
{
	FVoxelMessageDecorators::Add(&DecorateMessage);
}

FVoxelPCGCallstackScope::FVoxelPCGCallstackScope(const TSharedRef<const FVoxelPCGCallstack>& Callstack)
{
	GetScopeStack().Add(Callstack);
}

FVoxelPCGCallstackScope::~FVoxelPCGCallstackScope()
{
	// Removes whatever is on top, so scopes must be destroyed in reverse order of creation.
	GetScopeStack().Pop();
}

int32 FVoxelPCGCallstackScope::Num()
{
	return GetScopeStack().Num();
}

uint32 FVoxelMessageToken_PCGCallstack::GetHash() const
{
	if (!Callstack)
	{
		return 0;
	}
	// The node has no term of its own: the constructor already pushed it onto Stack.
	return uint32(FMix64(uint64(MurmurWords(Callstack->Component, 0xECAA0261u) ^ 4u)) ^ FMix64(uint64(Callstack->Stack.GetHash() ^ 0x59D020E0u)));
}

uint64 FVoxelInvalidationFrame_PCG::GetHash() const
{
	// The salts differ per field; with equal salts, equal Component and Node pointers would cancel
	// out under XOR.
	return FMix64(uint64(MurmurWords(Component, 0xECAA0261u) ^ 4u)) ^ FMix64(uint64(MurmurWords(Node, 0x59D020E0u) ^ 4u)) ^ FMix64(Key ^ 0xC6F63F5Full);
}

FString FVoxelInvalidationFrame_PCG::ToString() const
{
	FString Result = Component.GetReadableName();
	if (Node.IsValid())
	{
		Result += TEXT(" Node: ") + NodeName.ToString();
	}
	return Result;
}
