/*
 * Tests the shared table of surface types: which refreshes signal its dependencies, when the
 * compiled record of a smart type is reused or replaced, and whether worker threads can read while
 * tables are swapped. The fixture puts a table manager of its own into the global pointer, on top
 * of the registry swap its base does. A test makes an asset, registers it by constructing an
 * FVoxelSurfaceType from it, holds the current table or record, changes something, and compares
 * what it held with what the table gives now. Watch counts from its call on, so it has to come
 * before the change.
 */
#include "Surface/VoxelSurfaceTypeTable.h"

#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Surface/VoxelOutputNode_OutputSurface.h"
#include "Surface/VoxelSmartSurfaceType.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "UObject/Package.h"
#include "VoxelSurfaceTypeTestTypes.h"
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Each test gets a registry and a table manager of its own, as a new run of the process has.
class VoxelSurfaceTypeTableTest : public FVoxelSurfaceTypeRegistryTest
{
protected:
	// The manager that was global before the test; put back by TearDown, not owned here.
	FVoxelSurfaceTypeTableManager* SavedManager = nullptr;
	TUniquePtr<FVoxelSurfaceTypeTableManager> Manager;
	// Keeps the trackers made by Watch alive until the test ends.
	TArray<TSharedRef<FVoxelDependencyTracker>> Trackers;

	void SetUp() override
	{
		// The base goes first, so the test's registry is already in place when the manager is
		// made.
		FVoxelSurfaceTypeRegistryTest::SetUp();
		SavedManager = GVoxelSurfaceTypeTableManager;
		Manager = MakeUnique<FVoxelSurfaceTypeTableManager>();
		GVoxelSurfaceTypeTableManager = Manager.Get();
	}
	void TearDown() override
	{
		Trackers.Reset();
		// The global pointer is moved back before the manager is destroyed, so it does not point
		// at a dead object in between. The registry goes last, the reverse of SetUp.
		GVoxelSurfaceTypeTableManager = SavedManager;
		Manager.Reset();
		FVoxelSurfaceTypeRegistryTest::TearDown();
	}

	// Counts the invalidations of Dependency from now on.
	TSharedRef<std::atomic<int32>> Watch(const FVoxelDependency& Dependency)
	{
		// Shared, because the callback holds the counter by value and may outlive the caller's
		// reference to it.
		const TSharedRef<std::atomic<int32>> Count = MakeShared<std::atomic<int32>>(0);
		FVoxelDependencyCollector Collector(TEXT("Watch"));
		Collector.AddDependency(Dependency);
		Trackers.Add(Collector.Finalize(nullptr, [Count](const FVoxelInvalidationToken&) { ++*Count; }));
		return Count;
	}

	// Builds the smallest graph these tests compile: a single output node, written straight into
	// the serialized graph of the main terminal graph.
	static UVoxelSmartSurfaceTypeGraph* MakeSmartGraph()
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelOutputNode_OutputSurface>("Output");
		UVoxelSmartSurfaceTypeGraph* Graph = NewObject<UVoxelSmartSurfaceTypeGraph>(GetTransientPackage());
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		return Graph;
	}

	// Looks the type up in the table current at the call. A type that is not listed and one listed
	// with a null record both give null; a test that must tell them apart searches the map itself.
	static TSharedPtr<const FVoxelSmartSurfaceTypeData> FindData(const FVoxelSurfaceType Type)
	{
		const TSharedPtr<const FVoxelSmartSurfaceTypeData>* Data = FVoxelSurfaceTypeTable::Get()->SmartSurfaceTypeToData.Find(Type);
		return Data ? *Data : nullptr;
	}
};

