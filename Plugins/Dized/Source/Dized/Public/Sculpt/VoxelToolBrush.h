#pragma once

// Brushes: how strongly a sculpt edit acts at each point of its disc. A falloff fades the edit
// toward the radius; an alpha brush masks it with a grey-scale texture stamped once under the
// cursor, a pattern brush with one tiled over the world. Modifiers carry the brush as a value and
// turn it into a shared runtime when they make their own:
//
//     FVoxelToolBrush Brush = UVoxelToolBrushBlueprintLibrary::MakeCircularBrush(EVoxelFalloffType::Linear, 0.3f);
//     const TSharedRef<const FVoxelToolBrushRuntime> Runtime = FVoxelToolBrushRuntime::Create(Brush);   // any thread
//     const float Weight = Runtime->GetFalloff(Distance, Radius) * Runtime->GetStrength(Center, Position, Radius);
//
// A runtime never changes and is read by many workers at once. A missing texture masks nothing
// (factor 1); an alpha sample outside the texture, or at a non-finite position, masks all (0).

#include "CoreMinimal.h"
#include "Math/VoxelAxis.h"
#include "Math/VoxelFalloff.h"
#include "UObject/ObjectPtr.h"
#include "VoxelToolBrush.generated.h"

class UMaterialInstanceDynamic;
class UVoxelTexture;
struct FVoxelTextureData;

UENUM(BlueprintType)
enum class EVoxelBrushType : uint8
{
	Circular,
	Alpha,
	Pattern,
};

USTRUCT(BlueprintType)
struct FVoxelCircularBrush
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVoxelFalloff Falloff;
};

USTRUCT(BlueprintType)
struct FVoxelAlphaBrush
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	TObjectPtr<UVoxelTexture> Texture;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	EVoxelTextureChannel TextureChannel = EVoxelTextureChannel::R;

	// The mask follows the stroke; otherwise it keeps FixedRotation.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	bool bAutoRotateMask = true;

	// Degrees about the hit normal.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	float FixedRotation = 0.f;

	// Project from above whatever the surface's normal.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	bool bUse2DProjection = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVoxelFalloff Falloff;
};

USTRUCT(BlueprintType)
struct FVoxelPatternBrush
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	TObjectPtr<UVoxelTexture> Texture;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	EVoxelTextureChannel TextureChannel = EVoxelTextureChannel::R;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVector2D Origin = FVector2D::ZeroVector;

	// Degrees.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	float TextureRotation = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	bool bCenterTextureOnOrigin = false;

	// Half the world span of one texture height; must be positive.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	float RepeatSize = 1000.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVoxelFalloff Falloff;
};

// The settings of all three kinds; BrushType picks the one in use. What a tool stores.
USTRUCT(BlueprintType)
struct FVoxelToolBrushBase
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	EVoxelBrushType BrushType = EVoxelBrushType::Circular;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVoxelCircularBrush CircularBrushData;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVoxelAlphaBrush AlphaBrushData;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVoxelPatternBrush PatternBrushData;

	// The falloff of the kind BrushType selects ({Smooth, 0.5} for a type outside the enumeration).
	const FVoxelFalloff& GetFalloff() const;

	// The brush plane's axes, perpendicular to the (possibly replaced) normal: X along the stroke
	// or the fixed rotation, Y across it. Zero axes when the stroke is parallel to the normal.
	void ComputePlane(const FVector& HitNormal, const FVector& StrokeDirection, FVector& OutPlaneX, FVector& OutPlaneY) const;

	// Creates Material from the kind's preview material when it is null or has another parent,
	// then sets the kind's parameters, the radius and the plane. A missing material leaves
	// Material null. Game thread.
	void UpdatePreviewMaterial(
		UMaterialInstanceDynamic*& Material,
		const FVector& HitNormal,
		const FVector& StrokeDirection,
		bool bHeight,
		float Radius) const;
};

// A brush at its point of use: what modifiers and Blueprint functions carry.
USTRUCT(BlueprintType)
struct FVoxelToolBrush : public FVoxelToolBrushBase
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVector HitNormal = FVector(0, 0, 1);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVector StrokeDirection = FVector(1, 0, 0);

	// The selected kind's falloff weight at Distance from the centre of a disc of Radius, for
	// callers that need no texture factor.
	float GetWeight(double Distance, float Radius) const;

	// Every number finite and a pattern's RepeatSize positive: what a brush received from a peer
	// must be before a runtime is made of it.
	bool IsValid() const;
};

// The immutable form of a brush that modifier runtimes share.
class FVoxelToolBrushRuntime
{
public:
	EVoxelBrushType BrushType = EVoxelBrushType::Circular;
	FVector3f PlaneX = FVector3f::ZeroVector;
	FVector3f PlaneY = FVector3f::ZeroVector;
	FVoxelFalloff Falloff;
	// Filled for a pattern brush (its texture lives in TextureData).
	FVoxelPatternBrush Pattern;
	// Null for a circular brush or without texture pixels.
	TSharedPtr<const FVoxelTextureData> TextureData;
	EVoxelTextureChannel TextureChannel = EVoxelTextureChannel::R;

	// Any thread; the texture is read through its shared payload.
	static TSharedRef<const FVoxelToolBrushRuntime> Create(const FVoxelToolBrush& Brush);

	// In [0, 1]: 1 in the core, fading over the outer Amount of the radius, 0 beyond it. A hard
	// disc (None, or Amount 0) includes its rim.
	float GetFalloff(float Distance, float Radius) const;
	static float ComputeFalloff(const FVoxelFalloff& Falloff, float Distance, float Radius);

	// The texture factor at Position of a brush centred on Center: 1 without texture, 0 for an
	// alpha sample outside the texture.
	float GetStrength(const FVector2D& Center, const FVector2D& Position, float Radius) const;
	// The same with a 3D offset, projected on the brush plane (volume modifiers).
	float GetStrength(const FVector& Center, const FVector& Position, float Radius) const;

private:
	float SampleAlpha(float U, float V) const;
	float SamplePattern(const FVector2D& Position) const;
};

namespace FVoxelToolBrushUtilities
{
	// Vector itself when exactly unit, zero when its squared length is below 1e-8, else normalised.
	FVector SafeNormal(const FVector& Vector);
}
