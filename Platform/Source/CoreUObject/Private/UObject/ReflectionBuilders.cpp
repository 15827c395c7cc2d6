/*
 * Builds the runtime type objects (structs, classes, enums, functions) from parameter tables.
 * Construction has two stages: a Begin call allocates the object and sets what needs no other
 * type, then the Finish call attaches class and package and fills in the rest. For structs and
 * classes that means super, metadata and properties, with Link() last. A type therefore has an
 * address before anything asks for its super or its properties. Class functions go through
 * FClassBuilder, which links each function once its parameters have been added.
 */
#include "UObject/ReflectionBuilders.h"

#include "ObjectRegistry.h"
#include "UObject/Package.h"

#include <cstring>
#include <mutex>

using namespace UE::CoreUObject::Private;

// Grants the builders write access to the type objects' protected state.
struct FReflectionBuilderAccess
{
	static FMetaDataMap& MetaData(UField* Field) { return Field->MetaDataMap; }
	static FMetaDataMap& MetaData(FProperty* Property) { return Property->MetaDataMap; }
	static void SetSizes(UStruct* Struct, int32 Size, int32 Alignment)
	{
		Struct->PropertiesSize = Size;
		Struct->MinAlignment = Alignment;
	}
	static void SetClassAndOuter(UObjectBase* Object, UClass* Class, UObject* Outer)
	{
		Object->SetClassInternal(Class);
		Object->SetOuterInternal(Outer);
	}
	static void SetName(UObjectBase* Object, FName Name) { Object->SetNameInternal(Name); }
	static TArray<TPair<FName, int64>>& EnumNames(UEnum* Enum) { return Enum->Names; }
	static TArray<FMetaDataMap>& EnumEntryMeta(UEnum* Enum) { return Enum->EntryMetaData; }
};

namespace UECodeGen_Private
{
	namespace
	{
		// A local static is constructed at the first call, so the mutex works whatever order
		// translation units are initialised in. It is recursive so that a thread already holding
		// it can lock again instead of deadlocking on itself.
		std::recursive_mutex& GetRegistrationMutex()
		{
			static std::recursive_mutex Mutex;
			return Mutex;
		}

		// A type object: made like any object, with its class and package attached once those
		// exist (the first types are each other's classes).
		template<typename T>
		T* AllocateTypeObject(const TCHAR* Name)
		{
			void* Memory = FMemory::Malloc(sizeof(T), alignof(T));
			std::memset(Memory, 0, sizeof(T));
			T* Object = static_cast<T*>(Memory);
			{
				// Class and outer are null here; AttachTypeObject or SetClassAndOuter supplies
				// them later. The initializer is alive while T's constructor runs and is destroyed
				// at the end of this block, before the internal flags are set.
				FObjectInitializer Initializer(Object, nullptr, nullptr, FName(Name), EObjectFlags(RF_Public | RF_Standalone | RF_MarkAsNative), nullptr);
				::new (Memory) T();
			}
			// Being in the root set keeps the type from being garbage collected, even when no
			// other object refers to it.
			Object->SetInternalFlags(EInternalObjectFlags::Native | EInternalObjectFlags::RootSet);
			return Object;
		}

		// Adds the object to the hash only after its class and outer are set. RenameObjectInternal
		// keeps the same rule by taking an object out of the hash before changing its name or
		// outer.
		void AttachTypeObject(UObject* Object, UClass* Class, const TCHAR* PackageName)
		{
			UPackage* Package = CreatePackage(PackageName);
			FReflectionBuilderAccess::SetClassAndOuter(Object, Class, Package);
			FObjectRegistry::Get().AddToHash(Object);
		}
	}

	// Every call needs its own UnlockRegistration on the same thread; the mutex counts nested
	// locks and is released at the last unlock.
	void LockRegistration()
	{
		GetRegistrationMutex().lock();
	}

	void UnlockRegistration()
	{
		GetRegistrationMutex().unlock();
	}

	void ApplyMetaData(FMetaDataMap& Map, FMetaDataList Meta)
	{
		for (const FMetaDataPair& Pair : Meta)
		{
			Map.Set(FName(Pair.Key), FString(Pair.Value));
		}
	}

