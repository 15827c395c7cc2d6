/*
 * Checks the descriptor of pin types: which combinations are valid, how they print, convert and
 * hash, and how they translate to and from reflected properties, editor graph pin records and
 * property bags. Small factories at the top supply the types that the tests reuse. Most tests are
 * tables run in a loop, with a scoped trace naming the failing row, so a new case is usually a new
 * row. The test of exposed and runtime types also depends on the registry of object pin types,
 * which is built once and shared.
 */
#include "PinTypes/VoxelPinType.h"
#include "PinTypes/VoxelRuntimeObject.h"
#include "Templates/Casts.h"
#include "VoxelPinTypeTestTypes.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Serialization/MemoryReader.h"
#include "UObject/UnrealType.h"
#include "Serialization/CustomVersion.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	using EType = EVoxelPinInternalType;

	FVoxelPinType Float() { return FVoxelPinType::Make<float>(); }
	FVoxelPinType Int32() { return FVoxelPinType::Make<int32>(); }
	// Two unrelated enumerations, needed to show that one is accepted where the other is asked
	// for.
	FVoxelPinType EnumA() { return FVoxelPinType::MakeEnum(StaticEnum<EVoxelPinTypeTestEnumA>()); }
	FVoxelPinType EnumB() { return FVoxelPinType::MakeEnum(StaticEnum<EVoxelPinTypeTestEnumB>()); }
	FVoxelPinType ActorObject() { return FVoxelPinType::MakeObject(AActor::StaticClass()); }
	// The test actor class derives from AActor, so this factory and the one before it give the
	// derived and base sides of the conversion rows.
	FVoxelPinType TestActorObject() { return FVoxelPinType::MakeObject(AVoxelPinTypeTestActor::StaticClass()); }
	FVoxelPinType ActorClass() { return FVoxelPinType::MakeClass(AActor::StaticClass()); }
	FVoxelPinType TestActorClass() { return FVoxelPinType::MakeClass(AVoxelPinTypeTestActor::StaticClass()); }
	FVoxelPinType BaseStruct() { return FVoxelPinType::MakeStruct(FVoxelPinTypeTestStruct::StaticStruct()); }
	FVoxelPinType DerivedStruct() { return FVoxelPinType::MakeStruct(FVoxelPinTypeTestDerivedStruct::StaticStruct()); }
}

TEST(VoxelPinType, ValidityAndDisplayText)
{
	// The invalid rows matter as much as the valid ones: a kind without the object it needs, a
	// kind with an object it must not have, and a kind with an object of the wrong sort are each
	// refused as a whole, and print as INVALID instead of as a partial description.
	const struct
	{
		FVoxelPinType Type;
		bool bValid;
		// The expected text is the name of the element followed by its form, so an int32 array is
		// "Integer Array" and a float buffer is "Float Buffer". Structures and classes go by their
		// reflected names, without the C++ prefix: FVoxelDoubleVector prints as
		// "VoxelDoubleVector" and AActor as "Actor".
		const TCHAR* Text;
	} Cases[] = {
		{ FVoxelPinType(), false, TEXT("INVALID") },
		{ FVoxelPinType::Make(EType(13)), false, TEXT("INVALID") },
		{ FVoxelPinType::MakeWildcard(), true, TEXT("Wildcard") },
		{ FVoxelPinType::Make<bool>(), true, TEXT("Boolean") },
		{ Float(), true, TEXT("Float") },
		{ FVoxelPinType::Make<double>(), true, TEXT("Double") },
		{ FVoxelPinType::Make<uint16>(), true, TEXT("uint16") },
		{ Int32(), true, TEXT("Integer") },
		{ FVoxelPinType::Make<int64>(), true, TEXT("Integer 64") },
		{ FVoxelPinType::Make<FName>(), true, TEXT("Name") },
		{ FVoxelPinType::Make<uint8>(), true, TEXT("Byte") },
		{ EnumA(), true, TEXT("EVoxelPinTypeTestEnumA") },
		{ Int32().GetBufferArrayType(), true, TEXT("Integer Array") },
		{ Float().GetBufferType(), true, TEXT("Float Buffer") },
		{ ActorClass(), true, TEXT("Actor Class") },
		{ ActorObject(), true, TEXT("Actor") },
		{ FVoxelPinType::Make<FVoxelDoubleVector>(), true, TEXT("VoxelDoubleVector") },
		{ FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), true, TEXT("VoxelDoubleVector Buffer") },
		// A scalar kind with an object, a class kind without one, a kind given the wrong object.
		{ FVoxelPinType::Make(EType::Float, AActor::StaticClass()), false, TEXT("INVALID") },
		{ FVoxelPinType::Make(EType::Object), false, TEXT("INVALID") },
		{ FVoxelPinType::Make(EType::Class, FVoxelPinTypeTestStruct::StaticStruct()), false, TEXT("INVALID") },
		{ FVoxelPinType::Make(EType::Byte, AActor::StaticClass()), false, TEXT("INVALID") },
		{ FVoxelPinType::Make(EType::Struct, AActor::StaticClass()), false, TEXT("INVALID") },
		// Buffers are named by their element type, never by the buffer structure.
		{ FVoxelPinType::MakeStruct(FVoxelBuffer::StaticStruct()), false, TEXT("INVALID") },
		{ FVoxelPinType::MakeStruct(FVoxelPinTypeTestBuffer::StaticStruct()), false, TEXT("INVALID") },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Text));
		EXPECT_EQ(Case.Type.IsValid(), Case.bValid);
		EXPECT_EQ(Case.Type.ToString(), Case.Text);
	}
}

