// The layer raymarch node in a small graph over a world of one height and one volume layer: the
// sphere |p| - 100 for the march, the flat height 20 for the snap.

#include "VoxelPCGNeighborTestTypes.h"
#include "VoxelPCGRaymarchTestTypes.h"
#include "Nodes/VoxelPCGRaymarchNode.h"
#include "Startup/DizedNames.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Engine/World.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelLayerQueries.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
	// |p - 0| - 100 wherever the bounds reach; the void beyond them.
	class FRaymarchSphereStamp : public FVoxelVolumeStampRuntime
	{
	public:
		// Passes the stamp settings on to the base runtime; the shape itself is fixed by the
		// overrides below.
		explicit FRaymarchSphereStamp(const FVoxelVolumeStamp& Stamp)
			: FVoxelVolumeStampRuntime(Stamp)
		{
		}
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			// The march table relies on these limits: its start at x = 5000 has to fall outside
			// them to read no distance, while starts such as (0, 300, 0) have to fall inside.
			return {FVoxelBox(FVector(-1000), FVector(1000))};
		}
		void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
		{
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				const FVector Position(Query.Positions.X[Index], Query.Positions.Y[Index], Query.Positions.Z[Index]);
				// Results go through GetOutputIndex, as the output slot need not equal the query
				// index. The length is taken in double and narrowed last: (150, 0, 0) gives 50,
				// the centre gives -100.
				Query.Distances[Query.GetOutputIndex(Index)] = float(Position.Length() - 100.);
			}
		}
	};

	// The flat height 20 over +-1000.
	class FRaymarchFlatStamp : public FVoxelHeightStampRuntime
	{
	public:
		explicit FRaymarchFlatStamp(const FVoxelHeightStamp& Stamp)
			: FVoxelHeightStampRuntime(Stamp)
		{
		}
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			// Minimum and maximum Z are both 20, so the box has no thickness and covers just the
			// surface that the Apply methods write.
			return {FVoxelBox(FVector(-1000, -1000, 20), FVector(1000, 1000, 20))};
		}
		void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform&) const override
		{
			for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
			{
				for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
				{
					// Min is inclusive and Max exclusive, and rows lie Stride apart: with a Stride
					// of 8, the cell (3, 2) goes to 3 + 2 * 8 = 19.
					Query.Heights[X + Y * Query.Stride] = 20.f;
				}
			}
		}
		// Has to give the same 20 as ApplyBulk, so that a sample does not depend on which kind of
		// query reads the layer.
		void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform&) const override
		{
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				Query.Heights[Query.GetOutputIndex(Index)] = 20.f;
			}
		}
	};

	// One point as the tests write and read it. The identity default lets a test give a position
	// alone, as in {{FVector(150, 0, 0)}}.
	struct FPoint
	{
		FVector Position;
		FQuat Rotation = FQuat::Identity;
	};

	// Turns a list of points into the column buffers of a point set. The two flags leave Rotation
	// or Position out of the set, which is how the fault cases get an input with a missing
	// attribute.
	TSharedRef<FVoxelPointSet> MakeSet(const TArray<FPoint>& Points, const bool bRotation = true, const bool bPosition = true)
	{
		const TSharedRef<FVoxelPointSet> Set = FVoxelPointSet::Create();
		Set->SetNum(Points.Num());
		const TSharedRef<FVoxelDoubleVectorBuffer> Positions = MakeShared<FVoxelDoubleVectorBuffer>();
		const TSharedRef<FVoxelQuaternionBuffer> Rotations = MakeShared<FVoxelQuaternionBuffer>();
		// Each of the seven columns gets its size here, before the loop below writes to it by
		// index.
		for (FVoxelTerminalBuffer* Column : TArray<FVoxelTerminalBuffer*>{&Positions->X, &Positions->Y, &Positions->Z, &Rotations->X, &Rotations->Y, &Rotations->Z, &Rotations->W})
		{
			Column->Allocate(Points.Num());
		}
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			// Positions stay double, while the quaternion columns hold floats, hence the casts
			// below and the small tolerance when rotations are compared.
			Positions->X.Edit(Index) = Points[Index].Position.X;
			Positions->Y.Edit(Index) = Points[Index].Position.Y;
			Positions->Z.Edit(Index) = Points[Index].Position.Z;
			Rotations->X.Edit(Index) = float(Points[Index].Rotation.X);
			Rotations->Y.Edit(Index) = float(Points[Index].Rotation.Y);
			Rotations->Z.Edit(Index) = float(Points[Index].Rotation.Z);
			Rotations->W.Edit(Index) = float(Points[Index].Rotation.W);
		}
		// The columns are filled in either case; the flag only decides whether the set gets to
		// know them.
		if (bPosition)
		{
			Set->Add(DizedNames::Point_Position, Positions);
		}
		if (bRotation)
		{
			Set->Add(DizedNames::Point_Rotation, Rotations);
		}
		// An attribute the node leaves alone, to see it shared.
		const TSharedRef<FVoxelFloatBuffer> Density = MakeShared<FVoxelFloatBuffer>();
		Density->Allocate(Points.Num());
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			Density->Edit(Index) = 0.5f;
		}
		Set->Add(DizedNames::Point_Density, Density);
		return Set;
	}

	// The reverse of MakeSet, for Position and Rotation. A set that lacks either gives an empty
	// array, so callers check the count before they index.
	TArray<FPoint> ReadPoints(const FVoxelPointSet& Set)
	{
		TArray<FPoint> Result;
		const TSharedRef<const FVoxelBuffer>* Positions = Set.Attributes.Find(DizedNames::Point_Position);
		const TSharedRef<const FVoxelBuffer>* Rotations = Set.Attributes.Find(DizedNames::Point_Rotation);
		if (!Positions || !Rotations)
		{
			return Result;
		}
		// The casts are unchecked: they hold as long as the attributes keep the buffer types that
		// MakeSet gives them, double vectors for Position and float quaternions for Rotation.
		const FVoxelDoubleVectorBuffer& P = static_cast<const FVoxelDoubleVectorBuffer&>(Positions->Get());
		const FVoxelQuaternionBuffer& R = static_cast<const FVoxelQuaternionBuffer&>(Rotations->Get());
		for (int32 Index = 0; Index < Set.Num; Index++)
		{
			Result.Add({FVector(P.X[Index], P.Y[Index], P.Z[Index]), FQuat(R.X[Index], R.Y[Index], R.Z[Index], R.W[Index])});
		}
		return Result;
	}

	// Compares each component on its own to within 1e-4, which leaves room for float distances and
	// gradients. What and the whole vector are printed on a failure.
	void ExpectVector(const FVector& Actual, const FVector& Expected, const char* What)
	{
		EXPECT_NEAR(Actual.X, Expected.X, 1e-4) << What << ": " << TCHAR_TO_UTF8(*Actual.ToString());
		EXPECT_NEAR(Actual.Y, Expected.Y, 1e-4) << What << ": " << TCHAR_TO_UTF8(*Actual.ToString());
		EXPECT_NEAR(Actual.Z, Expected.Z, 1e-4) << What << ": " << TCHAR_TO_UTF8(*Actual.ToString());
	}

	// Node inputs that Build writes as pin defaults. With these values a point at (150, 0, 0)
	// measures 50 and moves to x = 100 in the first step, then measures 0 in the second, which is
	// below KillDistance, so it is aligned.
	struct FSettings
	{
		bool bUpdateRotation = true;
		bool bForceDirection = false;
		float KillDistance = 10.f;
		float Tolerance = 0.1f;
		int32 MaxSteps = 2;
		float Speed = 1.f;
		float GradientStep = 1.f;
	};

	// Holds a world with the two stamps and the graph under test. A test puts its input in
	// FVoxelPCGTestNode_Points::Sets, calls Build and then Evaluate; Run does all three for the
	// plain case.
	class VoxelPCGRaymarchTest : public ::testing::Test
	{
	protected:
		UWorld* World = nullptr;
		UVoxelHeightLayer* Height = nullptr;
		UVoxelVolumeLayer* Volume = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		TSharedPtr<FVoxelLayers> Layers;
		TArray<FString> Messages;
		TUniquePtr<FVoxelScopedMessageConsumer> Consumer;
		TSharedPtr<FVoxelGraphEnvironment> Environment;
		FVoxelNodeEvaluator Evaluator;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			Height = NewObject<UVoxelHeightLayer>();
			Volume = NewObject<UVoxelVolumeLayer>();
			Stack = NewObject<UVoxelLayerStack>();
			// Both lists are cleared first, so that the stack holds just the two layers added
			// here, whatever it starts out with.
			Stack->HeightLayers.Reset();
			Stack->VolumeLayers.Reset();
			Stack->HeightLayers.Add(Height);
			Stack->VolumeLayers.Add(Volume);
			Stack->MaxDistance = 1000.f;

			FVoxelVolumeStamp Sphere;
			Sphere.Layer = Volume;
			Sphere.LODRange = {0, 20};
			Sphere.BoundsExtensionMultiplier = 0;
			// Registered on the volume layer alone, so a march never meets the flat height, and a
			// snap never meets the sphere.
			FVoxelStampManager::Get(*World).Register(MakeShared<FRaymarchSphereStamp>(Sphere));
			FVoxelHeightStamp Flat;
			Flat.Layer = Height;
			Flat.LODRange = {0, 20};
			Flat.HeightPaddingMultiplier = 0;
			FVoxelStampManager::Get(*World).Register(MakeShared<FRaymarchFlatStamp>(Flat));

			// Collects the messages raised while the consumer lives. The lambda writes to this
			// fixture's Messages, so TearDown drops the consumer first.
			Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
			// Sets and Runs are static and outlive a test, so they are cleared here as well as in
			// TearDown.
			FVoxelPCGTestNode_Points::Sets.Reset();
			FVoxelPCGTestNode_Points::Runs.Reset();
		}
		void TearDown() override
		{
			Consumer.Reset();
			// The layers and the queued stamp tree tasks belong to the world's stamps, so they are
			// let go and drained before the world is destroyed.
			Layers.Reset();
			FVoxelPCGTestNode_Points::Sets.Reset();
			FVoxelPCGTestNode_Points::Runs.Reset();
			FVoxelStampTreeTaskQueue::Drain();
			World->DestroyWorld(false);
			for (UObject* Object : TArray<UObject*>{Height, Volume, Stack})
			{
				Object->MarkAsGarbage();
			}
			// Comes last, to run game thread tasks that the steps above may have left behind.
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		// Wires In -> Node -> Output, with the settings as pin defaults, and makes a new evaluator
		// for it. Each call replaces the graph, so a test can build again in a loop. With
		// bCountMarchInputs, five march inputs are linked to the counting node instead.
		void Build(UVoxelLayer* Layer, const FSettings& Settings, const bool bCountMarchInputs = false)
		{
			FVoxelSerializedGraphBuilder Builder;
			Builder.AddNode<FVoxelPCGTestNode_Output>("Output");
			Builder.AddNode<FVoxelNode_RaymarchLayerDistanceField>("Node");
			// SetIndex 0 picks the first entry of Sets, so that is where a test has to put its
			// input.
			Builder.AddNode<FVoxelPCGTestNode_Points>("In").VoxelNode.Get<FVoxelPCGTestNode_Points>().SetIndex = 0;
			Builder.Link("In", "Out", "Node", "In");
			// The layer alone picks the mode: the height layer makes the node snap, the volume
			// layer makes it march.
			Builder.Input("Node", "Layer").DefaultValue = FVoxelPinValue::Make(FVoxelStackLayer(Stack, Layer));
			Builder.Input("Node", "UpdateRotation").DefaultValue = FVoxelPinValue::Make(Settings.bUpdateRotation);
			Builder.Input("Node", "ForceDirection").DefaultValue = FVoxelPinValue::Make(Settings.bForceDirection);
			Builder.Input("Node", "KillDistance").DefaultValue = FVoxelPinValue::Make(Settings.KillDistance);
			Builder.Input("Node", "Tolerance").DefaultValue = FVoxelPinValue::Make(Settings.Tolerance);
			Builder.Input("Node", "MaxSteps").DefaultValue = FVoxelPinValue::Make(Settings.MaxSteps);
			Builder.Input("Node", "Speed").DefaultValue = FVoxelPinValue::Make(Settings.Speed);
			Builder.Input("Node", "GradientStep").DefaultValue = FVoxelPinValue::Make(Settings.GradientStep);
			Builder.Link("Node", "Out", "Output", "Points");
			if (bCountMarchInputs)
			{
				FVoxelPCGTestNode_CountedConstants& Constants = Builder.AddNode<FVoxelPCGTestNode_CountedConstants>("Constants").VoxelNode.Get<FVoxelPCGTestNode_CountedConstants>();
				// The one Float output feeds KillDistance, Tolerance and Speed alike, so all three
				// take the value of KillDistance here. Such a graph shows which inputs were
				// evaluated, not where a point should land.
				Constants.Float = Settings.KillDistance;
				Constants.Int = Settings.MaxSteps;
				for (const TCHAR* Pin : {TEXT("KillDistance"), TEXT("Tolerance"), TEXT("Speed")})
				{
					Builder.Link("Constants", "Float", "Node", Pin);
				}
				Builder.Link("Constants", "Int", "Node", "MaxSteps");
				// Bool is always computed as false, so ForceDirection is off in this graph
				// whatever Settings says.
				Builder.Link("Constants", "Bool", "Node", "ForceDirection");
			}

			UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
			// The serialized graph has to be in place before the environment and the evaluator are
			// made from it.
			Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
			Environment = FVoxelGraphEnvironment::Create({}, *Graph, {}, FTransform::Identity, FVoxelDependencyCollector::Null);
			Evaluator = FVoxelNodeEvaluator::Create(FVoxelPCGTestNode_Output::StaticStruct(), Environment.ToSharedRef());
			ASSERT_TRUE(Evaluator.IsValid());
		}

		// Out of the node, evaluated inside a layer query unless told otherwise.
		TSharedPtr<const FVoxelPointSet> Evaluate(const bool bLayerQuery = true)
		{
			// Kept in the fixture, since LayerQuery below refers to the layers while the graph is
			// evaluated.
			Layers = FVoxelLayers::Get(World);
			const FVoxelQuery LayerQuery(0, *Layers, *FVoxelSurfaceTypeTable::Get(), FVoxelDependencyCollector::Null);
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			if (bLayerQuery)
			{
				// Stores the address of a local, so the evaluation has to end before this method
				// returns; GetSynchronous sees to that. Without this parameter the node reports
				// that it cannot be called here.
				Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
			}
			const FVoxelRuntimePinValue Points = Evaluator.GetNode<FVoxelPCGTestNode_Output>().PointsPin.GetSynchronous(Query);
			if (!Points.GetStruct())
			{
				return nullptr;
			}
			// AsShared takes a share in the set, so the result outlives the pin value and the
			// context, which both end with this method.
			return static_cast<const FVoxelPointSet*>(Points.GetStructMemory(FVoxelPointSet::StaticStruct()))->AsShared();
		}

		// A null result and a set without Position or Rotation both come back as an empty array,
		// so callers assert the count before reading a point.
		TArray<FPoint> Run(UVoxelLayer* Layer, const FSettings& Settings, const TArray<FPoint>& Points)
		{
			FVoxelPCGTestNode_Points::Sets = {MakeSet(Points)};
			Build(Layer, Settings);
			const TSharedPtr<const FVoxelPointSet> Out = Evaluate();
			return Out ? ReadPoints(*Out) : TArray<FPoint>();
		}

		FString AllMessages() const
		{
			return FString::Join(Messages, TEXT("\n"));
		}
	};
}