	namespace
	{
		// The flags callers test instead of asking the operations ("has native copy", "is POD").
		EStructFlags GetStructFlagsFromOps(UScriptStruct::ICppStructOps* Ops)
		{
			// Without operations the struct gets just the flags from its parameters plus
			// STRUCT_Native.
			if (!Ops)
			{
				return STRUCT_NoFlags;
			}
			int32 Flags = STRUCT_NoFlags;
			Flags |= Ops->HasZeroConstructor() ? STRUCT_ZeroConstructor : 0;
			// Inverted compared with its neighbours: the flag records that there is no destructor
			// to run.
			Flags |= Ops->HasDestructor() ? 0 : STRUCT_NoDestructor;
			Flags |= Ops->IsPlainOldData() ? STRUCT_IsPlainOldData : 0;
			Flags |= Ops->HasCopy() ? STRUCT_CopyNative : 0;
			Flags |= Ops->HasIdentical() ? STRUCT_IdenticalNative : 0;
			Flags |= Ops->HasSerializer() ? STRUCT_SerializeNative : 0;
			Flags |= Ops->HasPostSerialize() ? STRUCT_PostSerializeNative : 0;
			Flags |= Ops->HasNetSerializer() ? STRUCT_NetSerializeNative : 0;
			Flags |= Ops->HasExportTextItem() ? STRUCT_ExportTextItemNative : 0;
			Flags |= Ops->HasImportTextItem() ? STRUCT_ImportTextItemNative : 0;
			Flags |= Ops->HasAddStructReferencedObjects() ? STRUCT_AddStructReferencedObjects : 0;
			Flags |= Ops->HasPostScriptConstruct() ? STRUCT_PostScriptConstruct : 0;
			return EStructFlags(Flags);
		}
	}

	// Ops is stored as a pointer, so it must stay valid for as long as the struct uses it. Super,
	// metadata and properties wait for FinishScriptStruct.
	UScriptStruct* BeginScriptStruct(const FStructParams& Params, int32 Size, int32 Alignment, UScriptStruct::ICppStructOps* Ops)
	{
		UScriptStruct* Struct = AllocateTypeObject<UScriptStruct>(Params.Name);
		FReflectionBuilderAccess::SetSizes(Struct, Size, Alignment);
		Struct->CppStructOps = Ops;
		Struct->StructFlags = EStructFlags(Params.Flags | STRUCT_Native | GetStructFlagsFromOps(Ops));
		return Struct;
	}

	// Takes the struct made by BeginScriptStruct. The super is fetched through a function, so it
	// is asked for only now that this struct exists. Link() comes last because it needs the super
	// and the properties added by Build to be in place.
	void FinishScriptStruct(UScriptStruct* Struct, const FStructParams& Params)
	{
		AttachTypeObject(Struct, UScriptStruct::StaticClass(), Params.PackageName);
		Struct->SetSuperStruct(Params.GetSuper ? Params.GetSuper() : nullptr);
		ApplyMetaData(FReflectionBuilderAccess::MetaData(Struct), Params.Meta);
		FPropertyListBuilder Builder(Struct);
		Params.Build(Builder);
		Struct->Link();
	}

	UClass* BeginClass(const FClassParams& Params, int32 Size, int32 Alignment, UClass::ClassConstructorType Constructor, UClass::ClassAddReferencedObjectsType AddReferencedObjects)
	{
		UClass* Class = AllocateTypeObject<UClass>(Params.Name);
		FReflectionBuilderAccess::SetSizes(Class, Size, Alignment);
		Class->ClassConstructor = Constructor;
		Class->ClassAddReferencedObjects = AddReferencedObjects;
		Class->ClassFlags = EClassFlags(Params.Flags | CLASS_Native | CLASS_Constructed);
		// A missing or empty name leaves ClassConfigName at none, which FinishClass takes as the
		// sign to inherit the super's.
		if (Params.ConfigName && *Params.ConfigName)
		{
			Class->ClassConfigName = FName(Params.ConfigName);
		}
		return Class;
	}

