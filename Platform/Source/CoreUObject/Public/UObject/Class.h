#pragma once

#include "CoreMinimal.h"
#include "UObject/Field.h"
#include "UObject/MetaData.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"

#include <atomic>
#include <new>
#include <type_traits>

class FOutputDevice;
class FReferenceCollector;
class UPackageMap;
struct FFrame;

// A reflected type or function (the object-side counterpart of FField).
class UField : public UObject
{
	DECLARE_INTRINSIC_CLASS(UField, UObject, TEXT("/Script/CoreUObject"))

public:
	UField() = default;

	UClass* GetOwnerClass() const;
	UStruct* GetOwnerStruct() const;
	FText GetDisplayNameText() const;
	DECLARE_METADATA_ACCESSORS()

	UField* Next = nullptr;

protected:
	FMetaDataMap MetaDataMap;
	friend struct FReflectionBuilderAccess;
};

enum class EFieldIteratorFlags
{
	ExcludeSuper,
	IncludeSuper,
};

namespace EIncludeSuperFlag
{
	enum Type : int32
	{
		ExcludeSuper,
		IncludeSuper,
	};
}

// A type with properties: structures, classes and functions (whose properties are parameters).
class UStruct : public UField
{
	DECLARE_INTRINSIC_CLASS(UStruct, UField, TEXT("/Script/CoreUObject"))

public:
	UStruct() = default;
	~UStruct() override;

	UStruct* GetSuperStruct() const { return SuperStruct; }
	void SetSuperStruct(UStruct* NewSuperStruct) { SuperStruct = NewSuperStruct; }
	bool IsChildOf(const UStruct* SomeBase) const;
	template<typename T>
	bool IsChildOf() const
	{
		return IsChildOf(StaticTypeOf<T>());
	}

	int32 GetPropertiesSize() const { return PropertiesSize; }
	int32 GetMinAlignment() const { return MinAlignment; }
	int32 GetStructureSize() const;

	// This type's own properties in declaration order (iterate with TFieldIterator for the supers).
	const TArray<FProperty*>& GetOwnProperties() const { return OwnProperties; }
	FProperty* FindPropertyByName(FName InName) const;
	void AddCppProperty(FProperty* Property);

	// Zero-fills, then constructs every property (or the native constructor, for structures).
	virtual void InitializeStruct(void* Dest, int32 ArrayDim = 1) const;
	virtual void DestroyStruct(void* Dest, int32 ArrayDim = 1) const;
	void CopyScriptStructProperties(void* Dest, const void* Src, int32 ArrayDim = 1) const;

	// Tagged-property serialization of Data; Defaults (same type) makes it a delta.
	virtual void SerializeTaggedProperties(FArchive& Ar, uint8* Data, UStruct* DefaultsStruct, const uint8* Defaults, const UObject* BreakRecursionIfFullyLoad = nullptr) const;
	virtual void SerializeBin(FArchive& Ar, void* Data) const;

	// Names every UObject reference held in Data to the collector.
	void CollectReferences(const void* Data, FReferenceCollector& Collector) const;
	bool ContainsObjectReference() const;

	virtual void Link();
	FString GetPrefixCPP() const;

	UField* Children = nullptr;
	FField* ChildProperties = nullptr;

protected:
	template<typename T>
	static UStruct* StaticTypeOf();

	UStruct* SuperStruct = nullptr;
	TArray<FProperty*> OwnProperties;
	int32 PropertiesSize = 0;
	int32 MinAlignment = 1;
	friend struct FReflectionBuilderAccess;
};

// A reflected structure.
class UScriptStruct : public UStruct
{
	DECLARE_INTRINSIC_CLASS(UScriptStruct, UStruct, TEXT("/Script/CoreUObject"))

public:
	// Native behaviour of the structure's C++ type, made from TStructOpsTypeTraits.
	struct ICppStructOps
	{
		ICppStructOps(int32 InSize, int32 InAlignment)
			: Size(InSize)
			, Alignment(InAlignment)
		{
		}
		virtual ~ICppStructOps() = default;

