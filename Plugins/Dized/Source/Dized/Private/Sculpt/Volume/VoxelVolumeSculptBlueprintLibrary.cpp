/*
 * Gives Blueprints and C++ their entry points for editing, saving and loading a sculpt volume. The
 * edit functions fill in a modifier and hand it to AVoxelSculptActorBase::ApplyModifier, which
 * returns a future; the finite-value checks sit in the modifiers' MakeRuntime, not here. The
 * second class wraps these functions twice, once through ExecuteSynchronously and once through
 * ExecuteLatent. Saving is the special case, because its result may be written straight away or
 * arrive later through the future.
 */
#include "Sculpt/Volume/VoxelVolumeSculptBlueprintLibrary.h"
#include "Sculpt/VoxelSculptBlueprintCalls.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeAsset.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelVolumeGraphModifier.h"
#include "Sculpt/Volume/VoxelVolumeModifiers.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Messages/VoxelMessage.h"

namespace
{
	// The owner is missing only on the class default object.
	void SetSculptData(AVoxelSculptVolume& SculptActor, const FVoxelBulkPtr& Root, const TSharedRef<FVoxelBulkLoader>& Loader)
	{
		if (SculptActor.SculptDataOwner)
		{
			SculptActor.SculptDataOwner->SetSculptData(Root, Loader);
		}
	}

	// Reports the error itself, so callers just return when it gives false.
	bool CheckActor(const AVoxelSculptVolume* SculptActor)
	{
		if (!SculptActor)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SculptActor is invalid"));
			return false;
		}
		return true;
	}
}

FVoxelFuture UVoxelVolumeSculptBlueprintLibrary::ApplySculptGraph(AVoxelSculptVolume* SculptActor, const FVector& Center, const float Radius, const FVoxelVolumeSculptGraphWrapper& Graph, const FRotator& Rotation)
{
	// Tested before any modifier is made. The actor is not tested here but passed on to
	// ApplyModifier, as in the other edit functions.
	if (!Graph.Graph)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid sculpt graph"));
		return {};
	}
	const TSharedRef<FVoxelGraphVolumeModifier> Modifier = MakeShared<FVoxelGraphVolumeModifier>();
	// The scale is fixed at one, so the size of the edit comes from Radius alone.
	Modifier->Transform = FTransform(Rotation.Quaternion(), Center, FVector::OneVector);
	Modifier->Radius = Radius;
	Modifier->Graph = Graph;
	return AVoxelSculptActorBase::ApplyModifier(SculptActor, Modifier);
}

void UVoxelVolumeSculptBlueprintLibrary::ClearSculptCache(AVoxelSculptVolume* SculptActor)
{
	if (CheckActor(SculptActor))
	{
		SculptActor->ClearCache();
	}
}

void UVoxelVolumeSculptBlueprintLibrary::ClearSculptData(AVoxelSculptVolume* SculptActor)
{
	if (CheckActor(SculptActor))
	{
		// Replaces the whole data root with a new, empty one instead of erasing voxels. The empty
		// root comes with a null loader, as there is no stored data behind it.
		SetSculptData(*SculptActor, FVoxelBulkPtr::Create(MakeShared<FVoxelSculptVolumeData>()), MakeShared<FVoxelNullBulkLoader>());
	}
}

// Height counts on either side of Center, so 50 affects up to 100 along the normal when Type is
// Both. Falloff is the share of Radius used for the rounded rim. Normal may have any length, since
// the runtime normalises it.
FVoxelFuture UVoxelVolumeSculptBlueprintLibrary::Flatten(AVoxelSculptVolume* SculptActor, const FVector Center, const FVector Normal, const float Radius, const float Height, const float Falloff, const EVoxelLevelToolType Type)
{
	const TSharedRef<FVoxelFlattenVolumeModifier> Modifier = MakeShared<FVoxelFlattenVolumeModifier>();
	Modifier->Center = Center;
	Modifier->Normal = Normal;
	Modifier->Radius = Radius;
	Modifier->Height = Height;
	Modifier->Falloff = Falloff;
	Modifier->Type = Type;
	return AVoxelSculptActorBase::ApplyModifier(SculptActor, Modifier);
}

