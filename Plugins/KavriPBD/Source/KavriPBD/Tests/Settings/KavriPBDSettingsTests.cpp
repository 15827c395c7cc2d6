/*
 * Pins the plugin's configuration to fixed values: how pool sizes are normalised, what the
 * settings' class default object holds, what a material lookup returns past the end of the list,
 * and what the listed console variables report. Expectations are mainly literals, so changing a
 * default in the plugin means changing it here too.
 */
#include "Containers/StringConv.h"
#include "HAL/IConsoleManager.h"
#include "Settings/KavriPBDConsoleVariables.h"
#include "Settings/KavriPBDSettings.h"

#include <gtest/gtest.h>

#include <bit>

// Clamping has to come before rounding: MAX_int32 would otherwise round up to 2^31, which int32
// cannot hold. Both limits are powers of two themselves, so rounding a clamped count cannot leave
// the range.
TEST(KavriPBDSettings, RoundPoolSizeClampsThenRoundsUpToAPowerOfTwo)
{
	const struct
	{
		int32 Count;
		int32 Expected;
	} Cases[] = {
		{0, 1024},          // raised to the floor
		{-5, 1024},
		{100, 1024},
		{1024, 1024},
		{1025, 2048},       // next power of two
		{131072, 131072},
		{131073, 262144},
		{1048576, 1048576},
		{2000000, 1048576}, // cut to the cap first
		{MAX_int32, 1048576},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(RoundPoolSize(Case.Count), Case.Expected) << Case.Count;
	}
}

TEST(KavriPBDSettings, DefaultsHoldEightMaterialsWithTheCustomOnesAtTheStructureDefaults)
{
	const UKavriPBDSettings* Settings = GetDefault<UKavriPBDSettings>();
	// Stops the test here on a short list, since the checks below index up to element 7.
	ASSERT_EQ(Settings->FluidMaterials.Num(), 8);
	EXPECT_EQ(Settings->GetCategoryName(), FName(TEXT("Plugins")));
	EXPECT_EQ(Settings->GetSectionName(), FName(TEXT("Kavri PBD")));
	// The bit pattern of the float nearest to 1/60, so a change in even the last bit fails.
	EXPECT_EQ(std::bit_cast<uint32>(Settings->FixedTimestep), 0x3C888889u);

	const FKavriPBDFluidMaterial& Drool = Settings->FluidMaterials[1];
	EXPECT_FLOAT_EQ(Drool.Viscosity, 0.6f);
	EXPECT_FLOAT_EQ(Drool.Adhesion, 0.5f);
	EXPECT_FLOAT_EQ(Drool.SettleSpeed, 10.f);
	EXPECT_EQ(Drool.Color, FLinearColor(0.9f, 0.95f, 1.0f, 0.35f));
	const FKavriPBDFluidMaterial Defaults;
	for (int32 Index = 4; Index < 8; ++Index)
	{
		EXPECT_FLOAT_EQ(Settings->FluidMaterials[Index].Cohesion, Defaults.Cohesion);
		EXPECT_FLOAT_EQ(Settings->FluidMaterials[Index].SettleTime, 1.5f);
		EXPECT_EQ(Settings->FluidMaterials[Index].Color, FLinearColor(0.9f, 0.8f, 0.2f, 0.6f));
	}
}

TEST(KavriPBDSettings, LookupsPastAShortMaterialListGiveTheBuiltInDefault)
{
	// A separate object, because shortening the list on the class default object would leak into
	// other tests.
	UKavriPBDSettings* Settings = NewObject<UKavriPBDSettings>();
	Settings->FluidMaterials.SetNum(2);
	EXPECT_EQ(&GetFluidMaterial(*Settings, 1), &Settings->FluidMaterials[1]);
	// 2 is the first index past the shortened list, 255 the largest a uint8 can name.
	for (const uint8 Type : {uint8(2), uint8(7), uint8(255)})
	{
		const FKavriPBDFluidMaterial& Material = GetFluidMaterial(*Settings, Type);
		EXPECT_FLOAT_EQ(Material.Viscosity, 0.05f);
		EXPECT_FLOAT_EQ(Material.SettleSpeed, 8.f);
	}
}

TEST(KavriPBDSettings, ConsoleVariablesExistWithTheirDefaults)
{
	const struct
	{
		const TCHAR* Name;
		int32 Default;
	} Cases[] = {
		{TEXT("kavri.pbd.Enable"), 1},
		{TEXT("kavri.pbd.Debug"), 0},
		{TEXT("kavri.pbd.Fluid"), 1},
		{TEXT("kavri.pbd.Flesh"), 1},
		{TEXT("kavri.pbd.ForceLOD"), -1},
		{TEXT("kavri.pbd.ScreenSpaceFluid"), -1},
	};
	for (const auto& Case : Cases)
	{
		IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Case.Name);
		ASSERT_TRUE(Variable) << TCHAR_TO_UTF8(Case.Name);
		// GetInt reads the current value, so an override set earlier in the process fails this
		// too.
		EXPECT_EQ(Variable->GetInt(), Case.Default) << TCHAR_TO_UTF8(Case.Name);
	}
}