TEST_F(VoxelPCGRaymarchTest, MarchesOntoTheSphereAndTurnsZAlongTheNormal)
{
	// The distance of 50 at speed 1 carries the point along the negative normal from x = 150 to x
	// = 100.
	const TArray<FPoint> Out = Run(Volume, FSettings(), {{FVector(150, 0, 0)}});
	ASSERT_EQ(Out.Num(), 1) << TCHAR_TO_UTF8(*AllMessages());
	ExpectVector(Out[0].Position, FVector(100, 0, 0), "position");
	// The old X axis lies along the normal, so X falls back to world Z.
	ExpectVector(Out[0].Rotation.RotateVector(FVector(0, 0, 1)), FVector(1, 0, 0), "Z axis");
	ExpectVector(Out[0].Rotation.RotateVector(FVector(1, 0, 0)), FVector(0, 0, 1), "X axis");
	// Y follows from the other two as Z cross X: (1, 0, 0) x (0, 0, 1) = (0, -1, 0). This pins
	// down the whole frame, not only its Z axis.
	ExpectVector(Out[0].Rotation.RotateVector(FVector(0, 1, 0)), FVector(0, -1, 0), "Y axis");
	EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());
}

TEST_F(VoxelPCGRaymarchTest, ForcedDirectionAcrossTheNormalNeitherMovesNorTurns)
{
	FSettings Settings;
	Settings.bForceDirection = true;
	// The normal at this point is world X and the forced direction lies across it, so no step
	// brings the point nearer and the distance stays 50, above the default KillDistance of 10.
	const TArray<FPoint> Out = Run(Volume, Settings, {{FVector(150, 0, 0)}});
	ASSERT_EQ(Out.Num(), 1) << TCHAR_TO_UTF8(*AllMessages());
	ExpectVector(Out[0].Position, FVector(150, 0, 0), "position");
	// Distance 50 at the last step is past KillDistance.
	EXPECT_TRUE(Out[0].Rotation.Equals(FQuat::Identity, 1e-6)) << TCHAR_TO_UTF8(*Out[0].Rotation.ToString());
}

