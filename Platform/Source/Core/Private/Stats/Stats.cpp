/*
 * Defines one global atomic integer, zero before dynamic initialisation runs.
 */
#include "Stats/Stats.h"

std::atomic<int32> GCycleStatsShouldEmitNamedEvents{0};
