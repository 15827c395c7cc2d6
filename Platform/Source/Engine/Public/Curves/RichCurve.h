#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "RichCurve.generated.h"

UENUM()
enum class ERichCurveInterpMode : uint8
{
	RCIM_Linear,
	RCIM_Constant,
	RCIM_Cubic,
	RCIM_None,
};

UENUM()
enum class ERichCurveTangentWeightMode : uint8
{
	RCTWM_WeightedNone,
	RCTWM_WeightedArrive,
	RCTWM_WeightedLeave,
	RCTWM_WeightedBoth,
};

UENUM()
enum class ERichCurveExtrapolation : uint8
{
	RCCE_Cycle,
	RCCE_CycleWithOffset,
	RCCE_Oscillate,
	RCCE_Linear,
	RCCE_Constant,
	RCCE_None,
};

// One key of a float curve. A weighted tangent's weight is the length of its handle in the
// (time, value) plane; an unweighted handle reaches a third of the way to the next key.
USTRUCT()
struct FRichCurveKey
{
	GENERATED_BODY()

	UPROPERTY()
	ERichCurveInterpMode InterpMode = ERichCurveInterpMode::RCIM_Linear;

	UPROPERTY()
	float Time = 0.f;

	UPROPERTY()
	float Value = 0.f;

	UPROPERTY()
	float ArriveTangent = 0.f;

	UPROPERTY()
	float LeaveTangent = 0.f;

	UPROPERTY()
	ERichCurveTangentWeightMode TangentWeightMode = ERichCurveTangentWeightMode::RCTWM_WeightedNone;

	UPROPERTY()
	float ArriveTangentWeight = 0.f;

	UPROPERTY()
	float LeaveTangentWeight = 0.f;

	[[nodiscard]] bool operator==(const FRichCurveKey& Other) const
	{
		return InterpMode == Other.InterpMode && Time == Other.Time && Value == Other.Value &&
			ArriveTangent == Other.ArriveTangent && LeaveTangent == Other.LeaveTangent &&
			TangentWeightMode == Other.TangentWeightMode && ArriveTangentWeight == Other.ArriveTangentWeight &&
			LeaveTangentWeight == Other.LeaveTangentWeight;
	}
};

// A float curve: keys sorted by time, the value of a curve without keys, and how it extends
// before its first key and after its last.
//
//     FRichCurve Curve;
//     Curve.AddKey(0.f, 0.f);
//     Curve.AddKey(1.f, 2.f);
//     Curve.Eval(0.5f);   // 1: linear between the keys
//
// A curve without keys evaluates to DefaultValue, or to the default passed when DefaultValue
// is left at its unset maximum. Plain value type: any thread.
USTRUCT()
struct FRichCurve
{
	GENERATED_BODY()

	UPROPERTY()
	ERichCurveExtrapolation PreInfinityExtrap = ERichCurveExtrapolation::RCCE_Constant;

	UPROPERTY()
	ERichCurveExtrapolation PostInfinityExtrap = ERichCurveExtrapolation::RCCE_Constant;

	UPROPERTY()
	float DefaultValue = TNumericLimits<float>::Max();

	UPROPERTY()
	TArray<FRichCurveKey> Keys;

	// Inserted in time order, after keys of the same time. Returns the key's index.
	int32 AddKey(float InTime, float InValue, bool bUnwindRotation = false)
	{
		int32 Index = 0;
		while (Index < Keys.Num() && Keys[Index].Time <= InTime)
		{
			Index++;
		}
		FRichCurveKey Key;
		Key.Time = InTime;
		Key.Value = InValue;
		Keys.Insert(Key, Index);
		return Index;
	}
	[[nodiscard]] int32 GetNumKeys() const { return Keys.Num(); }
	[[nodiscard]] float Eval(float InTime, float InDefaultValue = 0.f) const;
	[[nodiscard]] const TArray<FRichCurveKey>& GetConstRefOfKeys() const { return Keys; }

	[[nodiscard]] bool operator==(const FRichCurve& Other) const
	{
		return PreInfinityExtrap == Other.PreInfinityExtrap && PostInfinityExtrap == Other.PostInfinityExtrap &&
			DefaultValue == Other.DefaultValue && Keys == Other.Keys;
	}
};
