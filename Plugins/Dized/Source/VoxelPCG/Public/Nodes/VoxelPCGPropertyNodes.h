/*
 * Gives point properties typed nodes, so that a graph need not spell attribute names or pick pin
 * types by hand. The template structs have no Compute: each supplies one typed property pin and a
 * name, and the ExpandPin of its base turns the two into an attribute node while the graph is
 * compiled. Set nodes inherit In and Out and pass a point set along, whereas Get nodes have no set
 * input and read the set of the query they run in. The last two structs are not templates and do
 * their work in their own Compute when a query runs.
 */
#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Nodes/VoxelPCGAttributeNodes.h"
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "PinTypes/VoxelSeed.h"
#include "Startup/DizedNames.h"
#include "Utilities/VoxelNameUtilities.h"
#include "VoxelPCGPropertyNodes.generated.h"

// Nodes for the standard point properties: fixed-name Set and Get nodes that compile into the
// attribute nodes, a position writer that reads its points over widened chunk bounds, and
// per-point seeds from the points' identifiers.
//
//     In -> SetPointScale(Scale <- GetParentPointScale) -> Out   // SetPointAttribute "Scale"
//     In -> SetPointPosition(Position, CacheBoundsExtension (100, 100, 100)) -> Out
//     GetPointSeed(Seed) -> Value                                 // one seed per point
//
// The property nodes behave exactly as the attribute nodes with that name, messages included.
// A point's seed depends only on Seed and its "Id", so it survives points added or removed.
// Nothing is locked; every step runs on the evaluating thread.

USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_SetPointMesh : public FVoxelTemplateNode_SetPointAttributeBase
{
	// In and Out come from the base. Keep a single property pin here, since the base wires the
	// derived node's one property input to Value.
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef MeshPin = DeclareInputPin(MeshPin, FVoxelPinType::Make<FVoxelGraphStaticMesh>().GetBufferType(), TEXT("Mesh"));

	// The base returns an empty name, so a derived node without this override would expand into an
	// attribute node that names no attribute. The name is fixed for the node type and cannot vary
	// per point.
	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Mesh;
	}
};

// The pin type has to match that of the Set node for the same attribute, because the expanded Get
// node takes its value type from this output.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetPointMesh : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef MeshPin = DeclareOutputPin(MeshPin, FVoxelPinType::Make<FVoxelGraphStaticMesh>().GetBufferType(), TEXT("Mesh"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Mesh;
	}
};

// ScatterPoints gives a child its parent's attributes under both names, so this node and
// GetPointMesh agree until a Set node overwrites the child's own mesh; the "Parent." copy then
// still holds the old one.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetParentPointMesh : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef MeshPin = DeclareOutputPin(MeshPin, FVoxelPinType::Make<FVoxelGraphStaticMesh>().GetBufferType(), TEXT("Mesh"));

	virtual FName GetAttributeName() const override
	{
		// Joins the prefix and the property name on each call, the same form that
		// SetParentPointAttribute writes.
		return FStringView(TEXT("Parent.")) + DizedNames::Point_Mesh;
	}
};

// Positions use the double vector type, unlike the FVector pins of scale and bounds. The distance
// nodes read "Position" as double vectors too, so changing the type here alone would break the
// match.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetPointPosition : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef PositionPin = DeclareOutputPin(PositionPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("Position"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Position;
	}
};

// Differs from GetPointPosition as soon as ScatterPoints has run, since children get a position of
// their own. For a parent at X 100 and a child at X 150, the difference of the two nodes is the
// child's offset, 50.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetParentPointPosition : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef PositionPin = DeclareOutputPin(PositionPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("Position"));

	virtual FName GetAttributeName() const override
	{
		return FStringView(TEXT("Parent.")) + DizedNames::Point_Position;
	}
};

// Replaces the stored rotation outright, including the surface alignment that Generate2DPoints
// writes. ApplyRotation is the node that turns a point relative to the rotation it has.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_SetPointRotation : public FVoxelTemplateNode_SetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef RotationPin = DeclareInputPin(RotationPin, FVoxelPinType::Make<FQuat>().GetBufferType(), TEXT("Rotation"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Rotation;
	}
};

USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetPointRotation : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef RotationPin = DeclareOutputPin(RotationPin, FVoxelPinType::Make<FQuat>().GetBufferType(), TEXT("Rotation"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Rotation;
	}
};

USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetParentPointRotation : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef RotationPin = DeclareOutputPin(RotationPin, FVoxelPinType::Make<FQuat>().GetBufferType(), TEXT("Rotation"));

	virtual FName GetAttributeName() const override
	{
		return FStringView(TEXT("Parent.")) + DizedNames::Point_Rotation;
	}
};

