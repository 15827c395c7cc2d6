#include "Nodes/VoxelNode.h"
#include "UObject/GCObject.h"
#include "UObject/UnrealType.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
	// While a node loads its saved pins or copies another's, sorting waits for the end: sorting
	// after each pin added made both quadratic in the number of pins (a saved node is outside
	// data and may name many thousands).
	thread_local FVoxelNode* GNodeDeferringSort = nullptr;
	thread_local TArray<FName>* GArraysToSortAfterwards = nullptr;

	// For its scope, the node's sorting waits; the caller sorts once afterwards.
	struct FDeferPinSorting
	{
		FVoxelNode* const OuterNode = GNodeDeferringSort;
		TArray<FName>* const OuterArrays = GArraysToSortAfterwards;
		TArray<FName> Arrays;

		explicit FDeferPinSorting(FVoxelNode& Node)
		{
			GNodeDeferringSort = &Node;
			GArraysToSortAfterwards = &Arrays;
		}
		~FDeferPinSorting()
		{
			GNodeDeferringSort = OuterNode;
			GArraysToSortAfterwards = OuterArrays;
		}
	};
}

namespace
{
	constexpr float DisplayLastSortOrderOffset = 10000.f;

	bool HasMetadata(EVoxelPinMetadataFlags Metadata, EVoxelPinMetadataFlags Flag)
	{
		return EnumHasAnyFlags(Metadata, Flag);
	}

	const FProperty& GetPinTypeFieldProperty()
	{
		static const FProperty* Property = [] {
			for (TFieldIterator<FObjectPropertyBase> It(FVoxelPinType::StaticStruct()); It; ++It)
			{
				return static_cast<const FProperty*>(*It);
			}
			return static_cast<const FProperty*>(nullptr);
		}();
		check(Property);
		return *Property;
	}
}

void FVoxelPinRefInitializer::Reset()
{
	InputRefMap.Reset();
	OutputRefMap.Reset();
}

void FVoxelPinRefInitializer::InitializeInputPinRef(FVoxelInputPinRef& PinRef)
{
	const TSharedPtr<FVoxelPin>& Pin = NameToPin.FindChecked(PinRef.Name);
	PinRef.Metadata = Pin->Metadata;
	if (!InputRefMap.Contains(PinRef.Name))
	{
		InputRefMap.Add_CheckNew(PinRef.Name, &PinRef);
	}
}

void FVoxelPinRefInitializer::InitializeOutputPinRef(FVoxelOutputPinRef& PinRef)
{
	const TSharedPtr<FVoxelPin>& Pin = NameToPin.FindChecked(PinRef.Name);
	PinRef.Metadata = Pin->Metadata;
	if (!OutputRefMap.Contains(PinRef.Name))
	{
		OutputRefMap.Add_CheckNew(PinRef.Name, &PinRef);
	}
}

FVoxelNode::FVoxelNode(const FVoxelNode& Other)
	: FVoxelVirtualStruct(Other)
{
	// A copy-constructed node ran no constructor of its class: the pin references sit where
	// Other's do.
	InputPinRefOffsets = Other.InputPinRefOffsets;
	OutputPinRefOffsets = Other.OutputPinRefOffsets;
	ArrayInputPinRefOffsets = Other.ArrayInputPinRefOffsets;
	*this = Other;
}