TEST_F(VoxelSurfaceTypeTableTest, InvisibleSurfacesAreSignalledOnlyWhenTheListChanges)
{
	// New only creates the object. Constructing the FVoxelSurfaceType on the next line registers
	// it, as plain index 1 with raw value 2.
	UVoxelSurfaceTypeAsset* Grass = New(TEXT("Grass"));
	const FVoxelSurfaceType GrassType(Grass);
	const TSharedRef<const FVoxelSurfaceTypeTable> First = FVoxelSurfaceTypeTable::Get();
	ASSERT_TRUE(First->InvisibleSurfacesDependency);
	EXPECT_EQ(First->InvisibleSurfacesDependency->GetName(), TEXT("InvisibleSurfaces"));
	EXPECT_TRUE(First->InvisibleSurfaceTypes.IsEmpty());

	// One change and what it must cause. The steps run in order, each on the state the one before
	// left.
	struct FStep
	{
		const TCHAR* What;
		TFunction<void()> Change;
		int32 ExpectedInvalidations;
		TArray<uint16> ExpectedInvisible;
	};
	// Registered by the third step, as the second plain type.
	UVoxelSurfaceTypeAsset* Rock = New(TEXT("Rock"));
	// Second plain index times two: 2 * 2 = 4.
	const uint16 RockRaw = 4;
	// With Grass as 2 and Rock as 4, the invisible list goes [2], [2], [2], [2, 4], [4], and the
	// signal fires 1, 0, 0, 1, 1 times. Registering Rock installs a table too, but leaves the list
	// as it was.
	const FStep Steps[] =
	{
		{TEXT("Grass made invisible"), [&] { Grass->bInvisible = true; FVoxelSurfaceTypeTable::Refresh(); }, 1, {GrassType.GetRawValue()}},
		{TEXT("refreshed again unchanged"), [&] { FVoxelSurfaceTypeTable::Refresh(); }, 0, {GrassType.GetRawValue()}},
		{TEXT("a new visible type registered"), [&] { EXPECT_EQ(FVoxelSurfaceType(Rock).GetRawValue(), RockRaw); }, 0, {GrassType.GetRawValue()}},
		{TEXT("Rock made invisible too"), [&] { Rock->bInvisible = true; FVoxelSurfaceTypeTable::Refresh(); }, 1, {GrassType.GetRawValue(), RockRaw}},
		{TEXT("Grass visible again"), [&] { Grass->bInvisible = false; FVoxelSurfaceTypeTable::Refresh(); }, 1, {RockRaw}},
	};
	for (const FStep& Step : Steps)
	{
		// Holding the old table keeps its memory in use, so a new table cannot get the same
		// address and the pointer comparison below means something.
		const TSharedRef<const FVoxelSurfaceTypeTable> Before = FVoxelSurfaceTypeTable::Get();
		// A new counter for each step starts at 0; the watches of earlier steps count into their
		// own.
		const TSharedRef<std::atomic<int32>> Count = Watch(*Before->InvisibleSurfacesDependency);
		Step.Change();
		const TSharedRef<const FVoxelSurfaceTypeTable> After = FVoxelSurfaceTypeTable::Get();
		EXPECT_NE(&*Before, &*After) << TCHAR_TO_UTF8(Step.What) << ": a refresh installs a new table";
		EXPECT_EQ(Count->load(), Step.ExpectedInvalidations) << TCHAR_TO_UTF8(Step.What);
		EXPECT_EQ(After->InvisibleSurfacesDependency, First->InvisibleSurfacesDependency) << TCHAR_TO_UTF8(Step.What) << ": one dependency for every table";
		TArray<uint16> Invisible;
		for (const FVoxelSurfaceType Type : After->InvisibleSurfaceTypes)
		{
			Invisible.Add(Type.GetRawValue());
		}
		EXPECT_EQ(Invisible, Step.ExpectedInvisible) << TCHAR_TO_UTF8(Step.What);
	}
	EXPECT_TRUE(First->InvisibleSurfaceTypes.IsEmpty()) << "a table handed out never changes";
}

TEST_F(VoxelSurfaceTypeTableTest, AChangedSmartGraphGetsANewRecordKeepingTheInvalidatedDependency)
{
	UVoxelSmartSurfaceType* Smart = New<UVoxelSmartSurfaceType>(TEXT("Smart"));
	// The graph is set before the type is registered, because registering refreshes the table and
	// so compiles the record.
	Smart->Graph = MakeSmartGraph();
	const FVoxelSurfaceType SmartType(Smart);
	ASSERT_TRUE(SmartType.IsSmart());

	const TSharedPtr<const FVoxelSmartSurfaceTypeData> Old = FindData(SmartType);
	ASSERT_TRUE(Old);
	EXPECT_EQ(Old->Name, Smart->GetFName());
	EXPECT_EQ(Old->Dependency->GetName(), Smart->GetPathName());
	EXPECT_TRUE(Old->Evaluator.IsValid());
	EXPECT_FALSE(Old->Tracker->IsInvalidated());

	FVoxelSurfaceTypeTable::Refresh();
	EXPECT_EQ(FindData(SmartType), Old) << "nothing changed: the cached record is reused";

	// Watched only after the plain refresh above, so the count covers the graph change alone.
	const TSharedRef<std::atomic<int32>> Count = Watch(*Old->Dependency);
	UVoxelSmartSurfaceTypeGraph* NewGraph = MakeSmartGraph();
	Smart->Graph = NewGraph;
	// No Refresh is called here. The invalidation itself has to bring in the new table before it
	// returns, since the table is read right after.
	Smart->GetDependency()->Invalidate();

	const TSharedPtr<const FVoxelSmartSurfaceTypeData> New = FindData(SmartType);
	ASSERT_TRUE(New);
	EXPECT_NE(New, Old) << "the invalidation refreshed the table with a recompiled record";
	// The dependency outlives the record: whoever depended on the old result is told through the
	// same object that the new record carries.
	EXPECT_EQ(New->Dependency, Old->Dependency);
	EXPECT_EQ(Count->load(), 1) << "what the old graph computed is invalidated once";
	EXPECT_TRUE(Old->Tracker->IsInvalidated());
	EXPECT_FALSE(New->Tracker->IsInvalidated());
	// An assertion, because the next line reads through the evaluator's environment.
	ASSERT_TRUE(New->Evaluator.IsValid());
	EXPECT_EQ(New->Evaluator.Environment->CompiledGraph->Graph.Resolve(), NewGraph);
}

