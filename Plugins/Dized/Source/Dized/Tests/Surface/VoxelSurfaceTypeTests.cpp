// The surface type registry: raw values, GUIDs, archives, garbage collection and full tables.

#include "VoxelSurfaceTypeTestTypes.h"

#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Package.h"

#include <atomic>
#include <thread>

namespace
{
	// An archive of the voxel modules' own kind, named in another letter case.
	class FTestVoxelSaveWriter : public FMemoryWriter
	{
	public:
		using FMemoryWriter::FMemoryWriter;
		// The name marks the archive as one that gets the GUID form. The lower case spelling works
		// only if names are compared without regard to case.
		FString GetArchiveName() const override { return TEXT("fvoxelsave"); }
	};
	class FTestVoxelSaveReader : public FMemoryReader
	{
	public:
		using FMemoryReader::FMemoryReader;
		// The same name as the writer's, so that the bytes are read back in the form they were
		// written in.
		FString GetArchiveName() const override { return TEXT("fvoxelsave"); }
	};

	// Saves one type through the voxel archive. Type is taken by value because the stream operator
	// needs something it may modify.
	TArray<uint8> SaveGuidForm(FVoxelSurfaceType Type)
	{
		TArray<uint8> Bytes;
		FTestVoxelSaveWriter Writer(Bytes);
		Writer << Type;
		return Bytes;
	}

	// Loads into Type; false when the archive failed.
	bool LoadGuidForm(const TArray<uint8>& Bytes, FVoxelSurfaceType& Type)
	{
		// Type goes in with the caller's value and is streamed over in place, so a test can check
		// that a failed load left it alone.
		FTestVoxelSaveReader Reader(Bytes);
		Reader << Type;
		return !Reader.IsError();
	}

	// The bytes expected of a GUID save, built field by field with a plain memory writer instead
	// of the surface type's own operator: four 32-bit parts, 16 bytes.
	TArray<uint8> GuidBytes(const FGuid& Guid)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		// The stream operator takes modifiable references, which the const parameter cannot give.
		FGuid Copy = Guid;
		Writer << Copy.A << Copy.B << Copy.C << Copy.D;
		return Bytes;
	}

	// Raw values in the order of the walk: plain types by index, then smart ones. Plain 1 and 2
	// with smart 1 give 2, 4, 3, so the result is not sorted by value.
	TArray<uint16> LiveRawValues()
	{
		TArray<uint16> Result;
		FVoxelSurfaceType::ForEachSurfaceType([&](const FVoxelSurfaceType Type) { Result.Add(Type.GetRawValue()); });
		return Result;
	}
}

