/*
 * Tests the value that pins hold: its defaults, equality, repair, serialization and exchange with
 * reflected properties, and the lookup of operations declared per structure. Save and Load pass a
 * value through tagged serialization in memory, wrapped in a holder structure. Repair has two
 * forms: Fixup without an argument mends a value under its own type, and Fixup with a type adapts
 * it to that type. The test enumeration is shared by the whole process, so the test that reorders
 * it has to put the original order back for the others.
 */
#include "PinValues/VoxelPinValue.h"
#include "PinValues/VoxelPinValueOps.h"
#include "PinTypes/VoxelRuntimeCurve.h"
#include "PinTypes/VoxelSeed.h"
#include "PhysicsEngine/BodyInstance.h"
#include "Math/VoxelOctahedron.h"
#include "VoxelPinValueTestTypes.h"
#include "Serialization/MemoryReader.h"
#include "UObject/UnrealType.h"
#include "UObject/Package.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	// The enumeration loaders find by path. StaticEnum can answer another object for the same
	// enumeration early in a process, which a reordering made through it would miss.
	UEnum* TestEnum()
	{
		UEnum* Enum = FindObject<UEnum>(nullptr, TEXT("/Script/VoxelGraphTests.EVoxelPinValueTestEnum"));
		// Falls back to the generated accessor when the lookup by path finds nothing, so callers
		// get an enumeration either way.
		return Enum ? Enum : StaticEnum<EVoxelPinValueTestEnum>();
	}

	// Sets the enumerators of the test enumeration, in this order, with these values.
	void SetTestEnumerators(std::initializer_list<TPair<const TCHAR*, int64>> Entries)
	{
		TArray<TPair<FName, int64>> Names;
		for (const TPair<const TCHAR*, int64>& Entry : Entries)
		{
			// Enumerators of an enum class are registered under their full name, so "A" is stored
			// as "EVoxelPinValueTestEnum::A".
			Names.Add({ FName(*(FString(TEXT("EVoxelPinValueTestEnum::")) + Entry.Key)), Entry.Value });
		}
		// Replaces the whole list for everyone who uses this enumeration, and nothing restores it
		// automatically; the caller has to set the original list again.
		TestEnum()->SetEnums(Names, UEnum::ECppForm::EnumClass);
	}

	// The value is saved as a field of a reflected structure, so it takes the tagged property path
	// and not a direct call to its own serializer.
	TArray<uint8> Save(const FVoxelPinValue& Value)
	{
		FVoxelPinValueTestHolder Holder;
		Holder.Value = Value;
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		// Writes names and objects as strings, so the bytes do not hinge on name indices. The
		// false argument means that an object not found in memory is not loaded.
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		FVoxelPinValueTestHolder::StaticStruct()->SerializeItem(Archive, &Holder, nullptr);
		EXPECT_FALSE(Archive.IsError());
		return Bytes;
	}

	FVoxelPinValue Load(const TArray<uint8>& Bytes)
	{
		FVoxelPinValueTestHolder Holder;
		FMemoryReader Reader(Bytes);
		// Has to be the same kind of archive as in Save, otherwise the strings written there would
		// be misread as something else.
		FObjectAndNameAsStringProxyArchive Archive(Reader, false);
		FVoxelPinValueTestHolder::StaticStruct()->SerializeItem(Archive, &Holder, nullptr);
		EXPECT_FALSE(Archive.IsError());
		return Holder.Value;
	}
}

TEST(VoxelPinValue, DefaultValuesOfEachKind)
{
	EXPECT_EQ(FVoxelPinValue(FVoxelPinType::Make<float>()).Get<float>(), 0.f);
	EXPECT_EQ(FVoxelPinValue(FVoxelPinType::Make<FName>()).Get<FName>(), FName());
	// A structure type gets a default instance of its own structure.
	const FVoxelPinValue Struct(FVoxelPinType::Make<FVoxelPinValueTestStruct>());
	EXPECT_TRUE(Struct.IsValid());
	// The member default is 3 and not 0, which shows that the instance was properly constructed
	// and is not just zeroed memory.
	EXPECT_EQ(Struct.Get<FVoxelPinValueTestStruct>().Value, 3);
	// Buffers are arrays: only the array holder can be one.
	const FVoxelPinType FloatArray = FVoxelPinType::Make<float>().GetBufferArrayType();
	EXPECT_TRUE(FVoxelPinValue(FloatArray).IsValid());
	// An array's elements are terminal values themselves, so an array type in a terminal value has
	// nowhere to keep its elements and is not valid.
	EXPECT_FALSE(FVoxelTerminalPinValue(FloatArray).IsValid());
	EXPECT_FALSE(FVoxelPinValue().IsValid());
}

