#pragma once

#include "CoreMinimal.h"
#include "Engine/TextureStreamingTypes.h"
#include "Objects/VoxelObjectPtr.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelSpinLock.h"

class UMaterialInterface;
class UTexture;

// A shared reference to an engine material that keeps it loaded: every live reference is
// listed in the material-reference manager, which reports the materials to the garbage
// collector. Made on the game thread; the material pointer may be read on any thread while the
// reference lives.
//
//     const TSharedRef<FVoxelMaterialRef> Ref = FVoxelMaterialRef::Make(MaterialInstance);
//     Proxy.Material = Ref; // the material stays loaded while the proxy holds it
class FVoxelMaterialRef : public TSharedFromThis<FVoxelMaterialRef>
{
public:
	// The manager's default reference (the engine's default surface material) for null.
	static TSharedRef<FVoxelMaterialRef> Make(UMaterialInterface* Material);
	static TSharedRef<FVoxelMaterialRef> Default();

	~FVoxelMaterialRef();

	UMaterialInterface* GetMaterial() const
	{
		return Material;
	}
	const FVoxelObjectPtr& GetObjectPtr() const
	{
		return ObjectPtr;
	}

	// One entry per texture the material uses; the texture list is computed once per level context.
	void GetStreamingRenderAssetInfo(const FStreamingTextureLevelContext& LevelContext, const FBoxSphereBounds& Bounds,
		TArray<FStreamingRenderAssetPrimitiveInfo>& OutInfos, float Scale) const;

private:
	UMaterialInterface* Material = nullptr;
	FVoxelObjectPtr ObjectPtr;

	mutable FVoxelSpinLock CacheLock;
	mutable TOptional<FStreamingTextureLevelContext> CachedContext;
	mutable TArray<TPair<const UTexture*, float>> CachedTextures;

	explicit FVoxelMaterialRef(UMaterialInterface* InMaterial);

	friend class FVoxelMaterialRefManager;
};

// The list of live material references, and the garbage collector's view of their materials.
class FVoxelMaterialRefManager : public FVoxelSingleton
{
public:
	static FVoxelMaterialRefManager& Get();

	virtual ~FVoxelMaterialRefManager() override;
	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;

	TSharedRef<FVoxelMaterialRef> GetDefault();
	int32 NumLiveRefs() const;

private:
	mutable FVoxelSpinLock Lock;
	TArray<FVoxelMaterialRef*> Refs;
	TSharedPtr<FVoxelMaterialRef> DefaultRef;

	void Register(FVoxelMaterialRef& Ref);
	void Unregister(FVoxelMaterialRef& Ref);

	friend class FVoxelMaterialRef;
};
