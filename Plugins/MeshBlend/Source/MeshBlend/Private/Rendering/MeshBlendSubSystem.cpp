#include "Rendering/MeshBlendSubSystem.h"

#include "Engine/Texture2D.h"
#include "Rendering/MeshBlendSceneViewExtension.h"
#include "UObject/ConstructorHelpers.h"

UMeshBlendSubSystem::UMeshBlendSubSystem()
{
	// The class default object is made before any asset exists; only real subsystems load it.
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		static ConstructorHelpers::FObjectFinder<UTexture2D> NoiseFinder(TEXT("/MeshBlend/Materials/TilingNoise05.TilingNoise05"));
		NoiseTexture = NoiseFinder.Object;
	}
}

void UMeshBlendSubSystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	ViewExtension = FSceneViewExtensions::NewExtension<FMeshBlendSceneViewExtension>();
	ViewExtension->NoiseTexture = NoiseTexture;
}

void UMeshBlendSubSystem::Deinitialize()
{
	ViewExtension.Reset();
	Super::Deinitialize();
}
