/*
 * Checks the reflected type objects against the C++ types they describe: names and paths, super
 * chains, sizes and offsets, property classes, flags and enumerators. Further tests run what is
 * built on them, such as late registration, the StaticStruct cache, struct copy and comparison,
 * interface casts and lookups by name. Type objects are shared across the program and compared by
 * pointer, so finding an equal copy would count as an error. Types that a test registers stay
 * known afterwards, which matters to code that walks all objects.
 */
#include "ObjectTestTypes.h"

#include "Templates/Casts.h"
#include "UObject/Class.h"
#include "UObject/NoExportTypes.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilders.h"
#include "UObject/UObjectHash.h"
#include "UObject/UObjectIterator.h"
#include "UObject/UnrealType.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(Reflection, TypesRegisterUnderScriptPackageWithoutPrefix)
{
	// The reflected name drops the C++ F or U, and that shorter name is the one used in paths.
	// GetStructCPPName keeps the prefix, and an enum keeps its E, as ETestEnum below shows.
	UScriptStruct* Struct = FTestAllKinds::StaticStruct();
	EXPECT_EQ(Struct->GetName(), TEXT("TestAllKinds"));
	EXPECT_EQ(Struct->GetStructCPPName(), TEXT("FTestAllKinds"));
	EXPECT_EQ(Struct->GetOutermost()->GetName(), TEXT("/Script/CoreUObjectTests"));
	EXPECT_EQ(Struct->GetPathName(), TEXT("/Script/CoreUObjectTests.TestAllKinds"));
	// The lookup by path has to return the very object that StaticStruct returns, since types are
	// compared by pointer.
	EXPECT_EQ(FindObject<UScriptStruct>(TEXT("/Script/CoreUObjectTests.TestAllKinds")), Struct);
	EXPECT_EQ(FindObject<UClass>(TEXT("/Script/CoreUObjectTests.TestObject")), UTestObject::StaticClass());
	EXPECT_EQ(FindObject<UClass>(TEXT("/Script/CoreUObject.Object")), UObject::StaticClass());
	EXPECT_EQ(StaticEnum<ETestEnum>()->GetPathName(), TEXT("/Script/CoreUObjectTests.ETestEnum"));
	EXPECT_EQ(FindObject<UScriptStruct>(TEXT("/Script/CoreUObjectTests.NoSuchStruct")), nullptr);
	// This lookup takes the bare name without a package, unlike the FindObject calls above.
	EXPECT_EQ(FindCoreUObjectStruct(TEXT("Vector")), TBaseStructure<FVector>::Get());
	EXPECT_EQ(FindCoreUObjectStruct(TEXT("LinearColor"))->GetStructureSize(), int32(sizeof(FLinearColor)));
	// UClass is described by itself, so following GetClass from object to class ends here in a
	// loop and not in null.
	EXPECT_EQ(UClass::StaticClass()->GetClass(), UClass::StaticClass());
	EXPECT_EQ(FTestAllKinds::StaticStruct()->GetClass(), UScriptStruct::StaticClass());
}

