/*
 * Reads and writes graph parameters by name for Blueprints, on stamps and on sculpt graph
 * wrappers. The exec functions at the end take the arguments off the Blueprint stack and pass the
 * wildcard value on as a property and a memory pointer. On the stamp path the stamp's overrides
 * owner resolves the name. A sculpt wrapper has just a graph and an overrides map, so that path
 * finds the parameter's guid itself and works on the map. When a getter fails, the Blueprint
 * variable keeps its value.
 */
#include "Stamps/Graphs/VoxelParameterBlueprintLibrary.h"
#include "Messages/VoxelMessage.h"
#include "PinValues/VoxelPinValue.h"
#include "UObject/StackWildcard.h"
#include "UObject/UnrealType.h"

namespace
{
	// The parameter side of the stamp a reference holds; null, after "Stamp is not valid", when it
	// holds none (or one that has no graph parameters).
	IVoxelParameterOverridesOwner* FindOwner(const FVoxelStampRef& Ref)
	{
		// Assigning from the concrete stamp type lets the compiler adjust the pointer to the
		// interface base, which is why the two kinds are tried one by one.
		FVoxelStamp* Stamp = Ref.GetStamp();
		IVoxelParameterOverridesOwner* Owner = nullptr;
		if (Stamp)
		{
			if (FVoxelHeightGraphStamp* Height = Stamp->As<FVoxelHeightGraphStamp>())
			{
				Owner = Height;
			}
			else if (FVoxelVolumeGraphStamp* Volume = Stamp->As<FVoxelVolumeGraphStamp>())
			{
				Owner = Volume;
			}
		}
		if (!Owner)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Stamp is not valid"));
		}
		return Owner;
	}

	// Value into the Blueprint variable when its type casts to the variable's (a float widens to
	// a double); else reported, the variable unchanged.
	void ExportValue(const FVoxelPinValue& Value, const FName Name, const FProperty& Property, void* Memory)
	{
		const FVoxelPinType PropertyType(Property);
		// The export writes into raw memory laid out for Property, so the type test has to come
		// first.
		if (!Value.GetType().CanBeCastedTo(PropertyType))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Parameter {0} has type {1}, but type {2} was expected"), Name.ToString(), Value.GetType().ToString(), PropertyType.ToString());
			return;
		}
		Value.ExportToProperty(Property, Memory);
	}

	// Every parameter of Graph as "Name (Type)", base-most graph first, as the error texts list them.
	FString NotFoundError(const UVoxelGraph& Graph, const FName Name)
	{
		// For the name Foo and a graph with Height and Seed the text is "Failed to find Foo. Valid
		// parameters: Height (...), Seed (...)", with the exposed types in the brackets. A graph
		// without parameters leaves the list empty.
		TArray<FString> Parameters;
		Graph.ForeachParameter([&](const FGuid&, const FVoxelParameter& Parameter)
		{
			Parameters.Add(Parameter.Name.ToString() + TEXT(" (") + Parameter.Type.GetExposedType().ToString() + TEXT(")"));
		});
		return TEXT("Failed to find ") + Name.ToString() + TEXT(". Valid parameters: ") + FString::Join(Parameters, TEXT(", "));
	}

	// The last parameter named Name.
	bool FindSculptParameter(const UVoxelGraph& Graph, const FName Name, FGuid& OutGuid, FVoxelPinType& OutType)
	{
		// The walk does not stop at a match, so a later parameter overwrites an earlier one. With
		// the base-most graph visited first, a name declared in both a parent and a child graph
		// gives the child's guid and type. Without a match both outputs keep what they held.
		bool bFound = false;
		Graph.ForeachParameter([&](const FGuid& Guid, const FVoxelParameter& Parameter)
		{
			if (Parameter.Name == Name)
			{
				bFound = true;
				OutGuid = Guid;
				OutType = Parameter.Type;
			}
		});
		return bFound;
	}
}

