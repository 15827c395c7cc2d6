/*
 * Checks what stored pin values look like as text, what they accept when read back, and how one
 * value type converts to another. Export and import are first tested apart against fixed tables,
 * then joined in a round trip for types whose text reads back to an equal value. An import works
 * on a value that already has its type, so the target type decides how the text is read. The last
 * test skips text on the calling side and hands one value to another through TryConvert.
 */
#include "PinValues/VoxelPinValue.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "VoxelPinValueTestTypes.h"

#include <gtest/gtest.h>

namespace
{
	template <typename T>
	bool Import(const TCHAR* Text, T& OutValue)
	{
		// The value gets its type before the text is read, because ImportFromString takes no type
		// of its own. OutValue is overwritten even when the import fails, so a caller sees what
		// the failed import left in the value.
		FVoxelPinValue Value(FVoxelPinType::Make<T>());
		const bool bResult = Value.ImportFromString(Text);
		OutValue = Value.template Get<T>();
		return bResult;
	}
}

TEST(VoxelPinValueText, Export)
{
	FColor Color(1, 2, 3, 4);
	const struct
	{
		FVoxelPinValue Value;
		const TCHAR* Text;
	} Cases[] = {
		{ FVoxelPinValue::Make(1.5f), TEXT("1.500000") },
		{ FVoxelPinValue::Make(true), TEXT("true") },
		{ FVoxelPinValue::Make(uint16(7)), TEXT("7") },
		{ FVoxelPinValue::Make(int64(-5000000000)), TEXT("-5000000000") },
		{ FVoxelPinValue::Make(FName()), TEXT("None") },
		{ FVoxelPinValue::Make(uint8(200)), TEXT("200") },
		{ FVoxelPinValue::MakeEnum(StaticEnum<EVoxelPinValueTestEnum>(), 2), TEXT("C") },
		{ FVoxelPinValue::Make(Color), TEXT("1,2,3,4") }, // no spaces
		{ FVoxelPinValue::Make(FVector(1, 2, 3)), TEXT("1.000000,2.000000,3.000000") },
		{ FVoxelPinValue::Make(FRotator(10, 20, 30)), TEXT("P=10.000000,Y=20.000000,R=30.000000") },
		// Arrays and wildcards have no text.
		{ FVoxelPinValue(FVoxelPinType::Make<int32>().GetBufferArrayType()), TEXT("") },
		{ FVoxelPinValue(FVoxelPinType::MakeWildcard()), TEXT("") },
	};
	for (const auto& Case : Cases)
	{
		// The expected text is printed on a mismatch, since otherwise the failing row of the table
		// could not be told from the others.
		EXPECT_EQ(Case.Value.ExportToString(), Case.Text) << TCHAR_TO_UTF8(Case.Text);
	}
}

TEST(VoxelPinValueText, ImportIntegers)
{
	uint16 UInt16 = 0;
	// For uint16, a number outside the range is clamped and still counts as success: 70000 gives
	// 65535 and -5 gives 0.
	EXPECT_TRUE(Import(TEXT("70000"), UInt16));
	EXPECT_EQ(UInt16, 65535);
	EXPECT_TRUE(Import(TEXT("-5"), UInt16));
	EXPECT_EQ(UInt16, 0);

	uint8 Byte = 0;
	// Bytes refuse what uint16 clamps. 255 is the last value accepted and 256 the first one
	// refused.
	EXPECT_FALSE(Import(TEXT("300"), Byte));
	EXPECT_FALSE(Import(TEXT("256"), Byte));
	EXPECT_TRUE(Import(TEXT("255"), Byte));
	EXPECT_EQ(Byte, 255);

	FVoxelPinValue Enum = FVoxelPinValue::MakeEnum(StaticEnum<EVoxelPinValueTestEnum>(), 0);
	// An enum reads either an entry's name or its number, and the second import replaces the
	// first.
	EXPECT_TRUE(Enum.ImportFromString(TEXT("B")));
	EXPECT_EQ(Enum.Get<uint8>(), 1);
	EXPECT_TRUE(Enum.ImportFromString(TEXT("2")));
	EXPECT_EQ(Enum.Get<uint8>(), 2);

	FVoxelPinValue Array(FVoxelPinType::Make<int32>().GetBufferArrayType());
	EXPECT_FALSE(Array.ImportFromString(TEXT("1")));
}

TEST(VoxelPinValueText, ImportVectors)
{
	const struct
	{
		const TCHAR* Text;
		bool bAccepted;
		// Also checked for refused text, where it is the default of the type.
		FVector Expected;
	} Cases[] = {
		{ TEXT("fvector::upvector"), true, FVector(0, 0, 1) },
		{ TEXT("FVector3f::ForwardVector"), true, FVector(1, 0, 0) },
		{ TEXT("FVector(2)"), true, FVector(2, 2, 2) },
		{ TEXT("FVector(1,2,3)"), false, FVector(0, 0, 0) }, // left at the default
		{ TEXT("3"), true, FVector(3, 3, 3) },
		{ TEXT("X=1 Y=2 Z=3"), true, FVector(1, 2, 3) },
		{ TEXT("{}"), true, FVector(0, 0, 0) },
		{ TEXT(""), true, FVector(0, 0, 0) },
	};
	for (const auto& Case : Cases)
	{
		// Starts away from every expected result, so a zero vector must come from the import and
		// not from this initial value.
		FVector Vector(9, 9, 9);
		EXPECT_EQ(Import(Case.Text, Vector), Case.bAccepted) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Vector, Case.Expected) << TCHAR_TO_UTF8(Case.Text);
	}

	// A plain number is read as a float.
	FVoxelDoubleVector Double;
	EXPECT_TRUE(Import(TEXT("0.1"), Double));
	// 0.1f widened to double is about 0.1000000015, which differs from the double 0.1, so this
	// exact comparison fails if the text is parsed at double precision.
	EXPECT_EQ(Double.X, double(0.1f));

	FQuat Quat;
	// Rotator text is accepted for a quaternion. The result comes from trigonometry, hence the
	// small tolerance; the named identity below is compared exactly.
	EXPECT_TRUE(Import(TEXT("P=90 Y=0 R=0"), Quat));
	EXPECT_TRUE(Quat.Equals(FRotator(90, 0, 0).Quaternion(), 1e-6));
	EXPECT_TRUE(Import(TEXT("fquat::identity"), Quat));
	EXPECT_EQ(Quat, FQuat::Identity);
}

