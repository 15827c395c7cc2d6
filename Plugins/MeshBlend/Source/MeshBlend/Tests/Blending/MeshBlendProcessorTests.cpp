#include "Blending/MeshBlendProcessor.h"
#include "MeshBlendTestWorld.h"

#include <random>

namespace
{
	// Rooted: a test may collect garbage while it still picks.
	UMeshBlendProcessor* NewProcessor()
	{
		UMeshBlendProcessor* Processor = NewObject<UMeshBlendProcessor>();
		Processor->AddToRoot();
		return Processor;
	}

	FBox BoxAt(const FVector& Center, const double HalfSize = 10.0)
	{
		return FBox(Center - FVector(HalfSize), Center + FVector(HalfSize));
	}
}

TEST(MeshBlendProcessor, FirstPicksWalkTheMainRangeInStepsOfTwoWhateverTheBoxes)
{
	UMeshBlendProcessor* Processor = NewProcessor();
	TArray<int32> Expected;
	for (int32 ID = 7; ID <= 59; ID += 2)
	{
		Expected.Add(ID);
	}
	for (int32 ID = 8; ID <= 58; ID += 2)
	{
		Expected.Add(ID);
	}
	TArray<int32> Picked;
	for (int32 Index = 0; Index < 53; ++Index)
	{
		// Far apart: every bucket accepts, yet the cursor moves on.
		Picked.Add(Processor->PickBlendID(BoxAt(FVector(Index * 100000.0, 0, 0)), EAutoBlendOption::Small));
	}
	EXPECT_EQ(Picked, Expected);
	EXPECT_EQ(Processor->PickBlendID(BoxAt(FVector(-1e6, 0, 0)), EAutoBlendOption::Small), 7);
}

TEST(MeshBlendProcessor, OverlappingBoxesTakeMainThenOverflowIDsThenShareTheCursorsValue)
{
	struct FCase
	{
		EAutoBlendOption Option;
		int32 FirstID;
	};
	for (const FCase& Case : {FCase{EAutoBlendOption::Small, 7}, FCase{EAutoBlendOption::Medium, 70}, FCase{EAutoBlendOption::Large, 133}, FCase{EAutoBlendOption::Extra_Large, 196}})
	{
		UMeshBlendProcessor* Processor = NewProcessor();
		TSet<int32> Main;
		for (int32 Index = 0; Index < 53; ++Index)
		{
			Main.Add(Processor->PickBlendID(BoxAt(FVector(Index * 0.1, 0, 0)), Case.Option));
		}
		EXPECT_EQ(Main.Num(), 53);
		for (int32 Overflow = 0; Overflow < 4; ++Overflow)
		{
			EXPECT_EQ(Processor->PickBlendID(BoxAt(FVector(0)), Case.Option), Case.FirstID + 54 + Overflow);
		}
		const int32 Recorded = Processor->GetNumRecordedBoxes();
		// The last resort is the cursor after its 21 rejected candidates.
		int32 Cursor = Processor->GetCursor(Case.Option);
		for (int32 Attempt = 0; Attempt < 21; ++Attempt)
		{
			Cursor = ((Cursor - Case.FirstID + 2) % 53) + Case.FirstID;
		}
		EXPECT_EQ(Processor->PickBlendID(BoxAt(FVector(0)), Case.Option), Cursor);
		EXPECT_EQ(Processor->GetNumRecordedBoxes(), Recorded) << "the last resort is not recorded";
	}
}