bool UVoxelParameterBlueprintLibrary::HasVoxelHeightGraphParameter(const FVoxelHeightGraphStampRef& Stamp, const FName Name)
{
	const IVoxelParameterOverridesOwner* Owner = FindOwner(Stamp);
	// An invalid stamp has already been reported by FindOwner and counts as not having the
	// parameter.
	return Owner && Owner->HasParameter(Name);
}

bool UVoxelParameterBlueprintLibrary::HasVoxelVolumeGraphParameter(const FVoxelVolumeGraphStampRef& Stamp, const FName Name)
{
	const IVoxelParameterOverridesOwner* Owner = FindOwner(Stamp);
	return Owner && Owner->HasParameter(Name);
}

bool UVoxelParameterBlueprintLibrary::HasVoxelHeightSculptGraphParameter(const FVoxelHeightSculptGraphWrapper& SculptGraph, const FName Name)
{
	// Asks the graph alone; the wrapper's overrides play no part, so a parameter counts even when
	// it was never set.
	return HasSculptGraphParameter(SculptGraph.Graph, Name);
}

bool UVoxelParameterBlueprintLibrary::HasVoxelVolumeSculptGraphParameter(const FVoxelVolumeSculptGraphWrapper& SculptGraph, const FName Name)
{
	return HasSculptGraphParameter(SculptGraph.Graph, Name);
}

void UVoxelParameterBlueprintLibrary::GetStampParameter(const FVoxelStampRef& Stamp, const FName Name, const FProperty* Property, void* Memory)
{
	// Without a property there is neither a type nor a place for the value, so the call ends
	// without a message, before the stamp is looked at.
	if (!Property)
	{
		return;
	}
	const IVoxelParameterOverridesOwner* Owner = FindOwner(Stamp);
	if (!Owner)
	{
		return;
	}
	FString Error;
	const FVoxelPinValue Value = Owner->GetParameter(Name, &Error);
	// An invalid value is the sign of failure here, and Error then holds the reason.
	if (!Value.IsValid())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to get parameter: {0}"), Error);
		return;
	}
	ExportValue(Value, Name, *Property, Memory);
}

void UVoxelParameterBlueprintLibrary::SetStampParameter(const FVoxelStampRef& Stamp, const FName Name, const FProperty* Property, const void* Memory)
{
	if (!Property)
	{
		return;
	}
	IVoxelParameterOverridesOwner* Owner = FindOwner(Stamp);
	if (!Owner)
	{
		return;
	}
	FString Error;
	// The value takes the type of the Blueprint variable. Whether that type fits is left to
	// SetParameter, while the sculpt setter below makes the check itself.
	if (!Owner->SetParameter(Name, FVoxelPinValue::MakeFromProperty(*Property, Memory), &Error))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}"), Error);
		return;
	}
	// SetParameter worked on the stamp held by the ref, and Update follows only when it succeeded.
	FVoxelStampRef::Update(Stamp);
}

bool UVoxelParameterBlueprintLibrary::HasSculptGraphParameter(const UVoxelGraph* Graph, const FName Name)
{
	if (!Graph)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Sculpt graph is not valid"));
		return false;
	}
	// Only the found flag matters here; the guid and the type just satisfy the signature.
	FGuid Guid;
	FVoxelPinType Type;
	return FindSculptParameter(*Graph, Name, Guid, Type);
}

void UVoxelParameterBlueprintLibrary::GetSculptGraphParameter(const UVoxelGraph* Graph, const FVoxelParameterOverrides& Overrides, const FName Name, const FProperty* Property, void* Memory)
{
	if (!Property)
	{
		return;
	}
	if (!Graph)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Sculpt Graph is not valid"));
		return;
	}
	FGuid Guid;
	FVoxelPinType Type;
	if (!FindSculptParameter(*Graph, Name, Guid, Type))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to get parameter: {0}"), NotFoundError(*Graph, Name));
		return;
	}
	// An override counts whether or not it is enabled; without one the type's default is read,
	// not the graph's own value.
	const FVoxelParameterValueOverride* Override = Overrides.GuidToValueOverride.Find(Guid);
	// The setter accepts values that can be used as the exposed type, so the default is built from
	// that type too and not from the parameter's own.
	const FVoxelPinValue Value = Override ? Override->Value : FVoxelPinValue(Type.GetExposedType());
	ExportValue(Value, Name, *Property, Memory);
}

