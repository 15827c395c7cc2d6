/*
 * Checks that per-point parameter values stay lined up with the points of a spline while points
 * are edited, the component is saved and loaded, and the graph declaring the parameters changes.
 * The values live in a metadata subobject, in a map from parameter Guid to an entry with a type, a
 * default and a value list. Some tests edit points through the component and watch the lists
 * follow; others call the metadata's operations directly. Helpers fill entries and read them back
 * as plain floats, so one expectation compares a whole list, its length and order included.
 */
#include "Stamps/Splines/VoxelSplineComponent.h"
#include "Stamps/Splines/VoxelSplineMetadata.h"
#include "Stamps/Splines/VoxelSplineStampParameters.h"
#include "Graph/VoxelGraph.h"
#include "PinValues/VoxelPinValueOps.h"
#include "Misc/PackageName.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
	const FGuid WidthGuid(1, 2, 3, 4);
	const FGuid OffsetGuid(5, 6, 7, 8);

	// Appends to the entry if the Guid already has one. The returned reference points into the
	// map, so don't add another Guid while still using it.
	FVoxelSplineMetadataValues& AddFloatEntry(UVoxelSplineMetadata& Metadata, const FGuid& Guid, std::initializer_list<float> Values, const float Default = 0.f)
	{
		FVoxelSplineMetadataValues& Entry = Metadata.GuidToValues.FindOrAdd(Guid);
		// The name is the same for any Guid passed in; entries are told apart by Guid, not by
		// name.
		Entry.Parameter.Name = TEXT("Width");
		Entry.Parameter.Type = FVoxelPinType::Make<float>();
		Entry.DefaultValue = FVoxelPinValue::Make(Default);
		for (const float Value : Values)
		{
			Entry.Values.Add(FVoxelInstancedStruct::Make(FVoxelPinValue::Make(Value)));
		}
		return Entry;
	}

	// The float values of an entry, NaN for a slot that holds no float pin value.
	TArray<float> Floats(const UVoxelSplineMetadata& Metadata, const FGuid& Guid)
	{
		TArray<float> Result;
		for (const FVoxelInstancedStruct& Value : Metadata.GuidToValues.FindChecked(Guid).Values)
		{
			const FVoxelPinValue* PinValue = Value.GetPtr<FVoxelPinValue>();
			// NaN compares unequal even to itself, so a slot with the wrong content fails whatever
			// list the test expects.
			Result.Add(PinValue && PinValue->Is<float>() ? PinValue->Get<float>() : NAN);
		}
		return Result;
	}

	// Relies on a new component having no points, so NumPoints is the final count. Nothing roots
	// the result, so it must not be used across a garbage collection.
	UVoxelSplineComponent& MakeSpline(const int32 NumPoints)
	{
		UVoxelSplineComponent* Spline = NewObject<UVoxelSplineComponent>(GetTransientPackage());
		for (int32 Index = 0; Index < NumPoints; ++Index)
		{
			Spline->AddSplinePoint(FVector(100.0 * Index, 0, 0), ESplineCoordinateSpace::Local);
		}
		return *Spline;
	}
}

TEST(VoxelSplineComponent, ANewComponentOwnsAnEmptyMetadataSubobject)
{
	UVoxelSplineComponent& Spline = MakeSpline(0);
	ASSERT_NE(Spline.Metadata, nullptr);
	EXPECT_EQ(Spline.Metadata->GetFName(), FName("Metadata"));
	EXPECT_EQ(Spline.Metadata->GetOuter(), &Spline);
	EXPECT_TRUE(Spline.Metadata->GuidToValues.IsEmpty());
	EXPECT_EQ(Spline.GetSplinePointsMetadata(), Spline.Metadata);
	// The const and non-const getters are separate overloads, so both are called.
	EXPECT_EQ(static_cast<const UVoxelSplineComponent&>(Spline).GetSplinePointsMetadata(), Spline.Metadata);
}

