#pragma once

#include "CoreMinimal.h"
#include "Misc/EnumClassFlags.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelSpinLock.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "VoxelPinValueOps.generated.h"

struct FVoxelPinValue;
struct FVoxelPinValueBase;

// Which operations a pin-value operations structure provides. The flag of an operation is
// asked for on every lookup, so an operation is only called where the structure declared it.
enum class EVoxelPinValueOpsUsage : uint32
{
	None = 0,
	ToString = 1 << 0,
	GetExposedType = 1 << 1,
	MakeRuntimeValue = 1 << 2,
	IsSplineParameter = 1 << 3,
	HasPinDefaultValue = 1 << 4,
	Fixup = 1 << 5,
	// 1 << 6 belongs to an operation nothing calls.
	TryConvert = 1 << 7,
	UpgradeStoredValue = 1 << 8,
};
ENUM_CLASS_FLAGS(EVoxelPinValueOpsUsage)

// Custom treatment of one value structure by the pin-value code: how it is exposed to users,
// turned into its runtime form, printed, repaired and converted. A structure named
// "FVoxelPinValueOps_" + the value structure's native name serves that structure:
//
//     USTRUCT()
//     struct FVoxelPinValueOps_FMyValue : public FVoxelPinValueOps
//     {
//         GENERATED_VIRTUAL_STRUCT_BODY()
//         EVoxelPinValueOpsUsage GetUsage() const override { return EVoxelPinValueOpsUsage::GetExposedType; }
//         FVoxelPinType GetExposedType() const override { return FVoxelPinType::Make<FVector>(); }
//     };
//
//     if (const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(Type, EVoxelPinValueOpsUsage::GetExposedType))
//
// The registry is filled once at start-up (or by the first lookup, whichever comes first)
// from every loaded operations structure, and only read afterwards, from any thread without
// locking. Only uniform Struct types have operations: look up the inner type of a buffer.
USTRUCT()
struct FVoxelPinValueOps : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual EVoxelPinValueOpsUsage GetUsage() const { return EVoxelPinValueOpsUsage::None; }
	virtual FString ToString(const FVoxelRuntimePinValue& Value) const { return {}; }
	virtual FVoxelPinType GetExposedType() const { return {}; }
	virtual FVoxelRuntimePinValue MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const { return {}; }
	// Answered by the spline parameter structures of the Dized module; nothing here asks.
	virtual bool IsSplineParameter() const { return false; }
	virtual bool HasPinDefaultValue() const { return false; }
	virtual void Fixup(FVoxelPinValueBase& Value) const {}
	virtual bool TryConvert(FVoxelPinValueBase& Value, const FVoxelPinValueBase& Other) const { return false; }
	virtual void UpgradeStoredValue(FVoxelPinValue& Value) const {}

	// Null unless operations are registered for exactly Type and provide every flag of Usage.
	static TSharedPtr<const FVoxelPinValueOps> Find(const FVoxelPinType& Type, EVoxelPinValueOpsUsage Usage);
};

class FVoxelPinValueOpsRegistry : public FVoxelSingleton
{
public:
	void Initialize() override;

	[[nodiscard]] TSharedPtr<const FVoxelPinValueOps> Find(const FVoxelPinType& Type) const;

	// Lists the operations structures and what they serve, once; later calls do nothing.
	void Build();

private:
	FVoxelSpinLock BuildLock;
	std::atomic<bool> bBuilt = false;
	TMap<FVoxelPinType, TSharedRef<const FVoxelPinValueOps>> TypeToOps;
};
extern FVoxelPinValueOpsRegistry* GVoxelPinValueOpsRegistry;

USTRUCT()
struct FVoxelPinValueOps_FVoxelOctahedron : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override { return EVoxelPinValueOpsUsage::GetExposedType | EVoxelPinValueOpsUsage::MakeRuntimeValue; }
	FVoxelPinType GetExposedType() const override;
	// A stored vector, normalised (a near-zero one taken as up) and packed octahedrally.
	FVoxelRuntimePinValue MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const override;
};

USTRUCT()
struct FVoxelPinValueOps_FVoxelRuntimeCurveRef : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override { return EVoxelPinValueOpsUsage::GetExposedType | EVoxelPinValueOpsUsage::MakeRuntimeValue; }
	FVoxelPinType GetExposedType() const override;
	// A new shared runtime curve named "Inline Curve" from a stored FVoxelCurve.
	FVoxelRuntimePinValue MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const override;
};
