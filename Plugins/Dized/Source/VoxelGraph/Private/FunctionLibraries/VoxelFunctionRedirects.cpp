/*
 * Maps old function, node and pin names to their replacements; the first redirect registered for a
 * name wins, and later ones are ignored.
 */
#include "FunctionLibraries/VoxelFunctionRedirects.h"

FVoxelFunctionRedirects* GVoxelFunctionRedirects = new FVoxelFunctionRedirects();

void FVoxelFunctionRedirects::AddRedirect(const FRedirect& Redirect)
{
	if (!FunctionRedirects.Contains(Redirect.OldName))
	{
		FunctionRedirects.Add(Redirect.OldName, Redirect);
	}

	// Older graphs may store the name as the editor showed it.
	const FName DisplayName(*FName::NameToDisplayString(Redirect.OldName.ToString(), false));
	if (FunctionRedirects.Contains(DisplayName))
	{
		return;
	}
	// The second entry goes through the same method: "MakeBox" also adds "Make Box". The recursion
	// ends once the display form of a name is already in the map.
	AddRedirect({ DisplayName, Redirect.NewFunction, Redirect.NewNode });
}

void FVoxelFunctionRedirects::AddPinRedirect(const FPinRedirect& Redirect)
{
	const TPair<const UStruct*, FName> Key(Redirect.Node, Redirect.OldPinName);
	if (!PinRedirects.Contains(Key))
	{
		PinRedirects.Add(Key, Redirect);
		// This set lets HasPinRedirects answer for a node without a pin name, so it must be filled
		// together with the map.
		NodesWithPinRedirects.Add(Redirect.Node);
	}
}

UFunction* FVoxelFunctionRedirects::FindFunction(const FName OldName) const
{
	const FRedirect* Redirect = FunctionRedirects.Find(OldName);
	return Redirect ? Redirect->NewFunction : nullptr;
}

UScriptStruct* FVoxelFunctionRedirects::FindNode(const FName OldName) const
{
	const FRedirect* Redirect = FunctionRedirects.Find(OldName);
	// A function takes precedence: a redirect that has both targets is reported by FindFunction
	// only.
	return Redirect && !Redirect->NewFunction ? Redirect->NewNode : nullptr;
}

FName FVoxelFunctionRedirects::FindNewPinName(const UStruct* Node, const FName OldPinName) const
{
	const FPinRedirect* Redirect = PinRedirects.Find(TPair<const UStruct*, FName>(Node, OldPinName));
	return Redirect ? Redirect->NewPinName : FName();
}

bool FVoxelFunctionRedirects::HasPinRedirects(const UStruct* Node) const
{
	return NodesWithPinRedirects.Contains(Node);
}
