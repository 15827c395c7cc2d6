/*
 * Checks that reflected property values survive being written as text and read back, and that bad
 * text is refused with a reason. The tests fill an FTestAllKinds, export it as one struct text or
 * property by property, import that text into a fresh value and compare the two through their
 * reflected properties. Import returns the place where it stopped reading, or null on failure, so
 * the tests look at that pointer before they trust the value. Messages are collected in an
 * FTestErrorOutput and matched by substring, which leaves the rest of their wording free to
 * change.
 */
#include "ObjectTestTypes.h"
#include "TestHelpers.h"

#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
	// With no Defaults this gives the full form that the round trip needs; with a base value it
	// gives the delta form, such as (I32=77), where members equal to the base are left out.
	FString ExportStruct(const FTestAllKinds& Value, const FTestAllKinds* Defaults = nullptr)
	{
		FString Text;
		FTestAllKinds::StaticStruct()->ExportText(Text, &Value, Defaults, nullptr, PPF_None, nullptr);
		return Text;
	}

	// Picks values that are awkward as text: large integers, fractions without an exact binary
	// form, strings full of the syntax's own characters, and containers inside containers. Target
	// has to be findable by its path, because the object members are written as references and
	// looked up again on import.
	FTestAllKinds MakeFilledValue(UTestObject* Target)
	{
		FTestAllKinds Value;
		Value.bFlag = true;
		// This flag is true in a fresh value, so false has to be written out; an export that
		// dropped false flags would import as true.
		Value.bOtherFlag = false;
		Value.bNative = true;
		Value.I8 = -100;
		Value.I16 = 12345;
		Value.I32 = -2000000000;
		Value.I64 = -9000000000000LL;
		Value.U8 = 200;
		Value.U16 = 65000;
		// Larger than the int32 maximum of 2147483647, so reading it through a signed 32-bit
		// number would give a wrong value. U64 below does the same to int64, whose maximum is
		// 9223372036854775807.
		Value.U32 = 4000000000u;
		Value.U64 = 18000000000000000000ull;
		// Neither 1.1 nor one third is exact in binary. The text needs up to 9 significant digits
		// for a float and 17 for a double to lead back to the same bits.
		Value.Float = 1.1f;
		Value.Double = 1.0 / 3.0;
		Value.Name = FName(TEXT("Some Name_7"));
		// The comma and brackets are also the separators of struct text, and the quotes and
		// backslash belong to the quoting itself. Without quoting and escaping, the member would
		// end too early.
		Value.String = TEXT("line\nbreak \\ \"quoted\" (x, y)");
		Value.Text = FText::FromString(TEXT("Shown text"));
		Value.Enum = ETestEnum::Three;
		// Two flags at once, so the text has to be a list, Green | Blue, and not a single
		// enumerator name.
		Value.Flags = ETestFlags(uint8(ETestFlags::Green) | uint8(ETestFlags::Blue));
		Value.ByteEnum = ETestByteEnum::Low;
		Value.PlainEnum = TPE_First;
		Value.Object = Target;
		Value.Class = UTestDerivedObject::StaticClass();
		Value.SoftObject = FSoftObjectPath(TEXT("/Game/Soft/Asset.Asset"));
		Value.SoftClass = FSoftObjectPath(UTestObject::StaticClass());
		Value.WeakObject = Target;
		Value.SoftPath = FSoftObjectPath(TEXT("/Game/Other/Thing.Thing:Sub"));
		Value.Inner.Value = 9;
		// Here a comma, and in the array below a closing bracket, sit inside a nested string,
		// where they must not be taken for the end of a member or of an element.
		Value.Inner.Label = TEXT("inner, label");
		Value.InnerArray.Add(FTestInner{1, TEXT("a")});
		Value.InnerArray.Add(FTestInner{2, TEXT("b)")});
		Value.NameSet.Add(FName(TEXT("One")));
		Value.NameSet.Add(FName(TEXT("Two")));
		Value.ByGuid.Add(FGuid(1, 2, 3, 4), {FTestInner{5, TEXT("five")}});
		// An entry whose value is an empty array: the key must come back even though there is
		// nothing under it.
		Value.ByGuid.Add(FGuid(5, 6, 7, 8), {});
		Value.Counts.Add(FName(TEXT("k")), 3);
		// Fixed starts as 1, 2, 3, so this gives 1, -20, 3 and shows whether each element returns
		// to its own index.
		Value.Fixed[1] = -20;
		Value.Vector = FVector(0.5, -1.25, 1e10);
		return Value;
	}

	// Compares member by member with the properties' own equality, so a member added to the struct
	// is covered without a change here, and a failure names the member.
	void ExpectSameValues(const FTestAllKinds& A, const FTestAllKinds& B)
	{
		UScriptStruct* Struct = FTestAllKinds::StaticStruct();
		for (TFieldIterator<FProperty> It(Struct); It; ++It)
		{
			// Transient members are not compared, so a difference in one of them does not fail a
			// test.
			if (It->HasAnyPropertyFlags(CPF_Transient))
			{
				continue;
			}
			// ArrayDim is 1 for a plain member and the element count for a C array, 3 for Fixed.
			// Comparing index 0 alone would miss the change made to Fixed[1].
			for (int32 Index = 0; Index < It->ArrayDim; ++Index)
			{
				EXPECT_TRUE(It->Identical_InContainer(&A, &B, Index)) << "member " << TCHAR_TO_UTF8(*It->GetName());
			}
		}
	}
}

