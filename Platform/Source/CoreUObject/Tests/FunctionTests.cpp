/*
 * Tests of reflected functions: how their parameters are described, and how a call by ProcessEvent
 * reads and writes a raw parameter block. The helper class builds such a block from the function's
 * own properties, lets a test fill arguments by name, and gives back results from the same memory
 * after the call. Inputs must be set before ProcessEvent and outputs read while the helper is
 * alive.
 */
#include "ObjectTestTypes.h"

#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
	// A parameter block laid out as the function's properties say.
	class FParms
	{
	public:
		explicit FParms(UFunction* InFunction) : Function(InFunction)
		{
			Memory.SetNumZeroed(FMath::Max(int32(Function->ParmsSize), 1) + 16);
			// Rounds the start up to a 16-byte boundary, which the 16 spare bytes allow for: data
			// at 0x1008 gives 0x1017 before masking and 0x1010 after, 8 bytes in.
			Block = reinterpret_cast<uint8*>((reinterpret_cast<UPTRINT>(Memory.GetData()) + 15) & ~UPTRINT(15));
			Function->InitializeStruct(Block);
		}
		// Memory holds plain bytes, so strings and arrays in the block are destroyed here, before
		// the storage itself goes.
		~FParms() { Function->DestroyStruct(Block); }

		// T must be the property's C++ type and the name must exist; neither is checked here.
		template<typename T>
		T& Get(const TCHAR* Name) { return *Function->FindPropertyByName(FName(Name))->ContainerPtrToValuePtr<T>(Block); }
		void* GetBlock() { return Block; }

	private:
		UFunction* Function;
		TArray<uint8> Memory;
		uint8* Block = nullptr;
	};
}

TEST(Functions, ParametersInOrderWithFlagsAndMetadata)
{
	UFunction* Function = UTestObject::StaticClass()->FindFunctionByName(TEXT("Combine"));
	ASSERT_NE(Function, nullptr);
	EXPECT_EQ(Function->GetOuterUClass(), UTestObject::StaticClass());
	EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Final | FUNC_Native | FUNC_BlueprintCallable | FUNC_HasOutParms | FUNC_HasDefaults));
	EXPECT_EQ(Function->NumParms, 6);
	EXPECT_EQ(Function->GetMetaData(TEXT("HidePin")), TEXT("Scale"));
	EXPECT_EQ(Function->GetMetaData(TEXT("CPP_Default_Scale")), TEXT("2.0f"));

	struct FExpected
	{
		const TCHAR* Name;
		EPropertyFlags Flags;
	};
	const FExpected Expected[] = {
		{TEXT("Add"), CPF_Parm},
		{TEXT("Text"), CPF_Parm | CPF_OutParm | CPF_ReferenceParm | CPF_ConstParm},
		{TEXT("InOut"), CPF_Parm | CPF_OutParm | CPF_ReferenceParm},
		{TEXT("OutDoubled"), CPF_Parm | CPF_OutParm},
		{TEXT("Scale"), CPF_Parm},
		{TEXT("ReturnValue"), CPF_Parm | CPF_OutParm | CPF_ReturnParm},
	};
	int32 Index = 0;
	for (TFieldIterator<FProperty> It(Function); It; ++It, ++Index)
	{
		// Stops before the table is read past its six entries; the count after the loop catches
		// too few.
		ASSERT_LT(Index, 6);
		EXPECT_EQ(It->GetName(), Expected[Index].Name);
		EXPECT_EQ(It->PropertyFlags & CPF_ParmFlags, Expected[Index].Flags) << TCHAR_TO_UTF8(*It->GetName());
	}
	EXPECT_EQ(Index, 6);
	EXPECT_TRUE(Function->FindPropertyByName(TEXT("InOut"))->HasMetaData(TEXT("ArrayPin")));
	EXPECT_EQ(Function->GetReturnProperty()->GetName(), TEXT("ReturnValue"));
	EXPECT_NE(UTestObject::StaticClass()->FindNativeFunction(TEXT("Combine")), nullptr);
	// An inherited function is the same object as in the parent class, and is not found when the
	// parent is left out of the search.
	EXPECT_EQ(UTestDerivedObject::StaticClass()->FindFunctionByName(TEXT("Combine")), Function);
	EXPECT_EQ(UTestDerivedObject::StaticClass()->FindFunctionByName(TEXT("Combine"), EIncludeSuperFlag::ExcludeSuper), nullptr);
	EXPECT_EQ(UTestObject::StaticClass()->FindFunctionByName(TEXT("NoSuchFunction")), nullptr);
}

TEST(Functions, CallThroughTheThunkWithPreparedArguments)
{
	UTestObject* Object = NewObject<UTestObject>();
	Object->Value = 100;
	UFunction* Function = Object->FindFunctionChecked(TEXT("Combine"));
	FParms Parms(Function);
	Parms.Get<int32>(TEXT("Add")) = 3;
	Parms.Get<FString>(TEXT("Text")) = TEXT("four");
	Parms.Get<TArray<int32>>(TEXT("InOut")) = {1, 2};
	Parms.Get<float>(TEXT("Scale")) = 5.0f;
	Object->ProcessEvent(Function, Parms.GetBlock());
	// Value 100, Add 3, the 4 characters of "four" and Scale 5 make 112.
	EXPECT_EQ(Parms.Get<int32>(TEXT("ReturnValue")), 100 + 3 + 4 + 5);
	EXPECT_EQ(Parms.Get<int32>(TEXT("OutDoubled")), 6);
	const TArray<int32>& InOut = Parms.Get<TArray<int32>>(TEXT("InOut"));
	ASSERT_EQ(InOut.Num(), 2);
	EXPECT_EQ(InOut[0], 4);
	EXPECT_EQ(InOut[1], 5);

	UFunction* Static = UTestObject::StaticClass()->FindFunctionByName(TEXT("MakeName"));
	ASSERT_NE(Static, nullptr);
	EXPECT_TRUE(Static->HasAnyFunctionFlags(FUNC_Static));
	FParms StaticParms(Static);
	StaticParms.Get<FName>(TEXT("Base")) = FName(TEXT("Pin"));
	StaticParms.Get<int32>(TEXT("Number")) = 3;
	// A static function still needs an object to be called on, so the class default object serves.
	GetMutableDefault<UTestObject>()->ProcessEvent(Static, StaticParms.GetBlock());
	// FName stores the number one higher than it prints, as 0 means no number: 3 shows as _2.
	EXPECT_EQ(StaticParms.Get<FName>(TEXT("ReturnValue")).ToString(), TEXT("Pin_2"));
}

TEST(Functions, NativeEventsRunTheirImplementation)
{
	UTestObject* Object = NewObject<UTestObject>();
	Object->Value = 7;
	EXPECT_EQ(Object->NativeEvent(5), 12);
	UFunction* Function = Object->FindFunctionChecked(TEXT("NativeEvent"));
	EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Event | FUNC_BlueprintEvent | FUNC_Native));
	// The event can be overridden, so unlike Combine it must not be final.
	EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_Final));
}
