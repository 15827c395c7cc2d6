/*
 * Lets Blueprints build, take apart, read and edit shape stamps. Make and Break go through Assign
 * and Read for the fields that all shapes share, and handle only the shape's own members
 * themselves. The single-member getters and setters go through GetShape and SetShape, which use a
 * pointer to member and first check that the stamp holds the expected shape. Setters write into
 * the referenced stamp and then announce the change.
 */
#include "Stamps/Shapes/VoxelShapeStamp_K2.h"
#include "Surface/VoxelSurfaceTypeInterface.h"

// Make and Break of the three shape libraries share the volume-stamp part.
namespace VoxelShapeStampBlueprint
{
	// Writes the three fields handled here and leaves the rest to the layer-stamp helper. Shape is
	// not touched, so callers set it themselves, before or after. Many neighbouring parameters
	// convert into each other, such as the floats and bools, so a swapped argument would still
	// compile.
	void Assign(FVoxelShapeStamp& Stamp, UVoxelSurfaceTypeInterface* SurfaceType, UVoxelVolumeLayer* Layer, EVoxelVolumeBlendMode BlendMode, const TArray<UVoxelVolumeLayer*>& AdditionalLayers, float BoundsExtensionMultiplier, float MaximumBoundsExtension, const FTransform& Transform, EVoxelStampBehavior Behavior, int32 Priority, float Smoothness, const FVoxelMetadataOverrides& MetadataOverrides, const FVoxelExposedSeed& StampSeed, const FVoxelStampLODRange& LODRange, bool bDisableStampSelection, bool bApplyOnVoid)
	{
		Stamp.SurfaceType = SurfaceType;
		Stamp.BoundsExtensionMultiplier = BoundsExtensionMultiplier;
		Stamp.MaximumBoundsExtension = MaximumBoundsExtension;
		VoxelStampBlueprint::WriteLayerStamp(Stamp, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	}

	// The mirror of Assign: a field added to one has to be added to the other, or a Make followed
	// by a Break loses it. Every output is overwritten, so nothing the caller put there survives.
	void Read(const FVoxelShapeStamp& Stamp, UVoxelSurfaceTypeInterface*& SurfaceType, UVoxelVolumeLayer*& Layer, EVoxelVolumeBlendMode& BlendMode, TArray<UVoxelVolumeLayer*>& AdditionalLayers, float& BoundsExtensionMultiplier, float& MaximumBoundsExtension, FTransform& Transform, EVoxelStampBehavior& Behavior, int32& Priority, float& Smoothness, FVoxelMetadataOverrides& MetadataOverrides, FVoxelExposedSeed& StampSeed, FVoxelStampLODRange& LODRange, bool& bDisableStampSelection, bool& bApplyOnVoid)
	{
		SurfaceType = Stamp.SurfaceType;
		BoundsExtensionMultiplier = Stamp.BoundsExtensionMultiplier;
		MaximumBoundsExtension = Stamp.MaximumBoundsExtension;
		VoxelStampBlueprint::ReadLayerStamp(Stamp, Layer, BlendMode, AdditionalLayers, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	}

	// The shape of the library's kind in Ref's stamp; else null, after reporting "Stamp is invalid".
	template <typename ShapeType>
	ShapeType* FindShape(const FVoxelShapeStampRef& Ref)
	{
		FVoxelStamp* Stamp = Ref.GetStamp();
		// The stamp type is tested before the cast, and GetPtr then tests the shape type. A null
		// stamp, a stamp of another type and a sphere asked for as a cube all end in the same
		// message.
		ShapeType* Shape = Stamp && Stamp->IsA<FVoxelShapeStamp>() ? static_cast<FVoxelShapeStamp*>(Stamp)->Shape.GetPtr<ShapeType>() : nullptr;
		if (!Shape)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Stamp is invalid"));
		}
		return Shape;
	}

	// ShapeType and ValueType are both deduced from the member pointer, so passing
	// &FVoxelSphereShape::Radius is enough to pick the sphere and a double.
	template <typename ShapeType, typename ValueType>
	void GetShape(const FVoxelShapeStampRef& Ref, ValueType ShapeType::*Member, ValueType& OutValue)
	{
		// Reset before the lookup, so a failed read does not leave the caller's old value in
		// place. A scalar such as a radius then reads as 0, not as the shape's default, which is
		// what Break would give.
		OutValue = ValueType();
		if (const ShapeType* Shape = FindShape<ShapeType>(Ref))
		{
			OutValue = Shape->*Member;
		}
	}

	// Edits in place and makes no copy of the stamp: the member is written through Ref itself.
	// Values are stored as given, with no clamping or range check.
	template <typename ShapeType, typename ValueType>
	void SetShape(const FVoxelShapeStampRef& Ref, FVoxelShapeStampRef& OutRef, ValueType ShapeType::*Member, const ValueType& Value)
	{
		// Assigned before the lookup, so a chain of calls can go on with OutRef even when the edit
		// failed.
		OutRef = Ref;
		if (ShapeType* Shape = FindShape<ShapeType>(Ref))
		{
			Shape->*Member = Value;
			// Comes after the write, so that the update sees the new value. It is skipped when no
			// matching shape was found, since nothing changed.
			FVoxelStampRef::Update(Ref);
		}
	}
}

FVoxelShapeStampRef UVoxelShapeStamp_K2::CastToShapeStamp(const FVoxelStampRef& Stamp, EVoxelStampCastResult& Result)
{
	return FVoxelStampRef::CastTo<FVoxelShapeStampRef>(Stamp, Result);
}

void UVoxelShapeStamp_K2::GetSurfaceType(const FVoxelShapeStampRef& Stamp, UVoxelSurfaceTypeInterface*& SurfaceType)
{
	// Cleared first, so a reference without a shape stamp gives null and not whatever the caller
	// passed in.
	SurfaceType = nullptr;
	if (const FVoxelShapeStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelShapeStamp>(Stamp))
	{
		SurfaceType = Target->SurfaceType;
	}
}

void UVoxelShapeStamp_K2::MakeCopy(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& Copy)
{
	// Only the holder is carried over, so Copy remains a shape reference while it holds the copied
	// stamp.
	Copy.Holder = FVoxelStampRef::MakeCopy(Stamp).Holder;
}

void UVoxelShapeStamp_K2::SetSurfaceType(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, UVoxelSurfaceTypeInterface* SurfaceType)
{
	// The lambda captures by reference, so it relies on Edit running it before this call returns.
	VoxelStampBlueprint::Edit<FVoxelShapeStamp>(Stamp, OutStamp, [&](FVoxelShapeStamp& Target) { Target.SurfaceType = SurfaceType; });
}

// Builds the stamp as a local value and wraps it in a new reference at the end, so nothing that
// Stamp held before is edited; its holder is simply replaced.
void UVoxelCubeShape_K2::Make(FVoxelShapeStampRef& Stamp, const FVector& Size, float Roundness, UVoxelSurfaceTypeInterface* SurfaceType, UVoxelVolumeLayer* Layer, EVoxelVolumeBlendMode BlendMode, const TArray<UVoxelVolumeLayer*>& AdditionalLayers, float BoundsExtensionMultiplier, float MaximumBoundsExtension, const FTransform& Transform, EVoxelStampBehavior Behavior, int32 Priority, float Smoothness, const FVoxelMetadataOverrides& MetadataOverrides, const FVoxelExposedSeed& StampSeed, const FVoxelStampLODRange& LODRange, bool bDisableStampSelection, bool bApplyOnVoid)
{
	FVoxelShapeStamp NewStamp;
	// InitializeAs returns a reference into NewStamp, so the members set next land in the stamp
	// itself. It also replaces whatever shape the stamp was constructed with.
	FVoxelCubeShape& Shape = NewStamp.Shape.InitializeAs<FVoxelCubeShape>();
	Shape.Size = Size;
	Shape.Roundness = Roundness;
	VoxelShapeStampBlueprint::Assign(NewStamp, SurfaceType, Layer, BlendMode, AdditionalLayers, BoundsExtensionMultiplier, MaximumBoundsExtension, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	Stamp.Holder = FVoxelStampRef(NewStamp).Holder;
}

// Every output gets a value, even from an empty reference: the cube members start from the
// defaults and are overwritten only if a cube is found.
void UVoxelCubeShape_K2::Break(const FVoxelShapeStampRef& Stamp, FVector& Size, float& Roundness, UVoxelSurfaceTypeInterface*& SurfaceType, UVoxelVolumeLayer*& Layer, EVoxelVolumeBlendMode& BlendMode, TArray<UVoxelVolumeLayer*>& AdditionalLayers, float& BoundsExtensionMultiplier, float& MaximumBoundsExtension, FTransform& Transform, EVoxelStampBehavior& Behavior, int32& Priority, float& Smoothness, FVoxelMetadataOverrides& MetadataOverrides, FVoxelExposedSeed& StampSeed, FVoxelStampLODRange& LODRange, bool& bDisableStampSelection, bool& bApplyOnVoid)
{
	const FVoxelCubeShape DefaultShape;
	Size = DefaultShape.Size;
	Roundness = DefaultShape.Roundness;
	// Stands in for a missing stamp in the Read call below, so the shared fields come out as a new
	// shape stamp would have them.
	FVoxelShapeStamp Defaults;
	const FVoxelShapeStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelShapeStamp>(Stamp);
	// The shape is tested apart from the stamp. Breaking a sphere stamp here gives the default
	// cube Size and Roundness together with that sphere stamp's own layer, priority and other
	// shared fields, and FindShape's error is not raised.
	if (const FVoxelCubeShape* Shape = Target ? Target->Shape.GetPtr<FVoxelCubeShape>() : nullptr)
	{
		Size = Shape->Size;
		Roundness = Shape->Roundness;
	}
	VoxelShapeStampBlueprint::Read(Target ? *Target : Defaults, SurfaceType, Layer, BlendMode, AdditionalLayers, BoundsExtensionMultiplier, MaximumBoundsExtension, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
}

// A stamp that holds no cube is reported as an error here, where Break would fall back to
// defaults.
void UVoxelCubeShape_K2::GetSize(const FVoxelShapeStampRef& Stamp, FVector& Size)
{
	VoxelShapeStampBlueprint::GetShape(Stamp, &FVoxelCubeShape::Size, Size);
}

// Only Size changes; the roundness and the shared fields stay as they were.
void UVoxelCubeShape_K2::SetSize(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, const FVector& Size)
{
	VoxelShapeStampBlueprint::SetShape(Stamp, OutStamp, &FVoxelCubeShape::Size, Size);
}

// Gives 0 after reporting an error when the stamp holds no cube.
void UVoxelCubeShape_K2::GetRoundness(const FVoxelShapeStampRef& Stamp, float& Roundness)
{
	VoxelShapeStampBlueprint::GetShape(Stamp, &FVoxelCubeShape::Roundness, Roundness);
}

// OutStamp refers to the stamp given in, so this can be chained after SetSize without building the
// stamp anew.
void UVoxelCubeShape_K2::SetRoundness(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, const float Roundness)
{
	VoxelShapeStampBlueprint::SetShape(Stamp, OutStamp, &FVoxelCubeShape::Roundness, Roundness);
}

// Takes a 2D Size plus a Height that is relative, not a length: the shape multiplies it by the
// longer side to get its depth.
void UVoxelPlaneShape_K2::Make(FVoxelShapeStampRef& Stamp, const FVector2D& Size, double Height, UVoxelSurfaceTypeInterface* SurfaceType, UVoxelVolumeLayer* Layer, EVoxelVolumeBlendMode BlendMode, const TArray<UVoxelVolumeLayer*>& AdditionalLayers, float BoundsExtensionMultiplier, float MaximumBoundsExtension, const FTransform& Transform, EVoxelStampBehavior Behavior, int32 Priority, float Smoothness, const FVoxelMetadataOverrides& MetadataOverrides, const FVoxelExposedSeed& StampSeed, const FVoxelStampLODRange& LODRange, bool bDisableStampSelection, bool bApplyOnVoid)
{
	FVoxelShapeStamp NewStamp;
	FVoxelPlaneShape& Shape = NewStamp.Shape.InitializeAs<FVoxelPlaneShape>();
	Shape.Size = Size;
	// Kept as the raw ratio. The depth is worked out from it whenever bounds or distances are
	// asked for, so changing Size later changes the depth too.
	Shape.Height = Height;
	VoxelShapeStampBlueprint::Assign(NewStamp, SurfaceType, Layer, BlendMode, AdditionalLayers, BoundsExtensionMultiplier, MaximumBoundsExtension, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	Stamp.Holder = FVoxelStampRef(NewStamp).Holder;
}

// Height comes back as the same ratio Make took, so the outputs can be fed straight into Make
// again.
void UVoxelPlaneShape_K2::Break(const FVoxelShapeStampRef& Stamp, FVector2D& Size, double& Height, UVoxelSurfaceTypeInterface*& SurfaceType, UVoxelVolumeLayer*& Layer, EVoxelVolumeBlendMode& BlendMode, TArray<UVoxelVolumeLayer*>& AdditionalLayers, float& BoundsExtensionMultiplier, float& MaximumBoundsExtension, FTransform& Transform, EVoxelStampBehavior& Behavior, int32& Priority, float& Smoothness, FVoxelMetadataOverrides& MetadataOverrides, FVoxelExposedSeed& StampSeed, FVoxelStampLODRange& LODRange, bool& bDisableStampSelection, bool& bApplyOnVoid)
{
	const FVoxelPlaneShape DefaultShape;
	Size = DefaultShape.Size;
	Height = DefaultShape.Height;
	FVoxelShapeStamp Defaults;
	const FVoxelShapeStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelShapeStamp>(Stamp);
	// Null for a missing stamp and for one with another shape; in both cases the default plane
	// members set above remain.
	if (const FVoxelPlaneShape* Shape = Target ? Target->Shape.GetPtr<FVoxelPlaneShape>() : nullptr)
	{
		Size = Shape->Size;
		Height = Shape->Height;
	}
	VoxelShapeStampBlueprint::Read(Target ? *Target : Defaults, SurfaceType, Layer, BlendMode, AdditionalLayers, BoundsExtensionMultiplier, MaximumBoundsExtension, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
}

void UVoxelPlaneShape_K2::GetSize(const FVoxelShapeStampRef& Stamp, FVector2D& Size)
{
	VoxelShapeStampBlueprint::GetShape(Stamp, &FVoxelPlaneShape::Size, Size);
}

// Also changes the plane's thickness, because that is Height times the longer side: going from
// (400, 200) to (800, 200) at Height 0.1 raises it from 40 to 80.
void UVoxelPlaneShape_K2::SetSize(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, const FVector2D& Size)
{
	VoxelShapeStampBlueprint::SetShape(Stamp, OutStamp, &FVoxelPlaneShape::Size, Size);
}

// Returns the stored ratio and not the depth in units; 0 when the stamp holds no plane.
void UVoxelPlaneShape_K2::GetHeight(const FVoxelShapeStampRef& Stamp, double& Height)
{
	VoxelShapeStampBlueprint::GetShape(Stamp, &FVoxelPlaneShape::Height, Height);
}

// To get a depth of 50 on a plane whose longer side is 400, pass 0.125.
void UVoxelPlaneShape_K2::SetHeight(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, const double Height)
{
	VoxelShapeStampBlueprint::SetShape(Stamp, OutStamp, &FVoxelPlaneShape::Height, Height);
}

// Radius is the only member of the shape set here; it is half the width of the resulting bounds,
// so 50 spans 100 units on each axis.
void UVoxelSphereShape_K2::Make(FVoxelShapeStampRef& Stamp, double Radius, UVoxelSurfaceTypeInterface* SurfaceType, UVoxelVolumeLayer* Layer, EVoxelVolumeBlendMode BlendMode, const TArray<UVoxelVolumeLayer*>& AdditionalLayers, float BoundsExtensionMultiplier, float MaximumBoundsExtension, const FTransform& Transform, EVoxelStampBehavior Behavior, int32 Priority, float Smoothness, const FVoxelMetadataOverrides& MetadataOverrides, const FVoxelExposedSeed& StampSeed, const FVoxelStampLODRange& LODRange, bool bDisableStampSelection, bool bApplyOnVoid)
{
	FVoxelShapeStamp NewStamp;
	FVoxelSphereShape& Shape = NewStamp.Shape.InitializeAs<FVoxelSphereShape>();
	Shape.Radius = Radius;
	VoxelShapeStampBlueprint::Assign(NewStamp, SurfaceType, Layer, BlendMode, AdditionalLayers, BoundsExtensionMultiplier, MaximumBoundsExtension, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
	Stamp.Holder = FVoxelStampRef(NewStamp).Holder;
}

// Follows the cube and plane versions: default radius first, then the stored one if the stamp
// really holds a sphere, with shared fields from the stamp or from defaults.
void UVoxelSphereShape_K2::Break(const FVoxelShapeStampRef& Stamp, double& Radius, UVoxelSurfaceTypeInterface*& SurfaceType, UVoxelVolumeLayer*& Layer, EVoxelVolumeBlendMode& BlendMode, TArray<UVoxelVolumeLayer*>& AdditionalLayers, float& BoundsExtensionMultiplier, float& MaximumBoundsExtension, FTransform& Transform, EVoxelStampBehavior& Behavior, int32& Priority, float& Smoothness, FVoxelMetadataOverrides& MetadataOverrides, FVoxelExposedSeed& StampSeed, FVoxelStampLODRange& LODRange, bool& bDisableStampSelection, bool& bApplyOnVoid)
{
	const FVoxelSphereShape DefaultShape;
	Radius = DefaultShape.Radius;
	FVoxelShapeStamp Defaults;
	const FVoxelShapeStamp* Target = VoxelStampBlueprint::FindStamp<FVoxelShapeStamp>(Stamp);
	if (const FVoxelSphereShape* Shape = Target ? Target->Shape.GetPtr<FVoxelSphereShape>() : nullptr)
	{
		Radius = Shape->Radius;
	}
	VoxelShapeStampBlueprint::Read(Target ? *Target : Defaults, SurfaceType, Layer, BlendMode, AdditionalLayers, BoundsExtensionMultiplier, MaximumBoundsExtension, Transform, Behavior, Priority, Smoothness, MetadataOverrides, StampSeed, LODRange, bDisableStampSelection, bApplyOnVoid);
}

// A result of 0 may mean a stored radius of 0 or a stamp without a sphere; only the second case
// reports an error.
void UVoxelSphereShape_K2::GetRadius(const FVoxelShapeStampRef& Stamp, double& Radius)
{
	VoxelShapeStampBlueprint::GetShape(Stamp, &FVoxelSphereShape::Radius, Radius);
}

// Does not turn another shape into a sphere: on a cube or plane stamp it reports an error and
// leaves the stamp unchanged. Use Make to get a sphere stamp.
void UVoxelSphereShape_K2::SetRadius(const FVoxelShapeStampRef& Stamp, FVoxelShapeStampRef& OutStamp, const double Radius)
{
	VoxelShapeStampBlueprint::SetShape(Stamp, OutStamp, &FVoxelSphereShape::Radius, Radius);
}