TEST_F(FVoxelSurfaceTypeRegistryTest, RawValuesByKindAndFirstSight)
{
	// Creating the objects registers none of them. Indices follow the order in which
	// FVoxelSurfaceType first sees each one, further down.
	UVoxelSurfaceTypeAsset* Grass = New(TEXT("Grass"));
	UVoxelTestSmartSurfaceType* Smart = New<UVoxelTestSmartSurfaceType>(TEXT("Smart"));
	UVoxelSurfaceTypeAsset* Rock = New(TEXT("Rock"));
	UVoxelTestForeignSurfaceType* Foreign = New<UVoxelTestForeignSurfaceType>(TEXT("Foreign"));

	// Held so that the later table cannot be placed at the same address.
	const TSharedRef<const FVoxelSurfaceTypeTable> Before = FVoxelSurfaceTypeTable::Get();
	const FVoxelSurfaceType GrassType(Grass);
	const TSharedRef<const FVoxelSurfaceTypeTable> AfterGrass = FVoxelSurfaceTypeTable::Get();
	EXPECT_NE(&*Before, &*AfterGrass) << "a new surface type refreshes the table";
	// A raw value is the index times two, plus one for smart types. Grass has plain index 1: 1 * 2
	// + 0 = 2.
	EXPECT_EQ(GrassType.GetRawValue(), 2);

	EXPECT_EQ(FVoxelSurfaceType(nullptr).GetRawValue(), 0);
	EXPECT_EQ(FVoxelSurfaceType(Foreign).GetRawValue(), 0);
	// Smart types count in a table of their own, also from 1: 1 * 2 + 1 = 3. Rock then gets plain
	// index 2, raw value 4.
	EXPECT_EQ(FVoxelSurfaceType(Smart).GetRawValue(), 3);
	EXPECT_EQ(FVoxelSurfaceType(Rock).GetRawValue(), 4) << "the foreign object took no index";

	const TSharedRef<const FVoxelSurfaceTypeTable> AfterAll = FVoxelSurfaceTypeTable::Get();
	EXPECT_EQ(FVoxelSurfaceType(Grass), GrassType);
	EXPECT_EQ(FVoxelSurfaceType(Smart).GetRawValue(), 3);
	EXPECT_EQ(&*AfterAll, &*FVoxelSurfaceTypeTable::Get()) << "seen again: no refresh";

	// Each output starts with a wrong value, so the checks pass only if the call writes all three.
	bool bIsSmart = true;
	uint16 Index = 7;
	bool bAdded = true;
	Registry->FindOrAddSurfaceType(Grass, bIsSmart, Index, bAdded);
	EXPECT_FALSE(bIsSmart);
	// The registry deals in indices, not raw values: 1 here, where the raw value is 2.
	EXPECT_EQ(Index, 1);
	EXPECT_FALSE(bAdded);

	const FVoxelSurfaceType SmartType = FVoxelSurfaceType::FromRawValue(3);
	EXPECT_EQ(GrassType.GetName(), Grass->GetName());
	EXPECT_EQ(GrassType.GetGuid(), Grass->Guid);
	EXPECT_EQ(GrassType.GetSurfaceTypeAsset().Resolve(), Grass);
	EXPECT_EQ(SmartType.GetSurfaceTypeInterface().Resolve(), Smart);
	EXPECT_TRUE(SmartType.GetSurfaceTypeAsset().IsNull()) << "a smart type is no plain asset";
	EXPECT_EQ(LiveRawValues(), TArray<uint16>({2, 4, 3}));
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(FVoxelSurfaceTypeRegistryTest, NullAndOutOfTableValuesReadAsNothing)
{
	(void)FVoxelSurfaceType(New(TEXT("Grass")));
	(void)FVoxelSurfaceType(New<UVoxelTestSmartSurfaceType>(TEXT("Smart")));
	// 0 and 1 are null; the rest name indices this run never handed out (a corrupt buffer).
	for (const uint16 Raw : {uint16(0), uint16(1), uint16(4), uint16(5), uint16(2 * 1000), uint16(65534), uint16(65535)})
	{
		// Making a type from a raw number succeeds for these values; the getters have to turn the
		// bad index down. With one type of each kind registered, 4 is plain index 2 and 5 is smart
		// index 2, both one past the end. 65534 and 65535 are index 32767 of either kind, the
		// highest that fits.
		const FVoxelSurfaceType Type = FVoxelSurfaceType::FromRawValue(Raw);
		EXPECT_TRUE(Type.GetSurfaceTypeInterface().IsNull()) << Raw;
		EXPECT_TRUE(Type.GetSurfaceTypeAsset().IsNull()) << Raw;
		EXPECT_TRUE(Type.GetFName().IsNone()) << Raw;
		EXPECT_EQ(Type.GetName(), TEXT("")) << Raw;
		EXPECT_EQ(Type.ToString(), TEXT("")) << Raw;
		EXPECT_FALSE(Type.GetGuid().IsValid()) << Raw;
		// Such a value is saved as the zero GUID, the form that loads as no surface type, so a bad
		// index does not reach the save.
		EXPECT_TRUE(SaveGuidForm(Type) == GuidBytes(FGuid())) << Raw;
	}
}

TEST_F(FVoxelSurfaceTypeRegistryTest, AssetWithoutGuidIsGivenOne)
{
	// A package of its own with the dirty flag cleared, so a set flag later can be put down to the
	// registration.
	UPackage* Package = CreatePackage(TEXT("/SurfaceTypeTests/NoGuid"));
	Package->SetDirtyFlag(false);
	// Created directly, because the fixture's New would assign a GUID.
	UVoxelSurfaceTypeAsset* Asset = NewObject<UVoxelSurfaceTypeAsset>(Package, TEXT("NoGuid"));
	ASSERT_FALSE(Asset->Guid.IsValid());

	const FVoxelSurfaceType Type(Asset);
	EXPECT_EQ(Type.GetRawValue(), 2);
	EXPECT_TRUE(Asset->Guid.IsValid());
	EXPECT_EQ(Type.GetGuid(), Asset->Guid);
	// Registering changed the asset, so its package has to be marked as needing a save, or the new
	// GUID would be lost with this run.
	EXPECT_TRUE(Package->IsDirty());
	EXPECT_EQ(Messages, TArray<FString>({TEXT("Surface Type NoGuid does not have a valid GUID.")}));

	FVoxelSurfaceType Found;
	// The asset is found under the GUID it was just given, so the GUID was assigned before the
	// entry was added to the lookup.
	EXPECT_TRUE(Registry->FindSurfaceTypeByGuid(Asset->Guid, Found));
	EXPECT_EQ(Found, Type);
	Asset->MarkAsGarbage();
}

TEST_F(FVoxelSurfaceTypeRegistryTest, VoxelArchivesStoreTheGuidAndLoadThisRunsIndex)
{
	UVoxelSurfaceTypeAsset* Rock = New(TEXT("Rock"));
	UVoxelTestSmartSurfaceType* Smart = New<UVoxelTestSmartSurfaceType>(TEXT("Smart"));
	(void)FVoxelSurfaceType(New(TEXT("Grass")));
	// Grass was registered just before, so Rock gets plain index 2 and raw value 4.
	const FVoxelSurfaceType RockType(Rock);
	ASSERT_EQ(RockType.GetRawValue(), 4);
	const TArray<uint8> RockBytes = SaveGuidForm(RockType);
	EXPECT_TRUE(RockBytes == GuidBytes(Rock->Guid)) << "16 bytes: A, B, C, D";
	const TArray<uint8> SmartBytes = SaveGuidForm(FVoxelSurfaceType(Smart));

	// Another run sees the assets in another order.
	NewRun();
	// Smart and Rock are registered in the new registry, where Rock comes first among the plain
	// types and gets 2 instead of 4. Had the save held the raw value, it would load as 4, an index
	// this registry has not handed out.
	const FVoxelSurfaceType SmartNow(Smart);
	const FVoxelSurfaceType RockNow(Rock);
	ASSERT_EQ(RockNow.GetRawValue(), 2);
	FVoxelSurfaceType Loaded;
	EXPECT_TRUE(LoadGuidForm(RockBytes, Loaded));
	EXPECT_EQ(Loaded, RockNow);
	EXPECT_TRUE(LoadGuidForm(SmartBytes, Loaded));
	// Smart has raw value 3 in both runs, so this shows that smart types are found by GUID too,
	// not that an index was translated.
	EXPECT_EQ(Loaded, SmartNow);

	// A zero GUID (a save of no surface type) changes nothing and does not fail.
	Loaded = RockNow;
	// Loaded is set to a real type first, so that leaving it alone can be told from resetting it
	// to null.
	EXPECT_TRUE(LoadGuidForm(GuidBytes(FGuid()), Loaded));
	EXPECT_EQ(Loaded, RockNow);
	EXPECT_TRUE(Messages.IsEmpty());

	// An unknown GUID fails the archive and leaves the value.
	const FGuid Unknown(0x01234567, 0x89ABCDEF, 0xDEADBEEF, 0x0000002A);
	EXPECT_FALSE(LoadGuidForm(GuidBytes(Unknown), Loaded));
	EXPECT_EQ(Loaded, RockNow);
	EXPECT_EQ(Messages, TArray<FString>({TEXT("Failed to find surface type with GUID 0123456789ABCDEFDEADBEEF0000002A. The asset may have been deleted, or it has not been re-saved since the GUID asset registry tag was added.")}));

	// A truncated save fails without looking anything up.
	Messages.Reset();
	TArray<uint8> Truncated = RockBytes;
	// Nine bytes hold A, B and one byte of C, so the read runs out inside the GUID.
	Truncated.SetNum(9);
	EXPECT_FALSE(LoadGuidForm(Truncated, Loaded));
	EXPECT_EQ(Loaded, RockNow);
}

TEST_F(FVoxelSurfaceTypeRegistryTest, EngineArchivesStoreTheObject)
{
	UPackage* Package = CreatePackage(TEXT("/SurfaceTypeTests/Engine"));
	// The object is found again by its path, so it needs a fixed name in a named package; New
	// would give it a made-up unique one.
	UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>(Package, TEXT("Rock"), RF_Public);
	Rock->Guid = FGuid::NewGuid();
	(void)FVoxelSurfaceType(New(TEXT("Grass")));
	// Raw value 4, as Grass took 2. The load further down gives 2, so the number itself was not
	// what was saved.
	FVoxelSurfaceType Type(Rock);

	TArray<uint8> Bytes;
	FMemoryWriter Memory(Bytes);
	// This proxy writes object references as path strings. The false tells it not to load objects
	// it cannot find, so Rock has to stay in memory until it is read back.
	FObjectAndNameAsStringProxyArchive Writer(Memory, false);
	Writer << Type;
	ASSERT_FALSE(Writer.IsError());
	EXPECT_FALSE(Bytes == GuidBytes(Rock->Guid));

	// Loading an object this run has not seen registers it.
	NewRun();
	FVoxelSurfaceType Loaded;
	FMemoryReader MemoryReader(Bytes);
	FObjectAndNameAsStringProxyArchive Reader(MemoryReader, false);
	Reader << Loaded;
	EXPECT_FALSE(Reader.IsError());
	// The registry is new and empty, so reading the reference must itself register Rock, as plain
	// index 1.
	EXPECT_EQ(Loaded.GetRawValue(), 2);
	EXPECT_EQ(Loaded.GetSurfaceTypeAsset().Resolve(), Rock);

	// A cut reference fails and keeps the value.
	TArray<uint8> Truncated = Bytes;
	// Half the bytes cannot hold the whole reference, so the reader hits the end and reports an
	// error.
	Truncated.SetNum(Bytes.Num() / 2);
	FMemoryReader TruncatedMemory(Truncated);
	FObjectAndNameAsStringProxyArchive TruncatedReader(TruncatedMemory, false);
	const FVoxelSurfaceType Before = Loaded;
	TruncatedReader << Loaded;
	EXPECT_TRUE(TruncatedReader.IsError());
	EXPECT_EQ(Loaded, Before);
	Rock->MarkAsGarbage();
}

TEST_F(FVoxelSurfaceTypeRegistryTest, SharedGuidsCollideAndReloadedAssetsTakeTheirGuidOver)
{
	const FGuid Guid = FGuid::NewGuid();
	UVoxelSurfaceTypeAsset* First = New(TEXT("First"), Guid);
	UVoxelSurfaceTypeAsset* Copy = New(TEXT("Copy"), Guid);
	// Order decides who owns a shared GUID: First is registered before Copy and keeps it.
	const FVoxelSurfaceType FirstType(First);
	const FVoxelSurfaceType CopyType(Copy);
	EXPECT_EQ(CopyType.GetRawValue(), 4) << "a colliding asset still gets its own index";
	EXPECT_EQ(Messages, TArray<FString>({FString::Printf(TEXT("Surface Type %s GUID collides with Surface Type %s. Regenerate the GUID in one of the assets."), *Copy->GetName(), *First->GetName())}));
	FVoxelSurfaceType Found;
	EXPECT_TRUE(Registry->FindSurfaceTypeByGuid(Guid, Found));
	EXPECT_EQ(Found, FirstType) << "the GUID keeps naming the first";

	// The first is unloaded and loaded again: a new object with the same GUID.
	First->MarkAsGarbage();
	// Marking only sets a flag. The objects stay in memory, which is why First can still be asked
	// for its name below.
	Copy->MarkAsGarbage();
	FVoxelTestGarbageCollector Collector;
	// Does the registry's part of a collection without running one: the registry shows its
	// references to the collector, which clears those to objects marked as garbage.
	Registry->AddReferencedObjects(Collector);
	EXPECT_TRUE(LiveRawValues().IsEmpty());
	EXPECT_EQ(FirstType.GetName(), First->GetName()) << "entries outlive their assets";

	Messages.Reset();
	UVoxelSurfaceTypeAsset* Reloaded = New(TEXT("First"), Guid);
	const FVoxelSurfaceType ReloadedType(Reloaded);
	// Indices 1 and 2 stay taken by the dead entries, so the reloaded asset gets 3 and raw value
	// 6. Raw values handed out earlier therefore cannot come to mean another asset.
	EXPECT_EQ(ReloadedType.GetRawValue(), 6) << "indices are never reused";
	EXPECT_TRUE(Messages.IsEmpty()) << "a dead entry is no collision";
	EXPECT_TRUE(Registry->FindSurfaceTypeByGuid(Guid, Found));
	// The GUID lookup now leads to the new entry. If it still led to the dead one, an old save
	// would load as a type without an asset.
	EXPECT_EQ(Found, ReloadedType) << "saves now load the live asset";
	EXPECT_EQ(LiveRawValues(), TArray<uint16>({6}));

	// A live holder of the GUID keeps it.
	UVoxelSurfaceTypeAsset* Another = New(TEXT("Another"), Guid);
	(void)FVoxelSurfaceType(Another);
	// Just the collision of Another with Reloaded; the dead entries of First and Copy add no
	// message of their own.
	EXPECT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Registry->FindSurfaceTypeByGuid(Guid, Found));
	EXPECT_EQ(Found, ReloadedType);
}

