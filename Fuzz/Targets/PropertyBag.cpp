// Property bags as settings save them: the layout (names, types, type objects by path,
// containers, IDs) and then each value. A load either gives a whole bag, which saves again to
// the same bytes, or an error and an empty bag.

#include "KavriFuzz.h"

#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "StructUtils/InstancedPropertyBag.h"
#include "UObject/Class.h"
#include "UObject/NoExportTypes.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	TArray<uint8> Save(FInstancedPropertyBag& Bag)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		Bag.Serialize(Writer);
		return Bytes;
	}

	FPropertyBagPropertyDesc Desc(const TCHAR* Name, const EPropertyBagPropertyType Type, const UObject* TypeObject = nullptr)
	{
		FPropertyBagPropertyDesc Result;
		Result.Name = Name;
		Result.ValueType = Type;
		Result.ValueTypeObject = TypeObject;
		return Result;
	}
}

KAVRI_FUZZ_INIT()
{
	ProcessNewlyLoadedUObjects();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	const TArray<uint8> Bytes(Data, int32(Size));
	FMemoryReader Reader(Bytes);
	FInstancedPropertyBag Bag;
	Bag.Serialize(Reader);
	if (Reader.IsError())
	{
		Kavri::Fuzz::Require(Bag.GetNumPropertiesInType() == 0 && !Bag.GetValue(), "a refused bag is left empty");
		return;
	}
	const TArray<uint8> Saved = Save(Bag);
	FMemoryReader Again(Saved);
	FInstancedPropertyBag Reloaded;
	Reloaded.Serialize(Again);
	Kavri::Fuzz::Require(!Again.IsError() && Reloaded.GetNumPropertiesInType() == Bag.GetNumPropertiesInType(), "a loaded bag loads again once saved");
	Kavri::Fuzz::Require(Save(Reloaded) == Saved, "a loaded bag saves to the same bytes twice");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	FInstancedPropertyBag Empty;
	Seeds.Add(Save(Empty));

	// One property of each kind a graph parameter becomes, values left at their defaults.
	FInstancedPropertyBag Bag;
	Bag.AddProperty(Desc(TEXT("Height"), EPropertyBagPropertyType::Float), FGuid(1, 2, 3, 4));
	Bag.AddProperty(Desc(TEXT("Count"), EPropertyBagPropertyType::Int32), FGuid(5, 6, 7, 8));
	Bag.AddProperty(Desc(TEXT("Enabled"), EPropertyBagPropertyType::Bool), FGuid(9, 10, 11, 12));
	Bag.AddProperty(Desc(TEXT("Label"), EPropertyBagPropertyType::Name), FGuid(13, 14, 15, 16));
	Bag.AddProperty(Desc(TEXT("Scale"), EPropertyBagPropertyType::Double), FGuid(17, 18, 19, 20));
	Bag.AddProperty(Desc(TEXT("Offset"), EPropertyBagPropertyType::Struct, TBaseStructure<FVector>::Get()), FGuid(21, 22, 23, 24));
	FPropertyBagPropertyDesc Array = Desc(TEXT("Heights"), EPropertyBagPropertyType::Float);
	Array.ContainerTypes.Add(EPropertyBagContainerType::Array);
	Bag.AddProperty(Array, FGuid(25, 26, 27, 28));
	Seeds.Add(Save(Bag));

	// A megabyte and more: a string parameter holding a long text.
	FInstancedPropertyBag Large = Bag;
	Large.AddProperty(Desc(TEXT("Notes"), EPropertyBagPropertyType::String), FGuid(29, 30, 31, 32));
	const FInstancedPropertyBag::FProperty* Notes = Large.FindPropertyByName(FName(TEXT("Notes")));
	if (Notes && Notes->CachedProperty)
	{
		*Notes->CachedProperty->ContainerPtrToValuePtr<FString>(Large.GetMutableValue()) = FString::ChrN(1000000, TEXT('n'));
	}
	Seeds.Add(Save(Large));
}
