/*
 * Checks the machinery beneath library function calls: agreeing on a buffer size, turning pin
 * values into the buffer records an implementation takes and back, reporting through a node, and
 * finding native implementations. Registrations made here last as long as the process.
 * ResolvesPendingRegistrationsOnce expects K2_MakeVoxelPinValue to have none at first, so it must
 * run before ConcurrentLookupsSeeEveryRegistration, which registers one. The final test covers the
 * console variable that limits recursion.
 */
#include "FunctionLibraries/VoxelAutocastFunctionLibrary.h"
#include "PinValues/VoxelPinValueBlueprintLibrary.h"
#include "FunctionLibraries/VoxelFunctionLibraryTestUtilities.h"
#include "FunctionLibraries/VoxelFunctionRecursion.h"
#include "HAL/IConsoleManager.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace VoxelFunctionLibraryTests;

// A size of 1 fits any other size, and the remaining sizes must be equal. Zero is a size like the
// rest: {0, 1} gives 0, but {0, 5} is a mismatch.
TEST(VoxelFunctionCall, CommonNumOfBufferSizes)
{
	struct FCase
	{
		std::initializer_list<int32> Nums;
		// -1 marks sizes that do not fit together; it is never returned as a size.
		int32 Expected;
	};
	const FCase Cases[] = {
		{{1, 5}, 5},
		{{5, 1}, 5},
		{{1, 1}, 1},
		{{5, 1, 5}, 5},
		{{1, 8, 1, 8}, 8},
		{{0, 1}, 0},
		{{1, 0}, 0},
		{{0}, 0},
		{{3, 5}, -1},
		{{0, 5}, -1},
		{{1, 8, 7}, -1},
	};
	const FVoxelFunctionCallContext Context(&GetTestNode(), nullptr);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Expected);
		FMessageLog Log;
		// Starts at a value no case expects, so the check below can tell that a failed call leaves
		// the output untouched.
		int32 Num = -2;
		const bool bSuccess = Context.TryGetCommonNum(Case.Nums, Num);
		EXPECT_EQ(bSuccess, Case.Expected >= 0);
		EXPECT_EQ(Num, bSuccess ? Case.Expected : -2);
		EXPECT_EQ(Log.Errors.Num(), bSuccess ? 0 : 1);
	}

	FMessageLog Log;
	Context.RaiseBufferSizeError();
	ASSERT_EQ(Log.Messages.Num(), 1);
	EXPECT_EQ(Log.Messages[0]->Severity, EVoxelMessageSeverity::Error);
	EXPECT_EQ(Log.Errors[0], TEXT("Test Node: Inputs have different buffer sizes"));

	// A reflected call made without a node still reports.
	FVoxelFunctionCallBase().RaiseBufferSizeError();
	EXPECT_EQ(Log.Errors.Last(), TEXT("Unknown node: Inputs have different buffer sizes"));
}

