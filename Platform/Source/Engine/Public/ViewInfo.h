#pragma once

#include "CoreMinimal.h"
#include "GlobalDistanceFieldParameters.h"
#include "SceneView.h"

// What the renderer knows of the global distance field of a view.
struct FGlobalDistanceFieldInfo
{
	FGlobalDistanceFieldParameterData ParameterData;
};

// A view the renderer itself renders: a scene view with the renderer's per-view data. Callbacks
// that receive an FSceneView may cast it to this when its bIsViewInfo is set:
//
// 	if (View.bIsViewInfo) { const FGlobalDistanceFieldParameterData& Data = static_cast<const FViewInfo&>(View).GlobalDistanceFieldInfo.ParameterData; }
//
// Filled before the family renders; read on the render thread.
class FViewInfo : public FSceneView
{
public:
	FViewInfo()
	{
		bIsViewInfo = true;
	}

	FGlobalDistanceFieldInfo GlobalDistanceFieldInfo;
};
