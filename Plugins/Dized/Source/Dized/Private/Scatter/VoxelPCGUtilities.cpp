/*
 * Writes one value per point into a named metadata attribute of a PCG point set. The three public
 * writers differ only in value type and forward to one template, which checks the counts, collects
 * the metadata entry of each point, finds or creates the attribute and sets the values. Values[i]
 * belongs to Points[i], so both arrays must be in the same order.
 */
#include "Scatter/VoxelPCGUtilities.h"
#include "PCGPointData.h"

namespace
{
	template <typename T>
	void WriteAttribute(
		UPCGPointData& PointData,
		const FPCGPoint* Points,
		const int32 NumPoints,
		const FName AttributeName,
		const T* Values,
		const int32 NumValues,
		const T& DefaultValue,
		const bool bAllowsInterpolation)
	{
		// Nothing is written unless the counts agree; a mismatch returns silently. With zero
		// points null pointers pass, and the attribute is still requested, just without values.
		if (PointData.GetPoints().Num() != NumPoints || NumPoints != NumValues || (NumPoints > 0 && (!Points || !Values)))
		{
			return;
		}
		// Keys are copied out before the metadata is touched, so the loop that sets the values no
		// longer reads Points.
		TArray<PCGMetadataEntryKey> EntryKeys;
		EntryKeys.Reserve(NumPoints);
		for (int32 Index = 0; Index < NumPoints; Index++)
		{
			EntryKeys.Add(Points[Index].MetadataEntry);
		}
		UPCGMetadata* Metadata = PointData.MutableMetadata();
		if (!Metadata)
		{
			return;
		}
		FPCGMetadataAttribute<T>* Attribute = Metadata->FindOrCreateAttribute<T>(AttributeName, DefaultValue, bAllowsInterpolation, true, true);
		if (!Attribute)
		{
			return;
		}
		for (int32 Index = 0; Index < NumPoints; Index++)
		{
			Attribute->SetValue(EntryKeys[Index], Values[Index]);
		}
	}
}

void FVoxelPCGUtilities::WriteFloatAttribute(UPCGPointData& PointData, const FPCGPoint* Points, const int32 NumPoints, const FName AttributeName, const float* Values, const int32 NumValues, const float DefaultValue, const bool bAllowsInterpolation)
{
	WriteAttribute<float>(PointData, Points, NumPoints, AttributeName, Values, NumValues, DefaultValue, bAllowsInterpolation);
}

void FVoxelPCGUtilities::WriteVector4Attribute(UPCGPointData& PointData, const FPCGPoint* Points, const int32 NumPoints, const FName AttributeName, const FVector4* Values, const int32 NumValues, const FVector4& DefaultValue, const bool bAllowsInterpolation)
{
	WriteAttribute<FVector4>(PointData, Points, NumPoints, AttributeName, Values, NumValues, DefaultValue, bAllowsInterpolation);
}

void FVoxelPCGUtilities::WriteVectorAttribute(UPCGPointData& PointData, const FPCGPoint* Points, const int32 NumPoints, const FName AttributeName, const FVector* Values, const int32 NumValues, const FVector& DefaultValue, const bool bAllowsInterpolation)
{
	WriteAttribute<FVector>(PointData, Points, NumPoints, AttributeName, Values, NumValues, DefaultValue, bAllowsInterpolation);
}
