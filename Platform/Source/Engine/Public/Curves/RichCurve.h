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
enum class ERichCurveExtrapolation : uint8
{
	RCCE_Cycle,
	RCCE_CycleWithOffset,
	RCCE_Oscillate,
	RCCE_Linear,
	RCCE_Constant,
	RCCE_None,
};

// One key of a float curve. Tangents are kept as data: nothing here evaluates the curve.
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

	[[nodiscard]] bool operator==(const FRichCurveKey& Other) const
	{
		return InterpMode == Other.InterpMode && Time == Other.Time && Value == Other.Value &&
			ArriveTangent == Other.ArriveTangent && LeaveTangent == Other.LeaveTangent;
	}
};

// A float curve as data: keys sorted by time, the value before the first key and extrapolation.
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
	[[nodiscard]] const TArray<FRichCurveKey>& GetConstRefOfKeys() const { return Keys; }

	[[nodiscard]] bool operator==(const FRichCurve& Other) const
	{
		return PreInfinityExtrap == Other.PreInfinityExtrap && PostInfinityExtrap == Other.PostInfinityExtrap &&
			DefaultValue == Other.DefaultValue && Keys == Other.Keys;
	}
};