int64 UVoxelVolumeSculptBlueprintLibrary::GetSaveSize(const FVoxelVolumeSculptSave Save)
{
	return FVoxelVolumeSculptSaveUtilities::GetSaveSize(Save);
}

bool UVoxelVolumeSculptBlueprintLibrary::IsCompressedSave(const FVoxelVolumeSculptSave Save)
{
	return FVoxelVolumeSculptSaveUtilities::IsCompressedSave(Save);
}

bool UVoxelVolumeSculptBlueprintLibrary::IsValidSave(const FVoxelVolumeSculptSave Save)
{
	return FVoxelVolumeSculptSaveUtilities::IsValidSave(Save);
}

// Has two ways to deliver. A result that is ready on the game thread goes into Save and an empty
// future comes back; otherwise Save stays empty and the caller must copy the value from the
// returned future. An empty future therefore means either delivered or failed.
TVoxelFuture<FVoxelVolumeSculptSave> UVoxelVolumeSculptBlueprintLibrary::K2_GetSave(FVoxelVolumeSculptSave& Save, AVoxelSculptVolume* SculptActor, const bool bCompress)
{
	// Reset first, so that a failed or still running request does not leave an older save in the
	// caller's variable.
	Save = FVoxelVolumeSculptSave();
	if (!SculptActor)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SculptActor is null"));
		return {};
	}
	const TVoxelFuture<FVoxelVolumeSculptSave> Future = FVoxelVolumeSculptSaveUtilities::GetSave(*SculptActor, bCompress);
	// GetValueChecked needs a completed future, so the order of these tests and the read below
	// matters.
	if (Future.IsComplete() && IsInGameThread())
	{
		Save = *Future.GetValueChecked();
		return {};
	}
	return Future;
}

FVoxelFuture UVoxelVolumeSculptBlueprintLibrary::LoadFromSave(AVoxelSculptVolume* SculptActor, const FVoxelVolumeSculptSave Save)
{
	// Checked here because the utility takes the actor by reference.
	if (!SculptActor)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("SculptActor is null"));
		return {};
	}
	return FVoxelVolumeSculptSaveUtilities::LoadFromSave(*SculptActor, Save);
}

// Accepts a null graph without complaint; ApplySculptGraph is where it gets rejected.
FVoxelVolumeSculptGraphWrapper UVoxelVolumeSculptBlueprintLibrary::MakeVoxelVolumeSculptGraphWrapper(UVoxelVolumeSculptGraph* Graph)
{
	FVoxelVolumeSculptGraphWrapper Wrapper;
	Wrapper.Graph = Graph;
	return Wrapper;
}

// In Add mode the brush raises the alphas and blends in the surface and the fixed metadata values.
// In the other mode it only lowers the alphas, so the painted values themselves remain.
FVoxelFuture UVoxelVolumeSculptBlueprintLibrary::PaintSurface(AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, const FVoxelMetadataOverrides MetadatasToPaint, const FVoxelToolBrush Brush)
{
	const TSharedRef<FVoxelPaintVolumeModifier> Modifier = MakeShared<FVoxelPaintVolumeModifier>();
	Modifier->Center = Center;
	Modifier->SurfaceTypeToPaint = SurfaceTypeToPaint;
	Modifier->MetadatasToPaint = MetadatasToPaint;
	Modifier->Radius = Radius;
	Modifier->Strength = Strength;
	Modifier->Mode = Mode;
	Modifier->Brush = Brush;
	return AVoxelSculptActorBase::ApplyModifier(SculptActor, Modifier);
}

