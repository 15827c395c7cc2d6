/*
 * Checks the make and break structure nodes: first the member pins they derive from the type of
 * their Struct pin, then values sent through a make and break pair, and last a break fed with an
 * incomplete value. The tests share one user-defined structure built at run time. The Struct pin
 * has to be promoted before the member pins are fixed up, because those follow its type.
 */
#include "Nodes/VoxelNode_BreakStruct.h"
#include "Nodes/VoxelNode_MakeStruct.h"
#include "Nodes/VoxelValueNodesTestGraph.h"
#include "PinValues/VoxelRuntimeStruct.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

using namespace VoxelValueNodesTest;

namespace
{
	// {float Speed, text Label, int32 Count}: a text member is not one a pin can hold.
	UUserDefinedStruct& GetTestStruct()
	{
		// Built on first use only, so the named object is created once. Rooting it keeps garbage
		// collection from freeing it, as this static pointer would not.
		static UUserDefinedStruct* Struct = []
		{
			UUserDefinedStruct* NewStruct = NewObject<UUserDefinedStruct>(GetTransientPackage(), TEXT("StructNodesTest"));
			NewStruct->AddToRoot();
			NewStruct->AddMemberProperty(new FFloatProperty(NewStruct, TEXT("Speed")));
			NewStruct->AddMemberProperty(new FTextProperty(NewStruct, TEXT("Label")));
			NewStruct->AddMemberProperty(new FIntProperty(NewStruct, TEXT("Count")));
			return NewStruct;
		}();
		return *Struct;
	}

	template <typename NodeType>
	TArray<FString> GetMemberPins(const FVoxelPinType& StructType)
	{
		// The node stands alone, outside any graph. Each pin is described as its name, a space and
		// its type, so one array comparison covers names, order and types.
		NodeType Node;
		Node.PromotePin(Node.GetPin("Struct"), StructType);
		Node.FixupMemberPins();
		TArray<FString> Names;
		for (const auto& Member : Node.MemberPins)
		{
			Names.Add(Member.Name.ToString() + TEXT(" ") + Node.GetPin(Member.Name).Type.ToString());
		}
		return Names;
	}

	void AddBreak(FGraph& Graph, const FVoxelPinType& StructType)
	{
		Graph.AddNode<FVoxelNode_BreakStruct>("Break", [&](FVoxelNode_BreakStruct& Node)
		{
			Node.PromotePin(Node.GetPin("Struct"), StructType);
			Node.FixupMemberPins();
		});
	}
}

TEST(VoxelStructNodesTest, MemberPinsComeFromUserDefinedStructuresOnly)
{
	const FVoxelPinType StructType = FVoxelPinType::MakeStruct(&GetTestStruct());
	const FString Float = FVoxelPinType::Make<float>().ToString();
	const FString Int = FVoxelPinType::Make<int32>().ToString();
	const FString FloatBuffer = FVoxelPinType::Make<float>().GetBufferType().ToString();
	const FString IntBuffer = FVoxelPinType::Make<int32>().GetBufferType().ToString();
	// Label is absent and the other two keep the order in which they were added to the structure.
	EXPECT_EQ(GetMemberPins<FVoxelNode_MakeStruct>(StructType), TArray<FString>({TEXT("Speed ") + Float, TEXT("Count ") + Int}));
	EXPECT_EQ(GetMemberPins<FVoxelNode_BreakStruct>(StructType), TArray<FString>({TEXT("Speed ") + Float, TEXT("Count ") + Int}));
	// A buffer of structures has members that are buffers themselves.
	EXPECT_EQ(GetMemberPins<FVoxelNode_MakeStruct>(StructType.GetBufferType()), TArray<FString>({TEXT("Speed ") + FloatBuffer, TEXT("Count ") + IntBuffer}));
	// FVector is a structure but not a user-defined one, and a wildcard names no structure yet:
	// neither yields pins.
	EXPECT_TRUE(GetMemberPins<FVoxelNode_BreakStruct>(FVoxelPinType::Make<FVector>()).IsEmpty());
	EXPECT_TRUE(GetMemberPins<FVoxelNode_MakeStruct>(FVoxelPinType::MakeWildcard()).IsEmpty());
}

