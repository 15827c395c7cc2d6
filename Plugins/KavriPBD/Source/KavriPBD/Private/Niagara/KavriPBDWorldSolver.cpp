/*
 * Keeps one process-wide function that finds a world's solver; a null world or an unset function
 * gives a null solver.
 */
#include "Niagara/KavriPBDWorldSolver.h"

#include "Solver/KavriPBDGpuSolver.h"

namespace
{
	FKavriPBDWorldSolverLookup GWorldSolverLookup = nullptr;
}

void SetKavriPBDWorldSolverLookup(const FKavriPBDWorldSolverLookup Lookup)
{
	check(IsInGameThread());
	GWorldSolverLookup = Lookup;
}

TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> FindKavriPBDWorldSolver(UWorld* World)
{
	return World && GWorldSolverLookup ? GWorldSolverLookup(*World) : nullptr;
}