TEST(VoxelSplineComponent, PointEditsKeepValuesWithTheirPoints)
{
	UVoxelSplineComponent& Spline = MakeSpline(3);
	// The default 9 matches none of the values, so a new point filled from it would show up in the
	// lists below.
	AddFloatEntry(*Spline.Metadata, WidthGuid, {1.f, 2.f, 3.f}, 9.f);

	// New points hold zero, neither the default nor a neighbour's value.
	Spline.AddSplinePointAtIndex(FVector(50, 0, 0), 1, ESplineCoordinateSpace::Local);
	EXPECT_EQ(Floats(*Spline.Metadata, WidthGuid), (TArray<float>{1.f, 0.f, 2.f, 3.f}));
	Spline.AddSplinePoint(FVector(400, 0, 0), ESplineCoordinateSpace::Local);
	EXPECT_EQ(Floats(*Spline.Metadata, WidthGuid), (TArray<float>{1.f, 0.f, 2.f, 3.f, 0.f}));
	// Moving a point keeps its value.
	Spline.SetLocationAtSplinePoint(2, FVector(100, 70, 0), ESplineCoordinateSpace::Local);
	// Removes the zero inserted at index 1. The 2 that slides back to index 1 belongs to the point
	// moved just before, which shows the move left it alone.
	Spline.RemoveSplinePoint(1);
	EXPECT_EQ(Floats(*Spline.Metadata, WidthGuid), (TArray<float>{1.f, 2.f, 3.f, 0.f}));
	Spline.ClearSplinePoints();
	EXPECT_TRUE(Floats(*Spline.Metadata, WidthGuid).IsEmpty());
	EXPECT_TRUE(Spline.Metadata->GuidToValues.Contains(WidthGuid)) << "point operations never remove entries";
}

// The component here has no points, so it is the length of the value list, not the spline, that
// decides which indices are accepted.
TEST(VoxelSplineMetadata, PointOperationsIgnoreIndicesOutsideTheValues)
{
	UVoxelSplineMetadata& Metadata = *MakeSpline(0).Metadata;
	AddFloatEntry(Metadata, WidthGuid, {1.f, 2.f, 3.f});
	// With 3 values, insertion accepts 0 to 3, while removal and duplication accept 0 to 2. Each
	// index in this group is outside its range, except the one given to UpdatePoint.
	Metadata.InsertPoint(5, 0.5f, false);
	Metadata.InsertPoint(-1, 0.5f, false);
	Metadata.RemovePoint(-1);
	Metadata.RemovePoint(3);
	Metadata.DuplicatePoint(3);
	// Index 0 is valid, but an update still leaves the stored value as it is.
	Metadata.UpdatePoint(0, 0.5f, false);
	EXPECT_EQ(Floats(Metadata, WidthGuid), (TArray<float>{1.f, 2.f, 3.f}));

	Metadata.DuplicatePoint(1);
	EXPECT_EQ(Floats(Metadata, WidthGuid), (TArray<float>{1.f, 2.f, 2.f, 3.f}));
	// Index 4 equals the current number of values, so this is an append and not an ignored index.
	Metadata.InsertPoint(4, 0.5f, false);
	EXPECT_EQ(Floats(Metadata, WidthGuid), (TArray<float>{1.f, 2.f, 2.f, 3.f, 0.f}));

	UVoxelSplineMetadata& Other = *MakeSpline(0).Metadata;
	AddFloatEntry(Other, WidthGuid, {7.f, 8.f});
	AddFloatEntry(Other, OffsetGuid, {5.f});
	// The arguments are source index, then target index: the 8 at index 1 of Other lands in slot
	// 0.
	Metadata.CopyPoint(&Other, 1, 0);
	// Source index 2 is past the end of {7, 8}, so slot 1 keeps its 2. The next call fails the
	// other way, with a valid source but no slot 9 to write to.
	Metadata.CopyPoint(&Other, 2, 1);
	Metadata.CopyPoint(&Other, 0, 9);
	EXPECT_EQ(Floats(Metadata, WidthGuid), (TArray<float>{8.f, 2.f, 2.f, 3.f, 0.f}));
	// Copying a point fills entries both sides have; it doesn't create one that only the source
	// has.
	EXPECT_FALSE(Metadata.GuidToValues.Contains(OffsetGuid));

	// The argument doesn't become a number of values: the list ends up empty, and the entry itself
	// survives, since Floats looks it up with FindChecked.
	Metadata.Reset(10);
	EXPECT_TRUE(Floats(Metadata, WidthGuid).IsEmpty());
}