TEST(Reflection, SuperChainsAndChildTests)
{
	EXPECT_EQ(FTestDerivedInner::StaticStruct()->GetSuperStruct(), FTestInner::StaticStruct());
	EXPECT_TRUE(FTestDerivedInner::StaticStruct()->IsChildOf(FTestInner::StaticStruct()));
	EXPECT_FALSE(FTestInner::StaticStruct()->IsChildOf(FTestDerivedInner::StaticStruct()));
	EXPECT_EQ(UTestDerivedObject::StaticClass()->GetSuperClass(), UTestObject::StaticClass());
	EXPECT_TRUE(UTestDerivedObject::StaticClass()->IsChildOf(UObject::StaticClass()));
	// The null super class of UObject is what ends a walk up the chain.
	EXPECT_EQ(UObject::StaticClass()->GetSuperClass(), nullptr);
	EXPECT_TRUE(UTestObject::StaticClass()->ImplementsInterface(UTestInterface::StaticClass()));
	// The interface has to be seen on the derived class as well as on UTestObject; the UTestOwner
	// check shows that the answer is not simply yes for any class.
	EXPECT_TRUE(UTestDerivedObject::StaticClass()->ImplementsInterface(UTestInterface::StaticClass()));
	EXPECT_FALSE(UTestOwner::StaticClass()->ImplementsInterface(UTestInterface::StaticClass()));
	// UObject here means that any object may serve as the outer.
	EXPECT_EQ(UTestObject::StaticClass()->ClassWithin, UObject::StaticClass());
	EXPECT_TRUE(UTestSettings::StaticClass()->HasAnyClassFlags(CLASS_Config));
	EXPECT_EQ(UTestSettings::StaticClass()->GetConfigName(), FName(TEXT("Engine")));
	EXPECT_TRUE(UDeveloperSettings::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
}

TEST(Reflection, PropertiesInDeclarationOrderWithOffsetsFlagsAndMetadata)
{
	TArray<FString> Names;
	// The iterator goes on into the super struct, which is why a derived type with one member of
	// its own gives three names.
	for (TFieldIterator<FProperty> It(FTestDerivedInner::StaticStruct()); It; ++It)
	{
		Names.Add(It->GetName());
	}
	// Own members first, then the base's.
	ASSERT_EQ(Names.Num(), 3);
	EXPECT_EQ(Names[0], TEXT("Extra"));
	EXPECT_EQ(Names[1], TEXT("Value"));
	EXPECT_EQ(Names[2], TEXT("Label"));

	UScriptStruct* Struct = FTestAllKinds::StaticStruct();
	// Size and alignment must match the compiler's, because callers reserve raw memory by them
	// before a struct is built in it.
	EXPECT_EQ(Struct->GetStructureSize(), int32(sizeof(FTestAllKinds)));
	EXPECT_EQ(Struct->GetMinAlignment(), int32(alignof(FTestAllKinds)));
	FIntProperty* I32 = CastField<FIntProperty>(Struct->FindPropertyByName(TEXT("I32")));
	ASSERT_NE(I32, nullptr);
	// Access through a property adds this offset to the container's address, so a difference from
	// offsetof would read and write some other member.
	EXPECT_EQ(I32->GetOffset_ForInternal(), int32(offsetof(FTestAllKinds, I32)));
	FProperty* Fixed = Struct->FindPropertyByName(TEXT("Fixed"));
	ASSERT_NE(Fixed, nullptr);
	// A C array is one property with a count, not three properties, so code that walks properties
	// must also loop over ArrayDim.
	EXPECT_EQ(Fixed->ArrayDim, 3);
	EXPECT_TRUE(Struct->FindPropertyByName(TEXT("TransientValue"))->HasAnyPropertyFlags(CPF_Transient));

	FProperty* Value = UTestObject::StaticClass()->FindPropertyByName(TEXT("Value"));
	ASSERT_NE(Value, nullptr);
	EXPECT_TRUE(Value->HasAllPropertyFlags(CPF_Edit));
	EXPECT_EQ(Value->GetMetaData(TEXT("Category")), TEXT("Test"));
	// Metadata values are text, so the limit is compared as a string and not as a number.
	EXPECT_EQ(Value->GetMetaData(TEXT("ClampMin")), TEXT("0"));
	EXPECT_FALSE(Value->HasMetaData(TEXT("ClampMax")));
}

TEST(Reflection, PropertyKindsFollowTheCppTypes)
{
	UScriptStruct* Struct = FTestAllKinds::StaticStruct();
	// A wrong name gives null here, and CastField gives null for a property of another class, so a
	// non-null result confirms both the name and the kind.
	auto Find = [Struct](const TCHAR* Name) { return Struct->FindPropertyByName(FName(Name)); };
	EXPECT_NE(CastField<FBoolProperty>(Find(TEXT("bFlag"))), nullptr);
	EXPECT_NE(CastField<FInt8Property>(Find(TEXT("I8"))), nullptr);
	EXPECT_NE(CastField<FInt64Property>(Find(TEXT("I64"))), nullptr);
	EXPECT_NE(CastField<FUInt64Property>(Find(TEXT("U64"))), nullptr);
	EXPECT_NE(CastField<FFloatProperty>(Find(TEXT("Float"))), nullptr);
	EXPECT_NE(CastField<FDoubleProperty>(Find(TEXT("Double"))), nullptr);
	EXPECT_NE(CastField<FNameProperty>(Find(TEXT("Name"))), nullptr);
	EXPECT_NE(CastField<FStrProperty>(Find(TEXT("String"))), nullptr);
	EXPECT_NE(CastField<FTextProperty>(Find(TEXT("Text"))), nullptr);
	FEnumProperty* Enum = CastField<FEnumProperty>(Find(TEXT("Enum")));
	ASSERT_NE(Enum, nullptr);
	EXPECT_EQ(Enum->GetEnum(), StaticEnum<ETestEnum>());
	// An enum class gets an enum property that wraps a second property for its storage, here a
	// byte.
	EXPECT_NE(CastField<FByteProperty>(Enum->GetUnderlyingProperty()), nullptr);
	FByteProperty* ByteEnum = CastField<FByteProperty>(Find(TEXT("ByteEnum")));
	ASSERT_NE(ByteEnum, nullptr);
	// The namespaced enum is stored differently from the enum class above: the byte property
	// itself points to the enum. A plain uint8 uses the same property class, and only its null
	// Enum, checked next, tells the two apart.
	EXPECT_EQ(ByteEnum->Enum, StaticEnum<ETestByteEnum::Type>());
	EXPECT_EQ(CastField<FByteProperty>(Find(TEXT("U8")))->Enum, nullptr);
	FObjectProperty* Object = CastField<FObjectProperty>(Find(TEXT("Object")));
	ASSERT_NE(Object, nullptr);
	EXPECT_EQ(Object->PropertyClass, UTestObject::StaticClass());
	FClassProperty* Class = CastField<FClassProperty>(Find(TEXT("Class")));
	ASSERT_NE(Class, nullptr);
	// PropertyClass and MetaClass answer different questions: for a class reference, MetaClass is
	// the base that a stored class must derive from.
	EXPECT_EQ(Class->MetaClass, UObject::StaticClass());
	EXPECT_EQ(CastField<FSoftObjectProperty>(Find(TEXT("SoftObject")))->PropertyClass, UTestObject::StaticClass());
	EXPECT_NE(CastField<FSoftClassProperty>(Find(TEXT("SoftClass"))), nullptr);
	EXPECT_NE(CastField<FWeakObjectProperty>(Find(TEXT("WeakObject"))), nullptr);
	// A soft path is an ordinary struct to reflection, unlike SoftObject, which has a property
	// class of its own.
	EXPECT_EQ(CastField<FStructProperty>(Find(TEXT("SoftPath")))->Struct, FSoftObjectPath::StaticStruct());
	FArrayProperty* Array = CastField<FArrayProperty>(Find(TEXT("InnerArray")));
	ASSERT_NE(Array, nullptr);
	// The element type is described by a nested property, so code that handles an array has to go
	// one level down, and for a map two ways, into KeyProp and ValueProp.
	EXPECT_EQ(CastField<FStructProperty>(Array->Inner)->Struct, FTestInner::StaticStruct());
	EXPECT_NE(CastField<FSetProperty>(Find(TEXT("NameSet"))), nullptr);
	FMapProperty* Map = CastField<FMapProperty>(Find(TEXT("ByGuid")));
	ASSERT_NE(Map, nullptr);
	EXPECT_EQ(CastField<FStructProperty>(Map->KeyProp)->Struct, TBaseStructure<FGuid>::Get());
	EXPECT_NE(CastField<FArrayProperty>(Map->ValueProp), nullptr);
	EXPECT_EQ(CastField<FStructProperty>(Find(TEXT("Vector")))->Struct->GetName(), TEXT("Vector"));
}

TEST(Reflection, BitfieldBoolsFindTheirByteAndMask)
{
	UScriptStruct* Struct = FTestAllKinds::StaticStruct();
	FBoolProperty* Flag = CastField<FBoolProperty>(Struct->FindPropertyByName(TEXT("bFlag")));
	FBoolProperty* Other = CastField<FBoolProperty>(Struct->FindPropertyByName(TEXT("bOtherFlag")));
	FBoolProperty* Native = CastField<FBoolProperty>(Struct->FindPropertyByName(TEXT("bNative")));
	ASSERT_TRUE(Flag && Other && Native);
	// A bitfield flag is one bit that is reached through a mask, while a native bool owns its
	// whole byte.
	EXPECT_FALSE(Flag->IsNativeBool());
	EXPECT_TRUE(Native->IsNativeBool());
	// Flags packed into one byte differ only in their masks; with equal masks, setting one would
	// change the other.
	EXPECT_NE(Flag->GetFieldMask(), Other->GetFieldMask());

	FTestAllKinds Value;
	// The defaults differ, false and true, so reading is tried on a clear bit and on a set one.
	EXPECT_FALSE(Flag->GetPropertyValue_InContainer(&Value));
	EXPECT_TRUE(Other->GetPropertyValue_InContainer(&Value));
	// The two writes go in opposite directions. If the second one stored a whole byte instead of
	// its bit, it would also clear the flag that the first has just set.
	Flag->SetPropertyValue_InContainer(&Value, true);
	Other->SetPropertyValue_InContainer(&Value, false);
	EXPECT_TRUE(Value.bFlag);
	EXPECT_FALSE(Value.bOtherFlag);
	Native->SetPropertyValue_InContainer(&Value, true);
	EXPECT_TRUE(Value.bNative);
}

TEST(Reflection, EnumerationsKeepValuesNamesAndTheGeneratedMax)
{
	UEnum* Enum = StaticEnum<ETestEnum>();
	ASSERT_NE(Enum, nullptr);
	// 0, 1, 3 and the generated ETestEnum_MAX at 4.
	EXPECT_EQ(Enum->NumEnums(), 4);
	// The generated maximum is the highest value plus one, 3 + 1 = 4. It is counted by NumEnums
	// and sits at the last index, 3, so loops over the real enumerators must leave it out.
	EXPECT_EQ(Enum->GetMaxEnumValue(), 4);
	EXPECT_EQ(Enum->GetNameByIndex(3), FName(TEXT("ETestEnum::ETestEnum_MAX")));
	EXPECT_TRUE(Enum->ContainsExistingMax());
	// Index and value are not the same: the enum has no 2, so index 2 holds the value 3.
	EXPECT_EQ(Enum->GetValueByIndex(2), 3);
	EXPECT_EQ(Enum->GetNameByValue(3), FName(TEXT("ETestEnum::Three")));
	EXPECT_EQ(Enum->GetNameStringByValue(3), TEXT("Three"));
	EXPECT_EQ(Enum->GetValueByName(TEXT("ETestEnum::One")), 1);
	EXPECT_EQ(Enum->GetValueByNameString(TEXT("Three")), 3);
	// A missing name answers INDEX_NONE, which is -1, so an enumerator with the value -1 could not
	// be told from a failed lookup.
	EXPECT_EQ(Enum->GetValueByNameString(TEXT("Two")), INDEX_NONE);
	EXPECT_TRUE(Enum->IsValidEnumValue(3));
	EXPECT_FALSE(Enum->IsValidEnumValue(2));
	EXPECT_EQ(Enum->GetDisplayNameTextByValue(3).ToString(), TEXT("Number Three"));
	EXPECT_EQ(Enum->GetDisplayNameTextByValue(1).ToString(), TEXT("One"));

	UEnum* Plain = StaticEnum<ETestPlainEnum>();
	// A plain enum puts its names into the surrounding scope, so the stored name has no
	// ETestPlainEnum:: in front. The maximum again follows the highest value, 20 + 1 = 21.
	EXPECT_EQ(Plain->GetNameByValue(20), FName(TEXT("TPE_Second")));
	EXPECT_EQ(Plain->GetNameByIndex(2), FName(TEXT("ETestPlainEnum_MAX")));
	EXPECT_EQ(Plain->GetMaxEnumValue(), 21);

	UEnum* Flags = StaticEnum<ETestFlags>();
	EXPECT_TRUE(Flags->HasAnyEnumFlags(EEnumFlags::Flags));
	EXPECT_EQ(Flags->ExportValueText(int64(ETestFlags::Red) | int64(ETestFlags::Blue)), TEXT("Red | Blue"));
	int64 Parsed = 0;
	EXPECT_TRUE(Flags->ImportValueText(TEXT("Green | Blue"), Parsed));
	EXPECT_EQ(Parsed, int64(ETestFlags::Green) | int64(ETestFlags::Blue));
	// One unknown name fails the whole list, even though Green is valid.
	EXPECT_FALSE(Flags->ImportValueText(TEXT("Green | Purple"), Parsed));
}

// Every stored enumeration value is looked up by its text: the lookup must find the first
// enumerator that matches, in any spelling the loaders accept.
TEST(Reflection, EnumeratorsAreFoundByEveryAcceptedSpelling)
{
	UEnum* Enum = StaticEnum<ETestEnum>();
	ASSERT_NE(Enum, nullptr);
	// Case is ignored unless CaseSensitive is given. EOldName::One gives 1 although the prefix is
	// not this enum's name: the part after the colons decides, so text stored before an enum was
	// renamed still loads. Nothing is trimmed and no partial name matches, so Thre and a Three
	// with a trailing blank both fail.
	const struct
	{
		const TCHAR* Text;
		EGetByNameFlags Flags;
		int64 Value;
	} Cases[] = {
		{TEXT("ETestEnum::Three"), EGetByNameFlags::None, 3},
		{TEXT("etestenum::THREE"), EGetByNameFlags::None, 3},
		{TEXT("Three"), EGetByNameFlags::None, 3},
		{TEXT("tHREE"), EGetByNameFlags::None, 3},
		{TEXT("EOldName::One"), EGetByNameFlags::None, 1},
		{TEXT("ETestEnum::ETestEnum_MAX"), EGetByNameFlags::None, 4},
		{TEXT("ETestEnum::Thre"), EGetByNameFlags::None, INDEX_NONE},
		{TEXT("Three "), EGetByNameFlags::None, INDEX_NONE},
		{TEXT(""), EGetByNameFlags::None, INDEX_NONE},
		{TEXT("ETestEnum::Three"), EGetByNameFlags::CaseSensitive, 3},
		{TEXT("Three"), EGetByNameFlags::CaseSensitive, 3},
		{TEXT("three"), EGetByNameFlags::CaseSensitive, INDEX_NONE},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Enum->GetValueByNameString(Case.Text, Case.Flags), Case.Value) << TCHAR_TO_UTF8(Case.Text);
	}

	UEnum* Plain = StaticEnum<ETestPlainEnum>();
	EXPECT_EQ(Plain->GetValueByNameString(TEXT("tpe_second")), 20);
	// The prefix is also dropped for a plain enum, whose own names have none.
	EXPECT_EQ(Plain->GetValueByNameString(TEXT("Other::TPE_Second")), 20);

	// Stored text, padded or not, and numbers.
	int64 Parsed = 0;
	EXPECT_TRUE(Enum->ImportValueText(TEXT("ETestEnum::Three"), Parsed));
	EXPECT_EQ(Parsed, 3);
	// ImportValueText trims blanks and tabs, while GetValueByNameString above refuses a trailing
	// blank.
	EXPECT_TRUE(Enum->ImportValueText(TEXT("  One\t"), Parsed));
	EXPECT_EQ(Parsed, 1);
	// A number is taken as it stands. No enumerator of ETestEnum is 7, so a successful import does
	// not mean that the value is a valid one.
	EXPECT_TRUE(Enum->ImportValueText(TEXT("7"), Parsed));
	EXPECT_EQ(Parsed, 7);
	EXPECT_FALSE(Enum->ImportValueText(TEXT("  "), Parsed));
}

