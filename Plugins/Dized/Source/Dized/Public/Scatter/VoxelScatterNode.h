#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Nodes/VoxelNode.h"
#include "Objects/VoxelObjectPtr.h"
#include "VoxelScatterNode.generated.h"

class FVoxelScatterNodeRuntime;

// Scatter graphs end in scatter nodes. A scatter node is a sink: it computes nothing when a query
// reaches it; instead it hands out a node runtime that lives across world states and does the
// node's work around the scatter invokers:
//
//     const FVoxelNode_ScatterBase& Node = Evaluator.GetNode<FVoxelNode_ScatterBase>();
//     if (const TSharedPtr<FVoxelScatterNodeRuntime> Runtime = Node.MakeRuntime())
//     {
//         Runtime->Initialize(Subsystem, Key, Evaluator);   // game thread, once
//     }
//
// Nodes are immutable once compiled and shared by every runtime made from them.

// One scatter node of one scatter actor. Equal when the actors have the same object index and
// serial number (the class is not compared) and the node GUIDs are equal.
struct FVoxelScatterNodeKey
{
	FVoxelObjectPtr Actor;
	FGuid NodeGuid;

	[[nodiscard]] bool operator==(const FVoxelScatterNodeKey& Other) const
	{
		return Actor == Other.Actor && NodeGuid == Other.NodeGuid;
	}
	friend uint32 GetTypeHash(const FVoxelScatterNodeKey& Key)
	{
		return HashCombine(GetTypeHash(Key.Actor), GetTypeHash(Key.NodeGuid));
	}
};

USTRUCT()
struct DIZED_API FVoxelNode_ScatterBase : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	// Read once by the runtime.
	FVoxelInputPinRef NamePin = DeclareInputPin(NamePin, FVoxelPinType::Make<FName>(), TEXT("Name"));
	// Metres: the runtime works in chunks of ChunkSize * 100 world units.
	FVoxelInputPinRef ChunkSizePin = DeclareInputPin(ChunkSizePin, FVoxelPinType::Make<float>(), TEXT("ChunkSize"));

	// The compiler keeps sinks and what they read.
	virtual bool IsQueryable() const override
	{
		return true;
	}
	// A new runtime of the concrete node's own class; none from the base.
	[[nodiscard]] virtual TSharedPtr<FVoxelScatterNodeRuntime> MakeRuntime() const;
};

// The five input pins of one layer; pin names carry the FName number LayerIndex + 1, so that
// layer 0 shows Points_0 ... NumChunks_0.
struct FVoxelScatterMeshLayerPins
{
	// FVoxelPointSet: the points to instance in the layer's chunks.
	FVoxelInputPinRef PointsPin;
	// A class derived from UInstancedStaticMeshComponent; declared and bound, not read (the
	// class comes from ComponentTypeAttributeOverride).
	FVoxelInputPinRef ComponentClassPin;
	// FVoxelMeshComponentSettings applied to the layer's components.
	FVoxelInputPinRef RenderSettingsPin;
	// FBodyInstance copied into the layer's components.
	FVoxelInputPinRef CollisionProfilePin;
	// int32: how many chunks the layer reaches beyond the previous layer.
	FVoxelInputPinRef NumChunksPin;
};

// Turns point sets into instances of static meshes, layer by layer (see FVoxelScatterMeshNodeRuntime).
USTRUCT()
struct DIZED_API FVoxelNode_ScatterMesh : public FVoxelNode_ScatterBase
{
	GENERATED_VOXEL_NODE_BODY()

	// Saved counts above this are clamped, with a message: a damaged asset must not ask for
	// billions of pins.
	static constexpr int32 MaxLayers = 64;

	// A class attribute choosing each point's component class.
	UPROPERTY(EditAnywhere, Category = "Config")
	FName ComponentTypeAttributeOverride;

	// Component property name -> point attribute holding its value.
	UPROPERTY(EditAnywhere, Category = "Config")
	TMap<FName, FName> SpawnedComponentPropertyOverrides;

	// A name attribute choosing each point's collision profile.
	UPROPERTY(EditAnywhere, Category = "Config")
	FName CollisionProfileAttributeOverride;

	// Float attributes written, in order, as each instance's custom data floats.
	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<FName> PerInstanceDataAttributes;

	UPROPERTY()
	int32 NumLayerPins = 1;

	// One per layer, rebuilt from NumLayerPins.
	TArray<FVoxelScatterMeshLayerPins> LayerPins;

	FVoxelNode_ScatterMesh();

	// Rebuilds LayerPins and their pins for NumLayerPins (none when <= 0, at most MaxLayers).
	// Editors call it after changing NumLayerPins; loading calls it too.
	void FixupLayerPins();

	virtual void PostSerialize() override;
	// Binds the layer pins, layer by layer, in pin order.
	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	// A new, empty FVoxelScatterMeshNodeRuntime.
	[[nodiscard]] virtual TSharedPtr<FVoxelScatterNodeRuntime> MakeRuntime() const override;
};
