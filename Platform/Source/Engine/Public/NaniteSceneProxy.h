#pragma once

#include "CoreMinimal.h"
#include "Engine/DisplacementFadeRange.h"
#include "Materials/DisplacementScaling.h"
#include "PrimitiveSceneProxy.h"

class UMaterialInterface;
class UStaticMeshComponent;

namespace Nanite
{
	struct FResources;

	// The materials a static-mesh component draws its Nanite mesh with, one per slot, as the
	// component resolved them (overrides first, else the mesh's, else the default surface material).
	struct FMaterialAudit
	{
		TArray<UMaterialInterface*> Materials;
	};

	// The render thread's side of a component drawing a mesh's Nanite resources: one material
	// section per slot, with the displacement each material asks for. Nothing is drawn as static
	// batches; the renderer reads the sections and the resources.
	//
	//     Proxy = new Nanite::FSceneProxy(Audit, *Component);   // game thread, from CreateSceneProxy
	//     Proxy->MaterialSections[0].DisplacementScaling.Magnitude
	//
	// A derived proxy may adjust the sections in its constructor; the renderer reads them
	// afterwards only.
	class FSceneProxy : public FPrimitiveSceneProxy
	{
	public:
		struct FMaterialSection
		{
			UMaterialInterface* Material = nullptr;
			int32 MaterialIndex = 0;
			FDisplacementScaling DisplacementScaling;
			// Zero: no fade.
			FDisplacementFadeRange DisplacementFadeRange;
			bool bHasDisplacement = false;
		};

		FSceneProxy(const FMaterialAudit& MaterialAudit, const UStaticMeshComponent& Component);

		SIZE_T GetTypeHash() const override;
		uint32 GetMemoryFootprint() const override
		{
			return uint32(sizeof(*this) + GetAllocatedSize() + MaterialSections.GetAllocatedSize());
		}
		// Nanite culls against its own depth: every Nanite primitive can be occluded.
		bool CanBeOccluded() const override
		{
			return true;
		}

		const FResources* GetResources() const
		{
			return Resources;
		}
		// Read on the render thread once the renderer registered the resources.
		uint32 GetRuntimeResourceID() const;

		TArray<FMaterialSection> MaterialSections;
		// The smallest screen size any section's displacement fades at; 0 without fade.
		float MinDisplacementFadeSize = 0.f;
		// Lowest and highest displacement any section can apply, in local units.
		FVector2f MinMaxMaterialDisplacement = FVector2f(0.f, 0.f);

	private:
		const FResources* Resources = nullptr;
	};
}
