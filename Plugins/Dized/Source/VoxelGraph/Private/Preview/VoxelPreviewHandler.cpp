#include "Preview/VoxelPreviewHandler.h"
#include "Preview/VoxelPreviewTexts.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
	// Never destroyed with the process: its instances are destroyed through their reflected
	// structures, which may be gone by then. The foundation's unload empties it.
	TArray<TSharedRef<FVoxelPreviewHandler>>& GetPreviewHandlerList()
	{
		static TArray<TSharedRef<FVoxelPreviewHandler>>* List = new TArray<TSharedRef<FVoxelPreviewHandler>>();
		return *List;
	}

	VOXEL_RUN_ON_STARTUP_GAME(ReleasePreviewHandlersOnUnload)
	{
		GVoxelOnPreUnload.AddLambda([]
		{
			GetPreviewHandlerList().Empty();
		});
	}

	// The pixel coordinate under Position along one axis: floored, then clamped into the image.
	// Clamped before the conversion, so no position (NaN included) overflows it.
	int32 GetMousePixel(const double Position, const int32 Resolution)
	{
		const double Pixel = FMath::Min(FMath::FloorToDouble(Position), double(Resolution - 1));
		return Pixel > 0 ? int32(Pixel) : 0;
	}
}

void FVoxelPreviewHandler::AddStats(const FVoxelAddPreviewStat AddStat)
{
	const auto GetWorldPosition = [](const FVoxelPreviewHandler& This)
	{
		return This.LocalToWorld.TransformPosition(FVector(This.MousePosition.X, This.MousePosition.Y, 0));
	};

	AddLiveStat(
		*this,
		AddStat,
		TEXT("Position"),
		false,
		[GetWorldPosition](const FVoxelPreviewHandler& This)
		{
			const FVector Position = GetWorldPosition(This);
			return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Position.X, Position.Y, Position.Z);
		},
		[GetWorldPosition](const FVoxelPreviewHandler& This)
		{
			const FVector Position = GetWorldPosition(This);
			return TArray<FString>{
				FVoxelPreviewTexts::MakeDistanceComponentText(TEXT("X="), float(Position.X), This.bShowFullDistance),
				FVoxelPreviewTexts::MakeDistanceComponentText(TEXT("Y="), float(Position.Y), This.bShowFullDistance),
				FVoxelPreviewTexts::MakeDistanceComponentText(TEXT("Z="), float(Position.Z), This.bShowFullDistance),
			};
		});
}

int32 FVoxelPreviewHandler::GetMouseIndex() const
{
	return GetMousePixel(MousePosition.X, Resolution) + Resolution * GetMousePixel(MousePosition.Y, Resolution);
}

const TArray<TSharedRef<FVoxelPreviewHandler>>& FVoxelPreviewHandler::GetAllPreviewHandlers()
{
	TArray<TSharedRef<FVoxelPreviewHandler>>& List = GetPreviewHandlerList();
	if (List.Num() > 0)
	{
		return List;
	}

	// MakeSharedStruct sets each instance's weak reference to itself.
	for (const UScriptStruct* Struct : FVoxelUtilities::GetDerivedStructs(StaticStruct(), false))
	{
		List.Add(FVoxelUtilities::MakeSharedStruct<FVoxelPreviewHandler>(Struct));
	}
	return List;
}