namespace
{
	// Types registered after start-up, as a module loaded later registers its own: the next
	// object-system call runs the registration pass again, and the first one to build them is
	// their own constructor, from inside which attaching to the package runs that pass.
	struct FLateRegisteredStruct
	{
		// Not visible to reflection, because the builder below adds no properties.
		int32 Value = 0;
	};

	UEnum* ConstructLateRegisteredEnum()
	{
		// The slot must outlive the call: it remembers the type that was built, so a second call
		// returns the same object and does not make another.
		static UECodeGen_Private::TTypeSlot<UEnum> Slot;
		return UECodeGen_Private::ConstructEnum(Slot, UECodeGen_Private::FEnumParams{TEXT("/Script/CoreUObjectTests"), TEXT("ELateRegisteredEnum"),
			TEXT("ELateRegisteredEnum"), UEnum::ECppForm::EnumClass, false, {{TEXT("ELateRegisteredEnum::Only"), 0, {}}}, {}});
	}

	UScriptStruct* ConstructLateRegisteredStruct()
	{
		static UECodeGen_Private::TTypeSlot<UScriptStruct> Slot;
		return UECodeGen_Private::ConstructScriptStruct<FLateRegisteredStruct>(Slot, UECodeGen_Private::FStructParams{TEXT("/Script/CoreUObjectTests"),
			TEXT("LateRegisteredStruct"), TEXT("FLateRegisteredStruct"), STRUCT_NoFlags, nullptr, [](UECodeGen_Private::FPropertyListBuilder&) {}, {}});
	}

