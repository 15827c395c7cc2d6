/*
 * Checks that terrain outputs answer to older names of their surface pin, and that a graph stored
 * under such a name still loads and evaluates. The redirect lookup is tested alone; the other
 * tests build a serialized graph in memory. For evaluation, MakeSmartSurfaceType copies the
 * finished graph into a transient asset, and Evaluate compiles it and reads the output's pin. A
 * graph to be renamed has to pass through SaveUnderOldNameAndLoad before that, since the asset
 * does not see later edits to the builder.
 */
#include "Surface/VoxelOutputNode_OutputSurface.h"

#include "Dependencies/VoxelDependencyCollector.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Serialization/MemoryReader.h"
#include "Stamps/Graphs/VoxelGraphStampEvaluation.h"
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "Stamps/Splines/VoxelSplineStampOutputNodes.h"
#include "Surface/VoxelSmartSurfaceType.h"
#include "Surface/VoxelSurfaceTypeBlendNodes.h"
#include "UObject/Package.h"
#include "VoxelSurfaceTypeTestTypes.h"
#include <gtest/gtest.h>

namespace
{
	UVoxelSmartSurfaceType& MakeSmartSurfaceType(const FVoxelSerializedGraph& Graph)
	{
		UVoxelSmartSurfaceTypeGraph* Asset = NewObject<UVoxelSmartSurfaceTypeGraph>(GetTransientPackage());
		Asset->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Graph;
		UVoxelSmartSurfaceType* SmartSurfaceType = NewObject<UVoxelSmartSurfaceType>(GetTransientPackage());
		SmartSurfaceType->Graph = Asset;
		return *SmartSurfaceType;
	}

	// Compiles the graph and reads its surface output at NumPoints points, 100 apart along X:
	// three points give X of 0, 100 and 200. A failed compile returns an empty array, so callers
	// assert that the result is not empty before looping over it; otherwise their loop would check
	// nothing.
	TArray<FVoxelSurfaceTypeBlend> Evaluate(UVoxelSmartSurfaceType& SmartSurfaceType, const int32 NumPoints)
	{
		const FVoxelNodeEvaluator Evaluator = SmartSurfaceType.CreateEvaluator(FVoxelDependencyCollector::Null);
		if (!Evaluator.IsValid())
		{
			// ADD_FAILURE and not ASSERT_TRUE, because gtest's fatal assertions need a function
			// that returns void.
			ADD_FAILURE() << "the smart surface graph did not compile";
			return {};
		}
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		FVoxelDoubleVectorBuffer Positions;
		Positions.X.Allocate(NumPoints);
		Positions.Y.Allocate(NumPoints);
		Positions.Z.Allocate(NumPoints);
		for (int32 Index = 0; Index < NumPoints; Index++)
		{
			Positions.X.Edit(Index) = Index * 100.;
			Positions.Y.Edit(Index) = 0.;
			Positions.Z.Edit(Index) = 0.;
		}
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(Positions);
		return VoxelGraphStamp::ReadSurfaceTypes(Evaluator.GetNode<FVoxelOutputNode_OutputSurface>().SurfaceTypePin.GetSynchronous(Query));
	}

	// As a graph saved before the output's pin was renamed: the pin and the link into it under
	// OldName, then loaded.
	void SaveUnderOldNameAndLoad(FVoxelSerializedGraphBuilder& Builder, const FName OldName)
	{
		FVoxelSerializedNode& Output = Builder.Node("Output");
		// Taken by value, as the entry it comes from is removed on the next line.
		FVoxelSerializedPin Pin = Output.InputPins.FindChecked("SurfaceType");
		Output.InputPins.Remove("SurfaceType");
		// The name is stored twice, as the map key and in the pin itself, so both have to change.
		Pin.PinName = OldName;
		Output.InputPins.Add(OldName, Pin);
		// A link is stored at both ends. The input's own LinkedTo moved along with the copied pin;
		// the references held by upstream outputs still name SurfaceType and are rewritten here.
		for (auto& [Name, Node] : Builder.Graph.NodeNameToNode)
		{
			for (auto& [PinName, OutputPin] : Node.OutputPins)
			{
				for (FVoxelSerializedPinRef& Ref : OutputPin.LinkedTo)
				{
					if (Ref.NodeName == "Output" && Ref.PinName == "SurfaceType")
					{
						Ref.PinName = OldName;
					}
				}
			}
		}

		// The graph is already in memory, so the reader has no bytes to give; it serves to hand
		// PostSerialize a loading archive.
		TArray<uint8> Bytes;
		FMemoryReader Reader(Bytes);
		Builder.Graph.PostSerialize(Reader);
	}
}

