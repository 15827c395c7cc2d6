// Serialized height modifiers as the sculpt messages carry them: a structure name, then its
// properties. A read either gives a modifier of a registered height modifier structure, whose
// object references are of their declared class or null, or nothing; it never reads past the
// input, and the modifier's runtime can be made.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/Package.h"
#include "Utilities/VoxelObjectUtilities.h"

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	const TSharedPtr<FVoxelHeightModifier> Modifier = FVoxelHeightSerializedModifier::FromBytes(TConstArrayView64<uint8>(Data, int64(Size)));
	if (!Modifier)
	{
		return;
	}
	check(FVoxelHeightSerializedModifier::GetModifierStructs().Contains(Modifier->GetStruct()->GetFName()));
	if (Modifier->GetStruct() == FVoxelPaintHeightModifier::StaticStruct())
	{
		const UObject* Surface = static_cast<const FVoxelPaintHeightModifier&>(*Modifier).SurfaceTypeToPaint;
		check(!Surface || Surface->IsA(UVoxelSurfaceTypeInterface::StaticClass()));
	}
	if (Modifier->GetStruct() == FVoxelGraphHeightModifier::StaticStruct())
	{
		const UObject* Graph = static_cast<const FVoxelGraphHeightModifier&>(*Modifier).Graph.Graph;
		check(!Graph || Graph->IsA(UVoxelHeightSculptGraph::StaticClass()));
	}
	if (const TSharedPtr<FVoxelHeightModifierRuntime> Runtime = Modifier->MakeRuntime())
	{
		(void)Runtime->GetBounds();
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const auto Add = [&](const TSharedPtr<FVoxelHeightModifier>& Modifier)
	{
		FVoxelHeightSerializedModifier Serialized;
		Serialized.Modifier = Modifier;
		Seeds.Add(Serialized.ToBytes());
	};
	Add(nullptr);
	for (const auto& It : FVoxelHeightSerializedModifier::GetModifierStructs())
	{
		Add(FVoxelUtilities::MakeSharedStruct<FVoxelHeightModifier>(It.Value));
	}

	const TSharedRef<FVoxelFlattenHeightModifier> Flatten = MakeShared<FVoxelFlattenHeightModifier>();
	Flatten->Center = FVector2D(120, -40);
	Flatten->Radius = 300.f;
	Flatten->TargetHeight = 50.f;
	Flatten->Type = EVoxelLevelToolType::Both;
	Add(Flatten);

	// Object references: a graph, and a surface type that a graph property must not take.
	const TSharedRef<FVoxelGraphHeightModifier> Graph = MakeShared<FVoxelGraphHeightModifier>();
	Graph->Radius = 10.f;
	Graph->Graph.Graph = NewObject<UVoxelHeightSculptGraph>(CreatePackage(TEXT("/FuzzHeightModifiers/Assets")), TEXT("FuzzHeightSculptGraph"), RF_Public | RF_Standalone);
	Add(Graph);
	const TSharedRef<FVoxelPaintHeightModifier> Paint = MakeShared<FVoxelPaintHeightModifier>();
	Paint->Radius = 5.f;
	Paint->Strength = 1.f;
	Paint->SurfaceTypeToPaint = NewObject<UVoxelSurfaceTypeAsset>(CreatePackage(TEXT("/FuzzHeightModifiers/Assets")), TEXT("FuzzHeightSculptSurface"), RF_Public | RF_Standalone);
	Add(Paint);

	// No modifier is a megabyte long: a saved one followed by a megabyte of bytes that are not its.
	{
		TArray<uint8> Large = Seeds.Last();
		while (Large.Num() < 1000000)
		{
			Large.Add(uint8(Large.Num() * 31));
		}
		Seeds.Add(MoveTemp(Large));
	}
}
