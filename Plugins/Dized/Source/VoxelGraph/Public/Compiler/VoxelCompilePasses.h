#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

class FVoxelCompileGraph;

// The compile passes in run order, fixed at start-up, and the loop that runs them on a
// translated compile graph:
//
//     bool bHasErrors = false;
//     FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { bHasErrors |= Message->Severity == EVoxelMessageSeverity::Error; ... });
//     if (!RunVoxelCompilePasses(Graph, [&] { return bHasErrors; })) { return; }
//
// A pass that reports an error stops the run after it (the observer still sees that pass);
// errors attached to nodes do not. The table is written during static initialisation only and
// read without a lock; a run stays on the calling thread.
struct FVoxelCompilePass
{
	FName Name;
	void (FVoxelCompileGraph::*Pass)() = nullptr;
};

[[nodiscard]] TConstArrayView<FVoxelCompilePass> GetVoxelCompilePasses();

// Runs every pass in order, calling Observer after each; false as soon as HasReportedError
// answers true after a pass.
bool RunVoxelCompilePasses(
	FVoxelCompileGraph& Graph,
	TFunctionRef<bool()> HasReportedError,
	const TFunction<void(FName, FVoxelCompileGraph&)>& Observer = {});