TEST(MeshBlendProcessor, OverlapRulesAcrossCellsAndBorders)
{
	UMeshBlendProcessor* Processor = NewProcessor();
	// Centre in cell (0, 0) but crossing x = 20000: kept loose, still found from the next cell.
	const FBox Straddling(FVector(19990, 100, 0), FVector(20010, 120, 10));
	const uint8 ID = Processor->PickBlendID(Straddling, EAutoBlendOption::Small);
	Processor->ResetCursors();
	EXPECT_NE(Processor->PickBlendID(FBox(FVector(20005, 110, 0), FVector(20030, 115, 5)), EAutoBlendOption::Small), ID);

	// Touching boxes overlap; boxes apart on Z alone do not.
	UMeshBlendProcessor* Touching = NewProcessor();
	const uint8 First = Touching->PickBlendID(FBox(FVector(0, 0, 0), FVector(10, 10, 10)), EAutoBlendOption::Medium);
	Touching->ResetCursors();
	EXPECT_NE(Touching->PickBlendID(FBox(FVector(10, 0, 0), FVector(20, 10, 10)), EAutoBlendOption::Medium), First);
	Touching->ResetCursors();
	EXPECT_EQ(Touching->PickBlendID(FBox(FVector(0, 0, 11), FVector(10, 10, 20)), EAutoBlendOption::Medium), First);

	// With more cells in the bucket than the query can touch, the touched cells are looked up
	// by key: a box in cell (1, 0) is found from across the border.
	UMeshBlendProcessor* Looked = NewProcessor();
	for (int32 Cell = 0; Cell < 12; ++Cell)
	{
		Looked->ResetCursors();
		EXPECT_EQ(Looked->PickBlendID(BoxAt(FVector(10000.0 + 40000.0 * Cell, 90000.0, 0)), EAutoBlendOption::Small), 7);
	}
	Looked->ResetCursors();
	EXPECT_EQ(Looked->PickBlendID(FBox(FVector(20010, 100, 0), FVector(20030, 120, 10)), EAutoBlendOption::Small), 7);
	Looked->ResetCursors();
	EXPECT_NE(Looked->PickBlendID(FBox(FVector(19980, 100, 0), FVector(20010, 120, 10)), EAutoBlendOption::Small), 7);

	// Boxes far out of the grid's reach are loose rather than overflowing a cell key.
	UMeshBlendProcessor* Far = NewProcessor();
	const uint8 FarID = Far->PickBlendID(BoxAt(FVector(1e25, 0, 0)), EAutoBlendOption::Small);
	Far->ResetCursors();
	EXPECT_NE(Far->PickBlendID(BoxAt(FVector(1e25, 0, 0)), EAutoBlendOption::Small), FarID);
}

TEST(MeshBlendProcessor, ResetBucketsKeepsTheCursorsAndOptionsAboveExtraLargeGetZero)
{
	UMeshBlendProcessor* Processor = NewProcessor();
	Processor->PickBlendID(BoxAt(FVector(0)), EAutoBlendOption::Small);
	Processor->PickBlendID(BoxAt(FVector(0)), EAutoBlendOption::Small);
	Processor->ResetBuckets();
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), 0);
	EXPECT_EQ(Processor->PickBlendID(BoxAt(FVector(0)), EAutoBlendOption::Small), 11);
	EXPECT_EQ(Processor->PickBlendID(BoxAt(FVector(0)), EAutoBlendOption::Disabled), 0);
	EXPECT_EQ(Processor->PickBlendID(BoxAt(FVector(0)), EAutoBlendOption::Disabled), 0);
	EXPECT_EQ(Processor->PickBlendID(BoxAt(FVector(0)), EAutoBlendOption(7)), 0);
}

class FMeshBlendProcessorForgetTest : public FMeshBlendTestWorld
{
};

TEST_F(FMeshBlendProcessorForgetTest, ForgottenComponentsFreeTheirIDsForOverlappingMeshes)
{
	// 57 overlapping meshes fill the 53 main and 4 overflow IDs of the class; without forgetting,
	// refreshing them would leave only the shared last resort.
	UMeshBlendProcessor* Processor = NewProcessor();
	TArray<UStaticMeshComponent*> Components;
	AActor* Actor = SpawnMeshActor(FVector(0));
	for (int32 Index = 0; Index < 57; ++Index)
	{
		UStaticMeshComponent* Component = AddMeshComponent(Actor, FVector(Index, 0, 0));
		Processor->PickBlendID(Component->CalcBounds(Component->GetComponentTransform()).GetBox(), EAutoBlendOption::Small, Component);
		Components.Add(Component);
	}
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), 57);
	// The cursor stands at the 32nd ID of its walk (53 steps, then 21 for each overflow pick), so
	// the meshes that hold the next ten are refreshed.
	for (int32 Index = 31; Index < 41; ++Index)
	{
		Processor->ForgetComponent(Components[Index]);
	}
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), 47);
	TSet<int32> Fresh;
	for (int32 Index = 31; Index < 41; ++Index)
	{
		const int32 ID = Processor->PickBlendID(BoxAt(FVector(0)), EAutoBlendOption::Small, Components[Index]);
		EXPECT_FALSE(Fresh.Contains(ID));
		Fresh.Add(ID);
	}
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), 57) << "each refreshed mesh found a free ID";

	// A destroyed component's boxes go at the next sweep.
	World->DestroyActor(Actor);
	CollectGarbage();
	EXPECT_EQ(Processor->ForgetDestroyedComponents(), 57);
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), 0);
}