FVoxelNode& FVoxelNode::operator=(const FVoxelNode& Other)
{
	if (this == &Other)
	{
		return *this;
	}
	// The saved form is this node's own and is not taken over: it described the pins replaced here.
	MarkSavedFormStale();
	if (!NodeGuid.IsValid())
	{
		NodeGuid = FGuid::NewGuid();
	}

	FlushDeferredPins();
	// Materialising pins is no change of the value Other stands for.
	const_cast<FVoxelNode&>(Other).FlushDeferredPins();

	PinDeclarations.Reset();
	NameToPin.Reset();
	WildcardPins.Reset();
	NameToVariadicPin.Reset();
	DeclaredPinNames.Reset();

	NextSortOrder = Other.NextSortOrder;

	// Variadic pins first, so that element declarations find their owner.
	TArray<const FVoxelPinDeclaration*> Declarations;
	Declarations.Reserve(Other.PinDeclarations.Num());
	for (const auto& It : Other.PinDeclarations)
	{
		if (EnumHasAnyFlags(It.Value.Flags, EVoxelPinFlags::VariadicPin))
		{
			Declarations.Add(&It.Value);
		}
	}
	for (const auto& It : Other.PinDeclarations)
	{
		if (!EnumHasAnyFlags(It.Value.Flags, EVoxelPinFlags::VariadicPin))
		{
			Declarations.Add(&It.Value);
		}
	}
	{
		FDeferPinSorting Defer(*this);
		for (const FVoxelPinDeclaration* Declaration : Declarations)
		{
			RegisterPin(*Declaration, false);
		}
		check(Defer.Arrays.IsEmpty());
	}
	SortPins();

	DeclaredPinNames.Append(Other.DeclaredPinNames);
	// The count describes the names just taken over.
	NumDisplayLastPins = Other.NumDisplayLastPins;

	LoadSerializedData(const_cast<FVoxelNode&>(Other).GetSerializedData());
	return *this;
}

FString FVoxelNode::Internal_GetMacroName() const
{
	return TEXT("GENERATED_VOXEL_NODE_BODY");
}

void FVoxelNode::PreSerialize()
{
	// Identity checks and hashes refresh the saved form of the same nodes over and over: a
	// current one is left untouched, not even rewritten with the same values.
	if (bSavedFormCurrent && Version == 1)
	{
		return;
	}
	Version = 1;
	WriteSerializedData(SerializedDataProperty);
	bSavedFormCurrent = true;
}

void FVoxelNode::PostSerialize()
{
	// Whatever was read into the saved form, it is no longer what the pins would write.
	MarkSavedFormStale();
	// Applying an empty record would drop every element pin beyond the minimum: a second
	// call must not undo the first.
	if (!SerializedDataProperty.bIsValid)
	{
		return;
	}
	LoadSerializedData(SerializedDataProperty);
	SerializedDataProperty = FVoxelNodeSerializedData();
}

bool FVoxelNode::IsNodeIdentical(const FVoxelNode& Other) const
{
	UScriptStruct* Struct = GetStruct();
	if (Struct != Other.GetStruct())
	{
		return false;
	}

	// Identity is read through the saved form, which must describe the current pins.
	const_cast<FVoxelNode&>(*this).PreSerialize();
	const_cast<FVoxelNode&>(Other).PreSerialize();

	if (UScriptStruct::ICppStructOps* Ops = Struct->GetCppStructOps())
	{
		bool bResult = false;
		if (Ops->HasIdentical() && Ops->Identical(this, &Other, 0, bResult))
		{
			return bResult;
		}
	}

	static const FName NodeGuidName(TEXT("NodeGuid"));
	for (const UStruct* It = Struct; It; It = It->GetSuperStruct())
	{
		for (const FProperty* Property : It->GetOwnProperties())
		{
			if (Property->GetFName() == NodeGuidName)
			{
				continue;
			}
			for (int32 Index = 0; Index < Property->ArrayDim; Index++)
			{
				if (!Property->Identical_InContainer(this, &Other, Index))
				{
					return false;
				}
			}
		}
	}
	return true;
}

uint32 FVoxelNode::GetNodeHash() const
{
	const_cast<FVoxelNode&>(*this).PreSerialize();

	TArray<uint64, TInlineAllocator<8>> Words;
	Words.Add(FVoxelUtilities::MurmurHash64(uint64(reinterpret_cast<UPTRINT>(GetStruct())) ^ FVoxelUtilities::HashSeed));
	for (const UStruct* It = StaticStruct(); It; It = It->GetSuperStruct())
	{
		for (const FProperty* Property : It->GetOwnProperties())
		{
			Words.Add(FVoxelUtilities::HashProperty(*Property, Property->ContainerPtrToValuePtr<void>(this)));
		}
	}
	return uint32(FVoxelUtilities::MurmurHashBytes(Words.GetData(), Words.Num() * int32(sizeof(uint64)), 0));
}