TEST(VoxelPinType, Compatibility)
{
	// Three relations are checked side by side because they differ. In these rows whatever can be
	// used as the target can also be cast to it, but linking is a separate rule that is neither
	// wider nor narrower than the other two.
	const struct
	{
		const char* Name;
		// From is the type of the value at hand and To the type asked for. The direction counts: a
		// derived object passes as its base, but not the reverse.
		FVoxelPinType From;
		FVoxelPinType To;
		// Classes are looser than objects here: a base class type can be used as the derived class
		// type, while a base object type cannot be used as the derived object type.
		bool bUsedAs;
		// Casting adds the step from float to double. Both sides must have the same form: float
		// buffer to double buffer passes, float buffer to a single double does not.
		bool bCastedTo;
		// A single float may be linked to a float buffer pin although it can be neither used as
		// one nor cast to one. A buffer array, on the other hand, can be used as a buffer but not
		// linked to it.
		bool bLinkedTo;
	} Cases[] = {
		{ "same type", Float(), Float(), true, true, true },
		{ "other kind", Float(), Int32(), false, false, false },
		{ "enum A as enum B", EnumA(), EnumB(), true, true, true },
		{ "buffer as uniform", Float().GetBufferType(), Float(), false, false, false },
		// A uniform value feeds a buffer pin, but is not a buffer.
		{ "uniform as buffer", Float(), Float().GetBufferType(), false, false, true },
		{ "buffer array as buffer", Float().GetBufferArrayType(), Float().GetBufferType(), true, true, false },
		{ "buffer as buffer array", Float().GetBufferType(), Float().GetBufferArrayType(), true, true, false },
		{ "float to double", Float(), FVoxelPinType::Make<double>(), false, true, false },
		{ "float buffer to uniform double", Float().GetBufferType(), FVoxelPinType::Make<double>(), false, false, false },
		{ "float buffer to double buffer", Float().GetBufferType(), FVoxelPinType::Make<double>().GetBufferType(), false, true, false },
		{ "derived object as base", TestActorObject(), ActorObject(), true, true, true },
		{ "base object as derived", ActorObject(), TestActorObject(), false, false, false },
		{ "derived class as base", TestActorClass(), ActorClass(), true, true, true },
		{ "base class as derived", ActorClass(), TestActorClass(), true, true, false },
		{ "derived struct as base", DerivedStruct(), BaseStruct(), true, true, true },
		{ "base struct as derived", BaseStruct(), DerivedStruct(), false, false, false },
		{ "wildcard as wildcard", FVoxelPinType::MakeWildcard(), FVoxelPinType::MakeWildcard(), true, true, true },
		{ "wildcard as float", FVoxelPinType::MakeWildcard(), Float(), false, false, false },
		{ "float as wildcard", Float(), FVoxelPinType::MakeWildcard(), false, false, false },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_EQ(Case.From.CanBeUsedAs(Case.To), Case.bUsedAs);
		EXPECT_EQ(Case.From.CanBeCastedTo(Case.To), Case.bCastedTo);
		EXPECT_EQ(Case.From.CanBeLinkedTo(Case.To), Case.bLinkedTo);
	}
}

