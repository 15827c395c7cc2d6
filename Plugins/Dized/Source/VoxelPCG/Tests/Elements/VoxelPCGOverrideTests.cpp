// Attribute values of a node's override data applied to a structure's properties and to the
// graph parameters of an owner.

#include "VoxelPCGGraphTestTypes.h"
#include "Elements/VoxelPCGCallVoxelGraph.h"
#include "PCGLog.h"
#include "Elements/VoxelPCGObjectPropertyOverrides.h"
#include "Graph/VoxelPCGGraph.h"
#include "PCGParamData.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	// Two rows: "Count" 3, 4 (int32), "Length" 1.5, 2.5 (double), "Where" (1, 2, 3), (4, 5, 6),
	// "Text" "a", "b".
	UPCGParamData* MakeRows()
	{
		UPCGParamData* Params = NewObject<UPCGParamData>();
		UPCGMetadata* Metadata = Params->MutableMetadata();
		// Each attribute gets a default here, which is what a point or row without its own value
		// would read. The loop below gives both rows a value in all four attributes, so no default
		// shows up in the results.
		FPCGMetadataAttribute<int32>* Count = Metadata->FindOrCreateAttribute<int32>("Count", 0, true, true, true);
		FPCGMetadataAttribute<double>* Length = Metadata->FindOrCreateAttribute<double>("Length", 0., true, true, true);
		FPCGMetadataAttribute<FVector>* Where = Metadata->FindOrCreateAttribute<FVector>("Where", FVector::ZeroVector, true, true, true);
		FPCGMetadataAttribute<FString>* Text = Metadata->FindOrCreateAttribute<FString>("Text", FString(), true, true, true);
		for (int32 Row = 0; Row < 2; Row++)
		{
			// One entry key is shared by the four attributes, which is what makes their values a
			// single row.
			const PCGMetadataEntryKey Key = Metadata->AddEntry();
			Count->SetValue(Key, 3 + Row);
			Length->SetValue(Key, 1.5 + Row);
			Where->SetValue(Key, FVector(1. + 3 * Row, 2. + 3 * Row, 3. + 3 * Row));
			Text->SetValue(Key, Row == 0 ? TEXT("a") : TEXT("b"));
		}
		return Params;
	}

	FPCGObjectPropertyOverrideDescription Describe(const TCHAR* Input, const TCHAR* Target)
	{
		FPCGObjectPropertyOverrideDescription Description;
		// Update parses the text as a selector: a plain name such as "Count" means an attribute,
		// "$Density" a point property and "@Last" the latest attribute.
		Description.InputSource.Update(Input);
		// The target stays a plain string and may be a dotted path, as in "Inner.Count", which
		// reaches into a nested structure.
		Description.PropertyTarget = Target;
		return Description;
	}
}

