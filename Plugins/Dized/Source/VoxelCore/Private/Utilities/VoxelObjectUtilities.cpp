#include "Utilities/VoxelObjectUtilities.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Utilities/VoxelHashUtilities.h"
#include "AssetRegistry/AssetData.h"
#include "AssetRegistry/AssetRegistryModule.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Serialization/BulkDataReader.h"
#include "Serialization/BulkDataWriter.h"
#include "UObject/SoftObjectPtr.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Serialization/BulkData.h"
#include "Templates/AlignmentTemplates.h"
#include "Templates/Casts.h"
#include "Templates/UniquePtr.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"
#include "UObject/UnrealType.h"

#include <cstdlib>

UScriptStruct* FVoxelUtilities::FindCoreUObjectStruct(const TCHAR* Name)
{
	static UPackage* Package = FindObject<UPackage>(nullptr, TEXT("/Script/CoreUObject"));
	return Package ? FindObject<UScriptStruct>(Package, Name) : nullptr;
}

TArray<UScriptStruct*> FVoxelUtilities::GetDerivedStructs(const UScriptStruct* Base, const bool bIncludeBase)
{
	TArray<UScriptStruct*> Result;
	for (TObjectIterator<UScriptStruct> It(RF_ClassDefaultObject, true, EInternalObjectFlags::Garbage); It; ++It)
	{
		UScriptStruct* Struct = *It;
		if (Struct->IsChildOf(Base) && (bIncludeBase || Struct != Base))
		{
			Result.Add(Struct);
		}
	}
	return Result;
}

TSharedRef<void> FVoxelUtilities::MakeSharedStruct(const UScriptStruct* Struct, const void* CopyFrom)
{
	check(Struct);
	const int32 Alignment = FMath::Max(Struct->GetMinAlignment(), 1);
	const int64 Size = FMath::Max<int64>(Align(int64(Struct->GetStructureSize()), int64(Alignment)), 1);
	void* Memory = FMemory::Malloc(SIZE_T(Size), uint32(Alignment));
	Struct->InitializeStruct(Memory);
	if (CopyFrom)
	{
		Struct->CopyScriptStruct(Memory, CopyFrom);
	}

	// The structure object outlives every instance of it: the engine never unloads reflected
	// native structures, and user structures are kept alive by the values' owners.
	TSharedRef<void> Shared(Memory, [Struct](void* Value)
	{
		Struct->DestroyStruct(Value);
		FMemory::Free(Value);
	});

	if (Struct->IsChildOf(FVoxelVirtualStruct::StaticStruct()))
	{
		static_cast<FVoxelVirtualStruct*>(Memory)->Internal_UpdateWeakReference(Shared);
	}
	return Shared;
}

TUniquePtr<FStructProperty> FVoxelUtilities::MakeStructProperty(const UScriptStruct* Struct)
{
	TUniquePtr<FStructProperty> Property = MakeUnique<FStructProperty>(FFieldVariant(), FName(TEXT("Value")), RF_Transient, const_cast<UScriptStruct*>(Struct));
	Property->ElementSize = Align(Struct->GetStructureSize(), FMath::Max(Struct->GetMinAlignment(), 1));
	return Property;
}

bool FVoxelUtilities::IsPersistentArchive(const FArchive& Ar)
{
	return Ar.IsPersistent() && !Ar.IsObjectReferenceCollector() && !Ar.ShouldSkipBulkData();
}

void FVoxelUtilities::SerializeBulkData(UObject* Owner, FByteBulkData& BulkData, FArchive& Ar, TFunctionRef<void(FArchive&)> Serializer)
{
	if (!IsPersistentArchive(Ar))
	{
		return;
	}
	if (Ar.IsSaving())
	{
		BulkData.RemoveBulkData();
		{
			FBulkDataWriter Writer(BulkData, true);
			Serializer(Writer);
		}
		BulkData.Serialize(Ar, Owner);
		return;
	}
	BulkData.Serialize(Ar, Owner);
	if (!Ar.IsError())
	{
		FBulkDataReader Reader(BulkData, true);
		Serializer(Reader);
		if (Reader.IsError())
		{
			UE_LOG(LogVoxel, Error, TEXT("%s: its stored bulk data is shorter than what it reads"), Owner ? *Owner->GetPathName() : TEXT("<null>"));
			Ar.SetError();
		}
	}
	BulkData.RemoveBulkData();
}

void FVoxelUtilities::SerializeObjectWithPath(FArchive& Ar, UScriptStruct*& Struct)
{
	FString Path;
	if (Ar.IsSaving() && Struct)
	{
		Path = Struct->GetPathName();
	}
	UObject* Object = Struct;
	Ar << Object;
	Ar << Path;
	Struct = Cast<UScriptStruct>(Object);
	if (Ar.IsLoading() && !Struct && !Path.IsEmpty())
	{
		Struct = FindFirstObject<UScriptStruct>(*Path);
	}
}

