/*
 * Tests the Blueprint functions that wrap a typed pin into a pin value and unwrap it again. A
 * frame is laid out from a function of the call site class; the test fills its parameters by name,
 * runs the library's exec function on it and reads the results from the same frame. The call site
 * functions carry the concrete types, whereas the library's own declarations show int32
 * placeholders.
 */
#include "PinValues/VoxelPinValueBlueprintLibrary.h"
#include "VoxelPinValueTestTypes.h"
#include "TestCallFrame.h"
#include "Compiler/VoxelMessageRecorder.h"

#include <gtest/gtest.h>

namespace
{
	// A frame of one of the test call site's functions.
	class FCallFrame : public FTestCallFrame
	{
	public:
		// The name must be that of a function on the call site class, since the layout of the
		// frame comes from it.
		explicit FCallFrame(const TCHAR* Name)
			: FTestCallFrame(UVoxelPinValueCallSite::StaticClass()->FindFunctionByName(FName(Name)))
		{
		}
	};
}

TEST(VoxelPinValueBlueprintLibrary, MakeReadsTheWildcardOfTheFrame)
{
	FCallFrame Float(TEXT("MakeFloat"));
	Float.Param<float>(TEXT("Value")) = 2.5f;
	Float.Call(&UVoxelPinValueBlueprintLibrary::execK2_MakeVoxelPinValue);
	EXPECT_EQ(Float.Param<FVoxelPinValue>(TEXT("ReturnValue")), FVoxelPinValue::Make(2.5f));

	FCallFrame Vector(TEXT("MakeVector"));
	Vector.Param<FVector>(TEXT("Value")) = FVector(1, 2, 3);
	// The same exec function as for the float: only the frame differs, so the type must have been
	// read from there.
	Vector.Call(&UVoxelPinValueBlueprintLibrary::execK2_MakeVoxelPinValue);
	EXPECT_EQ(Vector.Param<FVoxelPinValue>(TEXT("ReturnValue")), FVoxelPinValue::Make(FVector(1, 2, 3)));

	// A wildcard that did not resolve leaves the result empty.
	EXPECT_FALSE(UVoxelPinValueBlueprintLibrary::MakeVoxelPinValue(nullptr, nullptr).IsValid());
}

TEST(VoxelPinValueBlueprintLibrary, BreakExportsUsableValuesOnly)
{
	struct FCase
	{
		const TCHAR* Function;
		FVoxelPinValue Value;
		bool bIsValid;
	};
	// Only the float is widened for a double pin; the integer 7 is refused like any other
	// mismatch.
	const FCase Cases[] = {
		{TEXT("BreakDouble"), FVoxelPinValue::Make(1.5), true},
		{TEXT("BreakDouble"), FVoxelPinValue::Make(2.5f), true}, // a float widens into a double
		{TEXT("BreakDouble"), FVoxelPinValue::Make(7), false},
		{TEXT("BreakDouble"), FVoxelPinValue(), false},
		{TEXT("BreakName"), FVoxelPinValue::Make(FName(TEXT("Tag"))), true},
		{TEXT("BreakName"), FVoxelPinValue::Make(1.5), false},
	};
	for (const FCase& Case : Cases)
	{
		FCallFrame Frame(Case.Function);
		Frame.Param<FVoxelPinValue>(TEXT("Value")) = Case.Value;
		// Starts from the opposite of the expected answer, so that a call that never writes the
		// flag fails.
		Frame.Param<bool>(TEXT("bIsValid")) = !Case.bIsValid;
		// Created for each case and before the call, so it catches this call's messages and none
		// from an earlier row.
		FVoxelMessageRecorder Recorder;
		Frame.Call(&UVoxelPinValueBlueprintLibrary::execK2_BreakVoxelPinValue);
		EXPECT_EQ(Frame.Param<bool>(TEXT("bIsValid")), Case.bIsValid) << TCHAR_TO_UTF8(*Case.Value.GetType().ToString());
		const bool bIsName = FCString::Strcmp(Case.Function, TEXT("BreakName")) == 0;
		// A value of a type the pin cannot take says which types met; no value says nothing.
		if (!Case.bIsValid && Case.Value.IsValid())
		{
			const FString Expected = FString::Printf(TEXT("Requested %s type with %s type value"),
				*(bIsName ? FVoxelPinType::Make<FName>() : FVoxelPinType::Make<double>()).ToString(),
				*Case.Value.GetType().ToString());
			EXPECT_EQ(Recorder.Messages, TArray<FString>({Expected}));
		}
		else
		{
			EXPECT_TRUE(Recorder.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("\n")));
		}
		if (bIsName)
		{
			EXPECT_EQ(Frame.Param<FName>(TEXT("OutValue")), Case.bIsValid ? FName(TEXT("Tag")) : FName());
		}
		else
		{
			// A refused value must leave the output at zero.
			const double Expected = !Case.bIsValid ? 0. : Case.Value.GetType().GetInternalType() == EVoxelPinInternalType::Float ? 2.5 : 1.5;
			EXPECT_EQ(Frame.Param<double>(TEXT("OutValue")), Expected);
		}
	}
	double Untouched = 4;
	// Without a property there is no type to write, so the call fails and the target keeps its 4.
	EXPECT_FALSE(UVoxelPinValueBlueprintLibrary::BreakVoxelPinValue(FVoxelPinValue::Make(1.5), nullptr, &Untouched));
	EXPECT_EQ(Untouched, 4.);
}

TEST(VoxelPinValueBlueprintLibrary, PlaceholdersAreReflectedAsInt32)
{
	const UFunction* Make = UVoxelPinValueBlueprintLibrary::StaticClass()->FindFunctionByName(TEXT("K2_MakeVoxelPinValue"));
	const UFunction* Break = UVoxelPinValueBlueprintLibrary::StaticClass()->FindFunctionByName(TEXT("K2_BreakVoxelPinValue"));
	ASSERT_NE(Make, nullptr);
	ASSERT_NE(Break, nullptr);
	// CastField gives null both for a missing property and for one of another kind, so one check
	// covers the two.
	EXPECT_NE(CastField<FIntProperty>(Make->FindPropertyByName(TEXT("Value"))), nullptr);
	EXPECT_NE(CastField<FStructProperty>(Make->FindPropertyByName(TEXT("ReturnValue"))), nullptr);
	EXPECT_NE(CastField<FIntProperty>(Break->FindPropertyByName(TEXT("OutValue"))), nullptr);
	EXPECT_NE(CastField<FBoolProperty>(Break->FindPropertyByName(TEXT("bIsValid"))), nullptr);
}
