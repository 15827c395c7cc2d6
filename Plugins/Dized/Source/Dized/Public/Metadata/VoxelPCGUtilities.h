#pragma once

#include "CoreMinimal.h"
#include "PCGPoint.h"
#include "Metadata/PCGMetadata.h"

class UPCGPointData;

// Writers of procedural-content point attributes: one value per point, set at the points' entry
// keys in the data's own metadata (a parent's attribute of that name is overridden, one of another
// type replaced).
//
//     FVoxelPCGUtilities::WriteFloatAttribute(Data, Points.GetData(), Points.Num(), "Wetness", Values.GetData(), Values.Num(), 0.f, true);
//     FVoxelPCGUtilities::WriteAttribute<FVector>(*Data.MutableMetadata(), Data.GetPoints(), "Up", Ups.GetData(), Ups.Num(), FVector::ZeroVector, true);
//
// Nothing is written, silently, unless the point count, the number of values and the entries the
// metadata holds itself agree (and, for the data forms, the data's point count too) and the
// attribute can be made. Runs where the procedural element runs (the game thread); not
// synchronised.
namespace FVoxelPCGUtilities
{
	template <typename T>
	void WriteAttribute(
		UPCGMetadata& Metadata,
		const TConstArrayView<FPCGPoint> Points,
		const FName AttributeName,
		const T* Values,
		const int32 NumValues,
		const T& DefaultValue,
		const bool bAllowsInterpolation)
	{
		if (Metadata.GetLocalItemCount() != NumValues || Points.Num() != NumValues || (NumValues > 0 && !Values))
		{
			return;
		}
		TArray<PCGMetadataEntryKey> EntryKeys;
		EntryKeys.Reserve(Points.Num());
		for (const FPCGPoint& Point : Points)
		{
			EntryKeys.Add(Point.MetadataEntry);
		}
		FPCGMetadataAttribute<T>* Attribute = Metadata.FindOrCreateAttribute<T>(AttributeName, DefaultValue, bAllowsInterpolation, true, true);
		if (!Attribute)
		{
			return;
		}
		Attribute->SetValues(EntryKeys, TConstArrayView<T>(Values, NumValues));
	}

	DIZED_API void WriteFloatAttribute(UPCGPointData& PointData, const FPCGPoint* Points, int32 NumPoints, FName AttributeName, const float* Values, int32 NumValues, float DefaultValue, bool bAllowsInterpolation);
	DIZED_API void WriteVector4Attribute(UPCGPointData& PointData, const FPCGPoint* Points, int32 NumPoints, FName AttributeName, const FVector4* Values, int32 NumValues, const FVector4& DefaultValue, bool bAllowsInterpolation);
	DIZED_API void WriteVectorAttribute(UPCGPointData& PointData, const FPCGPoint* Points, int32 NumPoints, FName AttributeName, const FVector* Values, int32 NumValues, const FVector& DefaultValue, bool bAllowsInterpolation);
}
