/*
 * Generates points over a sloped height plane and checks that the generation follows a change of
 * that plane. Spawn builds a layer stack, a point graph with two voxel graph calls and a component
 * that generates at run time, all only under the -PCG switch. Tick reports a generation once it
 * has finished and later, a single time, swaps the plane for a higher one. Reset turns the
 * collected counts into the run summary and releases the objects. The three share their state
 * through GScene, so Spawn comes first and Reset last.
 */
#include "Scenes/KavriPCGScene.h"
#include "Scenes/KavriSceneClock.h"
#include "Scenes/KavriStampSceneGraphs.h"

#include "Elements/VoxelPCGCallVoxelGraph.h"
#include "Elements/VoxelPCGQuery.h"
#include "Elements/VoxelPCGSampler.h"
#include "Elements/VoxelPCGSettings.h"
#include "Elements/VoxelPCGWaitForVoxelWorld.h"
#include "Engine/World.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "GameFramework/Actor.h"
#include "Graph/VoxelPCGGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineSwitches.h"
#include "Misc/RunSummary.h"
#include "Misc/Parse.h"
#include "Nodes/VoxelComparisonNodes.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelPCGApplyNodes.h"
#include "Nodes/VoxelPCGNeighborNodes.h"
#include "Nodes/VoxelPCGPointNodes.h"
#include "Nodes/VoxelPCGPropertyNodes.h"
#include "Nodes/VoxelPCGRaymarchNode.h"
#include "Nodes/VoxelPCGSplitNodes.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "PCGSubsystem.h"
#include "Metadata/PCGMetadata.h"
#include "Query/VoxelLayerQueries.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Tracking/VoxelPCGTracker.h"
#include "UObject/Package.h"

#include <cmath>
#include <limits>

DEFINE_LOG_CATEGORY_STATIC(LogKavriPCG, Log, All);

namespace
{
	using KavriStampScenes::StorePins;
	using KavriStampScenes::AddNode;

	// Spawn parses the command line itself for the same name without the dash, so the two
	// spellings have to change together.
	FAutoCommandLineSwitch GPCGSwitch(TEXT("-PCG"), TEXT("sample a height plane with a procedural graph, then lift it and regenerate"));

	const FKavriSceneStep GLift(TEXT("the lift"), 30);
	// Enough to clear the component's box: at its low edge, X = -1000, the lifted plane is at 1100
	// - 250 = 850, while the box ends at Z 200.
	constexpr double LiftHeight = 1000.;

	// h = Offset + 0.25 X where X and Y are within 2000.
	class FPlaneStamp : public FVoxelHeightStampRuntime
	{
	public:
		// The bounds and both fills derive from this, so it is set before the stamp is registered.
		// The lift registers a new stamp instead of changing it on a live one.
		double Offset = 100.;

		using FVoxelHeightStampRuntime::FVoxelHeightStampRuntime;

