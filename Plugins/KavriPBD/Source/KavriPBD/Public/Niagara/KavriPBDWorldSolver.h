#pragma once

#include "CoreMinimal.h"

class FKavriPBDGpuSolver;
class UWorld;

// How code outside the simulation subsystem reaches the solver of a world: the subsystem installs
// the lookup once (it answers with the solver of the world's subsystem, or null when the world has
// no subsystem or the subsystem no solver); until then every world has none.
//
//   SetKavriPBDWorldSolverLookup([](UWorld& World) { ... return Subsystem ? Subsystem->Solver : nullptr; });
//   TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Solver = FindKavriPBDWorldSolver(World);
//
// Game thread.
using FKavriPBDWorldSolverLookup = TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> (*)(UWorld& World);

void SetKavriPBDWorldSolverLookup(FKavriPBDWorldSolverLookup Lookup);
// Null for a null world.
TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> FindKavriPBDWorldSolver(UWorld* World);