TEST(VoxelSplineMetadata, FixupGivesEveryEntryOneValueOfItsTypePerPoint)
{
	UVoxelSplineMetadata& Metadata = *MakeSpline(0).Metadata;
	FVoxelSplineMetadataValues& Entry = AddFloatEntry(Metadata, WidthGuid, {1.f, 2.f}, 5.f);
	// Two values for four points: the existing ones stay in front and the missing two are filled
	// with the default 5.
	Metadata.Fixup(4, nullptr);
	EXPECT_EQ(Floats(Metadata, WidthGuid), (TArray<float>{1.f, 2.f, 5.f, 5.f}));

	// A slot holding something else takes the default; values convert to a changed type.
	Entry.Values[1] = FVoxelInstancedStruct::Make(Entry.Parameter);
	Entry.Values[0] = FVoxelInstancedStruct::Make(FVoxelPinValue::Make(int32(3)));
	// Slot 0 converts from int 3 to 3.0, slot 1 falls back to 5, slot 2 keeps the 5 from the first
	// fixup, and the fourth value is cut off.
	Metadata.Fixup(3, nullptr);
	EXPECT_EQ(Floats(Metadata, WidthGuid), (TArray<float>{3.f, 5.f, 5.f}));

	// Entry refers to the map's own element, so changing the type here is what the next fixup
	// sees. The default has to convert along with the values, or later fills would have the old
	// type.
	Entry.Parameter.Type = FVoxelPinType::Make<FVector>();
	Metadata.Fixup(3, nullptr);
	EXPECT_TRUE(Entry.DefaultValue.Is<FVector>());
	for (const FVoxelInstancedStruct& Value : Entry.Values)
	{
		EXPECT_TRUE(Value.Get<FVoxelPinValue>().Is<FVector>());
	}
}

TEST(VoxelSplineComponent, SavingAndLoadingKeepsTheMetadataValues)
{
	// The process id keeps test processes running at the same time out of each other's
	// directories; remove_all then clears what an earlier run with the same id may have left.
	const std::filesystem::path Directory = std::filesystem::temp_directory_path() / ("KavriVoxelSplineComponentTests_" + std::to_string(getpid()));
	std::filesystem::remove_all(Directory);
	std::filesystem::create_directories(Directory);
	const FString ContentDir = FString(Directory.string().c_str()) + TEXT("/");
	FPackageName::RegisterMountPoint(TEXT("/VoxelSplineComponentTests/"), ContentDir);

	UPackage* Package = CreatePackage(TEXT("/VoxelSplineComponentTests/Spline"));
	// RF_Public lets the object be found from outside its package, and RF_Standalone marks it to
	// be kept without references, which is why the flag is cleared again before collecting.
	UVoxelSplineComponent* Spline = NewObject<UVoxelSplineComponent>(Package, TEXT("Spline"), RF_Public | RF_Standalone);
	AddFloatEntry(*Spline->Metadata, WidthGuid, {1.f, 2.5f}, 4.f);
	// Taken before the rename below, which changes the path the object reports.
	const FString ObjectPath = Spline->GetPathName();
	const FString Filename = FPackageName::LongPackageNameToFilename(Package->GetName(), FPackageName::GetAssetPackageExtension());
	ASSERT_TRUE(UPackage::SavePackage(Package, Spline, *Filename));

	// Frees the original package name. Otherwise LoadObject could find the object still in memory,
	// and the test would pass without reading the file.
	Package->Rename(TEXT("/VoxelSplineComponentTests/Spline_Unloaded"), nullptr);
	Spline->ClearFlags(RF_Standalone);
	Spline->MarkAsGarbage();
	Package->MarkAsGarbage();
	CollectGarbage();

	UVoxelSplineComponent* Loaded = LoadObject<UVoxelSplineComponent>(nullptr, *ObjectPath);
	ASSERT_NE(Loaded, nullptr);
	ASSERT_NE(Loaded->Metadata, nullptr);
	// The subobject must come back owned by the loaded component, not merely be reachable from it.
	EXPECT_EQ(Loaded->Metadata->GetOuter(), Loaded);
	EXPECT_EQ(Floats(*Loaded->Metadata, WidthGuid), (TArray<float>{1.f, 2.5f}));
	const FVoxelSplineMetadataValues& Entry = Loaded->Metadata->GuidToValues.FindChecked(WidthGuid);
	EXPECT_EQ(Entry.Parameter.Name, FName("Width"));
	EXPECT_EQ(Entry.DefaultValue.Get<float>(), 4.f);

	// The loaded objects are released before their mount point and directory go away.
	Loaded->ClearFlags(RF_Standalone);
	Loaded->MarkAsGarbage();
	CollectGarbage();
	FPackageName::UnRegisterMountPoint(TEXT("/VoxelSplineComponentTests/"), ContentDir);
	std::filesystem::remove_all(Directory);
}

