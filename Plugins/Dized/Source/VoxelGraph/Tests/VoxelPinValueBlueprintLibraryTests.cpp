/*
 * Drives the native thunks that make and break pin values through hand-built parameter frames,
 * without a Blueprint. FCallFrame takes a function of UVoxelPinValueCallSite, whose parameters
 * have concrete types where the library functions have placeholders, and lays out memory for it. A
 * test writes parameters by name, passes a library thunk to Call, then reads the results from the
 * same memory. The last test checks how the placeholders themselves are reflected.
 */
#include "VoxelPinValueBlueprintLibrary.h"
#include "VoxelPinValueTestTypes.h"
#include "UObject/Stack.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <new>

namespace
{
	// A parameter block laid out by a function's properties, as a Blueprint call site makes it.
	class FCallFrame
	{
	public:
		explicit FCallFrame(const TCHAR* Name)
			: Function(UVoxelPinValueCallSite::StaticClass()->FindFunctionByName(FName(Name)))
		{
			// Name must be a function of the call-site class; anything else stops here.
			check(Function);
			Memory = static_cast<uint8*>(::operator new(FMath::Max<size_t>(Function->ParmsSize, 1), std::align_val_t(16)));
			// The block is raw memory until its properties are initialized; assigning an
			// FVoxelPinValue through Param before that would work on an object never constructed.
			for (FProperty* Property : Function->GetOwnProperties())
			{
				Property->InitializeValue_InContainer(Memory);
			}
		}
		// Values are destroyed before their memory goes, and the delete passes the same alignment
		// as the new.
		~FCallFrame()
		{
			for (FProperty* Property : Function->GetOwnProperties())
			{
				Property->DestroyValue_InContainer(Memory);
			}
			::operator delete(Memory, std::align_val_t(16));
		}
		// A copy would destroy the properties and free the block a second time.
		FCallFrame(const FCallFrame&) = delete;
		FCallFrame& operator=(const FCallFrame&) = delete;

		// Only the name is checked: T must be the property's real C++ type, as the memory is
		// simply reinterpreted.
		template <typename T>
		T& Param(const TCHAR* Name)
		{
			FProperty* Property = Function->FindPropertyByName(FName(Name));
			check(Property);
			return *Property->ContainerPtrToValuePtr<T>(Memory);
		}

		// Runs Thunk on the frame; the return value, when the function has one, goes to its slot.
		void Call(FNativeFuncPtr Thunk)
		{
			FFrame Stack(nullptr, Function, Memory);
			// The Break functions return void and answer through their out parameters, so they
			// have no such property and the thunk gets null.
			FProperty* Return = Function->FindPropertyByName(TEXT("ReturnValue"));
			Thunk(nullptr, Stack, Return ? Return->ContainerPtrToValuePtr<void>(Memory) : nullptr);
		}

	private:
		UFunction* Function;
		uint8* Memory = nullptr;
	};
}

TEST(VoxelPinValueBlueprintLibrary, MakeReadsTheWildcardOfTheFrame)
{
	FCallFrame Float(TEXT("MakeFloat"));
	Float.Param<float>(TEXT("Value")) = 2.5f;
	// MakeFloat only supplies the frame layout; its own body is not what runs.
	Float.Call(&UVoxelPinValueBlueprintLibrary::execK2_MakeVoxelPinValue);
	EXPECT_EQ(Float.Param<FVoxelPinValue>(TEXT("ReturnValue")), FVoxelPinValue::Make(2.5f));

	FCallFrame Vector(TEXT("MakeVector"));
	Vector.Param<FVector>(TEXT("Value")) = FVector(1, 2, 3);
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
		// Preset to the opposite of the expected answer, so a thunk that never writes the flag
		// fails.
		Frame.Param<bool>(TEXT("bIsValid")) = !Case.bIsValid;
		Frame.Call(&UVoxelPinValueBlueprintLibrary::execK2_BreakVoxelPinValue);
		EXPECT_EQ(Frame.Param<bool>(TEXT("bIsValid")), Case.bIsValid) << TCHAR_TO_UTF8(*Case.Value.GetType().ToString());
		if (FCString::Strcmp(Case.Function, TEXT("BreakName")) == 0)
		{
			EXPECT_EQ(Frame.Param<FName>(TEXT("OutValue")), Case.bIsValid ? FName(TEXT("Tag")) : FName());
		}
		else
		{
			// The float case expects 2.5 and the double case 1.5; a rejected value such as the
			// integer 7 must leave 0.
			const double Expected = !Case.bIsValid ? 0. : Case.Value.GetType().GetInternalType() == EVoxelPinInternalType::Float ? 2.5 : 1.5;
			EXPECT_EQ(Frame.Param<double>(TEXT("OutValue")), Expected);
		}
	}
	double Untouched = 4;
	// With a null second argument the call fails and must not touch the output, which keeps its 4.
	EXPECT_FALSE(UVoxelPinValueBlueprintLibrary::BreakVoxelPinValue(FVoxelPinValue::Make(1.5), nullptr, &Untouched));
	EXPECT_EQ(Untouched, 4.);
}

TEST(VoxelPinValueBlueprintLibrary, PlaceholdersAreReflectedAsInt32)
{
	const UFunction* Make = UVoxelPinValueBlueprintLibrary::StaticClass()->FindFunctionByName(TEXT("K2_MakeVoxelPinValue"));
	const UFunction* Break = UVoxelPinValueBlueprintLibrary::StaticClass()->FindFunctionByName(TEXT("K2_BreakVoxelPinValue"));
	ASSERT_NE(Make, nullptr);
	ASSERT_NE(Break, nullptr);
	EXPECT_NE(CastField<FIntProperty>(Make->FindPropertyByName(TEXT("Value"))), nullptr);
	EXPECT_NE(CastField<FStructProperty>(Make->FindPropertyByName(TEXT("ReturnValue"))), nullptr);
	EXPECT_NE(CastField<FIntProperty>(Break->FindPropertyByName(TEXT("OutValue"))), nullptr);
	EXPECT_NE(CastField<FBoolProperty>(Break->FindPropertyByName(TEXT("bIsValid"))), nullptr);
}
