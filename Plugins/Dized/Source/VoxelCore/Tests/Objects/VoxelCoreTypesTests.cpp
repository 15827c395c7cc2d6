/*
 * Checks the module's reflected types: which names are registered, what defaults engine-made
 * values get, and how copies, asset ids, settings, the texture helper and invalidation frames
 * behave. Much of this reads process-wide state, such as the object table, the config cache,
 * console variables and class default objects. Steps that prepare that state therefore come before
 * the calls that read it. Assets made here are marked as garbage and collected once they have
 * served.
 */
#include "VoxelStructTestTypes.h"
#include "Render/ApplyVoxelShaderHooksCommandlet.h"
#include "Objects/VoxelAsset.h"
#include "Objects/VoxelAssetIcon.h"
#include "Math/VoxelFalloff.h"
#include "Dependencies/VoxelInvalidationFrame.h"
#include "Render/VoxelShaderHooksSettings.h"
#include "Render/VoxelTextureUtilitiesHelper.h"
#include "Math/VoxelInterval.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "HAL/IConsoleManager.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/Class.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "UObject/PrimaryAssetId.h"
#include "UObject/UObjectIterator.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
	// Collects the names of live objects of type T whose outermost package is the core module's.
	// Reflection drops the F and U prefixes of structures and classes but keeps the E of enums,
	// which is why the lists below are spelled as they are.
	template <typename T>
	TSet<FString> NamesInVoxelCore()
	{
		TSet<FString> Names;
		for (TObjectIterator<T> It; It; ++It)
		{
			if (It->GetOutermost()->GetName() == TEXT("/Script/VoxelCore"))
			{
				Names.Add(It->GetName());
			}
		}
		return Names;
	}

	// The default of 1 differs from the 42 written to the config in the settings test, so a
	// section that was not applied shows up.
	TAutoConsoleVariable<int32> CVarTestSettingsValue(TEXT("voxel.test.SettingsValue"), 1, TEXT("Set from the test settings section"));
}

