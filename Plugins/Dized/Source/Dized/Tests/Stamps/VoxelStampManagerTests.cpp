// The stamp manager: registration ids and slots, the merging of queued operations, the changes each
// layer list reports, failed runtimes and stale ids.

#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampRef.h"
#include "Layers/LayerTestUtilities.h"
#include "Stamps/VoxelStampTestStamps.h"
#include "Stamps/ScopedStampBinding.h"

namespace
{
	// Records what the manager reports, so that a test can queue operations, flush, and compare
	// the exact sequence of old and new runtimes. A stamp's Priority doubles as its label in the
	// event strings, so a test changes the Priority with an update to tell the old runtime from
	// the new one.
	class VoxelStampManagerTest : public FLayerTest
	{
	protected:
		UVoxelVolumeLayer* LayerA = nullptr;
		UVoxelVolumeLayer* LayerB = nullptr;
		// Per list: "old new" per change, "-" for a null runtime, else the stamp's Priority.
		TArray<FString> EventsA;
		TArray<FString> EventsB;
		int32 NumManagerChanges = 0;
		// The callbacks behind these bindings write to this fixture's own members, so TearDown
		// drops them before the base class tears down.
		TArray<TUniquePtr<FScopedStampBinding>> Bindings;

		void SetUp() override
		{
			FLayerTest::SetUp();
			LayerA = New<UVoxelVolumeLayer>();
			LayerB = New<UVoxelVolumeLayer>();
			Listen(LayerA, EventsA);
			Listen(LayerB, EventsB);
			// This binding is on the manager itself, not on a layer list. It counts flushes that
			// had something to do, even when no list changed.
			Bindings.Add(MakeUnique<FScopedStampBinding>(Manager(), [this] { NumManagerChanges++; }));
		}
		void TearDown() override
		{
			Bindings.Empty();
			FLayerTest::TearDown();
		}
		FVoxelStampManager& Manager() const
		{
			return FVoxelStampManager::Get(*World);
		}
		void Listen(UVoxelVolumeLayer* Layer, TArray<FString>& Events)
		{
			// FindOrAddLayerList makes the list on demand, so listening works before any stamp
			// names the layer. Events is captured by reference and must outlive the binding, which
			// is why the arrays are members.
			Bindings.Add(MakeUnique<FScopedStampBinding>(Manager().FindOrAddLayerList(FVoxelObjectPtr(Layer)), [&Events](const TConstArrayView<FVoxelStampChange> Changes)
			{
				const auto Name = [](const TSharedPtr<const FVoxelStampRuntime>& Runtime)
				{
					return Runtime ? FString::FromInt(Runtime->GetStamp().Priority) : FString(TEXT("-"));
				};
				for (const FVoxelStampChange& Change : Changes)
				{
					Events.Add(Name(Change.OldRuntime) + TEXT(" ") + Name(Change.NewRuntime));
				}
			}));
		}
		// Builds a new reference with its own holder on each call. With bFail set, the stamp's
		// runtime fails to initialize, but the stamp can still be registered.
		static FVoxelStampRef MakeRef(UVoxelVolumeLayer* Layer, const int32 Priority, const bool bFail = false)
		{
			FVoxelStampTestShapeStamp Stamp;
			Stamp.Layer = Layer;
			Stamp.Priority = Priority;
			Stamp.bFailInitialize = bFail;
			return FVoxelStampRef(Stamp);
		}
		// Only queues the registration. The id comes back at once, while the runtime is made by
		// the next flush, so a test can update or unregister the id before any runtime exists.
		FVoxelStampId Register(const FVoxelStampRef& Ref)
		{
			TArray<FVoxelStampRegistration> Registrations;
			Manager().RegisterStamps({Ref.Holder}, Registrations, nullptr);
			EXPECT_EQ(Registrations.Num(), 1);
			EXPECT_EQ(Registrations[0].Manager.Pin().Get(), &Manager());
			return Registrations[0].RegistrationId;
		}
		// Edits the stamp that the reference holds. The manager does not notice until UpdateStamp
		// is called with the same holder.
		void SetPriority(const FVoxelStampRef& Ref, const int32 Priority)
		{
			Ref.GetStamp()->Priority = Priority;
		}
	};
}