	// Counts over all live objects of the type. A lookup by path returns a single object and would
	// not show that a second one with the same name exists.
	template<typename T>
	int32 CountTypeObjectsNamed(const TCHAR* Name)
	{
		int32 Count = 0;
		for (TObjectIterator<T> It; It; ++It)
		{
			Count += It->GetFName() == FName(Name) ? 1 : 0;
		}
		return Count;
	}
}

TEST(Reflection, TypeBuiltFirstByItsOwnConstructorDuringRegistrationExistsOnce)
{
	// These announce both constructors before either has run. Only then can the direct call below
	// be the first to build the type while the registration pass still has it on its list.
	const UECodeGen_Private::FCompiledInType PendingEnum(&ConstructLateRegisteredEnum);
	const UECodeGen_Private::FCompiledInType PendingStruct(&ConstructLateRegisteredStruct);

	// Attaching the new enum to its package runs the pass, which calls this same constructor again
	// from inside. The inner call must get the enum that is being built and not start another.
	UEnum* Enum = ConstructLateRegisteredEnum();
	EXPECT_EQ(ConstructLateRegisteredEnum(), Enum);
	EXPECT_EQ(FindObject<UEnum>(TEXT("/Script/CoreUObjectTests.ELateRegisteredEnum")), Enum);
	EXPECT_EQ(CountTypeObjectsNamed<UEnum>(TEXT("ELateRegisteredEnum")), 1);
	// The enumerator Only and the generated maximum.
	EXPECT_EQ(Enum->NumEnums(), 2);

	// The pass set off by the enum may already have built this struct. Whether this call builds it
	// or finds it, there must be exactly one.
	UScriptStruct* Struct = ConstructLateRegisteredStruct();
	EXPECT_EQ(ConstructLateRegisteredStruct(), Struct);
	EXPECT_EQ(FindObject<UScriptStruct>(TEXT("/Script/CoreUObjectTests.LateRegisteredStruct")), Struct);
	EXPECT_EQ(CountTypeObjectsNamed<UScriptStruct>(TEXT("LateRegisteredStruct")), 1);
}

