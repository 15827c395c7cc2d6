// Stamp references: copies of a reference share its holder; MakeCopy, instanced references and
// copies made while an object is built make a stamp of their own, of the same structure; casts;
// registration with the world's manager and what a holder does when its last reference goes.

#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampTestStamps.h"
#include "Tasks/VoxelTaskContext.h"

#include <gtest/gtest.h>
#include <thread>

// Copies a stamp whose type is more derived than the holder's pointer. HeightPaddingMultiplier is
// a field of the height stamp, so finding 2 in the copy shows that the derived values came along
// and not just the base part. Copying an empty reference gives an empty one.
TEST(VoxelStampRef, MakeCopyIsDeepAndKeepsTheStructure)
{
	FVoxelHeightStamp Stamp;
	Stamp.Priority = 3;
	Stamp.HeightPaddingMultiplier = 2.f;
	FVoxelStampRef Ref;
	// A default reference already has a holder, only without a stamp in it, so the test can fill
	// the holder directly.
	Ref.Holder->Stamp = MakeShared<FVoxelHeightStamp>(Stamp);

	const FVoxelStampRef Shared = Ref;
	EXPECT_TRUE(Shared == Ref);

	const FVoxelStampRef Copy = FVoxelStampRef::MakeCopy(Ref);
	EXPECT_FALSE(Copy == Ref);
	ASSERT_TRUE(Copy.Holder->Stamp.IsValid());
	EXPECT_EQ(Copy.Holder->Stamp->GetStruct(), FVoxelHeightStamp::StaticStruct());
	Copy.Holder->Stamp->Priority = 5;
	EXPECT_EQ(Ref.Holder->Stamp->Priority, 3);
	EXPECT_EQ(static_cast<const FVoxelHeightStamp&>(*Copy.Holder->Stamp).HeightPaddingMultiplier, 2.f);

	EXPECT_FALSE(FVoxelStampRef::MakeCopy(FVoxelStampRef()).Holder->Stamp.IsValid());
}

// Null except while a test builds an object that should copy from it. The engine also runs the
// constructor for the class default object, so null has to be a valid state.
FVoxelStampRef* GVoxelStampTestSource = nullptr;

UVoxelStampTestRefObject::UVoxelStampTestRefObject()
{
	if (GVoxelStampTestSource)
	{
		// The assignment has to run in the constructor body, since the behaviour under test
		// depends on the object still being under construction.
		CopiedInConstructor = *GVoxelStampTestSource;
	}
}

TEST(VoxelStampRef, PlainCopiesShareInstancedCopiesDoNot)
{
	FVoxelHeightStamp Stamp;
	Stamp.Priority = 1;

	FVoxelStampRef Plain(Stamp);
	const FVoxelStampRef PlainCopy = Plain;
	FVoxelStampRef PlainAssigned;
	PlainAssigned = Plain;
	// The edit comes after both copies were taken. A shared stamp shows 2 through each of them,
	// whereas a stamp copied by value would still show 1.
	Plain.GetStamp()->Priority = 2;
	EXPECT_EQ(PlainCopy.GetStamp()->Priority, 2);
	EXPECT_EQ(PlainAssigned.GetStamp()->Priority, 2);

	FVoxelInstancedStampRef Instanced(Stamp);
	const FVoxelInstancedStampRef InstancedCopy = Instanced;
	Instanced.GetStamp()->Priority = 2;
	EXPECT_EQ(InstancedCopy.GetStamp()->Priority, 1);
	EXPECT_EQ(InstancedCopy.GetStamp()->WeakHolder.Pin(), InstancedCopy.Holder) << "a copied stamp points to its own holder";
}

