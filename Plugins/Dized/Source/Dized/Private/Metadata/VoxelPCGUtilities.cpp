/*
 * Writes float, vector and four-component vector values as named attributes on PCG point data. The
 * three public overloads differ in value type alone and forward to one template, which checks the
 * arguments and passes the data's metadata on to WriteAttribute.
 */
#include "Metadata/VoxelPCGUtilities.h"
#include "PCGPointData.h"

namespace
{
	// Does nothing, without a message, when the data has no metadata, when NumPoints differs from
	// the number of points it holds, or when Points is null with a count above zero. Points must
	// therefore cover the whole point data: 10 entries for data holding 12 points write nothing,
	// while a null pointer with a count of 0 passes if the data is empty too.
	template <typename T>
	void WriteDataAttribute(
		UPCGPointData& PointData,
		const FPCGPoint* Points,
		const int32 NumPoints,
		const FName AttributeName,
		const T* Values,
		const int32 NumValues,
		const T& DefaultValue,
		const bool bAllowsInterpolation)
	{
		UPCGMetadata* Metadata = PointData.MutableMetadata();
		if (!Metadata || PointData.GetPoints().Num() != NumPoints || (NumPoints > 0 && !Points))
		{
			return;
		}
		FVoxelPCGUtilities::WriteAttribute<T>(*Metadata, TConstArrayView<FPCGPoint>(Points, NumPoints), AttributeName, Values, NumValues, DefaultValue, bAllowsInterpolation);
	}
}

void FVoxelPCGUtilities::WriteFloatAttribute(UPCGPointData& PointData, const FPCGPoint* Points, const int32 NumPoints, const FName AttributeName, const float* Values, const int32 NumValues, const float DefaultValue, const bool bAllowsInterpolation)
{
	WriteDataAttribute<float>(PointData, Points, NumPoints, AttributeName, Values, NumValues, DefaultValue, bAllowsInterpolation);
}

void FVoxelPCGUtilities::WriteVector4Attribute(UPCGPointData& PointData, const FPCGPoint* Points, const int32 NumPoints, const FName AttributeName, const FVector4* Values, const int32 NumValues, const FVector4& DefaultValue, const bool bAllowsInterpolation)
{
	WriteDataAttribute<FVector4>(PointData, Points, NumPoints, AttributeName, Values, NumValues, DefaultValue, bAllowsInterpolation);
}

void FVoxelPCGUtilities::WriteVectorAttribute(UPCGPointData& PointData, const FPCGPoint* Points, const int32 NumPoints, const FName AttributeName, const FVector* Values, const int32 NumValues, const FVector& DefaultValue, const bool bAllowsInterpolation)
{
	WriteDataAttribute<FVector>(PointData, Points, NumPoints, AttributeName, Values, NumValues, DefaultValue, bAllowsInterpolation);
}