void FVoxelNode::PromotePin(FVoxelPin& Pin, const FVoxelPinType& NewType)
{
	FlushDeferredPins();

	if (Pin.Type == NewType || !Pin.BaseType.IsWildcard())
	{
		return;
	}
	MarkSavedFormStale();
	if (Pin.Type.IsWildcard())
	{
		Pin.Type = NewType;
	}
	if (!Pin.IsPromotable())
	{
		return;
	}

	for (const auto& It : NameToPin)
	{
		FVoxelPin& Other = *It.Value;
		if (!Other.IsPromotable())
		{
			continue;
		}
		const FVoxelPinType Inner = Other.Type.GetInnerType();
		if (!NewType.IsBuffer())
		{
			Other.Type = Inner;
		}
		else if (Other.Type.IsBufferArray())
		{
			Other.Type = Inner.GetBufferArrayType();
		}
		else
		{
			Other.Type = Inner.GetBufferType();
		}
	}
}

FName FVoxelNode::CreatePin(const FVoxelPinType& Type, const bool bIsInput, const FName Name, const EVoxelPinMetadataFlags Metadata, const EVoxelPinFlags PinFlags, const int32 MinArrayNum)
{
	FVoxelPinType DeclaredType = Type;
	if (HasMetadata(Metadata, EVoxelPinMetadataFlags::ArrayPin))
	{
		DeclaredType = DeclaredType.GetInnerType().GetBufferArrayType();
	}

	FVoxelPinDeclaration Declaration;
	Declaration.MinArrayNum = MinArrayNum;
	Declaration.Name = Name;
	Declaration.bIsInput = bIsInput;
	Declaration.Flags = PinFlags;
	Declaration.BaseType = EnumHasAnyFlags(PinFlags, EVoxelPinFlags::Promotable) ? FVoxelPinType::MakeWildcard() : DeclaredType;
	Declaration.Type = DeclaredType;
	Declaration.Metadata = Metadata;
	Declaration.DisplayGroup = PinDisplayGroup;
	RegisterPin(MoveTemp(Declaration), true);

	if (HasMetadata(Metadata, EVoxelPinMetadataFlags::DisplayLast))
	{
		DeclaredPinNames.Add(Name);
		NumDisplayLastPins++;
	}
	else
	{
		DeclaredPinNames.Insert(Name, DeclaredPinNames.Num() - NumDisplayLastPins);
	}
	return Name;
}

FVoxelInputPinRef FVoxelNode::CreateInputPin(const FVoxelPinType& Type, const FName Name, const EVoxelPinMetadataFlags Metadata, const EVoxelPinFlags PinFlags)
{
	FVoxelInputPinRef PinRef;
	PinRef.Name = CreatePin(Type, true, Name, Metadata, PinFlags, 0);
	return PinRef;
}

FVoxelOutputPinRef FVoxelNode::CreateOutputPin(const FVoxelPinType& Type, const FName Name, const EVoxelPinMetadataFlags Metadata, const EVoxelPinFlags PinFlags)
{
	FVoxelOutputPinRef PinRef;
	PinRef.Name = CreatePin(Type, false, Name, Metadata, PinFlags, 0);
	return PinRef;
}

FVoxelArrayInputPinRef FVoxelNode::CreateArrayInputPin(const FVoxelPinType& Type, const FName Name, const EVoxelPinMetadataFlags Metadata, const int32 MinArrayNum, const EVoxelPinFlags PinFlags)
{
	FVoxelArrayInputPinRef PinRef;
	PinRef.Name = CreatePin(Type, true, Name, Metadata, PinFlags | EVoxelPinFlags::VariadicPin, MinArrayNum);
	return PinRef;
}

FVoxelInputPinRef FVoxelNode::DeclareInputPin(const FVoxelInputPinRef& Member, const FVoxelPinType& Type, const FName Name, const EVoxelPinMetadataFlags Metadata, const EVoxelPinFlags PinFlags)
{
	InputPinRefOffsets.Add(GetMemberOffset(&Member));
	return CreateInputPin(Type, Name, Metadata, PinFlags);
}

FVoxelOutputPinRef FVoxelNode::DeclareOutputPin(const FVoxelOutputPinRef& Member, const FVoxelPinType& Type, const FName Name, const EVoxelPinMetadataFlags Metadata, const EVoxelPinFlags PinFlags)
{
	OutputPinRefOffsets.Add(GetMemberOffset(&Member));
	return CreateOutputPin(Type, Name, Metadata, PinFlags);
}

