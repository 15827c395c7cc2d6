// Dynamic delegates in reflection: their signature functions, delegate properties, and a
// Blueprint function taking a delegate called through its thunk.

#include "ObjectTestTypes.h"

#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

TEST(DelegateReflection, SignatureFunctionsLiveInThePackageWithTheirParameters)
{
	// The signature is a UFunction object owned by the script package, named after the delegate
	// type without its F.
	UFunction* Pair = FTestOnPair::GetSignatureFunction();
	ASSERT_NE(Pair, nullptr);
	EXPECT_EQ(Pair->GetPathName(), TEXT("/Script/CoreUObjectTests.TestOnPair__DelegateSignature"));
	EXPECT_EQ(FindObject<UFunction>(TEXT("/Script/CoreUObjectTests.TestOnPair__DelegateSignature")), Pair);
	EXPECT_TRUE(Pair->HasAllFunctionFlags(FUNC_Delegate | FUNC_MulticastDelegate));
	EXPECT_EQ(Pair->NumParms, 2);
	const FProperty* Text = Pair->FindPropertyByName(TEXT("Text"));
	ASSERT_NE(Text, nullptr);
	EXPECT_TRUE(CastField<FStrProperty>(Text));
	// The mask leaves just the parameter flags for comparison. A const reference carries the out
	// and reference flags as well as const.
	EXPECT_EQ(Text->PropertyFlags & CPF_ParmFlags, CPF_Parm | CPF_OutParm | CPF_ReferenceParm | CPF_ConstParm);
	const FProperty* Count = Pair->FindPropertyByName(TEXT("Count"));
	ASSERT_NE(Count, nullptr);
	EXPECT_TRUE(CastField<FIntProperty>(Count));
	EXPECT_GT(Count->GetOffset_ForUFunction(), Text->GetOffset_ForUFunction()) << "declaration order";

	UFunction* Value = FTestOnValue::GetSignatureFunction();
	ASSERT_NE(Value, nullptr);
	EXPECT_EQ(Value->GetName(), TEXT("TestOnValue__DelegateSignature"));
	EXPECT_TRUE(Value->HasAnyFunctionFlags(FUNC_Delegate));
	// FUNC_Delegate is set on both kinds; the multicast flag is what tells them apart.
	EXPECT_FALSE(Value->HasAnyFunctionFlags(FUNC_MulticastDelegate));
	EXPECT_EQ(Value->NumParms, 1);
}

TEST(DelegateReflection, MembersAndParametersAreDelegateProperties)
{
	const FMulticastDelegateProperty* OnPair = CastField<FMulticastDelegateProperty>(UTestDelegateOwner::StaticClass()->FindPropertyByName(TEXT("OnPair")));
	ASSERT_NE(OnPair, nullptr);
	EXPECT_EQ(OnPair->SignatureFunction, FTestOnPair::GetSignatureFunction());
	EXPECT_TRUE(OnPair->HasAnyPropertyFlags(CPF_BlueprintAssignable));
	EXPECT_EQ(OnPair->GetCPPType(), TEXT("FTestOnPair"));
	EXPECT_EQ(OnPair->GetTypeDescriptor(), TEXT("MulticastDelegateProperty(/Script/CoreUObjectTests.TestOnPair__DelegateSignature)"));
	// Offsets and copies depend on this size, so reflection must agree with the C++ type.
	EXPECT_EQ(OnPair->GetElementSize(), int32(sizeof(FTestOnPair)));

	UFunction* Bind = UTestDelegateOwner::StaticClass()->FindFunctionByName(TEXT("BindOnValue"));
	ASSERT_NE(Bind, nullptr);
	EXPECT_TRUE(Bind->HasAnyFunctionFlags(FUNC_BlueprintCallable));
	const FDelegateProperty* Param = CastField<FDelegateProperty>(Bind->FindPropertyByName(TEXT("Delegate")));
	ASSERT_NE(Param, nullptr);
	EXPECT_EQ(Param->SignatureFunction, FTestOnValue::GetSignatureFunction());
	EXPECT_EQ(Param->PropertyFlags & CPF_ParmFlags, CPF_Parm | CPF_OutParm | CPF_ReferenceParm | CPF_ConstParm);
	// The single delegate property is not a kind of multicast property, so this cast gives null.
	EXPECT_FALSE(CastField<FMulticastDelegateProperty>(Param));
}

TEST(DelegateReflection, ABlueprintCallHandsTheBoundDelegateOver)
{
	UTestDelegateOwner* Owner = NewObject<UTestDelegateOwner>();
	UFunction* Bind = Owner->FindFunctionChecked(TEXT("BindOnValue"));
	const FProperty* Param = Bind->FindPropertyByName(TEXT("Delegate"));

	// The block has to be zeroed and initialised before a delegate is bound in it, and destroyed
	// after the call, because the byte array knows nothing of the values inside. Max keeps at
	// least one byte even for a parameter size of 0.
	TArray<uint8> Block;
	Block.SetNumZeroed(FMath::Max(int32(Bind->ParmsSize), 1));
	Bind->InitializeStruct(Block.GetData());
	int32 Received = 0;
	Param->ContainerPtrToValuePtr<FTestOnValue>(Block.GetData())->BindLambda([&Received](const int32 Value) { Received = Value; });
	Owner->ProcessEvent(Bind, Block.GetData());
	Bind->DestroyStruct(Block.GetData());

	// The parameter block is already destroyed here, so the owner must hold its own copy of the
	// binding for the call to deliver 4.
	ASSERT_TRUE(Owner->OnValue.IsBound());
	Owner->OnValue.Execute(4);
	EXPECT_EQ(Received, 4);
}

TEST(DelegateReflection, ValuesCopyTheirBindingAndOnlyUnboundOnesAreIdentical)
{
	const FMulticastDelegateProperty* OnPair = CastField<FMulticastDelegateProperty>(UTestDelegateOwner::StaticClass()->FindPropertyByName(TEXT("OnPair")));
	ASSERT_NE(OnPair, nullptr);
	UTestDelegateOwner* Bound = NewObject<UTestDelegateOwner>();
	UTestDelegateOwner* Unbound = NewObject<UTestDelegateOwner>();
	UTestDelegateOwner* Copy = NewObject<UTestDelegateOwner>();
	int32 Calls = 0;
	Bound->OnPair.AddLambda([&Calls](const FString&, int32 Count) { Calls += Count; });

	EXPECT_TRUE(OnPair->Identical_InContainer(Unbound, Copy));
	// Null stands for the property's default, which is an unbound delegate.
	EXPECT_TRUE(OnPair->Identical(OnPair->ContainerPtrToValuePtr<void>(Unbound), nullptr)) << "against the default";
	EXPECT_FALSE(OnPair->Identical_InContainer(Bound, Unbound));

	OnPair->CopyCompleteValue_InContainer(Copy, Bound);
	// Broadcasting on Copy runs the lambda added to Bound: Calls goes from 0 to 3, so the binding
	// came across with the value.
	Copy->OnPair.Broadcast(TEXT("x"), 3);
	EXPECT_EQ(Calls, 3);

	FString Text;
	// The lambda does not show in the text: a bound value still exports as empty brackets.
	OnPair->ExportTextItem_Direct(Text, OnPair->ContainerPtrToValuePtr<void>(Bound), nullptr, nullptr, 0);
	EXPECT_EQ(Text, TEXT("()"));
}
