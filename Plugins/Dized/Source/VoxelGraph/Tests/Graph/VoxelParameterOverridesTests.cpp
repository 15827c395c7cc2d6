/*
 * Tests how parameter overrides are compared, set, resolved through a hierarchy of graphs, and
 * repaired after the graph's parameters change. The fixture gives each test a fresh graph and a
 * structure owner that force-enables its overrides; tests that need inheritance add a base graph,
 * and some use the graph itself as the owner that does not force-enable. Overrides are keyed by
 * parameter GUID and carry a cached name, which lets fixup follow a parameter that was recreated.
 * Several tests write the maps directly to set up states that SetParameter would not produce.
 */
#include "VoxelGraphTestOwner.h"
#include "Graph/VoxelParameterOverridesView.h"
#include "PinTypes/VoxelSeed.h"

#include <gtest/gtest.h>

using namespace VoxelGraphTest;

namespace
{
	// Searches by value because the entries fixup puts aside get new GUIDs that a test cannot
	// know. Equality takes in the type: an Integer 2 does not count as a Float 2.
	int32 NumWithValue(const FVoxelParameterOverrides& Overrides, const FVoxelPinValue& Value)
	{
		int32 Num = 0;
		for (const auto& It : Overrides.GuidToValueOverride)
		{
			Num += It.Value.Value == Value ? 1 : 0;
		}
		return Num;
	}

	class FVoxelParameterOverridesTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Graph = NewObject<UVoxelGraph>();
			// Neither the fixture nor the owner is visible to the garbage collector, so the root
			// set is what keeps the graph alive until TearDown.
			Graph->AddToRoot();
			Owner->Graph = Graph;
		}
		void TearDown() override
		{
			Graph->RemoveFromRoot();
		}

		UVoxelGraph* Graph = nullptr;
		// Held by a shared reference from the start because the owner hands out shared pointers to
		// itself.
		TSharedRef<FVoxelTestOverridesOwner> Owner = MakeShared<FVoxelTestOverridesOwner>();
	};
}

TEST(VoxelParameterOverridesEqualityTest, SameEntriesInAnyOrderAreEqual)
{
	const FGuid First = FGuid::NewGuid();
	const FGuid Second = FGuid::NewGuid();
	FVoxelParameterOverrides A;
	A.GuidToValueOverride.Add(First, MakeOverride(FVoxelPinValue::Make(1.f)));
	A.GuidToValueOverride.Add(Second, MakeOverride(FVoxelPinValue::Make(2), false, TEXT("Count")));
	FVoxelParameterOverrides B;
	B.GuidToValueOverride.Add(Second, MakeOverride(FVoxelPinValue::Make(2), false, TEXT("Other name")));
	B.GuidToValueOverride.Add(First, MakeOverride(FVoxelPinValue::Make(1.f)));
	EXPECT_TRUE(A == B) << "order and cached names do not matter";
	// The reflected comparison has to agree with operator==, since generic engine code that
	// compares structures goes this way.
	EXPECT_TRUE(FVoxelParameterOverrides::StaticStruct()->CompareScriptStruct(&A, &B, 0));

	FVoxelParameterOverrides Disabled = B;
	Disabled.GuidToValueOverride[First].bEnable = false;
	EXPECT_FALSE(A == Disabled);
	FVoxelParameterOverrides OtherValue = B;
	OtherValue.GuidToValueOverride[First].Value = FVoxelPinValue::Make(1.5f);
	EXPECT_FALSE(A == OtherValue);
	FVoxelParameterOverrides Fewer = B;
	Fewer.GuidToValueOverride.Remove(Second);
	// Checked from both sides, so an extra entry counts whether it is on the left or on the right.
	EXPECT_FALSE(A == Fewer);
	EXPECT_FALSE(Fewer == A);
}