// Two ways to have nothing to compile: an asset of the right class whose graph is unset, and a
// class that only reports itself as smart.
TEST_F(VoxelSurfaceTypeTableTest, SmartTypesWithoutAUsableGraphMapToNull)
{
	UVoxelSmartSurfaceType* NoGraph = New<UVoxelSmartSurfaceType>(TEXT("NoGraph"));
	UVoxelTestSmartSurfaceType* OtherClass = New<UVoxelTestSmartSurfaceType>(TEXT("OtherClass"));
	const FVoxelSurfaceType NoGraphType(NoGraph);
	const FVoxelSurfaceType OtherType(OtherClass);

	const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
	for (const FVoxelSurfaceType Type : {NoGraphType, OtherType})
	{
		// Searched directly rather than with FindData, which would give null for a missing entry
		// as well.
		const TSharedPtr<const FVoxelSmartSurfaceTypeData>* Data = Table->SmartSurfaceTypeToData.Find(Type);
		ASSERT_TRUE(Data) << TCHAR_TO_UTF8(*Type.GetName()) << ": every live smart type is listed";
		EXPECT_FALSE(*Data) << TCHAR_TO_UTF8(*Type.GetName());
	}
	EXPECT_EQ(Table->SmartSurfaceTypeToData.Num(), 2);

	NoGraph->Graph = MakeSmartGraph();
	FVoxelSurfaceTypeTable::Refresh();
	EXPECT_TRUE(FindData(NoGraphType)) << "compiled once it has a graph";
}

// Workers take the current table while the game thread installs new ones: every copy they get
// is a whole table.
TEST_F(VoxelSurfaceTypeTableTest, WorkersReadTheCurrentTableWhileItIsReplaced)
{
	UVoxelSurfaceTypeAsset* Grass = New(TEXT("Grass"));
	(void)FVoxelSurfaceType(Grass);
	(void)FVoxelSurfaceTypeTable::Get();

	// Shared by all the threads, hence atomic. Workers only count bad reads; the verdict comes
	// after they are joined.
	std::atomic<bool> bStop{false};
	std::atomic<int32> NumBad{0};
	std::atomic<int64> NumReads{0};
	TArray<std::thread> Workers;
	for (int32 Index = 0; Index < 4; Index++)
	{
		Workers.Emplace([&]
		{
			while (!bStop.load())
			{
				// The reference held for this pass keeps the table alive even if a refresh
				// replaces it meanwhile.
				const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
				// Grass is the one type registered, so the list holds either nothing or one entry.
				if (!Table->InvisibleSurfacesDependency || Table->InvisibleSurfaceTypes.Num() > 1)
				{
					++NumBad;
				}
				++NumReads;
			}
		});
	}
	// Keep replacing the table until the workers have read it a while: on a loaded machine they
	// may not start before 300 refreshes are done.
	for (int32 Index = 0; Index < 300 || NumReads.load() < 1000; Index++)
	{
		// Flipped each time, so consecutive tables differ in their invisible list and the refresh
		// has a change to signal.
		Grass->bInvisible = !Grass->bInvisible;
		FVoxelSurfaceTypeTable::Refresh();
	}
	// Must come before the joins, as the workers loop until they see it.
	bStop = true;
	for (std::thread& Worker : Workers)
	{
		Worker.join();
	}
	EXPECT_EQ(NumBad.load(), 0);
	EXPECT_GT(NumReads.load(), 0);
}

// The refresh-all event recompiles every smart surface type and installs a new table.
TEST_F(VoxelSurfaceTypeTableTest, RefreshAllRecompilesSmartSurfaceTypes)
{
	UVoxelSmartSurfaceType* Smart = New<UVoxelSmartSurfaceType>(TEXT("Smart"));
	Smart->Graph = MakeSmartGraph();
	const FVoxelSurfaceType SmartType(Smart);
	const TSharedRef<const FVoxelSurfaceTypeTable> Before = FVoxelSurfaceTypeTable::Get();
	const TSharedPtr<const FVoxelSmartSurfaceTypeData> Old = FindData(SmartType);
	ASSERT_TRUE(Old);
	const TSharedRef<std::atomic<int32>> Count = Watch(*Old->Dependency);

	// The asset is unchanged, so a plain Refresh would reuse the cached record; this event has to
	// replace it all the same.
	FVoxelUtilities::BroadcastRefreshAll();

	EXPECT_NE(&*FVoxelSurfaceTypeTable::Get(), &*Before);
	const TSharedPtr<const FVoxelSmartSurfaceTypeData> New = FindData(SmartType);
	ASSERT_TRUE(New);
	EXPECT_NE(New, Old);
	EXPECT_EQ(New->Dependency, Old->Dependency);
	// The recompile signals those who used the old record, once, even though the graph is the
	// same.
	EXPECT_EQ(Count->load(), 1);
}