TEST(VoxelStructNodesTest, MakeThenBreakGivesTheMembersBack)
{
	// Four graphs in all: uniform and buffer structures, each with either member as the output.
	for (const bool bBuffer : {false, true})
	{
		const FVoxelPinType StructType = bBuffer ? FVoxelPinType::MakeStruct(&GetTestStruct()).GetBufferType() : FVoxelPinType::MakeStruct(&GetTestStruct());
		for (const FName Member : {FName("Speed"), FName("Count")})
		{
			const FVoxelPinType MemberType = Member == "Speed" ? FVoxelPinType::Make<float>() : FVoxelPinType::Make<int32>();
			FGraph Graph(bBuffer ? MemberType.GetBufferType() : MemberType);
			Graph.AddNode<FVoxelNode_MakeStruct>("Make", [&](FVoxelNode_MakeStruct& Node)
			{
				Node.PromotePin(Node.GetPin("Struct"), StructType);
				Node.FixupMemberPins();
			});
			if (bBuffer)
			{
				Graph.AddSource("Speeds", MakeBuffer<FVoxelFloatBuffer>(TArray<float>{1.f, 2.f, 3.f}));
				Graph.Link("Speeds", "Value", "Make", "Speed");
			}
			else
			{
				Graph.Input("Make", "Speed").DefaultValue = FVoxelPinValue::Make(2.5f);
			}
			Graph.Input("Make", "Count").DefaultValue = FVoxelPinValue::Make(int32(7));
			AddBreak(Graph, StructType);
			Graph.Link("Make", "Struct", "Break", "Struct");
			Graph.Link("Break", Member);
			const FVoxelRuntimePinValue Value = Graph.Evaluate();
			if (Member == "Count")
			{
				// Count comes from a single default, so even beside three speeds it is a buffer of
				// one element and is not stretched to match them. A uniform value has no buffer
				// elements, hence 0.
				EXPECT_EQ(Elements<int32>(Value).Num(), bBuffer ? 1 : 0);
				EXPECT_EQ(Element<int32>(Value), 7);
			}
			else if (bBuffer)
			{
				EXPECT_EQ(Elements<float>(Value), TArray<float>({1.f, 2.f, 3.f}));
			}
			else
			{
				EXPECT_EQ(Element<float>(Value), 2.5f);
			}
		}
	}
}

TEST(VoxelStructNodesTest, BreakOfAValueLackingAMemberGivesItsDefault)
{
	// The value claims the full structure type but holds an entry for Speed alone, so the break
	// finds nothing stored under Count.
	const TSharedRef<FVoxelRuntimeStruct> Partial = MakeShared<FVoxelRuntimeStruct>();
	Partial->Struct = &GetTestStruct();
	Partial->PropertyNameToValue.Add("Speed", FVoxelRuntimePinValue::Make(4.f));
	const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeRuntimeStruct(GetTestStruct(), Partial);
	for (const FName Member : {FName("Speed"), FName("Count")})
	{
		FGraph Graph(Member == "Speed" ? FVoxelPinType::Make<float>() : FVoxelPinType::Make<int32>());
		Graph.AddSource("Partial", Value);
		AddBreak(Graph, FVoxelPinType::MakeStruct(&GetTestStruct()));
		Graph.Link("Partial", "Value", "Break", "Struct");
		Graph.Link("Break", Member);
		const FVoxelRuntimePinValue Result = Graph.Evaluate();
		if (Member == "Speed")
		{
			EXPECT_EQ(Element<float>(Result), 4.f);
		}
		else
		{
			// The missing member reads as the zero of its type, and the evaluation still succeeds.
			EXPECT_EQ(Element<int32>(Result), 0);
		}
	}
}
