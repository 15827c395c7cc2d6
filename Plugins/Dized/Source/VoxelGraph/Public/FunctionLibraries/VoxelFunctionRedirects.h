#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Singletons/VoxelSingleton.h"

class UFunction;
class UScriptStruct;
class UStruct;

// Old node and function names and what replaces them, registered by start-up functions and
// only read afterwards, from any thread:
//
//     GVoxelFunctionRedirects->AddRedirect({ "MyOldFunction", NewFunction, nullptr });
//     UFunction* Function = GVoxelFunctionRedirects->FindFunction("My Old Function");  // also found by display name
//
// A saved function-call node whose function is gone is bound to the function of its name's
// record, or, when the record names a node structure, loads as that node. A saved pin of an old
// name loads under its new name, with its links.
//
// The first registration of a name wins.
class FVoxelFunctionRedirects : public FVoxelSingleton
{
public:
	struct FRedirect
	{
		FName OldName;
		UFunction* NewFunction = nullptr;
		UScriptStruct* NewNode = nullptr;
	};
	struct FPinRedirect
	{
		const UStruct* Node = nullptr;
		FName OldPinName;
		FName NewPinName;
	};

	void AddRedirect(const FRedirect& Redirect);
	void AddPinRedirect(const FPinRedirect& Redirect);

	// Null for an unknown name.
	[[nodiscard]] UFunction* FindFunction(FName OldName) const;
	// The node structure that replaces a function-call node of that name; null for an unknown
	// name or one that a function replaces.
	[[nodiscard]] UScriptStruct* FindNode(FName OldName) const;
	// The current name of a pin that nodes of exactly that structure once had; None when the
	// name was never renamed.
	[[nodiscard]] FName FindNewPinName(const UStruct* Node, FName OldPinName) const;
	[[nodiscard]] bool HasPinRedirects(const UStruct* Node) const;

private:
	TMap<FName, FRedirect> FunctionRedirects;
	TMap<TPair<const UStruct*, FName>, FPinRedirect> PinRedirects;
	TSet<const UStruct*> NodesWithPinRedirects;
};
extern FVoxelFunctionRedirects* GVoxelFunctionRedirects;