	void FinishClass(UClass* Class, const FClassParams& Params)
	{
		AttachTypeObject(Class, UClass::StaticClass(), Params.PackageName);
		UClass* Super = Params.GetSuper ? Params.GetSuper() : nullptr;
		// A class whose GetSuper returns the class itself is a root and gets no super; otherwise
		// its super chain would loop forever.
		Class->SetSuperStruct(Super == Class ? nullptr : Super);
		if (UClass* SuperClass = Class->GetSuperClass())
		{
			// Config and transient behaviour are inherited, as the config file is.
			Class->ClassFlags = EClassFlags(Class->ClassFlags | (SuperClass->ClassFlags & (CLASS_Config | CLASS_DefaultConfig | CLASS_Transient | CLASS_GlobalUserConfig | CLASS_ProjectUserConfig | CLASS_PerObjectConfig)));
			if (Class->ClassConfigName.IsNone())
			{
				Class->ClassConfigName = SuperClass->ClassConfigName;
			}
		}
		UClass* Within = Params.GetWithin ? Params.GetWithin() : nullptr;
		// The class's own choice comes first, then the super's. A root class that names none uses
		// itself.
		Class->ClassWithin = Within ? Within : (Class->GetSuperClass() ? Class->GetSuperClass()->ClassWithin : Class);
		ApplyMetaData(FReflectionBuilderAccess::MetaData(Class), Params.Meta);
		FPropertyListBuilder Builder(Class);
		Params.Build(Builder);
		{
			// The scope matters: ClassBuilder's destructor links the last function added, and that
			// has to happen before the class is linked.
			FClassBuilder ClassBuilder(Class);
			Params.BuildClass(ClassBuilder);
		}
		Class->Link();
	}

	UEnum* BeginEnum(const FEnumParams& Params)
	{
		return AllocateTypeObject<UEnum>(Params.Name);
	}

	void FinishEnum(UEnum* Enum, const FEnumParams& Params)
	{
		AttachTypeObject(Enum, UEnum::StaticClass(), Params.PackageName);
		Enum->CppTypeName = Params.CppType;
		TArray<TPair<FName, int64>> Names;
		for (const FEnumEntryParams& Entry : Params.Entries)
		{
			Names.Add(TPair<FName, int64>(FName(Entry.Name), Entry.Value));
		}
		Enum->SetEnums(Names, Params.CppForm, Params.bFlags ? EEnumFlags::Flags : EEnumFlags::None, true);
		// Entry metadata is held in an array parallel to the names, so it can be sized only after
		// SetEnums. The loop below walks Params.Entries by position, so entry 0 of the table
		// describes name 0 of the enum.
		TArray<FMetaDataMap>& EntryMeta = FReflectionBuilderAccess::EnumEntryMeta(Enum);
		EntryMeta.SetNum(Enum->NumEnums());
		int32 Index = 0;
		for (const FEnumEntryParams& Entry : Params.Entries)
		{
			ApplyMetaData(EntryMeta[Index++], Entry.Meta);
		}
		ApplyMetaData(FReflectionBuilderAccess::MetaData(Enum), Params.Meta);
	}

	void FPropertyListBuilder::AddProperty(FProperty* Property, FMetaDataList Meta)
	{
		ApplyMetaData(FReflectionBuilderAccess::MetaData(Property), Meta);
		Owner->AddCppProperty(Property);
	}

	// A bitfield member has no address to take an offset from, so its place is found by
	// experiment: SetBit runs on a zeroed buffer as large as the container, and the first non-zero
	// byte shows where it wrote. If Scratch[9] becomes 0x04, the property gets offset 9 and mask
	// 0x04. SetBit must set just that one bit, since the whole byte becomes the mask.
	void FPropertyListBuilder::AddBitfieldBool(const TCHAR* Name, void (*SetBit)(void*), int32 ContainerSize, EPropertyFlags Flags, FMetaDataList Meta)
	{
		TArray<uint8> Scratch;
		Scratch.SetNumZeroed(ContainerSize);
		SetBit(Scratch.GetData());
		int32 ByteOffset = INDEX_NONE;
		uint8 Mask = 0;
		for (int32 Index = 0; Index < ContainerSize; ++Index)
		{
			if (Scratch[Index])
			{
				ByteOffset = Index;
				Mask = Scratch[Index];
				break;
			}
		}
		checkf(ByteOffset != INDEX_NONE, TEXT("bitfield %s sets no bit"), Name);
		FBoolProperty* Bool = new FBoolProperty(Owner, FName(Name));
		Bool->SetBoolSize(1, false, Mask);
		Bool->Offset_Internal = ByteOffset;
		Bool->PropertyFlags |= Flags;
		AddProperty(Bool, Meta);
	}

	// AddFunction links only the function before the new one, so the last is linked here. The
	// property builders are deleted too, so references returned by AddFunction must not outlive
	// this object.
	FClassBuilder::~FClassBuilder()
	{
		FinishFunction();
		for (FPropertyListBuilder* Builder : Builders)
		{
			delete Builder;
		}
	}

