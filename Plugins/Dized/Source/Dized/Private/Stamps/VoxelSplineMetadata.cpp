/*
 * Keeps per-point values for spline parameters, as one array per parameter GUID indexed by spline
 * point. The point edits apply the same change to each array, so that an index keeps meaning the
 * same point throughout. Fixup then brings the array lengths and value types in line with the
 * spline.
 */
#include "Stamps/VoxelSplineMetadata.h"

namespace
{
	// A point the engine creates starts at its type's zero, not at the parameter's default.
	FVoxelInstancedStruct MakeZeroValue(const FVoxelSplineMetadataValues& Values)
	{
		return FVoxelInstancedStruct::Make(FVoxelPinValue(Values.Parameter.Type));
	}
}

void UVoxelSplineMetadata::InsertPoint(const int32 Index, float, bool)
{
	for (auto& It : GuidToValues)
	{
		TArray<FVoxelInstancedStruct>& Values = It.Value.Values;
		// With three values, index 3 appends, index 1 shifts the last two up, and index 5 changes
		// nothing.
		if (Index == Values.Num())
		{
			Values.Add(MakeZeroValue(It.Value));
		}
		else if (Values.IsValidIndex(Index))
		{
			Values.Insert(MakeZeroValue(It.Value), Index);
		}
	}
}

void UVoxelSplineMetadata::UpdatePoint(int32, float, bool)
{
}

void UVoxelSplineMetadata::AddPoint(float)
{
	for (auto& It : GuidToValues)
	{
		It.Value.Values.Add(MakeZeroValue(It.Value));
	}
}

void UVoxelSplineMetadata::RemovePoint(const int32 Index)
{
	for (auto& It : GuidToValues)
	{
		if (It.Value.Values.IsValidIndex(Index))
		{
			It.Value.Values.RemoveAt(Index);
		}
	}
}

void UVoxelSplineMetadata::DuplicatePoint(const int32 Index)
{
	for (auto& It : GuidToValues)
	{
		TArray<FVoxelInstancedStruct>& Values = It.Value.Values;
		if (Values.IsValidIndex(Index))
		{
			// Copied first because Insert may reallocate the array and invalidate a reference into
			// it.
			const FVoxelInstancedStruct Copy = Values[Index];
			Values.Insert(Copy, Index);
		}
	}
}

void UVoxelSplineMetadata::CopyPoint(const USplineMetadata* FromSplineMetadata, const int32 FromIndex, const int32 ToIndex)
{
	const UVoxelSplineMetadata* From = Cast<UVoxelSplineMetadata>(FromSplineMetadata);
	if (!From)
	{
		return;
	}
	for (auto& It : GuidToValues)
	{
		// Only parameters present on both sides are copied; the others keep their value at
		// ToIndex.
		const FVoxelSplineMetadataValues* FromValues = From->GuidToValues.Find(It.Key);
		if (FromValues && FromValues->Values.IsValidIndex(FromIndex) && It.Value.Values.IsValidIndex(ToIndex))
		{
			It.Value.Values[ToIndex] = FromValues->Values[FromIndex];
		}
	}
}

void UVoxelSplineMetadata::Reset(const int32 NumPoints)
{
	for (auto& It : GuidToValues)
	{
		// Leaves the arrays empty with room for NumPoints, not filled.
		It.Value.Values.Reset(NumPoints);
	}
}

void UVoxelSplineMetadata::Fixup(const int32 NumPoints, USplineComponent*)
{
	for (auto& It : GuidToValues)
	{
		FVoxelSplineMetadataValues& Entry = It.Value;
		// The default is fixed first because empty entries copy it below.
		Entry.DefaultValue.Fixup(Entry.Parameter.Type);
		// Growing from 2 to 4 points adds two empty entries, which receive the default.
		Entry.Values.SetNum(FMath::Max(NumPoints, 0));
		for (FVoxelInstancedStruct& Value : Entry.Values)
		{
			if (!Value.IsA<FVoxelPinValue>())
			{
				Value = FVoxelInstancedStruct::Make(Entry.DefaultValue);
			}
			Value.Get<FVoxelPinValue>().Fixup(Entry.Parameter.Type);
		}
	}
}
