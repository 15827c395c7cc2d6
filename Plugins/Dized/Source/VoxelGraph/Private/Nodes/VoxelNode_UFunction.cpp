/*
 * Turns a reflected engine function into a graph node with a pin per parameter. Make, or
 * PostSerialize after loading, settles which function is wrapped, and FixupPins derives the pins
 * from its signature and the cached metadata. Initialize then matches parameters to pins and sets
 * up FunctionCache, without which Compute does nothing. Compute requests the inputs, and its task
 * runs Call, which lines up the arguments in parameter order, invokes the function and copies the
 * outputs to the query's slots.
 */
#include "Nodes/VoxelNode_UFunction.h"
#include "FunctionLibraries/VoxelUFunctionCache.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "UObject/CoreRedirects.h"
#include "Runtime/VoxelGraphQuery.h"
#include "PinTypes/VoxelPinType.h"
#include "UObject/UnrealType.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <mutex>

namespace
{
struct FMetadataKey
{
	const TCHAR* Key;
	EVoxelPinMetadataFlags Flag;
};

// Read both when Make saves metadata and when FixupPins restores flags, so a key added here takes
// effect in both.
constexpr FMetadataKey MetadataKeys[] = {
	{TEXT("HidePin"), EVoxelPinMetadataFlags::HidePin},
	{TEXT("ArrayPin"), EVoxelPinMetadataFlags::ArrayPin},
	{TEXT("PositionPin"), EVoxelPinMetadataFlags::PositionPin},
	{TEXT("SplineKeyPin"), EVoxelPinMetadataFlags::SplineKeyPin},
	{TEXT("DisplayLast"), EVoxelPinMetadataFlags::DisplayLast},
	{TEXT("HideDefault"), EVoxelPinMetadataFlags::HideDefault},
	{TEXT("ShowInDetail"), EVoxelPinMetadataFlags::ShowInDetail},
};
}

TSharedRef<FVoxelNode_UFunction> FVoxelNode_UFunction::Make(UFunction* Function)
{
	check(Function);
	const TSharedRef<FVoxelNode_UFunction> Node = MakeShared<FVoxelNode_UFunction>();
	Node->Function = Function;
	// The name and path are what PostSerialize searches by when the function pointer is unset.
	Node->CachedName = Function->GetFName();
	Node->CachedPath = Function->GetPathName();

	// The parameters' metadata is kept with the node: pins are rebuilt from it after loading.
	for (TFieldIterator<FProperty> It(Function); It; ++It)
	{
		const FProperty& Property = **It;
		// The iterator can also visit a function's local properties; CPF_Parm leaves its
		// parameters and return value.
		if (!Property.HasAnyPropertyFlags(CPF_Parm))
		{
			continue;
		}
		FVoxelFunctionNodeMetadataMap& MetadataMap = Node->MetadataMapCache.Add(Property.GetFName());
		for (const FMetadataKey& Key : MetadataKeys)
		{
			if (const FString* Value = Property.FindMetaData(Key.Key))
			{
				MetadataMap.MetadataMap.Add(FName(Key.Key), *Value);
			}
		}
	}
	Node->FixupPins();
	return Node;
}

void FVoxelNode_UFunction::FixupPins()
{
	// An unresolved function leaves the existing pins in place.
	if (!Function)
	{
		return;
	}
	// The names are collected up front because RemovePin changes the set of pins.
	const TArray<FName> PinNames = GetDeclaredPinNames();
	for (const FName PinName : PinNames)
	{
		RemovePin(PinName);
	}

	for (TFieldIterator<FProperty> It(Function); It; ++It)
	{
		const FProperty& Property = **It;
		if (!Property.HasAnyPropertyFlags(CPF_Parm))
		{
			continue;
		}
		const FVoxelPinType Type = FVoxelPinType::MakeFromFunctionProperty(Property);

		// Only the keys count: a key stored without its value still sets its flag.
		EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None;
		if (const FVoxelFunctionNodeMetadataMap* MetadataMap = MetadataMapCache.Find(Property.GetFName()))
		{
			for (const FMetadataKey& Key : MetadataKeys)
			{
				if (MetadataMap->MetadataMap.Contains(FName(Key.Key)))
				{
					Metadata |= Key.Flag;
				}
			}
		}
		// A uniform value that reaches a buffer parameter becomes a one-element buffer in Call.
		const EVoxelPinFlags Flags = Type.IsBuffer() ? EVoxelPinFlags::Promotable : EVoxelPinFlags::None;
		CreatePin(Type, FVoxelUtilities::IsFunctionInput(Property), Property.GetFName(), Metadata, Flags);
	}
}

