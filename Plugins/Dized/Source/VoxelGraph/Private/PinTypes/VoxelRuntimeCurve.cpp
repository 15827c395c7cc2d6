/*
 * Converts editable rich curves into snapshots with a flat key list, and shares one runtime curve
 * per curve asset. SetCurve builds a complete new snapshot, swaps it in under the lock and then,
 * if asked, invalidates the dependency; GetData hands out the current snapshot by shared pointer.
 * Curve assets reach this through FVoxelCurveRefPinType, which fills a reference with the asset
 * and its cached runtime curve.
 */
#include "PinTypes/VoxelRuntimeCurve.h"
#include "Curves/CurveFloat.h"
#include "Templates/Casts.h"
#include "Dependencies/VoxelDependency.h"
#include "Tasks/VoxelSpinLock.h"
#include "UObject/Class.h"

FVoxelRuntimeCurve::FVoxelRuntimeCurve(const FString& Name)
	: Dependency(FVoxelDependency::Create(Name))
{
}

// The snapshot is filled before it is published, so readers see either the old one or the finished
// new one. Unsupported features do not stop the conversion; they are collected in Error, one line
// each.
void FVoxelRuntimeCurve::SetCurve(const FRichCurve& SourceCurve, const bool bInvalidate)
{
	const TSharedRef<FData> NewData = MakeShared<FData>();
	const TSharedRef<FRichCurve> Curve = MakeShared<FRichCurve>();
	Curve->Keys = SourceCurve.Keys;
	Curve->DefaultValue = SourceCurve.DefaultValue;
	Curve->PreInfinityExtrap = SourceCurve.PreInfinityExtrap;
	Curve->PostInfinityExtrap = SourceCurve.PostInfinityExtrap;
	NewData->Curve = Curve;
	NewData->DefaultValue = SourceCurve.DefaultValue;

	const TArray<FRichCurveKey>& Keys = SourceCurve.Keys;
	for (const FRichCurveKey& Key : Keys)
	{
		if (Key.TangentWeightMode != ERichCurveTangentWeightMode::RCTWM_WeightedNone)
		{
			NewData->Error += TEXT("Weighted tangents are not supported - please disable Fast Curve\n");
		}
		FVoxelFastCurveKey& FastKey = NewData->Keys.Emplace_GetRef();
		FastKey.Time = Key.Time;
		FastKey.Value = Key.Value;
		FastKey.ArriveTangent = Key.ArriveTangent;
		FastKey.LeaveTangent = Key.LeaveTangent;
		// 2 is cubic, 0 constant, and 1 covers linear and whatever else is left.
		FastKey.Mode =
			Key.InterpMode == ERichCurveInterpMode::RCIM_Cubic ? 2 :
			Key.InterpMode == ERichCurveInterpMode::RCIM_Constant ? 0 :
			1;
	}

	// Extrapolation is turned into extra keys at both ends. With fewer than two keys none are
	// added and the extrapolation modes are not examined.
	if (Keys.Num() >= 2)
	{
		// The extra keys lie at least 1000 from zero, and further if the curve reaches further:
		// keys from 0 to 1 give 1000, keys from 0 to 2500 give 2500.
		const float K = FMath::Max3(1000.f, FMath::Abs(Keys[0].Time), FMath::Abs(Keys.Last().Time));
		// The value at Time of the line through Edge and Inner.
		const auto Extend = [](const FRichCurveKey& Edge, const FRichCurveKey& Inner, const float Time)
		{
			const double DeltaTime = double(Inner.Time - Edge.Time);
			// Two keys at practically the same time define no slope; the edge value is used and
			// the division avoided.
			if (FMath::Abs(DeltaTime) <= 1.e-8)
			{
				return Edge.Value;
			}
			// With Edge (0, 1) and Inner (2, 5), time -1000 gives 1 + 4 / 2 * -1000 = -1999.
			return float(Edge.Value + double(Inner.Value - Edge.Value) / DeltaTime * (double(Time) - Edge.Time));
		};
		const UEnum* Enum = StaticEnum<ERichCurveExtrapolation>();

		switch (SourceCurve.PreInfinityExtrap)
		{
		// Keys refers to the source curve, so inserting at the front here does not shift the
		// indices used below.
		case ERichCurveExtrapolation::RCCE_Constant: NewData->Keys.Insert({-K, Keys[0].Value, 0.f, 0.f, 0}, 0); break;
		case ERichCurveExtrapolation::RCCE_Linear: NewData->Keys.Insert({-K, Extend(Keys[0], Keys[1], -K), 0.f, 0.f, 1}, 0); break;
		default:
			NewData->Error += TEXT("Unsupported PreInfinityExtrap: ") + Enum->GetNameStringByValue(int64(SourceCurve.PreInfinityExtrap)) + TEXT(" - please disable Fast Curve\n");
		}
		switch (SourceCurve.PostInfinityExtrap)
		{
		case ERichCurveExtrapolation::RCCE_Constant: NewData->Keys.Add({K, Keys.Last().Value, 0.f, 0.f, 0}); break;
		case ERichCurveExtrapolation::RCCE_Linear: NewData->Keys.Add({K, Extend(Keys.Last(), Keys[Keys.Num() - 2], K), 0.f, 0.f, 1}); break;
		default:
			NewData->Error += TEXT("Unsupported PostInfinityExtrap: ") + Enum->GetNameStringByValue(int64(SourceCurve.PostInfinityExtrap)) + TEXT(" - please disable Fast Curve\n");
		}
	}
	// Each message ends in a line break, so the last one leaves a break to remove.
	NewData->Error.RemoveFromEnd(TEXT("\n"));

	{
		TVoxelScopeLock<FVoxelSpinLock> Lock(CriticalSection);
		Data = NewData;
	}
	// Comes after the swap and outside the lock, so whoever recomputes in response reads the new
	// snapshot and can take the lock.
	if (bInvalidate)
	{
		Dependency->Invalidate();
	}
}

