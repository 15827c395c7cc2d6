// Attribute tables inheriting from a parent: entries made from a parent's entry read its values
// until written, through every level of the chain.

#include "Metadata/PCGMetadata.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Adds Num rows to Metadata, each made from the entry of the same index in From.
	TArray<PCGMetadataEntryKey> AddEntriesFrom(UPCGMetadata& Metadata, TConstArrayView<PCGMetadataEntryKey> From)
	{
		TArray<PCGMetadataEntryKey> Keys;
		TArray<TTuple<PCGMetadataEntryKey, PCGMetadataEntryKey>> Entries;
		for (const PCGMetadataEntryKey ParentKey : From)
		{
			const PCGMetadataEntryKey Key = Metadata.AddEntryPlaceholder();
			Keys.Add(Key);
			Entries.Emplace(Key, ParentKey);
		}
		Metadata.AddDelayedEntries(Entries);
		return Keys;
	}

	class FPCGMetadataInheritanceTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Parent = NewObject<UPCGMetadata>();
			Parent->Initialize(nullptr);
			ParentKeys = { Parent->AddEntry(), Parent->AddEntry() };
			FPCGMetadataAttribute<float>* Density = Parent->FindOrCreateAttribute<float>("Density", -1.f, true, true, true);
			ASSERT_NE(Density, nullptr);
			Density->SetValue(ParentKeys[0], 0.25f);
			Density->SetValue(ParentKeys[1], 0.75f);

			Child = NewObject<UPCGMetadata>();
			Child->Initialize(Parent);
		}

		float ReadDensity(const UPCGMetadata& Metadata, const PCGMetadataEntryKey Key) const
		{
			const FPCGMetadataAttribute<float>* Attribute = Metadata.GetConstTypedAttribute<float>("Density");
			EXPECT_NE(Attribute, nullptr);
			return Attribute ? Attribute->GetValueFromItemKey(Key) : -100.f;
		}

		UPCGMetadata* Parent = nullptr;
		UPCGMetadata* Child = nullptr;
		TArray<PCGMetadataEntryKey> ParentKeys;
	};
}

TEST_F(FPCGMetadataInheritanceTest, EntriesMadeFromParentEntriesReadTheirValues)
{
	// Swapped on purpose: each new row reads the row it was made from, not the key it shares.
	const TArray<PCGMetadataEntryKey> Keys = AddEntriesFrom(*Child, { ParentKeys[1], ParentKeys[0], PCGInvalidEntryKey });

	EXPECT_EQ(ReadDensity(*Child, Keys[0]), 0.75f);
	EXPECT_EQ(ReadDensity(*Child, Keys[1]), 0.25f);
	EXPECT_EQ(ReadDensity(*Child, Keys[2]), -1.f) << "a fresh row reads the default";
	EXPECT_EQ(ReadDensity(*Child, ParentKeys[0]), 0.25f) << "the parent's own rows read through";
	EXPECT_EQ(Child->GetLatestAttributeNameOrNone(), FName("Density"));
	EXPECT_EQ(Child->GetLocalItemCount(), 3);
}

TEST_F(FPCGMetadataInheritanceTest, OverridingKeepsInheritedValuesUntilWritten)
{
	const TArray<PCGMetadataEntryKey> Keys = AddEntriesFrom(*Child, { ParentKeys[0], ParentKeys[1] });

	EXPECT_EQ((Child->FindOrCreateAttribute<float>("Density", 0.f, true, false, true)), nullptr) << "no override asked";
	FPCGMetadataAttribute<float>* Density = Child->FindOrCreateAttribute<float>("Density", 0.f, true, true, true);
	ASSERT_NE(Density, nullptr);
	Density->SetValue(Keys[0], 0.5f);

	EXPECT_EQ(ReadDensity(*Child, Keys[0]), 0.5f);
	EXPECT_EQ(ReadDensity(*Child, Keys[1]), 0.75f);
	EXPECT_EQ(ReadDensity(*Parent, ParentKeys[0]), 0.25f) << "the parent is untouched";
	EXPECT_EQ((Child->FindOrCreateAttribute<float>("Density", 0.f, true, false, true)), Density) << "now the child's own";

	FPCGMetadataAttribute<int32>* Retyped = Child->FindOrCreateAttribute<int32>("Density", 7, false, true, true);
	ASSERT_NE(Retyped, nullptr);
	EXPECT_EQ(Retyped->GetValueFromItemKey(Keys[1]), 7) << "a column of another type inherits nothing";
}

TEST_F(FPCGMetadataInheritanceTest, ChainsAndRowsMadeFromRowsOfTheSameTable)
{
	const TArray<PCGMetadataEntryKey> ChildKeys = AddEntriesFrom(*Child, { ParentKeys[1] });
	// A second pass over the same table makes rows from its own older rows.
	const TArray<PCGMetadataEntryKey> Again = AddEntriesFrom(*Child, { ChildKeys[0] });
	EXPECT_EQ(ReadDensity(*Child, Again[0]), 0.75f);

	UPCGMetadata* GrandChild = NewObject<UPCGMetadata>();
	GrandChild->Initialize(Child);
	const TArray<PCGMetadataEntryKey> GrandKeys = AddEntriesFrom(*GrandChild, { Again[0], ParentKeys[0] });
	EXPECT_EQ(ReadDensity(*GrandChild, GrandKeys[0]), 0.75f);
	EXPECT_EQ(ReadDensity(*GrandChild, GrandKeys[1]), 0.25f);

	// Pairs naming no placeholder of the call, or a newer row, take no parent.
	const PCGMetadataEntryKey Placeholder = GrandChild->AddEntryPlaceholder();
	GrandChild->AddDelayedEntries({ MakeTuple(Placeholder, Placeholder + 5), MakeTuple(GrandKeys[0], ParentKeys[1]) });
	EXPECT_EQ(ReadDensity(*GrandChild, Placeholder), -1.f);
	EXPECT_EQ(ReadDensity(*GrandChild, GrandKeys[0]), 0.75f);
}
