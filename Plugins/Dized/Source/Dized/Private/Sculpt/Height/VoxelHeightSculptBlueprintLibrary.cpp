/*
 * Exposes height sculpting to Blueprints and C++ callers. The first library checks its input,
 * packs the parameters of an edit into a modifier object and passes it to the sculpt actor base,
 * getting a future back; saves, loads and data swaps go to the sculpt utilities or the actor's
 * runtime instead. The BlueprintOnly library adds no sculpt logic: it wraps those same calls,
 * either running them synchronously or as latent actions. Bad input that is caught here is
 * reported as a message and gives an empty future or a default value.
 */
#include "Sculpt/Height/VoxelHeightSculptBlueprintLibrary.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/Height/VoxelSculptHeightAsset.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Messages/VoxelMessage.h"
#include "Sculpt/VoxelSculptBlueprintCalls.h"

namespace
{
	// Root and loader are handed over together, because the loader has to be the one that can
	// supply the chunks of that root. Without a runtime the call does nothing and reports nothing.
	void SetSculptData(AVoxelSculptHeight& SculptActor, const FVoxelBulkPtr& Root, const TSharedRef<FVoxelBulkLoader>& Loader)
	{
		if (!SculptActor.Runtime)
		{
			return;
		}
		SculptActor.Runtime->SetSculptData(Root, Loader);
	}

	// An empty sculpt is a real root object without edits, not a null pointer, so clearing takes
	// the same path as setting an asset.
	FVoxelBulkPtr MakeEmptyRoot()
	{
		return FVoxelBulkPtr::Create(MakeShared<FVoxelSculptHeightData>());
	}
}

// The other edit functions of this library end here. The actor is not tested for null on this
// side; the pointer goes to the base class as it came.
FVoxelFuture UVoxelHeightSculptBlueprintLibrary::ApplyModifier(AVoxelSculptHeight* SculptActor, const TSharedRef<const FVoxelHeightModifier>& Modifier)
{
	return AVoxelSculptActorBase::ApplyModifier(SculptActor, Modifier);
}

FVoxelFuture UVoxelHeightSculptBlueprintLibrary::ApplySculptGraph(AVoxelSculptHeight* SculptActor, const FVector2D& Center, const float Radius, const FVoxelHeightSculptGraphWrapper& Graph)
{
	// Tested before the modifier is built, since MakeVoxelHeightSculptGraphWrapper accepts a null
	// graph without a message.
	if (!Graph.Graph)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid sculpt graph"));
		return {};
	}
	// Held by shared reference, so the modifier can outlive this call while the returned future is
	// still pending.
	const TSharedRef<FVoxelGraphHeightModifier> Modifier = MakeShared<FVoxelGraphHeightModifier>();
	Modifier->Center = Center;
	Modifier->Radius = Radius;
	Modifier->Graph = Graph;
	return ApplyModifier(SculptActor, Modifier);
}

// Leaves the choice of what to drop to the actor's ClearCache; unlike ClearSculptData it does not
// install a new root.
void UVoxelHeightSculptBlueprintLibrary::ClearSculptCache(AVoxelSculptHeight* SculptActor)
{
	if (!SculptActor)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SculptActor is invalid"));
		return;
	}
	SculptActor->ClearCache();
}

// Replaces the current root with an empty one. The empty loader goes with it, as a root without
// chunks has nothing to load.
void UVoxelHeightSculptBlueprintLibrary::ClearSculptData(AVoxelSculptHeight* SculptActor)
{
	if (!SculptActor)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SculptActor is invalid"));
		return;
	}
	SetSculptData(*SculptActor, MakeEmptyRoot(), MakeShared<FVoxelEmptyBulkLoader>());
}

// Radius, Falloff and TargetHeight are copied as given: no range check or clamp happens at this
// point.
FVoxelFuture UVoxelHeightSculptBlueprintLibrary::Flatten(AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Falloff, const EVoxelLevelToolType Type, const float TargetHeight, const FVoxelToolBrush Brush)
{
	const TSharedRef<FVoxelFlattenHeightModifier> Modifier = MakeShared<FVoxelFlattenHeightModifier>();
	Modifier->Center = Center;
	Modifier->Radius = Radius;
	Modifier->Falloff = Falloff;
	Modifier->Type = Type;
	Modifier->TargetHeight = TargetHeight;
	Modifier->Brush = Brush;
	return ApplyModifier(SculptActor, Modifier);
}

// Counts the bytes as the save holds them, so a compressed save gives its compressed size. The 0
// returned for an invalid save comes with an error message.
int64 UVoxelHeightSculptBlueprintLibrary::GetSaveSize(const FVoxelHeightSculptSave Save)
{
	if (!Save.Data)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Save is invalid"));
		return 0;
	}
	return Save.Data->Bytes.Num();
}

// False can mean an uncompressed save or an invalid one; only the second reports an error, so test
// IsValidSave first when the difference matters.
bool UVoxelHeightSculptBlueprintLibrary::IsCompressedSave(const FVoxelHeightSculptSave Save)
{
	if (!Save.Data)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Save is invalid"));
		return false;
	}
	return Save.Data->bCompressed;
}

