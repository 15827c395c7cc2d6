/*
 * Calls library functions directly through their function cache, without compiling a graph, and
 * checks the values they leave behind. MakeCache finds a reflected function by name, and the
 * fixture supplies the empty environment, context, query and node that a call needs. Arguments
 * travel as one array of records with the inputs first and the outputs after them. The call writes
 * its outputs into that same array, where the tests read them back.
 */
#include "FunctionLibraries/VoxelUFunctionCache.h"
#include "FunctionLibraries/VoxelBasicFunctionLibrary.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "FunctionLibraries/VoxelAutocastFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestTypes.h"

#include <gtest/gtest.h>

using namespace VoxelRuntimeTest;

namespace
{
	FVoxelUFunctionCache MakeCache(const UClass* Class, const TCHAR* Name)
	{
		const UFunction* Function = Class->FindFunctionByName(Name);
		// A misspelt name stops the run here, before the null function could reach the cache.
		check(Function);
		return FVoxelUFunctionCache(Function);
	}

	// The order of the members matters: the context is built from Empty and the query from the
	// context, and C++ initialises members in the order they are declared.
	struct FNativeCallFixture : ::testing::Test
	{
		FEmptyEnvironment Empty;
		FVoxelGraphContext Context{*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null};
		FVoxelGraphQuery& Query = Context.MakeQuery();
		FVoxelRuntimeTestNode_Counter Node;

		// Takes the records by reference to an array, so Num is deduced and cannot disagree with
		// the array. The pointers aim at the caller's own records, which is how outputs get back
		// to the test.
		template <int32 Num>
		void Call(const FVoxelUFunctionCache& Cache, FVoxelRuntimePinValue (&Records)[Num])
		{
			FVoxelRuntimePinValue* Pointers[Num];
			for (int32 Index = 0; Index < Num; Index++)
			{
				Pointers[Index] = &Records[Index];
			}
			Cache.Call(Node, Query, Pointers, Num);
		}
	};
}

TEST_F(FNativeCallFixture, ToBufferGivesAOneElementBufferOfTheValuesType)
{
	const FVoxelUFunctionCache Cache = MakeCache(UVoxelBasicFunctionLibrary::StaticClass(), TEXT("ToBuffer"));
	ASSERT_NE(Cache.Implementation, nullptr);
	// The output record starts without a type, so the buffer type checked below must come from the
	// call itself, derived from the float input.
	FVoxelRuntimePinValue Records[] = {FVoxelRuntimePinValue::Make(2.5f), FVoxelRuntimePinValue()};
	Call(Cache, Records);
	EXPECT_EQ(Records[1].GetType(), FVoxelPinType::Make<float>().GetBufferType());
	ASSERT_TRUE(Records[1].GetBuffer());
	EXPECT_EQ(Records[1].GetBuffer()->Num(), 1);
	EXPECT_EQ(Records[1].GetBuffer()->GetGeneric(0).Get<float>(), 2.5f);
}

TEST_F(FNativeCallFixture, LODIsZeroAndItsStepOneWithoutTheParameter)
{
	const FVoxelUFunctionCache GetLOD = MakeCache(UVoxelBasicFunctionLibrary::StaticClass(), TEXT("GetLOD"));
	const FVoxelUFunctionCache GetLODStep = MakeCache(UVoxelBasicFunctionLibrary::StaticClass(), TEXT("GetLODStep"));
	// Neither function has inputs, so the single record of each call is its output.
	FVoxelRuntimePinValue LOD[] = {FVoxelRuntimePinValue()};
	FVoxelRuntimePinValue Step[] = {FVoxelRuntimePinValue()};
	Call(GetLOD, LOD);
	Call(GetLODStep, Step);
	EXPECT_EQ(LOD[0].Get<int32>(), 0);
	EXPECT_EQ(Step[0].Get<int32>(), 1);

	// The step is two to the power of the LOD, so 3 gives 1 << 3 = 8. Without the parameter the
	// LOD reads as 0 and the step as 1 << 0 = 1.
	Query.AddParameter<FVoxelGraphParameters::FLOD>().Value = 3;
	Call(GetLOD, LOD);
	Call(GetLODStep, Step);
	EXPECT_EQ(LOD[0].Get<int32>(), 3);
	EXPECT_EQ(Step[0].Get<int32>(), 8);
	// A LOD of 33 gives 2, the same as 1 << (33 & 31): the shift count wraps at 32 and is not
	// clamped.
	Query.FindParameter<FVoxelGraphParameters::FLOD>()->Value = 33;
	Call(GetLODStep, Step);
	EXPECT_EQ(Step[0].Get<int32>(), 2);
}