TEST(VoxelPinType, FromReflectedProperties)
{
	// Each row names a field of this reflected structure, so renaming a field there means renaming
	// its row here.
	const UScriptStruct* Struct = FVoxelPinTypeTestProperties::StaticStruct();
	const struct
	{
		const TCHAR* Property;
		// Hard and soft references give the same type: Class and SoftClass both become the actor
		// class type, Object and SoftObject both the actor object type.
		FVoxelPinType Expected;
		// An unsupported property still constructs a type, namely the invalid default one, as the
		// String row shows.
		bool bSupported;
	} Cases[] = {
		{ TEXT("Bool"), FVoxelPinType::Make<bool>(), true },
		{ TEXT("Float"), Float(), true },
		{ TEXT("Double"), FVoxelPinType::Make<double>(), true },
		{ TEXT("UInt16"), FVoxelPinType::Make<uint16>(), true },
		{ TEXT("Int32"), Int32(), true },
		{ TEXT("Int64"), FVoxelPinType::Make<int64>(), true },
		{ TEXT("Name"), FVoxelPinType::Make<FName>(), true },
		{ TEXT("Byte"), FVoxelPinType::Make<uint8>(), true },
		{ TEXT("Enum"), EnumA(), true },
		{ TEXT("Class"), ActorClass(), true },
		{ TEXT("SoftClass"), ActorClass(), true },
		{ TEXT("Object"), ActorObject(), true },
		{ TEXT("SoftObject"), ActorObject(), true },
		{ TEXT("Struct"), BaseStruct(), true },
		{ TEXT("Int32Array"), Int32().GetBufferArrayType(), true },
		{ TEXT("String"), FVoxelPinType(), false },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Property));
		const FProperty* Property = Struct->FindPropertyByName(Case.Property);
		// Fatal because the next lines dereference the property; a missing field ends the test and
		// its remaining rows.
		ASSERT_NE(Property, nullptr);
		EXPECT_EQ(FVoxelPinType(*Property), Case.Expected) << TCHAR_TO_UTF8(*FVoxelPinType(*Property).ToString());
		EXPECT_EQ(FVoxelPinType::IsSupportedProperty(*Property), Case.bSupported);
	}
}

TEST(VoxelPinType, HashFollowsTheStoredFormula)
{
	// The hash keys maps shared with code that computes it independently: check it
	// against a direct transcription, for every flag combination, with and without an object.
	const auto Finalize = [](uint64 X)
	{
		// Leaves out the closing X ^ (X >> 33), which the loop below applies itself, because the
		// object half needs the value from before that shift as well as after it.
		X ^= X >> 33;
		// The product is meant to overflow: unsigned 64-bit arithmetic wraps around, and the mix
		// depends on that.
		X *= 0xff51afd7ed558ccdull;
		X ^= X >> 33;
		X *= 0xc4ceb9fe1a85ec53ull;
		return X;
	};
	// Covers the plain, buffer and array forms without an object, then structures and a class, so
	// that both halves of the hash take part.
	const FVoxelPinType Types[] = {
		FVoxelPinType(),
		Float(),
		Float().GetBufferType(),
		Float().GetBufferArrayType(),
		BaseStruct(),
		BaseStruct().GetBufferArrayType(),
		ActorClass(),
	};
	for (const FVoxelPinType& Type : Types)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Type.ToString()));
		// Packs the type into one number: the array flag in bit 0, the buffer flag in bit 1 and
		// the kind from bit 9 up. A kind numbered 2 with only the buffer flag set would give 1024
		// + 2 = 1026.
		const uint64 K = ((uint64(Type.GetInternalType()) << 9) + (uint64(Type.IsBuffer()) << 1)) | uint64(Type.IsBufferArray());
		const uint64 X = Finalize(0xecaa0261ull ^ K);
		const uint64 A = X ^ (X >> 33);
		// The object enters by its address, so the hash of a type with an object can change from
		// one run to the next and is no good for saved data. A null object makes Y and B zero,
		// which leaves the low half of A as the whole hash.
		const uint64 Y = Finalize(reinterpret_cast<uint64>(Type.GetInternalField()));
		const uint64 B = Y ^ (Y >> 33);
		// The addition is done in 64 bits before the xor, and only then are the upper 32 bits cut
		// off. Changing that grouping changes the result.
		EXPECT_EQ(GetTypeHash(Type), uint32(A ^ (B + (Y >> 32) * 23)));
	}
	// These two types differ only in their flags, the next two only in their object, so each half
	// of the hash has to tell types apart by itself.
	EXPECT_NE(GetTypeHash(Float().GetBufferType()), GetTypeHash(Float().GetBufferArrayType()));
	EXPECT_NE(GetTypeHash(ActorClass()), GetTypeHash(TestActorClass()));
}