void UVoxelParameterBlueprintLibrary::SetSculptGraphParameter(const UVoxelGraph* Graph, FVoxelParameterOverrides& Overrides, const FName Name, const FProperty* Property, const void* Memory)
{
	if (!Property)
	{
		return;
	}
	if (!Graph)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Sculpt graph is not valid"));
		return;
	}
	FGuid Guid;
	FVoxelPinType Type;
	if (!FindSculptParameter(*Graph, Name, Guid, Type))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}"), NotFoundError(*Graph, Name));
		return;
	}
	const FVoxelPinType ExposedType = Type.GetExposedType();
	FVoxelPinValue Value = FVoxelPinValue::MakeFromProperty(*Property, Memory);
	// Taken before Fixup, which may change the value's type, so that the error names the type the
	// caller passed.
	const FVoxelPinType ValueType = Value.GetType();
	// Fixup gets the chance to bring the value to the exposed type first; only a value that still
	// does not fit is refused.
	Value.Fixup(ExposedType);
	if (!Value.GetType().CanBeUsedAs(ExposedType))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}"), TEXT("Invalid parameter type for ") + Name.ToString() + TEXT(". Parameter has type ") + ExposedType.ToString() + TEXT(", but value of type ") + ValueType.ToString() + TEXT(" was passed"));
		return;
	}
	FVoxelParameterValueOverride Override;
	Override.bEnable = true;
	Override.Value = MoveTemp(Value);
	// The qualified name selects the base-class Fixup without arguments, unlike the call above
	// that takes the exposed type. It runs on the stored value, after the move.
	Override.Value.FVoxelPinValueBase::Fixup();
	// Add replaces an entry with the same guid, so setting a parameter twice leaves one override,
	// with the later value and enabled.
	Overrides.GuidToValueOverride.Add(Guid, MoveTemp(Override));
}

namespace
{
	// Each step consumes the next argument of the Blueprint call, so the order here, stamp, name,
	// value, has to match the function's declaration.
	template <typename RefType>
	void ExecGetStamp(FFrame& Stack)
	{
		// The step returns a reference to the caller's variable if there is one and otherwise
		// fills this buffer, so the buffer has to live as long as Stamp is used.
		RefType StampBuffer;
		const RefType& Stamp = Stack.StepCompiledInRef<FStructProperty, RefType>(&StampBuffer);
		FName NameBuffer;
		const FName Name = Stack.StepCompiledInRef<FNameProperty, FName>(&NameBuffer);
		const FFrameWildcard Value(Stack);
		UVoxelParameterBlueprintLibrary::GetStampParameter(Stamp, Name, Value.Property, Value.Memory);
	}

	template <typename RefType>
	void ExecSetStamp(FFrame& Stack)
	{
		RefType StampBuffer;
		const RefType& Stamp = Stack.StepCompiledInRef<FStructProperty, RefType>(&StampBuffer);
		FName NameBuffer;
		const FName Name = Stack.StepCompiledInRef<FNameProperty, FName>(&NameBuffer);
		const FFrameWildcard Value(Stack);
		// Its value is not used: it is constructed to step over the output argument.
		[[maybe_unused]] const FFrameWildcard OutValue(Stack);
		UVoxelParameterBlueprintLibrary::SetStampParameter(Stamp, Name, Value.Property, Value.Memory);
	}

	template <typename WrapperType>
	void ExecGetSculpt(FFrame& Stack)
	{
		WrapperType WrapperBuffer;
		const WrapperType& SculptGraph = Stack.StepCompiledInRef<FStructProperty, WrapperType>(&WrapperBuffer);
		FName NameBuffer;
		const FName Name = Stack.StepCompiledInRef<FNameProperty, FName>(&NameBuffer);
		const FFrameWildcard Value(Stack);
		UVoxelParameterBlueprintLibrary::GetSculptGraphParameter(SculptGraph.Graph, SculptGraph.ParameterOverrides, Name, Value.Property, Value.Memory);
	}

