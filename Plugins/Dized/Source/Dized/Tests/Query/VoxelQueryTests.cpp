// The query context: the recursion guard, the samplers' edge cases, output slots of sparse
// queries, and the stamp list a tree search gives.

#include "Query/QueryTestFixture.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadata.h"
#include "Stamps/VoxelStampGroups.h"

namespace
{
	using VoxelQueryTest = FQueryTest;

	// Collects the text of each message raised while an instance is alive. The consumer's lambda
	// holds this, so an instance must stay where it was built. Messages is declared before
	// Consumer, so it is built first and destroyed last, and a message can never reach a dead
	// array.
	struct FCapturedMessages
	{
		TArray<FString> Messages;
		FVoxelScopedMessageConsumer Consumer{[this](const TSharedRef<FVoxelMessage>& Message)
		{
			Messages.Add(Message->ToString());
		}};
	};

	TEST_F(VoxelQueryTest, CheckCanQueryRefusesALayerBeingEvaluated)
	{
		// A second stack over the same two layers, so SameLayerOtherStack differs from Layer in
		// its stack alone.
		UVoxelLayerStack* Other = NewStack({Height}, {Volume});
		const FVoxelQuery Query = MakeQuery();
		const FVoxelWeakStackLayer Layer = Key(Height);
		const FVoxelWeakStackLayer SameLayerOtherStack(FVoxelStackLayer(Other, Height));
		// The kind takes no part in the comparison.
		FVoxelWeakStackLayer SameLayerAsVolume = Layer;
		SameLayerAsVolume.Type = EVoxelLayerType::Volume;

		FCapturedMessages Captured;
		EXPECT_TRUE(Query.CheckCanQuery(Layer));

		// WithQueriedLayer returns a new query and leaves Query as it was, which is why Query
		// still accepts Layer afterwards. The guard compares stack and layer together: the same
		// layer through another stack is allowed, while a changed Type does not get past it.
		const FVoxelQuery Inner = Query.WithQueriedLayer(Key(Volume)).WithQueriedLayer(Layer);
		EXPECT_FALSE(Inner.CheckCanQuery(SameLayerAsVolume));
		EXPECT_TRUE(Inner.CheckCanQuery(SameLayerOtherStack));
		EXPECT_TRUE(Query.CheckCanQuery(Layer));

		// Just the one refusal reports; the three accepted checks stay silent.
		ASSERT_EQ(Captured.Messages.Num(), 1);
		const FString Name = Stack->GetName() + TEXT(".") + Height->GetName();
		const FString VolumeName = Stack->GetName() + TEXT(".") + Volume->GetName();
		// The queried layers are listed in the order they were entered, so the volume layer comes
		// before the height layer. Each name is the stack's name, a dot and the layer's name.
		const FString Expected = FString::Printf(TEXT("Cannot query %s: already queried in the stack. Queried layers: %s, %s"), *Name, *VolumeName, *Name);
		EXPECT_TRUE(Captured.Messages[0] == Expected) << TCHAR_TO_UTF8(*Captured.Messages[0]);
	}