// The silent test: unlike GetSaveSize and IsCompressedSave it reports no error for a save without
// data.
bool UVoxelHeightSculptBlueprintLibrary::IsValidSave(const FVoxelHeightSculptSave Save)
{
	return Save.Data.IsValid();
}

// The result arrives in one of two ways. If the work is already complete on the game thread, Save
// is filled and an empty future is returned; otherwise Save stays empty and the returned future
// carries the value. Callers have to handle both.
TVoxelFuture<FVoxelHeightSculptSave> UVoxelHeightSculptBlueprintLibrary::K2_GetSave(FVoxelHeightSculptSave& Save, AVoxelSculptHeight* SculptActor, const bool bCompress)
{
	// Cleared before the checks, so a failed or pending call cannot leave an older save in the
	// caller's variable.
	Save = FVoxelHeightSculptSave();
	if (!SculptActor)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SculptActor is null"));
		return {};
	}
	const TVoxelFuture<FVoxelHeightSculptSave> Future = FVoxelHeightSculptUtilities::GetSave(*SculptActor, bCompress);
	// Off the game thread even a complete future is returned as it is, and Save is not written.
	if (Future.IsComplete() && IsInGameThread())
	{
		// A future can be complete without a valid value; Save then keeps the empty state set
		// above.
		if (Future.IsValid())
		{
			Save = *Future.GetValueChecked();
		}
		return {};
	}
	return Future;
}

// Actor and save are both checked first, because the actor is dereferenced for the utility call
// and the save must carry data.
FVoxelFuture UVoxelHeightSculptBlueprintLibrary::LoadFromSave(AVoxelSculptHeight* SculptActor, const FVoxelHeightSculptSave Save)
{
	if (!SculptActor)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SculptActor is null"));
		return {};
	}
	if (!Save.Data)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Save is invalid"));
		return {};
	}
	return FVoxelHeightSculptUtilities::LoadFromSave(*SculptActor, Save);
}

// A null graph is stored without complaint; the error comes later, from ApplySculptGraph.
FVoxelHeightSculptGraphWrapper UVoxelHeightSculptBlueprintLibrary::MakeVoxelHeightSculptGraphWrapper(UVoxelHeightSculptGraph* Graph)
{
	FVoxelHeightSculptGraphWrapper Wrapper;
	Wrapper.Graph = Graph;
	return Wrapper;
}

// Surface type and metadata overrides travel in the same modifier, so one call paints both over
// the same area.
FVoxelFuture UVoxelHeightSculptBlueprintLibrary::PaintSurface(AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, const FVoxelMetadataOverrides MetadatasToPaint, const FVoxelToolBrush Brush)
{
	const TSharedRef<FVoxelPaintHeightModifier> Modifier = MakeShared<FVoxelPaintHeightModifier>();
	Modifier->Center = Center;
	Modifier->Radius = Radius;
	Modifier->Strength = Strength;
	Modifier->Mode = Mode;
	Modifier->SurfaceTypeToPaint = SurfaceTypeToPaint;
	Modifier->MetadatasToPaint = MetadatasToPaint;
	Modifier->Brush = Brush;
	return ApplyModifier(SculptActor, Modifier);
}

FVoxelFuture UVoxelHeightSculptBlueprintLibrary::SculptHeight(AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, const FVoxelToolBrush Brush)
{
	const TSharedRef<FVoxelSculptHeightModifier> Modifier = MakeShared<FVoxelSculptHeightModifier>();
	Modifier->Center = Center;
	Modifier->Radius = Radius;
	Modifier->Strength = Strength;
	Modifier->Mode = Mode;
	Modifier->Brush = Brush;
	return ApplyModifier(SculptActor, Modifier);
}

void UVoxelHeightSculptBlueprintLibrary::SetSculptAsset(AVoxelSculptHeight* SculptActor, UVoxelSculptHeightAsset* Asset)
{
	if (!SculptActor)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SculptActor is invalid"));
		return;
	}
	// An asset without storage or data counts as no asset: the actor gets an empty sculpt. This
	// test also protects the ToSharedRef below, which requires non-null storage.
	if (!Asset || !Asset->Storage || !Asset->Data)
	{
		SetSculptData(*SculptActor, MakeEmptyRoot(), MakeShared<FVoxelEmptyBulkLoader>());
		return;
	}
	SetSculptData(*SculptActor, Asset->Data, Asset->Storage.ToSharedRef());
}

FVoxelFuture UVoxelHeightSculptBlueprintLibrary::Smooth(AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Strength, const FVoxelToolBrush Brush)
{
	const TSharedRef<FVoxelSmoothHeightModifier> Modifier = MakeShared<FVoxelSmoothHeightModifier>();
	Modifier->Center = Center;
	Modifier->Radius = Radius;
	Modifier->Strength = Strength;
	Modifier->Brush = Brush;
	return ApplyModifier(SculptActor, Modifier);
}