		double Height(const double X) const
		{
			return Offset + 0.25 * X;
		}
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			// The height rises with X, so the two X edges give the lowest and highest Z: with
			// Offset 100 that is -400 to 600. A steeper or falling slope needs these bounds to
			// follow.
			return {FVoxelBox(FVector(-2000., -2000., Height(-2000.)), FVector(2000., 2000., Height(2000.)))};
		}
		void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform&) const override
		{
			for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
			{
				for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
				{
					// Indices count from Query.Start, not from Indices.Min: with Start.X -400 and
					// Step 100, index 3 is X = -100 and the height 75. Rows are Stride apart,
					// which may be more than the width being filled. The value replaces what was
					// there, in keeping with the Override blend mode of the stamp.
					Query.Heights[X + Y * Query.Stride] = float(Height(Query.Start.X + Query.Step * X));
				}
			}
		}
		void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform&) const override
		{
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				// The position is read at Index but the height is written through GetOutputIndex,
				// so the two arrays need not share an order.
				Query.Heights[Query.GetOutputIndex(Index)] = float(Height(Query.Positions.X[Index]));
			}
		}
	};

	struct FPCGScene
	{
		// Set from the command line on each Spawn; while it is false Tick does nothing and Reset
		// reports no summary.
		bool bEnabled = false;
		// The objects that NewRooted made, kept so that Reset can unroot them. Layer is a raw
		// pointer and relies on its object staying in this list.
		TArray<UObject*> Rooted;
		TWeakObjectPtr<UPCGComponent> Component;
		UVoxelHeightLayer* Layer = nullptr;
		FVoxelStampId StampId;
		// The voxel nodes whose keys the tracker bumps.
		TArray<const UPCGSettings*> TrackedSettings;
		// Runs parallel to TrackedSettings, the sampler first and the query second, so the two
		// readings are compared index by index.
		TArray<int32> CountersAtLift;
		// The component's NumGenerations at the last report, not the number of reports: if it goes
		// from 1 to 3 between two ticks, one report is made and this becomes 3.
		int32 NumReported = 0;
		bool bLifted = false;
		// The second voxel graph call: split by side, the right side snapped and pruned.
		const UPCGNode* SplitCall = nullptr;
		// What the summary checks: the points of the first generation, those the split kept and
		// those of them on the plane, and the points after the lift (-1 before each).
		int32 NumPoints = -1;
		// -1 means not measured and 0 means measured with no point; Reset treats the two
		// differently.
		int32 NumKept = -1;
		int32 NumKeptOnPlane = -1;
		int32 NumPointsAfterLift = -1;
	};

	FPCGScene GScene;


	// Makes a node of type T from its default state and stores its pins. Code that changes the
	// pins afterwards has to call StorePins again. The reference points into the graph's node map,
	// so callers finish with it before they add the next node.
	template <typename T>
	FVoxelSerializedNode& AddNode(FVoxelSerializedGraph& Graph, const FName Name)
	{
		FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode.InitializeAs<T>();
		Node.StructName = FName(T::StaticStruct()->GetName());
		Node.EdGraphNodeName = Name;
		Node.EdGraphNodeTitle = Name;
		StorePins(Node);
		return Node;
	}

	// GetInputPoints to the output's "Points": the points come back as they went in.
	UVoxelPCGGraph* MakePassThroughGraph()
	{
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		AddNode<FVoxelNode_GetInputPoints>(Graph, TEXT("Input"));
		AddNode<FVoxelOutputNode_OutputPoints>(Graph, TEXT("Output"));
		Graph.NodeNameToNode.FindChecked(TEXT("Input")).OutputPins.FindChecked(TEXT("Points")).LinkedTo.Add({TEXT("Output"), TEXT("Points"), true});
		Graph.NodeNameToNode.FindChecked(TEXT("Output")).InputPins.FindChecked(TEXT("Points")).LinkedTo.Add({TEXT("Input"), TEXT("Points"), false});
		UVoxelPCGGraph* Asset = KavriStampScenes::NewRooted<UVoxelPCGGraph>(GScene.Rooted);
		// The graph is moved into the asset, so all nodes and links have to be in place by now.
		Asset->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = MoveTemp(Graph);
		return Asset;
	}

	// A link is stored at both ends, and the last field tells which kind of pin it points to: true
	// for an input, false for an output. Both nodes must already exist with their pins stored, as
	// FindChecked does not tolerate a missing name.
	void Link(FVoxelSerializedGraph& Graph, const FName FromNode, const FName FromPin, const FName ToNode, const FName ToPin)
	{
		Graph.NodeNameToNode.FindChecked(FromNode).OutputPins.FindChecked(FromPin).LinkedTo.Add({ToNode, ToPin, true});
		Graph.NodeNameToNode.FindChecked(ToNode).InputPins.FindChecked(ToPin).LinkedTo.Add({FromNode, FromPin, false});
	}

	// The output pins of the split graph besides "Points"; "True" is the right side before it is
	// moved, so that the run can count it.
	constexpr const TCHAR* RejectedPin = TEXT("Rejected");
	constexpr const TCHAR* TruePin = TEXT("True");

	// GetInputPoints -> SplitPoints(Condition <- X of GetPointPosition > 0):
	//     True -> ApplyTranslation (0, 0, 50) -> RaymarchLayerDistanceField (Layer) -> PruneByDistance (150) -> "Points"
	//     False -> "Rejected"
	UVoxelPCGGraph* MakeSplitGraph(const FVoxelStackLayer& Layer)
	{
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		AddNode<FVoxelNode_GetInputPoints>(Graph, TEXT("Input"));
		AddNode<FVoxelTemplateNode_GetPointPosition>(Graph, TEXT("Position"));
		UFunction* Break = UVoxelMathFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("BreakDoubleVector"));
		check(Break);
		// This node wraps one particular function, so it goes through the overload that takes a
		// built instance; the template above would start from a default one.
		AddNode(Graph, TEXT("Break"), *FVoxelNode_UFunction::StaticStruct(), &*FVoxelNode_UFunction::Make(Break));
		{
			FVoxelSerializedNode& Node = AddNode<FVoxelComputeNode_Greater_Double>(Graph, TEXT("IsRight"));
			FVoxelNode& Voxel = *Node.GetNode();
			// The comparison is made for each point, so its operands and its result become buffers
			// instead of single values. AddNode stored the pins before this change, hence the
			// second StorePins, and the default of B is set after that so it lands on the pins as
			// last stored.
			Voxel.PromotePin(Voxel.GetPin(TEXT("A")), FVoxelPinType::Make<double>().GetBufferType());
			Voxel.PromotePin(Voxel.GetPin(TEXT("B")), FVoxelPinType::Make<double>().GetBufferType());
			Voxel.PromotePin(Voxel.GetPin(TEXT("ReturnValue")), FVoxelPinType::Make<bool>().GetBufferType());
			StorePins(Node);
			// The test is strictly greater: a point at X = 50 goes to the right side, while points
			// at X = 0 and X = -50 are rejected.
			Node.InputPins.FindChecked(TEXT("B")).DefaultValue = FVoxelPinValue::Make(0.0);
		}
		AddNode<FVoxelNode_SplitPoints>(Graph, TEXT("Split"));
		// Takes the points 50 off the plane, so that the on-plane count in ReportSplit shows
		// whether the raymarch brought them back. A point at X = 200 goes from Z 150 to 200 and
		// has to return to 150.
		AddNode<FVoxelNode_ApplyTranslation>(Graph, TEXT("Lift"))
			.InputPins.FindChecked(TEXT("Translation")).DefaultValue = FVoxelPinValue::Make(FVoxelDoubleVector(0., 0., 50.));
		AddNode<FVoxelNode_RaymarchLayerDistanceField>(Graph, TEXT("Snap"))
			.InputPins.FindChecked(TEXT("Layer")).DefaultValue = FVoxelPinValue::Make(Layer);
		// On a level grid of 100, the neighbours at 100 and the diagonal ones at about 141 are
		// closer than this distance, while the next row but one, at 200, is not. That is why
		// ReportSplit looks at whether only even rows remain.
		AddNode<FVoxelNode_PruneByDistance>(Graph, TEXT("Prune"))
			.InputPins.FindChecked(TEXT("Distance")).DefaultValue = FVoxelPinValue::Make(150.f);
		{
			FVoxelSerializedNode& Node = AddNode<FVoxelOutputNode_OutputPoints>(Graph, TEXT("Output"));
			FVoxelOutputNode_OutputPoints& Output = Node.VoxelNode.Get<FVoxelOutputNode_OutputPoints>();
			// The two extra pins exist only after FixupPins and are known to the serialized node
			// only after StorePins; the links to them below depend on both.
			Output.PinNames = {RejectedPin, TruePin};
			Output.FixupPins();
			StorePins(Node);
		}
		Link(Graph, TEXT("Position"), TEXT("Position"), TEXT("Break"), TEXT("Value"));
		Link(Graph, TEXT("Break"), TEXT("X"), TEXT("IsRight"), TEXT("A"));
		Link(Graph, TEXT("Input"), TEXT("Points"), TEXT("Split"), TEXT("In"));
		Link(Graph, TEXT("IsRight"), TEXT("ReturnValue"), TEXT("Split"), TEXT("Condition"));
		Link(Graph, TEXT("Split"), TEXT("True"), TEXT("Lift"), TEXT("In"));
		Link(Graph, TEXT("Lift"), TEXT("Out"), TEXT("Snap"), TEXT("In"));
		Link(Graph, TEXT("Snap"), TEXT("Out"), TEXT("Prune"), TEXT("In"));
		Link(Graph, TEXT("Prune"), TEXT("Out"), TEXT("Output"), TEXT("Points"));
		Link(Graph, TEXT("Split"), TEXT("False"), TEXT("Output"), RejectedPin);
		Link(Graph, TEXT("Split"), TEXT("True"), TEXT("Output"), TruePin);
		UVoxelPCGGraph* Asset = KavriStampScenes::NewRooted<UVoxelPCGGraph>(GScene.Rooted);
		Asset->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = MoveTemp(Graph);
		return Asset;
	}

	// Puts a plane on the scene's own layer, which must exist by now. StampId holds one stamp, so
	// an earlier plane has to be unregistered first or its id is lost.
	void RegisterPlane(UWorld& World, const double Offset)
	{
		FVoxelHeightStamp Stamp;
		Stamp.Layer = GScene.Layer;
		Stamp.BlendMode = EVoxelHeightBlendMode::Override;
		Stamp.LODRange = {0, 20};
		const TSharedRef<FPlaneStamp> Runtime = MakeShared<FPlaneStamp>(Stamp);
		Runtime->Offset = Offset;
		GScene.StampId = FVoxelStampManager::Get(World).Register(Runtime);
	}

	TArray<int32> ReadCounters(const UPCGComponent& Component)
	{
		TArray<int32> Counters;
		for (const UPCGSettings* Settings : GScene.TrackedSettings)
		{
			// The same component, settings UID and tracking name make up the key at each reading,
			// so a difference between two readings means that the counter moved, not that another
			// key was read.
			const FVoxelPCGTrackerKey Key{FVoxelObjectPtr(&Component), FVoxelPCGElement::GetSettingsUID(*Settings), FVoxelPCGElement::GetTrackingName(*Settings)};
			Counters.Add(FVoxelPCGTracker::Get().FindOrAdd(Key, false));
		}
		return Counters;
	}

	// Reads the output of the whole graph, which is that of the pass-through call, and stores its
	// point count for the summary.
	void ReportGeneration(const UPCGComponent& Component)
	{
		int32 NumPoints = 0;
		double MinX = std::numeric_limits<double>::max();
		double MaxX = std::numeric_limits<double>::lowest();
		// Distinct Y values, compared exactly; their number is the number of rows.
		TSet<double> Rows;
		float MinQuery = std::numeric_limits<float>::max();
		float MaxQuery = std::numeric_limits<float>::lowest();
		bool bHasQuery = false;
		for (const FPCGTaggedData& Output : Component.GetGeneratedGraphOutput().TaggedData)
		{
			const UPCGPointData* Data = Cast<UPCGPointData>(Output.Data.Get());
			if (!Data)
			{
				continue;
			}
			// The attribute may be absent from a data item; its points then still count, but add
			// nothing to the QueryValue range.
			const FPCGMetadataAttribute<float>* Query = Data->ConstMetadata() ? Data->ConstMetadata()->GetConstTypedAttribute<float>(TEXT("QueryValue")) : nullptr;
			for (const FPCGPoint& Point : Data->GetPoints())
			{
				const FVector Location = Point.Transform.GetLocation();
				MinX = FMath::Min(MinX, Location.X);
				MaxX = FMath::Max(MaxX, Location.X);
				Rows.Add(Location.Y);
				NumPoints++;
				if (Query)
				{
					bHasQuery = true;
					const float Value = Query->GetValueFromItemKey(Point.MetadataEntry);
					MinQuery = FMath::Min(MinQuery, Value);
					MaxQuery = FMath::Max(MaxQuery, Value);
				}
			}
		}
		const int32 Generation = Component.NumGenerations;
		// With no points MinX and MaxX still hold their extreme starting values, so they are not
		// printed.
		if (NumPoints == 0)
		{
			UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: generation %d: 0 points"), Generation);
		}
		else
		{
			UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: generation %d: %d points, X %.0f to %.0f, %d rows"), Generation, NumPoints, MinX, MaxX, Rows.Num());
		}
		if (bHasQuery)
		{
			UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: generation %d: QueryValue %.0f to %.0f"), Generation, MinQuery, MaxQuery);
		}
		// The count goes to the field for before or after the lift, as bLifted stands. A later
		// generation on the same side of the lift replaces the count, so the summary judges the
		// latest one.
		UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: generation %d: %d out of the voxel graph"), Generation, NumPoints);
		(GScene.bLifted ? GScene.NumPointsAfterLift : GScene.NumPoints) = NumPoints;
	}

	void ReportSplit(const UPCGComponent& Component)
	{
		// The split call is not the graph's output node, so its result is fetched from the
		// component by node.
		const FPCGDataCollection* Output = GScene.SplitCall ? Component.FindNodeOutput(*GScene.SplitCall) : nullptr;
		if (!Output)
		{
			return;
		}
		TArray<FPCGPoint> Kept;
		TArray<double> Rows;
		int32 NumTrue = 0;
		int32 NumRejected = 0;
		for (const FPCGTaggedData& Data : Output->TaggedData)
		{
			const UPCGPointData* Points = Cast<UPCGPointData>(Data.Data.Get());
			if (!Points)
			{
				continue;
			}
			if (Data.Pin == PCGPinConstants::DefaultOutputLabel)
			{
				Kept.Append(Points->GetPoints());
				continue;
			}
			(Data.Pin == FName(TruePin) ? NumTrue : NumRejected) += Points->GetPoints().Num();
			for (const FPCGPoint& Point : Points->GetPoints())
			{
				// Rows are gathered from the points before pruning, on both sides of the split, so
				// that a row which lost all its points still takes its place in the numbering
				// below.
				Rows.AddUnique(Point.Transform.GetLocation().Y);
			}
		}
		Rows.Sort();

		TArray<double> KeptX;
		int32 NumOnPlane = 0;
		bool bEvenRows = true;
		for (const FPCGPoint& Point : Kept)
		{
			const FVector Location = Point.Transform.GetLocation();
			KeptX.AddUnique(Location.X);
			// This is the plane before the lift, with its offset of 100 written out: at X = 200 a
			// point must lie within 0.01 of Z 150.
			NumOnPlane += std::abs(Location.Z - (100. + 0.25 * Location.X)) < 0.01;
			// With rows at Y -150, -50, 50 and 150 the even ones are -150 and 50. A Y that matches
			// no row gives index -1, whose remainder is -1, and so counts as not even.
			bEvenRows &= Rows.IndexOfByKey(Location.Y) % 2 == 0;
		}
		KeptX.Sort();
		FString Columns;
		for (const double X : KeptX)
		{
			Columns += FString::Printf(TEXT("%s%.0f"), Columns.IsEmpty() ? TEXT("") : TEXT(" and "), X);
		}

		const int32 Generation = Component.NumGenerations;
		// The on-plane test only fits the plane before the lift, so later generations are logged
		// but do not reach the summary.
		if (!GScene.bLifted)
		{
			GScene.NumKept = Kept.Num();
			GScene.NumKeptOnPlane = NumOnPlane;
		}
		UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: generation %d: split %d true, %d rejected"), Generation, NumTrue, NumRejected);
		if (Kept.Num() == 0)
		{
			UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: generation %d: 0 kept"), Generation);
			return;
		}
		UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: generation %d: %d kept, x = %s, %s rows of %d"), Generation, Kept.Num(), *Columns, bEvenRows ? TEXT("even") : TEXT("not only even"), Rows.Num());
		UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: generation %d: %d of %d kept at Z = 100 + 0.25 X"), Generation, NumOnPlane, Kept.Num());
	}
}