FVoxelArrayInputPinRef FVoxelNode::DeclareArrayInputPin(const FVoxelArrayInputPinRef& Member, const FVoxelPinType& Type, const FName Name, const EVoxelPinMetadataFlags Metadata, const int32 MinArrayNum, const EVoxelPinFlags PinFlags)
{
	ArrayInputPinRefOffsets.Add(GetMemberOffset(&Member));
	return CreateArrayInputPin(Type, Name, Metadata, MinArrayNum, PinFlags);
}

void FVoxelNode::RemovePin(const FName Name)
{
	FlushDeferredPins();
	MarkSavedFormStale();

	if (const TSharedPtr<FVoxelPin>* Pin = NameToPin.Find(Name))
	{
		if (!(*Pin)->ArrayOwner.IsNone())
		{
			if (const TSharedPtr<FVoxelVariadicPin>* VariadicPin = NameToVariadicPin.Find((*Pin)->ArrayOwner))
			{
				(*VariadicPin)->PinNames.Remove(Name);
			}
		}
	}

	PinDeclarations.Remove(Name);
	if (NameToPin.Remove(Name))
	{
		if (GNodeDeferringSort == this)
		{
			// Made again by the sort that ends the deferral; until then it must not point to the pin.
			WildcardPins.Reset();
		}
		else
		{
			UpdateWildcardPins();
		}
	}

	// Keep the count of DisplayLast names equal to what the tail holds, so that later names
	// are still placed in front of it.
	for (int32 Index = DeclaredPinNames.Num() - 1; Index >= 0; Index--)
	{
		if (DeclaredPinNames[Index] != Name)
		{
			continue;
		}
		if (Index >= DeclaredPinNames.Num() - NumDisplayLastPins)
		{
			NumDisplayLastPins--;
		}
		DeclaredPinNames.RemoveAt(Index);
	}
}

FName FVoxelNode::AddPinToArray(const FName ArrayName, const FName PinName)
{
	int32 FirstNumberToTry = 0;
	return AddPinToArrayFrom(ArrayName, PinName, FirstNumberToTry);
}

FName FVoxelNode::AddPinToArrayFrom(const FName ArrayName, const FName PinName, int32& FirstNumberToTry)
{
	FlushDeferredPins();

	const TSharedPtr<FVoxelVariadicPin>* VariadicPinPtr = NameToVariadicPin.Find(ArrayName);
	if (!VariadicPinPtr)
	{
		return {};
	}
	const FVoxelVariadicPin& VariadicPin = **VariadicPinPtr;

	const auto IsTaken = [&](const FName Name) {
		return NameToPin.Contains(Name) || NameToVariadicPin.Contains(Name);
	};

	FName NewName = PinName;
	if (NewName.IsNone())
	{
		NewName = FName(ArrayName.ToString() + TEXT("_0"));
		if (FirstNumberToTry > NewName.GetNumber())
		{
			NewName.SetNumber(FirstNumberToTry);
		}
		while (IsTaken(NewName))
		{
			NewName.SetNumber(NewName.GetNumber() + 1);
		}
		FirstNumberToTry = NewName.GetNumber() + 1;
	}
	if (IsTaken(NewName))
	{
		return {};
	}

	FVoxelPinDeclaration Declaration;
	Declaration.ArrayOwner = ArrayName;
	Declaration.MinArrayNum = VariadicPin.MinArrayNum;
	Declaration.Name = NewName;
	Declaration.bIsInput = VariadicPin.bIsInput;
	Declaration.SortOrder = VariadicPin.SortOrder;
	Declaration.Flags = VariadicPin.Flags;
	Declaration.BaseType = VariadicPin.BaseType;
	Declaration.Type = VariadicPin.Type;
	Declaration.Metadata = VariadicPin.Metadata;
	Declaration.DisplayGroup = VariadicPin.DisplayGroup;
	RegisterPin(MoveTemp(Declaration), true);

	FixupArrayPinsSortOrder(ArrayName);
	return NewName;
}