namespace
{
	// A graph whose float spline parameter Guid, named Name, defaults to Default.
	void SetFloatSplineParameter(UVoxelGraph& Graph, const FGuid& Guid, const FName Name, const float Default)
	{
		// Adding a Guid that is already there replaces its declaration, so the same helper serves
		// to rename a parameter or change its default. The default travels separately, inside the
		// enabled override value.
		Graph.GetGuidToParameter().Add(Guid, FVoxelParameter{Name, FVoxelPinType::MakeStruct(FVoxelFloatSplineParameter::StaticStruct())});
		FVoxelFloatSplineParameter Parameter;
		Parameter.Default = Default;
		FVoxelParameterValueOverride& Override = Graph.GetParameterOverrides().GuidToValueOverride.FindOrAdd(Guid);
		Override.bEnable = true;
		Override.Value = FVoxelPinValue::Make(Parameter);
	}

	// Keys in iteration order, so comparing the result checks the order of entries as well as
	// which exist.
	TArray<FGuid> Guids(const UVoxelSplineMetadata& Metadata)
	{
		TArray<FGuid> Result;
		for (const auto& It : Metadata.GuidToValues)
		{
			Result.Add(It.Key);
		}
		return Result;
	}
}

// Updating from the graph: entries follow the graph's parameters (its order, renames keeping
// values), points still at the old default follow a changed default, and the value lists are
// fitted to the spline's points.
TEST(VoxelSplineMetadata, UpdateFromGraphFollowsTheGraphsSplineParameters)
{
	UVoxelSplineComponent& Spline = MakeSpline(3);
	UVoxelSplineMetadata& Metadata = *Spline.Metadata;
	UVoxelGraph& Graph = *NewObject<UVoxelGraph>(GetTransientPackage());
	// B is declared before A, so an update that sorted by name would fail the order check.
	SetFloatSplineParameter(Graph, OffsetGuid, TEXT("B"), 0.f);
	SetFloatSplineParameter(Graph, WidthGuid, TEXT("A"), 1.f);
	// A plain float parameter has no per-point values and must get no entry.
	Graph.GetGuidToParameter().Add(FGuid(9, 9, 9, 9), FVoxelParameter{TEXT("Plain"), FVoxelPinType::Make<float>()});

	Metadata.UpdateFromGraph(Graph);
	EXPECT_EQ(Guids(Metadata), (TArray<FGuid>{OffsetGuid, WidthGuid}));
	EXPECT_EQ(Floats(Metadata, WidthGuid), (TArray<float>{1.f, 1.f, 1.f}));
	// The entry stores the type of a single point's value, not the spline parameter struct the
	// graph declares.
	EXPECT_EQ(Metadata.GuidToValues[WidthGuid].Parameter.Type, FVoxelPinType::Make<float>());

	Metadata.GuidToValues[WidthGuid].Values[1] = FVoxelInstancedStruct::Make(FVoxelPinValue::Make(5.f));
	SetFloatSplineParameter(Graph, WidthGuid, TEXT("Renamed"), 2.f);
	Metadata.UpdateFromGraph(Graph);
	// Before the update the list is {1, 5, 1} with old default 1. The two 1s match it and become
	// 2; the edited 5 doesn't and stays.
	EXPECT_EQ(Floats(Metadata, WidthGuid), (TArray<float>{2.f, 5.f, 2.f}));
	EXPECT_EQ(Metadata.GuidToValues[WidthGuid].Parameter.Name, FName(TEXT("Renamed")));
	EXPECT_EQ(Metadata.GuidToValues[WidthGuid].DefaultValue, FVoxelPinValue::Make(2.f));

	// A graph declaring them the other way round reorders the entries; values stay.
	UVoxelGraph& Reordered = *NewObject<UVoxelGraph>(GetTransientPackage());
	SetFloatSplineParameter(Reordered, WidthGuid, TEXT("Renamed"), 2.f);
	SetFloatSplineParameter(Reordered, OffsetGuid, TEXT("B"), 0.f);
	Metadata.UpdateFromGraph(Reordered);
	EXPECT_EQ(Guids(Metadata), (TArray<FGuid>{WidthGuid, OffsetGuid}));
	EXPECT_EQ(Floats(Metadata, WidthGuid), (TArray<float>{2.f, 5.f, 2.f}));

	// Deleting one drops its values; a graph without spline parameters leaves nothing.
	Graph.GetGuidToParameter().Remove(OffsetGuid);
	// Only the declaration was removed, and the override for OffsetGuid is still in the graph, so
	// it is the declarations that decide which entries exist.
	Metadata.UpdateFromGraph(Graph);
	EXPECT_EQ(Guids(Metadata), (TArray<FGuid>{WidthGuid}));
	Graph.GetGuidToParameter().Empty();
	Metadata.UpdateFromGraph(Graph);
	EXPECT_TRUE(Metadata.GuidToValues.IsEmpty());
}