TEST(VoxelPinType, CustomVersionIsRegistered)
{
	const TOptional<FCustomVersion> Version = FCurrentCustomVersions::Get(FGuid(0xFEDF91A2, 0x4CD4A616, 0xE6623F39, 0xB74053B3));
	// GetValue needs an optional that is set, so the test stops here if nothing is registered
	// under this identifier.
	ASSERT_TRUE(Version.IsSet());
	// Pins the number itself: raising the version means changing this expectation too.
	EXPECT_EQ(Version.GetValue().Version, 1);
	EXPECT_EQ(Version.GetValue().GetFriendlyName(), FName(TEXT("VoxelPinTypeVer")));
}

TEST(VoxelPinType, ExposedAndRuntimeTypes)
{
	// Structures that hold an object reference at run time. Each is tied to an object pin type,
	// which says what class of object users see in its place.
	const FVoxelPinType ActorRef = FVoxelPinType::Make<FVoxelPinTypeTestActorRef>();
	const FVoxelPinType OtherRef = FVoxelPinType::Make<FVoxelPinTypeTestOtherActorRef>();
	const struct
	{
		const char* Name;
		FVoxelPinType Type;
		// Exposing a type drops the buffer form but keeps the array form, and swaps an object
		// value structure for its object type. A buffer of actor references therefore becomes a
		// single test actor object, and an array of them an array of test actor objects.
		FVoxelPinType Exposed;
	} ExposedCases[] = {
		{ "float buffer", Float().GetBufferType(), Float() },
		{ "float buffer array", Float().GetBufferArrayType(), Float().GetBufferArrayType() },
		{ "object value structure", ActorRef, TestActorObject() },
		{ "object value buffer", ActorRef.GetBufferType(), TestActorObject() },
		{ "object value array", ActorRef.GetBufferArrayType(), TestActorObject().GetBufferArrayType() },
		{ "object value of another pin type", OtherRef, ActorObject() },
		{ "other structure", BaseStruct(), BaseStruct() },
	};
	for (const auto& Case : ExposedCases)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_EQ(Case.Type.GetExposedType(), Case.Exposed);
	}

	const struct
	{
		const char* Name;
		FVoxelPinType Type;
		// Runs the other way, from the object type to the value structure, but only for a single
		// object: a buffer of objects comes back as it was, and so does a type that is no object.
		FVoxelPinType Runtime;
	} RuntimeCases[] = {
		{ "registered class", TestActorObject(), ActorRef },
		// Not registered itself: the nearest registered super class answers.
		{ "derived class", FVoxelPinType::MakeObject(AVoxelPinTypeTestDerivedActor::StaticClass()), ActorRef },
		{ "object buffer unchanged", TestActorObject().GetBufferType(), TestActorObject().GetBufferType() },
		// The base object class is registered for plain weak references.
		{ "base object class", FVoxelPinType::MakeObject(UObject::StaticClass()), FVoxelPinType::MakeStruct(FVoxelRuntimeObject::StaticStruct()) },
		{ "not an object", Float(), Float() },
	};
	for (const auto& Case : RuntimeCases)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_EQ(Case.Type.GetRuntimeType(), Case.Runtime);
	}

	// First registration per value structure wins; every pin type is listed under its class.
	const auto& StructToPinType = FVoxelObjectPinType::GetStructToPinType();
	// The entry is dereferenced on the next line, so a structure that was never registered has to
	// stop the test here.
	ASSERT_NE(StructToPinType.Find(FVoxelPinTypeTestActorRef::StaticStruct()), nullptr);
	EXPECT_EQ((*StructToPinType.Find(FVoxelPinTypeTestActorRef::StaticStruct()))->GetAllowedClass(), AVoxelPinTypeTestActor::StaticClass());
	const auto* ActorPinTypes = FVoxelObjectPinType::GetClassToPinTypes().Find(AActor::StaticClass());
	ASSERT_NE(ActorPinTypes, nullptr);
	// Several pin types can share one class, which is why this map holds a list per class. The
	// count is exact, so another pin type registered for AActor would change it.
	EXPECT_EQ(ActorPinTypes->Num(), 2);
	// Compares addresses: a second call has to hand out the same map, neither a copy nor a rebuilt
	// one.
	EXPECT_EQ(&FVoxelObjectPinType::GetStructToPinType(), &StructToPinType) << "built once";
}

