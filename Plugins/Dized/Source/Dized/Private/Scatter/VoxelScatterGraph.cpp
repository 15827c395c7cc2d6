#include "Scatter/VoxelScatterGraph.h"
