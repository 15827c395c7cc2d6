/*
 * Defines the debug and feature switches of voxel rendering as global atomics and ties each to a
 * console variable. When a console change really alters a value, the variable's callback marks the
 * mesh and Nanite chunk components dirty, so their proxies are rebuilt with the new setting.
 */
#include "Render/VoxelRenderConsoleVariables.h"

#include "HAL/IConsoleManager.h"
#include "Render/VoxelMeshComponent.h"
#include "Render/VoxelNaniteComponent.h"
#include "UObject/UObjectHash.h"

// Atomic, so another thread can read a switch while the console writes it. Each starting value
// must equal its GLast copy below: a switch that began as true with a copy of false would redraw
// nothing when first turned off.
std::atomic<bool> GVoxelRenderShowMeshSections = false;
std::atomic<bool> GVoxelRenderAllowOcclusion = false;
std::atomic<bool> GVoxelRenderDisableRaytracing = false;
std::atomic<bool> GVoxelRenderShowRaytracedMeshes = false;
std::atomic<bool> GVoxelRenderShowDistanceFieldMeshes = false;

namespace
{
	// The value each variable had at its last change: a change to the same value redraws nothing.
	bool GLastShowMeshSections = false;
	bool GLastAllowOcclusion = false;
	bool GLastDisableRaytracing = false;
	bool GLastShowRaytracedMeshes = false;
	bool GLastShowDistanceFieldMeshes = false;

	// The chunk components rebuild their scene proxies on the next frame, so the change shows at once.
	FConsoleVariableDelegate MakeRedrawOnChange(const std::atomic<bool>& Value, bool& LastValue)
	{
		// Capturing by reference is sound because both variables are globals that outlive the
		// delegate. Each switch needs its own copy. Setting false to true stores true and redraws;
		// setting true again returns early.
		return FConsoleVariableDelegate::CreateLambda([&Value, &LastValue](IConsoleVariable*)
		{
			const bool NewValue = Value.load();
			if (NewValue == LastValue)
			{
				return;
			}
			LastValue = NewValue;
			for (const UClass* Class : {UVoxelMeshComponent::StaticClass(), UVoxelNaniteComponent::StaticClass()})
			{
				ForEachObjectOfClass(Class, [](UObject* Object)
				{
					CastChecked<UPrimitiveComponent>(Object)->MarkRenderStateDirty();
				});
			}
		});
	}

	FAutoConsoleVariableRef CVarShowMeshSections(TEXT("voxel.render.ShowMeshSections"), GVoxelRenderShowMeshSections,
		TEXT("If true, will assign a unique color to each mesh section"), MakeRedrawOnChange(GVoxelRenderShowMeshSections, GLastShowMeshSections));
	FAutoConsoleVariableRef CVarAllowOcclusion(TEXT("voxel.render.AllowOcclusion"), GVoxelRenderAllowOcclusion,
		TEXT("Occlusion is disabled by default to avoid gaps when turning the camera or doing large edits"), MakeRedrawOnChange(GVoxelRenderAllowOcclusion, GLastAllowOcclusion));
	FAutoConsoleVariableRef CVarDisableRaytracing(TEXT("voxel.render.DisableRaytracing"), GVoxelRenderDisableRaytracing,
		TEXT("Force disable raytracing voxel meshes"), MakeRedrawOnChange(GVoxelRenderDisableRaytracing, GLastDisableRaytracing));
	FAutoConsoleVariableRef CVarShowRaytracedMeshes(TEXT("voxel.render.ShowRaytracedMeshes"), GVoxelRenderShowRaytracedMeshes,
		TEXT("Draw raytraced meshes"), MakeRedrawOnChange(GVoxelRenderShowRaytracedMeshes, GLastShowRaytracedMeshes));
	FAutoConsoleVariableRef CVarShowDistanceFieldMeshes(TEXT("voxel.render.ShowDistanceFieldMeshes"), GVoxelRenderShowDistanceFieldMeshes,
		TEXT("Draw distance field meshes"), MakeRedrawOnChange(GVoxelRenderShowDistanceFieldMeshes, GLastShowDistanceFieldMeshes));
}