// StaticStruct answers inline from a cache that takes a type only once it is fully built: a
// nested call during the construction gets the partial type, and later callers must still wait
// for the construction rather than read the cache.
TEST(Reflection, StaticStructCacheHoldsOnlyFullyBuiltTypes)
{
	UScriptStruct* Struct = FTestInner::StaticStruct();
	// After an ordinary call the construction is complete, so the cache must hold the same pointer
	// that was returned.
	EXPECT_EQ(FTestInner::Z_PublishedStaticStruct.load(), Struct);

	// A slot and a cache of the test's own, so the stages of a construction can be set by hand
	// without touching the real ones of FTestInner.
	UECodeGen_Private::TTypeSlot<UScriptStruct> Slot;
	std::atomic<UScriptStruct*> Cache{nullptr};
	// The state in the middle of a construction: the type is known as InProgress but not yet
	// Published.
	Slot.InProgress = Struct;
	EXPECT_EQ(UECodeGen_Private::CachePublished(Cache, Slot, Struct), Struct);
	// The nested caller got its pointer, but the cache stays empty, so another caller cannot pick
	// up a half-built type from it.
	EXPECT_EQ(Cache.load(), nullptr);
	// Published alone decides: InProgress is still set here, and the next call fills the cache all
	// the same.
	Slot.Published.store(Struct);
	EXPECT_EQ(UECodeGen_Private::CachePublished(Cache, Slot, Struct), Struct);
	EXPECT_EQ(Cache.load(), Struct);
}

TEST(Reflection, DerivedTypeIterationIsStableAndComplete)
{
	TArray<UScriptStruct*> Derived;
	GetDerivedStructs(FTestInner::StaticStruct(), Derived);
	// The list leaves out the struct that was asked about, so only the derived one remains.
	ASSERT_EQ(Derived.Num(), 1);
	EXPECT_EQ(Derived[0], FTestDerivedInner::StaticStruct());

	TArray<UClass*> First;
	TArray<UClass*> Second;
	GetDerivedClasses(UObject::StaticClass(), First);
	GetDerivedClasses(UObject::StaticClass(), Second);
	// Array equality also compares the order, so two calls must list the classes in the same
	// sequence.
	EXPECT_EQ(First, Second);
	EXPECT_TRUE(First.Contains(UTestDerivedObject::StaticClass()));
	EXPECT_TRUE(First.Contains(UClass::StaticClass()));
	// Registration order: a class comes after its super class.
	EXPECT_LT(First.Find(UTestObject::StaticClass()), First.Find(UTestDerivedObject::StaticClass()));

	int32 NumStructs = 0;
	for (TObjectIterator<UScriptStruct> It; It; ++It)
	{
		++NumStructs;
	}
	// A lower bound, since the total depends on which types are registered and other tests add
	// their own. The sixteen core structures in the table further down are enough to pass it.
	EXPECT_GT(NumStructs, 10);
}