FVoxelFuture UVoxelVolumeSculptBlueprintLibrary::SculptAngle(AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const FVector& PlanePoint, const FVector& PlaneNormal, const EVoxelSDFMergeMode MergeMode, const FVoxelToolBrush Brush)
{
	const TSharedRef<FVoxelAngleVolumeModifier> Modifier = MakeShared<FVoxelAngleVolumeModifier>();
	Modifier->Center = Center;
	Modifier->Radius = Radius;
	Modifier->Strength = Strength;
	// W is the plane's offset along the normal, which makes the distance zero at PlanePoint. A
	// point at (0, 0, 50) with normal (0, 0, 1) gives W = 50, so a voxel at Z = 70 lies 20 above
	// the plane.
	Modifier->Plane = FPlane(PlaneNormal.X, PlaneNormal.Y, PlaneNormal.Z, FVector::DotProduct(PlanePoint, PlaneNormal));
	Modifier->MergeMode = MergeMode;
	Modifier->Brush = Brush;
	return AVoxelSculptActorBase::ApplyModifier(SculptActor, Modifier);
}

// Size holds full side lengths, which the runtime halves. Roundness is a fraction of the smallest
// half side and Smoothness a fraction of the half diagonal: Size (200, 200, 100) with Roundness
// 0.5 rounds by 25.
FVoxelFuture UVoxelVolumeSculptBlueprintLibrary::SculptCube(AVoxelSculptVolume* SculptActor, const FVector Center, const FVector Size, const FRotator Rotation, const float Roundness, const EVoxelSculptMode Mode, const float Smoothness)
{
	const TSharedRef<FVoxelCubeVolumeModifier> Modifier = MakeShared<FVoxelCubeVolumeModifier>();
	Modifier->Center = Center;
	Modifier->Size = Size;
	Modifier->Rotation = Rotation;
	Modifier->Roundness = Roundness;
	Modifier->Smoothness = Smoothness;
	Modifier->Mode = Mode;
	return AVoxelSculptActorBase::ApplyModifier(SculptActor, Modifier);
}

// Smoothness is a fraction of Radius, not a length: Radius 100 with 0.25 blends over a width of
// 25.
FVoxelFuture UVoxelVolumeSculptBlueprintLibrary::SculptSphere(AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const EVoxelSculptMode Mode, const float Smoothness)
{
	const TSharedRef<FVoxelSphereVolumeModifier> Modifier = MakeShared<FVoxelSphereVolumeModifier>();
	Modifier->Center = Center;
	Modifier->Radius = Radius;
	Modifier->Smoothness = Smoothness;
	Modifier->Mode = Mode;
	return AVoxelSculptActorBase::ApplyModifier(SculptActor, Modifier);
}

// The change grows with Radius as well as Strength, because one application moves distances in
// units of a tenth of the radius.
FVoxelFuture UVoxelVolumeSculptBlueprintLibrary::SculptSurface(AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, const FVoxelToolBrush Brush)
{
	const TSharedRef<FVoxelSurfaceVolumeModifier> Modifier = MakeShared<FVoxelSurfaceVolumeModifier>();
	Modifier->Center = Center;
	Modifier->Radius = Radius;
	Modifier->Strength = Strength;
	Modifier->Mode = Mode;
	Modifier->Brush = Brush;
	return AVoxelSculptActorBase::ApplyModifier(SculptActor, Modifier);
}

void UVoxelVolumeSculptBlueprintLibrary::SetSculptAsset(AVoxelSculptVolume* SculptActor, UVoxelSculptVolumeAsset* Asset)
{
	if (!CheckActor(SculptActor))
	{
		return;
	}
	// A missing asset, storage or root clears the volume instead of leaving the old data in place.
	// The test also protects ToSharedRef below, which requires a non-null pointer.
	if (!Asset || !Asset->Storage || Asset->Data.IsNull())
	{
		ClearSculptData(SculptActor);
		return;
	}
	// Root and storage must come from the same asset, as the loader is what the root's data is
	// read through.
	SetSculptData(*SculptActor, Asset->Data, Asset->Storage.ToSharedRef());
}