// The lock covers only the copy of the pointer; the caller's snapshot stays alive and unchanged
// when SetCurve replaces it.
TSharedPtr<const FVoxelRuntimeCurve::FData> FVoxelRuntimeCurve::GetData() const
{
	TVoxelScopeLock<FVoxelSpinLock> Lock(CriticalSection);
	return Data;
}

FVoxelCurve::FVoxelCurve()
{
	Curve.AddKey(0.f, 0.f);
}

TSharedRef<const FVoxelRuntimeCurve> FVoxelCurveRef::FindOrAddRuntimeCurve(const UCurveFloat& Asset)
{
	// Keyed by the weak reference (slot and serial): a new asset in a reused slot gets its own curve.
	static FVoxelSpinLock Lock;
	static TMap<uint64, TSharedRef<const FVoxelRuntimeCurve>> Cache;
	const FVoxelObjectPtr Object(&Asset);
	// Index in the upper half, serial in the lower: index 5 and serial 7 give 5 * 2^32 + 7. The
	// 32-bit cast keeps a negative serial from spilling into the index.
	const uint64 Key = (uint64(uint32(Object.ObjectIndex)) << 32) | uint32(Object.SerialNumber);

	// Held through lookup, build and insertion, so two threads asking for the same asset get the
	// same curve.
	TVoxelScopeLock<FVoxelSpinLock> ScopeLock(Lock);
	if (const TSharedRef<const FVoxelRuntimeCurve>* Existing = Cache.Find(Key))
	{
		return *Existing;
	}
	const TSharedRef<FVoxelRuntimeCurve> Curve = MakeShared<FVoxelRuntimeCurve>(TEXT("Curve ") + Asset.GetName());
	Curve->SetCurve(Asset.FloatCurve, true);
	Cache.Add(Key, Curve);
	return Curve;
}

UClass* FVoxelCurveRefPinType::GetAllowedClass() const
{
	return UCurveFloat::StaticClass();
}

FVoxelObjectPtr FVoxelCurveRefPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	// Memory is cast without a further check below, so the structure must match exactly.
	if (Struct != GetStruct() || !Memory)
	{
		return {};
	}
	return static_cast<const FVoxelCurveRef*>(Memory)->Object;
}

FVoxelInstancedStruct FVoxelCurveRefPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelInstancedStruct Result = FVoxelObjectPinType::MakeStructValue(Object);
	// Null or an object of another class leaves the base result as it is.
	if (const UCurveFloat* Asset = Cast<UCurveFloat>(Object))
	{
		FVoxelCurveRef& Ref = Result.Get<FVoxelCurveRef>();
		Ref.Object = Asset;
		Ref.Curve = FVoxelCurveRef::FindOrAddRuntimeCurve(*Asset);
	}
	return Result;
}
