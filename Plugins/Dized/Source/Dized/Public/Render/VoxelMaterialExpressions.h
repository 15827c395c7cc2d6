#pragma once

#include "CoreMinimal.h"
#include "Materials/DisplacementScaling.h"
#include "Materials/MaterialExpression.h"
#include "PinTypes/VoxelSeed.h"
#include "Render/VoxelMaterialRenderIndex.h"
#include "Render/VoxelMegaMaterialTarget.h"
#include "UObject/ObjectPtr.h"
#include "VoxelMaterialExpressions.generated.h"

class UVoxelMetadata;

// The material graph nodes the voxel world adds to the material editor. The public ones (offered
// under "Rediz Ezider") read what the chunk's GPU data carries per vertex: its layers and weights,
// a metadata channel, a seeded random value, the flat normal. The switches and the hook are
// placed by the mega-material's authoring step.
//
//     UMaterialExpressionGetVoxelMaterialInfo* Info = NewObject<UMaterialExpressionGetVoxelMaterialInfo>(Material);
//     // Info->Outputs: "Layer 0" ... "Layer 7", then "Weight 0" ... "Weight 7"
//
// Objects, so game thread. The GPU data they read is bound at run time through the material
// instance parameters of the chunk pools; the texture they report referencing is only the
// engine's default texture.

// The normal of the triangle the pixel lies on, from the triangle's positions.
UCLASS()
class UMaterialExpressionGetVoxelFlatNormal : public UMaterialExpression
{
	GENERATED_BODY()

public:
	UMaterialExpressionGetVoxelFlatNormal();
	void Serialize(FArchive& Ar) override;
};

// The render index (Layer i) and weight (Weight i) of slot i of the vertex's eight layers.
UCLASS()
class UMaterialExpressionGetVoxelMaterialInfo : public UMaterialExpression
{
	GENERATED_BODY()

public:
	UMaterialExpressionGetVoxelMaterialInfo();
	void Serialize(FArchive& Ar) override;
};

// The vertex's value of one metadata channel, read from the world's metadata slot MetadataIndex.
UCLASS()
class UMaterialExpressionGetVoxelMetadata : public UMaterialExpression
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelMetadata> Metadata;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bInterpolateMetadata = true;

	// The world's metadata slot; -1 until the mega-material's authoring step assigns one.
	UPROPERTY()
	int32 MetadataIndex = -1;

	UMaterialExpressionGetVoxelMetadata();
	void Serialize(FArchive& Ar) override;
	UObject* GetReferencedTexture() const override;
};

// A random value in [Min, Max), stable per surface type and seed.
UCLASS()
class UMaterialExpressionGetVoxelRandom : public UMaterialExpression
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelExposedSeed Seed;

	UPROPERTY(VisibleAnywhere, Category = "Config")
	FVoxelExposedSeed SurfaceTypeSeed;

	UPROPERTY(EditAnywhere, Category = "Config")
	float Min = 0.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	float Max = 1.f;

	UMaterialExpressionGetVoxelRandom();
	void Serialize(FArchive& Ar) override;
};

// Nanite chunks take the Nanite input, the others the default one.
UCLASS()
class UMaterialExpressionNaniteDisplacementSwitch : public UMaterialExpression
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FExpressionInput Default;

	UPROPERTY()
	FExpressionInput Nanite;

	void Serialize(FArchive& Ar) override;
};

// The render index of the layer the material is drawn as.
UCLASS()
class UMaterialExpressionVoxelLayer : public UMaterialExpression
{
	GENERATED_BODY()

public:
	UMaterialExpressionVoxelLayer();
	void Serialize(FArchive& Ar) override;
};

// The material inputs of one render index for the internal switch; the fourteen inputs are named
// as the switch's outputs, in the same order.
USTRUCT()
struct FVoxelMegaMaterialSwitchInputs
{
	GENERATED_BODY()

	UPROPERTY()
	FExpressionInput Attributes;
	UPROPERTY()
	FExpressionInput BaseColor;
	UPROPERTY()
	FExpressionInput Specular;
	UPROPERTY()
	FExpressionInput Roughness;
	UPROPERTY()
	FExpressionInput Normal;
	UPROPERTY()
	FExpressionInput WorldHeight;
	UPROPERTY()
	FExpressionInput Opacity;
	UPROPERTY()
	FExpressionInput Mask;
	UPROPERTY()
	FExpressionInput Displacement;
	UPROPERTY()
	FExpressionInput Mask4;
	UPROPERTY()
	FExpressionInput ScatteringCoefficients;
	UPROPERTY()
	FExpressionInput AbsorptionCoefficients;
	UPROPERTY()
	FExpressionInput PhaseG;
	UPROPERTY()
	FExpressionInput ColorScaleBehindWater;

	UPROPERTY()
	bool bTangentSpaceNormal = false;

	UPROPERTY()
	FDisplacementScaling DisplacementScaling;

	FVoxelMegaMaterialSwitchInputs()
	{
		DisplacementScaling.Magnitude = 4.f;
		DisplacementScaling.Center = 0.5f;
	}
};

// Selects, per render index, the material inputs of one render target of the mega-material.
UCLASS()
class UMaterialExpressionVoxelMegaMaterialInternalSwitch : public UMaterialExpression
{
	GENERATED_BODY()

public:
	UPROPERTY(VisibleAnywhere, Category = "Config")
	EVoxelMegaMaterialTarget Target = EVoxelMegaMaterialTarget::NonNanite;

	// These mirror the mega-material's settings of the same names.
	UPROPERTY(VisibleAnywhere, Category = "Config")
	bool bEnablePixelDepthOffset = false;

	UPROPERTY(VisibleAnywhere, Category = "Config")
	bool bEnableSmoothBlends = false;

	UPROPERTY(VisibleAnywhere, Category = "Config")
	bool bEnableDitherNoiseTexture = false;

	UPROPERTY()
	TMap<FVoxelMaterialRenderIndex, FVoxelMegaMaterialSwitchInputs> IndexToInputs;

	UMaterialExpressionVoxelMegaMaterialInternalSwitch();
	UObject* GetReferencedTexture() const override;
};

// Voxel chunks take the Dized input, everything else the default one.
UCLASS()
class UMaterialExpressionVoxelMegaMaterialSwitch : public UMaterialExpression
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FExpressionInput Default;

	UPROPERTY()
	FExpressionInput Dized;

	// Set by the authoring step on the switch of a generated mega-material.
	UPROPERTY()
	bool bIsMegaMaterial = false;

	void Serialize(FArchive& Ar) override;
};

// Where the Nanite material selection takes over a material's inputs.
UCLASS()
class UMaterialExpressionVoxelNaniteMaterialHook : public UMaterialExpression
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FExpressionInput Input;

	UObject* GetReferencedTexture() const override;
};
