/*
 * Copies a sparse query's outputs before a stamp runs and compares them with the outputs
 * afterwards, logging writes that the query or the stamp's behavior flags do not allow. The
 * constructor must therefore run before the stamp and Check after it, on the same outputs.
 */
#include "Stamps/VoxelStampApplicationValidation.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Startup/VoxelCoreGlobals.h"

FVoxelStampApplicationValidation::FVoxelStampApplicationValidation(const FVoxelStampRuntime& InStampRuntime, const TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs)
	: StampRuntime(InStampRuntime)
{
	SurfaceTypesBefore = TArray<FVoxelSurfaceTypeBlend>(SurfaceTypes);
	if (MetadataOutputs && !EnumHasAnyFlags(StampRuntime.GetStamp().Behavior, EVoxelStampBehavior::AffectMetadata))
	{
		for (const auto& Element : *MetadataOutputs)
		{
			if (Element.Value)
			{
				// A deep copy is needed because the stamp writes into this very buffer.
				MetadataBefore.Add({Element.Key, FVoxelBuffer::MakeDeepCopy(*Element.Value)});
			}
		}
	}
}

void FVoxelStampApplicationValidation::Check(const TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const bool bQuerySurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs) const
{
	const FString Name = StampRuntime.GetStamp().GetStruct()->GetName();
	const bool bOverride = StampRuntime.IsOverride();
	bool bSurfaceTypesChanged = SurfaceTypesBefore.Num() != SurfaceTypes.Num();
	// A different count already is a change; skipping the loop then keeps Index inside both
	// arrays.
	for (int32 Index = 0; Index < SurfaceTypes.Num() && !bSurfaceTypesChanged; Index++)
	{
		bSurfaceTypesChanged = !(SurfaceTypesBefore[Index] == SurfaceTypes[Index]);
	}
	if (bSurfaceTypesChanged && !bQuerySurfaceTypes)
	{
		UE_LOG(LogVoxel, Warning, TEXT("%s wrote surface types the query did not ask for"), *Name);
	}
	else if (bSurfaceTypesChanged && !bOverride && !EnumHasAnyFlags(StampRuntime.GetStamp().Behavior, EVoxelStampBehavior::AffectSurfaceType))
	{
		UE_LOG(LogVoxel, Warning, TEXT("%s wrote surface types without AffectSurfaceType"), *Name);
	}
	// With AffectMetadata nothing was copied, so the loop below has nothing to compare.
	if (bOverride || !MetadataOutputs)
	{
		return;
	}
	for (const TPair<FVoxelMetadataRef, TSharedRef<FVoxelBuffer>>& Before : MetadataBefore)
	{
		FVoxelBuffer* const* After = MetadataOutputs->Find(Before.Key);
		if (After && *After && !Before.Value->Identical(**After))
		{
			// One changed output is enough: a check logs at most one metadata warning.
			UE_LOG(LogVoxel, Warning, TEXT("%s wrote metadata without AffectMetadata"), *Name);
			return;
		}
	}
}
