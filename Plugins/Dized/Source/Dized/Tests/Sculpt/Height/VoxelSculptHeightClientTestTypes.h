#pragma once

#include "CoreMinimal.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Serialization/VoxelBulkData.h"
#include "VoxelSculptHeightClientTestTypes.generated.h"

// A root that records the edits applied to it, in order: two roots are equal by hash exactly
// when the same edits were applied in the same order.
USTRUCT()
struct FVoxelSculptHeightTestRoot : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	TArray<int32> Edits;

	virtual void Serialize(FArchive& Ar) override
	{
		Ar << Edits;
	}
};

class FVoxelSculptHeightTestModifierRuntime : public FVoxelHeightModifierRuntime
{
public:
	int32 Id = 0;

	virtual FVoxelBox2D GetBounds() const override
	{
		return FVoxelBox2D();
	}
	virtual void Apply(const FVoxelHeightModifierContext&) const override
	{
	}
};

// An edit that the test client "applies" by appending its Id to the root's edits; Id 0 makes no
// runtime.
USTRUCT()
struct FVoxelSculptHeightTestModifier : public FVoxelHeightModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	int32 Id = 0;

	virtual TSharedPtr<FVoxelHeightModifierRuntime> MakeRuntime() const override
	{
		if (Id == 0)
		{
			return nullptr;
		}
		const TSharedRef<FVoxelSculptHeightTestModifierRuntime> Runtime = MakeShared<FVoxelSculptHeightTestModifierRuntime>();
		Runtime->Id = Id;
		return Runtime;
	}
};
