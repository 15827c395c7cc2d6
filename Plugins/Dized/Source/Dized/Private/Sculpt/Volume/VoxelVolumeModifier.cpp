/*
 * Turns a sphere edit into a change of the distance grid, and sets up what the volume modifiers
 * share. MakeRuntime checks the values and copies them into a runtime object, whose GetBounds
 * gives the world box of the edit and whose Apply merges the shape into the grid. Apply relies on
 * FVoxelVolumeModifierContext for the writable box and the index-to-world matrix.
 */
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/Volume/VoxelVolumeModifierLoop.h"
#include "Math/TranslationMatrix.h"
#include "Utilities/VoxelObjectUtilities.h"

UScriptStruct* FVoxelVolumeModifier::FindStructByName(const FName Name)
{
	static const TMap<FName, UScriptStruct*> Structs = []
	{
		TMap<FName, UScriptStruct*> Result;
		for (UScriptStruct* Struct : FVoxelUtilities::GetDerivedStructs(FVoxelVolumeModifier::StaticStruct(), false))
		{
			// The first of two structures sharing a name wins, on every peer alike.
			if (!Result.Contains(Struct->GetFName()))
			{
				Result.Add(Struct->GetFName(), Struct);
			}
		}
		return Result;
	}();
	UScriptStruct* const* Struct = Structs.Find(Name);
	return Struct ? *Struct : nullptr;
}

// The translation stands on the left, so it acts first: index 0 of a grid with ChunkMin.X = 2 is
// voxel 16, and VoxelToWorld applies after that. Bounds leaves out eight voxels on each side,
// which the voxel loop does not visit.
FVoxelVolumeModifierContext::FVoxelVolumeModifierContext(FVoxelVolumeSculptGrid& InGrid, const FMatrix& VoxelToWorld)
	: Size(InGrid.Size)
	, Scale(float(FVoxelVolumeSculptContextUtilities::GetScale(VoxelToWorld)))
	, IndexToWorld(FTranslationMatrix(FVector(InGrid.ChunkMin) * 8.) * VoxelToWorld)
	, Bounds(FIntVector(8), InGrid.Size - FIntVector(8))
	, Grid(InGrid)
{
}

TSharedPtr<FVoxelVolumeModifierRuntime> FVoxelSphereVolumeModifier::MakeRuntime() const
{
	// Modifiers arrive from peers too: a non-finite value would spread NaN through the data.
	if (Center.ContainsNaN() || !FMath::IsFinite(Radius) || !FMath::IsFinite(Smoothness))
	{
		return nullptr;
	}
	const TSharedRef<FVoxelSphereVolumeModifierRuntime> Runtime = MakeShared<FVoxelSphereVolumeModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	Runtime->Smoothness = Smoothness;
	Runtime->Mode = Mode;
	return Runtime;
}

FVoxelBox FVoxelSphereVolumeModifierRuntime::GetBounds() const
{
	// Leaves room for the blend width that Apply uses: Radius 100 with Smoothness 0.2 reaches 120
	// from Center.
	const double Extent = double(Radius) + double(Radius * Smoothness);
	FVector Min = Center - Extent;
	FVector Max = Center + Extent;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		if (Min[Axis] > Max[Axis])
		{
			const double Mid = (Min[Axis] + Max[Axis]) / 2.;
			Min[Axis] = Mid;
			Max[Axis] = Mid;
		}
	}
	return FVoxelBox(Min, Max);
}

void FVoxelSphereVolumeModifierRuntime::Apply(const FVoxelVolumeModifierContext& Context) const
{
	Context.Grid.bDistancesModified = 1;

	const float K = Radius * Smoothness;
	const double R = double(Radius);
	FVoxelVolumeModifierLoop::ForEachVoxel(Context, [&](const int32, const FVector& Position, float& Value)
	{
		// Signed distance in world units: negative inside the sphere, zero on its surface.
		const float Shape = float((Position - Center).Size() - R);
		Value = FVoxelVolumeModifierUtilities::SmoothMerge(Value, Shape, K, Mode);
	});
}
