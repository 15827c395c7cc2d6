#include "Nodes/VoxelNode_UFunction.h"
#include "PinTypes/VoxelPinType.h"
#include "UObject/UnrealType.h"
#include "Utilities/VoxelObjectUtilities.h"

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
	// Compilation runs on one thread at a time; the map only grows.
	static TMap<TPair<const UClass*, FName>, UFunction*> Cache;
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
