// Placeholder stored form of the volume sculpt component until the sculpt data serialization
// lands: the component's properties only, no sculpt data.
#include "Sculpt/Volume/VoxelSculptVolumeComponent.h"

void UVoxelSculptVolumeComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
}