const TVoxelHashMap<FName, TSharedPtr<FVoxelPin>>& FVoxelNode::GetNameToPin()
{
	FlushDeferredPins();
	// The caller may write to what it gets.
	MarkSavedFormStale();
	return NameToPin;
}

const TVoxelHashMap<FName, TSharedPtr<FVoxelVariadicPin>>& FVoxelNode::GetNameToVariadicPin()
{
	FlushDeferredPins();
	// The caller may write to what it gets.
	MarkSavedFormStale();
	return NameToVariadicPin;
}

TSharedPtr<FVoxelPin> FVoxelNode::FindPin(const FName Name)
{
	FlushDeferredPins();
	// The caller may write to what it gets.
	MarkSavedFormStale();
	return NameToPin.FindRef(Name);
}

FVoxelPin& FVoxelNode::GetPin(const FName Name)
{
	FlushDeferredPins();
	// The caller may write to what it gets.
	MarkSavedFormStale();
	return *NameToPin.FindChecked(Name);
}

const TArray<FName>& FVoxelNode::GetDeclaredPinNames()
{
	FlushDeferredPins();
	return DeclaredPinNames;
}

TOptional<bool> FVoxelNode::ArePromotablePinsBuffers()
{
	if (CachedArePromotablePinsBuffers.IsSet())
	{
		return CachedArePromotablePinsBuffers;
	}

	FlushDeferredPins();
	for (const auto& It : NameToPin)
	{
		if (It.Value->IsPromotable())
		{
			return It.Value->Type.IsBuffer();
		}
	}
	return {};
}

void FVoxelNode::FlushDeferredPins()
{
	if (!bDeferPins)
	{
		return;
	}
	bDeferPins = false;

	TArray<FVoxelPinDeclaration> Declarations = MoveTemp(DeferredPins);
	DeferredPins.Reset();
	for (FVoxelPinDeclaration& Declaration : Declarations)
	{
		RegisterPin(MoveTemp(Declaration), true);
	}
}

FVoxelNodeSerializedData FVoxelNode::GetSerializedData()
{
	FVoxelNodeSerializedData Data;
	WriteSerializedData(Data);
	return Data;
}

void FVoxelNode::WriteSerializedData(FVoxelNodeSerializedData& Data)
{
	FlushDeferredPins();
	Data.bIsValid = true;

	// Identity checks refresh the saved form of nodes whose pins rarely change: when the
	// entries are already the right ones, in the right order, only the values are written.
	bool bSameTypeKeys = Data.NameToPinType.Num() == WildcardPins.Num();
	if (bSameTypeKeys)
	{
		auto TypeIt = Data.NameToPinType.begin();
		for (const FVoxelPin* Pin : WildcardPins)
		{
			if ((*TypeIt).Key != Pin->Name)
			{
				bSameTypeKeys = false;
				break;
			}
			(*TypeIt).Value = Pin->Type;
			++TypeIt;
		}
	}
	if (!bSameTypeKeys)
	{
		Data.NameToPinType.Reset();
		for (const FVoxelPin* Pin : WildcardPins)
		{
			Data.NameToPinType.Add(Pin->Name, Pin->Type);
		}
	}

	bool bSameVariadicKeys = Data.VariadicPinNameToSerializedData.Num() == NameToVariadicPin.Num();
	if (bSameVariadicKeys)
	{
		auto VariadicIt = Data.VariadicPinNameToSerializedData.begin();
		for (const auto& It : NameToVariadicPin)
		{
			if ((*VariadicIt).Key != It.Key)
			{
				bSameVariadicKeys = false;
				break;
			}
			TArray<FName>& PinNames = (*VariadicIt).Value.PinNames;
			if (PinNames != It.Value->PinNames)
			{
				PinNames = It.Value->PinNames;
			}
			++VariadicIt;
		}
	}
	if (!bSameVariadicKeys)
	{
		Data.VariadicPinNameToSerializedData.Reset();
		for (const auto& It : NameToVariadicPin)
		{
			Data.VariadicPinNameToSerializedData.Add(It.Key, FVoxelNodeVariadicPinSerializedData{It.Value->PinNames});
		}
	}
}

