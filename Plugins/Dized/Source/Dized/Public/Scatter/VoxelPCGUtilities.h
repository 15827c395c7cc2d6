#pragma once

#include "CoreMinimal.h"

struct FPCGPoint;
class UPCGPointData;

// Writers of procedural-content point attributes: one value per point, set at the points' entry
// keys in the data's own metadata (a parent's attribute of that name is overridden, one of another
// type replaced).
//
//     FVoxelPCGUtilities::WriteFloatAttribute(Data, Points.GetData(), Points.Num(), "Wetness", Values.GetData(), Values.Num(), 0.f, true);
//
// Nothing is written, silently, unless the data's point count, NumPoints and NumValues agree and
// the data has metadata. Runs where the procedural element runs; not synchronised.
struct FVoxelPCGUtilities
{
	static void WriteFloatAttribute(UPCGPointData& PointData, const FPCGPoint* Points, int32 NumPoints, FName AttributeName, const float* Values, int32 NumValues, float DefaultValue, bool bAllowsInterpolation);
	static void WriteVector4Attribute(UPCGPointData& PointData, const FPCGPoint* Points, int32 NumPoints, FName AttributeName, const FVector4* Values, int32 NumValues, const FVector4& DefaultValue, bool bAllowsInterpolation);
	static void WriteVectorAttribute(UPCGPointData& PointData, const FPCGPoint* Points, int32 NumPoints, FName AttributeName, const FVector* Values, int32 NumValues, const FVector& DefaultValue, bool bAllowsInterpolation);
};