TEST(VoxelFunctionCall, RecordsAdaptUniformPinsToBufferParameters)
{
	const UFunction* Function = UVoxelAutocastFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("Int32ToFloat"));
	ASSERT_NE(Function, nullptr);
	// The record types come from the reflected signature. Both are buffer types, even where the
	// pin in the graph is uniform.
	const FVoxelPinType InputType = FVoxelPinType::MakeFromFunctionProperty(*Function->GetOwnProperties()[0]);
	const FVoxelPinType OutputType = FVoxelPinType::MakeFromFunctionProperty(*Function->GetReturnProperty());
	EXPECT_EQ(InputType, FVoxelPinType::Make<int32>().GetBufferType());
	EXPECT_EQ(OutputType, FVoxelPinType::Make<float>().GetBufferType());
	const FVoxelNativeFunction Implementation = FVoxelNativeFunctionRegistration::FindImplementation(Function);
	ASSERT_NE(Implementation, nullptr);

	// Lays out the records in parameter order with the output last, and returns the output record
	// after the call.
	const auto Call = [&](const FVoxelRuntimePinValue& Input)
	{
		FVoxelRuntimePinValue Records[] = {FVoxelFunctionCallArguments::MakeInput(Input, InputType), FVoxelFunctionCallArguments::MakeOutput(OutputType)};
		FVoxelRuntimePinValue* Pointers[] = {&Records[0], &Records[1]};
		// A count beyond the parameters changes nothing: the signature fixes the records.
		Implementation(FVoxelFunctionCallContext(&GetTestNode(), nullptr), Pointers, 7);
		return Records[1];
	};

	// A uniform value reaches the body as a one-element buffer, and its result on a uniform pin
	// is that element.
	const FVoxelRuntimePinValue Uniform = FVoxelRuntimePinValue::Make(int32(5));
	const FVoxelRuntimePinValue Record = FVoxelFunctionCallArguments::MakeInput(Uniform, InputType);
	ASSERT_NE(Record.GetBuffer(), nullptr);
	EXPECT_EQ(Record.GetBuffer()->Num(), 1);
	const FVoxelRuntimePinValue Result = Call(Uniform);
	EXPECT_EQ(Result.GetBuffer()->Num(), 1);
	// On a uniform pin a one-element buffer is unwrapped to its element, 5 converted to 5.0.
	EXPECT_EQ(FVoxelFunctionCallArguments::ToPinValue(Result, FVoxelPinType::Make<float>()).Get<float>(), 5.f);

	// The output record's earlier storage is released, not written over.
	{
		FVoxelRuntimePinValue Records[] = {FVoxelFunctionCallArguments::MakeInput(Uniform, InputType), FVoxelFunctionCallArguments::MakeOutput(OutputType)};
		// A second reference to the storage made by MakeOutput. It keeps that memory alive through
		// the call, so the address comparison below cannot be fooled by reuse.
		const FVoxelFloatBuffer Earlier = FVoxelFunctionCallArguments::GetBuffer<FVoxelFloatBuffer>(Records[1]);
		const int32 RefCount = FVoxelBufferStorage::GetRefCount(Earlier.GetRawData());
		FVoxelRuntimePinValue* Pointers[] = {&Records[0], &Records[1]};
		Implementation(FVoxelFunctionCallContext(&GetTestNode(), nullptr), Pointers, 2);
		// The record gave up its share, so the count drops by exactly one and Earlier still holds
		// the old storage.
		EXPECT_EQ(FVoxelBufferStorage::GetRefCount(Earlier.GetRawData()), RefCount - 1);
		EXPECT_NE(FVoxelFunctionCallArguments::GetBuffer<FVoxelFloatBuffer>(Records[1]).GetRawData(), Earlier.GetRawData());
	}

	// A buffer input is passed as it is; three elements on a uniform pin give the default.
	const FVoxelRuntimePinValue Buffer = FVoxelRuntimePinValue::Make(MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{1, 2, 3}));
	// The same pointer, so a buffer input is shared, not copied.
	EXPECT_EQ(FVoxelFunctionCallArguments::MakeInput(Buffer, InputType).GetBuffer(), Buffer.GetBuffer());
	const FVoxelRuntimePinValue Three = Call(Buffer);
	EXPECT_EQ(Three.GetBuffer()->Num(), 3);
	EXPECT_EQ(FVoxelFunctionCallArguments::ToPinValue(Three, FVoxelPinType::Make<float>()).Get<float>(), 0.f);
	// On a buffer pin the result is passed on as it is, whatever its length.
	EXPECT_EQ(FVoxelFunctionCallArguments::ToPinValue(Three, OutputType).GetBuffer(), Three.GetBuffer());

	// An output record holds one default element before the call: what a function without an
	// implementation leaves.
	const FVoxelRuntimePinValue Output = FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::Make<FVector>().GetBufferType());
	ASSERT_NE(Output.GetBuffer(), nullptr);
	EXPECT_EQ(Output.GetBuffer()->GetStruct(), FVoxelVectorBuffer::StaticStruct());
	EXPECT_EQ(Output.GetBuffer()->Num(), 1);
	EXPECT_EQ(Output.GetBuffer()->GetGenericConstant().Get<FVector>(), FVector::ZeroVector);
	// A wildcard names no concrete type to make a default element of, so the record is invalid.
	EXPECT_FALSE(FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::MakeWildcard()).IsValid());
}