// A component made in the object slot of one since destroyed does not inherit its boxes: the
// stale box goes as soon as the new component records one, and the sweep finds nothing left.
TEST_F(FMeshBlendProcessorForgetTest, AComponentInADestroyedComponentsSlotDropsItsBoxes)
{
	UMeshBlendProcessor* Processor = NewProcessor();
	UStaticMeshComponent* Destroyed = NewObject<UStaticMeshComponent>();
	const int32 Slot = Destroyed->GetInternalIndex();
	const FBox StaleBox = BoxAt(FVector(0));
	EXPECT_EQ(Processor->PickBlendID(StaleBox, EAutoBlendOption::Small, Destroyed), 7);
	Destroyed->MarkAsGarbage();
	CollectGarbage();
	// Slots are handed out again, though not in an order to rely on.
	TArray<UStaticMeshComponent*> Made;
	UStaticMeshComponent* Successor = nullptr;
	while (!Successor && Made.Num() < 1000)
	{
		Made.Add(NewObject<UStaticMeshComponent>());
		Made.Last()->AddToRoot();
		Successor = Made.Last()->GetInternalIndex() == Slot ? Made.Last() : nullptr;
	}
	ASSERT_NE(Successor, nullptr) << "no new object took the freed slot";
	EXPECT_EQ(Processor->PickBlendID(BoxAt(FVector(100000.0, 0, 0)), EAutoBlendOption::Small, Successor), 9);
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), 1);
	EXPECT_FALSE(Processor->BucketOverlaps(7, StaleBox));
	EXPECT_EQ(Processor->ForgetDestroyedComponents(), 0);
	Processor->ForgetComponent(Successor);
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), 0);
	for (UStaticMeshComponent* Component : Made)
	{
		Component->RemoveFromRoot();
	}
}

// A component's box far down a long list of one ID and cell (picks without a class all take ID
// 0) is forgotten alone, wherever in the list it lies.
TEST_F(FMeshBlendProcessorForgetTest, BoxesFarDownALongListAreForgottenAlone)
{
	constexpr int32 NumBoxes = 4200;
	UMeshBlendProcessor* Processor = NewProcessor();
	TArray<UStaticMeshComponent*> Owners;
	TArray<FBox> Boxes;
	for (int32 Index = 0; Index < NumBoxes; ++Index)
	{
		Owners.Add(NewObject<UStaticMeshComponent>());
		Owners.Last()->AddToRoot();
		Boxes.Add(BoxAt(FVector(100.0 + 3.0 * (Index % 64), 100.0 + 3.0 * (Index / 64), 0), 1.0));
		ASSERT_EQ(Processor->PickBlendID(Boxes.Last(), EAutoBlendOption::Disabled, Owners.Last()), 0);
	}
	const TArray<int32> Forgotten = {0, 4094, 4095, 4096, 4097, NumBoxes - 1};
	for (const int32 Index : Forgotten)
	{
		Processor->ForgetComponent(Owners[Index]);
	}
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), NumBoxes - Forgotten.Num());
	for (int32 Index = 0; Index < NumBoxes; ++Index)
	{
		ASSERT_EQ(Processor->BucketOverlaps(0, Boxes[Index]), !Forgotten.Contains(Index)) << Index;
	}
	for (UStaticMeshComponent* Owner : Owners)
	{
		Owner->RemoveFromRoot();
	}
}

namespace
{
	// The picker's rules over one flat list of every recorded box, for comparison.
	struct FReferencePicker
	{
		struct FRecorded
		{
			FBox Box;
			uint8 ID;
			int32 Owner;
		};
		int32 Cursor = 7;
		TArray<FRecorded> Recorded;
		int32 NumRejected = 0;