TEST(PropertyText, EveryKindRoundTripsThroughStructText)
{
	// A named package gives the target a stable path, which is what the object references in the
	// text are resolved by.
	UPackage* Package = CreatePackage(TEXT("/Game/Text/Targets"));
	UTestObject* Target = NewObject<UTestObject>(Package, TEXT("Target"));
	const FTestAllKinds Original = MakeFilledValue(Target);
	const FString Text = ExportStruct(Original);

	FTestAllKinds Imported;
	FTestErrorOutput Errors;
	const TCHAR* End = FTestAllKinds::StaticStruct()->ImportText(*Text, &Imported, nullptr, PPF_None, &Errors, TEXT("TestAllKinds"));
	// Has to stop the test, because the next line dereferences End.
	ASSERT_NE(End, nullptr) << TCHAR_TO_UTF8(*Errors.Messages);
	// Reaching the terminator proves that the whole text was consumed; a non-null End alone would
	// also accept an import that stopped halfway.
	EXPECT_EQ(*End, TEXT('\0'));
	ExpectSameValues(Original, Imported);
	// These checks read the members directly, so a property whose own comparison is too lenient
	// cannot hide a wrong value.
	EXPECT_EQ(Imported.Object, Target);
	EXPECT_EQ(Imported.WeakObject.Get(), Target);
	EXPECT_EQ(Imported.Class.Get(), UTestDerivedObject::StaticClass());
	EXPECT_EQ(Imported.String, Original.String);
	EXPECT_EQ(Imported.Double, Original.Double);
	EXPECT_EQ(Imported.U64, Original.U64);
}

// Unlike the struct round trip, this goes through no struct member list, so each kind's own text
// has to stand alone. Transient members take part too, since no flag is tested here.
TEST(PropertyText, EachPropertyRoundTripsOnItsOwn)
{
	UPackage* Package = CreatePackage(TEXT("/Game/Text/Single"));
	const FTestAllKinds Original = MakeFilledValue(NewObject<UTestObject>(Package, TEXT("Target")));
	for (TFieldIterator<FProperty> It(FTestAllKinds::StaticStruct()); It; ++It)
	{
		for (int32 Index = 0; Index < It->ArrayDim; ++Index)
		{
			FString Text;
			It->ExportText_InContainer(Index, Text, &Original, nullptr, nullptr, PPF_None);
			FTestAllKinds Imported;
			// ImportText_Direct takes the address of the value and not of the container, so the
			// array index must already be applied to the pointer. The export above takes the
			// container and the index instead.
			const TCHAR* End = It->ImportText_Direct(*Text, It->ContainerPtrToValuePtr(&Imported, Index), nullptr, PPF_None);
			ASSERT_NE(End, nullptr) << TCHAR_TO_UTF8(*It->GetName()) << ": " << TCHAR_TO_UTF8(*Text);
			EXPECT_TRUE(It->Identical_InContainer(&Original, &Imported, Index)) << TCHAR_TO_UTF8(*It->GetName()) << ": " << TCHAR_TO_UTF8(*Text);
		}
	}
}

