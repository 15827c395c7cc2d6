/*
 * Checks the voxel material expression classes through reflection, newly created objects and a
 * save and load in memory. GetCases describes what each class shows in the material editor, and
 * the first test walks that table. SwitchNames is shared by two tests: it is both the output list
 * of the internal switch and the input list of the switch's input struct, so a pin added, renamed
 * or moved on one side must change on the other too. All objects are created in the transient
 * package and belong to no asset.
 */
#include "Render/VoxelMaterialExpressions.h"

#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Startup/DizedCustomVersions.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
	// An unnamed output would print as the text None, so it is turned into an empty string that
	// the table can state.
	TArray<FString> GetOutputNames(const UMaterialExpression& Expression)
	{
		TArray<FString> Names;
		for (const FExpressionOutput& Output : Expression.Outputs)
		{
			Names.Add(Output.OutputName.IsNone() ? FString() : Output.OutputName.ToString());
		}
		return Names;
	}

	// The order matters as well as the names, since whole arrays are compared.
	const TArray<FString> SwitchNames = {
		TEXT("Attributes"), TEXT("BaseColor"), TEXT("Specular"), TEXT("Roughness"), TEXT("Normal"), TEXT("WorldHeight"), TEXT("Opacity"),
		TEXT("Mask"), TEXT("Displacement"), TEXT("Mask4"), TEXT("ScatteringCoefficients"), TEXT("AbsorptionCoefficients"), TEXT("PhaseG"),
		TEXT("ColorScaleBehindWater"),
	};

	// What is expected of one expression class.
	struct FExpressionCase
	{
		// A function and not a class pointer, so StaticClass runs when a test calls it. The
		// lambdas in the table capture nothing and so convert to this type.
		UClass* (*Class)();
		// Whether the class has a menu category; the others must have none.
		bool bPublic;
		TArray<FString> Outputs;
		// Whether serializing the class records the plugin's custom version in the archive.
		bool bVoxelVersion;
		// Whether the class returns a texture from GetReferencedTexture.
		bool bReferencesTexture;
	};

	TArray<FExpressionCase> GetCases()
	{
		// Builds the eight layer names first and then the eight weights, so Weight 0 is output 8
		// and not output 1.
		TArray<FString> InfoOutputs;
		for (const TCHAR* Prefix : {TEXT("Layer"), TEXT("Weight")})
		{
			for (int32 Index = 0; Index < 8; ++Index)
			{
				InfoOutputs.Add(FString::Printf(TEXT("%s %d"), Prefix, Index));
			}
		}
		// An empty name is the engine's one unnamed default output.
		return {
			{[] { return UMaterialExpressionGetVoxelFlatNormal::StaticClass(); }, true, {TEXT("Value")}, true, false},
			{[] { return UMaterialExpressionGetVoxelMaterialInfo::StaticClass(); }, true, InfoOutputs, true, false},
			{[] { return UMaterialExpressionGetVoxelMetadata::StaticClass(); }, true, {TEXT("Value")}, true, true},
			{[] { return UMaterialExpressionGetVoxelRandom::StaticClass(); }, true, {TEXT("Value")}, true, false},
			{[] { return UMaterialExpressionNaniteDisplacementSwitch::StaticClass(); }, false, {FString()}, true, false},
			{[] { return UMaterialExpressionVoxelLayer::StaticClass(); }, true, {TEXT("Layer Index")}, true, false},
			{[] { return UMaterialExpressionVoxelMegaMaterialInternalSwitch::StaticClass(); }, false, SwitchNames, false, true},
			{[] { return UMaterialExpressionVoxelMegaMaterialSwitch::StaticClass(); }, false, {FString()}, true, false},
			{[] { return UMaterialExpressionVoxelNaniteMaterialHook::StaticClass(); }, false, {FString()}, false, true},
		};
	}

	// Creates an expression from a class known only at run time. CastChecked stops the run if the
	// class is not a material expression.
	UMaterialExpression* NewExpression(UClass* Class)
	{
		return CastChecked<UMaterialExpression>(NewObject<UObject>(GetTransientPackage(), Class));
	}
}

