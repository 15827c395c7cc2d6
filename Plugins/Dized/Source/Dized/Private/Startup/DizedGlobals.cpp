#include "Surface/VoxelSurfaceTypeTable.h"
#include "Metadata/VoxelMetadataRegistry.h"

// The module's process-wide objects, made during static initialisation in this order. The
// singletons are deleted by the kit's singleton manager.
FVoxelSurfaceTypeRegistry* GVoxelSurfaceTypeRegistry = new FVoxelSurfaceTypeRegistry();
FVoxelSurfaceTypeTableManager* GVoxelSurfaceTypeTableManager = new FVoxelSurfaceTypeTableManager();
FVoxelMetadataRegistry* GVoxelMetadataRegistry = new FVoxelMetadataRegistry();
