#include "Render/VoxelMegaMaterial.h"

#include "Render/VoxelMegaMaterialProxy.h"

TSharedRef<const FVoxelMegaMaterialProxy> UVoxelMegaMaterial::GetProxy()
{
	check(IsInGameThread());
	if (!Proxy)
	{
		Proxy = MakeShared<const FVoxelMegaMaterialProxy>(this);
	}
	return Proxy.ToSharedRef();
}