TEST(VoxelPinType, DefaultValues)
{
	EXPECT_FALSE(FVoxelPinType::MakeWildcard().HasPinDefaultValue());
	EXPECT_FALSE(Float().GetBufferArrayType().HasPinDefaultValue());
	// A buffer pin can have a default although an array pin cannot. The default is a single
	// element, so for a float buffer its type is plain float, as checked last.
	EXPECT_TRUE(Float().GetBufferType().HasPinDefaultValue());
	EXPECT_TRUE(BaseStruct().HasPinDefaultValue());
	EXPECT_EQ(Float().GetBufferType().GetPinDefaultValueType(), Float());
}

TEST(VoxelPinType, EdGraphRoundTripAndLoadRepair)
{
	// One sample or more of the scalar, buffer, array, enumeration, class, object, structure and
	// wildcard cases; converting to the graph record and back must lose none of the flags or
	// objects.
	const FVoxelPinType RoundTrips[] = {
		Float(), Float().GetBufferType(), Float().GetBufferArrayType(), EnumA(), ActorClass(), TestActorObject(), BaseStruct().GetBufferArrayType(), FVoxelPinType::MakeWildcard(),
	};
	for (const FVoxelPinType& Type : RoundTrips)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Type.ToString()));
		EXPECT_EQ(FVoxelPinType::MakeFromEdGraphPinType(Type.GetEdGraphPinType()), Type);
	}

	const FEdGraphPinType FloatArray = Float().GetBufferArrayType().GetEdGraphPinType();
	// An array is marked twice in the record, by the "Array" sub-category and by the container
	// type, while the category keeps the name of the element kind.
	EXPECT_EQ(FloatArray.PinCategory, FName(TEXT("Float")));
	EXPECT_EQ(FloatArray.PinSubCategory, FName(TEXT("Array")));
	EXPECT_TRUE(FloatArray.IsArray());

	const struct
	{
		const char* Name;
		// Records that need repair or refusal. The transient package is an object but not a
		// reflected field, so it is dropped; that leaves a structure kind without a structure,
		// which is invalid as a whole.
		FEdGraphPinType PinType;
		FVoxelPinType Expected;
	} Loads[] = {
		{ "default record", FEdGraphPinType(), FVoxelPinType() },
		{ "unknown category", FEdGraphPinType(TEXT("Quaternion"), NAME_None, nullptr, EPinContainerType::None), FVoxelPinType() },
		// The sub-category only means something on a container.
		{ "array tag without container", FEdGraphPinType(TEXT("Float"), TEXT("Array"), nullptr, EPinContainerType::None), Float() },
		{ "object kind without class", FEdGraphPinType(TEXT("Object"), NAME_None, nullptr, EPinContainerType::None), FVoxelPinType() },
		{ "non-field object is dropped", FEdGraphPinType(TEXT("Struct"), NAME_None, GetTransientPackage(), EPinContainerType::None), FVoxelPinType() },
	};
	for (const auto& Case : Loads)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_EQ(FVoxelPinType::MakeFromEdGraphPinType(Case.PinType), Case.Expected);
	}
}

