#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "UObject/Stack.h"
#include "UObject/UnrealType.h"

#include <new>

// A parameter block laid out by a function's properties, as a Blueprint call site makes it, for
// tests that call a native thunk directly. Parameters are constructed with the frame and
// destroyed with it; a thunk's return value goes to the function's "ReturnValue" parameter.
//
//     FTestCallFrame Frame(CallSiteClass->FindFunctionByName(TEXT("SaveStruct")));
//     Frame.Param<FString>(TEXT("FullPath")) = Path;
//     EXPECT_TRUE(Frame.CallReturning<bool>(&UMyLibrary::execSaveAnything));
class FTestCallFrame
{
public:
	explicit FTestCallFrame(UFunction* InFunction)
		: Function(InFunction)
	{
		check(Function);
		Memory = static_cast<uint8*>(::operator new(FMath::Max<size_t>(Function->ParmsSize, 1), std::align_val_t(16)));
		for (FProperty* Property : Function->GetOwnProperties())
		{
			Property->InitializeValue_InContainer(Memory);
		}
	}
	~FTestCallFrame()
	{
		for (FProperty* Property : Function->GetOwnProperties())
		{
			Property->DestroyValue_InContainer(Memory);
		}
		::operator delete(Memory, std::align_val_t(16));
	}
	FTestCallFrame(const FTestCallFrame&) = delete;
	FTestCallFrame& operator=(const FTestCallFrame&) = delete;

	// The parameter of that name; the function must have it.
	template <typename T>
	T& Param(const TCHAR* Name)
	{
		FProperty* Property = Function->FindPropertyByName(FName(Name));
		check(Property);
		return *Property->ContainerPtrToValuePtr<T>(Memory);
	}

	uint8* Data() const
	{
		return Memory;
	}

	// Runs Thunk on the frame; the return value, when the function has one, goes to its slot.
	void Call(FNativeFuncPtr Thunk)
	{
		FFrame Stack(nullptr, Function, Memory);
		FProperty* Return = Function->FindPropertyByName(TEXT("ReturnValue"));
		Thunk(nullptr, Stack, Return ? Return->ContainerPtrToValuePtr<void>(Memory) : nullptr);
	}

	template <typename T>
	T CallReturning(FNativeFuncPtr Thunk)
	{
		Call(Thunk);
		return Param<T>(TEXT("ReturnValue"));
	}

private:
	UFunction* Function;
	uint8* Memory = nullptr;
};
