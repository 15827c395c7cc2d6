/*
 * Fills the settings object with starting values for the fluid materials and gives the solver two
 * helpers, one that sizes pools and one that looks up a material by type number. A row's place in
 * the constructor's table is the type number that the lookup later uses, so reordering rows
 * changes which fluid a type gets.
 */
#include "Settings/KavriPBDSettings.h"

#include <iterator>

UKavriPBDSettings::UKavriPBDSettings(const FObjectInitializer& ObjectInitializer)
	: UDeveloperSettings(ObjectInitializer)
{
	CategoryName = FName(TEXT("Plugins"));
	SectionName = FName(TEXT("Kavri PBD"));

	struct FRow
	{
		float Viscosity, Cohesion, Adhesion, Friction, Drag, SettleTime, SettleSpeed, Vorticity;
		FLinearColor Color;
	};
	static const FRow Rows[] = {
		{0.02f, 0.05f, 0.f, 0.1f, 0.02f, 2.0f, 6.f, 0.f, FLinearColor(0.95f, 0.85f, 0.25f, 0.5f)}, // Urine
		{0.6f, 0.6f, 0.5f, 0.6f, 0.2f, 1.0f, 10.f, 0.f, FLinearColor(0.9f, 0.95f, 1.0f, 0.35f)},  // Drool
		{0.3f, 0.3f, 0.3f, 0.4f, 0.1f, 1.2f, 8.f, 0.f, FLinearColor(0.5f, 0.02f, 0.02f, 0.9f)},   // Blood
		{0.05f, 0.35f, 0.4f, 0.5f, 0.1f, 0.8f, 6.f, 0.f, FLinearColor(0.9f, 0.9f, 0.9f, 0.3f)},   // Sweat
	};
	// Exactly eight; the custom four keep the structure's defaults.
	FluidMaterials.SetNum(8);
	for (int32 Index = 0; Index < int32(std::size(Rows)); ++Index)
	{
		const FRow& Row = Rows[Index];
		FKavriPBDFluidMaterial& Material = FluidMaterials[Index];
		Material.Viscosity = Row.Viscosity;
		Material.Cohesion = Row.Cohesion;
		Material.Adhesion = Row.Adhesion;
		Material.Friction = Row.Friction;
		Material.Drag = Row.Drag;
		Material.SettleTime = Row.SettleTime;
		Material.SettleSpeed = Row.SettleSpeed;
		Material.Vorticity = Row.Vorticity;
		Material.Color = Row.Color;
	}
}

// Rounds up to a power of two from 1024 to 1048576: 3000 gives 4096, while 0 or a negative count
// gives 1024.
int32 RoundPoolSize(const int32 Count)
{
	// The upper bound is itself 1024 doubled ten times, so the loop ends on it exactly and cannot
	// overflow.
	const int32 Clamped = FMath::Max(FMath::Min(Count, 1048576), 1024);
	int32 Size = 1024;
	while (Size < Clamped)
	{
		Size *= 2;
	}
	return Size;
}

const FKavriPBDFluidMaterial& GetFluidMaterial(const UKavriPBDSettings& Settings, const uint8 Type)
{
	// Static, so the reference returned for a type past the array's end outlives the call.
	static const FKavriPBDFluidMaterial DefaultMaterial;
	return int32(Type) < Settings.FluidMaterials.Num() ? Settings.FluidMaterials[Type] : DefaultMaterial;
}