TEST_F(FVoxelParameterOverridesTest, WithoutGraphEveryCallFailsWithGraphIsNull)
{
	// Replaces the graph that SetUp assigned. The fixture keeps its own pointer, so TearDown still
	// works.
	Owner->Graph = nullptr;
	Owner->Overrides.GuidToValueOverride.Add(FGuid::NewGuid(), MakeOverride(FVoxelPinValue::Make(1.f)));
	const FVoxelParameterOverrides Before = Owner->Overrides;

	FString Error;
	EXPECT_FALSE(Owner->GetParameter(TEXT("Height"), &Error).IsValid());
	EXPECT_EQ(Error, TEXT("Graph is null"));
	// Cleared so the next check cannot pass on the message left by the previous call.
	Error.Reset();
	EXPECT_FALSE(Owner->SetParameter(TEXT("Height"), FVoxelPinValue::Make(1.f), &Error));
	EXPECT_EQ(Error, TEXT("Graph is null"));
	EXPECT_FALSE(Owner->HasParameter(TEXT("Height")));
	EXPECT_FALSE(FVoxelParameterOverridesView::Create(*Owner));
	Owner->FixupParameterOverrides();
	// Without a graph there are no parameters to match against, so fixup has to leave the
	// overrides alone rather than treat them as orphans.
	EXPECT_TRUE(Owner->Overrides == Before);
}

TEST_F(FVoxelParameterOverridesTest, UnknownNamesListEveryParameterWithItsType)
{
	AddParameter(*Graph, TEXT("Height"), FVoxelPinType::Make<float>());
	AddParameter(*Graph, TEXT("Count"), FVoxelPinType::Make<int32>());
	EXPECT_TRUE(Owner->HasParameter(TEXT("Height")));
	EXPECT_FALSE(Owner->HasParameter(TEXT("Width")));

	FString Error;
	EXPECT_FALSE(Owner->GetParameter(TEXT("Width"), &Error).IsValid());
	// Parameters are listed in the order they were added, with their display type names, such as
	// Integer for int32.
	EXPECT_EQ(Error, TEXT("Failed to find Width. Valid parameters: Height (Float), Count (Integer)"));
	Error.Reset();
	EXPECT_FALSE(Owner->SetParameter(TEXT("Width"), FVoxelPinValue::Make(1.f), &Error));
	EXPECT_EQ(Error, TEXT("Failed to find Width. Valid parameters: Height (Float), Count (Integer)"));
	// A failed SetParameter must not leave an entry behind.
	EXPECT_EQ(Owner->Overrides.GuidToValueOverride.Num(), 0);
}

TEST_F(FVoxelParameterOverridesTest, SetParameterAdaptsCastableAndConvertibleValues)
{
	const FGuid Scale = AddParameter(*Graph, TEXT("Scale"), FVoxelPinType::Make<double>());
	const FGuid Count = AddParameter(*Graph, TEXT("Count"), FVoxelPinType::Make<int32>());
	const FGuid Height = AddParameter(*Graph, TEXT("Height"), FVoxelPinType::Make<float>());

	FString Error;
	ASSERT_TRUE(Owner->SetParameter(TEXT("Scale"), FVoxelPinValue::Make(1.5f), &Error)) << TCHAR_TO_UTF8(*Error);
	// A reference into the map, valid until an entry is added. It is last used before the next
	// SetParameter call, which adds one.
	const FVoxelParameterValueOverride& Stored = Owner->Overrides.GuidToValueOverride[Scale];
	EXPECT_TRUE(Stored.bEnable);
	EXPECT_EQ(Stored.CachedName, FName(TEXT("Scale")));
	ASSERT_TRUE(Stored.Value.Is<double>()) << "a Float given to a Double parameter is stored as Double";
	// 1.5 has an exact binary form, so widening from float to double allows an exact comparison.
	EXPECT_EQ(Stored.Value.Get<double>(), 1.5);
	EXPECT_EQ(Owner->GetParameter(TEXT("Scale")).Get<double>(), 1.5);

	// A direct rule (the first component of a vector) and the integer normalisation.
	ASSERT_TRUE(Owner->SetParameter(TEXT("Count"), FVoxelPinValue::Make(FVector(7.9, 1, 2)), &Error)) << TCHAR_TO_UTF8(*Error);
	// The first component, 7.9, is taken and its fraction cut off rather than rounded, giving 7.
	EXPECT_EQ(Owner->Overrides.GuidToValueOverride[Count].Value.Get<int32>(), 7);
	ASSERT_TRUE(Owner->SetParameter(TEXT("Height"), FVoxelPinValue::Make(3), &Error)) << TCHAR_TO_UTF8(*Error);
	EXPECT_EQ(Owner->Overrides.GuidToValueOverride[Height].Value.Get<float>(), 3.f);

	// Replaces the previous override.
	ASSERT_TRUE(Owner->SetParameter(TEXT("Height"), FVoxelPinValue::Make(4.f), &Error));
	EXPECT_EQ(Owner->GetParameter(TEXT("Height")).Get<float>(), 4.f);
	// Four successful calls leave three entries, because the second one for Height replaced the
	// first.
	EXPECT_EQ(Owner->Overrides.GuidToValueOverride.Num(), 3);
}