void FVoxelNode::LoadSerializedData(const FVoxelNodeSerializedData& Data)
{
	FlushDeferredPins();
	MarkSavedFormStale();

	TArray<FName> ArraysToSort;
	{
		FDeferPinSorting Defer(*this);

		for (const auto& It : NameToVariadicPin)
		{
			// Emptied first: taking the names out of the list one by one would read it whole
			// each time.
			const TArray<FName> PinNames = MoveTemp(It.Value->PinNames);
			It.Value->PinNames.Reset();
			for (const FName PinName : PinNames)
			{
				RemovePin(PinName);
			}
		}

		for (const auto& It : Data.VariadicPinNameToSerializedData)
		{
			if (!NameToVariadicPin.Contains(It.Key))
			{
				continue;
			}
			// Only additions until the array's list is done, so each generated name is searched
			// for from past the last one.
			int32 FirstNumberToTry = 0;
			for (const FName PinName : It.Value.PinNames)
			{
				AddPinToArrayFrom(It.Key, PinName, FirstNumberToTry);
			}
		}

		for (const auto& It : NameToVariadicPin)
		{
			const FVoxelVariadicPin& VariadicPin = *It.Value;
			int32 FirstNumberToTry = 0;
			for (int32 Index = VariadicPin.PinNames.Num(); Index < VariadicPin.MinArrayNum; Index++)
			{
				AddPinToArrayFrom(It.Key, {}, FirstNumberToTry);
			}
		}
		ArraysToSort = MoveTemp(Defer.Arrays);
	}
	for (const FName ArrayName : ArraysToSort)
	{
		FixupArrayPinsSortOrder(ArrayName);
	}
	SortPins();

	for (const auto& It : Data.NameToPinType)
	{
		const TSharedPtr<FVoxelPin> Pin = NameToPin.FindRef(It.Key);
		if (Pin &&
			Pin->BaseType.IsWildcard() &&
			It.Value.IsValid())
		{
			Pin->Type = It.Value;
		}
	}
}

void FVoxelNode::InitializeRuntimeNode(
	const int32 InNodeIndex,
	const FVoxelNodeRefs& NodeRefs,
	FVoxelInputPinRefMap& InputRefMap,
	FVoxelOutputPinRefMap& OutputRefMap)
{
	check(!bIsRuntimeNode);
	FlushDeferredPins();

	NodeIndex = InNodeIndex;
	NodeRef = NodeRefs.NodeRef;
	OtherNodeRefs = NodeRefs.OtherNodeRefs;
	CachedArePromotablePinsBuffers = ArePromotablePinsBuffers();

	uint8* Memory = reinterpret_cast<uint8*>(this);
	{
		FVoxelPinRefInitializer Initializer(NameToPin, InputRefMap, OutputRefMap);
		for (const int32 Offset : InputPinRefOffsets)
		{
			Initializer.InitializeInputPinRef(*reinterpret_cast<FVoxelInputPinRef*>(Memory + Offset));
		}
		for (const int32 Offset : OutputPinRefOffsets)
		{
			Initializer.InitializeOutputPinRef(*reinterpret_cast<FVoxelOutputPinRef*>(Memory + Offset));
		}
		for (const int32 Offset : ArrayInputPinRefOffsets)
		{
			FVoxelArrayInputPinRef& ArrayPinRef = *reinterpret_cast<FVoxelArrayInputPinRef*>(Memory + Offset);
			const FVoxelVariadicPin& VariadicPin = *NameToVariadicPin.FindChecked(ArrayPinRef.Name);
			// Every element reference is in place before any is handed out: the maps keep
			// pointers into the array.
			ArrayPinRef.Pins.Reset();
			ArrayPinRef.Pins.Reserve(VariadicPin.PinNames.Num());
			for (const FName PinName : VariadicPin.PinNames)
			{
				FVoxelInputPinRef& PinRef = ArrayPinRef.Pins.Emplace_GetRef();
				PinRef.Name = PinName;
			}
			for (FVoxelInputPinRef& PinRef : ArrayPinRef.Pins)
			{
				Initializer.InitializeInputPinRef(PinRef);
			}
		}
		Initialize(Initializer);
	}

	SetPinRefMaps(InputRefMap, OutputRefMap);

	OutputPinRefs.Reset(OutputRefMap.Num());
	for (const auto& It : OutputRefMap)
	{
		OutputPinRefs.Add(It.Value);
	}

	bIsRuntimeNode = true;
	DeferredPins.Empty();
	InputPinRefOffsets.Empty();
	OutputPinRefOffsets.Empty();
	ArrayInputPinRefOffsets.Empty();
	PinDeclarations.Empty();
	DeclaredPinNames.Empty();
	NameToPin.Empty();
	WildcardPins.Empty();
	NameToVariadicPin.Empty();
	SerializedDataProperty = FVoxelNodeSerializedData();
	MarkSavedFormStale();
}

