#pragma once

#include "CoreMinimal.h"
#include "PrimitiveComponentId.h"

#include <unordered_map>

// Where a primitive is drawn this frame and where it was drawn the frame before: the motion the
// velocity pass draws for it is the difference.
struct FComponentVelocityData
{
	FMatrix LocalToWorld = FMatrix::Identity;
	FMatrix PreviousLocalToWorld = FMatrix::Identity;
};

// The scene's velocity entry of each primitive it holds. Render thread only.
class FSceneVelocityData
{
public:
	// A primitive added to the scene starts at rest.
	void Add(FPrimitiveComponentId Id, const FMatrix& LocalToWorld)
	{
		Entries[Id.PrimIDValue] = FComponentVelocityData{LocalToWorld, LocalToWorld};
	}
	void Remove(FPrimitiveComponentId Id)
	{
		Entries.erase(Id.PrimIDValue);
	}
	// A new transform: the one it replaces becomes the previous one.
	void UpdateTransform(FPrimitiveComponentId Id, const FMatrix& LocalToWorld)
	{
		if (FComponentVelocityData* Entry = Find(Id))
		{
			Entry->PreviousLocalToWorld = Entry->LocalToWorld;
			Entry->LocalToWorld = LocalToWorld;
		}
	}
	// Null for a primitive the scene does not hold.
	FComponentVelocityData* Find(FPrimitiveComponentId Id)
	{
		const auto It = Entries.find(Id.PrimIDValue);
		return It != Entries.end() ? &It->second : nullptr;
	}

private:
	std::unordered_map<uint32, FComponentVelocityData> Entries;
};
