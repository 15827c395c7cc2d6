/*
 * Gives each material asset one proxy, built on first request and then shared, and restores the
 * working generated data from its cooked reference after loading.
 */
#include "Render/VoxelMegaMaterial.h"

#include "Render/VoxelMegaMaterialGeneratedData.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

TSharedRef<const FVoxelMegaMaterialProxy> UVoxelMegaMaterial::GetProxy()
{
	check(IsInGameThread());
	if (Proxy)
	{
		return Proxy.ToSharedRef();
	}
	// Stored before it is filled, so that whatever filling it reaches back into sees this proxy.
	const TSharedRef<FVoxelMegaMaterialProxy> NewProxy = MakeShared<FVoxelMegaMaterialProxy>(this);
	Proxy = NewProxy;
	NewProxy->Initialize();
	return NewProxy;
}

void UVoxelMegaMaterial::SetGeneratedData(UVoxelMegaMaterialGeneratedData* NewGeneratedData)
{
	// Both fields are set together, because PostLoad overwrites the first with the second.
	GeneratedData = NewGeneratedData;
	CookedGeneratedData = NewGeneratedData;
}

void UVoxelMegaMaterial::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UVoxelMegaMaterial::PostLoad()
{
	Super::PostLoad();
	// Whatever GeneratedData held before is replaced, even by null.
	GeneratedData = CookedGeneratedData;
}
