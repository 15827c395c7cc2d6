#pragma once

#include "CoreTypes.h"
#include "Math/Quat.h"
#include "Math/Vector.h"

// How a curve point leads to the next one: a straight line, a step, or a cubic Hermite piece
// whose tangents are automatic (auto, clamped-auto), the user's (user: arrive = leave) or two
// independent ones (break).
enum EInterpCurveMode : uint8
{
	CIM_Linear = 0,
	CIM_CurveAuto = 1,
	CIM_Constant = 2,
	CIM_CurveUser = 3,
	CIM_CurveBreak = 4,
	CIM_CurveAutoClamped = 5,
	CIM_Unknown = 6,
};

// One key of an FInterpCurve: the value at InVal, its tangents and the mode of the piece that
// starts here.
template <typename T>
struct FInterpCurvePoint
{
	float InVal = 0.f;
	T OutVal = T();
	T ArriveTangent = T();
	T LeaveTangent = T();
	EInterpCurveMode InterpMode = CIM_Linear;

	FInterpCurvePoint() = default;
	FInterpCurvePoint(const float In, const T& Out)
		: InVal(In)
		, OutVal(Out)
	{
	}
	FInterpCurvePoint(const float In, const T& Out, const T& InArriveTangent, const T& InLeaveTangent, const EInterpCurveMode InInterpMode)
		: InVal(In)
		, OutVal(Out)
		, ArriveTangent(InArriveTangent)
		, LeaveTangent(InLeaveTangent)
		, InterpMode(InInterpMode)
	{
	}

	[[nodiscard]] bool IsCurveKey() const
	{
		return InterpMode == CIM_CurveAuto || InterpMode == CIM_CurveAutoClamped || InterpMode == CIM_CurveUser || InterpMode == CIM_CurveBreak;
	}

	// Exact: input key, value, both tangents and mode.
	[[nodiscard]] bool operator==(const FInterpCurvePoint& Other) const
	{
		return InVal == Other.InVal && OutVal == Other.OutVal && ArriveTangent == Other.ArriveTangent && LeaveTangent == Other.LeaveTangent && InterpMode == Other.InterpMode;
	}
};

using FInterpCurvePointFloat = FInterpCurvePoint<float>;
using FInterpCurvePointVector = FInterpCurvePoint<FVector>;
using FInterpCurvePointQuat = FInterpCurvePoint<FQuat>;