TEST_F(FVoxelSurfaceTypeRegistryTest, CollectionKeepsLiveAssetsAndDropsGarbage)
{
	TArray<UVoxelSurfaceTypeAsset*> Assets;
	for (int32 Index = 0; Index < 6; Index++)
	{
		Assets.Add(New(TEXT("Type")));
		(void)FVoxelSurfaceType(Assets.Last());
	}
	(void)FVoxelSurfaceType(New<UVoxelTestSmartSurfaceType>(TEXT("Smart")));
	// Removing one map element moves the last one into its place: both must be looked at.
	Assets[1]->MarkAsGarbage();
	Assets[5]->MarkAsGarbage();
	Assets[3]->MarkAsGarbage();
	FVoxelTestGarbageCollector Collector;
	Registry->AddReferencedObjects(Collector);
	// The six plain assets have raw values 2, 4, 6, 8, 10 and 12. Dropping positions 1, 3 and 5
	// removes 4, 8 and 12, and the smart type follows with 3.
	EXPECT_EQ(LiveRawValues(), TArray<uint16>({2, 6, 10, 3}));

	// Dead entries are registered again as new ones only if asked with a new object.
	bool bIsSmart = false;
	uint16 Index = 0;
	bool bAdded = false;
	// A surviving asset keeps its index and is not added a second time.
	Registry->FindOrAddSurfaceType(Assets[0], bIsSmart, Index, bAdded);
	EXPECT_EQ(Index, 1);
	EXPECT_FALSE(bAdded);
}