TEST_F(FVoxelParameterOverridesTest, SetParameterRejectsUnrelatedTypesAndKeepsTheOverrides)
{
	const FGuid Height = AddParameter(*Graph, TEXT("Height"), FVoxelPinType::Make<float>());
	ASSERT_TRUE(Owner->SetParameter(TEXT("Height"), FVoxelPinValue::Make(2.f)));
	// A full copy, so the comparison below covers all entries and not just Height.
	const FVoxelParameterOverrides Before = Owner->Overrides;

	struct FCase
	{
		FVoxelPinValue Value;
		// Null means the expected text is taken from the type's own ToString instead of being
		// fixed in the table.
		const TCHAR* TypeText;
	};
	const FCase Cases[] = {
		{FVoxelPinValue::Make(FName(TEXT("abc"))), TEXT("Name")},   // text would read it as 0
		{FVoxelPinValue::Make(true), TEXT("Boolean")},
		{FVoxelPinValue::Make(FVoxelExposedSeed{TEXT("12")}), nullptr},
		{FVoxelPinValue(), TEXT("INVALID")},
	};
	for (const FCase& Case : Cases)
	{
		FString Error;
		EXPECT_FALSE(Owner->SetParameter(TEXT("Height"), Case.Value, &Error)) << TCHAR_TO_UTF8(*Case.Value.GetType().ToString());
		const FString TypeText = Case.TypeText ? FString(Case.TypeText) : Case.Value.GetType().ToString();
		EXPECT_EQ(Error, TEXT("Invalid parameter type for Height. Parameter has type Float, but value of type ") + TypeText + TEXT(" was passed"));
		// Rejection has to come before any write: the earlier 2.0 must survive each failed call.
		EXPECT_TRUE(Owner->Overrides == Before);
		EXPECT_EQ(Owner->Overrides.GuidToValueOverride[Height].Value.Get<float>(), 2.f);
	}
}

TEST_F(FVoxelParameterOverridesTest, GetParameterResolvesOwnThenInheritedThenDefault)
{
	UVoxelGraph* Base = NewObject<UVoxelGraph>();
	Base->AddToRoot();
	const FGuid Height = AddParameter(*Base, TEXT("Height"), FVoxelPinType::Make<float>());
	// Height is declared on Base alone. From here on the owner finds it through Graph, whose
	// parameters include those of its base.
	Graph->SetBaseGraph(Base);

	EXPECT_EQ(Owner->GetParameter(TEXT("Height")).Get<float>(), 0.f) << "the exposed type's default";
	// The value is set one level closer to the owner each time, and the result follows: default 0,
	// then Base 1, Graph 2 and finally the owner's 3.
	Base->GetParameterOverrides().GuidToValueOverride.Add(Height, MakeOverride(FVoxelPinValue::Make(1.f)));
	EXPECT_EQ(Owner->GetParameter(TEXT("Height")).Get<float>(), 1.f);
	Graph->GetParameterOverrides().GuidToValueOverride.Add(Height, MakeOverride(FVoxelPinValue::Make(2.f)));
	EXPECT_EQ(Owner->GetParameter(TEXT("Height")).Get<float>(), 2.f) << "the more derived graph first";
	// The disabled 3 is skipped, so resolution goes on to Graph and still finds 2.
	Owner->Overrides.GuidToValueOverride.Add(Height, MakeOverride(FVoxelPinValue::Make(3.f), false));
	EXPECT_EQ(Owner->GetParameter(TEXT("Height")).Get<float>(), 2.f) << "a disabled override is ignored";
	Owner->Overrides.GuidToValueOverride[Height].bEnable = true;
	EXPECT_EQ(Owner->GetParameter(TEXT("Height")).Get<float>(), 3.f);

	const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(*Owner);
	ASSERT_TRUE(View);
	const FVoxelParameterOverridesView::FParameter* Parameter = View->FindParameter(Height);
	ASSERT_TRUE(Parameter);
	// The inherited value leaves out the owner's own override: 2 from Graph, although GetParameter
	// now returns 3.
	EXPECT_EQ(View->GetInheritedValue(*Parameter).Get<float>(), 2.f);
	Base->RemoveFromRoot();
}

