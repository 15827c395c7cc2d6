#include "Scenes/KavriHeightSculptScene.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Layers/VoxelLayerStack.h"
#include "Misc/RunSummary.h"
#include "Sculpt/Height/VoxelHeightSculptBlueprintLibrary.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriHeightSculpt, Log, All);

namespace
{
	constexpr int32 SpawnFrame = 1;
	constexpr int32 FlattenFrame = 10;
	constexpr int32 SaveFrame = 20;
	constexpr int32 LoadFrame = 30;
	constexpr float FlattenRadius = 100.f;
	constexpr float FlattenDepth = 50.f;

	struct FScene
	{
		TWeakObjectPtr<AVoxelSculptHeight> Sculpt;
		FVector2D FlattenCenter = FVector2D::ZeroVector;
		FVoxelHeightSculptSave Save;
		FVoxelBulkHash SavedHash;
	};
	FScene GScene;

	FVoxelBulkHash GetRootHash(const AVoxelSculptHeight& Sculpt)
	{
		return Sculpt.Runtime ? Sculpt.Runtime->Data.GetHash() : FVoxelBulkHash();
	}

	// The world height the sculpt data store at a world position, or NaN.
	float GetSculptedHeight(const AVoxelSculptHeight& Sculpt, const FVector2D& Position)
	{
		const FVoxelStampRef StampRef = Sculpt.Component ? Sculpt.Component->GetStamp() : FVoxelStampRef();
		const FVoxelHeightSculptStamp* Stamp = StampRef.GetStamp<FVoxelHeightSculptStamp>();
		const TSharedPtr<FVoxelBulkData> Value = Sculpt.Runtime ? Sculpt.Runtime->Data.GetValue() : nullptr;
		if (!Stamp || !Value)
		{
			return NAN;
		}
		using namespace FVoxelSculptHeightUtilities;
		const USceneComponent* Root = Sculpt.GetRootComponent();
		const FTransform Transform = Root ? Root->GetComponentTransform() : FTransform::Identity;
		const FVector Local = Transform.InverseTransformPosition(FVector(Position, 0.0));
		const FIntPoint Cell(FMath::FloorToInt32(Local.X / Stamp->ScaleXY), FMath::FloorToInt32(Local.Y / Stamp->ScaleXY));
		const FIntPoint NearKey(Cell.X >> 4, Cell.Y >> 4);
		const FIntPoint MidKey = GetParentKey(NearKey);
		const FVoxelBulkPtr* Far = static_cast<const FVoxelSculptHeightData&>(*Value).FarChunks.Find(GetParentKey(MidKey));
		const FVoxelBulkPtr* Mid = Far && Far->GetValue() ? static_cast<const FVoxelHeightFarChunk&>(*Far->GetValue()).Children.Find(GetChildIndex(MidKey)) : nullptr;
		const FVoxelBulkPtr* Near = Mid && Mid->GetValue() ? static_cast<const FVoxelHeightMidChunk&>(*Mid->GetValue()).Children.Find(GetChildIndex(NearKey)) : nullptr;
		const FVoxelHeightNearChunk* NearChunk = Near && Near->GetValue() ? static_cast<const FVoxelHeightNearChunk*>(Near->GetValue().Get()) : nullptr;
		if (!NearChunk || !NearChunk->Tile.Heights)
		{
			return NAN;
		}
		const float Stored = DecodeHeight(*NearChunk->Tile.Heights, (Cell.Y & 15) * 16 + (Cell.X & 15));
		const FVector Scale = Sculpt.GetActorScale3D();
		return Stored * float(Scale.Z) + float(Sculpt.GetActorLocation().Z);
	}

	// The scene's line in the run's summary, as far as it got; a later step replaces it.
	void ReportStep(const FString& What, const FString& Failure = FString())
	{
		FRunSummary::Report(TEXT("height sculpt"), What, Failure);
	}

	void Spawn(UWorld& World)
	{
		AVoxelSculptHeight* Sculpt = World.SpawnActor<AVoxelSculptHeight>();
		if (!Sculpt || !Sculpt->Component)
		{
			UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: no sculpt actor"));
			return;
		}
		const FVoxelStampRef StampRef = Sculpt->Component->GetSculptStamp();
		if (FVoxelHeightSculptStamp* Stamp = StampRef.GetStamp<FVoxelHeightSculptStamp>())
		{
			// Absolute heights: the flatten's target is a world height, whatever the terrain below.
			Stamp->bStoreRelativeHeights = false;
			UVoxelLayerStack* Stack = UVoxelLayerStack::GetDefaultStack();
			Stamp->StackOverride = Stack;
			if (!Stamp->Layer && Stack && Stack->HeightLayers.Num() > 0)
			{
				Stamp->Layer = Stack->HeightLayers[0];
			}
		}
		GScene.Sculpt = Sculpt;
		UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: spawned at the origin"));
		ReportStep(FString::Printf(TEXT("spawned at frame %d; the run ended before the flatten at frame %d"), SpawnFrame, FlattenFrame));
	}
}

