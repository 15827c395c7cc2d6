#pragma once

#include "CoreMinimal.h"
#include "PCGObjectPropertyOverride.h"
#include "Metadata/Accessors/PCGAttributeAccessor.h"

struct FPCGContext;
class UPCGData;
class UStruct;
class IVoxelParameterOverridesOwner;

// Attribute values of a node's override data applied to a target, per index: properties of a
// template (an actor class, a stamp structure) or named graph parameters of an object.
//
//     FVoxelPCGObjectPropertyOverrides Overrides;
//     Overrides.OutputKeys = MakeUnique<FPCGAttributeAccessorKeysSingleObjectPtr>(Template);
//     Overrides.Initialize(Settings->PropertyOverrideDescriptions, Template->GetClass(), OverrideData, Context);
//     for (int32 Index = 0; Index < NumPoints; Index++) { Overrides.Apply(Index); /* use Template */ }
//
//     TArray<FVoxelPCGGraphParameterOverride> Parameters;
//     InitializeGraphParameterOverrides(Parameters, Descriptions, OverrideData, Context);
//     ApplyGraphParameterOverrides(Parameters, Index, *Owner, Context);
//
// Descriptions that do not resolve are reported on the node's graph log and skipped; the others
// still apply, in array order (a later one writing the same target wins). A failed application
// leaves its target as it was. Lists are made, used and destroyed within one execution, on the
// thread that owns the source data and the target (the game thread).

// One resolved override of a target's property. Valid once all four members are set.
struct VOXELPCG_API FVoxelPCGObjectPropertyOverride
{
	using FApplyFunction = bool (FVoxelPCGObjectPropertyOverride::*)(int32 InputIndex, const IPCGAttributeAccessorKeys& OutputKeys) const;

	TUniquePtr<const IPCGAttributeAccessorKeys> InputKeys;
	TUniquePtr<const IPCGAttributeAccessor> InputAccessor;
	TUniquePtr<IPCGAttributeAccessor> OutputAccessor;
	FApplyFunction ApplyFunction = nullptr;

	FVoxelPCGObjectPropertyOverride() = default;
	FVoxelPCGObjectPropertyOverride(FVoxelPCGObjectPropertyOverride&&) = default;
	FVoxelPCGObjectPropertyOverride& operator=(FVoxelPCGObjectPropertyOverride&&) = default;

	bool IsValid() const
	{
		return InputKeys && InputAccessor && OutputAccessor && ApplyFunction;
	}
	void Initialize(const FPCGAttributePropertySelector& InputSelector, const FString& PropertyTarget, const UStruct* TargetStruct, const UPCGData* SourceData, const FPCGContext* Context);
	bool Apply(int32 InputIndex, const IPCGAttributeAccessorKeys& OutputKeys) const;

	template <typename T>
	bool ApplyImpl(int32 InputIndex, const IPCGAttributeAccessorKeys& OutputKeys) const;
};

// The object overrides of one execution, all writing into the target OutputKeys designate.
struct VOXELPCG_API FVoxelPCGObjectPropertyOverrides
{
	TUniquePtr<IPCGAttributeAccessorKeys> OutputKeys;
	TArray<FVoxelPCGObjectPropertyOverride> Overrides;

	void Initialize(const TArray<FPCGObjectPropertyOverrideDescription>& Descriptions, const UStruct* TargetStruct, const UPCGData* SourceData, const FPCGContext* Context);
	// Every override with entry InputIndex of the source data; results are not reported.
	void Apply(int32 InputIndex);
};

// One resolved override of a graph parameter, set by name on an owner of parameter overrides.
struct VOXELPCG_API FVoxelPCGGraphParameterOverride
{
	using FApplyFunction = bool (FVoxelPCGGraphParameterOverride::*)(int32 InputIndex, IVoxelParameterOverridesOwner& Owner, const FPCGContext* Context) const;

	TUniquePtr<const IPCGAttributeAccessorKeys> InputKeys;
	TUniquePtr<const IPCGAttributeAccessor> InputAccessor;
	FName ParameterName;
	FApplyFunction ApplyFunction = nullptr;

	FVoxelPCGGraphParameterOverride() = default;
	FVoxelPCGGraphParameterOverride(FVoxelPCGGraphParameterOverride&&) = default;
	FVoxelPCGGraphParameterOverride& operator=(FVoxelPCGGraphParameterOverride&&) = default;

	bool IsValid() const
	{
		return InputKeys && InputAccessor && ApplyFunction;
	}
	void Initialize(const FPCGAttributePropertySelector& InputSelector, const FString& PropertyTarget, const UPCGData* SourceData, const FPCGContext* Context);
	// The parameter set from entry InputIndex; a refusal of the owner is reported with its text.
	bool Apply(int32 InputIndex, IVoxelParameterOverridesOwner& Owner, const FPCGContext* Context) const;

	template <typename T>
	bool ApplyImpl(int32 InputIndex, IVoxelParameterOverridesOwner& Owner, const FPCGContext* Context) const;
};

VOXELPCG_API void InitializeGraphParameterOverrides(TArray<FVoxelPCGGraphParameterOverride>& OutOverrides, const TArray<FPCGObjectPropertyOverrideDescription>& Descriptions, const UPCGData* SourceData, const FPCGContext* Context);
VOXELPCG_API void ApplyGraphParameterOverrides(const TArray<FVoxelPCGGraphParameterOverride>& Overrides, int32 InputIndex, IVoxelParameterOverridesOwner& Owner, const FPCGContext* Context);