		virtual bool HasNoopConstructor() = 0;
		virtual bool HasZeroConstructor() = 0;
		virtual void Construct(void* Dest) = 0;
		virtual bool HasDestructor() = 0;
		virtual void Destruct(void* Dest) = 0;
		virtual bool HasSerializer() = 0;
		virtual bool Serialize(FArchive& Ar, void* Data) = 0;
		virtual bool HasPostSerialize() = 0;
		virtual void PostSerialize(const FArchive& Ar, void* Data) = 0;
		virtual bool HasNetSerializer() = 0;
		virtual bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess, void* Data) = 0;
		virtual bool IsPlainOldData() = 0;
		virtual bool HasCopy() = 0;
		virtual bool Copy(void* Dest, const void* Src, int32 ArrayDim) = 0;
		virtual bool HasIdentical() = 0;
		virtual bool Identical(const void* A, const void* B, uint32 PortFlags, bool& bOutResult) = 0;
		virtual bool HasExportTextItem() = 0;
		virtual bool ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) = 0;
		virtual bool HasImportTextItem() = 0;
		virtual bool ImportTextItem(const TCHAR*& Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) = 0;
		virtual bool HasAddStructReferencedObjects() = 0;
		virtual void AddStructReferencedObjects(void* Data, FReferenceCollector& Collector) = 0;
		virtual bool HasGetTypeHash() = 0;
		virtual uint32 GetStructTypeHash(const void* Src) = 0;
		virtual bool HasPostScriptConstruct() = 0;
		virtual void PostScriptConstruct(void* Data) = 0;

		int32 GetSize() const { return Size; }
		int32 GetAlignment() const { return Alignment; }

	private:
		int32 Size;
		int32 Alignment;
	};

	template<typename CPPSTRUCT>
	struct TCppStructOps;

	UScriptStruct() = default;
	~UScriptStruct() override;

	ICppStructOps* GetCppStructOps() const { return CppStructOps; }
	EStructFlags StructFlags = STRUCT_NoFlags;
	bool HasAnyStructFlags(EStructFlags Flags) const { return (StructFlags & Flags) != 0; }

	// "FVoxelOctahedron" (the registered name has no prefix).
	FString GetStructCPPName() const;

	void InitializeStruct(void* Dest, int32 ArrayDim = 1) const override;
	void DestroyStruct(void* Dest, int32 ArrayDim = 1) const override;
	void ClearScriptStruct(void* Dest, int32 ArrayDim = 1) const;
	void CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim = 1) const;
	// Native identity when the structure has one, property-wise otherwise.
	bool CompareScriptStruct(const void* A, const void* B, uint32 PortFlags) const;
	uint32 GetStructTypeHash(const void* Src) const;
	bool HasStructTypeHash() const;

	// One instance as InitializeStruct makes it, built on first use (from any thread) and kept
	// as long as the structure: what a value is compared with when only the type's own default
	// is known, as for the elements of a container, which loading makes that way.
	const void* GetDefaultStructInstance() const;

	// Native serializer first (when it handles the data), else tagged properties; then the
	// post-serialize hook. Defaults make the tagged form a delta.
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults);

	bool ExportText(FString& ValueStr, const void* Value, const void* Defaults, UObject* OwnerObject, int32 PortFlags, UObject* ExportRootScope) const;
	const TCHAR* ImportText(const TCHAR* Buffer, void* Value, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText, const FString& StructName, bool bAllowNativeOverride = true) const;

	void PrepareCppStructOps() {}

	ICppStructOps* CppStructOps = nullptr;

private:
	mutable std::atomic<void*> DefaultStructInstance = nullptr;
};

struct FImplementedInterface
{
	UClass* Class = nullptr;
	int32 PointerOffset = 0;
	bool bImplementedByK2 = false;
};

struct FNativeFunctionLookup
{
	FName Name;
	FNativeFuncPtr Pointer = nullptr;
};

// A reflected class.
class UClass : public UStruct
{
	DECLARE_INTRINSIC_CLASS(UClass, UStruct, TEXT("/Script/CoreUObject"))

public:
	using ClassConstructorType = void (*)(const FObjectInitializer&);
	using ClassAddReferencedObjectsType = void (*)(UObject*, FReferenceCollector&);

	UClass() = default;

