// The pin state a node keeps in its saved form, read from outside bytes (tagged properties
// through the object-and-name-as-string proxy) and applied to a node with a promotable pin,
// a variadic pin and plain pins, as loading a node does. Whatever the entries, the node keeps
// a consistent pin model.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Serialization/VoxelArchive.h"
#include "Nodes/VoxelNode.h"

namespace
{
	void DeclarePins(FVoxelNode& Node)
	{
		Node.CreatePin(FVoxelPinType::MakeWildcard(), true, TEXT("A"), {}, EVoxelPinFlags::Promotable);
		Node.CreatePin(FVoxelPinType::Make<float>(), true, TEXT("Values"), EVoxelPinMetadataFlags::DisplayLast, EVoxelPinFlags::VariadicPin, 2);
		Node.CreatePin(FVoxelPinType::Make<int32>(), true, TEXT("B"));
		Node.CreatePin(FVoxelPinType::MakeWildcard(), false, TEXT("Result"), {}, EVoxelPinFlags::Promotable);
	}

	TArray<uint8> Save(const FVoxelNodeSerializedData& Data)
	{
		FVoxelArchiveWriter Writer;
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		FVoxelNodeSerializedData::StaticStruct()->SerializeItem(Proxy, const_cast<FVoxelNodeSerializedData*>(&Data), nullptr);
		return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
	}

	void CheckPins(FVoxelNode& Node)
	{
		using Kavri::Fuzz::Require;
		const auto& NameToPin = Node.GetNameToPin();
		bool bSeenOutput = false;
		float LastSortOrder = -1.f;
		for (const auto& It : NameToPin)
		{
			Require(It.Key == It.Value->Name, "pins are stored under their names");
			if (!It.Value->bIsInput)
			{
				if (!bSeenOutput)
				{
					LastSortOrder = -1.f;
				}
				bSeenOutput = true;
			}
			Require(It.Value->bIsInput != bSeenOutput, "inputs come before outputs");
			Require(It.Value->SortOrder >= LastSortOrder, "pins are sorted");
			LastSortOrder = It.Value->SortOrder;
		}
		const FVoxelVariadicPin& Values = *Node.GetNameToVariadicPin().FindChecked(TEXT("Values"));
		Require(Values.PinNames.Num() >= Values.MinArrayNum, "variadic pins keep their minimum");
		Require(NameToPin.Num() == 3 + Values.PinNames.Num(), "only element pins are added");
		for (const FName PinName : Values.PinNames)
		{
			const TSharedPtr<FVoxelPin> Pin = Node.FindPin(PinName);
			Require(Pin && Pin->ArrayOwner == FName(TEXT("Values")), "every element is a pin of its owner");
		}
		Require(Node.GetPin(TEXT("B")).Type == FVoxelPinType::Make<int32>(), "concrete pins keep their type");
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	FModuleManager::Get().LoadModule(FName(TEXT("VoxelGraph")));
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	FVoxelArchiveReader Reader(TConstArrayView64<uint8>(Data, int64(Size)));
	FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
	FVoxelNodeSerializedData Loaded;
	FVoxelNodeSerializedData::StaticStruct()->SerializeItem(Proxy, &Loaded, nullptr);

	FVoxelNode Node;
	DeclarePins(Node);
	Node.LoadSerializedData(Loaded);
	CheckPins(Node);

	// What the node saves loads back to the same pins.
	const FVoxelNodeSerializedData Saved = Node.GetSerializedData();
	FVoxelNode Reloaded;
	DeclarePins(Reloaded);
	Reloaded.LoadSerializedData(Saved);
	Kavri::Fuzz::Require(Reloaded.IsNodeIdentical(Node), "saved pin state loads back");

	FVoxelNode Copy;
	Copy = Node;
	CheckPins(Copy);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	FVoxelNode Node;
	DeclarePins(Node);
	Seeds.Add(Save(Node.GetSerializedData()));

	Node.PromotePin(Node.GetPin(TEXT("A")), FVoxelPinType::Make<float>().GetBufferType());
	Node.AddPinToArray(TEXT("Values"), TEXT("Named"));
	Node.RemovePin(TEXT("Values_0"));
	Seeds.Add(Save(Node.GetSerializedData()));

	Seeds.Add(Save(FVoxelNodeSerializedData()));

	// A megabyte and more: a variadic pin with many entries, as the node saves them.
	FVoxelNodeSerializedData Large = Node.GetSerializedData();
	TArray<FName>& PinNames = Large.VariadicPinNameToSerializedData.FindOrAdd(FName(TEXT("Values"))).PinNames;
	for (int32 Index = 0; Index < 70000; Index++)
	{
		PinNames.Add(FName(TEXT("Entry"), Index));
	}
	Seeds.Add(Save(Large));
}