	// The overrides live in the wrapper itself, so the edited wrapper goes back through an output
	// argument. The stack order is wrapper, name, value, output wrapper, output value. SculptGraph
	// can refer to the caller's own variable, and the new override is then stored there as well.
	template <typename WrapperType>
	void ExecSetSculpt(FFrame& Stack)
	{
		WrapperType WrapperBuffer;
		WrapperType& SculptGraph = Stack.StepCompiledInRef<FStructProperty, WrapperType>(&WrapperBuffer);
		FName NameBuffer;
		const FName Name = Stack.StepCompiledInRef<FNameProperty, FName>(&NameBuffer);
		const FFrameWildcard Value(Stack);
		WrapperType OutBuffer;
		WrapperType& OutSculptGraph = Stack.StepCompiledInRef<FStructProperty, WrapperType>(&OutBuffer);
		[[maybe_unused]] const FFrameWildcard OutValue(Stack);
		// Runs after all the arguments are read, so an early return inside the setter cannot leave
		// the stack half consumed.
		UVoxelParameterBlueprintLibrary::SetSculptGraphParameter(SculptGraph.Graph, SculptGraph.ParameterOverrides, Name, Value.Property, Value.Memory);
		// Always handed back, even when nothing was stored.
		OutSculptGraph.Graph = SculptGraph.Graph;
		// When input and output are the same variable the overrides are already in place, and the
		// map copy is skipped.
		if (&OutSculptGraph != &SculptGraph)
		{
			OutSculptGraph.ParameterOverrides = SculptGraph.ParameterOverrides;
		}
	}
}

// The exec functions only choose the struct type that is read from the stack. Results leave
// through the arguments, so none of them writes to RESULT_PARAM.
DEFINE_FUNCTION(UVoxelParameterBlueprintLibrary::execK2_GetVoxelHeightGraphParameter)
{
	ExecGetStamp<FVoxelHeightGraphStampRef>(Stack);
}

DEFINE_FUNCTION(UVoxelParameterBlueprintLibrary::execK2_GetVoxelVolumeGraphParameter)
{
	ExecGetStamp<FVoxelVolumeGraphStampRef>(Stack);
}

DEFINE_FUNCTION(UVoxelParameterBlueprintLibrary::execK2_GetVoxelHeightSculptGraphParameter)
{
	ExecGetSculpt<FVoxelHeightSculptGraphWrapper>(Stack);
}

DEFINE_FUNCTION(UVoxelParameterBlueprintLibrary::execK2_GetVoxelVolumeSculptGraphParameter)
{
	ExecGetSculpt<FVoxelVolumeSculptGraphWrapper>(Stack);
}

DEFINE_FUNCTION(UVoxelParameterBlueprintLibrary::execK2_SetVoxelHeightGraphParameter)
{
	ExecSetStamp<FVoxelHeightGraphStampRef>(Stack);
}

DEFINE_FUNCTION(UVoxelParameterBlueprintLibrary::execK2_SetVoxelVolumeGraphParameter)
{
	ExecSetStamp<FVoxelVolumeGraphStampRef>(Stack);
}

// The sculpt setters read one argument more than the stamp setters, the output wrapper, so the two
// templates cannot stand in for each other.
DEFINE_FUNCTION(UVoxelParameterBlueprintLibrary::execK2_SetVoxelHeightSculptGraphParameter)
{
	ExecSetSculpt<FVoxelHeightSculptGraphWrapper>(Stack);
}

DEFINE_FUNCTION(UVoxelParameterBlueprintLibrary::execK2_SetVoxelVolumeSculptGraphParameter)
{
	ExecSetSculpt<FVoxelVolumeSculptGraphWrapper>(Stack);
}
