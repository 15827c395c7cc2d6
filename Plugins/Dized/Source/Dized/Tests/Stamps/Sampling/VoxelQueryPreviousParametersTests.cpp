// The previous-value slots a sparse stamp application installs in a graph query.

#include "Stamps/Sampling/VoxelQueryPreviousParameters.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"

#include <gtest/gtest.h>

namespace
{
	// Context is built from the two members above it, so they must stay declared first. Members
	// are destroyed in reverse order, which also lets the context go before what it was built
	// from.
	struct FQueryPreviousParametersTest : testing::Test
	{
		FVoxelCompiledTerminalGraph CompiledTerminalGraph;
		TSharedRef<FVoxelGraphEnvironment> Environment = MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), FTransform::Identity, false);
		TUniquePtr<FVoxelGraphContext> Context = MakeUnique<FVoxelGraphContext>(*Environment, CompiledTerminalGraph, FVoxelDependencyCollector::Null);
	};
}

TEST_F(FQueryPreviousParametersTest, InstalledSlotsAreEmptyFoundByTypeAndReplacedByTheNextInstall)
{
	FVoxelGraphQuery& Query = Context->MakeQuery();
	// Starts from an empty parameter table, so the lookups below depend on the installs alone.
	Query.UniformParameters.Reset();

	FVoxelGraphParameters::FHeightQueryPrevious& Height = InstallHeightQueryPrevious(Query);
	EXPECT_FALSE(Height.bQueryHeight);
	EXPECT_FALSE(Height.bIsComputed);
	EXPECT_EQ(Height.Heights.Num(), 0);
	EXPECT_EQ(Height.Positions.Num(), 0);
	EXPECT_TRUE(Height.Metadatas.IsEmpty());
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FHeightQueryPrevious>(), &Height);
	// The table grew with nulls up to the slot's index: other types find nothing.
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FLOD>(), nullptr);

	FVoxelGraphParameters::FVolumeQueryPrevious& Volume = InstallVolumeQueryPrevious(Query);
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FVolumeQueryPrevious>(), &Volume);
	// Growing the table for the second slot must not lose or move the first.
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FHeightQueryPrevious>(), &Height);

	// Marks the old slot, so a reused one would show up as already computed in the next install.
	Height.bIsComputed = true;
	FVoxelGraphParameters::FHeightQueryPrevious& Again = InstallHeightQueryPrevious(Query);
	// The old object still exists when the new one is made, so a different address means that the
	// slot was replaced, not reset.
	EXPECT_NE(&Again, &Height);
	EXPECT_FALSE(Again.bIsComputed);
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FHeightQueryPrevious>(), &Again);

	// Another query of the context keeps its own table.
	FVoxelGraphQuery& Other = Context->MakeQuery();
	EXPECT_NE(Other.FindParameter<FVoxelGraphParameters::FHeightQueryPrevious>(), &Again);
}

TEST_F(FQueryPreviousParametersTest, TheContextFreesWhatTheSlotsHold)
{
	FVoxelGraphQuery& Query = Context->MakeQuery();
	// Watches the buffer without keeping it alive.
	TWeakPtr<FVoxelBuffer> Metadata;
	{
		// The local reference ends with this block, which leaves the installed slot as the
		// buffer's owner.
		const TSharedRef<FVoxelFloatBuffer> Buffer = MakeShared<FVoxelFloatBuffer>();
		Buffer->Allocate(4);
		Metadata = Buffer;
		InstallVolumeQueryPrevious(Query).Metadatas.Add(3, Buffer);
		InstallHeightQueryPrevious(Query).Heights.Allocate(1000);
	}
	EXPECT_TRUE(Metadata.IsValid());
	// Destroying the context must run the destructors of the slots' contents. Merely dropping
	// their memory would leave the buffer's reference count above 0.
	Context.Reset();
	EXPECT_FALSE(Metadata.IsValid());
}
