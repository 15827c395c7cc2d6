// The text forms of values kept in files and ini (UTF-8): GUIDs in each of their formats, and
// the maths types' "X= Y= Z=" forms. The first byte picks the type. A text that reads must
// print a form that reads back to the same print.

#include "KavriFuzz.h"

#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Misc/Guid.h"

namespace
{
	constexpr EGuidFormats GuidFormats[] = {
		EGuidFormats::Digits,
		EGuidFormats::DigitsLower,
		EGuidFormats::DigitsWithHyphens,
		EGuidFormats::DigitsWithHyphensLower,
		EGuidFormats::DigitsWithHyphensInBraces,
		EGuidFormats::DigitsWithHyphensInParentheses,
		EGuidFormats::HexValuesInBraces,
		EGuidFormats::UniqueObjectGuid,
	};

	void CheckGuid(const FString& Text)
	{
		FGuid Guid;
		const bool bParsed = FGuid::Parse(Text, Guid);
		for (const EGuidFormats Format : GuidFormats)
		{
			FGuid Exact;
			if (FGuid::ParseExact(Text, Format, Exact))
			{
				Kavri::Fuzz::Require(bParsed && Exact == Guid, "a GUID read in its exact format reads the same in any");
			}
		}
		if (!bParsed)
		{
			return;
		}
		for (const EGuidFormats Format : GuidFormats)
		{
			FGuid Again;
			Kavri::Fuzz::Require(FGuid::ParseExact(Guid.ToString(Format), Format, Again) && Again == Guid, "a GUID prints in each format as text that reads back exactly");
			Kavri::Fuzz::Require(FGuid::Parse(Guid.ToString(Format), Again) && Again == Guid, "a GUID prints in each format as text that reads back");
		}
	}

	// A transform prints its rotation as a rotator but holds a quaternion: each read and print
	// converts between the two, which may move the last printed digits.
	template <typename T, bool bExactPrint = true>
	void CheckValue(const FString& Text)
	{
		T Value;
		if (!Value.InitFromString(Text))
		{
			return;
		}
		const FString Printed = Value.ToString();
		T Again;
		Kavri::Fuzz::Require(Again.InitFromString(Printed), "a value's printed form reads");
		Kavri::Fuzz::Require(!bExactPrint || Again.ToString().Equals(Printed, ESearchCase::CaseSensitive), "a value's printed form reads back to the same print");
	}

	using FCheck = void (*)(const FString&);
	constexpr FCheck Checks[] = {
		&CheckGuid,
		&CheckValue<FVector>,
		&CheckValue<FVector2D>,
		&CheckValue<FVector4>,
		&CheckValue<FRotator>,
		&CheckValue<FQuat>,
		&CheckValue<FTransform, false>,
		&CheckValue<FLinearColor>,
		&CheckValue<FColor>,
		&CheckValue<FIntPoint>,
		&CheckValue<FIntVector>,
	};
	constexpr int32 NumChecks = int32(sizeof(Checks) / sizeof(Checks[0]));

	TArray<uint8> MakeSeed(const int32 Check, const FString& Text)
	{
		TArray<uint8> Seed = {uint8(Check)};
		Seed.Append(Kavri::Fuzz::TextToBytes(Text));
		return Seed;
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 1)
	{
		return;
	}
	Checks[Data[0] % NumChecks](Kavri::Fuzz::BytesToText(Data + 1, Size - 1));
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What each type prints.
	for (const EGuidFormats Format : GuidFormats)
	{
		Seeds.Add(MakeSeed(0, FGuid(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210).ToString(Format)));
	}
	Seeds.Add(MakeSeed(1, FVector(1.0, -2.5, 1e20).ToString()));
	Seeds.Add(MakeSeed(2, FVector2D(0.125, -7.0).ToString()));
	Seeds.Add(MakeSeed(3, FVector4(1.0, 2.0, 3.0, 4.0).ToString()));
	Seeds.Add(MakeSeed(4, FRotator(90.0, -45.0, 180.0).ToString()));
	Seeds.Add(MakeSeed(5, FRotator(30.0, 60.0, 0.0).Quaternion().ToString()));
	Seeds.Add(MakeSeed(6, FTransform(FRotator(10.0, 20.0, 30.0), FVector(1.0, 2.0, 3.0), FVector(2.0, 2.0, 0.5)).ToString()));
	Seeds.Add(MakeSeed(7, FLinearColor(0.25f, 0.5f, 1.0f, 0.75f).ToString()));
	Seeds.Add(MakeSeed(8, FColor(255, 128, 0, 64).ToString()));
	Seeds.Add(MakeSeed(9, FIntPoint(-3, 2147483647).ToString()));
	Seeds.Add(MakeSeed(10, FIntVector(1, -2, 3).ToString()));
	Seeds.Add(MakeSeed(1, TEXT("X=nan Y=inf Z=-0")));

	// A megabyte and more: a printed vector whose first number has a million leading zeros.
	Seeds.Add(MakeSeed(1, TEXT("X=") + FString::ChrN(1000000, TEXT('0')) + FVector(1.0, -2.5, 1e20).ToString().RightChop(2)));
}