TEST(VoxelMaterialExpressions, CategoriesOutputsVersionAndTextureOfEachClass)
{
	const TArray<FExpressionCase> Cases = GetCases();
	// A new row has to raise this count, and NumPublic below if its class has a category.
	ASSERT_EQ(Cases.Num(), 9);
	int32 NumPublic = 0;
	for (const FExpressionCase& Case : Cases)
	{
		UClass* Class = Case.Class();
		// Adds the class name to each failure inside the loop.
		SCOPED_TRACE(testing::Message() << TCHAR_TO_UTF8(*Class->GetName()));
		EXPECT_TRUE(Class->IsChildOf(UMaterialExpression::StaticClass()));
		const UMaterialExpression* Expression = NewExpression(Class);

		// Asserted because element 0 is read next.
		ASSERT_EQ(Expression->MenuCategories.Num(), Case.bPublic ? 1 : 0);
		if (Case.bPublic)
		{
			EXPECT_EQ(Expression->MenuCategories[0].ToString(), TEXT("Rediz Ezider"));
			++NumPublic;
		}
		EXPECT_EQ(GetOutputNames(*Expression), Case.Outputs);

		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		// Serialize is not const, although saving is all that happens here. The bytes are thrown
		// away; what counts is the list of custom versions the writer collects on the way.
		const_cast<UMaterialExpression*>(Expression)->Serialize(Writer);
		// CustomVer gives -1 for a version that was never recorded.
		EXPECT_EQ(Writer.CustomVer(FDizedCustomVersion::GUID) != -1, Case.bVoxelVersion);

		const UObject* Texture = Expression->GetReferencedTexture();
		EXPECT_EQ(Texture != nullptr, Case.bReferencesTexture);
		if (Texture)
		{
			EXPECT_EQ(Texture->GetPathName(), TEXT("/Engine/EngineResources/DefaultTexture.DefaultTexture"));
		}
	}
	EXPECT_EQ(NumPublic, 5);
}

TEST(VoxelMaterialExpressions, MaterialInfoShowsItsSixteenOutputNames)
{
	const UMaterialExpressionGetVoxelMaterialInfo* Info = NewObject<UMaterialExpressionGetVoxelMaterialInfo>(GetTransientPackage());
	// The checks below index up to 15, so a wrong count has to end the test here.
	ASSERT_EQ(Info->Outputs.Num(), 16);
	EXPECT_EQ(Info->Outputs[0].OutputName, FName(TEXT("Layer 0")));
	EXPECT_EQ(Info->Outputs[7].OutputName, FName(TEXT("Layer 7")));
	EXPECT_EQ(Info->Outputs[8].OutputName, FName(TEXT("Weight 0")));
	EXPECT_EQ(Info->Outputs[15].OutputName, FName(TEXT("Weight 7")));
	// Sixteen outputs can be told apart only by their names, while the metadata expression has a
	// single one.
	EXPECT_TRUE(Info->bShowOutputNameOnPin);
	EXPECT_FALSE(NewObject<UMaterialExpressionGetVoxelMetadata>(GetTransientPackage())->bShowOutputNameOnPin);
}