bool FVoxelNode::Serialize(FArchive& Ar)
{
	// Loading writes the saved form, an object reference replacement the pin types and the
	// saved form: whatever the archive, the saved form is refreshed before the next use.
	MarkSavedFormStale();
	if (Ar.GetArchiveName() == TEXT("ReplaceObjectRef"))
	{
		const FProperty& FieldProperty = GetPinTypeFieldProperty();
		ForeachPinType([&](FVoxelPinType& Type) {
			Ar << *FieldProperty.ContainerPtrToValuePtr<TObjectPtr<UField>>(&Type);
		});
	}
	return false;
}

void FVoxelNode::PostSerialize(const FArchive& Ar)
{
	MarkSavedFormStale();
	// The hook also runs after saving, when the saved form must stay as written.
	if (Ar.IsLoading())
	{
		PostSerialize();
	}
}

void FVoxelNode::AddStructReferencedObjects(FReferenceCollector& Collector)
{
	// A collector may clear or redirect the objects it is handed.
	MarkSavedFormStale();
	ForeachPinType([&](FVoxelPinType& Type) {
		FVoxelUtilities::AddStructReferencedObjects(Collector, FVoxelPinType::StaticStruct(), &Type);
	});
}

bool FVoxelNode::ImportTextItem(const TCHAR*& Buffer, const int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText)
{
	// The import writes the saved form without telling the node; the pins stay as they are.
	MarkSavedFormStale();
	return false;
}

int32 FVoxelNode::GetMemberOffset(const void* Member) const
{
	const PTRINT Offset = reinterpret_cast<const uint8*>(Member) - reinterpret_cast<const uint8*>(this);
	checkf(Offset >= 0 && Offset < MAX_int32, TEXT("A pin reference must be a member of the node declaring it"));
	return int32(Offset);
}

void FVoxelNode::RegisterPin(FVoxelPinDeclaration Declaration, const bool bAddArrayElements)
{
	MarkSavedFormStale();
	if (Declaration.ArrayOwner.IsNone() &&
		Declaration.SortOrder == 0.f)
	{
		Declaration.SortOrder = float(NextSortOrder++);
		// Raised once, when the order is handed out: declarations copied from another node
		// already carry it.
		if (HasMetadata(Declaration.Metadata, EVoxelPinMetadataFlags::DisplayLast))
		{
			Declaration.SortOrder += DisplayLastSortOrderOffset;
		}
	}

	if (bDeferPins)
	{
		DeferredPins.Add(MoveTemp(Declaration));
		return;
	}

	if (!PinDeclarations.Contains(Declaration.Name))
	{
		PinDeclarations.Add_CheckNew(Declaration.Name, Declaration);
	}

	if (EnumHasAnyFlags(Declaration.Flags, EVoxelPinFlags::VariadicPin))
	{
		if (!NameToVariadicPin.Contains(Declaration.Name))
		{
			const TSharedRef<FVoxelVariadicPin> VariadicPin = MakeShared<FVoxelVariadicPin>();
			VariadicPin->Name = Declaration.Name;
			VariadicPin->MinArrayNum = Declaration.MinArrayNum;
			VariadicPin->bIsInput = Declaration.bIsInput;
			VariadicPin->SortOrder = Declaration.SortOrder;
			VariadicPin->Flags = Declaration.Flags & ~EVoxelPinFlags::VariadicPin;
			VariadicPin->BaseType = Declaration.BaseType;
			VariadicPin->Type = Declaration.Type;
			VariadicPin->Metadata = Declaration.Metadata;
			VariadicPin->DisplayGroup = Declaration.DisplayGroup;
			NameToVariadicPin.Add_CheckNew(Declaration.Name, VariadicPin);
		}
		if (bAddArrayElements)
		{
			for (int32 Index = 0; Index < Declaration.MinArrayNum; Index++)
			{
				AddPinToArray(Declaration.Name);
			}
		}
	}
	else
	{
		if (!Declaration.ArrayOwner.IsNone())
		{
			if (const TSharedPtr<FVoxelVariadicPin>* VariadicPin = NameToVariadicPin.Find(Declaration.ArrayOwner))
			{
				(*VariadicPin)->PinNames.Add(Declaration.Name);
			}
		}
		if (!NameToPin.Contains(Declaration.Name))
		{
			const TSharedRef<FVoxelPin> Pin = MakeShared<FVoxelPin>();
			Pin->Name = Declaration.Name;
			Pin->bIsInput = Declaration.bIsInput;
			Pin->SortOrder = Declaration.SortOrder;
			Pin->ArrayOwner = Declaration.ArrayOwner;
			Pin->Flags = Declaration.Flags;
			Pin->BaseType = Declaration.BaseType;
			Pin->Metadata = Declaration.Metadata;
			Pin->Type = Declaration.Type;
			Pin->DisplayGroup = Declaration.DisplayGroup;
			NameToPin.Add_CheckNew(Declaration.Name, Pin);
		}
	}

	SortPins();
}