// Undelimited text (a config value, a console variable) reads back whole, except text that opens
// as a quoted string or a text macro: a string, name or text holding such a value must still
// read back as itself.
TEST(PropertyText, StringsThatOpenLikeQuotedTextRoundTripUndelimited)
{
	// Written bare, the first value would read back as just the word between the quotes and lose
	// the rest, and the lone quote would be an unterminated string. The last value is the
	// counterpart: it has a comma and brackets but opens like neither a quoted string nor a macro.
	const TCHAR* const Values[] = {
		TEXT("\"quoted\"; and more"),
		TEXT("  \"after blanks\""),
		TEXT("\""),
		TEXT("INVTEXT(\"shown\")"),
		TEXT("NSLOCTEXT(\"ns\", \"key\", \"source\")"),
		TEXT("plain, (bracketed) text"),
	};
	for (const TCHAR* Value : Values)
	{
		FTestAllKinds Original;
		Original.String = Value;
		Original.Name = FName(Value);
		Original.Text = FText::FromString(Value);
		for (const TCHAR* Member : {TEXT("String"), TEXT("Name"), TEXT("Text")})
		{
			const FProperty* Property = FTestAllKinds::StaticStruct()->FindPropertyByName(FName(Member));
			FString Text;
			Property->ExportText_InContainer(0, Text, &Original, nullptr, nullptr, PPF_None);
			// Starts from defaults, so a match with Original can only come from the text.
			FTestAllKinds Imported;
			ASSERT_NE(Property->ImportText_InContainer(*Text, &Imported, nullptr, PPF_None), nullptr) << TCHAR_TO_UTF8(Member) << ": " << TCHAR_TO_UTF8(*Text);
			EXPECT_TRUE(Property->Identical_InContainer(&Original, &Imported)) << TCHAR_TO_UTF8(Member) << ": " << TCHAR_TO_UTF8(*Text);
		}
	}
}

TEST(PropertyText, NoneEmptyAndDeltaForms)
{
	UScriptStruct* Struct = FTestAllKinds::StaticStruct();
	// The first two exports rely on Object and SoftPath being null in a fresh value.
	FTestAllKinds Value;
	// Null references export as "None" and "None" imports as null.
	FString Text;
	Struct->FindPropertyByName(TEXT("Object"))->ExportText_InContainer(0, Text, &Value, nullptr, nullptr, PPF_None);
	EXPECT_EQ(Text, TEXT("None"));
	// Export appends to the string, so without this the next check would see the earlier None as
	// well.
	Text.Empty();
	Struct->FindPropertyByName(TEXT("SoftPath"))->ExportText_InContainer(0, Text, &Value, nullptr, nullptr, PPF_None);
	EXPECT_EQ(Text, TEXT("None"));
	// Set first, so that the null seen afterwards comes from the import and not from the default.
	// SoftObject and InnerArray below are filled for the same reason.
	Value.Object = NewObject<UTestObject>();
	ASSERT_NE(Struct->FindPropertyByName(TEXT("Object"))->ImportText_InContainer(TEXT("None"), &Value, nullptr, PPF_None), nullptr);
	EXPECT_EQ(Value.Object, nullptr);
	Value.SoftObject = FSoftObjectPath(TEXT("/Game/A.A"));
	ASSERT_NE(Struct->FindPropertyByName(TEXT("SoftObject"))->ImportText_InContainer(TEXT("None"), &Value, nullptr, PPF_None), nullptr);
	EXPECT_TRUE(Value.SoftObject.IsNull());
	EXPECT_EQ(Struct->FindPropertyByName(TEXT("Name"))->ImportText_InContainer(TEXT("None"), &Value, nullptr, PPF_None) != nullptr, true);
	EXPECT_TRUE(Value.Name.IsNone());

	// "()" is an empty container, or a structure left at its defaults.
	Value.InnerArray.Add(FTestInner());
	ASSERT_NE(Struct->FindPropertyByName(TEXT("InnerArray"))->ImportText_InContainer(TEXT("()"), &Value, nullptr, PPF_None), nullptr);
	EXPECT_EQ(Value.InnerArray.Num(), 0);
	FTestAllKinds Defaulted;
	ASSERT_NE(Struct->ImportText(TEXT("()"), &Defaulted, nullptr, PPF_None, nullptr, TEXT("TestAllKinds")), nullptr);
	// -32 is what the constructor sets, so an empty member list leaves the target as constructed
	// and does not zero it.
	EXPECT_EQ(Defaulted.I32, -32);
	// Braces are not structure text: the engine's import rejects them.
	FTestErrorOutput Errors;
	EXPECT_EQ(Struct->ImportText(TEXT("{}"), &Defaulted, nullptr, PPF_None, &Errors, TEXT("TestAllKinds")), nullptr);
	EXPECT_TRUE(Errors.Messages.Contains(TEXT("parenthesis")));

	// Against a delta base only what differs is written.
	FTestAllKinds Changed;
	Changed.I32 = 77;
	const FTestAllKinds Defaults;
	// I32 is -32 in Defaults and 77 here; everything else is equal and must leave no trace, not
	// even a comma.
	EXPECT_EQ(ExportStruct(Changed, &Defaults), TEXT("(I32=77)"));
	EXPECT_EQ(ExportStruct(Defaults, &Defaults), TEXT("()"));
}

