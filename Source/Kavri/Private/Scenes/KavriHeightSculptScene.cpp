/*
 * Takes one height sculpt through spawn, flatten, save and load as the scene clock's steps come
 * due. GScene carries the flattened cell, its target and tolerance, the save and the root hash
 * between steps, so the save and load steps depend on what the flatten stored, and the load on the
 * save. After the flatten, the save and the load, the height is read straight from the sculpt's
 * chunk tree and held against the target. ReportStep then replaces the scene's summary line, which
 * names the next step so that a run ending early shows how far it got.
 */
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
	// For a sculpt that stores heights at full precision: the float rounding of its height transform.
	constexpr float MinHeightTolerance = 0.01f;

	struct FScene
	{
		// Weak, since the world owns the actor: once it is destroyed, Tick finds null here and
		// does nothing.
		TWeakObjectPtr<AVoxelSculptHeight> Sculpt;
		// Kept from the flatten, so that the later steps read the same sample even when the walker
		// has moved on.
		FIntPoint FlattenCell = FIntPoint::ZeroValue;
		FVector2D FlattenCenter = FVector2D::ZeroVector;
		FVoxelHeightSculptSave Save;
		// Root hash taken at the save; the load compares its own root with it.
		FVoxelBulkHash SavedHash;
		// A world height, like the result of GetSculptedHeight, so the two compare directly.
		float FlattenTarget = 0.f;
		float HeightTolerance = MinHeightTolerance;
		int32 FlattenFrame = -1;
		int32 SaveFrame = -1;
	};
	FScene GScene;

	FVoxelBulkHash GetRootHash(const AVoxelSculptHeight& Sculpt)
	{
		// Without a runtime this is a default hash, so the callers can print and compare it
		// without a test of their own.
		return Sculpt.Runtime ? Sculpt.Runtime->Data.GetHash() : FVoxelBulkHash();
	}

	const FVoxelHeightSculptStamp* GetStamp(const AVoxelSculptHeight& Sculpt)
	{
		const FVoxelStampRef StampRef = Sculpt.Component ? Sculpt.Component->GetStamp() : FVoxelStampRef();
		return StampRef.GetStamp<FVoxelHeightSculptStamp>();
	}

	FTransform GetSculptTransform(const AVoxelSculptHeight& Sculpt)
	{
		// Without a root component, local and world positions are taken to be the same.
		const USceneComponent* Root = Sculpt.GetRootComponent();
		return Root ? Root->GetComponentTransform() : FTransform::Identity;
	}

	// The sculpt stores one height per cell, sampled at the cell's corner. The flatten sets a sample
	// to its target only where the brush weighs 1, in the core of its falloff (half the radius for
	// the default brush), and a point between samples may be farther than that from all four:
	// there the stored heights are only partly levelled. Centred on a sample, the flatten sets that
	// sample to its target whatever the brush's falloff.
	FIntPoint GetNearestCell(const AVoxelSculptHeight& Sculpt, const FVoxelHeightSculptStamp& Stamp, const FVector& Position)
	{
		// Rounds rather than floors because a sample sits on its cell's corner: with a ScaleXY of
		// 100, local X 260 gives 2.6 and so cell 3, whose sample at 300 is nearer than the one at
		// 200. The height of Position does not choose the cell unless the sculpt is tilted.
		const FVector Local = GetSculptTransform(Sculpt).InverseTransformPosition(Position);
		return FIntPoint(FMath::RoundToInt32(Local.X / Stamp.ScaleXY), FMath::RoundToInt32(Local.Y / Stamp.ScaleXY));
	}

	FVector2D GetCellPosition(const AVoxelSculptHeight& Sculpt, const FVoxelHeightSculptStamp& Stamp, const FIntPoint& Cell)
	{
		// The way back from GetNearestCell: with a ScaleXY of 100, cell 3 lies at local X 300,
		// which the transform then takes to the world. Local Z is 0 because the caller needs only
		// X and Y.
		const FVector World = GetSculptTransform(Sculpt).TransformPosition(FVector(Cell.X * double(Stamp.ScaleXY), Cell.Y * double(Stamp.ScaleXY), 0.0));
		return FVector2D(World.X, World.Y);
	}

	// The world height the sculpt data store at a cell's sample, or NaN.
	float GetSculptedHeight(const AVoxelSculptHeight& Sculpt, const FIntPoint& Cell)
	{
		// Goes down the tree from far to mid to near chunk. A missing link at one level leaves the
		// pointers below it null, so a cell with no stored tile ends as NaN instead of a made-up
		// height.
		const TSharedPtr<FVoxelBulkData> Value = Sculpt.Runtime ? Sculpt.Runtime->Data.GetValue() : nullptr;
		if (!Value)
		{
			return NAN;
		}
		using namespace FVoxelSculptHeightUtilities;
		// A near chunk covers 16 x 16 cells. The shift rounds towards minus infinity, so cell -1
		// falls in chunk -1; a division by 16 would put it in chunk 0 with cells 0 to 15.
		const FIntPoint NearKey(Cell.X >> 4, Cell.Y >> 4);
		const FIntPoint MidKey = GetParentKey(NearKey);
		// The casts here and below are unchecked: the level in the tree alone tells which chunk
		// type a pointer holds, so they must follow any change to the tree's layout.
		const FVoxelBulkPtr* Far = static_cast<const FVoxelSculptHeightData&>(*Value).FarChunks.Find(GetParentKey(MidKey));
		const FVoxelBulkPtr* Mid = Far && Far->GetValue() ? static_cast<const FVoxelHeightFarChunk&>(*Far->GetValue()).Children.Find(GetChildIndex(MidKey)) : nullptr;
		const FVoxelBulkPtr* Near = Mid && Mid->GetValue() ? static_cast<const FVoxelHeightMidChunk&>(*Mid->GetValue()).Children.Find(GetChildIndex(NearKey)) : nullptr;
		const FVoxelHeightNearChunk* NearChunk = Near && Near->GetValue() ? static_cast<const FVoxelHeightNearChunk*>(Near->GetValue().Get()) : nullptr;
		if (!NearChunk || !NearChunk->Tile.Heights)
		{
			return NAN;
		}
		// The low four bits give the place within the tile, row by row, for negative cells too:
		// cell (18, -1) lies in chunk (1, -1) at column 2, row 15, so its index is 15 * 16 + 2 =
		// 242.
		const float Stored = DecodeHeight(*NearChunk->Tile.Heights, (Cell.Y & 15) * 16 + (Cell.X & 15));
		// Only the Z scale and Z location are applied, which gives the world height as long as the
		// actor is not pitched or rolled. It also needs stored heights to be absolute, as Spawn
		// sets them.
		const FVector Scale = Sculpt.GetActorScale3D();
		return Stored * float(Scale.Z) + float(Sculpt.GetActorLocation().Z);
	}

	// How far a stored height may be from the height it was given: heights are stored rounded to
	// the nearest step of the sculpt's precision, in its local height units.
	float GetHeightTolerance(const AVoxelSculptHeight& Sculpt, const FVoxelHeightSculptStamp& Stamp)
	{
		// The precision is in local units, so the Z scale brings it to world units; Abs keeps it
		// positive for a mirrored actor. A precision of 0.5 at scale -2 allows 1.0, and a
		// precision of 0 falls back to 0.01.
		return FMath::Max(Stamp.TargetPrecision * float(FMath::Abs(Sculpt.GetActorScale3D().Z)), MinHeightTolerance);
	}

	// "the height at the flatten centre -50.00, its target -50.00 within 1.00", and the failure
	// when it is not.
	FString FormatHeight(const float Height)
	{
		// NaN is spelled out because printf's own text for it differs between platforms.
		return FMath::IsNaN(Height) ? FString(TEXT("NaN")) : FString::Printf(TEXT("%.2f"), Height);
	}
	FString DescribeHeight(const float Height)
	{
		return FString::Printf(TEXT("the height at the flatten centre %s, its target %.2f within %.2f"),
			*FormatHeight(Height), GScene.FlattenTarget, GScene.HeightTolerance);
	}
	bool IsFlattened(const float Height)
	{
		// A comparison with NaN is false, so a cell without a stored height counts as not
		// flattened. The bound is inclusive: for a target of -50 within 1, -51 passes and -51.5
		// does not.
		return FMath::Abs(Height - GScene.FlattenTarget) <= GScene.HeightTolerance;
	}
	FString DescribeHeightFailure(const TCHAR* When, const float Height)
	{
		// An empty string means the check passed, which is how ReportStep reads it.
		return IsFlattened(Height) ? FString()
			: FString::Printf(TEXT("%s the height at the flatten centre is %s, not its target %.2f within %.2f"), When,
				*FormatHeight(Height), GScene.FlattenTarget, GScene.HeightTolerance);
	}

	// The scene's line in the run's summary, as far as it got, with the step it comes to next; a
	// later step replaces it.
	void ReportStep(const FString& What, const FKavriSceneStep* Next, const std::initializer_list<FString> Failures = {})
	{
		FRunSummary::FScene Scene(TEXT("height sculpt"));
		Scene.What = What;
		for (const FString& Failure : Failures)
		{
			// Callers hand over each check's result, passed or not; an empty text is a met
			// expectation.
			Scene.Expect(Failure.IsEmpty(), Failure);
		}
		// Null after the last step, or when the scene cannot go on, so no step is then listed as
		// still to come.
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
			// GScene.Sculpt stays unset here, so later ticks return early and this failure remains
			// the scene's last line.
			UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: no sculpt actor"));
			ReportStep(TEXT("no sculpt"), nullptr, {TEXT("no sculpt actor")});
			return;
		}
		// The stamp is set up before the flatten, which relies on these settings for where and how
		// heights are stored.
		const FVoxelStampRef StampRef = Sculpt->Component->GetSculptStamp();
		if (FVoxelHeightSculptStamp* Stamp = StampRef.GetStamp<FVoxelHeightSculptStamp>())
		{
			// Absolute heights: the flatten's target is a world height, whatever the terrain below.
			Stamp->bStoreRelativeHeights = false;
			UVoxelLayerStack* Stack = UVoxelLayerStack::GetDefaultStack();
			Stamp->StackOverride = Stack;
			// A layer the stamp already names is kept; the stack's first height layer only fills a
			// gap.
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
	// Drops what an earlier run left, so its sculpt, save and frames cannot reach this one.
	// Calling it after the spawn would make the scene forget its sculpt.
	GScene = FScene();
	ReportStep(TEXT("not placed"), &GSpawn);
}

