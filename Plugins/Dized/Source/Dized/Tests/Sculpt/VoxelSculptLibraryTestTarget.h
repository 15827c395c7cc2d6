#pragma once

#include "CoreMinimal.h"
#include "Engine/LatentActionManager.h"
#include "UObject/Object.h"
#include "VoxelSculptLibraryTestTarget.generated.h"

// The object a latent sculpt node reports back to: it counts the outputs fired.
UCLASS()
class UVoxelSculptLibraryTestTarget : public UObject
{
	GENERATED_BODY()

public:
	int32 NumFired = 0;

	UFUNCTION()
	void OnLatentDone(int32 Linkage)
	{
		NumFired++;
	}

	FLatentActionInfo MakeInfo(const int32 UUID)
	{
		return FLatentActionInfo(0, UUID, TEXT("OnLatentDone"), this);
	}
};
