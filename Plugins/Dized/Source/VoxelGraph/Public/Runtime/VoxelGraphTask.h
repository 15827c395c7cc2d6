#pragma once

#include "CoreMinimal.h"

// One unit of work of a graph evaluation: a function and the bytes it was queued with. Records
// belong to their context (FVoxelGraphContext::AllocateTask), which recycles them; a record
// taken again keeps what its last task left, so whoever queues one sets both fields.
struct FVoxelGraphTask
{
	FVoxelGraphTask* Next = nullptr;
	void (*Function)(void* Arguments) = nullptr;
	alignas(16) uint8 Arguments[240];
};
static_assert(sizeof(FVoxelGraphTask) == 256);