void FVoxelNode_UFunction::PostSerialize()
{
	// The saved path goes through the engine's redirects first, so a function renamed with a
	// redirect can still be found; the lookup by name is the fallback.
	if (!Function && !CachedPath.IsEmpty())
	{
		const FCoreRedirectObjectName Redirected = FCoreRedirects::GetRedirectedName(ECoreRedirectFlags::Type_Function, FCoreRedirectObjectName(CachedPath));
		Function = FindFirstObject<UFunction>(*Redirected.ToString());
	}
	if (!Function)
	{
		Function = GVoxelFunctionRedirects->FindFunction(CachedName);
	}
	// Runs before the base class step, which therefore sees the pins of the current signature.
	FixupPins();
	FVoxelNode::PostSerialize();
}

UFunction* FVoxelNode_UFunction::FindLibraryFunction(const UClass* Class, const FName Name)
{
	check(Class);
	// Graphs may compile on several threads at once; the map only grows.
	static std::mutex Mutex;
	static TMap<TPair<const UClass*, FName>, UFunction*> Cache;
	const std::lock_guard<std::mutex> Lock(Mutex);
	if (UFunction* const* Found = Cache.Find({Class, Name}))
	{
		return *Found;
	}
	UFunction* Function = Class->FindFunctionByName(Name, EIncludeSuperFlag::IncludeSuper);
	// A miss is stored as null too: a later call for the same class and name returns null without
	// another search.
	Cache.Add({Class, Name}, Function);
	return Function;
}

FVoxelPin* FVoxelNode_UFunction::GetLastPin(FVoxelNode& Node, const bool bIsInput)
{
	// The last match in the map's iteration order wins; null means the node has no pin of that
	// direction.
	FVoxelPin* Result = nullptr;
	for (const auto& It : Node.GetNameToPin())
	{
		if (It.Value->bIsInput == bIsInput)
		{
			Result = It.Value.Get();
		}
	}
	return Result;
}

void FVoxelNode_UFunction::Initialize(FVoxelPinRefInitializer& Initializer)
{
	if (!Function)
	{
		return;
	}
	const TVoxelHashMap<FName, TSharedPtr<FVoxelPin>>& NameToPin = GetNameToPin();
	// Collected in a first pass so that a mismatch found late leaves nothing half built.
	TArray<const FProperty*, TInlineAllocator<16>> Properties;
	for (TFieldIterator<FProperty> It(Function); It; ++It)
	{
		if (!(*It)->HasAnyPropertyFlags(CPF_Parm))
		{
			continue;
		}
		// A parameter without its pin would shift every argument after it: such a node calls
		// nothing, and its outputs get their defaults.
		const TSharedPtr<FVoxelPin>* Pin = NameToPin.Find((*It)->GetFName());
		if (!Pin || (*Pin)->bIsInput != FVoxelUtilities::IsFunctionInput(**It))
		{
			return;
		}
		Properties.Add(*It);
	}

	FunctionCache = MakeShared<const FVoxelUFunctionCache>(Function);
	// The initializer keeps pointers to the references: neither array grows afterwards.
	InputPinRefs.Reset(NameToPin.Num());
	// The pin count is room enough, as each collected parameter was matched to a pin of its own.
	Parameters.Reset(NameToPin.Num());
	for (const FProperty* Property : Properties)
	{
		// Parameters keeps signature order, and InputPinRefs keeps the inputs among them in the
		// same order: for in A, out B, in C they hold A, B, C and A, C. Call depends on this.
		FParameter& Parameter = Parameters.Emplace_GetRef();
		Parameter.bIsInput = FVoxelUtilities::IsFunctionInput(*Property);
		Parameter.ParameterType = FVoxelPinType::MakeFromFunctionProperty(*Property);
		if (Parameter.bIsInput)
		{
			FVoxelInputPinRef& PinRef = InputPinRefs.Emplace_GetRef();
			PinRef.Name = Property->GetFName();
			Initializer.InitializeInputPinRef(PinRef);
		}
		else
		{
			FVoxelOutputPinRef& PinRef = Parameter.OutputPin.Emplace();
			PinRef.Name = Property->GetFName();
			Initializer.InitializeOutputPinRef(PinRef);
		}
	}
}

