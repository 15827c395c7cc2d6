#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"
#include "Elements/VoxelPCGCallstack.h"
#include "Singletons/VoxelSingleton.h"

namespace
{
	// Adds the procedural call stack to voxel messages once the singleton manager starts.
	class FVoxelPCGMessageSingleton : public FVoxelSingleton
	{
	public:
		virtual void Initialize() override
		{
			FVoxelPCGCallstack::RegisterMessageDecorator();
		}
	};

	FVoxelPCGMessageSingleton* GVoxelPCGMessageSingleton = new FVoxelPCGMessageSingleton();
}

// The procedural-content nodes of the voxel plug-in: all they need is made at static
// initialisation (reflected types, the tracker, console variables, the native functions).
class FVoxelPCGModule : public IModuleInterface
{
};

IMPLEMENT_MODULE(FVoxelPCGModule, VoxelPCG)