TEST_F(FVoxelParameterOverridesTest, ViewFindsEveryParameterAndKeepsTheBaseMostOfARepeatedNameOrGuid)
{
	UVoxelGraph* Base = NewObject<UVoxelGraph>();
	Base->AddToRoot();
	Graph->SetBaseGraph(Base);

	// Enough parameters for the lookup tables to grow past their first size and to share
	// slots; names that differ only by their number, as users make them.
	constexpr int32 NumParameters = 300;
	TArray<FGuid> Guids;
	for (int32 Index = 0; Index < NumParameters; ++Index)
	{
		// Even indices go to Base and odd ones to Graph, so the view has to gather parameters from
		// both levels.
		Guids.Add(AddParameter(Index % 2 ? *Graph : *Base, *FString::Printf(TEXT("Value%d"), Index), FVoxelPinType::Make<float>()));
	}
	const FGuid BaseHeight = AddParameter(*Base, TEXT("Height"), FVoxelPinType::Make<float>());
	// Same name as the base parameter but another GUID and type. The base one wins, and this GUID
	// cannot be found in the view at all.
	const FGuid DerivedHeight = AddParameter(*Graph, TEXT("Height"), FVoxelPinType::Make<int32>());
	const FGuid Shared = AddParameter(*Base, TEXT("Shared"), FVoxelPinType::Make<float>());
	// The opposite clash: one GUID declared twice under different names. The base entry wins
	// again, so the name SharedAgain is not found.
	Graph->GetGuidToParameter().Add(Shared, FVoxelParameter{TEXT("SharedAgain"), FVoxelPinType::Make<int32>()});

	const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(*Owner);
	ASSERT_TRUE(View);
	// 304 declarations, of which the two clashing ones in Graph are skipped: 300 numbered
	// parameters plus Height and Shared.
	EXPECT_EQ(View->GetParameters().Num(), NumParameters + 2) << "the derived Height and the repeated GUID are skipped";
	for (int32 Index = 0; Index < NumParameters; ++Index)
	{
		const FName Name(*FString::Printf(TEXT("Value%d"), Index));
		const FVoxelParameterOverridesView::FParameter* ByGuid = View->FindParameter(Guids[Index]);
		ASSERT_TRUE(ByGuid) << Index;
		EXPECT_EQ(ByGuid->Name, Name);
		// Compares pointers, as both lookups must lead to the same entry and not to equal copies.
		EXPECT_EQ(View->FindParameter(Name), ByGuid);
		EXPECT_EQ(ByGuid->Owner, &View->GetOwner().Get());
	}
	ASSERT_TRUE(View->FindParameter(TEXT("Height")));
	EXPECT_EQ(View->FindParameter(TEXT("Height"))->Guid, BaseHeight);
	EXPECT_FALSE(View->FindParameter(DerivedHeight));
	ASSERT_TRUE(View->FindParameter(Shared));
	EXPECT_EQ(View->FindParameter(Shared)->Name, FName(TEXT("Shared")));
	EXPECT_FALSE(View->FindParameter(TEXT("SharedAgain")));
	EXPECT_FALSE(View->FindParameter(FGuid::NewGuid()));
	// The indices stop at 299, so this is the nearest name that must not be found.
	EXPECT_FALSE(View->FindParameter(TEXT("Value300")));

	EXPECT_FALSE(View->HasInheritedOverrides());
	Base->GetParameterOverrides().GuidToValueOverride.Add(BaseHeight, MakeOverride(FVoxelPinValue::Make(1.f), false));
	// The same view is asked again after Base changed, so the answer must reflect the current
	// overrides and not the state when the view was created.
	EXPECT_TRUE(View->HasInheritedOverrides()) << "disabled overrides count: the hierarchy holds one";
	Base->RemoveFromRoot();
}