// Breaking a two-component value must hand out the component buffers themselves and not copies.
// The cases run the same check on float and int32 components.
TEST_F(FNativeCallFixture, TwoComponentBreaksShareTheComponentsStorage)
{
	struct FCase
	{
		const TCHAR* Function;
		FVoxelPinType ValueType;
		FVoxelPinType ComponentType;
	};
	const FCase Cases[] = {
		{TEXT("BreakVector2D"), FVoxelPinType::Make<FVector2D>(), FVoxelPinType::Make<float>()},
		{TEXT("BreakIntPoint"), FVoxelPinType::Make<FIntPoint>(), FVoxelPinType::Make<int32>()},
		{TEXT("BreakInt32Range"), FVoxelPinType::Make<FVoxelInt32Range>(), FVoxelPinType::Make<int32>()},
		{TEXT("BreakFloatRange"), FVoxelPinType::Make<FVoxelFloatRange>(), FVoxelPinType::Make<float>()},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Function));
		const FVoxelUFunctionCache Cache = MakeCache(UVoxelMathFunctionLibrary::StaticClass(), Case.Function);
		ASSERT_NE(Cache.Implementation, nullptr);
		const TSharedRef<FVoxelBuffer> Value = FVoxelBuffer::MakeEmpty(Case.ValueType);
		FVoxelBufferStruct& Struct = static_cast<FVoxelBufferStruct&>(*Value);
		// The components get different sizes, 100 and 1, so swapped outputs or a constant
		// component expanded to 100 elements would be noticed.
		Struct.GetTerminalBuffer(0).Allocate(100);
		Struct.GetTerminalBuffer(1).Allocate(1);
		FVoxelRuntimePinValue Records[] = {
			FVoxelRuntimePinValue::Make(MoveTemp(*Value)),
			FVoxelFunctionCallArguments::MakeOutput(Case.ComponentType.GetBufferType()),
			FVoxelFunctionCallArguments::MakeOutput(Case.ComponentType.GetBufferType())};
		Call(Cache, Records);
		// The input is read back from the record, because Value was moved from when the records
		// were made.
		const FVoxelBufferStruct& Input = *static_cast<const FVoxelBufferStruct*>(Records[0].GetBuffer());
		const FVoxelTerminalBuffer& First = *static_cast<const FVoxelTerminalBuffer*>(Records[1].GetBuffer());
		const FVoxelTerminalBuffer& Second = *static_cast<const FVoxelTerminalBuffer*>(Records[2].GetBuffer());
		EXPECT_EQ(First.Num(), 100);
		EXPECT_EQ(Second.Num(), 1);
		// Equal data pointers prove that the storage is shared. Comparing the elements could not
		// tell a copy from the original.
		EXPECT_EQ(First.GetRawData(), Input.GetTerminalBuffer(0).GetRawData());
		EXPECT_EQ(Second.GetRawData(), Input.GetTerminalBuffer(1).GetRawData());
	}
}

TEST_F(FNativeCallFixture, NormalToVectorOfOneNormalIsOneVector)
{
	const FVoxelUFunctionCache Cache = MakeCache(UVoxelAutocastFunctionLibrary::StaticClass(), TEXT("NormalToVector"));
	ASSERT_NE(Cache.Implementation, nullptr);
	FVoxelNormalBuffer Normals;
	// One zeroed normal is enough, as the test looks at the number of vectors and not at their
	// direction.
	Normals.AllocateZeroed(1);
	FVoxelRuntimePinValue Records[] = {
		FVoxelRuntimePinValue::Make(MoveTemp(Normals)),
		FVoxelFunctionCallArguments::MakeOutput(FVoxelPinType::Make<FVector>().GetBufferType())};
	Call(Cache, Records);
	EXPECT_EQ(Records[1].GetBuffer()->Num(), 1);
}

TEST_F(FNativeCallFixture, AFunctionWithoutImplementationLeavesItsOutputs)
{
	// A reflected function of the library base class that no registration names.
	const UFunction* Function = UVoxelBasicFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("ToBuffer"));
	FVoxelUFunctionCache Cache(Function);
	// The function itself is found as usual, and the pointer is then cleared by hand to get a
	// cache with nothing to call.
	Cache.Implementation = nullptr;
	FVoxelRuntimePinValue Records[] = {FVoxelRuntimePinValue::Make(1.f), FVoxelRuntimePinValue::Make(7.f)};
	Call(Cache, Records);
	// The 7 placed in the output record beforehand is still there, so the call neither cleared it
	// nor wrote a default over it.
	EXPECT_EQ(Records[1].Get<float>(), 7.f);
}