// How each march ends for a point, by MaxSteps, KillDistance and Tolerance.
TEST_F(VoxelPCGRaymarchTest, MarchEndsByStepsKillDistanceAndTolerance)
{
	// A turn of 0.3 radians about Y puts the start's Z axis off every normal in the table, so a
	// kept rotation cannot pass for an aligned one.
	const FQuat Tilted(FVector(0, 1, 0), 0.3);
	struct FCase
	{
		const char* Name;
		int32 MaxSteps;
		float KillDistance;
		FVector Start;
		FVector Position;
		// True when Z should end up along the normal; false when the starting rotation should come
		// back unchanged.
		bool bAligned;
	};
	// Tolerance is 0.1 and Speed 1 throughout. At z = 100.05 the distance of 0.05 is already
	// within tolerance, so nothing moves. From y = 300 the first step covers 200 and the next
	// measures 0. With one step from x = 150 the distance of 50 is judged in place: beyond a
	// KillDistance of 10, within one of 100.
	const FCase Cases[] = {
		{"no steps: unchanged", 0, 10.f, FVector(150, 0, 0), FVector(150, 0, 0), false},
		{"one step only measures, far: kept", 1, 10.f, FVector(150, 0, 0), FVector(150, 0, 0), false},
		{"one step only measures, near: aligned", 1, 100.f, FVector(150, 0, 0), FVector(150, 0, 0), true},
		{"within tolerance at once: aligned in place", 5, 10.f, FVector(0, 0, 100.05), FVector(0, 0, 100.05), true},
		{"several steps land and stop", 5, 10.f, FVector(0, 300, 0), FVector(0, 100, 0), true},
		{"outside every stamp: NaN stops it", 5, 10.f, FVector(5000, 0, 0), FVector(5000, 0, 0), false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Messages.Reset();
		FSettings Settings;
		Settings.MaxSteps = Case.MaxSteps;
		Settings.KillDistance = Case.KillDistance;
		const TArray<FPoint> Out = Run(Volume, Settings, {{Case.Start, Tilted}});
		ASSERT_EQ(Out.Num(), 1) << TCHAR_TO_UTF8(*AllMessages());
		ExpectVector(Out[0].Position, Case.Position, "position");
		const FVector Z = Out[0].Rotation.RotateVector(FVector(0, 0, 1));
		if (Case.bAligned)
		{
			// The sphere is centred on the origin, so the normal at a point is the point's own
			// direction. The turn about that normal is left open here.
			ExpectVector(Z, Case.Position.GetSafeNormal(), "Z along the normal");
		}
		else
		{
			EXPECT_TRUE(Out[0].Rotation.Equals(Tilted, 1e-6)) << TCHAR_TO_UTF8(*Out[0].Rotation.ToString());
		}
	}
}

TEST_F(VoxelPCGRaymarchTest, SnapsToTheHeightLayerKeepingXYAndSharingTheRest)
{
	FSettings Settings;
	// The height is 20 everywhere, so a wider gradient step still yields a vertical normal.
	Settings.GradientStep = 10.f;
	// One point starts above the surface and one below, and both must land on it. The first is 280
	// away, so the KillDistance of 10 plays no part in a snap. The same set serves both passes,
	// which the address checks below need.
	FVoxelPCGTestNode_Points::Sets = {MakeSet({{FVector(5, 7, 300)}, {FVector(-40, 2, -9)}})};
	for (const bool bUpdateRotation : {false, true})
	{
		SCOPED_TRACE(bUpdateRotation ? "with rotation" : "without rotation");
		Settings.bUpdateRotation = bUpdateRotation;
		Build(Height, Settings);
		const TSharedPtr<const FVoxelPointSet> Out = Evaluate();
		ASSERT_TRUE(Out) << TCHAR_TO_UTF8(*AllMessages());
		const TArray<FPoint> Points = ReadPoints(*Out);
		ASSERT_EQ(Points.Num(), 2);
		ExpectVector(Points[0].Position, FVector(5, 7, 20), "first");
		ExpectVector(Points[1].Position, FVector(-40, 2, 20), "second");
		for (const FPoint& Point : Points)
		{
			// A flat field: normal Z, X axis unchanged, so the identity stays.
			EXPECT_TRUE(Point.Rotation.Equals(FQuat::Identity, 1e-6)) << TCHAR_TO_UTF8(*Point.Rotation.ToString());
		}
		const FVoxelPointSet& In = *FVoxelPCGTestNode_Points::Sets[0];
		// Compares addresses, not values: the output has to hold the very buffer of the input.
		EXPECT_EQ(&Out->Attributes.FindChecked(DizedNames::Point_Density).Get(), &In.Attributes.FindChecked(DizedNames::Point_Density).Get());
		// Rotation is shared only when it is not updated. With the update on, a new buffer is
		// expected even though its values are the same identity.
		EXPECT_EQ(&Out->Attributes.FindChecked(DizedNames::Point_Rotation).Get() == &In.Attributes.FindChecked(DizedNames::Point_Rotation).Get(), !bUpdateRotation);
	}
	EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());
}