namespace
{
	constexpr uint64 HashTrue = 0x9fcec117d87d04c9ull;
	constexpr uint64 HashFalse = 0xc24f2b3acef690f9ull;

	FORCEINLINE uint32 Murmur3Round(uint32 Hash, uint32 Word)
	{
		Word *= 0xcc9e2d51u;
		Word = (Word << 15) | (Word >> 17);
		Word *= 0x1b873593u;
		Hash ^= Word;
		Hash = (Hash << 13) | (Hash >> 19);
		return Hash * 5 + 0xe6546b64u;
	}

	// Murmur3-32 rounds over the words, finished by their count.
	uint32 HashWords(const uint32* Words, const int64 NumWords)
	{
		uint32 Hash = 0;
		for (int64 Index = 0; Index < NumWords; Index++)
		{
			Hash = Murmur3Round(Hash, Words[Index]);
		}
		return Hash ^ uint32(NumWords);
	}

	// The element hashes of a container or of a structure's fields, folded into one: murmur3
	// rounds over their 32-bit words in memory order (low half first), finished by the word
	// count. The rounds run as hashes arrive, so no list of them is kept.
	class FHashList
	{
	public:
		FORCEINLINE void Add(const uint64 Hash)
		{
			State = Murmur3Round(State, uint32(Hash));
			State = Murmur3Round(State, uint32(Hash >> 32));
			NumWords += 2;
		}
		FORCEINLINE uint64 Finish() const
		{
			return FVoxelUtilities::MurmurHash64(uint64(State ^ NumWords) * 0xff51afd7ed558ccdull);
		}

	private:
		uint32 State = 0;
		uint32 NumWords = 0;
	};

	uint64 HashText(const FStringView Text)
	{
		return FVoxelUtilities::HashString(Text);
	}

	// The name's text with its number suffix, as ToString spells it. An entry's text never
	// changes and the display entry is the comparison entry, so index and number key the hash
	// for good; a small per-thread table keeps the text and its lock off repeated names.
	uint64 HashNameText(const FName Name)
	{
		struct FSlot
		{
			uint64 Key = 0;
			uint64 Hash = 0;
			bool bValid = false;
		};
		thread_local FSlot Slots[128];

		const uint64 Key = uint64(Name.GetComparisonIndex().ToUnstableInt()) | (uint64(uint32(Name.GetNumber())) << 32);
		FSlot& Slot = Slots[FVoxelUtilities::MurmurHash64(Key) & 127];
		if (!Slot.bValid || Slot.Key != Key)
		{
			TStringBuilder<128> Text;
			Name.AppendString(Text);
			Slot.Key = Key;
			Slot.Hash = HashText(Text.ToView());
			Slot.bValid = true;
		}
		return Slot.Hash;
	}

	// Engine value structures hashed from their raw memory.
	enum class ERawStruct : uint8
	{
		None,
		Number,
		Words,
	};

	ERawStruct GetRawStructKind(const UScriptStruct& Struct)
	{
		struct FEntry
		{
			const UScriptStruct* Struct;
			ERawStruct Kind;
		};
		// Core structures are registered at start-up and never go away: looked up once, they
		// are matched by address instead of by package and name per call.
		static const TArray<FEntry> Entries = []
		{
			const TCHAR* NumberStructs[] = {TEXT("Color"), TEXT("IntPoint")};
			const TCHAR* WordStructs[] = {TEXT("Vector2D"), TEXT("Vector"), TEXT("Vector4"), TEXT("IntVector"), TEXT("Rotator"),
				TEXT("Quat"), TEXT("Transform"), TEXT("LinearColor"), TEXT("Matrix")};
			TArray<FEntry> Result;
			for (const TCHAR* Name : NumberStructs)
			{
				if (const UScriptStruct* Found = FVoxelUtilities::FindCoreUObjectStruct(Name))
				{
					Result.Add({Found, ERawStruct::Number});
				}
			}
			for (const TCHAR* Name : WordStructs)
			{
				if (const UScriptStruct* Found = FVoxelUtilities::FindCoreUObjectStruct(Name))
				{
					Result.Add({Found, ERawStruct::Words});
				}
			}
			return Result;
		}();
		for (const FEntry& Entry : Entries)
		{
			if (Entry.Struct == &Struct)
			{
				return Entry.Kind;
			}
		}
		return ERawStruct::None;
	}

	// How an element is hashed, from its field class.
	enum class EHashKind : uint8
	{
		Bool,
		Numeric,
		Enum,
		Name,
		String,
		Text,
		SoftObject,
		Object,
		Struct,
		Array,
		Set,
		Map,
		// Kinds without a value hash of their own (delegates, interfaces).
		None,
	};

