/*
 * Defines shared FName constants as inline variables, so that code refers to a name by symbol
 * instead of retyping its text. A misspelled symbol fails to compile, whereas a misspelled string
 * would quietly make a name that matches nothing. Being inline, they are initialised before
 * ordinary namespace-scope statics that follow this include in a source file, so those may use
 * them. The prefixes separate uses for the reader only: an FName compares by its text, so
 * Pin_Position and Point_Position are equal.
 */
#pragma once

#include "CoreMinimal.h"

// The names the module's nodes, managers and point data share, each made once. The pin names are
// part of the stored graph format and the point attribute names of the point data PCG reads: they
// never change.
//
//     FVoxelWorldSingletonRegistry::GetOrCreate(Key, World, DizedNames::StampManager, Factory);
namespace DizedNames
{
	// Pin names.
	inline const FName Pin_Height = TEXT("Height");
	// The smart surface output and preview nodes write this text as a literal in DeclareInputPin,
	// so the two spellings must stay equal for a lookup by this constant to find their pins.
	inline const FName Pin_SurfaceType = TEXT("SurfaceType");
	inline const FName Pin_Bounds = TEXT("Bounds");
	inline const FName Pin_Distance = TEXT("Distance");
	inline const FName Pin_Position = TEXT("Position");
	inline const FName Pin_PreviousHeight = TEXT("PreviousHeight");
	inline const FName Pin_PreviousDistance = TEXT("PreviousDistance");
	inline const FName Pin_Stamp = TEXT("Stamp");
	inline const FName Pin_Heightmap = TEXT("Heightmap");
	inline const FName Pin_UseBicubic = TEXT("UseBicubic");
	inline const FName Pin_Mesh = TEXT("Mesh");
	inline const FName Pin_Scale = TEXT("Scale");
	inline const FName Pin_UseTricubic = TEXT("UseTricubic");
	inline const FName Pin_Name = TEXT("Name");
	inline const FName Pin_ChunkSize = TEXT("ChunkSize");
	inline const FName Pin_HeightRange = TEXT("HeightRange");
	inline const FName Pin_RelativeHeightRange = TEXT("RelativeHeightRange");
	inline const FName Pin_Alpha = TEXT("Alpha");
	inline const FName Pin_EnableLayerOverride = TEXT("EnableLayerOverride");
	inline const FName Pin_LayerOverride = TEXT("LayerOverride");
	inline const FName Pin_EnableBlendModeOverride = TEXT("EnableBlendModeOverride");
	inline const FName Pin_BlendModeOverride = TEXT("BlendModeOverride");
	inline const FName Pin_MaxWidth = TEXT("MaxWidth");
	inline const FName Pin_Radius = TEXT("Radius");
	inline const FName Pin_LOD = TEXT("LOD");
	inline const FName Pin_StampSeed = TEXT("StampSeed");
	inline const FName Pin_BlendMode = TEXT("BlendMode");
	inline const FName Pin_Smoothness = TEXT("Smoothness");
	inline const FName Pin_NormalGranularity = TEXT("NormalGranularity");
	// The plural makes this a different name from Pin_Position; a lookup with one does not find
	// the other.
	inline const FName Pin_Positions = TEXT("Positions");
	inline const FName Pin_ArriveTangents = TEXT("ArriveTangents");
	inline const FName Pin_LeaveTangents = TEXT("LeaveTangents");
	inline const FName Pin_Rotations = TEXT("Rotations");
	inline const FName Pin_Scales = TEXT("Scales");
	inline const FName Pin_Types = TEXT("Types");
	inline const FName Pin_ClosedLoop = TEXT("ClosedLoop");
	inline const FName Pin_ReparamStepsPerSegment = TEXT("ReparamStepsPerSegment");
	inline const FName Pin_In = TEXT("In");
	inline const FName Pin_CacheSize = TEXT("CacheSize");
	inline const FName Pin_BoundsExtension = TEXT("BoundsExtension");
	inline const FName Pin_Out = TEXT("Out");
	inline const FName Pin_IsValid = TEXT("IsValid");
	inline const FName Pin_SurfaceTypeBlend = TEXT("SurfaceTypeBlend");

	// Per-world managers, dependencies and statistics.
	inline const FName CollisionInvokerManager = TEXT("FVoxelCollisionInvokerManager");
	inline const FName CollisionChunk = TEXT("FVoxelCollisionChunk");
	inline const FName InvokerCollisionSubsystem = TEXT("FVoxelInvokerCollisionSubsystem");
	inline const FName Collider = TEXT("FVoxelCollider");
	inline const FName CellGenerator = TEXT("CellGenerator");
	inline const FName CellGeneratorHeights = TEXT("FVoxelCellGeneratorHeights");
	inline const FName DebugActorState = TEXT("FVoxelDebugActorState");
	inline const FName LayerTrackerSubsystem = TEXT("FVoxelLayerTrackerSubsystem");
	inline const FName StampManager = TEXT("FVoxelStampManager");
	// The "::" is ordinary text in an FName. Nothing ties this label to a function, so renaming
	// one would not update it.
	inline const FName StampInitialize = TEXT("FVoxelStamp::Initialize");
	// C++ names the call operator of every lambda this way, so the name alone cannot tell one
	// lambda from another.
	inline const FName AnonymousFunction = TEXT("operator()");

	// Asset-registry tags.
	inline const FName SurfaceTypeGuidTag = TEXT("VoxelSurfaceTypeGuid");
	// Tags are stored with saved assets, so after a change of this text, assets saved earlier
	// would still carry the old tag until saved again.
	inline const FName MetadataGuidTag = TEXT("VoxelMetadataGuid");

	// Point attributes.
	inline const FName Point_Id = TEXT("Id");
	inline const FName Point_Mesh = TEXT("Mesh");
	// From here to Point_Steepness the texts match PCG's built-in point properties, which its
	// selectors write with a leading "$"; the names here carry none.
	inline const FName Point_Position = TEXT("Position");
	inline const FName Point_Rotation = TEXT("Rotation");
	inline const FName Point_Scale = TEXT("Scale");
	inline const FName Point_Density = TEXT("Density");
	inline const FName Point_BoundsMin = TEXT("BoundsMin");
	inline const FName Point_BoundsMax = TEXT("BoundsMax");
	inline const FName Point_Color = TEXT("Color");
	inline const FName Point_Steepness = TEXT("Steepness");
	inline const FName Point_SurfaceTypes = TEXT("SurfaceTypes");
	// FName comparison ignores case but not spelling: "isneighbor" would match this name,
	// "IsNeighbour" would not.
	inline const FName Point_IsNeighbor = TEXT("IsNeighbor");
}