TEST(VoxelOutputNode_OutputSurface, OldSurfacePinNamesOfEveryTerrainOutputLeadToSurfaceType)
{
	const UStruct* const Nodes[] =
	{
		FVoxelOutputNode_OutputHeight::StaticStruct(),
		FVoxelOutputNode_OutputVolume::StaticStruct(),
		FVoxelOutputNode_OutputHeightSpline::StaticStruct(),
		FVoxelOutputNode_OutputVolumeSpline::StaticStruct(),
		FVoxelOutputNode_OutputSurface::StaticStruct(),
	};
	for (const TCHAR* OldName : {TEXT("Material"), TEXT("Surface")})
	{
		for (const UStruct* Node : Nodes)
		{
			EXPECT_EQ(GVoxelFunctionRedirects->FindNewPinName(Node, OldName), FName("SurfaceType")) << TCHAR_TO_UTF8(*Node->GetName()) << " " << TCHAR_TO_UTF8(OldName);
		}
	}
	// A pin that was not renamed gives None rather than its own name.
	EXPECT_TRUE(GVoxelFunctionRedirects->FindNewPinName(FVoxelOutputNode_OutputHeight::StaticStruct(), "Height").IsNone());
	EXPECT_TRUE(GVoxelFunctionRedirects->FindNewPinName(FVoxelOutputNode_OutputHeightBase::StaticStruct(), "Material").IsNone())
		<< "renames belong to the node structures they name";
}

// Adds nothing to the base fixture but a suite name: gtest does not let TEST and TEST_F tests
// share one, and the redirect test above uses the name without the final Test.
class VoxelOutputNode_OutputSurfaceTest : public FVoxelSurfaceTypeRegistryTest
{
};

TEST_F(VoxelOutputNode_OutputSurfaceTest, AnUnlinkedSurfaceOutputGivesEmptyBlends)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelOutputNode_OutputSurface>("Output");
	const TArray<FVoxelSurfaceTypeBlend> Blends = Evaluate(MakeSmartSurfaceType(Builder.Graph), 3);
	ASSERT_FALSE(Blends.IsEmpty());
	for (const FVoxelSurfaceTypeBlend& Blend : Blends)
	{
		EXPECT_TRUE(Blend.IsEmpty());
	}
}

TEST_F(VoxelOutputNode_OutputSurfaceTest, AGraphSavedWithAnOldPinNameLoadsWithItsLinkOnSurfaceType)
{
	UVoxelSurfaceTypeAsset* Grass = New(TEXT("Grass"));
	const FVoxelSurfaceType GrassType(Grass);
	for (const TCHAR* OldName : {TEXT("Material"), TEXT("Surface")})
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelOutputNode_OutputSurface>("Output");
		Builder.AddNode<FVoxelNode_MakeSurfaceTypeBlend>("Make");
		// An FName holds its number one above the suffix it prints, so number 1 makes this Type_0
		// and the next one Weight_0.
		Builder.Input("Make", FName(TEXT("Type"), 1)).DefaultValue.SetObject(Grass);
		Builder.Input("Make", FName(TEXT("Weight"), 1)).DefaultValue = FVoxelPinValue::Make(1.f);
		Builder.Link("Make", "SurfaceTypeBlend", "Output", "SurfaceType");
		SaveUnderOldNameAndLoad(Builder, OldName);

		const FVoxelSerializedNode& Output = Builder.Node("Output");
		EXPECT_FALSE(Output.InputPins.Contains(OldName));
		const FVoxelSerializedPin* Pin = Output.InputPins.Find("SurfaceType");
		ASSERT_TRUE(Pin) << TCHAR_TO_UTF8(OldName);
		EXPECT_EQ(Pin->PinName, FName("SurfaceType"));
		ASSERT_EQ(Pin->LinkedTo.Num(), 1);
		EXPECT_EQ(Pin->LinkedTo[0].NodeName, FName("Make"));
		// The same link seen from the other end, which has to name the current pin again as well.
		const TArray<FVoxelSerializedPinRef>& FromMake = Builder.Output("Make", "SurfaceTypeBlend").LinkedTo;
		ASSERT_EQ(FromMake.Num(), 1);
		EXPECT_EQ(FromMake[0].PinName, FName("SurfaceType"));

		const TArray<FVoxelSurfaceTypeBlend> Blends = Evaluate(MakeSmartSurfaceType(Builder.Graph), 2);
		ASSERT_FALSE(Blends.IsEmpty()) << TCHAR_TO_UTF8(OldName);
		for (const FVoxelSurfaceTypeBlend& Blend : Blends)
		{
			EXPECT_TRUE(Blend.GetTopType() == GrassType) << TCHAR_TO_UTF8(OldName) << ": the link survived the rename";
		}
	}
}

// A graph that stores both names keeps the current one; the old pin is left for the compiler.
TEST_F(VoxelOutputNode_OutputSurfaceTest, AnOldPinBesideTheCurrentOneIsNotMerged)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelOutputNode_OutputSurface>("Output");
	// A copy, since adding to the map that holds the original may move it.
	FVoxelSerializedPin Old = Builder.Input("Output", "SurfaceType");
	Old.PinName = "Material";
	Builder.Node("Output").InputPins.Add("Material", Old);

	TArray<uint8> Bytes;
	FMemoryReader Reader(Bytes);
	Builder.Graph.PostSerialize(Reader);
	EXPECT_TRUE(Builder.Node("Output").InputPins.Contains("Material"));
	EXPECT_TRUE(Builder.Node("Output").InputPins.Contains("SurfaceType"));
}