	void FClassBuilder::AddInterfaceClass(UClass* InterfaceClass, int32 PointerOffset)
	{
		FImplementedInterface Interface;
		Interface.Class = InterfaceClass;
		Interface.PointerOffset = PointerOffset;
		Class->Interfaces.Add(Interface);
	}

	// Returns a builder for the function's parameters. Since these are added after the return,
	// linking waits for the next AddFunction call or the destructor.
	FPropertyListBuilder& FClassBuilder::AddFunction(const TCHAR* Name, EFunctionFlags Flags, int32 ParmsSize, int32 ParmsAlignment, FNativeFuncPtr Native, FMetaDataList Meta)
	{
		FinishFunction();
		UFunction* Function = AllocateTypeObject<UFunction>(Name);
		// A function's outer is its class, not a package, so AttachTypeObject is not used here.
		FReflectionBuilderAccess::SetClassAndOuter(Function, UFunction::StaticClass(), Class);
		FObjectRegistry::Get().AddToHash(Function);
		FReflectionBuilderAccess::SetSizes(Function, ParmsSize, ParmsAlignment);
		Function->FunctionFlags = Flags;
		// The size is kept in 16 bits, so the parameter block has to be smaller than 65536 bytes.
		Function->ParmsSize = uint16(ParmsSize);
		Function->SetNativeFunc(Native);
		ApplyMetaData(FReflectionBuilderAccess::MetaData(Function), Meta);
		if (Native)
		{
			Class->AddNativeFunction(Name, Native);
		}
		Class->AddFunctionToFunctionMap(Function, Function->GetFName());
		// Appending at the tail keeps Children in the order the functions were added. The first
		// function becomes the head of the list.
		if (LastFunction)
		{
			LastFunction->Next = Function;
		}
		else
		{
			Class->Children = Function;
		}
		LastFunction = Function;
		CurrentFunction = Function;
		FPropertyListBuilder* Builder = new FPropertyListBuilder(Function);
		Builders.Add(Builder);
		return *Builder;
	}

	// Clearing CurrentFunction makes a repeated call do nothing, so no function is linked twice.
	void FClassBuilder::FinishFunction()
	{
		if (CurrentFunction)
		{
			CurrentFunction->Link();
			CurrentFunction = nullptr;
		}
	}

	UFunction* ConstructDelegateSignature(TTypeSlot<UFunction>& Slot, const FDelegateSignatureParams& Params)
	{
		return ConstructWithSlot(Slot, [&Params](TTypeSlot<UFunction>& InSlot)
		{
			UFunction* Function = AllocateTypeObject<UFunction>(Params.Name);
			// Published before attaching and building, so code reached from those steps can
			// already find this function through the slot.
			InSlot.InProgress = Function;
			FReflectionBuilderAccess::SetSizes(Function, Params.ParmsSize, Params.ParmsAlignment);
			Function->FunctionFlags = Params.Flags;
			Function->ParmsSize = uint16(Params.ParmsSize);
			AttachTypeObject(Function, UFunction::StaticClass(), Params.PackageName);
			ApplyMetaData(FReflectionBuilderAccess::MetaData(Function), Params.Meta);
			FPropertyListBuilder Builder(Function);
			Params.Build(Builder);
			Function->Link();
			return Function;
		});
	}

	// Registration is all the constructor does, so a static instance registers its type during
	// static initialisation.
	FCompiledInType::FCompiledInType(FErasedConstruct Construct, FConstructThunk Thunk)
	{
		AddCompiledInType(Construct, Thunk);
	}

	FCompiledInPackage::FCompiledInPackage(const TCHAR* PackageName)
	{
		AddCompiledInPackage(PackageName);
	}
}

namespace UE::CoreUObject::Private
{
	// Removal comes first, while the object still has the name and outer it was hashed under. The
	// class is passed back unchanged because the helper sets class and outer together. Nothing
	// here checks whether NewName is already taken in NewOuter.
	void RenameObjectInternal(UObject* Object, FName NewName, UObject* NewOuter)
	{
		FObjectRegistry& Registry = FObjectRegistry::Get();
		Registry.RemoveFromHash(Object);
		FReflectionBuilderAccess::SetName(Object, NewName);
		FReflectionBuilderAccess::SetClassAndOuter(Object, Object->GetClass(), NewOuter);
		Registry.AddToHash(Object);
	}
}
