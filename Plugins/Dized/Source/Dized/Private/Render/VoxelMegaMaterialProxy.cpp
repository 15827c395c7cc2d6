#include "Render/VoxelMegaMaterialProxy.h"

TSharedRef<const FVoxelMegaMaterialProxy> FVoxelMegaMaterialProxy::Default()
{
	static const TSharedRef<const FVoxelMegaMaterialProxy> Proxy = MakeShared<const FVoxelMegaMaterialProxy>(nullptr);
	return Proxy;
}