// Assigning between instanced references of one structure writes the values into the stamp that is
// already there, so pointers to it stay valid. A different structure replaces the holder, and an
// empty source leaves the destination empty.
TEST(VoxelStampRef, InstancedAssignmentKeepsTheStampOfTheSameStructure)
{
	FVoxelHeightStamp First;
	First.Priority = 1;
	FVoxelHeightStamp Second;
	Second.Priority = 2;
	FVoxelInstancedStampRef Destination(First);
	// This strong reference also keeps the first holder alive, so a later holder can't reuse its
	// address and upset the inequality check below.
	const TSharedRef<FVoxelStampRefInner> Holder = Destination.Holder;
	const FVoxelStamp* StampObject = Destination.GetStamp();

	const FVoxelInstancedStampRef Source(Second);
	Destination = Source;
	EXPECT_EQ(Destination.Holder, Holder);
	EXPECT_EQ(Destination.GetStamp(), StampObject);
	EXPECT_EQ(Destination.GetStamp()->Priority, 2);

	// Braces are needed here: with parentheses the line would declare a function instead of a
	// variable.
	const FVoxelInstancedStampRef Volume{FVoxelVolumeStamp()};
	Destination = Volume;
	EXPECT_NE(Destination.Holder, Holder) << "another structure gets a new holder";
	EXPECT_TRUE(Destination.GetStamp()->IsA<FVoxelVolumeStamp>());

	const FVoxelInstancedStampRef Empty;
	Destination = Empty;
	EXPECT_FALSE(Destination.IsValid());
}

TEST(VoxelStampRef, ACopyMadeWhileAnObjectIsBuiltHasItsOwnHolder)
{
	FVoxelVolumeStamp Stamp;
	Stamp.Priority = 6;
	FVoxelStampRef Source(Stamp);
	GVoxelStampTestSource = &Source;
	UVoxelStampTestRefObject* Object = NewObject<UVoxelStampTestRefObject>();
	// Cleared right after NewObject, because the pointer aims at a local variable and objects
	// built later would read it.
	GVoxelStampTestSource = nullptr;

	ASSERT_TRUE(Object->CopiedInConstructor.IsValid());
	EXPECT_NE(Object->CopiedInConstructor.Holder, Source.Holder);
	EXPECT_NE(Object->CopiedInConstructor.GetStamp(), Source.GetStamp());
	EXPECT_EQ(Object->CopiedInConstructor.GetStamp()->Priority, 6);

	const FVoxelStampRef Outside = Source;
	EXPECT_EQ(Outside.Holder, Source.Holder);
	Object->MarkAsGarbage();
}