// Without an owning spline, an update keeps the value lists instead of emptying them.
TEST(VoxelSplineMetadata, UpdateFromGraphWithoutASplineKeepsTheValueCounts)
{
	// Its outer is the package rather than a spline component, so there is no point count to fit
	// the list to.
	UVoxelSplineMetadata& Metadata = *NewObject<UVoxelSplineMetadata>(GetTransientPackage());
	AddFloatEntry(Metadata, WidthGuid, {1.f, 2.f});
	UVoxelGraph& Graph = *NewObject<UVoxelGraph>(GetTransientPackage());
	// Same name, type and default as the entry already has, which leaves the value count as the
	// thing under test.
	SetFloatSplineParameter(Graph, WidthGuid, TEXT("Width"), 0.f);
	Metadata.UpdateFromGraph(Graph);
	EXPECT_EQ(Floats(Metadata, WidthGuid), (TArray<float>{1.f, 2.f}));
}

// Spline parameter types carry a per-point value type and default, and their pin-value
// operations mark them as spline parameters.
TEST(VoxelSplineParameter, TypesGiveTheirPointValueTypeAndDefault)
{
	FVoxelFloatSplineParameter Float;
	Float.Default = 3.f;
	EXPECT_EQ(Float.GetValueType(), FVoxelPinType::Make<float>());
	EXPECT_EQ(Float.GetDefaultValue(), FVoxelPinValue::Make(3.f));
	EXPECT_EQ(FVoxelVector2DSplineParameter().GetDefaultValue(), FVoxelPinValue::Make(FVector2D::ZeroVector));
	EXPECT_EQ(FVoxelVectorSplineParameter().GetValueType(), FVoxelPinType::Make<FVector>());
	// The base struct stands for no particular value type, so callers must check validity before
	// using what it returns.
	EXPECT_FALSE(FVoxelSplineParameter().GetValueType().IsValid());

	for (UScriptStruct* Struct : {FVoxelFloatSplineParameter::StaticStruct(), FVoxelVector2DSplineParameter::StaticStruct(), FVoxelVectorSplineParameter::StaticStruct()})
	{
		const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(FVoxelPinType::MakeStruct(Struct), EVoxelPinValueOpsUsage::IsSplineParameter);
		// Stops the test here on a failed lookup, because the next lines dereference Ops.
		ASSERT_TRUE(Ops.IsValid()) << TCHAR_TO_UTF8(*Struct->GetName());
		EXPECT_TRUE(Ops->IsSplineParameter());
		EXPECT_FALSE(Ops->HasPinDefaultValue());
	}
}