TEST(VoxelFunctionCall, ReflectedCallRunsOnTheLibraryObject)
{
	// The library object stands for the caller: its node is named by the report.
	UVoxelAutocastFunctionLibrary* Library = NewObject<UVoxelAutocastFunctionLibrary>();
	// A new library object has neither node nor query. Whoever makes a reflected call sets them
	// first.
	EXPECT_EQ(Library->Node, nullptr);
	EXPECT_EQ(Library->Query, nullptr);
	Library->Node = &GetTestNode();
	UFunction* Function = Library->FindFunctionChecked(TEXT("Vector2DToVector"));
	FVoxelVector2DBuffer Vector2D;
	Vector2D.AllocateZeroed(3);
	// Two elements against three in Vector2D: neither is 1, so the sizes cannot be matched. The
	// call reports once and returns a single element.
	const FVoxelFloatBuffer Z = MakeBuffer<FVoxelFloatBuffer>(std::vector<float>{1.f, 2.f});
	FMessageLog Log;
	const TSharedRef<FVoxelBuffer> Result = CallReflected(*Library, *Function, {&Vector2D, &Z});
	EXPECT_EQ(Result->Num(), 1);
	ASSERT_EQ(Log.Errors.Num(), 1);
	EXPECT_EQ(Log.Errors[0], TEXT("Test Node: Inputs have different buffer sizes"));
}

namespace
{
	// Counts calls of the class getters below, which shows when registrations are resolved. It is
	// atomic because a lookup on any thread may run a getter.
	std::atomic<int32> GNumGetClassCalls = 0;
	UClass* GetCountedClass()
	{
		++GNumGetClassCalls;
		return UVoxelPinValueBlueprintLibrary::StaticClass();
	}
	// Stands for a registration whose class cannot be found.
	UClass* GetNoClass()
	{
		++GNumGetClassCalls;
		return nullptr;
	}
	// The bodies stay empty because the tests compare just the function pointers and never call
	// them.
	void ImplementationA(const FVoxelFunctionCallContext&, FVoxelRuntimePinValue* const*, int32) {}
	void ImplementationB(const FVoxelFunctionCallContext&, FVoxelRuntimePinValue* const*, int32) {}

	// Registrations live as long as the process.
	void Register(FVoxelNativeFunctionRegistration::FGetClass GetClass, const TCHAR* Name, FVoxelNativeFunction Implementation)
	{
		// Holding each registration by unique pointer keeps its address fixed while the array
		// grows.
		static TArray<TUniquePtr<FVoxelNativeFunctionRegistration>> Registrations;
		Registrations.Add(MakeUnique<FVoxelNativeFunctionRegistration>(GetClass, Name, Implementation));
	}
}

