#include "Nodes/VoxelNode_UFunction.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelUFunctionCache.h"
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
	Node->CachedName = Function->GetFName();
	Node->CachedPath = Function->GetPathName();

	for (TFieldIterator<FProperty> It(Function); It; ++It)
	{
		const FProperty& Property = **It;
		if (!Property.HasAnyPropertyFlags(CPF_Parm))
		{
			continue;
		}
		const FVoxelPinType Type = FVoxelPinType::MakeFromFunctionProperty(Property);

		EVoxelPinMetadataFlags Metadata = EVoxelPinMetadataFlags::None;
		FVoxelFunctionNodeMetadataMap MetadataMap;
		for (const FMetadataKey& Key : MetadataKeys)
		{
			if (const FString* Value = Property.FindMetaData(Key.Key))
			{
				Metadata |= Key.Flag;
				MetadataMap.MetadataMap.Add(FName(Key.Key), *Value);
			}
		}
		if (MetadataMap.MetadataMap.Num() > 0)
		{
			Node->MetadataMapCache.Add(Property.GetFName(), MoveTemp(MetadataMap));
		}

		const EVoxelPinFlags Flags = Type.IsBuffer() ? EVoxelPinFlags::Promotable : EVoxelPinFlags::None;
		if (FVoxelUtilities::IsFunctionInput(Property))
		{
			Node->CreateInputPin(Type, Property.GetFName(), Metadata, Flags);
		}
		else
		{
			Node->CreateOutputPin(Type, Property.GetFName(), Metadata, Flags);
		}
	}
	return Node;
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
	Cache.Add({Class, Name}, Function);
	return Function;
}

FVoxelPin* FVoxelNode_UFunction::GetLastPin(FVoxelNode& Node, const bool bIsInput)
{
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
	FunctionCache = MakeShared<const FVoxelUFunctionCache>(Function);

	// The initializer keeps pointers to the references: the arrays are sized first.
	TArray<const FProperty*, TInlineAllocator<8>> Parameters;
	int32 NumInputs = 0;
	if (Function)
	{
		for (TFieldIterator<FProperty> It(Function); It; ++It)
		{
			if ((*It)->HasAnyPropertyFlags(CPF_Parm) && GetNameToPin().Contains((*It)->GetFName()))
			{
				Parameters.Add(*It);
				NumInputs += FVoxelUtilities::IsFunctionInput(**It) ? 1 : 0;
			}
		}
	}
	CallInputPinRefs.Reset(NumInputs);
	CallOutputPinRefs.Reset(Parameters.Num() - NumInputs);
	ParameterToPinRef.Reset(Parameters.Num());
	for (const FProperty* Parameter : Parameters)
	{
		if (FVoxelUtilities::IsFunctionInput(*Parameter))
		{
			ParameterToPinRef.Add(CallInputPinRefs.Num());
			FVoxelInputPinRef& PinRef = CallInputPinRefs.Emplace_GetRef();
			PinRef.Name = Parameter->GetFName();
			Initializer.InitializeInputPinRef(PinRef);
		}
		else
		{
			ParameterToPinRef.Add(-1 - CallOutputPinRefs.Num());
			FVoxelOutputPinRef& PinRef = CallOutputPinRefs.Emplace_GetRef();
			PinRef.Name = Parameter->GetFName();
			Initializer.InitializeOutputPinRef(PinRef);
		}
	}
}

void FVoxelNode_UFunction::Compute(FVoxelGraphQuery& Query) const
{
	for (const FVoxelInputPinRef& PinRef : CallInputPinRefs)
	{
		if (PinRef.NeedsCompute(Query))
		{
			PinRef.QueueComputeUpstream(Query);
		}
	}
	Query.Context.QueueTask([this, &Query]
	{
		TArray<FVoxelRuntimePinValue, TInlineAllocator<8>> Values;
		Values.Reserve(ParameterToPinRef.Num());
		for (const int32 PinRefIndex : ParameterToPinRef)
		{
			if (PinRefIndex >= 0)
			{
				Values.Add(CallInputPinRefs[PinRefIndex].GetValue(Query));
			}
			else
			{
				// A buffer output's record holds a buffer the implementation writes into.
				Values.Add(FVoxelFunctionCallArguments::MakeOutput(CallOutputPinRefs[-1 - PinRefIndex].Type));
			}
		}
		TArray<FVoxelRuntimePinValue*, TInlineAllocator<8>> Arguments;
		for (FVoxelRuntimePinValue& Value : Values)
		{
			Arguments.Add(&Value);
		}
		FunctionCache->Call(*this, Query, Arguments.GetData(), Arguments.Num());

		for (int32 Parameter = 0; Parameter < ParameterToPinRef.Num(); Parameter++)
		{
			const int32 PinRefIndex = ParameterToPinRef[Parameter];
			if (PinRefIndex >= 0)
			{
				continue;
			}
			const FVoxelOutputPinRef& PinRef = CallOutputPinRefs[-1 - PinRefIndex];
			if (PinRef.ValueSlotIndex != -1 && Values[Parameter].IsValid())
			{
				Query.Values[PinRef.ValueSlotIndex] = MoveTemp(Values[Parameter]);
			}
		}
	});
}