void FVoxelNode::SortPins()
{
	if (GNodeDeferringSort == this)
	{
		return;
	}
	// The saved form lists the Wildcard-based pins in pin order.
	MarkSavedFormStale();
	TArray<TSharedPtr<FVoxelPin>, TInlineAllocator<16>> Pins;
	Pins.Reserve(NameToPin.Num());
	for (const auto& It : NameToPin)
	{
		Pins.Add(It.Value);
	}
	Pins.Sort([](const TSharedPtr<FVoxelPin>& A, const TSharedPtr<FVoxelPin>& B) {
		if (A->bIsInput != B->bIsInput)
		{
			return A->bIsInput;
		}
		return A->SortOrder < B->SortOrder;
	});

	NameToPin.Reset();
	for (TSharedPtr<FVoxelPin>& Pin : Pins)
	{
		NameToPin.Add_CheckNew(Pin->Name, MoveTemp(Pin));
	}
	UpdateWildcardPins();
}

void FVoxelNode::UpdateWildcardPins()
{
	WildcardPins.Reset();
	for (const auto& It : NameToPin)
	{
		if (It.Value->BaseType.IsWildcard())
		{
			WildcardPins.Add(It.Value.Get());
		}
	}
}

void FVoxelNode::FixupArrayPinsSortOrder(const FName ArrayName)
{
	if (GNodeDeferringSort == this)
	{
		GArraysToSortAfterwards->AddUnique(ArrayName);
		return;
	}
	const FVoxelVariadicPin& VariadicPin = *NameToVariadicPin.FindChecked(ArrayName);
	for (int32 Index = 0; Index < VariadicPin.PinNames.Num(); Index++)
	{
		if (const TSharedPtr<FVoxelPin>* Pin = NameToPin.Find(VariadicPin.PinNames[Index]))
		{
			(*Pin)->SortOrder = VariadicPin.SortOrder + float(Index) / 100.f;
		}
	}
	SortPins();
}

void FVoxelNode::ForeachPinType(TFunctionRef<void(FVoxelPinType&)> Lambda)
{
	for (FVoxelPinDeclaration& Declaration : DeferredPins)
	{
		Lambda(Declaration.BaseType);
		Lambda(Declaration.Type);
	}
	for (auto& It : PinDeclarations)
	{
		Lambda(It.Value.BaseType);
		Lambda(It.Value.Type);
	}
	for (auto& It : NameToPin)
	{
		Lambda(It.Value->BaseType);
		Lambda(It.Value->Type);
	}
	for (auto& It : NameToVariadicPin)
	{
		Lambda(It.Value->BaseType);
		Lambda(It.Value->Type);
	}
}