	TEST_F(VoxelQueryTest, BulkSizesThatAreEmptyOrTooLargeGiveEmptyBuffers)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		// A zero axis is an ordinary empty request and stays silent, while a negative axis is
		// reported. The sizes need a check per axis and a wide product: (-2, -2, 1) multiplies to
		// a harmless looking 4, 65536 * 65536 is 2^32 and wraps to 0 in 32 bits, and 2048 * 1024 *
		// 1024 is 2^31, one more than int32 holds.
		const struct
		{
			FIntVector Size;
			int32 Num;
			bool bReported;
		} Cases[] = {
			{FIntVector(0, 4, 4), 0, false},
			{FIntVector(4, 4, 0), 0, false},
			{FIntVector(-1, 4, 4), 0, true},
			{FIntVector(-2, -2, 1), 0, true},
			{FIntVector(65536, 65536, 1), 0, true},
			{FIntVector(2048, 1024, 1024), 0, true},
			{FIntVector(2, 3, 4), 24, false},
		};
		for (const auto& Case : Cases)
		{
			// A new consumer for each case, so a message from one size cannot count for the next.
			FCapturedMessages Captured;
			const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerBulk(Key(Volume), FVector::ZeroVector, Case.Size, 10.f);
			EXPECT_EQ(Distances.Num(), Case.Num) << TCHAR_TO_UTF8(*Case.Size.ToString());
			EXPECT_EQ(Captured.Messages.Num() > 0, Case.bReported) << TCHAR_TO_UTF8(*Case.Size.ToString());
		}
	}

	TEST_F(VoxelQueryTest, ALayerMissingFromTheSnapshotLeavesEveryValueVoid)
	{
		// Created but added to no list of the stack, so the snapshot has no layer for its key.
		UVoxelHeightLayer* Unlisted = New<UVoxelHeightLayer>();
		Register(FTestPlaneStampRuntime::Make(Height));
		const FVoxelQuery Query = MakeQuery();
		// At x = 40 the registered plane has height 110, so a void here comes from the missing
		// layer and not from the position.
		const FVoxelFloatBuffer Heights = Query.SampleHeightLayer(Key(Unlisted), Positions2D({{40, 0}}));
		ASSERT_EQ(Heights.Num(), 1);
		EXPECT_TRUE(QueryTest::IsVoid(Heights[0]));
		// The buffer keeps its full size, 2 * 2 * 2 = 8, and its last value is checked: callers
		// may index the result even when the layer is missing.
		const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerBulk(Key(Unlisted), FVector::ZeroVector, FIntVector(2), 10.f);
		ASSERT_EQ(Distances.Num(), 8);
		EXPECT_TRUE(QueryTest::IsVoid(Distances[7]));
	}

	TEST_F(VoxelQueryTest, AStackLayerIsValidWhenItNamesALayerOfItsStack)
	{
		EXPECT_TRUE(FVoxelStackLayer(Stack, Height).IsValid());
		// HasValidLayer passes with a null layer and fails below with a null stack and a real
		// layer. It therefore says nothing about the layer pointer; IsValid is the check that the
		// stack lists the layer.
		EXPECT_TRUE(FVoxelStackLayer(Stack, nullptr).HasValidLayer());
		EXPECT_FALSE(FVoxelStackLayer(Stack, New<UVoxelHeightLayer>()).IsValid());
		EXPECT_FALSE(FVoxelStackLayer(nullptr, Height).HasValidLayer());
	}

	TEST_F(VoxelQueryTest, TheUnderlyingHeightLayerOfAVolumeLayerIsTheStacksTopHeightLayer)
	{
		UVoxelVolumeLayer* Upper = New<UVoxelVolumeLayer>();
		// Added before MakeQuery, since the query sees the layers of the snapshot. Upper lies
		// above Volume, so the lookup has to pass over another volume layer to reach Height.
		Stack->VolumeLayers.Add(Upper);
		const FVoxelQuery Query = MakeQuery();
		const TOptional<FVoxelWeakStackLayer> Underlying = Query.GetUnderlyingHeightLayer(Key(Upper));
		ASSERT_TRUE(Underlying.IsSet());
		EXPECT_EQ(*Underlying, Key(Height));
		// A height layer is its own underlying layer.
		EXPECT_EQ(*Query.GetUnderlyingHeightLayer(Key(Height)), Key(Height));
		// A volume layer the snapshot does not hold.
		EXPECT_FALSE(Query.GetUnderlyingHeightLayer(FVoxelWeakStackLayer(EVoxelLayerType::Volume, Stack, New<UVoxelVolumeLayer>())).IsSet());
	}

	TEST_F(VoxelQueryTest, SparseOutputIndicesRouteHeightsSurfaceTypesAndMetadata)
	{
		Register(FTestPlaneStampRuntime::Make(Height));
		// The sphere writes its own surface type (2) and metadata (9) where it applies.
		Register(FTestSphereStampRuntime::Make(Volume, FVector(500, 0, 225), 50));
		UVoxelFloatMetadata* Metadata = New<UVoxelFloatMetadata>();
		const FVoxelQuery Query = MakeQuery();

		// Height query with explicit slots: position 0 -> slot 2, position 1 -> slot 0.
		{
			TArray<float> Heights;
			// Void marks slots that nothing wrote. Zero would not do, as the height expected in
			// slot 0 is itself 0.
			Heights.Init(QueryTest::Void(), 3);
			TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
			SurfaceTypes.SetNum(3);
			const FVoxelMetadataRef Ref(Metadata);
			const TSharedRef<FVoxelBuffer> MetadataBuffer = Ref.MakeDefaultBuffer(3);
			FVoxelMetadataOutputs Outputs;
			// Outputs takes a raw pointer, so MetadataBuffer has to stay alive until the query has
			// run and its values are read.
			Outputs.Add(Ref, &*MetadataBuffer);

			FVoxelHeightSparseQuery Sparse = FVoxelHeightSparseQuery::Create(Query, Heights, SurfaceTypes, &Outputs, Positions2D({{40, 0}, {-400, 0}}), true, {Ref});
			FVoxelInt32Buffer Indices;
			Indices.Allocate(2);
			Indices.Edit(0) = 2;
			Indices.Edit(1) = 0;
			// One entry per position, each naming a slot in the outputs. The outputs are sized by
			// slot (3), not by position (2), and slot 1 is named by no entry.
			Sparse.Indices = Indices;
			Layers->FindHeightLayer(Key(Height), FVoxelDependencyCollector::Null)->QuerySparse(Sparse);

			// The plane's height is 100 + 0.25 x: 110 at x = 40 and 0 at x = -400. Slot 1 keeps
			// its void height, empty surface type and default metadata.
			EXPECT_FLOAT_EQ(Heights[2], 110.f);
			EXPECT_FLOAT_EQ(Heights[0], 0.f);
			EXPECT_TRUE(QueryTest::IsVoid(Heights[1]));
			EXPECT_EQ(SurfaceTypes[2].Num(), 1);
			EXPECT_EQ(SurfaceTypes[0].Num(), 1);
			EXPECT_EQ(SurfaceTypes[1].Num(), 0);
			const FVoxelFloatBuffer& Values = static_cast<const FVoxelFloatBuffer&>(*MetadataBuffer);
			EXPECT_FLOAT_EQ(Values[2], 7.f);
			EXPECT_FLOAT_EQ(Values[0], 7.f);
			EXPECT_FLOAT_EQ(Values[1], 0.f);
		}

		// Through the volume layer: the sphere's part is clipped out and gathered, so its slots
		// come from Indices; the other positions only see the plane.
		{
			const FVoxelMetadataRef Ref(Metadata);
			const TSharedRef<FVoxelBuffer> MetadataBuffer = Ref.MakeDefaultBuffer(3);
			FVoxelMetadataOutputs Outputs;
			Outputs.Add(Ref, &*MetadataBuffer);
			TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
			SurfaceTypes.SetNum(3);
			// The plane gives z minus its height: 100 - 90 = 10 and 120 - 110 = 10. The second
			// point lies on the plane at distance 0 and at the sphere's centre, so the sphere's
			// -50 wins.
			const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerWithAttributes(Key(Volume), Positions3D({{-40, 0, 100}, {500, 0, 225}, {40, 0, 120}}), SurfaceTypes, &Outputs);
			EXPECT_FLOAT_EQ(Distances[0], 10.f);
			EXPECT_FLOAT_EQ(Distances[1], -50.f);
			EXPECT_FLOAT_EQ(Distances[2], 10.f);
			const FVoxelFloatBuffer& Values = static_cast<const FVoxelFloatBuffer&>(*MetadataBuffer);
			// The sphere's point sits between two plane points, so attributes written by gathered
			// position instead of by slot would land in slot 0 and show up here.
			EXPECT_EQ(SurfaceTypes[0].GetTopType()->GetRawValue(), 2);
			EXPECT_EQ(SurfaceTypes[1].GetTopType()->GetRawValue(), 4);
			EXPECT_EQ(SurfaceTypes[2].GetTopType()->GetRawValue(), 2);
			EXPECT_FLOAT_EQ(Values[0], 7.f);
			EXPECT_FLOAT_EQ(Values[1], 9.f);
			EXPECT_FLOAT_EQ(Values[2], 7.f);
		}
	}

	TEST_F(VoxelQueryTest, GetStampsGroupsPiecesAndStopsWhereTheFiltersSay)
	{
		const FVoxelBox Box(FVector(0), FVector(100));
		const TSharedRef<FTestCountingStampRuntime> A = Register(FTestCountingStampRuntime::Make(Volume, {Box}));
		const TSharedRef<FTestCountingStampRuntime> B = Register(FTestCountingStampRuntime::Make(Volume, {Box, FVoxelBox(FVector(50), FVector(150))}));
		const TSharedRef<FTestCountingStampRuntime> C = Register(FTestCountingStampRuntime::Make(Volume, {Box}));
		// The application order ties are broken by position and hash: read it from the tree.
		FVoxelQuery Query = MakeQuery();
		const TSharedPtr<const FVoxelStampTree> Tree = Layers->FindVolumeLayer(Key(Volume), FVoxelDependencyCollector::Null)->GetStampTree(0);
		ASSERT_TRUE(Tree);

		TVoxelStampGroups<FVoxelStampTree::FVolumeEntry> Groups;
		// The box covers every piece. All pieces of a stamp share one group, so four entries give
		// three groups, with B holding two.
		GetStamps(*Tree, Query, FVoxelBox(FVector(-1000), FVector(1000)), Groups);
		ASSERT_EQ(Groups.Num(), 3);
		TArray<const FVoxelStampRuntime*> Order;
		for (const auto& Group : Groups)
		{
			Order.Add(Group.StampRuntime);
			EXPECT_EQ(Group.Entries.Num(), Group.StampRuntime == &*B ? 2 : 1);
			for (int32 Index = 1; Index < Group.Entries.Num(); Index++)
			{
				// Strictly ascending, so a piece is never listed twice.
				EXPECT_LT(Group.Entries[Index - 1], Group.Entries[Index]);
			}
		}

		// Only the piece of B that reaches the box.
		GetStamps(*Tree, Query, FVoxelBox(FVector(120), FVector(140)), Groups);
		// Groups still held three groups from the call before, so GetStamps replaces the contents
		// instead of appending.
		ASSERT_EQ(Groups.Num(), 1);
		EXPECT_EQ(Groups[0].StampRuntime, &*B);
		EXPECT_EQ(Groups[0].Entries.Num(), 1);

		// The filter captures nothing and gets its state through Context. That is the address of
		// an element of Order, a pointer to a pointer, so Order must not be changed while a filter
		// refers to it.
		const auto IsSecond = [](const void* Context, const FVoxelStampRuntime& Runtime)
		{
			return &Runtime == *static_cast<const FVoxelStampRuntime* const*>(Context);
		};
		// Stopping before the second stamp leaves out that stamp and those after it.
		Query.StopBeforeStamp = {IsSecond, &Order[1]};
		GetStamps(*Tree, Query, FVoxelBox(FVector(-1000), FVector(1000)), Groups);
		ASSERT_EQ(Groups.Num(), 1);
		EXPECT_EQ(Groups[0].StampRuntime, Order[0]);

		// Cleared first, since a StopBeforeStamp left in place would still end the list at one
		// group. StopAfterStamp keeps the named stamp with all its pieces and drops the third.
		Query.StopBeforeStamp = {};
		Query.StopAfterStamp = {IsSecond, &Order[1]};
		GetStamps(*Tree, Query, FVoxelBox(FVector(-1000), FVector(1000)), Groups);
		ASSERT_EQ(Groups.Num(), 2);
		EXPECT_EQ(Groups[1].StampRuntime, Order[1]);
		EXPECT_EQ(Groups[1].Entries.Num(), Order[1] == &*B ? 2 : 1);
	}
}
