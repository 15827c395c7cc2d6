/*
 * Tests a compute shader whose body is C++: its type can be found by name with its source and
 * entry point, and a graph pass runs the body once per group. The shader adds one to floats in a
 * graph buffer and records each group id, so the test can check both the order of the groups and
 * their effect. Adding a pass only records it; results appear after Execute.
 */
#include "GlobalShader.h"

#include <gtest/gtest.h>

namespace
{
	class FTestAddOneCS : public FGlobalShader
	{
		DECLARE_GLOBAL_SHADER(FTestAddOneCS);

	public:
		struct FParameters
		{
			FRDGBufferAccess Values;
			int32 Num = 0;
			// Owned by the test and must outlive Execute. The body appends without a lock, so this
			// shader's groups must run one after another.
			TArray<FIntVector>* GroupsSeen = nullptr;
		};
		static constexpr int32 ThreadGroupSizeX = 4;

		void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
		{
			Parameters.GroupsSeen->Add(GroupId);
			float* Values = reinterpret_cast<float*>(Parameters.Values->GetRHI()->GetData());
			for (int32 Thread = 0; Thread < ThreadGroupSizeX; ++Thread)
			{
				// Only X picks the elements, so groups that differ only in Z touch the same ones.
				// With Num 10, group 2 covers indices 8 to 11 and skips 10 and 11.
				const int32 Index = GroupId.X * ThreadGroupSizeX + Thread;
				// Threads past the end of the data do nothing, as a bounds-checked shader would.
				if (Index < Parameters.Num)
				{
					Values[Index] += 1.f;
				}
			}
		}
	};
	IMPLEMENT_GLOBAL_SHADER(FTestAddOneCS, "/Plugin/Dized/Tests/AddOne.usf", "MainCS", SF_Compute);
}

TEST(GlobalShader, TypesKeepTheirSourceAndEntryPoint)
{
	const FShaderType* Type = FShaderType::Find(TEXT("FTestAddOneCS"));
	ASSERT_EQ(Type, &FTestAddOneCS::GetStaticType());
	EXPECT_EQ(FString(Type->SourceFilename), TEXT("/Plugin/Dized/Tests/AddOne.usf"));
	EXPECT_EQ(FString(Type->FunctionName), TEXT("MainCS"));
	EXPECT_EQ(Type->Frequency, SF_Compute);
	EXPECT_EQ(FShaderType::Find(TEXT("Missing")), nullptr);
}

TEST(GlobalShader, ComputePassesRunTheBodyOncePerGroupAtExecute)
{
	FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
	FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(4, 10), TEXT("Values"));
	TArray<FIntVector> GroupsSeen;
	FTestAddOneCS::FParameters* Parameters = GraphBuilder.AllocParameters<FTestAddOneCS::FParameters>();
	Parameters->Values = FRDGBufferAccess(Buffer, ERHIAccess::UAVCompute);
	Parameters->Num = 10;
	Parameters->GroupsSeen = &GroupsSeen;

	const TShaderMapRef<FTestAddOneCS> Shader(GetGlobalShaderMap(GMaxRHIFeatureLevel));
	// Rounds up: 10 elements in groups of 4 need 3 groups.
	EXPECT_EQ(FComputeShaderUtils::GetGroupCount(10, FTestAddOneCS::ThreadGroupSizeX), 3);
	EXPECT_EQ(FComputeShaderUtils::GetGroupCount(0, 4), 0);
	EXPECT_TRUE(FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("AddOne"), Shader, Parameters, FIntVector(3, 1, 2)));
	// A zero group count records no pass, so the graph still holds one.
	EXPECT_EQ(FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Nothing"), Shader, Parameters, FIntVector(0, 1, 1)), nullptr);
	ASSERT_EQ(GraphBuilder.GetPasses().Num(), 1);
	EXPECT_EQ(GraphBuilder.GetPasses()[0]->Flags, ERDGPassFlags::Compute);
	EXPECT_TRUE(GroupsSeen.IsEmpty());

	GraphBuilder.Execute();
	// X varies fastest and Z slowest: 3 * 1 * 2 gives six groups.
	const TArray<FIntVector> Expected = {
		FIntVector(0, 0, 0), FIntVector(1, 0, 0), FIntVector(2, 0, 0), FIntVector(0, 0, 1), FIntVector(1, 0, 1), FIntVector(2, 0, 1)};
	EXPECT_EQ(GroupsSeen, Expected);
	const float* Values = reinterpret_cast<const float*>(Buffer->GetRHI()->GetData());
	for (int32 Index = 0; Index < 10; ++Index)
	{
		EXPECT_EQ(Values[Index], 2.f) << Index; // two z layers of the same groups
	}
}