TEST_F(VoxelPCGRaymarchTest, FaultsGiveAnEmptySetAndTheirMessage)
{
	struct FCase
	{
		const char* Name;
		bool bLayerQuery;
		bool bPosition;
		bool bRotation;
		// The end of the expected message; whatever the message puts before it is not compared.
		const TCHAR* Message;
	};
	const FCase Cases[] = {
		{"no layer query", false, true, true, TEXT(": Cannot call here")},
		{"no Position", true, false, true, TEXT(": Missing attribute Position")},
		{"no Rotation, even without turning", true, true, false, TEXT(": Missing attribute Rotation")},
	};
	// Both modes have to refuse the same faults with the same words.
	for (UVoxelLayer* Layer : TArray<UVoxelLayer*>{Height, Volume})
	{
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			Messages.Reset();
			FSettings Settings;
			// Turning is off for all cases, which shows that Rotation is required even when it
			// would not be changed.
			Settings.bUpdateRotation = false;
			FVoxelPCGTestNode_Points::Sets = {MakeSet({{FVector(150, 0, 0)}}, Case.bRotation, Case.bPosition)};
			Build(Layer, Settings);
			const TSharedPtr<const FVoxelPointSet> Out = Evaluate(Case.bLayerQuery);
			// A fault yields a valid set with no points, not a null one.
			ASSERT_TRUE(Out);
			EXPECT_EQ(Out->Num, 0);
			// Exactly one message: a fault must not set off a second report further on.
			ASSERT_EQ(Messages.Num(), 1) << TCHAR_TO_UTF8(*AllMessages());
			EXPECT_TRUE(Messages[0].EndsWith(Case.Message)) << TCHAR_TO_UTF8(*Messages[0]);
		}
	}

	// No points: nothing to say, nothing sampled, not even the missing query.
	Messages.Reset();
	FVoxelPCGTestNode_Points::Sets = {MakeSet({})};
	Build(Volume, FSettings());
	const TSharedPtr<const FVoxelPointSet> Out = Evaluate(false);
	ASSERT_TRUE(Out);
	EXPECT_EQ(Out->Num, 0);
	EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());
}