TEST_F(VoxelStampManagerTest, IdsStartAtSerial1000AndStaleIdsFindNothing)
{
	const FVoxelStampRef First = MakeRef(LayerA, 1);
	const FVoxelStampRef Second = MakeRef(LayerA, 2);
	const FVoxelStampId FirstId = Register(First);
	const FVoxelStampId SecondId = Register(Second);
	EXPECT_EQ(FirstId.Serial, 1000);
	EXPECT_EQ(FirstId.Index, 0);
	EXPECT_EQ(FirstId.ToUint64(), 1000u);
	EXPECT_EQ(SecondId.Serial, 1001);
	// The packed form keeps Index in the upper 32 bits and Serial in the lower ones: index 1 with
	// serial 1001 gives 4294967296 + 1001 = 4294968297.
	EXPECT_EQ(SecondId.ToUint64(), 1001u | (uint64(1) << 32));
	EXPECT_EQ(Manager().Num(), 2);

	// Asking for a runtime with queued operations flushes first.
	const TSharedPtr<const FVoxelStampRuntime> Runtime = Manager().GetRuntime(FirstId);
	ASSERT_TRUE(Runtime);
	EXPECT_EQ(Runtime->GetStamp().Priority, 1);
	// Changes are reported in the order in which the stamps were registered.
	EXPECT_EQ(EventsA, (TArray<FString>{TEXT("- 1"), TEXT("- 2")}));

	Manager().UnregisterStamps({FirstId});
	Manager().FlushPendingStamps();
	EXPECT_EQ(Manager().GetRuntime(FirstId), nullptr);

	// The freed slot goes to the next stamp; the old id still finds nothing.
	const FVoxelStampId ThirdId = Register(MakeRef(LayerA, 3));
	// Index 0 is reused, but the serial moves on from 1001 to 1002. The serial is what tells the
	// new id from FirstId, which also has index 0.
	EXPECT_EQ(ThirdId.Index, 0);
	EXPECT_EQ(ThirdId.Serial, 1002);
	EXPECT_EQ(Manager().GetRuntime(FirstId), nullptr);
	EXPECT_EQ(Manager().GetRuntime(ThirdId)->GetStamp().Priority, 3);

	// A stale unregister must not remove the slot's new stamp.
	Manager().UnregisterStamps({FirstId});
	Manager().FlushPendingStamps();
	EXPECT_TRUE(Manager().GetRuntime(ThirdId));
	// Serial 1002 is in use, but slot 57 was never handed out, so an index beyond the slots must
	// give null instead of reading out of range.
	EXPECT_EQ(Manager().GetRuntime(FVoxelStampId{1002, 57}), nullptr);
	EXPECT_EQ(Manager().GetRuntime(FVoxelStampId()), nullptr);
	// Second and the third stamp remain; the first was removed and the stale unregister took
	// nothing with it.
	EXPECT_EQ(Manager().FindOrAddLayerList(FVoxelObjectPtr(LayerA))->Num(), 2);
}

TEST_F(VoxelStampManagerTest, OperationsQueuedBetweenFlushesMerge)
{
	// Registered, updated twice and unregistered: nothing made, nothing filed, but the flush is seen.
	const FVoxelStampRef Ref = MakeRef(LayerA, 1);
	const FVoxelStampId Id = Register(Ref);
	Manager().UpdateStamp(Id, Ref.Holder, nullptr);
	Manager().UpdateStamp(Id, Ref.Holder, nullptr);
	Manager().UnregisterStamps({Id});
	// Holding the token keeps its memory from being reused, so a different address after the flush
	// really means a different token.
	const TSharedRef<FVoxelStampChangeToken> Token = Manager().GetChangeToken();
	EXPECT_TRUE(Manager().FlushPendingStamps());
	EXPECT_EQ(Manager().GetRuntime(Id), nullptr);
	EXPECT_TRUE(EventsA.IsEmpty());
	EXPECT_EQ(NumManagerChanges, 1);
	EXPECT_NE(&*Manager().GetChangeToken(), &*Token);
	EXPECT_EQ(Manager().Num(), 0);
	// With the queue empty the flush returns false and notifies nobody, so the count below stays
	// at 1.
	EXPECT_FALSE(Manager().FlushPendingStamps());
	EXPECT_EQ(NumManagerChanges, 1);

	// Registered then updated: one runtime, from the copy the update took.
	const FVoxelStampRef Other = MakeRef(LayerA, 5);
	const FVoxelStampId OtherId = Register(Other);
	SetPriority(Other, 6);
	Manager().UpdateStamp(OtherId, Other.Holder, nullptr);
	// No UpdateStamp follows this edit, so the value 7 must not reach the runtime that is made on
	// the next line.
	SetPriority(Other, 7);
	const TSharedPtr<const FVoxelStampRuntime> Runtime = Manager().GetRuntime(OtherId);
	ASSERT_TRUE(Runtime);
	EXPECT_EQ(Runtime->GetStamp().Priority, 6);
	// The registration with 5 and the update to 6 give one change with a null old runtime, not "-
	// 5" followed by "5 6".
	EXPECT_EQ(EventsA, (TArray<FString>{TEXT("- 6")}));
}