TEST(VoxelPinType, PropertyBagDescriptions)
{
	using EBag = EPropertyBagPropertyType;
	const struct
	{
		const char* Name;
		FVoxelPinType Type;
		// None stands for types that a property bag does not get a description for. That includes
		// uint16 and wildcards, which are valid pin types.
		EBag ValueType;
		const UObject* Object;
		bool bArray;
	} Cases[] = {
		{ "invalid", FVoxelPinType(), EBag::None, nullptr, false },
		{ "wildcard", FVoxelPinType::MakeWildcard(), EBag::None, nullptr, false },
		{ "uint16", FVoxelPinType::Make<uint16>(), EBag::None, nullptr, false },
		{ "float", Float(), EBag::Float, nullptr, false },
		{ "byte", FVoxelPinType::Make<uint8>(), EBag::Byte, nullptr, false },
		{ "enum", EnumA(), EBag::Enum, StaticEnum<EVoxelPinTypeTestEnumA>(), false },
		{ "class", ActorClass(), EBag::Class, AActor::StaticClass(), false },
		{ "struct", BaseStruct(), EBag::Struct, FVoxelPinTypeTestStruct::StaticStruct(), false },
		{ "float buffer", Float().GetBufferType(), EBag::Float, nullptr, false },
		{ "int32 array", Int32().GetBufferArrayType(), EBag::Int32, nullptr, true },
		// Described as what users edit: the object, not its runtime value structure.
		{ "object value array", FVoxelPinType::Make<FVoxelPinTypeTestActorRef>().GetBufferArrayType(), EBag::Object, AVoxelPinTypeTestActor::StaticClass(), true },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FPropertyBagPropertyDesc Desc = Case.Type.MakePropertyBagPropertyDesc();
		EXPECT_EQ(Desc.ValueType, Case.ValueType);
		// The object that completes the kind, such as the enumeration or the structure; kinds that
		// need none are expected to leave it null.
		EXPECT_EQ(Desc.ValueTypeObject, Case.Object);
		// An array is one container level around its element. A buffer adds none, because it is
		// described as a single element.
		EXPECT_EQ(Desc.ContainerTypes.Num(), Case.bArray ? 1 : 0);
		// A description without a kind must not be editable, so the edit flag appears only beside
		// a real kind.
		EXPECT_EQ(Desc.PropertyFlags, Case.ValueType == EBag::None ? CPF_None : CPF_Edit);
	}
}

TEST(VoxelPinType, LoadingRewritesBufferStructures)
{
	const struct
	{
		const char* Name;
		// MakeStruct accepts a buffer structure without complaint, though the result does not
		// count as valid. That makes it possible to build here the types that the repair after
		// loading has to deal with.
		FVoxelPinType Loaded;
		// A concrete buffer structure turns into its element type in buffer form. The array flag
		// survives: the int32 buffer structure marked as an array becomes an int32 array.
		FVoxelPinType Expected;
	} Cases[] = {
		{ "float buffer structure", FVoxelPinType::MakeStruct(FVoxelFloatBuffer::StaticStruct()), Float().GetBufferType() },
		{ "kept array flag", FVoxelPinType::MakeStruct(FVoxelInt32Buffer::StaticStruct()).GetBufferArrayType(), Int32().GetBufferArrayType() },
		// Abstract buffer structures have no element type.
		{ "abstract base", FVoxelPinType::MakeStruct(FVoxelBuffer::StaticStruct()), FVoxelPinType() },
		{ "object without class", FVoxelPinType::Make(EType::Object), FVoxelPinType() },
		{ "valid type unchanged", BaseStruct().GetBufferArrayType(), BaseStruct().GetBufferArrayType() },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FVoxelPinType Type = Case.Loaded;
		// The reader is here only because PostSerialize takes an archive. It holds no bytes, so
		// the repair has to work from the fields of the type.
		TArray<uint8> Nothing;
		FMemoryReader Reader(Nothing);
		Type.PostSerialize(Reader);
		EXPECT_EQ(Type, Case.Expected) << TCHAR_TO_UTF8(*Type.ToString());
	}
	// Types read from a graph pin record get the same rewrite, so it does not depend on
	// PostSerialize alone.
	EXPECT_EQ(FVoxelPinType::MakeFromEdGraphPinType(FVoxelPinType::MakeStruct(FVoxelFloatBuffer::StaticStruct()).GetEdGraphPinType()), Float().GetBufferType());
}
