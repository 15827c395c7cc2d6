/*
 * Tests how the game's settings object is chosen, loaded from config and reset, and which class
 * flags the asset marker carries. The fixture replaces the global engine for each settings test,
 * because the lookup under test goes through GEngine. Tests set the class directly or through
 * in-memory config text, and TearDown puts back the previous engine and unloads both config files.
 */
#include "Assets/KavriAssetData.h"
#include "Settings/KavriGameUserSettings.h"

#include "Engine/Engine.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// An engine of its own for the test, so the settings object and its class can be chosen.
	class FKavriUserSettingsTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			PreviousEngine = GEngine;
			GEngine = NewObject<UEngine>(GetTransientPackage());
			GEngine->bOpenGameWorldOnInit = false;
			// Rooted so that garbage collection can't take the engine during a test.
			GEngine->AddToRoot();
		}
		void TearDown() override
		{
			// Unrooting comes first, since a rooted object must not be marked as garbage.
			GEngine->RemoveFromRoot();
			GEngine->MarkAsGarbage();
			GEngine = PreviousEngine;
			GConfig->UnloadFile(GGameUserSettingsIni);
			GConfig->UnloadFile(GEngineIni);
			CollectGarbage();
		}

		UEngine* PreviousEngine = nullptr;
	};

	TEST_F(FKavriUserSettingsTest, CustomSettingsOnlyWhenTheEngineUsesTheGameClass)
	{
		EXPECT_EQ(UKavriGameUserSettings::GetCustomGameUserSettings(), nullptr) << "the engine's own class is configured";
		// The engine does have a settings object here, so the null above comes from its class and
		// not from its absence.
		ASSERT_NE(GEngine->GetGameUserSettings(), nullptr);

		GEngine->GameUserSettingsClass = UKavriGameUserSettings::StaticClass();
		GEngine->CreateGameUserSettings();
		EXPECT_EQ(UKavriGameUserSettings::GetCustomGameUserSettings(), GEngine->GetGameUserSettings());

		UEngine* Engine = GEngine;
		GEngine = nullptr;
		EXPECT_EQ(UKavriGameUserSettings::GetCustomGameUserSettings(), nullptr) << "no engine";
		// Put back before the test ends, because TearDown calls through GEngine.
		GEngine = Engine;
	}

	TEST_F(FKavriUserSettingsTest, EngineConfigNamesTheClassAndTheFileHoldsTheValues)
	{
		// Both config texts are in place before the first settings lookup, which is where their
		// values are expected to show.
		GConfig->LoadFromString(GEngineIni, TEXT("[/Script/Engine.Engine]\nGameUserSettingsClassName=/Script/Kavri.KavriGameUserSettings\n"));
		GConfig->LoadFromString(GGameUserSettingsIni, TEXT("[/Script/Kavri.KavriGameUserSettings]\nbEnableMeshBlend=False\nResolutionScaling=62.5\n"));
		UKavriGameUserSettings* Settings = UKavriGameUserSettings::GetCustomGameUserSettings();
		ASSERT_NE(Settings, nullptr);
		EXPECT_FALSE(Settings->bEnableMeshBlend);
		EXPECT_FLOAT_EQ(Settings->ResolutionScaling, 62.5f);
		EXPECT_TRUE(UKavriGameUserSettings::StaticClass()->HasAnyClassFlags(CLASS_ConfigDoNotCheckDefaults));

		// Moved off its default first, so that the reset has something to undo.
		Settings->bUseVSync = true;
		Settings->SetToDefaults();
		EXPECT_TRUE(Settings->bEnableMeshBlend);
		EXPECT_FLOAT_EQ(Settings->ResolutionScaling, 100.0f);
		EXPECT_FALSE(Settings->bUseVSync) << "the engine's defaults come first";
	}

	TEST_F(FKavriUserSettingsTest, ConfiguredNameThatIsNoSettingsClassFallsBack)
	{
		// The name belongs to a real class, but one derived from asset user data and not from the
		// settings; the class set on the engine has to serve instead.
		GConfig->LoadFromString(GEngineIni, TEXT("[/Script/Engine.Engine]\nGameUserSettingsClassName=/Script/Kavri.KavriAssetData\n"));
		GEngine->GameUserSettingsClass = UKavriGameUserSettings::StaticClass();
		EXPECT_NE(UKavriGameUserSettings::GetCustomGameUserSettings(), nullptr);
	}

	TEST(KavriAssetData, IsAnInstancedMarker)
	{
		UClass* Class = UKavriAssetData::StaticClass();
		EXPECT_TRUE(Class->IsChildOf(UAssetUserData::StaticClass()));
		EXPECT_TRUE(Class->HasAnyClassFlags(CLASS_EditInlineNew));
		EXPECT_TRUE(Class->HasAnyClassFlags(CLASS_DefaultToInstanced));
		EXPECT_FALSE(Class->HasAnyClassFlags(CLASS_Abstract));
		EXPECT_NE(NewObject<UKavriAssetData>(), nullptr);
	}
}
