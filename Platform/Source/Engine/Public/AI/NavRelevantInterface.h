#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"

// What a component hands the navigation system: whether it has navigable geometry and the
// geometry itself. The navigation system asks both on UpdateComponentInNavOctree.
//
//     class UMyComponent : public UPrimitiveComponent, public INavRelevantInterface
//     {
//         bool IsNavigationRelevant() const override { return bHasMesh; }
//         bool DoCustomNavigableGeometryExport(FNavigableGeometryExport& Export) const override
//         { Export.ExportCustomMesh(...); return false; }
//     };

namespace EHasCustomNavigableGeometry
{
	enum Type : uint8
	{
		No,
		Yes,
		EvenIfNotCollidable,
		DontExport,
	};
}

// Receives a component's geometry in the component's space; the transform places it in the world.
class FNavigableGeometryExport
{
public:
	virtual ~FNavigableGeometryExport() = default;
	virtual void ExportCustomMesh(const FVector* InVertices, int32 NumVerts, const int32* InIndices, int32 NumIndices, const FTransform& LocalToWorld) = 0;
};

class INavRelevantInterface
{
public:
	virtual ~INavRelevantInterface() = default;

	virtual bool IsNavigationRelevant() const = 0;
	// Returns whether the collision geometry should be exported too; the stand-in exports none.
	virtual bool DoCustomNavigableGeometryExport(FNavigableGeometryExport& GeomExport) const
	{
		return true;
	}

	TEnumAsByte<EHasCustomNavigableGeometry::Type> bHasCustomNavigableGeometry = EHasCustomNavigableGeometry::No;

	void SetNavigationRelevancy(bool bRelevant) { bNavigationRelevant = bRelevant; }
	bool GetNavigationRelevancy() const { return bNavigationRelevant; }

private:
	bool bNavigationRelevant = false;
};