TEST_F(FVoxelParameterOverridesTest, FixupFollowsAParameterRecreatedUnderTheSameName)
{
	const FGuid Old = AddParameter(*Graph, TEXT("Height"), FVoxelPinType::Make<float>());
	ASSERT_TRUE(Owner->SetParameter(TEXT("Height"), FVoxelPinValue::Make(5.f)));
	// Removing and adding gives the parameter a new GUID, so the stored override no longer matches
	// by key. Its cached name, set by SetParameter, is what connects the two.
	Graph->GetGuidToParameter().Remove(Old);
	const FGuid New = AddParameter(*Graph, TEXT("Height"), FVoxelPinType::Make<float>());

	Owner->FixupParameterOverrides();
	// The entry is moved, not copied: the old key must be gone.
	EXPECT_FALSE(Owner->Overrides.GuidToValueOverride.Contains(Old));
	ASSERT_TRUE(Owner->Overrides.GuidToValueOverride.Contains(New));
	EXPECT_EQ(Owner->Overrides.GuidToValueOverride[New].Value.Get<float>(), 5.f);

	// Without a parameter of its name, an override is kept as it is, for when it comes back.
	Graph->GetGuidToParameter().Remove(New);
	Owner->FixupParameterOverrides();
	EXPECT_EQ(Owner->Overrides.GuidToValueOverride[New].Value.Get<float>(), 5.f);
}

TEST_F(FVoxelParameterOverridesTest, FixupConvertsToANewTypeAndKeepsLostValuesAside)
{
	const FGuid Lossy = AddParameter(*Graph, TEXT("Lossy"), FVoxelPinType::Make<float>());
	const FGuid Exact = AddParameter(*Graph, TEXT("Exact"), FVoxelPinType::Make<float>());
	const FGuid Vector = AddParameter(*Graph, TEXT("Vector"), FVoxelPinType::Make<FVector>());
	ASSERT_TRUE(Owner->SetParameter(TEXT("Lossy"), FVoxelPinValue::Make(1.5f)));
	ASSERT_TRUE(Owner->SetParameter(TEXT("Exact"), FVoxelPinValue::Make(2.f)));
	ASSERT_TRUE(Owner->SetParameter(TEXT("Vector"), FVoxelPinValue::Make(FVector(1, 2, 3))));

	// The types change under the same GUIDs, so the overrides still match their parameters but
	// hold values of the old type.
	Graph->GetGuidToParameter()[Lossy].Type = FVoxelPinType::Make<int32>();
	Graph->GetGuidToParameter()[Exact].Type = FVoxelPinType::Make<int32>();
	Graph->GetGuidToParameter()[Vector].Type = FVoxelPinType::Make<FRotator>();
	Owner->FixupParameterOverrides();

	const TMap<FGuid, FVoxelParameterValueOverride>& Map = Owner->Overrides.GuidToValueOverride;
	EXPECT_EQ(Map[Lossy].Value.Get<int32>(), 1);
	EXPECT_EQ(Map[Exact].Value.Get<int32>(), 2);
	EXPECT_FALSE(Map.Contains(Vector)) << "no conversion to a rotator: the override goes";
	// The four entries are Lossy as Integer 1, Exact as Integer 2, and the two values put aside,
	// Float 1.5 and the vector.
	EXPECT_EQ(Map.Num(), 4) << "1.5 and the vector are kept under new GUIDs, 2.0 converted without loss";
	EXPECT_EQ(NumWithValue(Owner->Overrides, FVoxelPinValue::Make(1.5f)), 1);
	EXPECT_EQ(NumWithValue(Owner->Overrides, FVoxelPinValue::Make(FVector(1, 2, 3))), 1);
	// 2.0 becomes 2 and nothing is lost, so no Float copy is put aside.
	EXPECT_EQ(NumWithValue(Owner->Overrides, FVoxelPinValue::Make(2.f)), 0);
}

