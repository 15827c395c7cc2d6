#pragma once

#include "CoreMinimal.h"
#include "PCGStack.h"
#include "Dependencies/VoxelInvalidationFrame.h"
#include "Messages/VoxelMessageToken.h"
#include "Objects/VoxelObjectPtr.h"
#include "Tasks/VoxelTaskContext.h"
#include "VoxelPCGCallstack.generated.h"

struct FPCGContext;

// Which procedural execution a piece of voxel work belongs to: the component, the node and the
// procedural call stack down to that node. An element pushes its record on the thread's scope
// while it starts work, and the task wrapper pushes it around every task of the execution's task
// context, so that every voxel message raised meanwhile ends with the node, " Component: " and
// the component:
//
//     const TSharedRef<const FVoxelPCGCallstack> Callstack = MakeShared<FVoxelPCGCallstack>(Context);
//     FVoxelPCGCallstackScope Scope(Callstack);
//     Holder = Callstack;   // a pointer that outlives the task context's dispatches
//     FVoxelPCGCallstack::InstallTaskWrapper(*TaskContext, Holder);
//
// Records are immutable and shared between threads; the scope is per thread and strictly nested.
struct VOXELPCG_API FVoxelPCGCallstack
{
	// Null when the execution source is not a component.
	FVoxelObjectPtr Component;
	FVoxelObjectPtr Node;
	// The context's stack (or an empty one) with a frame for the node on top.
	FPCGStack Stack;

	FVoxelPCGCallstack() = default;
	explicit FVoxelPCGCallstack(const FPCGContext& Context);

	// Every task dispatched on TaskContext from now on runs inside a scope of the record Holder
	// points to. Holder (not null) is read at each dispatch: it must outlive them (the element
	// keeps it in the output that owns the task context).
	static void InstallTaskWrapper(FVoxelTaskContext& TaskContext, const TSharedPtr<const FVoxelPCGCallstack>& Holder);
	static FVoxelTaskFunction WrapTask(const TSharedRef<const FVoxelPCGCallstack>& Callstack, FVoxelTaskFunction&& Function);

	// The innermost record of the calling thread, or null.
	static TSharedPtr<const FVoxelPCGCallstack> GetCurrent();
	// Registers the message decorator (once, at module start-up).
	static void RegisterMessageDecorator();
};

// Pushes a record on the calling thread's scope for its lifetime.
class VOXELPCG_API FVoxelPCGCallstackScope
{
public:
	explicit FVoxelPCGCallstackScope(const TSharedRef<const FVoxelPCGCallstack>& Callstack);
	~FVoxelPCGCallstackScope();
	FVoxelPCGCallstackScope(const FVoxelPCGCallstackScope&) = delete;
	FVoxelPCGCallstackScope& operator=(const FVoxelPCGCallstackScope&) = delete;

	static int32 Num();
};

// The node of a procedural execution in a message. Two tokens never merge, and their hash tells
// the same node in two call stacks apart.
USTRUCT()
struct VOXELPCG_API FVoxelMessageToken_PCGCallstack : public FVoxelMessageToken_Object
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	TSharedPtr<const FVoxelPCGCallstack> Callstack;

	virtual uint32 GetHash() const override;
	virtual bool TryMerge(const FVoxelMessageToken& Other) override
	{
		return false;
	}
};

// A procedural component and node behind an invalidation, for display.
USTRUCT()
struct VOXELPCG_API FVoxelInvalidationFrame_PCG : public FVoxelInvalidationFrame
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FVoxelObjectPtr Component;
	FVoxelObjectPtr Node;
	uint64 Key = 0;
	FName NodeName;

	virtual uint64 GetHash() const override;
	virtual FString ToString() const override;
};