// Each description resolves or is reported and skipped; the rest apply, per row, in order.
TEST(VoxelPCGOverrideTest, ObjectOverridesWriteTheTargetsProperties)
{
	// The log is shared between tests and compared as a whole below, so entries left by an earlier
	// test would break the comparison.
	PCGLog::ResetEntries();
	const TArray<FPCGObjectPropertyOverrideDescription> Descriptions = {
		Describe(TEXT("Count"), TEXT("Height")),
		Describe(TEXT("Where"), TEXT("Offset")),
		Describe(TEXT("Count"), TEXT("Inner.Count")),
		Describe(TEXT("Length"), TEXT("Scale")),
		Describe(TEXT("Text"), TEXT("Label")),
		Describe(TEXT("Text"), TEXT("Offset")),
		Describe(TEXT("Nope"), TEXT("Height")),
		Describe(TEXT("Count"), TEXT("Missing")),
		Describe(TEXT("Count"), TEXT("Flags")),
		// Writes Height again: the later value wins.
		Describe(TEXT("Length"), TEXT("Height")),
	};
	FVoxelPCGTestOverrideTarget Target;
	FVoxelPCGObjectPropertyOverrides Overrides;
	// The keys hold the address of Target, so Apply writes straight into it. Target is declared
	// before Overrides and therefore outlives it.
	Overrides.OutputKeys = MakeUnique<FPCGAttributeAccessorKeysSingleObjectPtr>(&Target);
	Overrides.Initialize(Descriptions, FVoxelPCGTestOverrideTarget::StaticStruct(), MakeRows(), nullptr);
	// Of the ten descriptions four fail: "Text" to "Offset", "Nope", "Missing" and "Flags". The
	// two that write Height count separately, which leaves six.
	EXPECT_EQ(Overrides.Overrides.Num(), 6);
	// Messages come in the order of the descriptions. The failed conversion and the missing
	// property each give two, a specific reason and then the general failure; "Nope" and "Flags"
	// give one each.
	EXPECT_EQ(PCGLog::GetMessages(), (TArray<FString>{
		TEXT("ObjectOverride cannot set input 'Text' to output 'Offset'. Cannot convert type 'String' to type 'Vector'. Will be skipped."),
		TEXT("Failed to initialize override 'Text' for property Offset on object 'VoxelPCGTestOverrideTarget'."),
		TEXT("Tried to initialize ObjectOverride for input 'Nope', but the attribute 'Nope' does not exist."),
		TEXT("ObjectOverride for object property 'Missing' is invalid or unsupported. Check the attribute or property selection."),
		TEXT("Failed to initialize override 'Count' for property Missing on object 'VoxelPCGTestOverrideTarget'."),
		TEXT("Failed to initialize override 'Count' for property Flags on object 'VoxelPCGTestOverrideTarget'."),
	}));

	for (int32 Row = 0; Row < 2; Row++)
	{
		Overrides.Apply(Row);
		// For row 0 Height first receives 3 from "Count" and then 1.5 from "Length", so 1.5 shows
		// that the overrides ran in list order.
		EXPECT_EQ(Target.Height, 1.5 + Row);
		// The double is narrowed to float; 1.5 and 2.5 are exact in both types, so plain equality
		// holds.
		EXPECT_EQ(Target.Scale, float(1.5 + Row));
		EXPECT_EQ(Target.Offset, FVector(1. + 3 * Row, 2. + 3 * Row, 3. + 3 * Row));
		EXPECT_EQ(Target.Inner.Count, 3 + Row);
		EXPECT_EQ(Target.Label, FName(Row == 0 ? TEXT("a") : TEXT("b")));
		// The override for Flags was dropped during Initialize, so the property keeps its initial
		// value through both rows.
		EXPECT_EQ(Target.Flags, 0);
	}
}

TEST(VoxelPCGOverrideTest, EdgeCasesOfTheObjectList)
{
	PCGLog::ResetEntries();
	FVoxelPCGTestOverrideTarget Target;
	{
		FVoxelPCGObjectPropertyOverrides Overrides;
		Overrides.OutputKeys = MakeUnique<FPCGAttributeAccessorKeysSingleObjectPtr>(&Target);
		// Without a structure to resolve targets against, the whole list is dropped with a single
		// message, even though this description is valid in the first test.
		Overrides.Initialize({Describe(TEXT("Count"), TEXT("Height"))}, nullptr, MakeRows(), nullptr);
		EXPECT_EQ(Overrides.Overrides.Num(), 0);
		EXPECT_EQ(PCGLog::GetMessages(), (TArray<FString>{TEXT("Failed to initialize property overrides. No template object was provided.")}));
	}
	{
		FVoxelPCGObjectPropertyOverrides Overrides;
		Overrides.OutputKeys = MakeUnique<FPCGAttributeAccessorKeysSingleObjectPtr>(&Target);
		Overrides.Initialize({}, FVoxelPCGTestOverrideTarget::StaticStruct(), MakeRows(), nullptr);
		// Applying an empty list must be harmless. Height is still 0 because the block above
		// applied nothing either.
		Overrides.Apply(0);
		EXPECT_EQ(Overrides.Overrides.Num(), 0);
		EXPECT_EQ(Target.Height, 0.);
	}

	// A point property is read from the points, "@Last" is the data's latest attribute.
	UPCGPointData* Points = NewObject<UPCGPointData>();
	Points->InitializeMetadata();
	FPCGPoint& Point = Points->GetMutablePoints().AddDefaulted_GetRef();
	Point.Density = 0.25f;
	// The entry links the point to its attribute values. Without it the lookups for this point
	// would give the attributes' defaults.
	Point.MetadataEntry = Points->MutableMetadata()->AddEntry();
	Points->MutableMetadata()->FindOrCreateAttribute<double>("Huge", 0., true, true, true)->SetValue(Point.MetadataEntry, 1e30);
	Points->MutableMetadata()->FindOrCreateAttribute<int32>("First", 0, true, true, true)->SetValue(Point.MetadataEntry, 7);
	// Creation order matters: "Second" is made last, so "@Last" must give its 9 and not the 7 of
	// "First".
	Points->MutableMetadata()->FindOrCreateAttribute<int32>("Second", 0, true, true, true)->SetValue(Point.MetadataEntry, 9);
	FVoxelPCGObjectPropertyOverrides Overrides;
	Overrides.OutputKeys = MakeUnique<FPCGAttributeAccessorKeysSingleObjectPtr>(&Target);
	Overrides.Initialize({Describe(TEXT("$Density"), TEXT("Scale")), Describe(TEXT("@Last"), TEXT("Inner.Count"))}, FVoxelPCGTestOverrideTarget::StaticStruct(), Points, nullptr);
	Overrides.Apply(0);
	EXPECT_EQ(Target.Scale, 0.25f);
	EXPECT_EQ(Target.Inner.Count, 9);

	// A value past the target's range saturates.
	FVoxelPCGObjectPropertyOverrides Narrowing;
	Narrowing.OutputKeys = MakeUnique<FPCGAttributeAccessorKeysSingleObjectPtr>(&Target);
	Narrowing.Initialize({Describe(TEXT("Huge"), TEXT("Inner.Count"))}, FVoxelPCGTestOverrideTarget::StaticStruct(), Points, nullptr);
	Narrowing.Apply(0);
	// 1e30 is far above 2147483647, the largest int32. Inner.Count held 9 from the previous
	// overrides, so the maximum also proves that a write took place.
	EXPECT_EQ(Target.Inner.Count, MAX_int32);
}