TEST(Reflection, StructureOperationsComeFromTraits)
{
	UScriptStruct* Struct = FTestOpsStruct::StaticStruct();
	// Holds the operations that a C++ type supplies itself. The checks below expect the four that
	// FTestOpsStruct has and the absence of one that it lacks, so the answers cannot be a blanket
	// yes.
	UScriptStruct::ICppStructOps* Ops = Struct->GetCppStructOps();
	ASSERT_NE(Ops, nullptr);
	EXPECT_TRUE(Ops->HasSerializer());
	EXPECT_TRUE(Ops->HasPostSerialize());
	EXPECT_TRUE(Ops->HasIdentical());
	EXPECT_TRUE(Ops->HasGetTypeHash());
	EXPECT_FALSE(Ops->HasExportTextItem());

	FTestOpsStruct A;
	FTestOpsStruct B;
	A.Payload = 3;
	B.Payload = 3;
	// Native differs while the comparison must still say equal, so the result has to come from the
	// type's own rule, which looks past Native.
	B.Native = 99;
	// The counters are static and may already have been raised elsewhere, so the test measures the
	// growth and not the total.
	const int32 IdenticalBefore = FTestOpsStruct::NumIdenticalCalls;
	EXPECT_TRUE(Struct->CompareScriptStruct(&A, &B, 0));
	EXPECT_EQ(FTestOpsStruct::NumIdenticalCalls, IdenticalBefore + 1);
	const int32 CopiesBefore = FTestOpsStruct::NumCopies;
	Struct->CopyScriptStruct(&A, &B);
	EXPECT_EQ(FTestOpsStruct::NumCopies, CopiesBefore + 1);
	// The copy brings Native along although the comparison ignores it: two values that compare as
	// identical can still differ in this member.
	EXPECT_EQ(A.Native, 99);
	EXPECT_EQ(Struct->GetStructTypeHash(&A), 93u);

	// Construction zero-fills first, then runs the constructor.
	alignas(FTestAllKinds) uint8 Memory[sizeof(FTestAllKinds)];
	// Fills the raw buffer with a pattern, so a member that neither the zero fill nor the
	// constructor reaches would keep 0xCD bytes and not look right by chance. The buffer needs
	// alignas, because a byte array has no alignment of its own to speak of.
	std::memset(Memory, 0xCD, sizeof(Memory));
	FTestAllKinds::StaticStruct()->InitializeStruct(Memory);
	const FTestAllKinds& Made = *reinterpret_cast<FTestAllKinds*>(Memory);
	// These are constructor values, so the zero fill alone would fail here, and so would a fill
	// that ran after the constructor.
	EXPECT_EQ(Made.I32, -32);
	EXPECT_EQ(Made.Fixed[2], 3);
	// The buffer is only bytes to the compiler, so no destructor runs by itself. This call has to
	// match InitializeStruct once, and Made must not be used after it.
	FTestAllKinds::StaticStruct()->DestroyStruct(Memory);
}

TEST(Reflection, InterfaceCastsFindTheNativeInterface)
{
	UTestObject* Object = NewObject<UTestObject>();
	Object->Value = 17;
	ITestInterface* Interface = Cast<ITestInterface>(Object);
	ASSERT_NE(Interface, nullptr);
	// 17 was stored through the object and is read through the interface, so an interface pointer
	// with the wrong offset would show up here.
	EXPECT_EQ(Interface->GetInterfaceValue(), 17);
	EXPECT_EQ(Interface->_getUObject(), Object);
	// The static_cast shifts nothing, so GetInterfaceAddress has to return the address of the
	// interface part and not that of the object.
	EXPECT_EQ(static_cast<ITestInterface*>(Object->GetInterfaceAddress(UTestInterface::StaticClass())), Interface);
	EXPECT_EQ(Cast<ITestInterface>(NewObject<UTestOwner>()), nullptr);
	// The cast goes by the object's actual class: this is a plain UTestObject, so casting down to
	// the derived class gives null.
	EXPECT_EQ(Cast<UTestDerivedObject>(Object), nullptr);
	EXPECT_EQ(Cast<UObject>(Object), Object);
}