	// The nearest listed ancestor of the field class decides, which is what the chain of casts
	// it replaces decided: no property class derives from two listed classes on separate lines.
	EHashKind FindHashKind(const FFieldClass* Class)
	{
		struct FEntry
		{
			const FFieldClass* Class;
			EHashKind Kind;
		};
		static const FEntry Entries[] = {
			{FBoolProperty::StaticClass(), EHashKind::Bool},
			{FNumericProperty::StaticClass(), EHashKind::Numeric},
			{FEnumProperty::StaticClass(), EHashKind::Enum},
			{FNameProperty::StaticClass(), EHashKind::Name},
			{FStrProperty::StaticClass(), EHashKind::String},
			{FTextProperty::StaticClass(), EHashKind::Text},
			{FSoftObjectProperty::StaticClass(), EHashKind::SoftObject},
			{FObjectPropertyBase::StaticClass(), EHashKind::Object},
			{FStructProperty::StaticClass(), EHashKind::Struct},
			{FArrayProperty::StaticClass(), EHashKind::Array},
			{FSetProperty::StaticClass(), EHashKind::Set},
			{FMapProperty::StaticClass(), EHashKind::Map},
		};
		for (; Class; Class = Class->GetSuperClass())
		{
			for (const FEntry& Entry : Entries)
			{
				if (Entry.Class == Class)
				{
					return Entry.Kind;
				}
			}
		}
		return EHashKind::None;
	}

	// Field classes live as long as the program, so a class pointer keys its kind for good. A
	// small per-thread table keeps the walk up the class chain off the per-element path.
	EHashKind GetHashKind(const FFieldClass* Class)
	{
		struct FSlot
		{
			const FFieldClass* Class = nullptr;
			EHashKind Kind = EHashKind::None;
		};
		thread_local FSlot Slots[16];
		FSlot& Slot = Slots[(reinterpret_cast<UPTRINT>(Class) >> 4) & 15];
		if (Slot.Class != Class)
		{
			Slot.Class = Class;
			Slot.Kind = FindHashKind(Class);
		}
		return Slot.Kind;
	}

	uint64 HashNumber(const FProperty& Numeric, const void* Memory)
	{
		uint64 Bits = 0;
		FMemory::Memcpy(&Bits, Memory, SIZE_T(FMath::Min(Numeric.ElementSize, 8)));
		return FVoxelUtilities::MurmurHash64(Bits);
	}
}

namespace
{
	// One element of the property (fixed-size arrays are walked by the caller).
	uint64 HashElement(const FProperty& Property, const void* Memory);
}

uint64 FVoxelUtilities::HashProperty(const FProperty& Property, const void* Memory)
{
	if (Property.ArrayDim <= 1)
	{
		return HashElement(Property, Memory);
	}
	FHashList List;
	for (int32 Index = 0; Index < Property.ArrayDim; Index++)
	{
		List.Add(HashElement(Property, static_cast<const uint8*>(Memory) + Index * Property.ElementSize));
	}
	return List.Finish();
}

namespace
{
	uint64 HashElement(const FProperty& Property, const void* Memory)
	{
		using namespace FVoxelUtilities;
		// The kind is known from the class, so the casts below cannot fail.
		switch (GetHashKind(Property.GetClass()))
		{
		case EHashKind::Bool:
			return static_cast<const FBoolProperty&>(Property).GetPropertyValue(Memory) ? HashTrue : HashFalse;
		case EHashKind::Numeric:
			return HashNumber(Property, Memory);
		case EHashKind::Enum:
		{
			const FNumericProperty* Underlying = static_cast<const FEnumProperty&>(Property).GetUnderlyingProperty();
			return Underlying ? HashNumber(*Underlying, Memory) : 0;
		}
		case EHashKind::Name:
			return HashNameText(static_cast<const FNameProperty&>(Property).GetPropertyValue(Memory));
		case EHashKind::String:
			return HashText(static_cast<const FStrProperty&>(Property).GetPropertyValue(Memory));
		case EHashKind::Text:
			return HashText(static_cast<const FTextProperty&>(Property).GetPropertyValue(Memory).ToString());
		case EHashKind::SoftObject:
			return HashText(static_cast<const FSoftObjectPtr*>(Memory)->ToString());
		case EHashKind::Object:
		{
			const UObject* Value = static_cast<const FObjectPropertyBase&>(Property).GetObjectPropertyValue(Memory);
			if (!Value)
			{
				static const uint64 NullHash = HashText(FStringView());
				return NullHash;
			}
			TStringBuilder<256> Path;
			Value->GetPathName(nullptr, Path);
			return HashText(Path.ToView());
		}
		case EHashKind::Struct:
			return HashStruct(*static_cast<const FStructProperty&>(Property).Struct, Memory);
		case EHashKind::Array:
		{
			const FArrayProperty* Array = static_cast<const FArrayProperty*>(&Property);
			FScriptArrayHelper Helper(Array, Memory);
			FHashList List;
			for (int32 Index = 0; Index < Helper.Num(); Index++)
			{
				List.Add(HashProperty(*Array->Inner, Helper.GetRawPtr(Index)));
			}
			return List.Finish();
		}
		case EHashKind::Set:
		{
			// Walked in place, in the helper's order, without the helper's copy of the element list.
			const FSetProperty* Set = static_cast<const FSetProperty*>(&Property);
			FHashList List;
			Set->Ops->ForEach(const_cast<void*>(Memory), [&List, Set](void* Element, void*)
			{
				List.Add(HashProperty(*Set->ElementProp, Element));
			});
			return List.Finish();
		}
		case EHashKind::Map:
		{
			const FMapProperty* Map = static_cast<const FMapProperty*>(&Property);
			FHashList List;
			Map->Ops->ForEach(const_cast<void*>(Memory), [&List, Map](void* Key, void* Value)
			{
				List.Add(HashProperty(*Map->KeyProp, Key));
				List.Add(HashProperty(*Map->ValueProp, Value));
			});
			return List.Finish();
		}
		case EHashKind::None:
			break;
		}
		return 0;
	}
}