// A successful cast shares the source's holder. A failed one returns an empty reference with
// another holder, so writing through it can't reach the source.
TEST(VoxelStampRef, Casts)
{
	const FVoxelStampRef Shape{FVoxelStampTestShapeStamp()};
	// Starts as the opposite of the first expected result, so the cast has to write it.
	EVoxelStampCastResult Result = EVoxelStampCastResult::CastFailed;

	const FVoxelVolumeStampRef Volume = FVoxelStampRef::CastTo<FVoxelVolumeStampRef>(Shape, Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastSucceeded);
	EXPECT_EQ(Volume.Holder, Shape.Holder);

	const FVoxelHeightStampRef Height = FVoxelStampRef::CastTo<FVoxelHeightStampRef>(Shape, Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
	EXPECT_FALSE(Height.IsValid());
	EXPECT_NE(Height.Holder, Shape.Holder);

	FVoxelStampRef::CastTo<FVoxelVolumeStampRef>(FVoxelStampRef(), Result);
	EXPECT_EQ(Result, EVoxelStampCastResult::CastFailed);
}

class FVoxelStampRefRegistrationTest : public FVoxelStampRegistrationTest
{
protected:
	FVoxelStampManager& Manager() const
	{
		return FVoxelStampManager::Get(*World);
	}
	// Flushes before counting, because registrations and removals wait in the manager until a
	// flush. Calling it therefore also changes the manager's state.
	int32 NumInLayer()
	{
		Manager().FlushPendingStamps();
		return Manager().FindOrAddLayerList(FVoxelObjectPtr(Layer))->Num();
	}
	FVoxelStampRef MakeRef(const int32 Priority = 0) const
	{
		FVoxelStampTestShapeStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.Priority = Priority;
		return FVoxelStampRef(Stamp);
	}
};

TEST_F(FVoxelStampRefRegistrationTest, RegisterUpdateUnregister)
{
	FVoxelStampRef Refs[3] = {MakeRef(1), MakeRef(2), FVoxelStampRef()};
	FVoxelStampRef::Register(&Refs[0], 1, *Owner);
	const FVoxelStampId FirstId = Refs[0].Holder->RegistrationId;
	// The second call covers three cases at once: a registered reference, a new one and an empty
	// one.
	FVoxelStampRef::Register(Refs, 3, *Owner);
	EXPECT_EQ(Refs[0].Holder->RegistrationId, FirstId) << "already registered: left alone";
	EXPECT_TRUE(Refs[1].IsRegistered());
	EXPECT_FALSE(Refs[2].IsRegistered()) << "no stamp, no registration";
	EXPECT_EQ(NumInLayer(), 2);

	const TSharedPtr<const FVoxelStampRuntime> Runtime = FVoxelStampRef::GetRuntime(Refs[1]);
	ASSERT_TRUE(Runtime);
	EXPECT_EQ(Refs[1].GetStamp()->GetRuntime(), Runtime);
	EXPECT_EQ(Refs[1].GetStamp()->GetOwner().Resolve(), Owner);
	EXPECT_EQ(Runtime->GetStamp().Priority, 2);

	// Editing the stamp doesn't reach the runtime, which holds its own copy. Update puts a new
	// runtime in its place, so the layer still counts 2 stamps.
	Refs[1].GetStamp()->Priority = 5;
	FVoxelStampRef::Update(Refs[1]);
	const TSharedPtr<const FVoxelStampRuntime> Updated = FVoxelStampRef::GetRuntime(Refs[1]);
	ASSERT_TRUE(Updated);
	EXPECT_NE(Updated, Runtime);
	EXPECT_EQ(Updated->GetStamp().Priority, 5);
	EXPECT_EQ(NumInLayer(), 2);

	FVoxelStampRef::Unregister(Refs, 3);
	EXPECT_FALSE(Refs[0].IsRegistered());
	EXPECT_FALSE(FVoxelStampRef::GetRuntime(Refs[0]));
	EXPECT_EQ(NumInLayer(), 0);
}

TEST_F(FVoxelStampRefRegistrationTest, UpdateAfterTheOwnerIsGoneUnregisters)
{
	FVoxelStampRef Ref = MakeRef();
	FVoxelStampRef::RegisterIfUnregistered(Ref, *Owner);
	EXPECT_EQ(NumInLayer(), 1);
	Owner->Destroy();
	Owner->MarkAsGarbage();
	// Only the owner goes: the fixture's layer is referenced by nothing the collector sees.
	Layer->AddToRoot();
	CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);

	// The reference is still registered here but its owner no longer resolves, so Update removes
	// the stamp instead of making a new runtime.
	FVoxelStampRef::Update(Ref);
	EXPECT_FALSE(Ref.IsRegistered());
	EXPECT_EQ(NumInLayer(), 0);
	Layer->RemoveFromRoot();
}

TEST_F(FVoxelStampRefRegistrationTest, DroppingTheLastReferenceUnregisters)
{
	{
		FVoxelStampRef Ref = MakeRef();
		FVoxelStampRef::Register(&Ref, 1, *Owner);
		EXPECT_EQ(NumInLayer(), 1);
	}
	EXPECT_EQ(NumInLayer(), 0);
}

TEST_F(FVoxelStampRefRegistrationTest, DroppingTheLastReferenceOnAWorkerUnregistersOnTheGameThread)
{
	// Allocated on the heap so that the worker can end its life. The temporary from MakeRef is
	// gone after this statement, which makes this the last reference to the holder.
	FVoxelStampRef* Ref = new FVoxelStampRef(MakeRef());
	FVoxelStampRef::Register(Ref, 1, *Owner);
	EXPECT_EQ(NumInLayer(), 1);

	std::thread Worker([Ref]
	{
		delete Ref;
	});
	Worker.join();
	EXPECT_EQ(NumInLayer(), 1) << "the manager is not touched off the game thread";

	// The removal was queued as a game thread task. Until it runs, even a flush on this thread
	// still counts the stamp.
	FVoxelTaskContext::FlushGameThreadTasks();
	EXPECT_EQ(NumInLayer(), 0);
}