TEST(VoxelNativeFunctionRegistration, ResolvesPendingRegistrationsOnce)
{
	const UClass* Class = UVoxelPinValueBlueprintLibrary::StaticClass();
	const UFunction* Make = Class->FindFunctionByName(TEXT("K2_MakeVoxelPinValue"));
	const UFunction* Break = Class->FindFunctionByName(TEXT("K2_BreakVoxelPinValue"));
	ASSERT_NE(Make, nullptr);
	ASSERT_NE(Break, nullptr);

	// The library registers nothing for the pin-value functions; every autocast function has one.
	EXPECT_EQ(FVoxelNativeFunctionRegistration::FindImplementation(Make), nullptr);
	// Walks the linked list of the class's own fields through Next.
	for (UField* Field = UVoxelAutocastFunctionLibrary::StaticClass()->Children; Field; Field = Field->Next)
	{
		EXPECT_NE(FVoxelNativeFunctionRegistration::FindImplementation(Cast<UFunction>(Field)), nullptr) << TCHAR_TO_UTF8(*Field->GetName());
	}

	GNumGetClassCalls = 0;
	Register(&GetCountedClass, TEXT("K2_MakeVoxelPinValue"), &ImplementationA);
	Register(&GetNoClass, TEXT("K2_BreakVoxelPinValue"), &ImplementationB);
	Register(&GetCountedClass, TEXT("NoSuchFunction"), &ImplementationB);
	Register(nullptr, TEXT("K2_BreakVoxelPinValue"), &ImplementationB);
	// Registering runs no getter; the class is asked for at the next lookup.
	EXPECT_EQ(GNumGetClassCalls, 0);

	EXPECT_EQ(FVoxelNativeFunctionRegistration::FindImplementation(Make), &ImplementationA);
	// The first lookup resolves the four pending registrations together. Three getters run, the
	// null one adds no call, and so the count is 3.
	EXPECT_EQ(GNumGetClassCalls, 3);
	// Unknown classes and names were dropped; nothing is searched again.
	EXPECT_EQ(FVoxelNativeFunctionRegistration::FindImplementation(Break), nullptr);
	EXPECT_EQ(FVoxelNativeFunctionRegistration::FindImplementation(nullptr), nullptr);
	EXPECT_EQ(GNumGetClassCalls, 3);

	// A second registration of a resolved function does not replace the first.
	Register(&GetCountedClass, TEXT("K2_MakeVoxelPinValue"), &ImplementationB);
	// The late registration is still resolved, which costs the fourth getter call, but the
	// function keeps its first implementation.
	EXPECT_EQ(FVoxelNativeFunctionRegistration::FindImplementation(Make), &ImplementationA);
	EXPECT_EQ(GNumGetClassCalls, 4);
}

TEST(VoxelNativeFunctionRegistration, ConcurrentLookupsSeeEveryRegistration)
{
	const UClass* Class = UVoxelPinValueBlueprintLibrary::StaticClass();
	const UFunction* Make = Class->FindFunctionByName(TEXT("K2_MakeVoxelPinValue"));
	const UFunction* Float = UVoxelAutocastFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("Int32ToFloat"));
	// Leaves a registration pending, so the first lookups on the threads have to resolve it while
	// the others are searching.
	Register(&GetCountedClass, TEXT("K2_MakeVoxelPinValue"), &ImplementationA);

	// Wrong results are summed here and checked once on the main thread. Each comparison adds 0 or
	// 1.
	std::atomic<int32> NumWrong = 0;
	std::vector<std::thread> Threads;
	for (int32 Index = 0; Index < 8; Index++)
	{
		Threads.emplace_back([&]
		{
			for (int32 Round = 0; Round < 100; Round++)
			{
				NumWrong += FVoxelNativeFunctionRegistration::FindImplementation(Make) != &ImplementationA;
				NumWrong += FVoxelNativeFunctionRegistration::FindImplementation(Float) == nullptr;
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		// The threads use NumWrong and the function pointers by reference, so they must finish
		// before the total is read and these locals go away.
		Thread.join();
	}
	EXPECT_EQ(NumWrong, 0);
}

TEST(VoxelFunctionCall, MaxRecursionDepthConsoleVariable)
{
	IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.graphs.MaxRecursionDepth"));
	ASSERT_NE(Variable, nullptr);
	// Expects the default, so a test that changes the variable has to put 16 back.
	EXPECT_EQ(Variable->GetInt(), 16);
	EXPECT_EQ(GVoxelMaxRecursionDepth, 16);
	EXPECT_EQ(Variable->GetHelp(), FString(TEXT("Max function recursion depth in voxel graph")));
	// Setting the console variable must write through to the global.
	Variable->Set(TEXT("4"));
	EXPECT_EQ(GVoxelMaxRecursionDepth, 4);
	// The variable is shared by the whole process. The check above is an EXPECT, which does not
	// leave the test, so the value is restored even if it fails.
	Variable->Set(TEXT("16"));
}
