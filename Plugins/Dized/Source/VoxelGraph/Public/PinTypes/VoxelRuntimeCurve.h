#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "Curves/RichCurve.h"
#include "Objects/VoxelObjectPtr.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "VoxelRuntimeCurve.generated.h"

class FVoxelDependency;
class UCurveFloat;

// The sampling form of a float curve that graphs read, shared and immutable once handed out,
// with the dependency that is invalidated when its source changes. The curve library fills
// and samples it; this holder only keeps the source keys and the dependency:
//
//     const TSharedRef<FVoxelRuntimeCurve> Curve = MakeShared<FVoxelRuntimeCurve>(TEXT("Inline Curve"));
//     Curve->Curve = Stored.Curve;
//     const FVoxelRuntimeCurveRef Ref{Curve};
//
// Copies of the references share the curve; any thread may read it.
class FVoxelRuntimeCurve
{
public:
	explicit FVoxelRuntimeCurve(const FString& Name);

	FRichCurve Curve;
	const TSharedRef<FVoxelDependency> Dependency;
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

	// The runtime curve of an asset, made empty and named "Curve " + the asset's name on the
	// first request, the same one afterwards. Game thread.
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