// Strength sets how much the neighbours count in the average, while Brush sets how far each voxel
// moves towards it. Strength 0 therefore changes nothing, whatever the brush.
FVoxelFuture UVoxelVolumeSculptBlueprintLibrary::Smooth(AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const FVoxelToolBrush Brush)
{
	const TSharedRef<FVoxelSmoothVolumeModifier> Modifier = MakeShared<FVoxelSmoothVolumeModifier>();
	Modifier->Center = Center;
	Modifier->Radius = Radius;
	Modifier->Strength = Strength;
	Modifier->Brush = Brush;
	return AVoxelSculptActorBase::ApplyModifier(SculptActor, Modifier);
}

///////////////////////////////////////////////////////////////////////////////

using UVolumeLibrary = UVoxelVolumeSculptBlueprintLibrary;

// The lambda captures the parameters by reference, so it must run before this function returns.
// The same holds for the other wrappers below. The future is not passed on to the caller.
void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::ApplySculptGraph(AVoxelSculptVolume* SculptActor, const FVector& Center, const float Radius, const FVoxelVolumeSculptGraphWrapper& Graph, const FRotator& Rotation)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("ApplySculptGraph"), SculptActor, [&] { return UVolumeLibrary::ApplySculptGraph(SculptActor, Center, Radius, Graph, Rotation); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::Flatten(AVoxelSculptVolume* SculptActor, const FVector Center, const FVector Normal, const float Radius, const float Height, const float Falloff, const EVoxelLevelToolType Type)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("Flatten"), SculptActor, [&] { return UVolumeLibrary::Flatten(SculptActor, Center, Normal, Radius, Height, Falloff, Type); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::GetSave(FVoxelVolumeSculptSave& Save, AVoxelSculptVolume* SculptActor, const bool bCompress)
{
	// Kept outside the lambda so that the result can still be read after ExecuteSynchronously has
	// returned.
	TVoxelFuture<FVoxelVolumeSculptSave> Pending;
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("GetSave"), SculptActor, [&]
	{
		Pending = UVolumeLibrary::K2_GetSave(Save, SculptActor, bCompress);
		return Pending;
	});
	// Covers the case where K2_GetSave could not fill Save itself. If the future is empty or still
	// incomplete, Save keeps what K2_GetSave left in it.
	if (Pending.IsValid() && Pending.IsComplete())
	{
		Save = *Pending.GetValueChecked();
	}
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::LoadFromSave(AVoxelSculptVolume* SculptActor, const FVoxelVolumeSculptSave Save)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("LoadFromSave"), SculptActor, [&] { return UVolumeLibrary::LoadFromSave(SculptActor, Save); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::PaintSurface(AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, const FVoxelMetadataOverrides MetadatasToPaint, const FVoxelToolBrush Brush)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("PaintSurface"), SculptActor, [&] { return UVolumeLibrary::PaintSurface(SculptActor, Center, Radius, Strength, Mode, SurfaceTypeToPaint, MetadatasToPaint, Brush); });
}

// Takes a point and a normal like the function it wraps; the plane is built there, so both forms
// share one definition of W.
void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::SculptAngle(AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const FVector& PlanePoint, const FVector& PlaneNormal, const EVoxelSDFMergeMode MergeMode, const FVoxelToolBrush Brush)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("SculptAngle"), SculptActor, [&] { return UVolumeLibrary::SculptAngle(SculptActor, Center, Radius, Strength, PlanePoint, PlaneNormal, MergeMode, Brush); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::SculptCube(AVoxelSculptVolume* SculptActor, const FVector Center, const FVector Size, const FRotator Rotation, const float Roundness, const EVoxelSculptMode Mode, const float Smoothness)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("SculptCube"), SculptActor, [&] { return UVolumeLibrary::SculptCube(SculptActor, Center, Size, Rotation, Roundness, Mode, Smoothness); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::SculptSphere(AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const EVoxelSculptMode Mode, const float Smoothness)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("SculptSphere"), SculptActor, [&] { return UVolumeLibrary::SculptSphere(SculptActor, Center, Radius, Mode, Smoothness); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::SculptSurface(AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, const FVoxelToolBrush Brush)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("SculptSurface"), SculptActor, [&] { return UVolumeLibrary::SculptSurface(SculptActor, Center, Radius, Strength, Mode, Brush); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::Smooth(AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const FVoxelToolBrush Brush)
{
	VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("Smooth"), SculptActor, [&] { return UVolumeLibrary::Smooth(SculptActor, Center, Radius, Strength, Brush); });
}

// Only the future that the lambda returns may outlive this call. The captured references may not,
// which is why ApplySculptGraph copies its arguments into the modifier.
void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::ApplySculptGraphAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, const FVector& Center, const float Radius, const FVoxelVolumeSculptGraphWrapper& Graph, const FRotator& Rotation, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVolumeLibrary::ApplySculptGraph(SculptActor, Center, Radius, Graph, Rotation); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::FlattenAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, const FVector Center, const FVector Normal, const float Radius, const float Height, const float Falloff, const EVoxelLevelToolType Type, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVolumeLibrary::Flatten(SculptActor, Center, Normal, Radius, Height, Falloff, Type); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::GetSaveAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, FVoxelVolumeSculptSave& Save, AVoxelSculptVolume* SculptActor, const bool bCompress, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&]
	{
		// Save is a reference that may be written after this function has returned. The latent
		// action's callback target is therefore passed along with it. K2_GetSave has already reset
		// Save by then, so it reads as empty until the copy is made.
		return VoxelSculptBlueprintCalls::CopyOutWhenDone(UVolumeLibrary::K2_GetSave(Save, SculptActor, bCompress), Save, LatentInfo.CallbackTarget.Get());
	});
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::LoadFromSaveAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, const FVoxelVolumeSculptSave Save, const bool bExecuteIfAlreadyPending)
{
	// LoadFromSave takes Save by value, so it receives its own copy and does not depend on this
	// function's parameter.
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVolumeLibrary::LoadFromSave(SculptActor, Save); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::PaintSurfaceAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, UVoxelSurfaceTypeInterface* SurfaceTypeToPaint, const FVoxelMetadataOverrides MetadatasToPaint, const FVoxelToolBrush Brush, const bool bExecuteIfAlreadyPending)
{
	// The modifier receives the surface type, the metadata and the brush by assignment during this
	// call, before the latent wait begins.
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVolumeLibrary::PaintSurface(SculptActor, Center, Radius, Strength, Mode, SurfaceTypeToPaint, MetadatasToPaint, Brush); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::SculptAngleAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const FVector& PlanePoint, const FVector& PlaneNormal, const EVoxelSDFMergeMode MergeMode, const FVoxelToolBrush Brush, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVolumeLibrary::SculptAngle(SculptActor, Center, Radius, Strength, PlanePoint, PlaneNormal, MergeMode, Brush); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::SculptCubeAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, const FVector Center, const FVector Size, const FRotator Rotation, const float Roundness, const EVoxelSculptMode Mode, const float Smoothness, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVolumeLibrary::SculptCube(SculptActor, Center, Size, Rotation, Roundness, Mode, Smoothness); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::SculptSphereAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const EVoxelSculptMode Mode, const float Smoothness, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVolumeLibrary::SculptSphere(SculptActor, Center, Radius, Mode, Smoothness); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::SculptSurfaceAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const EVoxelSculptMode Mode, const FVoxelToolBrush Brush, const bool bExecuteIfAlreadyPending)
{
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVolumeLibrary::SculptSurface(SculptActor, Center, Radius, Strength, Mode, Brush); });
}

void UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly::SmoothAsync(const UObject* WorldContextObject, const FLatentActionInfo LatentInfo, AVoxelSculptVolume* SculptActor, const FVector Center, const float Radius, const float Strength, const FVoxelToolBrush Brush, const bool bExecuteIfAlreadyPending)
{
	// Repeated calls each smooth the result of earlier edits, so running this again flattens
	// further.
	VoxelSculptBlueprintCalls::ExecuteLatent(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&] { return UVolumeLibrary::Smooth(SculptActor, Center, Radius, Strength, Brush); });
}
