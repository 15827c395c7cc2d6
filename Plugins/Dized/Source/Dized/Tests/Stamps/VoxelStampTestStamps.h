#pragma once

// Stamp kinds of the stamp-model tests: a volume shape stamp with its runtime (whose Initialize
// can be made to fail, and which reads its stamp through a typed pointer), a graph-like stamp with
// parameter overrides, an object whose constructor copies a stamp reference, and a fixture with a
// world, an actor to register stamps for and a volume layer.

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Layers/LayerTestUtilities.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "UObject/Object.h"
#include "VoxelStampTestStamps.generated.h"

USTRUCT()
struct FVoxelStampTestShapeStamp : public FVoxelVolumeStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	float Radius = 50.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bFailInitialize = false;
};

USTRUCT()
struct FVoxelStampTestShapeStampRuntime : public FVoxelVolumeStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	const FVoxelStampTestShapeStamp* ShapeStamp = nullptr;

	int32 GetDataOffset() const override
	{
		return int32(reinterpret_cast<const uint8*>(&ShapeStamp) - reinterpret_cast<const uint8*>(this));
	}
	bool Initialize(FVoxelDependencyCollector&) override
	{
		return !ShapeStamp->bFailInitialize;
	}
	FVoxelBox GetLocalBounds() const override
	{
		return FVoxelBox(FVector(-ShapeStamp->Radius), FVector(ShapeStamp->Radius));
	}
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelStampTestShapeStampRuntime)

USTRUCT()
struct FVoxelStampTestGraphStamp : public FVoxelHeightStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelParameterOverrides ParameterOverrides;
};

// Its constructor copies GVoxelStampTestSource, as a component's constructor copies its defaults.
UCLASS()
class UVoxelStampTestRefObject : public UObject
{
	GENERATED_BODY()

public:
	UVoxelStampTestRefObject();

	FVoxelStampRef CopiedInConstructor;
};

extern FVoxelStampRef* GVoxelStampTestSource;

class FVoxelStampRegistrationTest : public FLayerTest
{
protected:
	AActor* Owner = nullptr;
	UVoxelVolumeLayer* Layer = nullptr;

	void SetUp() override
	{
		FLayerTest::SetUp();
		Owner = World->SpawnActor<AActor>();
		Layer = New<UVoxelVolumeLayer>();
	}
};