	UClass* GetSuperClass() const { return static_cast<UClass*>(SuperStruct); }
	bool HasAnyClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) != 0; }
	bool HasAllClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) == Flags; }
	EClassFlags GetClassFlags() const { return ClassFlags; }

	// The class default object, made on first use (config properties read from the ini).
	UObject* GetDefaultObject(bool bCreateIfNeeded = true) const;
	template<typename T>
	T* GetDefaultObject() const
	{
		return static_cast<T*>(GetDefaultObject());
	}
	FName GetDefaultObjectName() const;

	bool ImplementsInterface(const UClass* SomeInterface) const;
	UFunction* FindFunctionByName(FName InName, EIncludeSuperFlag::Type IncludeSuper = EIncludeSuperFlag::IncludeSuper) const;
	void AddFunctionToFunctionMap(UFunction* Function, FName FuncName);
	void AddNativeFunction(const TCHAR* InName, FNativeFuncPtr InPointer);
	FNativeFuncPtr FindNativeFunction(FName InName) const;

	FName GetConfigName() const { return ClassConfigName; }
	void CallAddReferencedObjects(UObject* Object, FReferenceCollector& Collector) const;
	FString GetPrefixCPPClass() const;

	ClassConstructorType ClassConstructor = nullptr;
	ClassAddReferencedObjectsType ClassAddReferencedObjects = nullptr;
	EClassFlags ClassFlags = CLASS_None;
	EClassCastFlags ClassCastFlags = EClassCastFlags::None;
	UClass* ClassWithin = nullptr;
	FName ClassConfigName;
	mutable UObject* ClassDefaultObject = nullptr;
	TArray<FImplementedInterface> Interfaces;
	TArray<FNativeFunctionLookup> NativeFunctionLookupTable;
	int32 ClassUnique = 0;

private:
	UObject* CreateDefaultObject() const;
	TArray<TPair<FName, UFunction*>> FuncMap;
};

// A reflected function: its properties are the parameters, in order, the return value last.
class UFunction : public UStruct
{
	DECLARE_INTRINSIC_CLASS(UFunction, UStruct, TEXT("/Script/CoreUObject"))

public:
	UFunction() = default;

	UClass* GetOuterUClass() const;
	bool HasAnyFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) != 0; }
	bool HasAllFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) == Flags; }
	FProperty* GetReturnProperty() const;
	FNativeFuncPtr GetNativeFunc() const { return Func; }
	void SetNativeFunc(FNativeFuncPtr InFunc) { Func = InFunc; }
	void Invoke(UObject* Obj, FFrame& Stack, RESULT_DECL);

	EFunctionFlags FunctionFlags = FUNC_None;
	uint8 NumParms = 0;
	uint16 ParmsSize = 0;
	uint16 ReturnValueOffset = 0xFFFF;

private:
	FNativeFuncPtr Func = nullptr;
};

enum class EEnumFlags : uint8
{
	None = 0,
	Flags = 1 << 0,
	NewerVersionExists = 1 << 1,
};
ENUM_CLASS_FLAGS(EEnumFlags)

enum class EGetByNameFlags
{
	None = 0,
	ErrorIfNotFound = 1 << 0,
	CaseSensitive = 1 << 1,
	CheckAuthoredName = 1 << 2,
};
ENUM_CLASS_FLAGS(EGetByNameFlags)

// A reflected enumeration. Names are stored as the C++ code qualifies them ("EFoo::Bar" for
// scoped enumerations, "Bar" for plain ones), followed by the generated "EFoo::EFoo_MAX" entry
// whose value is one above the largest.
class UEnum : public UField
{
	DECLARE_INTRINSIC_CLASS(UEnum, UField, TEXT("/Script/CoreUObject"))

public:
	enum class ECppForm
	{
		Regular,
		Namespaced,
		EnumClass,
	};

	UEnum() = default;

	bool SetEnums(TArray<TPair<FName, int64>>& InNames, ECppForm InCppForm, EEnumFlags InFlags = EEnumFlags::None, bool bAddMaxKeyIfMissing = true);

