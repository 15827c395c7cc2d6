#pragma once

#include "CoreMinimal.h"
#include "SceneInterface.h"
#include "SceneViewExtension.h"
#include "UObject/WeakObjectPtr.h"

class UWorld;

// A scene view extension for one world: it is active only for view families rendered from a scene
// of that world, and never once the world is gone.
//
// 	class FMyExtension : public FWorldSceneViewExtension
// 	{
// 	public:
// 		FMyExtension(const FAutoRegister& AutoRegister, UWorld* World) : FWorldSceneViewExtension(AutoRegister, World) {}
// 	};
// 	FSceneViewExtensions::NewExtension<FMyExtension>(World);
//
// The world is held weakly; the activity test runs on the game thread.
class FWorldSceneViewExtension : public FSceneViewExtensionBase
{
public:
	FWorldSceneViewExtension(const FAutoRegister& AutoRegister, UWorld* InWorld)
		: FSceneViewExtensionBase(AutoRegister)
		, World(InWorld)
	{
	}

	bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const override
	{
		return Context.Scene && World.IsValid() && Context.Scene->GetWorld() == World.Get();
	}

private:
	TWeakObjectPtr<UWorld> World;
};
