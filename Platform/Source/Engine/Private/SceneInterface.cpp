/*
 * Adds, moves and removes primitives, keeping membership in Primitive->Scene and transforms in
 * VelocityData. Membership changes at once in the caller, while VelocityData changes in render
 * commands, which run in the order they were queued.
 */
#include "SceneInterface.h"

#include "Components/SceneComponent.h"
#include "RenderingThread.h"

void FSceneInterface::AddPrimitive(UPrimitiveComponent* Primitive)
{
	if (!Primitive || Primitive->Scene)
	{
		return;
	}
	Primitive->Scene = this;
	// The id and matrix are captured by value, so the command does not read the component later.
	// The scene is captured by pointer and must outlive the command.
	ENQUEUE_RENDER_COMMAND(AddPrimitiveCommand)([this, Id = Primitive->ComponentId, LocalToWorld = Primitive->GetRenderMatrix()]
	{
		VelocityData.Add(Id, LocalToWorld);
	});
}

void FSceneInterface::RemovePrimitive(UPrimitiveComponent* Primitive)
{
	if (!Primitive || Primitive->Scene != this)
	{
		return;
	}
	Primitive->Scene = nullptr;
	ENQUEUE_RENDER_COMMAND(RemovePrimitiveCommand)([this, Id = Primitive->ComponentId]
	{
		VelocityData.Remove(Id);
	});
}

void FSceneInterface::UpdatePrimitiveTransform(UPrimitiveComponent* Primitive)
{
	if (!Primitive || Primitive->Scene != this)
	{
		return;
	}
	ENQUEUE_RENDER_COMMAND(UpdateTransformCommand)([this, Id = Primitive->ComponentId, LocalToWorld = Primitive->GetRenderMatrix()]
	{
		VelocityData.UpdateTransform(Id, LocalToWorld);
	});
}