		bool IsFree(const uint8 ID, const FBox& Box) const
		{
			for (const FRecorded& Other : Recorded)
			{
				if (Other.ID == ID && Other.Box.Min.X <= Box.Max.X && Box.Min.X <= Other.Box.Max.X && Other.Box.Min.Y <= Box.Max.Y
					&& Box.Min.Y <= Other.Box.Max.Y && Other.Box.Min.Z <= Box.Max.Z && Box.Min.Z <= Other.Box.Max.Z)
				{
					return false;
				}
			}
			return true;
		}
		bool TryRecord(const uint8 ID, const FBox& Box, const int32 Owner)
		{
			if (!IsFree(ID, Box))
			{
				++NumRejected;
				return false;
			}
			Recorded.Add(FRecorded{Box, ID, Owner});
			return true;
		}
		uint8 Pick(const FBox& Box, const int32 Owner)
		{
			const auto Take = [this]()
			{
				const int32 Candidate = Cursor;
				Cursor = ((Candidate - 5) % 53) + 7;
				return uint8(Candidate);
			};
			for (int32 Attempt = 0; Attempt < 21; ++Attempt)
			{
				const uint8 Candidate = Take();
				if (TryRecord(Candidate, Box, Owner))
				{
					return Candidate;
				}
			}
			for (int32 Overflow = 61; Overflow <= 64; ++Overflow)
			{
				if (TryRecord(uint8(Overflow), Box, Owner))
				{
					return uint8(Overflow);
				}
			}
			return Take();
		}
		void Forget(const int32 Owner)
		{
			Recorded.RemoveAll([Owner](const FRecorded& Entry) { return Entry.Owner == Owner; });
		}
	};
}

// Small boxes on and across cell borders (also at negative coordinates), boxes in the open and
// boxes spanning many cells, picked by components some of which are forgotten on the way: every
// pick is the one a scan of every recorded box gives.
TEST(MeshBlendProcessor, PicksMatchAScanOfEveryRecordedBox)
{
	UMeshBlendProcessor* Processor = NewProcessor();
	FReferencePicker Reference;
	TArray<UStaticMeshComponent*> Owners;
	for (int32 Index = 0; Index < 400; ++Index)
	{
		Owners.Add(NewObject<UStaticMeshComponent>());
		Owners.Last()->AddToRoot();
	}
	std::mt19937 Random(45);
	const auto Uniform = [&Random](const double Min, const double Max) { return std::uniform_real_distribution<double>(Min, Max)(Random); };
	for (int32 Index = 0; Index < 3000; ++Index)
	{
		const int32 Kind = Index % 10;
		FVector Center;
		double HalfSize;
		if (Kind < 6)
		{
			// Near a border or a corner of the cells.
			Center = FVector(20000.0 * double(int32(Uniform(-3.0, 3.0))) + Uniform(-150.0, 150.0), 20000.0 * double(int32(Uniform(-3.0, 3.0))) + Uniform(-150.0, 150.0), Uniform(-50.0, 50.0));
			HalfSize = Uniform(5.0, 60.0);
		}
		else if (Kind < 9)
		{
			Center = FVector(Uniform(-60000.0, 60000.0), Uniform(-60000.0, 60000.0), Uniform(-50.0, 50.0));
			HalfSize = Uniform(5.0, 3000.0);
		}
		else
		{
			Center = FVector(Uniform(-60000.0, 60000.0), Uniform(-60000.0, 60000.0), Uniform(-50.0, 50.0));
			HalfSize = Uniform(10000.0, 50000.0);
		}
		const FBox Box(Center - FVector(HalfSize, HalfSize * 0.5, 20.0), Center + FVector(HalfSize, HalfSize * 0.5, 20.0));
		const int32 Owner = int32(Random() % uint32(Owners.Num()));
		const uint8 Expected = Reference.Pick(Box, Owner);
		ASSERT_EQ(Processor->PickBlendID(Box, EAutoBlendOption::Small, Owners[Owner]), Expected) << Index;
		if (Index % 250 == 249)
		{
			for (int32 Forget = 0; Forget < 40; ++Forget)
			{
				const int32 Forgotten = int32(Random() % uint32(Owners.Num()));
				Reference.Forget(Forgotten);
				Processor->ForgetComponent(Owners[Forgotten]);
			}
			ASSERT_EQ(Processor->GetNumRecordedBoxes(), Reference.Recorded.Num()) << Index;
		}
	}
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), Reference.Recorded.Num());
	EXPECT_GT(Reference.NumRejected, 1000) << "the boxes overlap often enough to test the index";
	for (UStaticMeshComponent* Owner : Owners)
	{
		Owner->RemoveFromRoot();
	}
}