void FKavriHeightSculptScene::Tick(UWorld& World, const int32 Frame, const APawn* Walker)
{
	// Returns so that the sculpt is not used in the frame that spawns it.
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
	const FVoxelHeightSculptStamp* Stamp = GetStamp(*Sculpt);
	if (!Stamp)
	{
		// Reported at the flatten's step only, not again on each frame without a stamp.
		if (GFlatten.IsDue())
		{
			ReportStep(TEXT("no sculpt stamp"), nullptr, {TEXT("the sculpt actor has no height sculpt stamp")});
		}
		return;
	}
	// The steps are separate tests in order, so if two were due in one frame, the earlier would
	// still run first.
	if (GFlatten.IsDue())
	{
		const FVector Position = Walker ? Walker->GetActorLocation() : FVector::ZeroVector;
		// Cell, target and tolerance must be in GScene before DescribeHeight and
		// DescribeHeightFailure run below, since both read them from there.
		GScene.FlattenCell = GetNearestCell(*Sculpt, *Stamp, Position);
		GScene.FlattenCenter = GetCellPosition(*Sculpt, *Stamp, GScene.FlattenCell);
		// For a walker at height 120 the target is 70. Without a walker the origin is used, so it
		// is -50.
		const float Target = float(Position.Z) - FlattenDepth;
		GScene.FlattenTarget = Target;
		GScene.HeightTolerance = GetHeightTolerance(*Sculpt, *Stamp);
		UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::Flatten(Sculpt, GScene.FlattenCenter, FlattenRadius, 0.f, EVoxelLevelToolType::Both, Target, FVoxelToolBrush());
		const float Height = GetSculptedHeight(*Sculpt, GScene.FlattenCell);
		UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: flattened radius %.0f at the sample (%.0f, %.0f) nearest the walker (%.0f, %.0f) to %.1f at frame %d: height there %s; root %s"),
			FlattenRadius, GScene.FlattenCenter.X, GScene.FlattenCenter.Y, Position.X, Position.Y, Target, Frame, *FormatHeight(Height), *GetRootHash(*Sculpt).ToString());
		GScene.FlattenFrame = Frame;
		ReportStep(FString::Printf(TEXT("flattened at frame %d: %s"), Frame, *DescribeHeight(Height)), &GSave,
			{DescribeHeightFailure(TEXT("after the flatten"), Height)});
	}
	if (GSave.IsDue())
	{
		// Nothing in this scene edits the sculpt between here and the load, so this is the root
		// the load has to restore.
		GScene.SavedHash = GetRootHash(*Sculpt);
		UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::GetSave(GScene.Save, Sculpt, true);
		const bool bValid = UVoxelHeightSculptBlueprintLibrary::IsValidSave(GScene.Save);
		const float Height = GetSculptedHeight(*Sculpt, GScene.FlattenCell);
		UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: saved at frame %d: valid %s"), Frame, bValid ? TEXT("true") : TEXT("false"));
		GScene.SaveFrame = Frame;
		ReportStep(FString::Printf(TEXT("flattened at frame %d, saved at %d: %s"), GScene.FlattenFrame, Frame, *DescribeHeight(Height)), &GLoad,
			{bValid ? FString() : FString(TEXT("the save is not valid")), DescribeHeightFailure(TEXT("at the save"), Height)});
	}
	if (GLoad.IsDue())
	{
		// Cleared first, so that a matching root after the load comes from the save and not from
		// data still in place. The cleared root is printed to show the difference.
		UVoxelHeightSculptBlueprintLibrary::ClearSculptData(Sculpt);
		const FVoxelBulkHash ClearedHash = GetRootHash(*Sculpt);
		UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::LoadFromSave(Sculpt, GScene.Save);
		const FVoxelBulkHash LoadedHash = GetRootHash(*Sculpt);
		const bool bValid = UVoxelHeightSculptBlueprintLibrary::IsValidSave(GScene.Save);
		const float Height = GetSculptedHeight(*Sculpt, GScene.FlattenCell);
		// Size and compression are asked only of a valid save; otherwise 0 and false are printed.
		UE_LOG(LogKavriHeightSculpt, Display, TEXT("height sculpt: loaded at frame %d: save of %lld bytes (compressed %s); root saved %s, cleared %s, loaded %s (%s); height at the flatten centre %s, its target %.2f"),
			Frame,
			bValid ? UVoxelHeightSculptBlueprintLibrary::GetSaveSize(GScene.Save) : int64(0),
			bValid && UVoxelHeightSculptBlueprintLibrary::IsCompressedSave(GScene.Save) ? TEXT("true") : TEXT("false"),
			*GScene.SavedHash.ToString(),
			*ClearedHash.ToString(),
			*LoadedHash.ToString(),
			LoadedHash == GScene.SavedHash ? TEXT("equal") : TEXT("different"),
			*FormatHeight(Height),
			GScene.FlattenTarget);
		// An invalid save hides the hash comparison, so one cause is not listed twice, while the
		// height is checked in either case. A null next step marks the end of the scene.
		ReportStep(FString::Printf(TEXT("flattened at frame %d, saved at %d, loaded at %d: the loaded root %s the saved one, %s"), GScene.FlattenFrame, GScene.SaveFrame, Frame,
				LoadedHash == GScene.SavedHash ? TEXT("is") : TEXT("is not"), *DescribeHeight(Height)),
			nullptr,
			{!bValid ? FString(TEXT("the save is not valid"))
				: LoadedHash != GScene.SavedHash ? FString(TEXT("the loaded root is not the saved one"))
				: FString(),
			DescribeHeightFailure(TEXT("after the load"), Height)});
	}
}

FString FKavriHeightSculptScene::DescribeStamp(const USceneComponent* StampComponent)
{
	const AActor* Owner = StampComponent ? StampComponent->GetOwner() : nullptr;
	// The test for a null owner matters: before the spawn Sculpt is null too, and a component
	// without an owner would otherwise be taken for the sculpt.
	return Owner && Owner == GScene.Sculpt.Get() ? TEXT("the height sculpt") : FString();
}
