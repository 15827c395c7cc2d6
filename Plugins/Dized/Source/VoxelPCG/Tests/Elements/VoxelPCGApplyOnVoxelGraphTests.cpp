// The procedural node that sets graph parameters on the objects its input names.

#include "Elements/VoxelPCGApplyOnVoxelGraph.h"
#include "Elements/VoxelPCGCallVoxelGraph.h"
#include "PCGLog.h"
#include "Graph/VoxelPCGGraph.h"
#include "PCGNode.h"
#include "PCGParamData.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "HAL/PlatformTime.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	// Owners of parameter overrides whose graph has the double parameter "Length".
	TArray<UPCGCallVoxelGraphSettings*> MakeOwners(const int32 Num)
	{
		// All owners share one graph, so the parameter is declared once, while each owner keeps
		// its own override. A value set on one must not appear on another.
		UVoxelPCGGraph* Graph = NewObject<UVoxelPCGGraph>(GetTransientPackage());
		Graph->GetGuidToParameter().Add(FGuid::NewGuid(), FVoxelParameter{TEXT("Length"), FVoxelPinType::Make<double>()});
		TArray<UPCGCallVoxelGraphSettings*> Owners;
		for (int32 Index = 0; Index < Num; Index++)
		{
			UPCGCallVoxelGraphSettings* Owner = NewObject<UPCGCallVoxelGraphSettings>(GetTransientPackage());
			Owner->Graph = Graph;
			Owners.Add(Owner);
		}
		return Owners;
	}

	// One row per object, its soft path in "Object".
	UPCGParamData* MakeReferences(const TArray<UObject*>& Objects)
	{
		// Row i stands for object i. A null object still gets a row, with a path that resolves to
		// nothing, so the rows after it keep their numbers.
		UPCGParamData* Params = NewObject<UPCGParamData>();
		FPCGMetadataAttribute<FSoftObjectPath>* Attribute = Params->MutableMetadata()->FindOrCreateAttribute<FSoftObjectPath>("Object", FSoftObjectPath(), true, true, true);
		for (const UObject* Object : Objects)
		{
			Attribute->SetValue(Params->MutableMetadata()->AddEntry(), Object ? FSoftObjectPath(Object) : FSoftObjectPath(TEXT("/Game/Nothing.Nothing")));
		}
		return Params;
	}

	// Builds the override side: row i holds the value meant for the object in row i of the
	// references.
	UPCGParamData* MakeLengths(const TArray<double>& Values)
	{
		UPCGParamData* Params = NewObject<UPCGParamData>();
		FPCGMetadataAttribute<double>* Attribute = Params->MutableMetadata()->FindOrCreateAttribute<double>("Length", 0., true, true, true);
		for (const double Value : Values)
		{
			Attribute->SetValue(Params->MutableMetadata()->AddEntry(), Value);
		}
		return Params;
	}

	struct FRun
	{
		TArray<FPCGTaggedData> Output;
	};

	// Runs the node outside any graph or component: builds settings and tagged input, then calls
	// Execute until it reports completion. Each item of In and Overrides becomes a separate tagged
	// data, in order, which is what pairs inputs with overrides.
	FRun RunNode(const TArray<UPCGParamData*>& In, const TArray<UPCGParamData*>& Overrides, const TArray<FPCGObjectPropertyOverrideDescription>& Descriptions, const bool bSynchronous = false)
	{
		UPCGApplyOnVoxelGraphSettings* Settings = NewObject<UPCGApplyOnVoxelGraphSettings>();
		Settings->ObjectReferenceAttribute.Update(TEXT("Object"));
		Settings->PropertyOverrideDescriptions = Descriptions;
		Settings->bSynchronousLoad = bSynchronous;
		UPCGNode* Node = NewObject<UPCGNode>();
		Node->Settings = Settings;

		FPCGDataCollection Input;
		for (UPCGParamData* Data : In)
		{
			FPCGTaggedData& Tagged = Input.TaggedData.AddDefaulted_GetRef();
			Tagged.Data = Data;
			Tagged.Pin = PCGPinConstants::DefaultInputLabel;
		}
		for (UPCGParamData* Data : Overrides)
		{
			FPCGTaggedData& Tagged = Input.TaggedData.AddDefaulted_GetRef();
			Tagged.Data = Data;
			Tagged.Pin = "Property Overrides";
		}
		const FPCGElementPtr Element = Settings->CreateElement();
		FPCGContext* Context = Element->Initialize(Input, nullptr, Node);
		const double Deadline = FPlatformTime::Seconds() + 30.;
		// Execute returns false while work such as an asynchronous load is still pending. The
		// 30-second deadline turns a load that never ends into failed expectations instead of a
		// hanging test.
		while (!Element->Execute(Context) && FPlatformTime::Seconds() < Deadline)
		{
		}
		// The output is copied out first, because the context that holds it is deleted on the next
		// line.
		FRun Result{Context->OutputData.TaggedData};
		delete Context;
		return Result;
	}

	// Input names the attribute to read from the override data, and Target the graph parameter to
	// set.
	FPCGObjectPropertyOverrideDescription Describe(const TCHAR* Input, const TCHAR* Target)
	{
		FPCGObjectPropertyOverrideDescription Description;
		Description.InputSource.Update(Input);
		Description.PropertyTarget = Target;
		return Description;
	}

	// Reduces the output to its data pointers after checking each pin, so that comparing arrays
	// proves the very same data object was passed on and not a copy.
	TArray<const UPCGData*> DataOf(const TArray<FPCGTaggedData>& Tagged)
	{
		TArray<const UPCGData*> Result;
		for (const FPCGTaggedData& Data : Tagged)
		{
			EXPECT_EQ(Data.Pin, PCGPinConstants::DefaultOutputLabel);
			Result.Add(Data.Data.Get());
		}
		return Result;
	}
}

