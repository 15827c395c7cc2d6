#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadataRefBuffer.h"
#include "PinTypes/VoxelSeed.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "VoxelStampFunctionLibrary.generated.h"

// What a graph evaluated inside a layer query calls: another layer sampled at the graph's own
// positions (with its surface types or one metadata channel), whether stamps of a layer cover an
// area, the settings and seed of the stamp whose graph runs, and surface-type blend arithmetic.
//
//     FVoxelFloatBuffer Heights;
//     bool bIsValid = false;
//     Library->QueryHeight(Positions, Layer, Heights, bIsValid);   // false outside a layer query
//
// The query functions report "{0}: Cannot call here" (the calling node) outside a layer query and
// leave their outputs as given (the metadata ones first report "{0}: Metadata is null"); a layer already being evaluated up the stack is refused by the
// query's recursion check, and a layer missing from the world's layers gives nothing, silently.
// The stamp getters return their defaults, silently, when the graph runs for no such stamp. Only
// graphs call these; stateless, any thread. Graphs saved calling the functions' older names find
// them through the function redirects.
UCLASS()
class UVoxelStampFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	// One height per position, sampled as a sparse query of Layer.
	UFUNCTION(Category = "Stamp")
	void QueryHeight(const FVoxelDoubleVector2DBuffer& Position, const FVoxelWeakStackHeightLayer& Layer, FVoxelFloatBuffer& Height, bool& bIsValid) const;

	// One signed distance per position.
	UFUNCTION(Category = "Stamp")
	void QueryDistance(const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackVolumeLayer& Layer, FVoxelFloatBuffer& Distance, bool& bIsValid) const;

	// The height and the surface-type blend per position, one blend per position even for
	// constant position members.
	UFUNCTION(Category = "Stamp")
	void QueryHeightSurfaceType(const FVoxelDoubleVector2DBuffer& Position, const FVoxelWeakStackHeightLayer& Layer, FVoxelFloatBuffer& Height, FVoxelSurfaceTypeBlendBuffer& SurfaceType, bool& bIsValid) const;

	UFUNCTION(Category = "Stamp")
	void QueryVolumeSurfaceType(const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackVolumeLayer& Layer, FVoxelFloatBuffer& Distance, FVoxelSurfaceTypeBlendBuffer& SurfaceType, bool& bIsValid) const;

	// The height and Metadata's value per position: 0 where no stamp writes the channel.
	UFUNCTION(Category = "Stamp")
	void QueryHeightMetadata(const FVoxelDoubleVector2DBuffer& Position, const FVoxelWeakStackHeightLayer& Layer, const FVoxelFloatMetadataRef& Metadata, FVoxelFloatBuffer& Height, FVoxelFloatBuffer& Value, bool& bIsValid) const;

	UFUNCTION(Category = "Stamp")
	void QueryVolumeMetadata(const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackVolumeLayer& Layer, const FVoxelFloatMetadataRef& Metadata, FVoxelFloatBuffer& Distance, FVoxelFloatBuffer& Value, bool& bIsValid) const;

	// Whether a stamp of Layer sharing a bit of BehaviorMask overlaps the box of the positions (faces
	// touching count); false for non-finite or no positions. True outside a layer query.
	UFUNCTION(Category = "Stamp")
	bool HasStampsInBounds(const FVoxelDoubleVectorBuffer& Position, const FVoxelWeakStackLayer& Layer, EVoxelStampBehavior BehaviorMask) const;

	// 0 without a stamp.
	UFUNCTION(Category = "Stamp")
	FVoxelSeed GetStampSeed() const;

	// Max without a height stamp.
	UFUNCTION(Category = "Stamp")
	EVoxelHeightBlendMode GetHeightBlendMode() const;
	UFUNCTION(Category = "Stamp")
	float GetHeightSmoothness() const;
	UFUNCTION(Category = "Stamp")
	bool IsHeightOverrideBlendMode() const;

	// Additive without a volume stamp.
	UFUNCTION(Category = "Stamp")
	EVoxelVolumeBlendMode GetVolumeBlendMode() const;
	UFUNCTION(Category = "Stamp")
	float GetVolumeSmoothness() const;
	UFUNCTION(Category = "Stamp")
	bool IsVolumeOverrideBlendMode() const;

	// A mixed with B by Alpha (clamped to [0, 1]), element by element, one-element inputs for
	// all. Counts that do not agree are reported and give one empty blend.
	UFUNCTION(Category = "Stamp")
	FVoxelSurfaceTypeBlendBuffer BlendSurfaceTypes(const FVoxelSurfaceTypeBlendBuffer& A, const FVoxelSurfaceTypeBlendBuffer& B, const FVoxelFloatBuffer& Alpha) const;

	// Type's weight in Blend in [0, 1], 0 when absent. Counts that do not agree are reported and
	// give one 0.
	UFUNCTION(Category = "Stamp")
	FVoxelFloatBuffer GetSurfaceTypeWeight(const FVoxelSurfaceTypeBlendBuffer& Blend, const FVoxelSurfaceTypeBuffer& Type) const;
};

// Adds the older names of the library's functions to the function redirects; run once at start-up.
void RegisterVoxelStampFunctionRedirects();