TEST(VoxelMaterialExpressions, PropertiesAreEditableAsAuthorsNeedThem)
{
	// bEdit means that the property appears in the details panel, and bReadOnly that it is greyed
	// out there. Rows with both false must still be found by name, so those members have to stay
	// reflected properties even though nobody can see them.
	const struct
	{
		UClass* (*Class)();
		const TCHAR* Property;
		bool bEdit;
		bool bReadOnly;
	} Cases[] = {
		{[] { return UMaterialExpressionGetVoxelMetadata::StaticClass(); }, TEXT("Metadata"), true, false},
		{[] { return UMaterialExpressionGetVoxelMetadata::StaticClass(); }, TEXT("bInterpolateMetadata"), true, false},
		{[] { return UMaterialExpressionGetVoxelMetadata::StaticClass(); }, TEXT("MetadataIndex"), false, false},
		{[] { return UMaterialExpressionGetVoxelRandom::StaticClass(); }, TEXT("Seed"), true, false},
		{[] { return UMaterialExpressionGetVoxelRandom::StaticClass(); }, TEXT("SurfaceTypeSeed"), true, true},
		{[] { return UMaterialExpressionGetVoxelRandom::StaticClass(); }, TEXT("Min"), true, false},
		{[] { return UMaterialExpressionGetVoxelRandom::StaticClass(); }, TEXT("Max"), true, false},
		{[] { return UMaterialExpressionNaniteDisplacementSwitch::StaticClass(); }, TEXT("Default"), false, false},
		{[] { return UMaterialExpressionNaniteDisplacementSwitch::StaticClass(); }, TEXT("Nanite"), false, false},
		{[] { return UMaterialExpressionVoxelMegaMaterialInternalSwitch::StaticClass(); }, TEXT("Target"), true, true},
		{[] { return UMaterialExpressionVoxelMegaMaterialInternalSwitch::StaticClass(); }, TEXT("bEnablePixelDepthOffset"), true, true},
		{[] { return UMaterialExpressionVoxelMegaMaterialInternalSwitch::StaticClass(); }, TEXT("bEnableSmoothBlends"), true, true},
		{[] { return UMaterialExpressionVoxelMegaMaterialInternalSwitch::StaticClass(); }, TEXT("bEnableDitherNoiseTexture"), true, true},
		{[] { return UMaterialExpressionVoxelMegaMaterialInternalSwitch::StaticClass(); }, TEXT("IndexToInputs"), false, false},
		{[] { return UMaterialExpressionVoxelMegaMaterialSwitch::StaticClass(); }, TEXT("Default"), false, false},
		{[] { return UMaterialExpressionVoxelMegaMaterialSwitch::StaticClass(); }, TEXT("Dized"), false, false},
		{[] { return UMaterialExpressionVoxelMegaMaterialSwitch::StaticClass(); }, TEXT("bIsMegaMaterial"), false, false},
		{[] { return UMaterialExpressionVoxelNaniteMaterialHook::StaticClass(); }, TEXT("Input"), false, false},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << TCHAR_TO_UTF8(*Case.Class()->GetName()) << "." << TCHAR_TO_UTF8(Case.Property));
		const FProperty* Property = Case.Class()->FindPropertyByName(Case.Property);
		// Fails on a renamed property, and stops before the null pointer is used.
		ASSERT_NE(Property, nullptr);
		EXPECT_EQ(Property->HasAnyPropertyFlags(CPF_Edit), Case.bEdit);
		EXPECT_EQ(Property->HasAnyPropertyFlags(CPF_EditConst), Case.bReadOnly);
	}

	// The defaults of new objects. A graph that never touched these values depends on them, so a
	// change here alters what its nodes do.
	const UMaterialExpressionGetVoxelMetadata* Metadata = NewObject<UMaterialExpressionGetVoxelMetadata>(GetTransientPackage());
	EXPECT_EQ(Metadata->Metadata, nullptr);
	EXPECT_TRUE(Metadata->bInterpolateMetadata);
	EXPECT_EQ(Metadata->MetadataIndex, -1);
	const UMaterialExpressionGetVoxelRandom* Random = NewObject<UMaterialExpressionGetVoxelRandom>(GetTransientPackage());
	EXPECT_TRUE(Random->Seed.Seed.IsEmpty() && Random->SurfaceTypeSeed.Seed.IsEmpty());
	EXPECT_EQ(Random->Min, 0.f);
	EXPECT_EQ(Random->Max, 1.f);
	const UMaterialExpressionVoxelMegaMaterialInternalSwitch* Switch = NewObject<UMaterialExpressionVoxelMegaMaterialInternalSwitch>(GetTransientPackage());
	EXPECT_EQ(Switch->Target, EVoxelMegaMaterialTarget::NonNanite);
	EXPECT_FALSE(Switch->bEnablePixelDepthOffset || Switch->bEnableSmoothBlends || Switch->bEnableDitherNoiseTexture);
	EXPECT_EQ(Switch->IndexToInputs.Num(), 0);
	EXPECT_FALSE(NewObject<UMaterialExpressionVoxelMegaMaterialSwitch>(GetTransientPackage())->bIsMegaMaterial);
}