// Graph parameters are set by name from the attribute's type: a string sets a name parameter,
// a vector the vector structure parameter; a parameter the owner refuses is reported with its text.
TEST(VoxelPCGOverrideTest, GraphParameterOverridesSetTheOwnersParameters)
{
	UVoxelPCGGraph* Graph = NewObject<UVoxelPCGGraph>(GetTransientPackage());
	Graph->GetGuidToParameter().Add(FGuid::NewGuid(), FVoxelParameter{TEXT("Length"), FVoxelPinType::Make<double>()});
	Graph->GetGuidToParameter().Add(FGuid::NewGuid(), FVoxelParameter{TEXT("Label"), FVoxelPinType::Make<FName>()});
	Graph->GetGuidToParameter().Add(FGuid::NewGuid(), FVoxelParameter{TEXT("Where"), FVoxelPinType::Make<FVector>()});
	UPCGCallVoxelGraphSettings* Owner = NewObject<UPCGCallVoxelGraphSettings>();
	// The parameter names are looked up in this graph, so it must be set before the overrides are
	// applied.
	Owner->Graph = Graph;

	PCGLog::ResetEntries();
	TArray<FVoxelPCGGraphParameterOverride> Overrides;
	// The owner is not passed here, so a bad target name cannot be noticed yet. "Nope" fails
	// because its input is missing, while "Unknown" stays in the list: five descriptions, four
	// overrides, one message.
	InitializeGraphParameterOverrides(Overrides, {
		Describe(TEXT("Length"), TEXT("Length")),
		Describe(TEXT("Text"), TEXT("Label")),
		Describe(TEXT("Where"), TEXT("Where")),
		Describe(TEXT("Nope"), TEXT("Length")),
		Describe(TEXT("Count"), TEXT("Unknown")),
	}, MakeRows(), nullptr);
	EXPECT_EQ(Overrides.Num(), 4);
	ASSERT_EQ(PCGLog::GetMessages().Num(), 1);

	// Row 1 is applied without row 0, so the values expected below are those of the second row.
	ApplyGraphParameterOverrides(Overrides, 1, *Owner, nullptr);
	EXPECT_EQ(Owner->GetParameter("Length").Get<double>(), 2.5);
	EXPECT_EQ(Owner->GetParameter("Label").Get<FName>(), FName("b"));
	EXPECT_EQ(Owner->GetParameter("Where").Get<FVector>(), FVector(4., 5., 6.));
	// The refusal of "Unknown", in the owner's words.
	const TArray<FString> Messages = PCGLog::GetMessages();
	// The message about "Nope" is still at index 0, so the refusal is at index 1. The assertion
	// stops the test before that index is read if the count differs.
	ASSERT_EQ(Messages.Num(), 2);
	EXPECT_FALSE(Messages[1].IsEmpty());
}
