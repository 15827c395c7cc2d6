/*
 * Keeps materials alive through shared handles and lists their textures for streaming. Each
 * FVoxelMaterialRef registers with a single manager, whose AddReferencedObjects reports the
 * registered materials to the garbage collector until their handles are destroyed. Lock guards
 * that list, while the default material's handle is created on first use and then shared.
 */
#include "Objects/VoxelMaterialRef.h"
#include "Engine/Texture2D.h"
#include "Materials/Material.h"
#include "Templates/Casts.h"
#include "UObject/GCObject.h"

namespace
{
	// A heap object made at static initialisation: the singleton manager deletes it at unload.
	FVoxelMaterialRefManager* GVoxelMaterialRefManager = nullptr;
}

FVoxelMaterialRefManager& FVoxelMaterialRefManager::Get()
{
	if (!GVoxelMaterialRefManager)
	{
		GVoxelMaterialRefManager = new FVoxelMaterialRefManager();
	}
	return *GVoxelMaterialRefManager;
}

namespace
{
	// Calling Get here creates the manager during static initialisation. An earlier initialiser
	// may also call it, because the pointer is constant-initialised to null before any of them
	// run.
	[[maybe_unused]] FVoxelMaterialRefManager& GVoxelMaterialRefManagerInstance = FVoxelMaterialRefManager::Get();
}

FVoxelMaterialRefManager::~FVoxelMaterialRefManager()
{
	// The default handle goes first, while the pointer is still set, so that its destructor can
	// unregister. Clearing the pointer afterwards makes handles that outlive the manager skip that
	// step.
	DefaultRef.Reset();
	if (GVoxelMaterialRefManager == this)
	{
		GVoxelMaterialRefManager = nullptr;
	}
}

void FVoxelMaterialRefManager::AddReferencedObjects(FReferenceCollector& Collector)
{
	Lock.Lock();
	for (FVoxelMaterialRef* Ref : Refs)
	{
		Collector.AddReferencedObject(Ref->Material);
	}
	Lock.Unlock();
}

TSharedRef<FVoxelMaterialRef> FVoxelMaterialRefManager::GetDefault()
{
	// The creation below takes no lock, so it is confined to the game thread.
	check(IsInGameThread());
	if (!DefaultRef)
	{
		DefaultRef = TSharedRef<FVoxelMaterialRef>(new FVoxelMaterialRef(UMaterial::GetDefaultMaterial(MD_Surface)));
	}
	return DefaultRef.ToSharedRef();
}

int32 FVoxelMaterialRefManager::NumLiveRefs() const
{
	Lock.Lock();
	const int32 Num = Refs.Num();
	Lock.Unlock();
	return Num;
}

void FVoxelMaterialRefManager::Register(FVoxelMaterialRef& Ref)
{
	Lock.Lock();
	Refs.Add(&Ref);
	Lock.Unlock();
}

void FVoxelMaterialRefManager::Unregister(FVoxelMaterialRef& Ref)
{
	Lock.Lock();
	// The order of Refs carries no meaning, so the last entry can fill the gap.
	Refs.RemoveSingleSwap(&Ref);
	Lock.Unlock();
}

FVoxelMaterialRef::FVoxelMaterialRef(UMaterialInterface* InMaterial)
	: Material(InMaterial)
	, ObjectPtr(InMaterial)
{
	// Registration comes after the members are set, because a collection pass may read Material as
	// soon as the handle is listed.
	FVoxelMaterialRefManager::Get().Register(*this);
}

FVoxelMaterialRef::~FVoxelMaterialRef()
{
	// The pointer is tested directly because Get would create a new manager during shutdown.
	if (GVoxelMaterialRefManager)
	{
		GVoxelMaterialRefManager->Unregister(*this);
	}
}

// A null material yields the shared default handle, and that path must run on the game thread. Any
// other material gets a new handle on each call.
TSharedRef<FVoxelMaterialRef> FVoxelMaterialRef::Make(UMaterialInterface* Material)
{
	if (!Material)
	{
		return Default();
	}
	return TSharedRef<FVoxelMaterialRef>(new FVoxelMaterialRef(Material));
}

TSharedRef<FVoxelMaterialRef> FVoxelMaterialRef::Default()
{
	return FVoxelMaterialRefManager::Get().GetDefault();
}

void FVoxelMaterialRef::GetStreamingRenderAssetInfo(const FStreamingTextureLevelContext& LevelContext, const FBoxSphereBounds& Bounds,
	TArray<FStreamingRenderAssetPrimitiveInfo>& OutInfos, const float Scale) const
{
	CacheLock.Lock();
	// The cache holds one level context at a time, so the textures and densities are gathered
	// again whenever the context changes. A material that no longer resolves leaves the list
	// empty.
	if (!CachedContext || !(*CachedContext == LevelContext))
	{
		CachedContext = LevelContext;
		CachedTextures.Reset();
		if (const UMaterialInterface* Resolved = Cast<UMaterialInterface>(ObjectPtr.Resolve()))
		{
			TArray<UTexture*> Textures;
			Resolved->GetUsedTextures(Textures);
			for (const UTexture* Texture : Textures)
			{
				CachedTextures.Add({Texture, Resolved->GetTextureDensity(Texture)});
			}
		}
	}
	for (const TPair<const UTexture*, float>& Texture : CachedTextures)
	{
		FStreamingRenderAssetPrimitiveInfo& Info = OutInfos.AddDefaulted_GetRef();
		Info.RenderAsset = Texture.Key;
		Info.Bounds = Bounds;
		// Scale is applied after the cache, so callers with different scales share the stored
		// densities: a density of 2 with a scale of 1.5 gives 3.
		Info.TexelFactor = Texture.Value * Scale;
		Info.PackedRelativeBox = 0xFFFF0000u;
	}
	CacheLock.Unlock();
}