void FKavriPCGScene::Spawn(UWorld& World)
{
	GScene.bEnabled = FParse::Param(FCommandLine::Get(), TEXT("PCG"));
	if (!GScene.bEnabled)
	{
		return;
	}

	GScene.Layer = KavriStampScenes::NewRooted<UVoxelHeightLayer>(GScene.Rooted);
	UVoxelLayerStack* Stack = KavriStampScenes::NewRooted<UVoxelLayerStack>(GScene.Rooted);
	// Emptied first, so that the plane's layer is the only one in this stack.
	Stack->HeightLayers.Reset();
	Stack->VolumeLayers.Reset();
	Stack->HeightLayers.Add(GScene.Layer);
	RegisterPlane(World, 100.);

	UPCGGraph* Graph = KavriStampScenes::NewRooted<UPCGGraph>(GScene.Rooted);
	UPCGNode* Wait = Graph->AddNode(NewObject<UPCGWaitForVoxelWorldSettings>(Graph));
	UPCGVoxelSamplerSettings* SamplerSettings = NewObject<UPCGVoxelSamplerSettings>(Graph);
	SamplerSettings->Layer = FVoxelStackLayer(Stack, GScene.Layer);
	SamplerSettings->CellSize = 100.f;
	SamplerSettings->PointsPerSquaredMeter = 2.f;
	SamplerSettings->Looseness = 0.f;
	UPCGNode* Sampler = Graph->AddNode(SamplerSettings);
	// Its place in this list is also its place in the counter readings, here and for the query
	// below.
	GScene.TrackedSettings.Add(SamplerSettings);
	UPCGVoxelQuerySettings* QuerySettings = NewObject<UPCGVoxelQuerySettings>(Graph);
	QuerySettings->Layer = FVoxelStackLayer(Stack, GScene.Layer);
	UPCGNode* Query = Graph->AddNode(QuerySettings);
	GScene.TrackedSettings.Add(QuerySettings);
	Graph->AddEdge(Sampler, TEXT("Out"), Query, TEXT("In"));
	UPCGNode* Last = Query;
	// Before the pass-through call, which stays the graph's last node and so its output.
	UPCGCallVoxelGraphSettings* SplitSettings = NewObject<UPCGCallVoxelGraphSettings>(Graph);
	SplitSettings->Graph = MakeSplitGraph(FVoxelStackLayer(Stack, GScene.Layer));
	UPCGNode* SplitCall = Graph->AddNode(SplitSettings);
	// No edge leaves this node, so its output pins are listed as connected by hand; ReportSplit
	// reads all three.
	for (const FName Pin : {PCGPinConstants::DefaultOutputLabel, FName(RejectedPin), FName(TruePin)})
	{
		SplitCall->ConnectedOutputPins.Add(Pin);
	}
	Graph->AddEdge(Query, TEXT("Out"), SplitCall, TEXT("Points"));
	GScene.SplitCall = SplitCall;
	UPCGCallVoxelGraphSettings* CallSettings = NewObject<UPCGCallVoxelGraphSettings>(Graph);
	CallSettings->Graph = MakePassThroughGraph();
	UPCGNode* Call = Graph->AddNode(CallSettings);
	Call->ConnectedOutputPins.Add(TEXT("Out"));
	// Puts the sampler behind the wait node, so sampling does not start before that node is done.
	Graph->AddEdge(Wait, TEXT("Out"), Sampler, TEXT("Dependency"));
	Graph->AddEdge(Last, TEXT("Out"), Call, TEXT("Points"));

	AActor* Actor = World.SpawnActor<AActor>();
	UPCGComponent* Component = NewObject<UPCGComponent>(Actor);
	Component->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateAtRuntime;
	UPCGVolumeData* ActorData = NewObject<UPCGVolumeData>(Component);
	// The plane at 100 + 0.25 X is inside the box's Z range of 0 to 200 only for X from -400 to
	// 400, so points are to be expected in that strip and not over the full width.
	ActorData->Bounds = FBox(FVector(-1000., -1000., 0.), FVector(1000., 1000., 200.));
	Component->ActorData = ActorData;
	Component->Graph = Graph;
	GScene.Component = Component;
	// What begin play does for a component generating at run time.
	Component->Generate();
	UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: the component generates at run time over X and Y -1000 to 1000, Z 0 to 200"));
}

