#pragma once

#include "CoreMinimal.h"
#include "NaniteShadingPipeline.h"
#include "SceneVelocityData.h"

class UPrimitiveComponent;
class UWorld;

// The renderer's side of a world: what views are rendered from. Made and read on any thread; it does not own its world.
class FSceneInterface
{
public:
	explicit FSceneInterface(UWorld* InWorld)
		: World(InWorld)
	{
	}
	virtual ~FSceneInterface() = default;

	UWorld* GetWorld() const
	{
		return World;
	}

	// A component's render state made in (or removed from) this scene, and a move of it. Game
	// thread; the scene's side is updated by render commands.
	void AddPrimitive(UPrimitiveComponent* Primitive);
	void RemovePrimitive(UPrimitiveComponent* Primitive);
	void UpdatePrimitiveTransform(UPrimitiveComponent* Primitive);

	// Render thread only.
	FSceneVelocityData& GetVelocityData()
	{
		return VelocityData;
	}
	FNaniteShadingPipelines& GetNaniteShadingPipelines(const ENaniteMeshPass::Type MeshPass)
	{
		return NaniteShadingPipelines[MeshPass];
	}
	const FNaniteShadingPipelines& GetNaniteShadingPipelines(const ENaniteMeshPass::Type MeshPass) const
	{
		return NaniteShadingPipelines[MeshPass];
	}

private:
	UWorld* World;
	FSceneVelocityData VelocityData;
	FNaniteShadingPipelines NaniteShadingPipelines[ENaniteMeshPass::Num];
};