TEST(VoxelPinValue, Equality)
{
	// Wildcards hold nothing to compare; Invalid values are all the same nothing.
	EXPECT_FALSE(FVoxelPinValue(FVoxelPinType::MakeWildcard()) == FVoxelPinValue(FVoxelPinType::MakeWildcard()));
	EXPECT_TRUE(FVoxelPinValue() == FVoxelPinValue());

	// Floats compare as numbers and not as bits: zero and minus zero are equal despite different
	// bits, and NaN below is unequal to itself despite identical ones.
	EXPECT_TRUE(FVoxelPinValue::Make(0.f) == FVoxelPinValue::Make(-0.f));
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const FVoxelPinValue NaNValue = FVoxelPinValue::Make(NaN);
	EXPECT_FALSE(NaNValue == NaNValue);
	EXPECT_FALSE(FVoxelPinValue::Make(1.0) == FVoxelPinValue::Make(1.f)); // types differ

	FVoxelPinValueTestStruct Other;
	Other.Value = 4;
	// Two separate instances with the same content are equal, so structures are compared by
	// content and not by address.
	EXPECT_TRUE(FVoxelPinValue::Make(FVoxelPinValueTestStruct()) == FVoxelPinValue::Make(FVoxelPinValueTestStruct()));
	EXPECT_FALSE(FVoxelPinValue::Make(FVoxelPinValueTestStruct()) == FVoxelPinValue::Make(Other));

	const FVoxelPinType IntArray = FVoxelPinType::Make<int32>().GetBufferArrayType();
	FVoxelPinValue A(IntArray);
	FVoxelPinValue B(IntArray);
	A.GetArray().Add(FVoxelTerminalPinValue(FVoxelPinValue::Make(1)));
	// One element against none: the count alone makes the arrays differ, until B receives the same
	// element.
	EXPECT_FALSE(A == B);
	B.GetArray().Add(FVoxelTerminalPinValue(FVoxelPinValue::Make(1)));
	EXPECT_TRUE(A == B);
}

TEST(VoxelPinValue, FixupOfEnumerationBytes)
{
	struct FCase
	{
		uint8 Stored;
		uint8 Expected;
	};
	// The hidden maximum and bytes that name no enumerator become the first entry.
	const FCase Cases[] = { { 1, 1 }, { 2, 2 }, { 3, 0 }, { 200, 0 } };
	// Bytes 1 and 2 name enumerators and stay. Byte 3 is the hidden maximum and 200 names nothing,
	// so both fall back to 0, the byte of the first entry.
	for (const FCase& Case : Cases)
	{
		FVoxelPinValue Value = FVoxelPinValue::MakeEnum(TestEnum(), Case.Stored);
		Value.Fixup();
		// The cast to int32 makes the failure message print a number; a uint8 would be streamed as
		// a character.
		EXPECT_EQ(Value.Get<uint8>(), Case.Expected) << int32(Case.Stored);
	}
}

