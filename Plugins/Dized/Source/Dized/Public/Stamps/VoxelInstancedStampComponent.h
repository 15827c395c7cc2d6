#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Stamps/VoxelStamp.h"
#include "VoxelInstancedStampComponent.generated.h"

// A stamp held by value, of any stamp structure; copies are deep.
//
//     FVoxelStampRef Ref = FVoxelStampRef::Make(HeightStamp);
//     const FVoxelStampRef Copy = Ref.MakeCopy();   // empty holder when Ref holds no stamp
USTRUCT()
struct FVoxelStampRef
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInstancedStruct Stamp;

	template <typename T>
		requires std::is_base_of_v<FVoxelStamp, T>
	static FVoxelStampRef Make(const T& Value)
	{
		FVoxelStampRef Ref;
		Ref.Stamp = FVoxelInstancedStruct::Make(Value);
		return Ref;
	}

	const FVoxelStamp* Get() const
	{
		return Stamp.GetPtr<FVoxelStamp>();
	}
	FVoxelStampRef MakeCopy() const
	{
		return *this;
	}
};

USTRUCT()
struct FVoxelInstancedStampRef : public FVoxelStampRef
{
	GENERATED_BODY()
};

// A component placing many stamps. Only what the actor's instance data needs exists so far: the
// stamps; their registration with the world's stamp manager is still to come.
UCLASS()
class UVoxelInstancedStampComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<FVoxelInstancedStampRef> Stamps;
};
