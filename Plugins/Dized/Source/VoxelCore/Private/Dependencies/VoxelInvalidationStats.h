#pragma once

#include "CoreTypes.h"

namespace Voxel::Private
{
	// Invalidations whose candidate filter ran as a parallel loop; tests read it to see which way
	// the filter went.
	[[nodiscard]] int64 GetNumParallelInvalidationFilters();
}