TEST_F(VoxelStampManagerTest, UpdatesReportOldAndNewPerLayer)
{
	const FVoxelStampRef Ref = MakeRef(LayerA, 1);
	const FVoxelStampId Id = Register(Ref);
	Manager().FlushPendingStamps();
	// Drops the "- 1" from the registration, so that only the update is compared.
	EventsA.Reset();

	SetPriority(Ref, 2);
	Manager().UpdateStamp(Id, Ref.Holder, nullptr);
	Manager().FlushPendingStamps();
	EXPECT_EQ(EventsA, (TArray<FString>{TEXT("1 2")}));
	EXPECT_TRUE(EventsB.IsEmpty());

	// From A to B: it leaves A and enters B.
	EventsA.Reset();
	// GetStamp returns the base type, and Layer belongs to the volume stamp. The unchecked cast
	// holds because MakeRef builds a volume stamp.
	static_cast<FVoxelVolumeStamp*>(Ref.GetStamp())->Layer = LayerB;
	SetPriority(Ref, 3);
	Manager().UpdateStamp(Id, Ref.Holder, nullptr);
	Manager().FlushPendingStamps();
	EXPECT_EQ(EventsA, (TArray<FString>{TEXT("2 -")}));
	EXPECT_EQ(EventsB, (TArray<FString>{TEXT("- 3")}));
	EXPECT_EQ(Manager().FindOrAddLayerList(FVoxelObjectPtr(LayerA))->Num(), 0);
	EXPECT_EQ(Manager().FindOrAddLayerList(FVoxelObjectPtr(LayerB))->Num(), 1);

	// In both: B keeps its slot and is told {old, new}, A gets {null, new}.
	EventsB.Reset();
	static_cast<FVoxelVolumeStamp*>(Ref.GetStamp())->AdditionalLayers = {LayerA};
	SetPriority(Ref, 4);
	Manager().UpdateStamp(Id, Ref.Holder, nullptr);
	Manager().FlushPendingStamps();
	// EventsA was not reset after the move, so it still starts with the "2 -" from leaving the
	// list.
	EXPECT_EQ(EventsA, (TArray<FString>{TEXT("2 -"), TEXT("- 4")}));
	EXPECT_EQ(EventsB, (TArray<FString>{TEXT("3 4")}));

	// Unregistering removes it from every list it is in.
	EventsA.Reset();
	EventsB.Reset();
	Manager().UnregisterStamps({Id});
	Manager().FlushPendingStamps();
	EXPECT_EQ(EventsA, (TArray<FString>{TEXT("4 -")}));
	EXPECT_EQ(EventsB, (TArray<FString>{TEXT("4 -")}));
}

TEST_F(VoxelStampManagerTest, FailedInitializeIsRegisteredButInNoList)
{
	const FVoxelStampRef Ref = MakeRef(LayerA, 1, true);
	const FVoxelStampId Id = Register(Ref);
	// GetRuntime flushes first, so this is where Initialize runs and fails. The failed runtime is
	// still returned, with bFailed set, instead of null.
	const TSharedPtr<const FVoxelStampRuntime> Runtime = Manager().GetRuntime(Id);
	ASSERT_TRUE(Runtime);
	EXPECT_TRUE(Runtime->bFailed);
	EXPECT_TRUE(EventsA.IsEmpty());
	EXPECT_EQ(Manager().FindOrAddLayerList(FVoxelObjectPtr(LayerA))->Num(), 0);
	EXPECT_EQ(Manager().Num(), 1);

	// Mended by the next update.
	static_cast<FVoxelStampTestShapeStamp*>(Ref.GetStamp())->bFailInitialize = false;
	Manager().UpdateStamp(Id, Ref.Holder, nullptr);
	EXPECT_FALSE(Manager().GetRuntime(Id)->bFailed);
	// The old side is null, not 1: the failed runtime was never in the list, so for the list this
	// is an entry and not a replacement.
	EXPECT_EQ(EventsA, (TArray<FString>{TEXT("- 1")}));
}

TEST_F(VoxelStampManagerTest, ListsOfDestroyedLayersGoWhenANewListIsMade)
{
	UVoxelVolumeLayer* Doomed = New<UVoxelVolumeLayer>();
	const TWeakPtr<FVoxelStampLayerList> WeakList = Manager().FindOrAddLayerList(FVoxelObjectPtr(Doomed));
	// This strong reference keeps the list alive after the manager lets go of it, so that IsUnique
	// below can show that the manager's own reference is gone.
	const TSharedRef<FVoxelStampLayerList> Again = Manager().FindOrAddLayerList(FVoxelObjectPtr(Doomed));
	EXPECT_EQ(WeakList.Pin().Get(), &*Again);
	EXPECT_TRUE(Again->StatName.StartsWith(TEXT("Num Registered Stamps ")));
	EXPECT_TRUE(Again->StatName.EndsWith(TEXT(".") + Doomed->GetName()));

	// Destroying the layer does not remove its list by itself. The manager drops it when it makes
	// the list for another layer below.
	Doomed->MarkAsGarbage();
	EXPECT_TRUE(WeakList.IsValid());
	Manager().FindOrAddLayerList(FVoxelObjectPtr(New<UVoxelVolumeLayer>()));
	// Only the test's own reference is left.
	EXPECT_TRUE(Again.IsUnique());
}
