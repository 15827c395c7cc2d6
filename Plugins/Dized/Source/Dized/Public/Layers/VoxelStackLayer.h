#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "VoxelStackLayer.generated.h"

// A layer of a stack, in two forms. The editable handles hold object references and are what
// properties, Blueprints and pin defaults store; the weak handles hold weak pointers and the
// layer's kind, and are the keys of the layers snapshot and what queries carry.
//
//     const FVoxelWeakStackLayer Key(FVoxelStackLayer{Stack, nullptr});   // the stack's top layer
//     if (Key.Layer.IsNull()) {...}   // null stack, or a layer the stack does not list
//
// Building a weak handle checks that the layer belongs to the stack: a handle without layer means
// the stack's last volume layer, else its last height layer; a layer the stack does not list gives
// the stack and a null layer, which no snapshot contains. Game thread (it reads the stack).
USTRUCT(BlueprintType)
struct FVoxelStackLayer
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TObjectPtr<UVoxelLayerStack> Stack;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TObjectPtr<UVoxelLayer> Layer;

	// The default stack and the default volume layer.
	FVoxelStackLayer();
	FVoxelStackLayer(UVoxelLayerStack* InStack, UVoxelLayer* InLayer)
		: Stack(InStack)
		, Layer(InLayer)
	{
	}

	EVoxelLayerType GetType() const;
	// True when the handle names a layer of its stack (a null layer: the stack's last volume
	// layer, else its last height layer). Game thread.
	bool IsValid() const;
	bool HasValidLayer() const;
};

USTRUCT(BlueprintType)
struct FVoxelStackHeightLayer
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TObjectPtr<UVoxelLayerStack> Stack;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TObjectPtr<UVoxelHeightLayer> Layer;

	// The default stack and the default height layer.
	FVoxelStackHeightLayer();
	FVoxelStackHeightLayer(UVoxelLayerStack* InStack, UVoxelHeightLayer* InLayer)
		: Stack(InStack)
		, Layer(InLayer)
	{
	}

	EVoxelLayerType GetType() const;
};

USTRUCT(BlueprintType)
struct FVoxelStackVolumeLayer
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TObjectPtr<UVoxelLayerStack> Stack;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	TObjectPtr<UVoxelVolumeLayer> Layer;

	// The default stack and the default volume layer.
	FVoxelStackVolumeLayer();
	FVoxelStackVolumeLayer(UVoxelLayerStack* InStack, UVoxelVolumeLayer* InLayer)
		: Stack(InStack)
		, Layer(InLayer)
	{
	}

	EVoxelLayerType GetType() const;
};

// Plain copyable; all zero by default. Snapshot maps compare and hash the stack's and the layer's
// {ObjectIndex, SerialNumber} only: Type and the class pointers take no part.
USTRUCT()
struct FVoxelWeakStackLayer
{
	GENERATED_BODY()

	EVoxelLayerType Type = EVoxelLayerType::Height;
	FVoxelObjectPtr Stack;
	FVoxelObjectPtr Layer;

	FVoxelWeakStackLayer() = default;
	FVoxelWeakStackLayer(EVoxelLayerType InType, const FVoxelObjectPtr& InStack, const FVoxelObjectPtr& InLayer)
		: Type(InType)
		, Stack(InStack)
		, Layer(InLayer)
	{
	}
	// The membership rule above.
	explicit FVoxelWeakStackLayer(const FVoxelStackLayer& StackLayer);
	explicit FVoxelWeakStackLayer(const FVoxelStackHeightLayer& StackLayer);
	explicit FVoxelWeakStackLayer(const FVoxelStackVolumeLayer& StackLayer);

	static FVoxelWeakStackLayer Make(const UVoxelLayerStack* Stack, const UVoxelLayer* Layer);

	// The layer a world's render, collision and navigation chunks show: the stack's last volume
	// layer, else its last height layer, a null last entry passing to the next kind. Empty (no
	// stack either) when Stack does not resolve or neither kind ends in a layer. Game thread.
	static FVoxelWeakStackLayer GetTopLayer(const FVoxelObjectPtr& Stack);

	bool operator==(const FVoxelWeakStackLayer& Other) const
	{
		return Stack == Other.Stack && Layer == Other.Layer;
	}
	friend uint32 GetTypeHash(const FVoxelWeakStackLayer& Key)
	{
		return uint32(Key.Stack.ObjectIndex ^ Key.Layer.ObjectIndex);
	}
};

// Distinct pin types only; same layout.
USTRUCT()
struct FVoxelWeakStackHeightLayer : public FVoxelWeakStackLayer
{
	GENERATED_BODY()

	using FVoxelWeakStackLayer::FVoxelWeakStackLayer;
	FVoxelWeakStackHeightLayer() = default;
	explicit FVoxelWeakStackHeightLayer(const FVoxelWeakStackLayer& Base)
		: FVoxelWeakStackLayer(Base)
	{
	}
};

USTRUCT()
struct FVoxelWeakStackVolumeLayer : public FVoxelWeakStackLayer
{
	GENERATED_BODY()

	using FVoxelWeakStackLayer::FVoxelWeakStackLayer;
	FVoxelWeakStackVolumeLayer() = default;
	explicit FVoxelWeakStackVolumeLayer(const FVoxelWeakStackLayer& Base)
		: FVoxelWeakStackLayer(Base)
	{
	}
};