TEST_F(FVoxelParameterOverridesTest, FixupDropsOverridesThatChangeNothing)
{
	UVoxelGraph* Base = NewObject<UVoxelGraph>();
	Base->AddToRoot();
	const FGuid Height = AddParameter(*Base, TEXT("Height"), FVoxelPinType::Make<float>());
	// This makes 3 the inherited value of Height, against which the cases below are judged.
	Base->GetParameterOverrides().GuidToValueOverride.Add(Height, MakeOverride(FVoxelPinValue::Make(3.f)));
	Graph->SetBaseGraph(Base);

	struct FCase
	{
		bool bForceEnable;
		bool bEnable;
		float Value;
		bool bKept;
	};
	const FCase Cases[] = {
		{false, true, 3.f, true},   // the graph chose the inherited value explicitly
		{false, false, 3.f, false}, // disabled and equal: nothing to keep
		{false, false, 4.f, true},  // disabled but different: kept for later
		{true, true, 3.f, false},   // force-enabled and equal
		{true, true, 4.f, true},
	};
	for (const FCase& Case : Cases)
	{
		// The structure owner force-enables its overrides and Graph does not. Both inherit from
		// Base, so the same entry can be judged under either rule.
		IVoxelParameterOverridesOwner& CaseOwner = Case.bForceEnable ? static_cast<IVoxelParameterOverridesOwner&>(*Owner) : *Graph;
		// Clears the chosen owner alone. When the structure owner's rows run, Graph still holds
		// the disabled 4 from the third row; being disabled it is ignored, and the inherited value
		// stays 3.
		CaseOwner.GetParameterOverrides().GuidToValueOverride.Reset();
		CaseOwner.GetParameterOverrides().GuidToValueOverride.Add(Height, MakeOverride(FVoxelPinValue::Make(Case.Value), Case.bEnable));
		CaseOwner.FixupParameterOverrides();
		EXPECT_EQ(CaseOwner.GetParameterOverrides().GuidToValueOverride.Contains(Height), Case.bKept)
			<< Case.bForceEnable << Case.bEnable << Case.Value;
		// A disabled override is ignored by GetParameter even when fixup keeps it.
		if (Case.bKept && !Case.bEnable)
		{
			// The kept entry holds 4 but is disabled, so the inherited 3 is what callers get.
			EXPECT_EQ(CaseOwner.GetParameter(TEXT("Height")).Get<float>(), 3.f);
		}
	}
	Base->RemoveFromRoot();
}

