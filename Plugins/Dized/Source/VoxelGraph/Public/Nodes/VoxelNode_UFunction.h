#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePin.h"
#include "UObject/Class.h"
#include "VoxelNode_UFunction.generated.h"

// The node that calls a function of a function library: one pin per parameter, in parameter
// order (inputs for the parameters the function reads, outputs for its return value and out
// parameters); buffer pins are promotable, and the parameters' metadata keys become pin metadata.
// It computes its inputs, then calls the function's native implementation once with one value
// per parameter, adapting uniform pins to buffer parameters both ways:
//
//     const TSharedRef<FVoxelNode_UFunction> Node = FVoxelNode_UFunction::Make(Function);
//
// A uniform value reaches a buffer parameter as a one-element buffer; a buffer result on a
// uniform pin becomes its only element, or the pin type's default when it holds another count.
// A function without a native implementation gives its outputs their defaults. A saved node
// whose function is gone finds it again by path, then by the redirect of its old name. The
// function is looked up once per runtime node; evaluations only read the node.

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

	virtual bool IsPureNode() const override
	{
		return true;
	}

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
	// The function's name as saved, kept when the function is gone.
	FName GetCachedName() const
	{
		return CachedName;
	}
	// The last pin of that side in pin order (the return value among the outputs); null when
	// the side has none. Node is a function-library node or any other.
	static FVoxelPin* GetLastPin(FVoxelNode& Node, bool bIsInput);

	// Rebuilds the pins from Function and MetadataMapCache; nothing without a function.
	void FixupPins();

	using FVoxelNode::PostSerialize;
	// Finds a lost function again (by CachedPath, else by the redirect of CachedName), rebuilds
	// the pins, then restores their saved types.
	virtual void PostSerialize() override;
	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;

	struct FParameter
	{
		bool bIsInput = false;
		// The type the function takes; Wildcard for a runtime pin value.
		FVoxelPinType ParameterType;
		// Outputs only.
		TOptional<FVoxelOutputPinRef> OutputPin;
	};

private:
	// Shared by the copies of a runtime node; null when the node has no function.
	TSharedPtr<const FVoxelUFunctionCache> FunctionCache;
	// One per input parameter, in parameter order. The pin types of the references are the
	// compiled pins' types.
	TArray<FVoxelInputPinRef> InputPinRefs;
	TArray<FParameter> Parameters;

	// The continuation of Compute; InputValues in input order.
	void Call(FVoxelGraphQuery& Query, TConstArrayView<const FVoxelRuntimePinValue*> InputValues) const;

	UPROPERTY()
	TObjectPtr<UFunction> Function = nullptr;

	UPROPERTY()
	FName CachedName;

	UPROPERTY()
	FString CachedPath;

	UPROPERTY()
	TMap<FName, FVoxelFunctionNodeMetadataMap> MetadataMapCache;
};