// The march's own inputs are left alone on a height layer, and evaluated on a volume layer.
TEST_F(VoxelPCGRaymarchTest, HeightLayerEvaluatesNoMarchInput)
{
	FSettings Settings;
	Settings.KillDistance = 10.f;
	for (UVoxelLayer* Layer : TArray<UVoxelLayer*>{Height, Volume})
	{
		const bool bVolume = Layer == Volume;
		SCOPED_TRACE(bVolume ? "volume" : "height");
		// The counter is static and shared by every node of this type, so it starts again from
		// zero for each layer.
		FVoxelPCGTestNode_CountedConstants::NumComputes() = 0;
		FVoxelPCGTestNode_Points::Sets = {MakeSet({{FVector(150, 0, 0)}})};
		// The last argument links the march inputs to the counting node; with plain pin defaults
		// there would be nothing to count.
		Build(Layer, Settings, true);
		const TSharedPtr<const FVoxelPointSet> Out = Evaluate();
		ASSERT_TRUE(Out);
		EXPECT_EQ(Out->Num, 1);
		// Only zero or not zero matters, as the number of computes depends on how the inputs are
		// pulled.
		EXPECT_EQ(FVoxelPCGTestNode_CountedConstants::NumComputes().load() > 0, bVolume);
	}
	EXPECT_EQ(Messages.Num(), 0) << TCHAR_TO_UTF8(*AllMessages());
}
