#pragma once

#include "CoreMinimal.h"
#include "GlobalShader.h"
#include "Math/IntRect.h"
#include "Math/Plane.h"
#include "SceneRenderTargetParameters.h"
#include "UniformBuffer.h"

class FSceneInterface;
class FSceneViewFamily;

// Views and view families as the renderer hands them to scene view extensions: plain records the
// caller fills in. A family is rendered from one scene; each view knows its family.
//
// 	FSceneViewFamily Family(&Scene);
// 	FSceneView View;
// 	View.Family = &Family;
// 	View.UnscaledViewRect = FIntRect(0, 0, 1920, 1080);
// 	Family.Views.Add(&View);
//
// Nothing here locks: a family is filled on the game thread, then read on the render thread.
struct FViewUniformShaderParameters
{
	FMatrix44f ViewToClip;
	FMatrix44f TranslatedWorldToClip;
	FVector3f WorldCameraOrigin = FVector3f(0.f, 0.f, 0.f);
	FVector4f ViewSizeAndInvSize = FVector4f(0.f, 0.f, 0.f, 0.f);
};

// The planes of a volume; a point inside is behind every plane.
struct FConvexVolume
{
	TArray<FPlane> Planes;
};

struct FViewMatrices
{
	FMatrix ViewMatrix = FMatrix::Identity;
	// View space to clip space.
	FMatrix ProjectionMatrix = FMatrix::Identity;
	// Added to world positions to make them translated-world positions (the view origin's negation).
	FVector PreViewTranslation = FVector::ZeroVector;

	const FMatrix& GetViewMatrix() const
	{
		return ViewMatrix;
	}
	const FMatrix& GetProjectionMatrix() const
	{
		return ProjectionMatrix;
	}
	const FVector& GetPreViewTranslation() const
	{
		return PreViewTranslation;
	}
};

// Where a player looks from, before a view is made of it.
struct FMinimalViewInfo
{
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	float FOV = 90.f;
};

struct FSceneViewProjectionData
{
	FVector ViewOrigin = FVector::ZeroVector;
	FMatrix ViewRotationMatrix = FMatrix::Identity;
	FMatrix ProjectionMatrix = FMatrix::Identity;
	FIntRect ViewRect;
};

class FSceneView
{
public:
	const FSceneViewFamily* Family = nullptr;
	FIntRect UnscaledViewRect;
	// The view's rectangle in output pixels before any aspect-ratio constraint and resolution scaling.
	FIntRect UnconstrainedViewRect;
	FViewMatrices ViewMatrices;
	FConvexVolume ViewFrustum;
	TUniformBufferRef<FViewUniformShaderParameters> ViewUniformBuffer;
	ERHIFeatureLevel::Type FeatureLevel = GMaxRHIFeatureLevel;
	// Set for the renderer's own views (not for views made only to be set up or captured).
	bool bIsViewInfo = false;

	ERHIFeatureLevel::Type GetFeatureLevel() const
	{
		return FeatureLevel;
	}
	// How a pass that writes every pixel of the view loads its target: nothing to keep.
	ERenderTargetLoadAction GetOverwriteLoadAction() const
	{
		return ERenderTargetLoadAction::ENoAction;
	}
};

class FSceneViewFamily
{
public:
	explicit FSceneViewFamily(const FSceneInterface* InScene = nullptr)
		: Scene(InScene)
	{
	}

	const FSceneInterface* Scene;
	TArray<const FSceneView*> Views;
	uint32 FrameNumber = 0;
	// An editor or debug view (wireframe, selection, collision views): primitives draw dynamically.
	bool bRichView = false;
	// Set by the renderer on the render thread for the frame it renders.
	TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTexturesUniformBuffer = nullptr;

	const FSceneInterface* GetScene() const
	{
		return Scene;
	}
};