// Entry i of the override data configures the object of entry i; "In" comes out unchanged.
TEST(VoxelPCGApplyTest, EachObjectReadsItsOwnEntry)
{
	for (const bool bSynchronous : {false, true})
	{
		// Owners are made anew for each loading mode; otherwise values left by the first pass
		// could satisfy the checks of the second.
		const TArray<UPCGCallVoxelGraphSettings*> Owners = MakeOwners(3);
		UPCGParamData* In = MakeReferences({Owners[0], Owners[1], Owners[2]});
		const FRun Result = RunNode({In}, {MakeLengths({1., 2., 3.})}, {Describe(TEXT("Length"), TEXT("Length"))}, bSynchronous);
		EXPECT_EQ(DataOf(Result.Output), (TArray<const UPCGData*>{In}));
		for (int32 Index = 0; Index < 3; Index++)
		{
			EXPECT_EQ(Owners[Index]->GetParameter("Length").Get<double>(), 1. + Index) << Index;
		}
	}
}

// Unresolvable references and objects without parameter overrides are skipped; without data on
// "Property Overrides" nothing is set, and "In" still goes on.
TEST(VoxelPCGApplyTest, SkippedObjectsAndMissingOverridesPassTheInputOn)
{
	const TArray<UPCGCallVoxelGraphSettings*> Owners = MakeOwners(1);
	// This object resolves, unlike the null row before it, but has no parameter overrides. The two
	// rows cover both reasons for skipping.
	UPCGPointData* NotAnOwner = NewObject<UPCGPointData>(GetTransientPackage());
	UPCGParamData* In = MakeReferences({nullptr, NotAnOwner, Owners[0]});

	FRun Result = RunNode({In}, {}, {Describe(TEXT("Length"), TEXT("Length"))});
	EXPECT_EQ(DataOf(Result.Output), (TArray<const UPCGData*>{In}));
	// Zero is the parameter's untouched value, as no override was set.
	EXPECT_EQ(Owners[0]->GetParameter("Length").Get<double>(), 0.);

	Result = RunNode({In}, {MakeLengths({1., 2., 3.})}, {Describe(TEXT("Length"), TEXT("Length"))});
	EXPECT_EQ(DataOf(Result.Output), (TArray<const UPCGData*>{In}));
	// The owner sits in row 2 and reads the third value. Skipped rows still count; if they were
	// dropped first, it would get 1.
	EXPECT_EQ(Owners[0]->GetParameter("Length").Get<double>(), 3.);

	// Override data without data ends the execution, reported, without output.
	PCGLog::ResetEntries();
	// A null item still puts a tagged data on the pin, unlike the empty list in the first run,
	// which leaves the pin without data and lets "In" through.
	Result = RunNode({In}, {nullptr}, {Describe(TEXT("Length"), TEXT("Length"))});
	EXPECT_EQ(Result.Output.Num(), 0);
	EXPECT_EQ(PCGLog::GetMessages(), (TArray<FString>{TEXT("Invalid input data for Object Property Overrides pin.")}));
}

// With several override data, the objects of input k read override data k; an input past
// their count reads the first, with a warning. A missing attribute is reported per input and
// the other descriptions still apply.
TEST(VoxelPCGApplyTest, InputDataPickTheirOverrideData)
{
	PCGLog::ResetEntries();
	const TArray<UPCGCallVoxelGraphSettings*> Owners = MakeOwners(3);
	// The description with the missing attribute comes first, so the lengths checked below also
	// show that its failure does not stop the one after it.
	const FRun Result = RunNode(
		{MakeReferences({Owners[0]}), MakeReferences({Owners[1]}), MakeReferences({Owners[2]})},
		{MakeLengths({10.}), MakeLengths({20.})},
		{Describe(TEXT("Missing"), TEXT("Length")), Describe(TEXT("Length"), TEXT("Length"))});
	EXPECT_EQ(Result.Output.Num(), 3);
	EXPECT_EQ(Owners[0]->GetParameter("Length").Get<double>(), 10.);
	EXPECT_EQ(Owners[1]->GetParameter("Length").Get<double>(), 20.);
	// Input 2 has no counterpart among the two override data, so it falls back to data 0 and its
	// value 10.
	EXPECT_EQ(Owners[2]->GetParameter("Length").Get<double>(), 10.);

	const TArray<FString> Messages = PCGLog::GetMessages();
	// Three inputs each report the missing attribute, and the third adds the size warning. That
	// warning comes before the input's own report, which puts it at index 2 and the report at
	// index 3.
	ASSERT_EQ(Messages.Num(), 4);
	EXPECT_EQ(Messages[2], TEXT("The data provided on pin 'Property Overrides' does not have a consistent size with the input index '2'. Will use the first one."));
	for (const int32 Index : {0, 1, 3})
	{
		EXPECT_EQ(Messages[Index], TEXT("Tried to initialize ObjectOverride for input 'Missing', but the attribute 'Missing' does not exist."));
	}
}