void FKavriPCGScene::Tick(UWorld& World, const int32 Frame)
{
	UPCGComponent* Component = GScene.Component.Get();
	if (!GScene.bEnabled || !Component)
	{
		return;
	}
	// A generation still under way is left for a later tick, so that no half-made output is
	// counted.
	if (Component->NumGenerations > GScene.NumReported && !Component->IsGenerating())
	{
		GScene.NumReported = Component->NumGenerations;
		// Comes before the lift further down, so the counts of this generation are stored while
		// bLifted is still false.
		ReportGeneration(*Component);
		ReportSplit(*Component);
		if (GScene.bLifted)
		{
			const TArray<int32> Counters = ReadCounters(*Component);
			int32 NumBumped = 0;
			for (int32 Index = 0; Index < Counters.Num(); Index++)
			{
				NumBumped += Counters[Index] != GScene.CountersAtLift[Index];
			}
			UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: %d of %d tracked keys bumped since the lift; %d regeneration(s)"), NumBumped, Counters.Num(), Component->NumGenerations - 1);
		}
	}
	// At its time, or as soon after as the first generation is there.
	if (GLift.HasCome() && !GScene.bLifted && GScene.NumReported > 0)
	{
		GScene.bLifted = true;
		// Read before the stamps change; otherwise bumps caused by the lift would already be in
		// the baseline and go unnoticed.
		GScene.CountersAtLift = ReadCounters(*Component);
		// The old plane goes before the new one is registered, since RegisterPlane overwrites
		// StampId.
		FVoxelStampManager::Get(World).Unregister(GScene.StampId);
		RegisterPlane(World, 100. + LiftHeight);
		UE_LOG(LogKavriPCG, Display, TEXT("voxel pcg: lifted the plane %.0f at frame %d"), LiftHeight, Frame);
	}
}

