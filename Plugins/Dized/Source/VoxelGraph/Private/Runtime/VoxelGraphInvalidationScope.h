#pragma once

#include "CoreMinimal.h"

class UVoxelTerminalGraphRuntime;

// One chain of graph invalidations on this thread, from the outermost drop of a compiled form
// until every invalidation it caused has run. Graphs that call each other would otherwise
// recompile each other forever: within a chain, a terminal graph is recompiled for a changed
// callee at most once.
class FVoxelGraphInvalidationScope
{
public:
	FVoxelGraphInvalidationScope();
	~FVoxelGraphInvalidationScope();
	FVoxelGraphInvalidationScope(const FVoxelGraphInvalidationScope&) = delete;
	FVoxelGraphInvalidationScope& operator=(const FVoxelGraphInvalidationScope&) = delete;

	// False when Runtime was already recompiled in the open chain of this thread.
	[[nodiscard]] static bool TryRecompile(const UVoxelTerminalGraphRuntime& Runtime);
};