TEST(VoxelMaterialExpressions, SwitchInputsAreNamedAsTheInternalSwitchOutputs)
{
	const UScriptStruct* Struct = FVoxelMegaMaterialSwitchInputs::StaticStruct();
	TArray<FString> Inputs;
	TArray<FString> Others;
	// Fields come in the order of declaration, so the comparison below also checks the order of
	// the struct's members.
	for (TFieldIterator<FProperty> It(Struct); It; ++It)
	{
		// CastField gives null for a property that is not a struct, such as the bool.
		// DisplacementScaling is a struct but not an expression input, so it goes to Others as
		// well.
		const FStructProperty* StructProperty = CastField<FStructProperty>(*It);
		(StructProperty && StructProperty->Struct == FExpressionInput::StaticStruct() ? Inputs : Others).Add(It->GetName());
	}
	EXPECT_EQ(Inputs, SwitchNames);
	// The parentheses keep the macro from splitting the list at its comma.
	EXPECT_EQ(Others, (TArray<FString>{TEXT("bTangentSpaceNormal"), TEXT("DisplacementScaling")}));

	const FVoxelMegaMaterialSwitchInputs Defaults;
	EXPECT_FALSE(Defaults.BaseColor.IsConnected() || Defaults.ColorScaleBehindWater.IsConnected());
	EXPECT_FALSE(Defaults.bTangentSpaceNormal);
	EXPECT_EQ(Defaults.DisplacementScaling.Magnitude, 4.f);
	EXPECT_EQ(Defaults.DisplacementScaling.Center, 0.5f);
}

TEST(VoxelMaterialExpressions, SavedPropertiesLoadBack)
{
	UMaterialExpressionGetVoxelRandom* Saved = NewObject<UMaterialExpressionGetVoxelRandom>(GetTransientPackage());
	// Each value differs from its default, so a property that was not saved or not loaded cannot
	// pass by accident.
	Saved->Seed.Seed = TEXT("Forest");
	Saved->SurfaceTypeSeed.Seed = TEXT("Rock");
	Saved->Min = -2.f;
	Saved->Max = 7.5f;
	UMaterialExpressionVoxelMegaMaterialInternalSwitch* SavedSwitch = NewObject<UMaterialExpressionVoxelMegaMaterialInternalSwitch>(GetTransientPackage());
	SavedSwitch->Target = EVoxelMegaMaterialTarget::Lumen;
	// Add with a key alone returns the new, default-built entry, of which one flag is changed.
	SavedSwitch->IndexToInputs.Add(FVoxelMaterialRenderIndex(3)).bTangentSpaceNormal = true;

	TArray<uint8> Bytes;
	// Both objects go into one archive with nothing between them, so they have to be read back in
	// the same order.
	FMemoryWriter Writer(Bytes);
	Saved->Serialize(Writer);
	SavedSwitch->Serialize(Writer);

	UMaterialExpressionGetVoxelRandom* Loaded = NewObject<UMaterialExpressionGetVoxelRandom>(GetTransientPackage());
	UMaterialExpressionVoxelMegaMaterialInternalSwitch* LoadedSwitch = NewObject<UMaterialExpressionVoxelMegaMaterialInternalSwitch>(GetTransientPackage());
	FMemoryReader Reader(Bytes);
	// The raw bytes do not carry the custom versions, so they are handed over before anything is
	// loaded. Without them the reader would treat the data as saved before those versions existed.
	Reader.SetCustomVersions(Writer.GetCustomVersions());
	Loaded->Serialize(Reader);
	LoadedSwitch->Serialize(Reader);
	// Reading past the end sets this error, which would show that saving and loading disagree on
	// the size.
	ASSERT_FALSE(Reader.IsError());
	EXPECT_EQ(Loaded->Seed.Seed, TEXT("Forest"));
	EXPECT_EQ(Loaded->SurfaceTypeSeed.Seed, TEXT("Rock"));
	EXPECT_EQ(Loaded->Min, -2.f);
	EXPECT_EQ(Loaded->Max, 7.5f);
	EXPECT_EQ(LoadedSwitch->Target, EVoxelMegaMaterialTarget::Lumen);
	// Looked up with Find first, because the index operator used below does not accept a missing
	// key.
	ASSERT_NE(LoadedSwitch->IndexToInputs.Find(FVoxelMaterialRenderIndex(3)), nullptr);
	EXPECT_TRUE(LoadedSwitch->IndexToInputs[FVoxelMaterialRenderIndex(3)].bTangentSpaceNormal);
	// The member nobody set comes back with the struct's default.
	EXPECT_EQ(LoadedSwitch->IndexToInputs[FVoxelMaterialRenderIndex(3)].DisplacementScaling.Magnitude, 4.f);
}
