/*
 * Keeps the input pins of a mesh scatter node in step with its layer count. The constructor and
 * PostSerialize both rebuild the pins from NumLayerPins, one group of five per layer, and
 * Initialize then binds the pin references held in LayerPins. LayerPins must therefore match the
 * pins that exist on the node before Initialize runs.
 */
#include "Scatter/VoxelScatterNode.h"
#include "Scatter/VoxelScatterNodeRuntime.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "PhysicsEngine/BodyInstance.h"
#include "Scatter/VoxelPointSet.h"
#include "World/VoxelMeshComponentSettings.h"

// The base node has nothing to run: the scatter subsystem skips a node whose MakeRuntime returns
// null.
TSharedPtr<FVoxelScatterNodeRuntime> FVoxelNode_ScatterBase::MakeRuntime() const
{
	return nullptr;
}

FVoxelNode_ScatterMesh::FVoxelNode_ScatterMesh()
{
	FixupLayerPins();
}

void FVoxelNode_ScatterMesh::FixupLayerPins()
{
	for (const FVoxelScatterMeshLayerPins& Layer : LayerPins)
	{
		// The old pins go first because the rebuilt layers reuse the same names, so a second call
		// would otherwise create Points number 1 twice.
		RemovePin(Layer.PointsPin.Name);
		RemovePin(Layer.ComponentClassPin.Name);
		RemovePin(Layer.RenderSettingsPin.Name);
		RemovePin(Layer.CollisionProfilePin.Name);
		RemovePin(Layer.NumChunksPin.Name);
	}
	LayerPins.Reset();

	if (NumLayerPins > MaxLayers)
	{
		FVoxelMessage::Report(
			EVoxelMessageSeverity::Warning,
			TEXT("{0}: {1} layers asked for: only the first {2} have pins"),
			FVoxelMessageToken_NodeRef::Make(GetNodeRef()),
			FString::FromInt(NumLayerPins),
			FString::FromInt(MaxLayers));
	}
	// A negative count gives no layers, and a count past MaxLayers is cut to it after the warning.
	const int32 NumLayers = FMath::Clamp(NumLayerPins, 0, MaxLayers);
	LayerPins.Reserve(NumLayers);
	for (int32 Index = 0; Index < NumLayers; Index++)
	{
		// FName numbers are shown one lower: number 1 reads Points_0.
		const int32 Number = Index + 1;
		SetPinDisplayGroup(FString::Printf(TEXT("Layer %d"), Index));
		FVoxelScatterMeshLayerPins& Layer = LayerPins.AddDefaulted_GetRef();
		Layer.PointsPin = CreateInputPin(FVoxelPinType::Make<FVoxelPointSet>(), FName(TEXT("Points"), Number));
		Layer.ComponentClassPin = CreateInputPin(FVoxelPinType::MakeClass(UInstancedStaticMeshComponent::StaticClass()), FName(TEXT("ComponentClass"), Number));
		Layer.RenderSettingsPin = CreateInputPin(FVoxelPinType::Make<FVoxelMeshComponentSettings>(), FName(TEXT("RenderSettings"), Number));
		Layer.CollisionProfilePin = CreateInputPin(FVoxelPinType::Make<FBodyInstance>(), FName(TEXT("CollisionProfile"), Number));
		Layer.NumChunksPin = CreateInputPin(FVoxelPinType::Make<int32>(), FName(TEXT("NumChunks"), Number));
	}
	// Clears the group so that a pin created later does not land in the last layer's group.
	SetPinDisplayGroup({});
}

void FVoxelNode_ScatterMesh::PostSerialize()
{
	FVoxelNode::PostSerialize();
	// The constructor built pins for the default count; loading may have changed NumLayerPins, so
	// they are built again.
	FixupLayerPins();
}

void FVoxelNode_ScatterMesh::Initialize(FVoxelPinRefInitializer& Initializer)
{
	for (FVoxelScatterMeshLayerPins& Layer : LayerPins)
	{
		Initializer.InitializeInputPinRef(Layer.PointsPin);
		Initializer.InitializeInputPinRef(Layer.ComponentClassPin);
		Initializer.InitializeInputPinRef(Layer.RenderSettingsPin);
		Initializer.InitializeInputPinRef(Layer.CollisionProfilePin);
		Initializer.InitializeInputPinRef(Layer.NumChunksPin);
	}
}