TEST(VoxelCoreTypes, ThePackageHoldsTheCoreReflectedTypes)
{
	// The bounds and range structures live with the bounds code; every other name here is built
	// in this module, and nothing outside the list is registered under the package.
	const TSet<FString> BoundsStructs = {TEXT("VoxelBox"), TEXT("VoxelBox2D"), TEXT("VoxelIntBox"), TEXT("VoxelIntBox2D"), TEXT("VoxelInterval"),
		TEXT("VoxelIntInterval"), TEXT("VoxelOctahedron"), TEXT("VoxelFloatRange"), TEXT("VoxelInt32Range")};
	const TSet<FString> Structs = {TEXT("VoxelAssetIcon"), TEXT("VoxelFuture"), TEXT("VoxelVirtualStruct"), TEXT("VoxelBulkData"), TEXT("VoxelBulkHintData"),
		TEXT("VoxelFalloff"), TEXT("VoxelInstancedStruct"), TEXT("VoxelInvalidationFrame"), TEXT("VoxelInvalidationFrame_String"),
		TEXT("VoxelInvalidationSource_Object"), TEXT("VoxelMessageToken"), TEXT("VoxelMessageToken_Group"), TEXT("VoxelMessageToken_Text"),
		TEXT("VoxelMessageToken_Object"), TEXT("VoxelMessageToken_Pin")};
	const TSet<FString> Classes = {TEXT("ApplyVoxelShaderHooksCommandlet"), TEXT("VoxelAsset"), TEXT("VoxelDeveloperSettings"),
		TEXT("VoxelShaderHooksSettings"), TEXT("VoxelTextureUtilitiesHelper"), TEXT("VoxelTickerWorldSubsystem")};
	const TSet<FString> Enums = {TEXT("EVoxelAxis"), TEXT("EVoxelFalloffType"), TEXT("EVoxelTextureChannel")};

	const TSet<FString> FoundStructs = NamesInVoxelCore<UScriptStruct>();
	for (const FString& Name : Structs)
	{
		EXPECT_TRUE(FoundStructs.Contains(Name)) << TCHAR_TO_UTF8(*Name);
	}
	// The reverse direction: a new structure in the package fails here until it is listed. Bounds
	// structures are accepted when found, but their absence is not an error.
	for (const FString& Name : FoundStructs)
	{
		EXPECT_TRUE(Structs.Contains(Name) || BoundsStructs.Contains(Name)) << TCHAR_TO_UTF8(*Name);
	}
	// Equal counts together with the lookup of each name make the two sets equal, so an unlisted
	// class fails too. The enums are checked in the same way.
	EXPECT_EQ(NamesInVoxelCore<UClass>().Num(), Classes.Num());
	for (const FString& Name : Classes)
	{
		EXPECT_TRUE(NamesInVoxelCore<UClass>().Contains(Name)) << TCHAR_TO_UTF8(*Name);
	}
	EXPECT_EQ(NamesInVoxelCore<UEnum>().Num(), Enums.Num());
	for (const FString& Name : Enums)
	{
		EXPECT_TRUE(NamesInVoxelCore<UEnum>().Contains(Name)) << TCHAR_TO_UTF8(*Name);
	}

	EXPECT_TRUE(UVoxelDeveloperSettings::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
	EXPECT_TRUE(UApplyVoxelShaderHooksCommandlet::StaticClass()->HasAnyClassFlags(CLASS_Transient));
	EXPECT_EQ(UVoxelShaderHooksSettings::StaticClass()->GetConfigName(), FName(TEXT("EditorPerProjectUserSettings")));
	// Ties the number 4 to its name. Reordering the entries so that 4 names another one would fail
	// here.
	EXPECT_EQ(StaticEnum<EVoxelFalloffType>()->GetNameStringByValue(4), TEXT("Tip"));
}

TEST(VoxelCoreTypes, EngineMadeValuesStartWithTheirDefaults)
{
	// The value is built from its UScriptStruct, so this checks the defaults seen by engine code
	// that knows only the reflected type.
	const TSharedRef<FVoxelFalloff> Falloff = FVoxelUtilities::MakeSharedStruct<FVoxelFalloff>(FVoxelFalloff::StaticStruct());
	EXPECT_EQ(Falloff->Type, EVoxelFalloffType::Smooth);
	EXPECT_EQ(Falloff->Amount, 0.5f);
	EXPECT_EQ(sizeof(EVoxelFalloffType), 1u);

	const TSharedRef<FVoxelAssetIcon> Icon = FVoxelUtilities::MakeSharedStruct<FVoxelAssetIcon>(FVoxelAssetIcon::StaticStruct());
	uint32 Bits = 0;
	// Comparing the bits catches a default that differs in the last place. G must equal R, and A
	// must be exactly 1.
	std::memcpy(&Bits, &Icon->Color.R, 4);
	EXPECT_EQ(Bits, 0x3D1D8A55u);
	EXPECT_EQ(Icon->Color.G, Icon->Color.R);
	EXPECT_EQ(Icon->Color.A, 1.f);
	EXPECT_FALSE(Icon->bCustomIcon);
	EXPECT_EQ(Icon->IconColor, FLinearColor(1.f, 1.f, 1.f, 1.f));

	// Ranges start as 0 to 1, not as an empty range at zero.
	EXPECT_EQ(*FVoxelUtilities::MakeSharedStruct<FVoxelFloatRange>(FVoxelFloatRange::StaticStruct()), FVoxelFloatRange(0.f, 1.f));
	EXPECT_EQ(*FVoxelUtilities::MakeSharedStruct<FVoxelInt32Range>(FVoxelInt32Range::StaticStruct()), FVoxelInt32Range(0, 1));
}

TEST(VoxelCoreTypes, EngineCopyOfBulkDataLeavesTheWeakSelfReferenceAlone)
{
	const TSharedRef<FVoxelBulkData> Source = FVoxelUtilities::MakeSharedStruct<FVoxelBulkData>(FVoxelBulkData::StaticStruct());
	const TSharedRef<FVoxelBulkData> Dest = FVoxelUtilities::MakeSharedStruct<FVoxelBulkData>(FVoxelBulkData::StaticStruct());
	// The copy must carry the data but not the weak reference each value holds to itself. If it
	// were copied too, AsShared on Dest would hand out Source, and with it shared ownership of the
	// wrong object.
	FVoxelBulkData::StaticStruct()->CopyScriptStruct(&Dest.Get(), &Source.Get());
	EXPECT_EQ(Dest->AsShared().Get(), &Dest.Get());
	EXPECT_EQ(Source->AsShared().Get(), &Source.Get());
}

TEST(VoxelCoreTypes, PrimaryAssetIdIsInvalidForTheDefaultObjectOnly)
{
	const UVoxelAsset* Default = GetDefault<UVoxelAsset>();
	// The class default object is a template and not an asset, so it must not produce an id under
	// which it could be registered.
	EXPECT_FALSE(Default->GetPrimaryAssetId().IsValid());

	UVoxelAsset* Asset = NewObject<UVoxelAsset>(nullptr, TEXT("MyVoxelAsset"));
	const FPrimaryAssetId Id = Asset->GetPrimaryAssetId();
	// The type is the class name without its U prefix, and the name is that of the object itself.
	EXPECT_EQ(Id.PrimaryAssetType.Name, FName(TEXT("VoxelAsset")));
	EXPECT_EQ(Id.PrimaryAssetName, FName(TEXT("MyVoxelAsset")));
	Asset->MarkAsGarbage();
	CollectGarbage();
}

TEST(VoxelCoreTypes, SettingsApplyTheConsoleVariablesOfTheirClassSection)
{
	// The config cache may not exist yet when the test runs by itself, and LoadFromString below
	// needs it.
	if (!GConfig)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	const FString Section = UVoxelTestSettings::StaticClass()->GetPathName();
	EXPECT_EQ(Section, TEXT("/Script/VoxelCoreTests.VoxelTestSettings"));
	// The section must be in the config before the GetDefault call below, after which the variable
	// is expected to have gone from 1 to 42. The section header is the path name of the settings
	// class.
	GConfig->LoadFromString(GEngineIni, FString::Printf(TEXT("[%s]\nvoxel.test.SettingsValue=42\n"), *Section));

	const UVoxelTestSettings* Settings = GetDefault<UVoxelTestSettings>();
	EXPECT_EQ(CVarTestSettingsValue.GetValueOnGameThread(), 42);
	// The recorded source matters as well as the value: a console variable ignores a later write
	// of lower priority, while one typed at the console still overrides a value from an ini file.
	EXPECT_EQ(CVarTestSettingsValue->GetFlags() & ECVF_SetByMask, ECVF_SetBySystemSettingsIni);
	EXPECT_EQ(Settings->GetContainerName(), FName(TEXT("Project")));
	EXPECT_EQ(Settings->GetCategoryName(), FName(TEXT("Plugins")));
	EXPECT_EQ(GetDefault<UVoxelShaderHooksSettings>()->GetContainerName(), FName(TEXT("Editor")));
}

TEST(VoxelCoreTypes, TextureHelperLooksForThePluginArrayOnlyWithThePlugin)
{
	// Makes sure the default object exists before the static functions are asked for its results.
	GetDefault<UVoxelTextureUtilitiesHelper>();
	// No texture assets exist here: the helper must cope with both being missing.
	EXPECT_EQ(UVoxelTextureUtilitiesHelper::GetDefaultTexture(), nullptr);
	// The flag must be set exactly when the plug-in is found; without it there is no path worth
	// looking up.
	EXPECT_EQ(UVoxelTextureUtilitiesHelper::HasLookedForDefaultTextureArray(), IPluginManager::Get().FindPlugin(TEXT("Dized")).IsValid());
}

TEST(VoxelCoreTypes, InvalidationFramesHashAndName)
{
	const TSharedRef<FVoxelInvalidationFrame_String> Frame = FVoxelUtilities::MakeSharedStruct<FVoxelInvalidationFrame_String>(FVoxelInvalidationFrame_String::StaticStruct());
	Frame->String = TEXT("Stamp moved");
	EXPECT_EQ(Frame->GetHash(), FVoxelUtilities::HashString(TEXT("Stamp moved")));
	EXPECT_EQ(Frame->ToString(), TEXT("Stamp moved"));
	// The copy is requested through the base type but keeps the derived structure, so its text
	// survives.
	const TSharedRef<FVoxelInvalidationFrame> Copy = Frame->MakeSharedCopy<FVoxelInvalidationFrame>();
	EXPECT_EQ(Copy->ToString(), TEXT("Stamp moved"));

	UVoxelAsset* Asset = NewObject<UVoxelAsset>(nullptr, TEXT("Source"));
	const TSharedRef<FVoxelInvalidationSource_Object> Source = FVoxelUtilities::MakeSharedStruct<FVoxelInvalidationSource_Object>(FVoxelInvalidationSource_Object::StaticStruct());
	Source->Object = FVoxelObjectPtr(Asset);
	EXPECT_EQ(Source->ToString(), TEXT("Source"));
	// The hash covers the 16 raw bytes of the object pointer with seed 0. Changing that type's
	// size or layout changes the hashes.
	EXPECT_EQ(Source->GetHash(), FVoxelUtilities::MurmurHashBytes(&Source->Object, 16, 0));
	Asset->MarkAsGarbage();
	CollectGarbage();
	// The frame refers to its object weakly, so it outlives the asset and falls back to the null
	// name.
	EXPECT_EQ(Source->ToString(), TEXT("<null>"));
}