// Each row imports one bad text into one member and expects both a null result and a message that
// holds Reason.
TEST(PropertyText, BadTextFailsWithAReason)
{
	UScriptStruct* Struct = FTestAllKinds::StaticStruct();
	struct FCase
	{
		const TCHAR* Member;
		const TCHAR* Text;
		const TCHAR* Reason;
	};
	// Several rows start well and fail late. In ((Value=1),(Value=x)) the first element parses and
	// the second does not, yet the old array must stay; Red | Purple has one good flag, and the
	// unknown one still fails the whole list. Two is refused because ETestEnum has no such name.
	const FCase Cases[] = {
		{TEXT("I32"), TEXT("abc"), TEXT("not a number")},
		{TEXT("Enum"), TEXT("Two"), TEXT("is not a value of")},
		{TEXT("bNative"), TEXT("maybe"), TEXT("is not a bool")},
		{TEXT("Object"), TEXT("/Game/Nowhere.Nothing"), TEXT("cannot find object")},
		{TEXT("Class"), TEXT("/Script/CoreUObjectTests.TestObject:Nope"), TEXT("cannot find object")},
		{TEXT("InnerArray"), TEXT("((Value=1),(Value=x))"), TEXT("not a number")},
		{TEXT("Inner"), TEXT("(Value=1"), TEXT("expected")},
		{TEXT("String"), TEXT("\"unterminated"), TEXT("unterminated")},
		{TEXT("Counts"), TEXT("((k 3))"), TEXT("malformed map entry")},
		{TEXT("Counts"), TEXT("((k, x))"), TEXT("not a number")},
		{TEXT("ByGuid"), TEXT("((NotAGuid, ()))"), TEXT("malformed map entry")},
		{TEXT("NameSet"), TEXT("(One,Two"), TEXT("expected ',' or ')'")},
		{TEXT("Flags"), TEXT("Red | Purple"), TEXT("is not a value of ETestFlags")},
		{TEXT("Fixed"), TEXT("x"), TEXT("not a number")},
		{TEXT("Vector"), TEXT("(X=1,Y=2,Z=)"), TEXT("Z: not a number")},
		{TEXT("InnerArray"), TEXT("("), TEXT("parenthesis")},
		{TEXT("InnerArray"), TEXT(""), TEXT("missing opening parenthesis")},
		{TEXT("Text"), TEXT("NSLOCTEXT(\"a\""), TEXT("malformed text value")},
	};
	for (const FCase& Case : Cases)
	{
		FTestAllKinds Value;
		// A marker that is checked after every row, also when another member is imported, so it
		// shows a half-finished array as well as a write that went astray.
		Value.InnerArray.Add(FTestInner{123, TEXT("kept")});
		FTestErrorOutput Errors;
		FProperty* Property = Struct->FindPropertyByName(FName(Case.Member));
		ASSERT_NE(Property, nullptr);
		EXPECT_EQ(Property->ImportText_InContainer(Case.Text, &Value, nullptr, PPF_None, &Errors), nullptr) << TCHAR_TO_UTF8(Case.Member);
		EXPECT_TRUE(Errors.Messages.Contains(Case.Reason)) << TCHAR_TO_UTF8(Case.Member) << ": " << TCHAR_TO_UTF8(*Errors.Messages);
		// A failed container import leaves the old value.
		ASSERT_EQ(Value.InnerArray.Num(), 1);
		EXPECT_EQ(Value.InnerArray[0].Value, 123);
	}
}

