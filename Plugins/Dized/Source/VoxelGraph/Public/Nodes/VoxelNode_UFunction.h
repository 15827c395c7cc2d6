#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePin.h"
#include "UObject/Class.h"
#include "VoxelNode_UFunction.generated.h"

// The node that calls a function of a function library. As a runtime node it computes its
// inputs, then calls the function's native implementation once with one value per parameter
// (in parameter order) and moves the outputs into their slots. A function without a native
// implementation leaves its outputs unset.

struct FVoxelUFunctionCache;

// The metadata of one pin of a library function, by key.
USTRUCT()
struct FVoxelFunctionNodeMetadataMap
{
	GENERATED_BODY()

	UPROPERTY()
	TMap<FName, FString> MetadataMap;
};

// Calls a function of a function library; keeps the function's name, path and pin metadata beside it.
USTRUCT()
struct VOXELGRAPH_API FVoxelNode_UFunction : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// A node calling Function, with one pin per parameter in parameter order: inputs for the
	// parameters the function reads, outputs for its return value and out parameters; buffer
	// pins are promotable, and the parameters' metadata keys become pin metadata flags.
	static TSharedRef<FVoxelNode_UFunction> Make(UFunction* Function);
	// Looks a library function up by name in Class and its bases, once per name and class: the
	// answer (null when there is none) is kept for the process.
	static UFunction* FindLibraryFunction(const UClass* Class, FName Name);

	UFunction* GetFunction() const
	{
		return Function;
	}
	// The last pin of that side in pin order (the return value among the outputs); null when
	// the side has none. Node is a function-library node or any other.
	static FVoxelPin* GetLastPin(FVoxelNode& Node, bool bIsInput);

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;

private:
	// Shared by the copies of a runtime node.
	TSharedPtr<const FVoxelUFunctionCache> FunctionCache;
	TArray<FVoxelInputPinRef> CallInputPinRefs;
	TArray<FVoxelOutputPinRef> CallOutputPinRefs;
	// Per parameter in order: the index of its reference among the inputs (>= 0) or, as
	// -1 - Index, among the outputs.
	TArray<int32> ParameterToPinRef;

	UPROPERTY()
	TObjectPtr<UFunction> Function = nullptr;

	UPROPERTY()
	FName CachedName;

	UPROPERTY()
	FString CachedPath;

	UPROPERTY()
	TMap<FName, FVoxelFunctionNodeMetadataMap> MetadataMapCache;
};
