#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "Curves/RichCurve.h"
#include "Objects/VoxelObjectPtr.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "Tasks/VoxelSpinLock.h"
#include "VoxelRuntimeCurve.generated.h"

class FVoxelDependency;
class UCurveFloat;

// One key of a curve's fast form, the 20-byte record the sampling kernel reads: the segment
// that starts here is constant (Mode 0), linear (1) or cubic (2).
struct FVoxelFastCurveKey
{
	float Time = 0.f;
	float Value = 0.f;
	float ArriveTangent = 0.f;
	float LeaveTangent = 0.f;
	int32 Mode = 0;
};
static_assert(sizeof(FVoxelFastCurveKey) == 20);

// The sampling form of a float curve that graphs read, shared by every pin that names it, with
// the dependency that is invalidated when its data is replaced:
//
//     const TSharedRef<FVoxelRuntimeCurve> Curve = MakeShared<FVoxelRuntimeCurve>(TEXT("Inline Curve"));
//     Curve->SetCurve(Stored.Curve, false);
//     const TSharedPtr<const FVoxelRuntimeCurve::FData> Data = Curve->GetData();   // immutable
//
// Data holds a private copy of the source curve for exact sampling and its fast keys, with the
// constant or linear extrapolations as keys at -K and K (K = max(1000, |first and last key
// time|)), or the reasons the fast form cannot stand for the curve (weighted tangents, other
// extrapolations). Published data never changes: SetCurve swaps in new data under a spin lock
// held only for the pointer, so any thread may read while one writes.
class FVoxelRuntimeCurve
{
public:
	struct FData
	{
		TSharedPtr<const FRichCurve> Curve;
		// Empty when the fast keys stand for the curve.
		FString Error;
		float DefaultValue = 0.f;
		TArray<FVoxelFastCurveKey> Keys;
	};

	explicit FVoxelRuntimeCurve(const FString& Name);

	const TSharedRef<FVoxelDependency> Dependency;

	// Builds new data from SourceCurve and publishes it; bInvalidate invalidates Dependency, so
	// that what sampled the old data is evaluated again.
	void SetCurve(const FRichCurve& SourceCurve, bool bInvalidate);
	// Null until the first SetCurve.
	[[nodiscard]] TSharedPtr<const FData> GetData() const;

private:
	mutable FVoxelSpinLock CriticalSection;
	TSharedPtr<const FData> Data;
};

// A float curve users edit in place; its runtime value is an FVoxelRuntimeCurveRef.
USTRUCT(BlueprintType)
struct FVoxelCurve
{
	GENERATED_BODY()

	// One key at time 0, value 0.
	FVoxelCurve();

	UPROPERTY(EditAnywhere)
	FRichCurve Curve;

	[[nodiscard]] bool Identical(const FVoxelCurve* Other, uint32 PortFlags) const
	{
		return Curve == Other->Curve;
	}
};

template <>
struct TStructOpsTypeTraits<FVoxelCurve> : public TStructOpsTypeTraitsBase2<FVoxelCurve>
{
	enum
	{
		WithIdentical = true,
	};
};

USTRUCT()
struct FVoxelRuntimeCurveRef
{
	GENERATED_BODY()

	TSharedPtr<const FVoxelRuntimeCurve> Curve;
};

template <>
struct TStructOpsTypeTraits<FVoxelRuntimeCurveRef> : public TStructOpsTypeTraitsBase2<FVoxelRuntimeCurveRef>
{
	enum
	{
		WithZeroConstructor = true,
	};
};

// A curve asset and its runtime curve, which every reference to one asset shares.
USTRUCT()
struct FVoxelCurveRef
{
	GENERATED_BODY()

	FVoxelObjectPtr Object;
	TSharedPtr<const FVoxelRuntimeCurve> Curve;

	// The runtime curve of an asset, made from its float curve and named "Curve " + the asset's
	// name on the first request, the same one afterwards. Game thread.
	static TSharedRef<const FVoxelRuntimeCurve> FindOrAddRuntimeCurve(const UCurveFloat& Asset);
};

template <>
struct TStructOpsTypeTraits<FVoxelCurveRef> : public TStructOpsTypeTraitsBase2<FVoxelCurveRef>
{
	enum
	{
		WithZeroConstructor = true,
	};
};

USTRUCT()
struct FVoxelCurveRefPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override { return FVoxelCurveRef::StaticStruct(); }
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};