TEST_F(FVoxelSurfaceTypeRegistryTest, FullTablesRefuseRatherThanWrap)
{
	// Raw values hold 15 bits of index; smart raw value 65535 would end a blend's layers.
	struct FCase
	{
		bool bSmart;
		// The last index that can be handed out for this kind; the next request has to be refused.
		int32 MaxIndex;
	};
	// Plain index 32767 gives 65534, which still fits 16 bits. Smart index 32767 would give 65535,
	// the reserved value, so smart types stop one earlier, at 32766 and raw value 65533.
	for (const FCase Case : {FCase{false, 32767}, FCase{true, 32766}})
	{
		// Both tables start empty in each case. The smart case relies on it below, where plain
		// index 1 has to be free.
		NewRun();
		Messages.Reset();
		bool bIsSmart = false;
		uint16 Index = 0;
		bool bAdded = false;
		TArray<UVoxelSurfaceTypeInterface*> Assets;
		for (int32 Expected = 1; Expected <= Case.MaxIndex; Expected++)
		{
			// The cast gives both branches a common pointer type; the two classes do not convert
			// to each other.
			UVoxelSurfaceTypeInterface* Asset = Case.bSmart ? static_cast<UVoxelSurfaceTypeInterface*>(New<UVoxelTestSmartSurfaceType>(TEXT("Smart"))) : New(TEXT("Plain"));
			Registry->FindOrAddSurfaceType(Asset, bIsSmart, Index, bAdded);
			// An assertion, so that one gap ends the test instead of failing again for each of the
			// thousands of indices after it.
			ASSERT_EQ(Index, Expected);
			Assets.Add(Asset);
		}
		EXPECT_EQ(FVoxelSurfaceType(Assets.Last()).GetRawValue(), uint16(Case.MaxIndex * 2 + (Case.bSmart ? 1 : 0)));

		UVoxelSurfaceTypeInterface* OneMore = Case.bSmart ? static_cast<UVoxelSurfaceTypeInterface*>(New<UVoxelTestSmartSurfaceType>(TEXT("OneMore"))) : New(TEXT("OneMore"));
		// The outputs still hold the results of the last successful call, so the refusal has to
		// write all three: index 0, not smart, not added.
		Registry->FindOrAddSurfaceType(OneMore, bIsSmart, Index, bAdded);
		EXPECT_EQ(Index, 0) << Case.bSmart;
		EXPECT_FALSE(bIsSmart);
		EXPECT_FALSE(bAdded);
		EXPECT_TRUE(FVoxelSurfaceType(OneMore).IsNull());
		// One message from the direct call and one from constructing the FVoxelSurfaceType: a
		// refused asset is not remembered and is reported again on the next try.
		EXPECT_EQ(CountMessages(TEXT("cannot be registered")), 2) << Case.bSmart;
		// Raw value 2 is plain index 1. It must still be the first asset in the plain case, and
		// empty in the smart case, where no plain type was registered.
		EXPECT_EQ(FVoxelSurfaceType::FromRawValue(2).GetSurfaceTypeInterface().Resolve(), Case.bSmart ? nullptr : Assets[0]) << "nothing was overwritten";

		for (UVoxelSurfaceTypeInterface* Asset : Assets)
		{
			// Lets a later collection free the tens of thousands of objects made here.
			Asset->MarkAsGarbage();
		}
		OneMore->MarkAsGarbage();
	}
}