// The synchronous wrappers share this pattern: the name is passed for the helper's use, and the
// lambda captures the parameters by reference, so it has to run before the wrapper returns.
void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::ApplySculptGraph(AVoxelSculptHeight* SculptActor, const FVector2D& Center, const float Radius, const FVoxelHeightSculptGraphWrapper& Graph)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("ApplySculptGraph"), SculptActor, [&] { return UVoxelHeightSculptBlueprintLibrary::ApplySculptGraph(SculptActor, Center, Radius, Graph); });
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::Flatten(AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Falloff, const EVoxelLevelToolType Type, const float TargetHeight, const FVoxelToolBrush Brush)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("Flatten"), SculptActor, [&] { return UVoxelHeightSculptBlueprintLibrary::Flatten(SculptActor, Center, Radius, Falloff, Type, TargetHeight, Brush); });
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::PaintSurface(AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, const FVoxelMetadataOverrides MetadatasToPaint, const FVoxelToolBrush Brush)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("PaintSurface"), SculptActor, [&] { return UVoxelHeightSculptBlueprintLibrary::PaintSurface(SculptActor, Center, Radius, Strength, Mode, SurfaceTypeToPaint, MetadatasToPaint, Brush); });
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::SculptHeight(AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, const FVoxelToolBrush Brush)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("SculptHeight"), SculptActor, [&] { return UVoxelHeightSculptBlueprintLibrary::SculptHeight(SculptActor, Center, Radius, Strength, Mode, Brush); });
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::Smooth(AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Strength, const FVoxelToolBrush Brush)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("Smooth"), SculptActor, [&] { return UVoxelHeightSculptBlueprintLibrary::Smooth(SculptActor, Center, Radius, Strength, Brush); });
}

// Covers both ways in which K2_GetSave delivers. Pending is declared outside the lambda so that
// the future can still be read once the synchronous run has ended.
void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::GetSave(FVoxelHeightSculptSave& Save, AVoxelSculptHeight* SculptActor, const bool bCompress)
{
	TVoxelFuture<FVoxelHeightSculptSave> Pending;
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("GetSave"), SculptActor, [&]
	{
		Pending = UVoxelHeightSculptBlueprintLibrary::K2_GetSave(Save, SculptActor, bCompress);
		return Pending;
	});
	// When K2_GetSave has filled Save itself it returned an empty future, and Save must be left as
	// it is. Otherwise the value is copied from the finished future.
	if (Pending.IsValid() && Pending.IsComplete())
	{
		Save = *Pending.GetValueChecked();
	}
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::LoadFromSave(AVoxelSculptHeight* SculptActor, const FVoxelHeightSculptSave Save)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("LoadFromSave"), SculptActor, [&] { return UVoxelHeightSculptBlueprintLibrary::LoadFromSave(SculptActor, Save); });
}

// The latent wrappers share this pattern: the library call sits in a lambda, so the helper can
// decide from bExecuteIfAlreadyPending whether to start it at all. Captures are by reference and
// are valid only during this call.
void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::ApplySculptGraphAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, const FVector2D& Center, const float Radius, const FVoxelHeightSculptGraphWrapper& Graph, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVoxelHeightSculptBlueprintLibrary::ApplySculptGraph(SculptActor, Center, Radius, Graph); });
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::FlattenAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Falloff, const EVoxelLevelToolType Type, const float TargetHeight, const FVoxelToolBrush Brush, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVoxelHeightSculptBlueprintLibrary::Flatten(SculptActor, Center, Radius, Falloff, Type, TargetHeight, Brush); });
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::PaintSurfaceAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, const FVoxelMetadataOverrides MetadatasToPaint, const FVoxelToolBrush Brush, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVoxelHeightSculptBlueprintLibrary::PaintSurface(SculptActor, Center, Radius, Strength, Mode, SurfaceTypeToPaint, MetadatasToPaint, Brush); });
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::SculptHeightAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, const FVoxelToolBrush Brush, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVoxelHeightSculptBlueprintLibrary::SculptHeight(SculptActor, Center, Radius, Strength, Mode, Brush); });
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::SmoothAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, const FVector2D Center, const float Radius, const float Strength, const FVoxelToolBrush Brush, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVoxelHeightSculptBlueprintLibrary::Smooth(SculptActor, Center, Radius, Strength, Brush); });
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::GetSaveAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, FVoxelHeightSculptSave& Save, AVoxelSculptHeight* SculptActor, const bool bCompress, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&]
	{
		// K2_GetSave runs first, as an argument, and may already have cleared or filled Save.
		// CopyOutWhenDone then receives the same variable for a value that arrives later, together
		// with the callback target.
		return VoxelSculptBlueprintCalls::CopyOutWhenDone(UVoxelHeightSculptBlueprintLibrary::K2_GetSave(Save, SculptActor, bCompress), Save, LatentInfo.CallbackTarget.Get());
	});
}

void UVoxelHeightSculptBlueprintLibrary_BlueprintOnly::LoadFromSaveAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptHeight* SculptActor, const FVoxelHeightSculptSave Save, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVoxelHeightSculptBlueprintLibrary::LoadFromSave(SculptActor, Save); });
}