void FKavriHeightSculptScene::Tick(UWorld& World, const int32 Frame, const APawn* Walker)
{
	if (Frame == SpawnFrame)
	{
		Spawn(World);
		return;
	}
	AVoxelSculptHeight* Sculpt = GScene.Sculpt.Get();
	if (!Sculpt)
	{
		return;
	}
	if (Frame == FlattenFrame)
	{
		const FVector Position = Walker ? Walker->GetActorLocation() : FVector::ZeroVector;
		GScene.FlattenCenter = FVector2D(Position.X, Position.Y);
		const float Target = float(Position.Z) - FlattenDepth;
		UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::Flatten(Sculpt, GScene.FlattenCenter, FlattenRadius, 0.f, EVoxelLevelToolType::Both, Target, FVoxelToolBrush());
		UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: flattened radius %.0f at (%.0f, %.0f) to %.1f at frame %d; root %s"),
			FlattenRadius, GScene.FlattenCenter.X, GScene.FlattenCenter.Y, Target, Frame, *GetRootHash(*Sculpt).ToString());
		ReportStep(FString::Printf(TEXT("flattened at frame %d; the run ended before the save at frame %d"), Frame, SaveFrame));
	}
	if (Frame == SaveFrame)
	{
		GScene.SavedHash = GetRootHash(*Sculpt);
		UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::GetSave(GScene.Save, Sculpt, true);
		const bool bValid = UVoxelHeightSculptBlueprintLibrary::IsValidSave(GScene.Save);
		UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: saved at frame %d: valid %s"), Frame, bValid ? TEXT("true") : TEXT("false"));
		ReportStep(FString::Printf(TEXT("flattened at frame %d, saved at %d; the run ended before the load at frame %d"), FlattenFrame, Frame, LoadFrame),
			bValid ? FString() : FString(TEXT("the save is not valid")));
	}
	if (Frame == LoadFrame)
	{
		UVoxelHeightSculptBlueprintLibrary::ClearSculptData(Sculpt);
		const FVoxelBulkHash ClearedHash = GetRootHash(*Sculpt);
		UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::LoadFromSave(Sculpt, GScene.Save);
		const FVoxelBulkHash LoadedHash = GetRootHash(*Sculpt);
		const bool bValid = UVoxelHeightSculptBlueprintLibrary::IsValidSave(GScene.Save);
		UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: loaded at frame %d: save of %lld bytes (compressed %s); root saved %s, cleared %s, loaded %s (%s); height at the walker %s"),
			Frame,
			bValid ? UVoxelHeightSculptBlueprintLibrary::GetSaveSize(GScene.Save) : int64(0),
			bValid && UVoxelHeightSculptBlueprintLibrary::IsCompressedSave(GScene.Save) ? TEXT("true") : TEXT("false"),
			*GScene.SavedHash.ToString(),
			*ClearedHash.ToString(),
			*LoadedHash.ToString(),
			LoadedHash == GScene.SavedHash ? TEXT("equal") : TEXT("different"),
			*FString::Printf(TEXT("%.2f"), GetSculptedHeight(*Sculpt, GScene.FlattenCenter)));
		ReportStep(FString::Printf(TEXT("flattened at frame %d, saved at %d, loaded at %d: the loaded root %s the saved one"), FlattenFrame, SaveFrame, Frame,
				LoadedHash == GScene.SavedHash ? TEXT("is") : TEXT("is not")),
			!bValid ? FString(TEXT("the save is not valid"))
			: LoadedHash != GScene.SavedHash ? FString(TEXT("the loaded root is not the saved one"))
			: FString());
	}
}

FString FKavriHeightSculptScene::DescribeStamp(const USceneComponent* StampComponent)
{
	const AActor* Owner = StampComponent ? StampComponent->GetOwner() : nullptr;
	return Owner && Owner == GScene.Sculpt.Get() ? TEXT("the height sculpt") : FString();
}