uint64 FVoxelUtilities::HashStruct(const UScriptStruct& Struct, const void* Memory)
{
	static const UScriptStruct* const InstancedStruct = FVoxelInstancedStruct::StaticStruct();
	if (&Struct == InstancedStruct)
	{
		const FVoxelInstancedStruct& Instanced = *static_cast<const FVoxelInstancedStruct*>(Memory);
		return Instanced.IsValid() ? HashStruct(*Instanced.GetScriptStruct(), Instanced.GetStructMemory()) : 0;
	}
	switch (GetRawStructKind(Struct))
	{
	case ERawStruct::Number:
	{
		uint64 Bits = 0;
		FMemory::Memcpy(&Bits, Memory, SIZE_T(FMath::Min(Struct.GetStructureSize(), 8)));
		return MurmurHash64(Bits ^ FVoxelUtilities::HashSeed);
	}
	case ERawStruct::Words:
		return HashWords(static_cast<const uint32*>(Memory), Struct.GetStructureSize() / 4);
	case ERawStruct::None:
		break;
	}

	FHashList List;
	for (TFieldIterator<FProperty> It(&Struct); It; ++It)
	{
		List.Add(HashProperty(**It, It->ContainerPtrToValuePtr<void>(Memory)));
	}
	return List.Finish();
}

bool FVoxelUtilities::IsFunctionInput(const FProperty& Property)
{
	if (Property.HasAnyPropertyFlags(CPF_ReturnParm))
	{
		return false;
	}
	if (Property.HasAnyPropertyFlags(CPF_OutParm))
	{
		return Property.HasAnyPropertyFlags(CPF_ReferenceParm);
	}
	return true;
}

FString FVoxelUtilities::PropertyToText(const FProperty& Property, const void* Memory, const int32 PortFlags)
{
	FString Text;
	Property.ExportTextItem_Direct(Text, Memory, nullptr, nullptr, PortFlags);
	return Text;
}

bool FVoxelUtilities::StructFromText(const UScriptStruct* Struct, const FString& Text, void* Memory)
{
	if (Text.IsEmpty())
	{
		return false;
	}
	const TUniquePtr<FStructProperty> Property = MakeStructProperty(Struct);
	return Property->ImportText_Direct(*Text, Memory, nullptr, 0x8000000, GLog) != nullptr;
}

void FVoxelUtilities::AddStructReferencedObjects(FReferenceCollector& Collector, const UScriptStruct* Struct, void* Memory)
{
	if (Struct)
	{
		Struct->CollectReferences(Memory, Collector);
	}
}

TArray<FAssetData> FVoxelUtilities::GetAssetsOfClass(const UClass* Class)
{
	TArray<FAssetData> Assets;
	IAssetRegistry* Registry = IAssetRegistry::Get();
	if (!Registry || !Class)
	{
		return Assets;
	}
	if (Registry->IsLoadingAssets())
	{
		Registry->WaitForCompletion();
	}
	Registry->GetAssetsByClass(FTopLevelAssetPath(Class), Assets, true);
	return Assets;
}

void FVoxelUtilities::AddToObjectList(TArray<UObject*>& Objects, UObject* Object)
{
	if (Object)
	{
		Objects.Add(Object);
	}
}
