#include "World/VoxelCharacter.h"

AVoxelCharacter::AVoxelCharacter(const FObjectInitializer& ObjectInitializer)
	: ACharacter(ObjectInitializer)
{
}