void FVoxelNode_UFunction::Compute(FVoxelGraphQuery& Query) const
{
	if (!FunctionCache)
	{
		return;
	}
	TArray<const FVoxelRuntimePinValue*, TInlineAllocator<16>> InputValues;
	InputValues.Reserve(InputPinRefs.Num());
	for (const FVoxelInputPinRef& PinRef : InputPinRefs)
	{
		// An input that needs no computing for this query is not queued again.
		if (PinRef.NeedsCompute(Query))
		{
			PinRef.QueueComputeUpstream(Query);
		}
		// The address is taken before the upstream work may have run; the value behind it is read
		// in the task.
		InputValues.Add(&PinRef.GetValue(Query));
	}
	Query.Context.QueueTask([this, &Query, InputValues = MoveTemp(InputValues)]
	{
		Call(Query, InputValues);
	});
}

void FVoxelNode_UFunction::Call(FVoxelGraphQuery& Query, const TConstArrayView<const FVoxelRuntimePinValue*> InputValues) const
{
	// Converted inputs and prepared outputs; never grows past its reservation, so the
	// arguments may point into it.
	TArray<FVoxelRuntimePinValue, TInlineAllocator<16>> Values;
	Values.Reserve(Parameters.Num());
	TArray<FVoxelRuntimePinValue*, TInlineAllocator<16>> Arguments;
	Arguments.Reserve(Parameters.Num());
	int32 InputIndex = 0;
	for (const FParameter& Parameter : Parameters)
	{
		if (Parameter.bIsInput)
		{
			// InputIndex moves on for inputs alone: with in A, out B, in C, argument 2 takes
			// InputValues[1].
			const FVoxelRuntimePinValue& Value = *InputValues[InputIndex++];
			if (Parameter.ParameterType.IsWildcard() || Value.GetType().CanBeUsedAs(Parameter.ParameterType))
			{
				// Implementations only read their inputs.
				Arguments.Add(const_cast<FVoxelRuntimePinValue*>(&Value));
				continue;
			}
			// A uniform pin feeding a buffer parameter: a one-element buffer, a constant to the body.
			Arguments.Add(&Values.Add_GetRef(FVoxelFunctionCallArguments::MakeInput(Value, Parameter.ParameterType)));
			continue;
		}
		Arguments.Add(&Values.Add_GetRef(FVoxelFunctionCallArguments::MakeOutput(Parameter.ParameterType)));
	}

	// Without a native implementation nothing runs: the outputs keep their prepared defaults.
	FunctionCache->Call(*this, Query, Arguments.GetData(), Arguments.Num());

	for (int32 Index = 0; Index < Parameters.Num(); Index++)
	{
		const FParameter& Parameter = Parameters[Index];
		// Arguments runs parallel to Parameters, so one index serves both. An output with no slot
		// or with an invalid value is skipped.
		if (Parameter.bIsInput || Parameter.OutputPin->ValueSlotIndex == -1 || !Arguments[Index]->IsValid())
		{
			continue;
		}
		const FVoxelPinType& PinType = Parameter.OutputPin->Type;
		FVoxelRuntimePinValue& Slot = Query.Values[Parameter.OutputPin->ValueSlotIndex];
		Slot = FVoxelFunctionCallArguments::ToPinValue(*Arguments[Index], PinType);
		// A wildcard pin has no type to impose, so the value keeps its own.
		if (!PinType.IsWildcard())
		{
			Slot.SetType(PinType);
		}
	}
}