// Overwrites the whole vector: a point of scale 3 given 2 ends at 2, where ApplyScale would give
// 6. To write one component, use SetPointAttribute with a path such as "Scale.Z".
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_SetPointScale : public FVoxelTemplateNode_SetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ScalePin = DeclareInputPin(ScalePin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Scale"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Scale;
	}
};

USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetPointScale : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef ScalePin = DeclareOutputPin(ScalePin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Scale"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Scale;
	}
};

USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetParentPointScale : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef ScalePin = DeclareOutputPin(ScalePin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Scale"));

	virtual FName GetAttributeName() const override
	{
		return FStringView(TEXT("Parent.")) + DizedNames::Point_Scale;
	}
};

// Density has no fixed-name parent reader here; GetParentPointAttribute with the property's name
// reads that copy.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_SetPointDensity : public FVoxelTemplateNode_SetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef DensityPin = DeclareInputPin(DensityPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Density"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Density;
	}
};

USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetPointDensity : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef DensityPin = DeclareOutputPin(DensityPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Density"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Density;
	}
};

// Writes one corner and leaves the other as stored, so resizing a point's bounds on both sides
// takes this node and SetPointBoundsMax in a chain.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_SetPointBoundsMin : public FVoxelTemplateNode_SetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef BoundsMinPin = DeclareInputPin(BoundsMinPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("BoundsMin"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_BoundsMin;
	}
};

USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetPointBoundsMin : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef BoundsMinPin = DeclareOutputPin(BoundsMinPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("BoundsMin"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_BoundsMin;
	}
};

// The counterpart of SetPointBoundsMin; the two write separate attributes, so their order in a
// chain does not matter unless one input reads the other's result.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_SetPointBoundsMax : public FVoxelTemplateNode_SetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef BoundsMaxPin = DeclareInputPin(BoundsMaxPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("BoundsMax"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_BoundsMax;
	}
};

USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetPointBoundsMax : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef BoundsMaxPin = DeclareOutputPin(BoundsMaxPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("BoundsMax"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_BoundsMax;
	}
};

// Stores the color as FLinearColor, the type GetPointColor hands back.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_SetPointColor : public FVoxelTemplateNode_SetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ColorPin = DeclareInputPin(ColorPin, FVoxelPinType::Make<FLinearColor>().GetBufferType(), TEXT("Color"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Color;
	}
};

USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetPointColor : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef ColorPin = DeclareOutputPin(ColorPin, FVoxelPinType::Make<FLinearColor>().GetBufferType(), TEXT("Color"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Color;
	}
};

USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_SetPointSteepness : public FVoxelTemplateNode_SetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef SteepnessPin = DeclareInputPin(SteepnessPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Steepness"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Steepness;
	}
};

// Reads a stored value and computes no slope. Generate2DPoints puts out "Id", "Position" and
// "Rotation", so steepness has to be set on its points before this node can read it.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetPointSteepness : public FVoxelTemplateNode_GetPointAttributeBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef SteepnessPin = DeclareOutputPin(SteepnessPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Steepness"));

	virtual FName GetAttributeName() const override
	{
		return DizedNames::Point_Steepness;
	}
};

// Writes "Position" from a per-point input computed for the points of In; In itself is evaluated
// over the chunk bounds grown by CacheBoundsExtension (its first value), so that points from
// beyond the chunk can be moved into it.
USTRUCT()
struct VOXELPCG_API FVoxelNode_SetPointPosition : public FVoxelNode
{
	// Not a template, because a plain attribute node has no way to widen the bounds In is
	// evaluated over.
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	// Runs on the points before the write, so a GetPointPosition upstream yields the old position
	// and an offset can be added to it.
	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("Position"));
	// Needed before In is evaluated, so it cannot depend on In's points. It should cover the
	// largest move: with a chunk from X 0 to 1000 and an extension of 100, In is asked for -100 to
	// 1100. A point at -50 moved by 80 arrives at 30, but one at -150 moved by 200 lies outside
	// the range asked for.
	FVoxelInputPinRef CacheBoundsExtensionPin = DeclareInputPin(CacheBoundsExtensionPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("CacheBoundsExtension"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	// The steps depend on each other: the extension sets the bounds for In, and In's points form
	// the set that Position is computed for.
	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// The seed of every point of the query's point set, from its "Id" and Seed.
USTRUCT()
struct VOXELPCG_API FVoxelNode_GetPointSeed : public FVoxelNode
{
	// Has no set input, so it belongs upstream of a point node's per-point input, as the Get nodes
	// do.
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), TEXT("Seed"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<FVoxelSeed>().GetBufferType(), TEXT("Value"));

	// Points that share an "Id" get the same seed, for example when MergePoints joins two copies
	// of one set. Use another Seed for each independent random choice on the same points, or the
	// choices will be correlated.
	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