	int32 NumEnums() const { return Names.Num(); }
	FName GetNameByIndex(int32 Index) const;
	FName GetNameByValue(int64 InValue) const;
	// Without the "EFoo::" qualifier.
	FString GetNameStringByIndex(int32 Index) const;
	FString GetNameStringByValue(int64 InValue) const;
	FString GetAuthoredNameStringByIndex(int32 Index) const { return GetNameStringByIndex(Index); }
	FString GetAuthoredNameStringByValue(int64 InValue) const { return GetNameStringByValue(InValue); }
	int64 GetValueByIndex(int32 Index) const;
	int32 GetIndexByValue(int64 InValue) const;
	// Qualified or short names; INDEX_NONE when unknown.
	int32 GetIndexByName(FName InName, EGetByNameFlags Flags = EGetByNameFlags::None) const;
	int32 GetIndexByNameString(const FString& SearchString, EGetByNameFlags Flags = EGetByNameFlags::None) const;
	int64 GetValueByName(FName InName, EGetByNameFlags Flags = EGetByNameFlags::None) const;
	int64 GetValueByNameString(const FString& SearchString, EGetByNameFlags Flags = EGetByNameFlags::None) const;
	bool IsValidEnumValue(int64 InValue) const;
	bool IsValidEnumName(FName InName) const;
	// The largest value, the generated _MAX entry included.
	int64 GetMaxEnumValue() const;
	bool ContainsExistingMax() const;

	FText GetDisplayNameTextByIndex(int32 Index) const;
	FText GetDisplayNameTextByValue(int64 InValue) const;
	FString GetMetaData(const TCHAR* Key, int32 NameIndex = INDEX_NONE) const;
	bool HasMetaData(const TCHAR* Key, int32 NameIndex = INDEX_NONE) const;
	void SetMetaData(const TCHAR* Key, const TCHAR* InValue, int32 NameIndex = INDEX_NONE);

	ECppForm GetCppForm() const { return CppForm; }
	bool HasAnyEnumFlags(EEnumFlags InFlags) const { return EnumHasAnyFlags(EnumFlags, InFlags); }
	const FString& CppType() const { return CppTypeName; }
	void SetCppType(const FString& InCppType) { CppTypeName = InCppType; }
	FString GenerateEnumPrefix() const;

	// Text for a value: the enumerator's short name, flags joined by " | ".
	FString ExportValueText(int64 Value) const;
	// Parses what ExportValueText writes (qualified names and plain numbers too).
	bool ImportValueText(const FString& Text, int64& OutValue) const;
	// The index ImportValueText finds for the text of a name equal to one enumerator's name, by
	// comparing names only; INDEX_NONE when no enumerator has that name or when the text search
	// could answer otherwise (an enumerator whose short name is another's full name, say), so
	// the caller then searches by text.
	int32 GetIndexByExactName(FName InName) const;

	FString CppTypeName;

protected:
	TArray<TPair<FName, int64>> Names;
	ECppForm CppForm = ECppForm::Regular;
	EEnumFlags EnumFlags = EEnumFlags::None;
	TArray<FMetaDataMap> EntryMetaData;
	// Names as text, and where each one's short form starts: loads look enumerators up by
	// text for every stored value, and must not build a string per enumerator to do so.
	TArray<FString> NameTexts;
	TArray<int32> ShortNameStarts;
	// Lower-case full and short names with the first index that has each, sorted by text.
	TArray<TPair<FString, int32>> LowerNameIndices;
	TArray<TPair<FString, int32>> LowerShortNameIndices;
	// Whether every enumerator's own name, read back as text, finds that enumerator.
	bool bNamesFindThemselves = false;
	friend struct FReflectionBuilderAccess;
};

template<typename T>
UStruct* UStruct::StaticTypeOf()
{
	if constexpr (std::is_base_of_v<UObject, T>)
	{
		return T::StaticClass();
	}
	else
	{
		return StaticStruct<T>();
	}
}

template<typename T>
const T* GetDefault()
{
	return static_cast<const T*>(T::StaticClass()->GetDefaultObject());
}

template<typename T>
T* GetMutableDefault()
{
	return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}

template<typename T>
const T* GetDefault(UClass* Class)
{
	return static_cast<const T*>(Class->GetDefaultObject());
}