TEST(PropertyText, UnknownStructMembersAreSkipped)
{
	FTestInner Value;
	FTestErrorOutput Errors;
	// The value of Gone has a comma inside its brackets. Skipping must follow the brackets, or it
	// would stop after 1 and take 2) for the next member. Value and Label come later in the text,
	// so they prove that reading resumed at the right place, and the unknown name is reported
	// without failing the import.
	const TCHAR* End = FTestInner::StaticStruct()->ImportText(TEXT("(Gone=(1,2),Value=4,Label=\"x\")"), &Value, nullptr, PPF_None, &Errors, TEXT("TestInner"));
	ASSERT_NE(End, nullptr);
	EXPECT_EQ(Value.Value, 4);
	EXPECT_EQ(Value.Label, TEXT("x"));
	EXPECT_TRUE(Errors.Messages.Contains(TEXT("unknown member Gone")));
}

TEST(PropertyText, MemberIndicesAreCheckedBeforeWriting)
{
	// Each text names an element of Fixed[3]; only indices 0..2 may write, and no text may
	// touch the members beside the array.
	struct FCase
	{
		const TCHAR* Text;
		// Also true for a well-formed index past the end: that member is reported as unknown and
		// skipped. A malformed index makes the whole import return null.
		bool bImports;
		// A fresh Fixed is 1, 2, 3, so a row expecting those numbers says that nothing was
		// written.
		int32 Expected[3];
		const TCHAR* Reason;
	};
	const FCase Cases[] = {
		{TEXT("(Fixed[0]=9)"), true, {9, 2, 3}, nullptr},
		{TEXT("(Fixed[2]=9)"), true, {1, 2, 9}, nullptr},
		{TEXT("(Fixed[3]=9)"), true, {1, 2, 3}, TEXT("unknown member Fixed")},          // one past the end: skipped
		{TEXT("(Fixed[2147483647]=9)"), true, {1, 2, 3}, TEXT("unknown member Fixed")}, // largest int32
		{TEXT("(Fixed[4294967040]=9)"), false, {1, 2, 3}, TEXT("malformed index")},   // wraps to -256 in 32 bits
		{TEXT("(Fixed[4294967295]=9)"), false, {1, 2, 3}, TEXT("malformed index")},   // wraps to -1
		{TEXT("(Fixed[2147483648]=9)"), false, {1, 2, 3}, TEXT("malformed index")},   // one above int32
		{TEXT("(Fixed[-1]=9)"), false, {1, 2, 3}, TEXT("malformed index")},
		{TEXT("(Fixed[]=9)"), false, {1, 2, 3}, TEXT("malformed index")},
		{TEXT("(Fixed[1x]=9)"), false, {1, 2, 3}, TEXT("malformed index")},
	};
	for (const FCase& Case : Cases)
	{
		FTestAllKinds Value;
		const FTestAllKinds Untouched;
		FTestErrorOutput Errors;
		const TCHAR* End = FTestAllKinds::StaticStruct()->ImportText(Case.Text, &Value, nullptr, PPF_None, &Errors, TEXT("TestAllKinds"));
		EXPECT_EQ(End != nullptr, Case.bImports) << TCHAR_TO_UTF8(Case.Text);
		for (int32 Index = 0; Index < 3; ++Index)
		{
			EXPECT_EQ(Value.Fixed[Index], Case.Expected[Index]) << TCHAR_TO_UTF8(Case.Text) << " [" << Index << "]";
		}
		// Vector and Counts stand for the neighbours, where a write through an out-of-range index
		// could land.
		EXPECT_EQ(Value.Vector, Untouched.Vector) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Value.Counts.Num(), 0) << TCHAR_TO_UTF8(Case.Text);
		if (Case.Reason)
		{
			EXPECT_TRUE(Errors.Messages.Contains(Case.Reason)) << TCHAR_TO_UTF8(Case.Text) << ": " << TCHAR_TO_UTF8(*Errors.Messages);
		}
	}
}

