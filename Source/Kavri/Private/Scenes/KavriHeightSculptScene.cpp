#include "Scenes/KavriHeightSculptScene.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Layers/VoxelLayerStack.h"
#include "Misc/RunSummary.h"
#include "Scenes/KavriSceneClock.h"
#include "Sculpt/Height/VoxelHeightSculptBlueprintLibrary.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriHeightSculpt, Log, All);

namespace
{
	const FKavriSceneStep GSpawn(TEXT("the spawn"), 1);
	const FKavriSceneStep GFlatten(TEXT("the flatten"), 10);
	const FKavriSceneStep GSave(TEXT("the save"), 20);
	const FKavriSceneStep GLoad(TEXT("the load"), 30);
	constexpr float FlattenRadius = 100.f;
	constexpr float FlattenDepth = 50.f;

	struct FScene
	{
		TWeakObjectPtr<AVoxelSculptHeight> Sculpt;
		FVector2D FlattenCenter = FVector2D::ZeroVector;
		FVoxelHeightSculptSave Save;
		FVoxelBulkHash SavedHash;
		float FlattenTarget = 0.f;
		int32 FlattenFrame = -1;
		int32 SaveFrame = -1;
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

	// The scene's line in the run's summary, as far as it got, with the step it comes to next; a
	// later step replaces it.
	void ReportStep(const FString& What, const FKavriSceneStep* Next, const FString& Failure = FString())
	{
		FRunSummary::FScene Scene(TEXT("height sculpt"));
		Scene.What = What;
		Scene.Expect(Failure.IsEmpty(), Failure);
		if (Next)
		{
			Scene.NotReached(Next->Name, Next->GetFrame());
		}
		FRunSummary::Report(Scene);
	}

	void Spawn(UWorld& World)
	{
		AVoxelSculptHeight* Sculpt = World.SpawnActor<AVoxelSculptHeight>();
		if (!Sculpt || !Sculpt->Component)
		{
			UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: no sculpt actor"));
			ReportStep(TEXT("no sculpt"), nullptr, TEXT("no sculpt actor"));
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
		ReportStep(FString::Printf(TEXT("spawned at frame %d"), GSpawn.GetFrame()), &GFlatten);
	}
}

void FKavriHeightSculptScene::ReportNotPlaced()
{
	GScene = FScene();
	ReportStep(TEXT("not placed"), &GSpawn);
}

void FKavriHeightSculptScene::Tick(UWorld& World, const int32 Frame, const APawn* Walker)
{
	if (GSpawn.IsDue())
	{
		Spawn(World);
		return;
	}
	AVoxelSculptHeight* Sculpt = GScene.Sculpt.Get();
	if (!Sculpt)
	{
		return;
	}
	if (GFlatten.IsDue())
	{
		const FVector Position = Walker ? Walker->GetActorLocation() : FVector::ZeroVector;
		GScene.FlattenCenter = FVector2D(Position.X, Position.Y);
		const float Target = float(Position.Z) - FlattenDepth;
		GScene.FlattenTarget = Target;
		UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::Flatten(Sculpt, GScene.FlattenCenter, FlattenRadius, 0.f, EVoxelLevelToolType::Both, Target, FVoxelToolBrush());
		UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: flattened radius %.0f at (%.0f, %.0f) to %.1f at frame %d; root %s"),
			FlattenRadius, GScene.FlattenCenter.X, GScene.FlattenCenter.Y, Target, Frame, *GetRootHash(*Sculpt).ToString());
		GScene.FlattenFrame = Frame;
		ReportStep(FString::Printf(TEXT("flattened at frame %d"), Frame), &GSave);
	}
	if (GSave.IsDue())
	{
		GScene.SavedHash = GetRootHash(*Sculpt);
		UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::GetSave(GScene.Save, Sculpt, true);
		const bool bValid = UVoxelHeightSculptBlueprintLibrary::IsValidSave(GScene.Save);
		UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: saved at frame %d: valid %s"), Frame, bValid ? TEXT("true") : TEXT("false"));
		GScene.SaveFrame = Frame;
		ReportStep(FString::Printf(TEXT("flattened at frame %d, saved at %d"), GScene.FlattenFrame, Frame), &GLoad,
			bValid ? FString() : FString(TEXT("the save is not valid")));
	}
	if (GLoad.IsDue())
	{
		UVoxelHeightSculptBlueprintLibrary::ClearSculptData(Sculpt);
		const FVoxelBulkHash ClearedHash = GetRootHash(*Sculpt);
		UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::LoadFromSave(Sculpt, GScene.Save);
		const FVoxelBulkHash LoadedHash = GetRootHash(*Sculpt);
		const bool bValid = UVoxelHeightSculptBlueprintLibrary::IsValidSave(GScene.Save);
		const float Height = GetSculptedHeight(*Sculpt, GScene.FlattenCenter);
		UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: loaded at frame %d: save of %lld bytes (compressed %s); root saved %s, cleared %s, loaded %s (%s); height at the flatten centre %s, its target %.2f"),
			Frame,
			bValid ? UVoxelHeightSculptBlueprintLibrary::GetSaveSize(GScene.Save) : int64(0),
			bValid && UVoxelHeightSculptBlueprintLibrary::IsCompressedSave(GScene.Save) ? TEXT("true") : TEXT("false"),
			*GScene.SavedHash.ToString(),
			*ClearedHash.ToString(),
			*LoadedHash.ToString(),
			LoadedHash == GScene.SavedHash ? TEXT("equal") : TEXT("different"),
			*FString::Printf(TEXT("%.2f"), Height),
			GScene.FlattenTarget);
		ReportStep(FString::Printf(TEXT("flattened at frame %d, saved at %d, loaded at %d: the loaded root %s the saved one"), GScene.FlattenFrame, GScene.SaveFrame, Frame,
				LoadedHash == GScene.SavedHash ? TEXT("is") : TEXT("is not")),
			nullptr,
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