void FKavriPCGScene::Reset()
{
	if (GScene.bEnabled)
	{
		FRunSummary::FScene Scene(TEXT("pcg"));
		Scene.What = GScene.NumPoints < 0 ? FString(TEXT("no generation"))
			: FString::Printf(TEXT("%d point(s) made, %d kept by the split, %d of them on the plane; %s"), GScene.NumPoints, GScene.NumKept, GScene.NumKeptOnPlane,
				GScene.NumPointsAfterLift >= 0 ? *FString::Printf(TEXT("%d after the lift"), GScene.NumPointsAfterLift)
				: GScene.bLifted ? TEXT("no generation after the lift") : TEXT("not lifted"));
		// The generations wait on voxel work; the lift comes at its time.
		if (GScene.NumPoints < 0)
		{
			// Only the earliest missing stage is named, since the later ones depend on it.
			Scene.NotReached(TEXT("the first generation"));
		}
		else if (!GScene.bLifted)
		{
			Scene.NotReached(GLift.Name, GLift.GetFrame());
		}
		else if (GScene.NumPointsAfterLift < 0)
		{
			Scene.NotReached(TEXT("the generation after the lift"));
		}
		// These checks let -1 pass: a stage that was not measured is covered by NotReached above,
		// and only a measured count can fail here.
		Scene.Expect(GScene.NumPoints != 0, TEXT("the first generation made no point"));
		Scene.Expect(GScene.NumKept != 0, TEXT("the split kept no point"));
		Scene.Expect(GScene.NumKeptOnPlane == GScene.NumKept, FString::Printf(TEXT("%d kept point(s) off the plane"), GScene.NumKept - GScene.NumKeptOnPlane));
		// The lifted plane is above the component's box: no point is left in it.
		Scene.Expect(GScene.NumPointsAfterLift <= 0, FString::Printf(TEXT("%d point(s) after the lift"), GScene.NumPointsAfterLift));
		FRunSummary::Report(Scene);
	}
	// The list is walked before GScene is replaced, as the objects would otherwise stay rooted
	// with nothing left to find them by. Without the switch it is empty.
	for (UObject* Object : GScene.Rooted)
	{
		Object->RemoveFromRoot();
	}
	// A fresh state also clears bLifted, NumReported and the tracked settings, so a later Spawn
	// starts from the beginning.
	GScene = FPCGScene();
}