TEST_F(FVoxelSurfaceTypeRegistryTest, ForEachMayRegisterFromItsCallback)
{
	(void)FVoxelSurfaceType(New(TEXT("A")));
	(void)FVoxelSurfaceType(New<UVoxelTestSmartSurfaceType>(TEXT("S")));
	(void)FVoxelSurfaceType(New(TEXT("B")));
	TArray<uint16> Visited;
	// Each visit registers one more plain type. A walk that followed the growing table would find
	// a new entry after each step and not end, so it has to work from the entries present at its
	// start.
	FVoxelSurfaceType::ForEachSurfaceType([&](const FVoxelSurfaceType Type)
	{
		Visited.Add(Type.GetRawValue());
		// A smart surface graph compiled here may register the types it outputs.
		(void)FVoxelSurfaceType(New(TEXT("Output")));
	});
	// By the time the smart type is visited, plain raw values 6 and 8 exist, yet they do not
	// appear.
	EXPECT_EQ(Visited, TArray<uint16>({2, 4, 3})) << "types registered meanwhile are not visited";
	// Three types from before the walk plus one for each of the three visits.
	EXPECT_EQ(LiveRawValues().Num(), 6);
}

TEST_F(FVoxelSurfaceTypeRegistryTest, ThreadsRegisteringAndWalkingAgree)
{
	constexpr int32 NumAssets = 2000;
	TArray<UVoxelSurfaceTypeAsset*> Assets;
	for (int32 Index = 0; Index < NumAssets; Index++)
	{
		// The objects are created here, before any thread starts, so the threads race over
		// registration alone.
		Assets.Add(New(TEXT("Type")));
	}
	// One list per thread, each written only by its own, so they need no lock.
	TArray<uint16> Indices[4];
	std::atomic<bool> bDone{false};
	std::thread Walker([&]
	{
		while (!bDone)
		{
			// Below the smallest raw value, 2, so the first type passes the check. Rising order
			// holds because only plain types are registered here; a smart one would come after
			// them with a value that could be lower.
			int32 Previous = 0;
			FVoxelSurfaceType::ForEachSurfaceType([&](const FVoxelSurfaceType Type)
			{
				EXPECT_GT(Type.GetRawValue(), Previous);
				Previous = Type.GetRawValue();
				// An entry the walk can reach must already have its name, even while other threads
				// are adding more.
				EXPECT_FALSE(Type.GetFName().IsNone());
			});
		}
	});
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < 4; Thread++)
	{
		// The thread number is copied, as the loop variable changes while the thread runs; the
		// rest is shared by reference.
		Threads.emplace_back([&, Thread]
		{
			// Every thread registers every asset, in its own order.
			for (int32 Step = 0; Step < NumAssets; Step++)
			{
				// Even threads go up and odd ones down: at step 0, thread 0 takes asset 0 and
				// thread 1 takes asset 1999. Threads going the same way compete for the same new
				// asset, and opposite ones meet in the middle.
				const int32 Asset = Thread % 2 ? NumAssets - 1 - Step : Step;
				bool bIsSmart = false;
				uint16 Index = 0;
				bool bAdded = false;
				Registry->FindOrAddSurfaceType(Assets[Asset], bIsSmart, Index, bAdded);
				Indices[Thread].Add(Index);
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	// The walker is stopped only after the registering threads are joined, so it keeps walking for
	// as long as the table grows.
	bDone = true;
	Walker.join();

	TSet<uint16> Distinct;
	for (int32 Step = 0; Step < NumAssets; Step++)
	{
		// Thread 1 went backwards, so its result for asset 0 is at position 1999. Both threads
		// must have been given the same index for the same asset.
		EXPECT_EQ(Indices[1][NumAssets - 1 - Step], Indices[0][Step]);
		EXPECT_EQ(Indices[2][Step], Indices[0][Step]);
		Distinct.Add(Indices[0][Step]);
	}
	// No two assets share an index, and with the live count below, no asset was entered twice.
	EXPECT_EQ(Distinct.Num(), NumAssets);
	EXPECT_EQ(LiveRawValues().Num(), NumAssets);
	EXPECT_TRUE(Messages.IsEmpty());
	for (UVoxelSurfaceTypeAsset* Asset : Assets)
	{
		Asset->MarkAsGarbage();
	}
}