TEST(VoxelPinValue, FixupReloadsTheBodyInstanceProfile)
{
	UScriptStruct* BodyStruct = TBaseStructure<FBodyInstance>::Get();
	ASSERT_TRUE(BodyStruct);
	FVoxelPinValue Value = FVoxelPinValue(FVoxelPinType::MakeStruct(BodyStruct));
	FBodyInstance& Body = Value.Get<FBodyInstance>();
	Body.SetCollisionProfileName(FName(TEXT("NoCollision")));
	// Contradicts the profile on purpose, so that only reloading the profile in Fixup can bring
	// back NoCollision.
	Body.SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Value.Fixup();
	// The body is fetched anew instead of through the earlier reference, so the checks do not
	// depend on Fixup keeping the same instance.
	EXPECT_EQ(Value.Get<FBodyInstance>().GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	EXPECT_EQ(Value.Get<FBodyInstance>().GetCollisionProfileName(), FName(TEXT("NoCollision")));

	// An unknown profile leaves the settings.
	Value.Get<FBodyInstance>().SetCollisionProfileName(FName(TEXT("NoSuchProfile")));
	Value.Get<FBodyInstance>().SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	Value.Fixup();
	// QueryOnly surviving shows that a failed profile lookup does not reset the body to some
	// default.
	EXPECT_EQ(Value.Get<FBodyInstance>().GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
}

TEST(VoxelPinValue, FixupOfArrayElements)
{
	const FVoxelPinType IntArray = FVoxelPinType::Make<int32>().GetBufferArrayType();
	FVoxelPinValue Value(IntArray);
	Value.GetArray().Add(FVoxelTerminalPinValue(FVoxelPinValue::Make(5)));
	// A float in an int32 array: adding does not check the element type, so the mismatch stays
	// until Fixup.
	Value.GetArray().Add(FVoxelTerminalPinValue(FVoxelPinValue::Make(2.5f)));
	Value.Fixup();
	ASSERT_EQ(Value.GetArray().Num(), 2);
	EXPECT_EQ(Value.GetArray()[0].Get<int32>(), 5);
	// Of another type: replaced by the inner type's default.
	EXPECT_EQ(Value.GetArray()[1].Get<int32>(), 0);
}

namespace
{
	// Reaches the fields a value keeps to itself, to make values that are not valid.
	struct FVoxelPinValueTestAccess : public FVoxelPinValue
	{
		explicit FVoxelPinValueTestAccess(const FVoxelPinValue& Value)
			: FVoxelPinValue(Value)
		{
		}
		FVoxelPinValue WithoutStructInstance() const
		{
			// Works on a copy of the helper's own type, because C++ lets a derived class reach
			// protected members only through its own type. The returned value keeps its structure
			// type but has lost the instance.
			FVoxelPinValueTestAccess Result(*this);
			Result.Struct.Reset();
			return Result;
		}
	};

	// Equal; wildcards and values that are not valid never are, so for them the same type and
	// the same validity.
	bool IsSameValue(const FVoxelPinValue& A, const FVoxelPinValue& B)
	{
		// Looking at A alone is enough: if A is valid and B is not, the plain comparison at the
		// end is false anyway.
		if (A.GetType().IsWildcard() || !A.IsValid())
		{
			return A.GetType() == B.GetType() && A.IsValid() == B.IsValid();
		}
		return A == B;
	}
}

// Values are repaired more than once (after loading, then again when overrides are reconciled):
// a second repair must change nothing, whatever the kind.
TEST(VoxelPinValue, RepairOfEveryKindIsStableWhenRepeated)
{
	FVoxelPinValueTestStruct Stored;
	// Differs from the member default of 3, so a repair that wrongly reset the structure would be
	// noticed.
	Stored.Value = 9;
	const FVoxelPinType IntArray = FVoxelPinType::Make<int32>().GetBufferArrayType();
	const FVoxelPinType EnumArray = FVoxelPinType::MakeEnum(TestEnum()).GetBufferArrayType();
	// Elements go in as they are, whatever their type, so that the table can hold arrays in need
	// of repair.
	const auto MakeArray = [](const FVoxelPinType& Type, std::initializer_list<FVoxelPinValue> Elements)
	{
		FVoxelPinValue Value(Type);
		for (const FVoxelPinValue& Element : Elements)
		{
			Value.GetArray().Add(FVoxelTerminalPinValue(Element));
		}
		return Value;
	};
	UVoxelPinValueTestObject* Object = NewObject<UVoxelPinValueTestObject>();
	// Object and class values are made from a type first and filled afterwards. The class value is
	// typed for UObject but holds a derived class, which the repair has to accept.
	FVoxelPinValue ObjectValue(FVoxelPinType::MakeObject(UVoxelPinValueTestObject::StaticClass()));
	ObjectValue.SetObject(Object);
	FVoxelPinValue ClassValue(FVoxelPinType::MakeClass(UObject::StaticClass()));
	ClassValue.SetClass(UVoxelPinValueTestObject::StaticClass());

	struct FCase
	{
		const char* Label;
		FVoxelPinValue Value;
		// The same as Value in most rows. The exceptions are enumeration bytes without a visible
		// enumerator and arrays: 5, 2.5f and an empty value become 5, 0 and 0, so bad elements are
		// replaced in place and the count stays at three.
		FVoxelPinValue Repaired;
	};
	const FCase Cases[] = {
		{ "invalid", FVoxelPinValue(), FVoxelPinValue() },
		{ "wildcard", FVoxelPinValue(FVoxelPinType::MakeWildcard()), FVoxelPinValue(FVoxelPinType::MakeWildcard()) },
		{ "bool", FVoxelPinValue::Make(true), FVoxelPinValue::Make(true) },
		{ "float", FVoxelPinValue::Make(-2.5f), FVoxelPinValue::Make(-2.5f) },
		{ "double", FVoxelPinValue::Make(1e300), FVoxelPinValue::Make(1e300) },
		{ "uint16", FVoxelPinValue::Make(uint16(65535)), FVoxelPinValue::Make(uint16(65535)) },
		{ "int32", FVoxelPinValue::Make(-7), FVoxelPinValue::Make(-7) },
		{ "int64", FVoxelPinValue::Make(int64(1) << 40), FVoxelPinValue::Make(int64(1) << 40) },
		{ "name", FVoxelPinValue::Make(FName(TEXT("Height_3"))), FVoxelPinValue::Make(FName(TEXT("Height_3"))) },
		{ "plain byte", FVoxelPinValue::Make(uint8(255)), FVoxelPinValue::Make(uint8(255)) },
		{ "enumerator", FVoxelPinValue::MakeEnum(TestEnum(), 2), FVoxelPinValue::MakeEnum(TestEnum(), 2) },
		{ "hidden maximum", FVoxelPinValue::MakeEnum(TestEnum(), 3), FVoxelPinValue::MakeEnum(TestEnum(), 0) },
		{ "no enumerator", FVoxelPinValue::MakeEnum(TestEnum(), 200), FVoxelPinValue::MakeEnum(TestEnum(), 0) },
		{ "class", ClassValue, ClassValue },
		{ "object", ObjectValue, ObjectValue },
		{ "structure", FVoxelPinValue::Make(Stored), FVoxelPinValue::Make(Stored) },
		{ "vector", FVoxelPinValue::Make(FVector(1, 2, 3)), FVoxelPinValue::Make(FVector(1, 2, 3)) },
		{ "structure without instance", FVoxelPinValueTestAccess(FVoxelPinValue::Make(Stored)).WithoutStructInstance(),
			FVoxelPinValueTestAccess(FVoxelPinValue::Make(Stored)).WithoutStructInstance() },
		{ "array", MakeArray(IntArray, { FVoxelPinValue::Make(5), FVoxelPinValue::Make(2.5f), FVoxelPinValue() }),
			MakeArray(IntArray, { FVoxelPinValue::Make(5), FVoxelPinValue::Make(0), FVoxelPinValue::Make(0) }) },
		{ "enumerator array", MakeArray(EnumArray, { FVoxelPinValue::MakeEnum(TestEnum(), 1), FVoxelPinValue::MakeEnum(TestEnum(), 3) }),
			MakeArray(EnumArray, { FVoxelPinValue::MakeEnum(TestEnum(), 1), FVoxelPinValue::MakeEnum(TestEnum(), 0) }) },
	};
	for (const FCase& Case : Cases)
	{
		FVoxelPinValue Value = Case.Value;
		Value.Fixup();
		EXPECT_TRUE(IsSameValue(Value, Case.Repaired)) << Case.Label;
		// The same repair again, and as adapting to the value's own type runs it.
		FVoxelPinValue Again = Value;
		Again.Fixup();
		EXPECT_TRUE(IsSameValue(Again, Value)) << Case.Label;
		// A value that is still not valid after the repair, such as the structure without its
		// instance, is not put through the adapting form.
		if (Value.IsValid())
		{
			// The target is the type the value already has, so nothing may be converted or reset
			// to a default here.
			Again.Fixup(Value.GetType());
			EXPECT_TRUE(IsSameValue(Again, Value)) << Case.Label;
		}
	}
}

// Only valid values compare equal, whatever the kind: a mismatched structure instance or an
// array type outside an array holder is never equal, not even to itself.
TEST(VoxelPinValue, ValuesThatAreNotValidAreNeverEqual)
{
	// The mismatch is tried on the left, on the right and on both sides, since an operator that
	// looked at only one operand would pass some of these.
	FVoxelPinValueTestStruct Stored;
	const FVoxelPinValue Valid = FVoxelPinValue::Make(Stored);
	const FVoxelPinValue NoInstance = FVoxelPinValueTestAccess(Valid).WithoutStructInstance();
	EXPECT_FALSE(NoInstance.IsValid());
	EXPECT_FALSE(NoInstance == NoInstance);
	EXPECT_FALSE(NoInstance == Valid);
	EXPECT_FALSE(Valid == NoInstance);

	const FVoxelPinType IntArray = FVoxelPinType::Make<int32>().GetBufferArrayType();
	// The same array type in both holders: the terminal one is not valid, the array one is, and
	// they must be unequal in either order.
	const FVoxelTerminalPinValue Element(IntArray);
	const FVoxelPinValue Array(IntArray);
	EXPECT_FALSE(Element.IsValid());
	EXPECT_TRUE(Array == Array);
	EXPECT_FALSE(Array == Element);
	EXPECT_FALSE(Element == Array);
	EXPECT_FALSE(Element == Element);
}

TEST(VoxelPinValue, FixupToNewType)
{
	FVoxelPinValue Value = FVoxelPinValue::Make(7);
	// The number is converted and not reinterpreted bit by bit, so the integer 7 becomes 7.0.
	Value.Fixup(FVoxelPinType::Make<float>());
	ASSERT_TRUE(Value.Is<float>());
	EXPECT_EQ(Value.Get<float>(), 7.f);

	// Nothing converts one unrelated structure into another: the new default.
	FVoxelPinValueTestStruct Stored;
	Stored.Value = 9;
	FVoxelPinValue StructValue = FVoxelPinValue::Make(Stored);
	StructValue.Fixup(FVoxelPinType::Make<FVector>());
	ASSERT_TRUE(StructValue.Is<FVector>());
	// The stored 9 must not leak into the vector, neither as a component nor as raw bytes.
	EXPECT_EQ(StructValue.Get<FVector>(), FVector(0, 0, 0));

	// Usable as the new type: kept.
	FVoxelPinValue Kept = FVoxelPinValue::MakeEnum(TestEnum(), 2);
	Kept.Fixup(FVoxelPinType::Make<uint8>());
	// A byte that carries an enumeration can serve as a plain byte, so the 2 passes through
	// unchanged.
	EXPECT_EQ(Kept.Get<uint8>(), 2);

	// Uniform to array: nothing to convert, the new default.
	FVoxelPinValue ToArray = FVoxelPinValue::Make(3);
	ToArray.Fixup(FVoxelPinType::Make<int32>().GetBufferArrayType());
	EXPECT_TRUE(ToArray.IsValid());
	// The 3 is dropped and does not become an array with one element.
	EXPECT_EQ(ToArray.GetArray().Num(), 0);
}

TEST(VoxelPinValue, EnumeratorSurvivesReordering)
{
	// B has the value 1 at this point. The saved bytes must carry both that byte and the name of
	// the enumerator, since the two loads below depend on one each.
	const TArray<uint8> Bytes = Save(FVoxelPinValue::MakeEnum(TestEnum(), uint8(EVoxelPinValueTestEnum::B)));

	// B moves from 1 to 2, so a load that follows the name gives 2.
	SetTestEnumerators({ { TEXT("C"), 0 }, { TEXT("A"), 1 }, { TEXT("B"), 2 } });
	const FVoxelPinValue Reordered = Load(Bytes);
	// B is gone and byte 1 now belongs to D. With no name to follow, the load gives the stored 1.
	SetTestEnumerators({ { TEXT("A"), 0 }, { TEXT("D"), 1 }, { TEXT("C"), 2 } });
	// A name that no longer exists keeps the stored byte.
	const FVoxelPinValue Renamed = Load(Bytes);
	// Restores the original order before the checks, because other tests use the same enumeration.
	SetTestEnumerators({ { TEXT("A"), 0 }, { TEXT("B"), 1 }, { TEXT("C"), 2 } });

	EXPECT_EQ(Reordered.Get<uint8>(), 2);
	EXPECT_EQ(Renamed.Get<uint8>(), 1);
}

TEST(VoxelPinValue, ValuesRoundTripThroughTaggedSerialization)
{
	FVoxelPinValueTestStruct Stored;
	Stored.Value = 11;
	// One number, one name and one structure. None is a wildcard or NaN, so equality can be relied
	// on to judge the result.
	const FVoxelPinValue Values[] = { FVoxelPinValue::Make(2.5f), FVoxelPinValue::Make(FName(TEXT("Rock"))), FVoxelPinValue::Make(Stored) };
	for (const FVoxelPinValue& Value : Values)
	{
		EXPECT_TRUE(Load(Save(Value)) == Value) << TCHAR_TO_UTF8(*Value.ExportToString());
	}
}

TEST(VoxelPinValueOps, Find)
{
	const FVoxelPinType Octahedron = FVoxelPinType::Make<FVoxelOctahedron>();
	EXPECT_EQ(FVoxelPinValueOps::Find(FVoxelPinType::Make<float>().GetBufferType(), EVoxelPinValueOpsUsage::None), nullptr);
	// The lookup does not see through the buffer form, although the same structure is found below
	// when asked for directly.
	EXPECT_EQ(FVoxelPinValueOps::Find(Octahedron.GetBufferType(), EVoxelPinValueOpsUsage::GetExposedType), nullptr);

	// Usages are flags: asking for both at once has to find the same operations as asking for
	// either one.
	for (const EVoxelPinValueOpsUsage Usage : { EVoxelPinValueOpsUsage::GetExposedType, EVoxelPinValueOpsUsage::MakeRuntimeValue, EVoxelPinValueOpsUsage::GetExposedType | EVoxelPinValueOpsUsage::MakeRuntimeValue })
	{
		const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(Octahedron, Usage);
		ASSERT_NE(Ops, nullptr);
		// Served across modules: the structure lives in the core module's package.
		EXPECT_EQ(Ops->GetStruct(), FVoxelPinValueOps_FVoxelOctahedron::StaticStruct());
	}
	// Operations exist for this structure, but not for this usage, so the lookup gives nothing
	// instead of operations that could not answer.
	EXPECT_EQ(FVoxelPinValueOps::Find(Octahedron, EVoxelPinValueOpsUsage::HasPinDefaultValue), nullptr);

	const FVoxelPinType CurveRef = FVoxelPinType::Make<FVoxelRuntimeCurveRef>();
	const TSharedPtr<const FVoxelPinValueOps> CurveOps = FVoxelPinValueOps::Find(CurveRef, EVoxelPinValueOpsUsage::GetExposedType);
	ASSERT_NE(CurveOps, nullptr);
	EXPECT_EQ(CurveOps->GetStruct(), FVoxelPinValueOps_FVoxelRuntimeCurveRef::StaticStruct());
	EXPECT_EQ(FVoxelPinValueOps::Find(CurveRef, EVoxelPinValueOpsUsage::HasPinDefaultValue), nullptr);
}

TEST(VoxelPinValueOps, PinTypesAnswerThroughTheOperations)
{
	EXPECT_EQ(FVoxelPinType::Make<FVoxelOctahedron>().GetExposedType(), FVoxelPinType::Make<FVector>());
	// The buffer form is exposed as a single vector, like the plain form. Only the array form is
	// kept, as the last seed check shows.
	EXPECT_EQ(FVoxelPinType::Make<FVoxelOctahedron>().GetBufferType().GetExposedType(), FVoxelPinType::Make<FVector>());
	EXPECT_EQ(FVoxelPinType::Make<FVoxelRuntimeCurveRef>().GetExposedType(), FVoxelPinType::Make<FVoxelCurve>());
	// Neither declares the default-value query, so both have pin defaults.
	EXPECT_TRUE(FVoxelPinType::Make<FVoxelRuntimeCurveRef>().HasPinDefaultValue());
	EXPECT_TRUE(FVoxelPinType::Make<FVoxelOctahedron>().HasPinDefaultValue());
	EXPECT_FALSE(FVoxelPinType::MakeWildcard().HasPinDefaultValue());

	EXPECT_EQ(FVoxelPinType::Make<FVoxelSeed>().GetExposedType(), FVoxelPinType::Make<FVoxelExposedSeed>());
	EXPECT_EQ(FVoxelPinType::Make<FVoxelSeed>().GetBufferType().GetExposedType(), FVoxelPinType::Make<FVoxelExposedSeed>());
	EXPECT_EQ(FVoxelPinType::Make<FVoxelSeed>().GetBufferArrayType().GetExposedType(), FVoxelPinType::Make<FVoxelExposedSeed>().GetBufferArrayType());
}

TEST(VoxelPinValue, ExchangeWithProperties)
{
	const UScriptStruct* Struct = FVoxelPinValueTestProperties::StaticStruct();
	const auto Property = [&](const TCHAR* Name) -> const FProperty&
	{
		const FProperty* Found = Struct->FindPropertyByName(Name);
		// The lambda returns a reference and so cannot report a missing field; a wrong name stops
		// the run here.
		check(Found);
		return *Found;
	};
	const auto Memory = [](FVoxelPinValueTestProperties& Properties, const FProperty& InProperty)
	{
		// Adds the field's offset to the start of the structure. The address is untyped because
		// the property passed along with it says what is stored there.
		return InProperty.ContainerPtrToValuePtr<void>(&Properties);
	};

	FVoxelPinValueTestProperties Properties;
	// 513 is 2 * 256 + 1, so its two bytes differ and neither is zero; a read of one byte or in
	// the wrong order would not give 513.
	Properties.UInt16 = 513;
	Properties.Enum = EVoxelPinValueTestEnum::C;
	Properties.Int32Array = { 1, 2, 3 };

	const FVoxelPinValue UInt16 = FVoxelPinValue::MakeFromProperty(Property(TEXT("UInt16")), Memory(Properties, Property(TEXT("UInt16"))));
	ASSERT_TRUE(UInt16.Is<uint16>());
	EXPECT_EQ(UInt16.Get<uint16>(), 513);

	const FVoxelPinValue Enum = FVoxelPinValue::MakeFromProperty(Property(TEXT("Enum")), Memory(Properties, Property(TEXT("Enum"))));
	// Compared with the enumeration found by path, so the value must carry that very object and
	// not just a matching byte.
	EXPECT_EQ(Enum.GetEnum(), TestEnum());
	EXPECT_EQ(Enum.Get<uint8>(), 2);
	// Only enumerations stored in a byte make values.
	EXPECT_FALSE(FVoxelPinValue::MakeFromProperty(Property(TEXT("WideEnum")), Memory(Properties, Property(TEXT("WideEnum")))).GetType().IsValid());

	const FVoxelPinValue Array = FVoxelPinValue::MakeFromProperty(Property(TEXT("Int32Array")), Memory(Properties, Property(TEXT("Int32Array"))));
	ASSERT_EQ(Array.GetArray().Num(), 3);
	EXPECT_EQ(Array.GetArray()[2].Get<int32>(), 3);

	// Arrays resize the property to their count, an empty one empties it.
	FVoxelPinValue Shorter = Array;
	// Removing the first element changes both the count and the content: the property must go from
	// 1, 2, 3 to 2, 3. Shorter is a copy, so Array keeps its three elements.
	Shorter.GetArray().RemoveAt(0);
	Shorter.ExportToProperty(Property(TEXT("Int32Array")), Memory(Properties, Property(TEXT("Int32Array"))));
	EXPECT_EQ(Properties.Int32Array, TArray<int32>({ 2, 3 }));
	// A value made from the type alone has no elements, and exporting it must clear the 2 and 3
	// left by the export before.
	FVoxelPinValue(Array.GetType()).ExportToProperty(Property(TEXT("Int32Array")), Memory(Properties, Property(TEXT("Int32Array"))));
	EXPECT_EQ(Properties.Int32Array.Num(), 0);

	// A float widens into a double; a double never narrows into a float.
	FVoxelPinValue::Make(1.5f).ExportToProperty(Property(TEXT("Double")), Memory(Properties, Property(TEXT("Double"))));
	EXPECT_EQ(Properties.Double, 1.5);
	FVoxelPinValue::Make(2.5).ExportToProperty(Property(TEXT("Float")), Memory(Properties, Property(TEXT("Float"))));
	// The refused export leaves the property at 0, with neither 2.5 nor part of its bytes written.
	EXPECT_EQ(Properties.Float, 0.f);

	// Objects go only into a property of exactly their type's class.
	UVoxelPinValueTestObject* Object = NewObject<UVoxelPinValueTestObject>();
	FVoxelPinValue ObjectValue(FVoxelPinType::MakeObject(UVoxelPinValueTestObject::StaticClass()));
	ObjectValue.SetObject(Object);
	// The same value goes to two properties, so the difference in outcome below can only come from
	// the class each property declares.
	ObjectValue.ExportToProperty(Property(TEXT("TestObject")), Memory(Properties, Property(TEXT("TestObject"))));
	ObjectValue.ExportToProperty(Property(TEXT("AnyObject")), Memory(Properties, Property(TEXT("AnyObject"))));
	EXPECT_EQ(Properties.TestObject, Object);
	EXPECT_EQ(Properties.AnyObject, nullptr);
}
