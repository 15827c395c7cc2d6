/*
 * Keeps one pair of input pins, a metadata reference and its value, for each name in
 * MetadataNames. The fixup removes the pins that MetadataEntries still lists and then creates them
 * anew, so that array must describe the old pins when the fixup starts. Initialize binds the
 * rebuilt pin refs, and loading turns PinNames into names before it runs the same fixup.
 */
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "Metadata/VoxelMetadataRef.h"

void FVoxelOutputNode_MetadataBase::FixupMetadataEntries()
{
	// A linked value pin took a concrete type: the rebuilt pin keeps it.
	TMap<FName, FVoxelPinType> ValueTypes;
	for (const FMetadataEntry& Entry : MetadataEntries)
	{
		if (const TSharedPtr<FVoxelPin> Pin = FindPin(Entry.ValuePin.Name))
		{
			ValueTypes.Add(Entry.ValuePin.Name, Pin->Type);
		}
		RemovePin(Entry.NamePin.Name);
		RemovePin(Entry.ValuePin.Name);
	}
	MetadataEntries.Reset();

	// Pin names are built from these names, so they must differ. A repeat is compared with the
	// names before it and counts up until it is free: three times "Entry" becomes Entry, Entry_0,
	// Entry_1.
	for (int32 Index = 0; Index < MetadataNames.Num(); Index++)
	{
		FName& Name = MetadataNames[Index];
		while (MakeArrayView(MetadataNames.GetData(), Index).Contains(Name))
		{
			Name.SetNumber(Name.GetNumber() + 1);
		}
	}

	for (const FName& Name : MetadataNames)
	{
		const FName NamePinName(TEXT("MetadataName_") + Name.ToString());
		const FName ValuePinName(TEXT("MetadataValue_") + Name.ToString());
		FMetadataEntry& Entry = MetadataEntries.AddDefaulted_GetRef();
		Entry.NamePin = CreateInputPin(FVoxelPinType::Make<FVoxelMetadataRef>(), NamePinName);
		Entry.ValuePin = CreateInputPin(FVoxelPinType::MakeWildcard().GetBufferType(), ValuePinName);
		if (const FVoxelPinType* Type = ValueTypes.Find(ValuePinName))
		{
			if (const TSharedPtr<FVoxelPin> Pin = FindPin(ValuePinName))
			{
				PromotePin(*Pin, *Type);
			}
			// The ref needs the type as well as the pin, because EvaluateMetadataPins reads
			// ValuePin.Type.
			Entry.ValuePin.Type = *Type;
		}
	}
}

void FVoxelOutputNode_MetadataBase::Initialize(FVoxelPinRefInitializer& Initializer)
{
	for (FMetadataEntry& Entry : MetadataEntries)
	{
		Initializer.InitializeInputPinRef(Entry.NamePin);
		Initializer.InitializeInputPinRef(Entry.ValuePin);
	}
}

void FVoxelOutputNode_MetadataBase::PostSerialize()
{
	// Only the number of PinNames is kept. The fixup numbers the equal names apart, and emptying
	// PinNames keeps a later call from adding them again.
	for (int32 Index = 0; Index < PinNames.Num(); Index++)
	{
		MetadataNames.Add(TEXT("Entry"));
	}
	PinNames.Empty();
	FixupMetadataEntries();
	FVoxelOutputNode::PostSerialize();
}