TEST(Reflection, CoreStructuresAreReflectedUnderEngineNames)
{
	struct FCase
	{
		const TCHAR* Name;
		// Compared by pointer, so the lookup by name and TBaseStructure must lead to one and the
		// same struct.
		UScriptStruct* Expected;
		int32 Size;
	};
	const FCase Cases[] = {
		{TEXT("Vector"), TBaseStructure<FVector>::Get(), int32(sizeof(FVector))},
		{TEXT("Vector2D"), TBaseStructure<FVector2D>::Get(), int32(sizeof(FVector2D))},
		{TEXT("Vector4"), TBaseStructure<FVector4>::Get(), int32(sizeof(FVector4))},
		{TEXT("Quat"), TBaseStructure<FQuat>::Get(), int32(sizeof(FQuat))},
		{TEXT("Rotator"), TBaseStructure<FRotator>::Get(), int32(sizeof(FRotator))},
		{TEXT("Transform"), TBaseStructure<FTransform>::Get(), int32(sizeof(FTransform))},
		{TEXT("IntPoint"), TBaseStructure<FIntPoint>::Get(), int32(sizeof(FIntPoint))},
		{TEXT("IntVector"), TBaseStructure<FIntVector>::Get(), int32(sizeof(FIntVector))},
		{TEXT("IntVector4"), TBaseStructure<FIntVector4>::Get(), int32(sizeof(FIntVector4))},
		{TEXT("Int64Point"), TBaseStructure<FInt64Point>::Get(), int32(sizeof(FInt64Point))},
		{TEXT("Int64Vector"), TBaseStructure<FInt64Vector>::Get(), int32(sizeof(FInt64Vector))},
		{TEXT("Int64Vector4"), TBaseStructure<FInt64Vector4>::Get(), int32(sizeof(FInt64Vector4))},
		{TEXT("LinearColor"), TBaseStructure<FLinearColor>::Get(), int32(sizeof(FLinearColor))},
		{TEXT("Color"), TBaseStructure<FColor>::Get(), int32(sizeof(FColor))},
		{TEXT("Guid"), TBaseStructure<FGuid>::Get(), int32(sizeof(FGuid))},
		{TEXT("Box"), TBaseStructure<FBox>::Get(), int32(sizeof(FBox))},
	};
	for (const FCase& Case : Cases)
	{
		UScriptStruct* Found = FindCoreUObjectStruct(Case.Name);
		EXPECT_EQ(Found, Case.Expected) << TCHAR_TO_UTF8(Case.Name);
		// Stops the test before Found is used on the next line; the comparison above reports a
		// mismatch but carries on.
		ASSERT_NE(Found, nullptr) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Found->GetStructureSize(), Case.Size) << TCHAR_TO_UTF8(Case.Name);
	}

	// The transform's members in layout order, reached although the core keeps them protected.
	UScriptStruct* Transform = TBaseStructure<FTransform>::Get();
	TArray<FString> Names;
	for (TFieldIterator<FProperty> It(Transform); It; ++It)
	{
		Names.Add(It->GetName());
	}
	// The order is part of the check: an array comparison fails when the same names come in
	// another sequence.
	EXPECT_EQ(Names, TArray<FString>({TEXT("Rotation"), TEXT("Translation"), TEXT("Scale3D")}));
	// A turn of 90 degrees about Z: the quaternion holds the sine and cosine of half the angle, 45
	// degrees, which are both 0.7071067811865476. That gives the text digits that are easily lost.
	const FTransform Original(FQuat(0.0, 0.0, 0.7071067811865476, 0.7071067811865476), FVector(1.0, 2.0, 3.0), FVector(2.0, 2.0, 2.0));
	FString Text;
	Transform->ExportText(Text, &Original, nullptr, nullptr, PPF_None, nullptr);
	FTransform Imported;
	ASSERT_NE(Transform->ImportText(*Text, &Imported, nullptr, PPF_None, nullptr, TEXT("Transform")), nullptr);
	EXPECT_TRUE(Transform->CompareScriptStruct(&Original, &Imported, 0)) << TCHAR_TO_UTF8(*Text);
	EXPECT_EQ(Imported.GetTranslation(), FVector(1.0, 2.0, 3.0));
}

TEST(Reflection, StructureFlagsAnswerNativeCopyAndPlainData)
{
	struct FCase
	{
		UScriptStruct* Struct;
		// All of these bits have to be set, so the test masks StructFlags and compares with the
		// full set.
		EStructFlags Expected;
		// Not one of these bits may be set, so a single one that is present fails the row.
		EStructFlags Absent;
	};
	// In these rows native copy and plain data exclude each other. FTestInner has a destructor to
	// run, so it is copied by its C++ operator and not as bytes; FIntPoint and FVector can be
	// copied as bytes and dropped without a destructor call.
	const FCase Cases[] = {
		{FTestOpsStruct::StaticStruct(), STRUCT_CopyNative | STRUCT_SerializeNative | STRUCT_PostSerializeNative | STRUCT_IdenticalNative, STRUCT_IsPlainOldData | STRUCT_ExportTextItemNative},
		{FTestInner::StaticStruct(), STRUCT_CopyNative, STRUCT_IsPlainOldData | STRUCT_NoDestructor | STRUCT_SerializeNative},
		{TBaseStructure<FIntPoint>::Get(), STRUCT_IsPlainOldData | STRUCT_NoDestructor, STRUCT_CopyNative},
		{TBaseStructure<FVector>::Get(), STRUCT_IsPlainOldData | STRUCT_NoDestructor, STRUCT_CopyNative},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Struct->StructFlags & Case.Expected, Case.Expected) << TCHAR_TO_UTF8(*Case.Struct->GetName());
		EXPECT_FALSE(Case.Struct->HasAnyStructFlags(Case.Absent)) << TCHAR_TO_UTF8(*Case.Struct->GetName());
		EXPECT_TRUE(Case.Struct->HasAnyStructFlags(STRUCT_Native));
	}
}

TEST(Reflection, FirstObjectOfAShortName)
{
	// A short name is searched for without saying which package holds it, unlike the full paths
	// given to FindObject. The requested type takes part in the match, so TestObject is found as a
	// class and not as a struct.
	EXPECT_EQ(FindFirstObject<UScriptStruct>(TEXT("TestAllKinds")), FTestAllKinds::StaticStruct());
	EXPECT_EQ(FindFirstObject<UClass>(TEXT("TestObject")), UTestObject::StaticClass());
	EXPECT_EQ(FindFirstObject<UEnum>(TEXT("ETestEnum")), StaticEnum<ETestEnum>());
	EXPECT_EQ(FindFirstObject<UScriptStruct>(TEXT("TestObject")), nullptr) << "the name is a class's";
	// A full path is accepted as well, so callers need not know which form they hold.
	EXPECT_EQ(FindFirstObject<UClass>(TEXT("/Script/CoreUObjectTests.TestObject")), UTestObject::StaticClass());
	EXPECT_EQ(FindFirstObject<UClass>(TEXT("NoSuchTypeAnywhere")), nullptr);
}