// Without an inherited override the value compared with is the exposed type's default, whether
// the hierarchy holds no override at all or only overrides of other parameters.
TEST_F(FVoxelParameterOverridesTest, FixupDropsOverridesEqualToTheDefaultWhenNothingIsInherited)
{
	UVoxelGraph* Base = NewObject<UVoxelGraph>();
	Base->AddToRoot();
	const FGuid Height = AddParameter(*Base, TEXT("Height"), FVoxelPinType::Make<float>());
	const FGuid Width = AddParameter(*Base, TEXT("Width"), FVoxelPinType::Make<float>());
	Graph->SetBaseGraph(Base);

	struct FCase
	{
		bool bBaseOverridesWidth;
		bool bForceEnable;
		bool bEnable;
		float Value;
		bool bKept;
	};
	const FCase Cases[] = {
		{false, true, true, 0.f, false},
		{false, true, true, 2.f, true},
		{false, false, false, 0.f, false},
		{false, false, true, 0.f, true},
		{true, true, true, 0.f, false},
		{true, true, true, 2.f, true},
		{true, false, false, 0.f, false},
		{true, false, true, 0.f, true},
	};
	for (const FCase& Case : Cases)
	{
		// Base is shared by all cases, so its overrides are emptied before the row decides whether
		// Width gets one.
		Base->GetParameterOverrides().GuidToValueOverride.Reset();
		if (Case.bBaseOverridesWidth)
		{
			// An override for Width must not affect how Height is judged; its comparison value
			// remains the default 0.
			Base->GetParameterOverrides().GuidToValueOverride.Add(Width, MakeOverride(FVoxelPinValue::Make(5.f)));
		}
		IVoxelParameterOverridesOwner& CaseOwner = Case.bForceEnable ? static_cast<IVoxelParameterOverridesOwner&>(*Owner) : *Graph;
		CaseOwner.GetParameterOverrides().GuidToValueOverride.Reset();
		CaseOwner.GetParameterOverrides().GuidToValueOverride.Add(Height, MakeOverride(FVoxelPinValue::Make(Case.Value), Case.bEnable));
		CaseOwner.FixupParameterOverrides();
		// An entry of 0 goes when it is disabled or force-enabled, but stays when Graph enabled
		// it, since that records an explicit choice. A 2 differs from the default and stays.
		EXPECT_EQ(CaseOwner.GetParameterOverrides().GuidToValueOverride.Contains(Height), Case.bKept)
			<< Case.bBaseOverridesWidth << Case.bForceEnable << Case.bEnable << Case.Value;
	}
	Base->RemoveFromRoot();
}

TEST_F(FVoxelParameterOverridesTest, EachOwnerDrawsItsSeedOnce)
{
	const FGuid Seed = AddParameter(*Graph, TEXT("Seed"), FVoxelPinType::Make<FVoxelSeed>());
	// The parameter has no override yet, and fixup itself adds one holding the drawn seed.
	Owner->FixupParameterOverrides();
	ASSERT_TRUE(Owner->Overrides.GuidToValueOverride.Contains(Seed));
	const FVoxelParameterValueOverride& Override = Owner->Overrides.GuidToValueOverride[Seed];
	EXPECT_TRUE(Override.bEnable);
	// The parameter is declared as FVoxelSeed, but the override stores its exposed form, a
	// structure with the seed as text.
	ASSERT_TRUE(Override.Value.IsUniformStruct(FVoxelExposedSeed::StaticStruct()));
	// Copied by value, so the comparison after the second fixup does not depend on the entry it
	// came from.
	const FString Text = Override.Value.Get<FVoxelExposedSeed>().Seed;
	ASSERT_EQ(Text.Len(), 8);
	for (const TCHAR Char : Text)
	{
		EXPECT_TRUE(Char >= 'A' && Char <= 'Z') << TCHAR_TO_UTF8(*Text);
	}

	// A second run must find the existing seed and keep it; a new draw would change the value the
	// owner already uses.
	Owner->FixupParameterOverrides();
	EXPECT_EQ(Owner->GetParameter(TEXT("Seed")).Get<FVoxelExposedSeed>().Seed, Text) << "drawn once";
}

// The text depends on the number alone: two objects given 0 must agree, while 0 and 12345 must
// differ.
TEST(VoxelExposedSeedTest, RandomizeIsEightCapitalLettersFixedByTheNumber)
{
	FVoxelExposedSeed First;
	FVoxelExposedSeed Second;
	FVoxelExposedSeed::Randomize(First, 0);
	FVoxelExposedSeed::Randomize(Second, 0);
	EXPECT_EQ(First.Seed, Second.Seed);
	EXPECT_EQ(First.Seed.Len(), 8);
	FVoxelExposedSeed::Randomize(Second, 12345);
	EXPECT_NE(First.Seed, Second.Seed);
	// Covers the ends of the unsigned range and the lone top bit. Treated as signed, the last two
	// would be negative, and a negative remainder would give characters below A.
	for (const uint32 Number : {0u, 1u, 0xFFFFFFFFu, 0x80000000u})
	{
		FVoxelExposedSeed Seed;
		FVoxelExposedSeed::Randomize(Seed, Number);
		for (const TCHAR Char : Seed.Seed)
		{
			EXPECT_TRUE(Char >= 'A' && Char <= 'Z') << Number;
		}
	}
}