// Vectors and colours export as bare numbers, which only the conversion rules read back.
TEST(VoxelPinValueText, ExportImportRoundTrip)
{
	FVoxelPinValueTestStruct Struct;
	Struct.Value = 42;
	const FVoxelPinValue Values[] = {
		FVoxelPinValue::Make(2.5f),
		FVoxelPinValue::Make(-7),
		FVoxelPinValue::Make(FName(TEXT("Stone"))),
		FVoxelPinValue::Make(Struct),
	};
	for (const FVoxelPinValue& Value : Values)
	{
		// Copy shares only the type with Value, so its contents have to come from the text.
		FVoxelPinValue Copy(Value.GetType());
		EXPECT_TRUE(Copy.ImportFromString(Value.ExportToString())) << TCHAR_TO_UTF8(*Value.ExportToString());
		EXPECT_TRUE(Copy == Value) << TCHAR_TO_UTF8(*Value.ExportToString());
	}
}

TEST(VoxelPinValueText, TryConvert)
{
	// Both values are taken by copy, so the caller's stay untouched. Key tells whether the
	// conversion was accepted, and Value is the target afterwards.
	const auto Convert = [](FVoxelPinValue Target, FVoxelPinValue Source)
	{
		const bool bResult = Target.TryConvert(Source);
		return TPair<bool, FVoxelPinValue>(bResult, Target);
	};

	const auto ColorToLinear = Convert(FVoxelPinValue(FVoxelPinType::Make<FLinearColor>()), FVoxelPinValue::Make(FColor(255, 128, 0, 255)));
	EXPECT_TRUE(ColorToLinear.Key);
	// Channels keep their numbers and are not scaled to 0..1: 255 stays 255.
	EXPECT_EQ(ColorToLinear.Value.Get<FLinearColor>(), FLinearColor(255, 128, 0, 255));

	// Direct: integers above 2^24 would not survive a float.
	for (const int32 Integer : { 7, 16777217, -2147483647 - 1 })
	{
		// 16777217 is 2^24 + 1, which a float would round to 16777216. The last integer is the
		// int32 minimum, written as a subtraction because 2147483648 does not fit an int.
		const auto ToInt64 = Convert(FVoxelPinValue(FVoxelPinType::Make<int64>()), FVoxelPinValue::Make(Integer));
		EXPECT_TRUE(ToInt64.Key);
		EXPECT_EQ(ToInt64.Value.Get<int64>(), Integer);
		const auto ToDouble = Convert(FVoxelPinValue(FVoxelPinType::Make<double>()), FVoxelPinValue::Make(Integer));
		EXPECT_TRUE(ToDouble.Key);
		EXPECT_EQ(ToDouble.Value.Get<double>(), double(Integer));
	}

	const auto ToIntVector = Convert(FVoxelPinValue(FVoxelPinType::Make<FIntVector>()), FVoxelPinValue::Make(FVector(1.9, -1.9, 0)));
	EXPECT_TRUE(ToIntVector.Key);
	// Fractions are cut towards zero; rounding down would turn -1.9 into -2.
	EXPECT_EQ(ToIntVector.Value.Get<FIntVector>(), FIntVector(1, -1, 0));

	// Out of the int32 range: saturated rather than undefined.
	const auto Huge = Convert(FVoxelPinValue(FVoxelPinType::Make<int32>()), FVoxelPinValue::Make(1e20f));
	EXPECT_TRUE(Huge.Key);
	EXPECT_EQ(Huge.Value.Get<int32>(), 2147483647);

	const auto QuatToVector = Convert(FVoxelPinValue(FVoxelPinType::Make<FVector>()), FVoxelPinValue::Make(FRotator(10, 20, 30).Quaternion()));
	EXPECT_TRUE(QuatToVector.Key);
	// The quaternion arrives as pitch, yaw and roll in X, Y and Z, within the error of the trip
	// through angles.
	EXPECT_TRUE(QuatToVector.Value.Get<FVector>().Equals(FVector(10, 20, 30), 1e-3));

	// A vector's text is not a rotator's.
	const auto QuatToRotator = Convert(FVoxelPinValue(FVoxelPinType::Make<FRotator>()), FVoxelPinValue::Make(FRotator(10, 20, 30).Quaternion()));
	EXPECT_FALSE(QuatToRotator.Key);

	const auto FloatToVector2D = Convert(FVoxelPinValue(FVoxelPinType::Make<FVector2D>()), FVoxelPinValue::Make(1.5f));
	// A single number fills both components.
	EXPECT_EQ(FloatToVector2D.Value.Get<FVector2D>(), FVector2D(1.5, 1.5));
	const auto Vector2DToColor = Convert(FVoxelPinValue(FVoxelPinType::Make<FLinearColor>()), FVoxelPinValue::Make(FVector2D(1, 2)));
	// Channels the source lacks get 0 for blue and 1 for alpha.
	EXPECT_EQ(Vector2DToColor.Value.Get<FLinearColor>(), FLinearColor(1, 2, 0, 1));
}
