/*
 * Provides an owner of parameter overrides that needs no UObject, plus helpers that declare graph
 * parameters and build override entries for the tests.
 */
#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelParameterOverridesOwner.h"

// A plain-structure owner of overrides, like a stamp: it force-enables every override and is
// kept alive by a shared pointer.
struct FVoxelTestOverridesOwner : public IVoxelParameterOverridesOwner, public TSharedFromThis<FVoxelTestOverridesOwner>
{
	// A raw pointer the garbage collector does not see, so the test has to keep the graph alive.
	UVoxelGraph* Graph = nullptr;
	FVoxelParameterOverrides Overrides;

	TSharedPtr<IVoxelParameterOverridesOwner> GetOwnerSharedPtr() const override
	{
		// AsShared works only while a shared pointer holds this object, so create it with
		// MakeShared, never on the stack.
		return ConstCastSharedRef<FVoxelTestOverridesOwner>(AsShared());
	}
	UVoxelGraph* GetGraph() const override { return Graph; }
	FVoxelParameterOverrides& GetParameterOverrides() override { return Overrides; }
};

namespace VoxelGraphTest
{
	// Returns the new GUID, the key under which overrides refer to this parameter.
	inline FGuid AddParameter(UVoxelGraph& Graph, const TCHAR* Name, const FVoxelPinType& Type)
	{
		const FGuid Guid = FGuid::NewGuid();
		Graph.GetGuidToParameter().Add(Guid, FVoxelParameter{FName(Name), Type});
		return Guid;
	}

	inline FVoxelParameterValueOverride MakeOverride(const FVoxelPinValue& Value, const bool bEnable = true, const FName CachedName = {})
	{
		FVoxelParameterValueOverride Override;
		Override.bEnable = bEnable;
		Override.Value = Value;
		Override.CachedName = CachedName;
		return Override;
	}
}