// Loads find a stored enumerator by its name alone only where the text search would find the
// same enumerator.
TEST(Reflection, EnumeratorsFoundByNameAgreeWithTheTextSearch)
{
	UEnum* Enum = StaticEnum<ETestEnum>();
	ASSERT_NE(Enum, nullptr);
	// The answer is an index and not a value: Three is the third entry, index 2, and its value is
	// 3.
	EXPECT_EQ(Enum->GetIndexByExactName(FName(TEXT("ETestEnum::Three"))), 2);
	// Names compare without regard to case, so this lookup agrees with the text search, which
	// ignores case by default.
	EXPECT_EQ(Enum->GetIndexByExactName(FName(TEXT("etestenum::three"))), 2);
	// Only the full stored name counts here, while the text search would accept the short form
	// too. INDEX_NONE therefore means no answer from this route, not that the enumerator is
	// missing.
	EXPECT_EQ(Enum->GetIndexByExactName(FName(TEXT("Three"))), INDEX_NONE);
	EXPECT_EQ(Enum->GetIndexByExactName(FName()), INDEX_NONE);

	// The short name of the first is the full name of the second: the text search finds the
	// first, so the name alone answers nothing.
	UEnum* Ambiguous = NewObject<UEnum>(GetTransientPackage(), UEnum::StaticClass(), FName(TEXT("EAmbiguousTestEnum")));
	ASSERT_NE(Ambiguous, nullptr);
	TArray<TPair<FName, int64>> Names;
	// The order of these two entries matters: the text search takes the first match, and here that
	// is the one whose short form is Two.
	Names.Add(TPair<FName, int64>(FName(TEXT("EAmbiguousTestEnum::Two")), 0));
	Names.Add(TPair<FName, int64>(FName(TEXT("Two")), 5));
	Ambiguous->SetEnums(Names, UEnum::ECppForm::Namespaced);
	// The search meets EAmbiguousTestEnum::Two at index 0 and accepts its short part, so it does
	// not get to the entry at index 1 that is named exactly Two.
	EXPECT_EQ(Ambiguous->GetIndexByNameString(TEXT("Two")), 0);
	EXPECT_EQ(Ambiguous->GetIndexByExactName(FName(TEXT("Two"))), INDEX_NONE);
	// The refusal covers the whole enum and not just the clashing name: even the unambiguous full
	// name gets no answer.
	EXPECT_EQ(Ambiguous->GetIndexByExactName(FName(TEXT("EAmbiguousTestEnum::Two"))), INDEX_NONE);
}

TEST(Reflection, SetAndMapComparisonsLookAtEveryElementNotOnlyTheCount)
{
	UScriptStruct* const Struct = FTestAllKinds::StaticStruct();
	const FProperty* const SetProperty = FindFProperty<FProperty>(Struct, TEXT("NameSet"));
	const FProperty* const MapProperty = FindFProperty<FProperty>(Struct, TEXT("Counts"));
	ASSERT_TRUE(SetProperty && MapProperty);

	struct FCase
	{
		// A narrow string, so the test framework can print it without the conversion that TCHAR
		// text needs.
		const char* Name;
		TSet<FName> LeftSet, RightSet;
		TMap<FName, int32> LeftMap, RightMap;
		bool bIdentical;
	};
	// The row with the same elements lists them in reverse order, so the comparison has to go by
	// key and not by position. The last row has one entry on each side, which a check of the
	// counts alone would call equal.
	const FCase Cases[] = {
		{"both empty", {}, {}, {}, {}, true},
		{"same elements", {TEXT("a"), TEXT("b")}, {TEXT("b"), TEXT("a")}, {{TEXT("a"), 1}, {TEXT("b"), 2}}, {{TEXT("b"), 2}, {TEXT("a"), 1}}, true},
		{"one side empty", {TEXT("a")}, {}, {{TEXT("a"), 1}}, {}, false},
		{"other side empty", {}, {TEXT("a")}, {}, {{TEXT("a"), 1}}, false},
		{"same count, other key", {TEXT("a")}, {TEXT("c")}, {{TEXT("a"), 1}}, {{TEXT("c"), 1}}, false},
	};
	for (const FCase& Case : Cases)
	{
		FTestAllKinds Left;
		FTestAllKinds Right;
		Left.NameSet = Case.LeftSet;
		Right.NameSet = Case.RightSet;
		Left.Counts = Case.LeftMap;
		Right.Counts = Case.RightMap;
		EXPECT_EQ(SetProperty->Identical_InContainer(&Left, &Right, 0), Case.bIdentical) << Case.Name;
		EXPECT_EQ(MapProperty->Identical_InContainer(&Left, &Right, 0), Case.bIdentical) << Case.Name;
		// Against no value at all: only an empty container matches.
		EXPECT_EQ(SetProperty->Identical_InContainer(&Left, nullptr, 0), Case.LeftSet.Num() == 0) << Case.Name;
		// The null container is compared like an empty one: the row with a and b must differ from
		// it, the row with two empty sides must match.
		EXPECT_EQ(MapProperty->Identical_InContainer(&Left, nullptr, 0), Case.LeftMap.Num() == 0) << Case.Name;
	}
	// Same keys, another value.
	FTestAllKinds Left;
	FTestAllKinds Right;
	// Count and key agree on both sides, so only comparing the values 1 and 2 can find the
	// difference.
	Left.Counts.Add(TEXT("a"), 1);
	Right.Counts.Add(TEXT("a"), 2);
	EXPECT_FALSE(MapProperty->Identical_InContainer(&Left, &Right, 0));
}
