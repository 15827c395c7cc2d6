#pragma once

#include "CoreMinimal.h"
#include "Subsystems/EngineSubsystem.h"
#include "Templates/SharedPointer.h"
#include "UObject/ObjectPtr.h"
#include "MeshBlendSubSystem.generated.h"

class FMeshBlendSceneViewExtension;
class UTexture2D;

// Owns the blend pass's scene view extension from engine start to shut-down, and the tiling noise
// texture it samples ("/MeshBlend/Materials/TilingNoise05.TilingNoise05"; the pass binds black
// without it). Game thread.
UCLASS()
class MESHBLEND_API UMeshBlendSubSystem : public UEngineSubsystem
{
	GENERATED_BODY()

public:
	UMeshBlendSubSystem();

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	const TSharedPtr<FMeshBlendSceneViewExtension, ESPMode::ThreadSafe>& GetViewExtension() const { return ViewExtension; }
	UTexture2D* GetNoiseTexture() const { return NoiseTexture; }

private:
	UPROPERTY()
	TObjectPtr<UTexture2D> NoiseTexture;

	TSharedPtr<FMeshBlendSceneViewExtension, ESPMode::ThreadSafe> ViewExtension;
};
