#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "UObject/Interface.h"
#include "UObject/StructOpsTypeTraits.h"
#include "PinValues/VoxelPinValue.h"
#include "VoxelParameterOverridesOwner.generated.h"

class UVoxelGraph;

// The values an owner (a graph deriving from another, a stamp, a component, procedural-content
// settings) gives to the parameters of its graph, and the interface through which they are read
// and written by name:
//
//     FString Error;
//     Owner.SetParameter(TEXT("Height"), FVoxelPinValue::Make(2.f), &Error);   // false + Error on a bad name or type
//     const FVoxelPinValue Height = Owner.GetParameter(TEXT("Height"), &Error); // override, inherited override or default
//     Owner.FixupParameterOverrides();   // after a load or after the graph's parameters changed
//
// Overrides are keyed by parameter GUID and remember the parameter's name, so that an override
// survives its parameter being deleted and re-created under the same name. Every operation runs
// on the game thread, where assets and components live; none takes a lock. Failures never throw:
// they leave the overrides unchanged and explain themselves through the optional error text.

USTRUCT()
struct FVoxelParameterValueOverride
{
	GENERATED_BODY()

	// A disabled override keeps its value, for when it is enabled again.
	UPROPERTY()
	bool bEnable = false;

	// Of the parameter's exposed type once reconciled.
	UPROPERTY()
	FVoxelPinValue Value;

	// The parameter's name when the override was last reconciled, to find it again by name.
	UPROPERTY()
	FName CachedName;
};

USTRUCT()
struct FVoxelParameterOverrides
{
	GENERATED_BODY()

	UPROPERTY()
	TMap<FGuid, FVoxelParameterValueOverride> GuidToValueOverride;

	// The same GUIDs with the same switches and values, in any order. CachedName is display and
	// repair data and is not compared.
	[[nodiscard]] bool operator==(const FVoxelParameterOverrides& Other) const;
};

template <>
struct TStructOpsTypeTraits<FVoxelParameterOverrides> : public TStructOpsTypeTraitsBase2<FVoxelParameterOverrides>
{
	enum
	{
		WithIdenticalViaEquality = true,
	};
};

// What every owner of parameter overrides answers. Owners that are engine objects implement it
// through IVoxelParameterOverridesObjectOwner; owners that are plain structures implement it
// directly and are held by a shared pointer.
class IVoxelParameterOverridesOwner
{
public:
	virtual ~IVoxelParameterOverridesOwner() = default;

	// Exactly one of these two is set: what keeps the owner alive, weakly referenced by views.
	virtual UObject* GetOwnerObject() const { return nullptr; }
	virtual TSharedPtr<IVoxelParameterOverridesOwner> GetOwnerSharedPtr() const { return nullptr; }

	// An owner that force-enables a GUID has no use for an override equal to the inherited value.
	virtual bool ShouldForceEnableOverride(const FGuid& Guid) const { return true; }
	virtual UVoxelGraph* GetGraph() const = 0;
	virtual FVoxelParameterOverrides& GetParameterOverrides() = 0;
	// Null for owners that are not engine objects.
	virtual FProperty* GetParameterOverridesProperty() const { return nullptr; }

	// Reconciles the overrides with the graph's parameters: re-keys overrides whose parameter was
	// re-created under the same name, converts values to changed types (keeping a lossy or failed
	// conversion's old value under a new GUID), drops overrides that change nothing, and draws a
	// random text for seed parameters that have none.
	virtual void FixupParameterOverrides();

	[[nodiscard]] bool HasParameter(FName Name) const;
	// An empty value on failure, with "Graph is null" or the list of valid parameters in OutError.
	[[nodiscard]] FVoxelPinValue GetParameter(FName Name, FString* OutError = nullptr) const;
	// Stores Value, adapted to the parameter's exposed type, as an enabled override. False, the
	// overrides unchanged, when there is no graph, no such parameter, or Value's type neither casts
	// to the parameter's nor converts to it by a direct rule.
	bool SetParameter(FName Name, const FVoxelPinValue& Value, FString* OutError = nullptr);
};

// Marks engine objects that own parameter overrides.
UINTERFACE()
class UVoxelParameterOverridesObjectOwner : public UInterface
{
	GENERATED_BODY()
};

class IVoxelParameterOverridesObjectOwner : public IVoxelParameterOverridesOwner
{
	GENERATED_BODY()

public:
	UObject* GetOwnerObject() const override { return _getUObject(); }
};