TEST(PropertyText, FloatTextFollowsOneRuleForInfinitiesAndNaN)
{
	UScriptStruct* Struct = FTestAllKinds::StaticStruct();
	FProperty* FloatProperty = Struct->FindPropertyByName(TEXT("Float"));
	FProperty* DoubleProperty = Struct->FindPropertyByName(TEXT("Double"));
	ASSERT_TRUE(FloatProperty && DoubleProperty);

	// What export writes, import reads back to the same bits (or to a NaN).
	const double Infinity = std::numeric_limits<double>::infinity();
	for (const double Value : {Infinity, -Infinity, std::numeric_limits<double>::quiet_NaN(), 1e-7, -0.0, 1.0 / 3.0, 1e300})
	{
		for (FProperty* Property : {FloatProperty, DoubleProperty})
		{
			FTestAllKinds Original;
			Original.Float = float(Property == FloatProperty ? Value : 0.0);
			Original.Double = Property == DoubleProperty ? Value : 0.0;
			// 1e300 does not fit a float, whose maximum is about 3.4e38, so that pair is passed
			// over. Infinities still go through, because isfinite is false for them.
			if (Property == FloatProperty && std::isfinite(Value) && std::abs(Value) > 1e30)
			{
				continue;
			}
			FString Text;
			ASSERT_TRUE(Property->ExportText_InContainer(0, Text, &Original, nullptr, nullptr, PPF_None));
			FTestAllKinds Imported;
			ASSERT_NE(Property->ImportText_InContainer(*Text, &Imported, nullptr, PPF_None), nullptr) << TCHAR_TO_UTF8(*Text);
			if (Property == FloatProperty)
			{
				// A plain == would reject NaN, which never equals itself, and accept 0.0 for -0.0.
				// Comparing bytes catches the lost sign, while a NaN only has to come back as some
				// NaN.
				EXPECT_TRUE(std::isnan(Original.Float) ? std::isnan(Imported.Float) : std::memcmp(&Imported.Float, &Original.Float, sizeof(float)) == 0) << TCHAR_TO_UTF8(*Text);
			}
			else
			{
				EXPECT_TRUE(std::isnan(Original.Double) ? std::isnan(Imported.Double) : std::memcmp(&Imported.Double, &Original.Double, sizeof(double)) == 0) << TCHAR_TO_UTF8(*Text);
			}
		}
	}

	// Literals: the words read as such, a suffix is dropped, and a value beyond the type's
	// range is refused rather than turned into an infinity.
	struct FCase
	{
		FProperty* Property;
		const TCHAR* Text;
		bool bImports;
		// Read only when bImports is true; a refused text is checked against the preset 2 instead.
		double Expected;
	};
	// The same 1e39 is refused for a float and accepted for a double, whose maximum is about
	// 1.8e308. The text in is a beginning of inf and must not count as the whole word.
	const FCase Cases[] = {
		{FloatProperty, TEXT("inf"), true, Infinity},
		{FloatProperty, TEXT("-inf"), true, -Infinity},
		{DoubleProperty, TEXT("+inf"), true, Infinity},
		{FloatProperty, TEXT("1.5f"), true, 1.5},
		{FloatProperty, TEXT("1e39"), false, 0.0},   // beyond float
		{DoubleProperty, TEXT("1e39"), true, 1e39},
		{DoubleProperty, TEXT("1e999"), false, 0.0}, // beyond double
		{DoubleProperty, TEXT("in"), false, 0.0},
	};
	for (const FCase& Case : Cases)
	{
		FTestAllKinds Value;
		// No row expects 2, so finding it after a refused text shows that the old value was left
		// alone.
		Value.Float = 2.0f;
		Value.Double = 2.0;
		FTestErrorOutput Errors;
		const TCHAR* End = Case.Property->ImportText_InContainer(Case.Text, &Value, nullptr, PPF_None, &Errors);
		EXPECT_EQ(End != nullptr, Case.bImports) << TCHAR_TO_UTF8(Case.Text);
		// Widening a float to double is exact, so 1.5 and the infinities can be compared without a
		// tolerance.
		const double Loaded = Case.Property == FloatProperty ? double(Value.Float) : Value.Double;
		EXPECT_EQ(Loaded, Case.bImports ? Case.Expected : 2.0) << TCHAR_TO_UTF8(Case.Text);
		if (!Case.bImports)
		{
			EXPECT_TRUE(Errors.Messages.Contains(TEXT("not a number"))) << TCHAR_TO_UTF8(*Errors.Messages);
		}
	}
}
