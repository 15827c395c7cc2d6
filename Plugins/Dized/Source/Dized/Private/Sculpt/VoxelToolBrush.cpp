/*
 * Turns brush settings into the numbers a sculpt tool works with: a falloff by distance, a texture
 * strength by position, and the parameters of a preview material. The editable brush derives two
 * plane axes from the hit normal and the stroke direction. Create copies those axes, the falloff
 * and the texture data of the chosen brush type into a runtime, which the sampling methods then
 * only read. Falloff and strength are separate results, so a caller that wants both has to combine
 * them. The preview takes its axes from the same ComputePlane as the runtime.
 */
#include "Sculpt/VoxelToolBrush.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Textures/VoxelTexture.h"

namespace
{
	// GetFalloff returns a reference to this when the brush type is unknown, so it has to outlive
	// the call.
	const FVoxelFalloff DefaultFalloff;

	bool IsValidFalloff(const FVoxelFalloff& Falloff)
	{
		// Only finiteness matters here: ComputeFalloff clamps a finite amount to 0..1 itself.
		return FMath::IsFinite(Falloff.Amount);
	}

	// 2D direction of a plane axis seen from above; zero when the axis is (nearly) vertical.
	FVector2f FlatAxis(const FVector3f& Axis)
	{
		const FVector2f Flat(Axis.X, Axis.Y);
		const float SquaredLength = Flat.SizeSquared();
		// Written as a negated test so that a NaN length also gives zero. The limit is on the
		// squared length, so axes shorter than 1e-4 count as vertical.
		if (!(SquaredLength > 1e-8f))
		{
			return FVector2f::ZeroVector;
		}
		// Scaling back to unit length keeps a tilted axis from shrinking: (0.6, 0, 0.8) becomes
		// (1, 0), not (0.6, 0).
		return Flat / FMath::Sqrt(SquaredLength);
	}

	FLinearColor ChannelMask(const EVoxelTextureChannel Channel)
	{
		switch (Channel)
		{
		case EVoxelTextureChannel::R: return FLinearColor(1, 0, 0, 0);
		case EVoxelTextureChannel::G: return FLinearColor(0, 1, 0, 0);
		case EVoxelTextureChannel::B: return FLinearColor(0, 0, 1, 0);
		case EVoxelTextureChannel::A: return FLinearColor(0, 0, 0, 1);
		}
		return FLinearColor(0, 0, 0, 0);
	}

	void SetFalloffParameters(UMaterialInstanceDynamic& Material, const FVoxelFalloff& Falloff)
	{
		// The material receives the numeric value of the enumeration, so reordering
		// EVoxelFalloffType changes what the material sees.
		Material.SetScalarParameterValue("FalloffType", float(uint8(Falloff.Type)));
		Material.SetScalarParameterValue("Falloff", Falloff.Type == EVoxelFalloffType::None ? 0.f : Falloff.Amount);
	}
}

// Gives zero rather than a huge or undefined direction for vectors shorter than 1e-4. NaN fails
// both comparisons and comes through as NaN; FVoxelToolBrush::IsValid is where such input is
// refused.
FVector FVoxelToolBrushUtilities::SafeNormal(const FVector& Vector)
{
	const double SquaredLength = Vector.SizeSquared();
	if (SquaredLength == 1.)
	{
		return Vector;
	}
	if (SquaredLength < 1e-8)
	{
		return FVector::ZeroVector;
	}
	return Vector / FMath::Sqrt(SquaredLength);
}

const FVoxelFalloff& FVoxelToolBrushBase::GetFalloff() const
{
	switch (BrushType)
	{
	case EVoxelBrushType::Circular: return CircularBrushData.Falloff;
	case EVoxelBrushType::Alpha: return AlphaBrushData.Falloff;
	case EVoxelBrushType::Pattern: return PatternBrushData.Falloff;
	}
	return DefaultFalloff;
}

// PlaneY is perpendicular to the normal and the direction, and PlaneX is the direction laid into
// the plane. With normal (0, 0, 1) and direction (1, 0, 0), PlaneY is (0, 1, 0) and PlaneX is (1,
// 0, 0). A zero direction, or one parallel to the normal, makes both axes zero.
void FVoxelToolBrushBase::ComputePlane(const FVector& HitNormal, const FVector& StrokeDirection, FVector& OutPlaneX, FVector& OutPlaneY) const
{
	FVector Normal = HitNormal;
	FVector Direction = StrokeDirection;

	// Captures Normal by reference, so it must be called after the branches below have replaced
	// the normal, or the direction would belong to the wrong plane.
	const auto RotatedReference = [&]
	{
		// Up is the reference unless the normal is itself vertical, where the cross product would
		// vanish. For normal (0, 0, 1) the reference is X and Across is (0, 1, 0).
		const FVector Reference = FMath::Abs(Normal.Z) >= 1. ? FVector(1, 0, 0) : FVector(0, 0, 1);
		const FVector Across = FVoxelToolBrushUtilities::SafeNormal(FVector::CrossProduct(Normal, Reference));
		// A quaternion holds the sine and cosine of half the angle. It is a unit rotation only if
		// Normal has unit length.
		const double HalfAngle = FMath::DegreesToRadians(double(AlphaBrushData.FixedRotation)) / 2.;
		const double Sin = FMath::Sin(HalfAngle);
		const FQuat Rotation(Normal.X * Sin, Normal.Y * Sin, Normal.Z * Sin, FMath::Cos(HalfAngle));
		return Rotation.RotateVector(Across);
	};

	if (BrushType == EVoxelBrushType::Pattern)
	{
		Normal = FVector(0, 0, 1);
		Direction = RotatedReference();
	}
	else if (BrushType == EVoxelBrushType::Alpha)
	{
		if (AlphaBrushData.bUse2DProjection)
		{
			Normal = FVector(0, 0, 1);
		}
		if (!AlphaBrushData.bAutoRotateMask)
		{
			Direction = RotatedReference();
		}
	}

	OutPlaneY = FVoxelToolBrushUtilities::SafeNormal(FVector::CrossProduct(Normal, Direction));
	OutPlaneX = FVoxelToolBrushUtilities::SafeNormal(FVector::CrossProduct(OutPlaneY, Normal));
}

// Keeps Material while its parent still fits and only refreshes the parameters; a change of brush
// type or of bHeight picks another parent and so replaces the instance. An unknown brush type
// leaves Material untouched.
void FVoxelToolBrushBase::UpdatePreviewMaterial(
	UMaterialInstanceDynamic*& Material,
	const FVector& HitNormal,
	const FVector& StrokeDirection,
	const bool bHeight,
	const float Radius) const
{
	const TCHAR* Path = nullptr;
	switch (BrushType)
	{
	case EVoxelBrushType::Circular:
		Path = bHeight
			? TEXT("/Dized/Tools/MI_Height_ToolCircularBrush.MI_Height_ToolCircularBrush")
			: TEXT("/Dized/Tools/MI_ToolCircularBrush.MI_ToolCircularBrush");
		break;
	case EVoxelBrushType::Alpha:
		Path = bHeight
			? TEXT("/Dized/Tools/MI_Height_ToolAlphaBrush.MI_Height_ToolAlphaBrush")
			: TEXT("/Dized/Tools/MI_ToolAlphaBrush.MI_ToolAlphaBrush");
		break;
	case EVoxelBrushType::Pattern:
		Path = bHeight
			? TEXT("/Dized/Tools/MI_Height_ToolPatternBrush.MI_Height_ToolPatternBrush")
			: TEXT("/Dized/Tools/MI_ToolPatternBrush.MI_ToolPatternBrush");
		break;
	}
	if (!Path)
	{
		return;
	}

	UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, Path);
	if (!Material || Material->GetParent() != Parent)
	{
		// A missing content path gives no parent, hence no material: the preview shows nothing.
		Material = UMaterialInstanceDynamic::Create(Parent, nullptr);
	}
	if (!Material)
	{
		return;
	}

	switch (BrushType)
	{
	case EVoxelBrushType::Circular:
		SetFalloffParameters(*Material, CircularBrushData.Falloff);
		break;
	case EVoxelBrushType::Alpha:
		Material->SetVectorParameterValue("TextureChannel", ChannelMask(AlphaBrushData.TextureChannel));
		Material->SetScalarParameterValue("Rotation", AlphaBrushData.FixedRotation);
		Material->SetScalarParameterValue("Use2DProjection", AlphaBrushData.bUse2DProjection ? 1.f : 0.f);
		SetFalloffParameters(*Material, AlphaBrushData.Falloff);
		break;
	case EVoxelBrushType::Pattern:
		Material->SetVectorParameterValue("TextureChannel", ChannelMask(PatternBrushData.TextureChannel));
		Material->SetVectorParameterValue("Origin", FLinearColor(float(PatternBrushData.Origin.X), float(PatternBrushData.Origin.Y), 0.f, 1.f));
		Material->SetScalarParameterValue("CenterTextureOnOrigin", PatternBrushData.bCenterTextureOnOrigin ? 1.f : 0.f);
		Material->SetScalarParameterValue("RepeatSize", PatternBrushData.RepeatSize);
		SetFalloffParameters(*Material, PatternBrushData.Falloff);
		break;
	}

	FVector PlaneX;
	FVector PlaneY;
	ComputePlane(HitNormal, StrokeDirection, PlaneX, PlaneY);
	Material->SetScalarParameterValue("Radius", Radius);
	Material->SetVectorParameterValue("PlaneX", FLinearColor(float(PlaneX.X), float(PlaneX.Y), float(PlaneX.Z), 1.f));
	Material->SetVectorParameterValue("PlaneY", FLinearColor(float(PlaneY.X), float(PlaneY.Y), float(PlaneY.Z), 1.f));
}

// Falloff only, without the texture. It shares ComputeFalloff with the runtime, so both give the
// same weight for the same settings.
float FVoxelToolBrush::GetWeight(const double Distance, const float Radius) const
{
	return FVoxelToolBrushRuntime::ComputeFalloff(GetFalloff(), float(Distance), Radius);
}

// The falloffs of all three types must be finite, even those not selected, while the pattern's own
// numbers count only for a pattern brush.
bool FVoxelToolBrush::IsValid() const
{
	if (HitNormal.ContainsNaN() || StrokeDirection.ContainsNaN())
	{
		return false;
	}
	if (!IsValidFalloff(CircularBrushData.Falloff) ||
		!IsValidFalloff(AlphaBrushData.Falloff) ||
		!IsValidFalloff(PatternBrushData.Falloff) ||
		!FMath::IsFinite(AlphaBrushData.FixedRotation))
	{
		return false;
	}
	if (BrushType == EVoxelBrushType::Pattern)
	{
		const FVoxelPatternBrush& Pattern = PatternBrushData;
		// SamplePattern divides by RepeatSize, hence strictly positive; the comparison also
		// refuses NaN, and IsFinite refuses infinity.
		return Pattern.RepeatSize > 0.f && FMath::IsFinite(Pattern.RepeatSize) &&
			!Pattern.Origin.ContainsNaN() && FMath::IsFinite(Pattern.TextureRotation);
	}
	return true;
}

// Takes a snapshot, so later edits to the brush's settings do not reach the runtime. An unknown
// brush type keeps the default falloff and no texture.
TSharedRef<const FVoxelToolBrushRuntime> FVoxelToolBrushRuntime::Create(const FVoxelToolBrush& Brush)
{
	const TSharedRef<FVoxelToolBrushRuntime> Runtime = MakeShared<FVoxelToolBrushRuntime>();
	Runtime->BrushType = Brush.BrushType;

	FVector PlaneX;
	FVector PlaneY;
	Brush.ComputePlane(Brush.HitNormal, Brush.StrokeDirection, PlaneX, PlaneY);
	Runtime->PlaneX = FVector3f(PlaneX);
	Runtime->PlaneY = FVector3f(PlaneY);

	const auto TakeTexture = [&](const UVoxelTexture* Texture)
	{
		// A missing texture or invalid data leaves TextureData null, and GetStrength then returns
		// 1 everywhere, as for a brush without a mask.
		if (Texture && Texture->Data && Texture->Data->IsValid())
		{
			Runtime->TextureData = Texture->Data;
		}
	};
	switch (Brush.BrushType)
	{
	case EVoxelBrushType::Circular:
		Runtime->Falloff = Brush.CircularBrushData.Falloff;
		break;
	case EVoxelBrushType::Alpha:
		Runtime->Falloff = Brush.AlphaBrushData.Falloff;
		Runtime->TextureChannel = Brush.AlphaBrushData.TextureChannel;
		TakeTexture(Brush.AlphaBrushData.Texture);
		break;
	case EVoxelBrushType::Pattern:
		Runtime->Falloff = Brush.PatternBrushData.Falloff;
		Runtime->TextureChannel = Brush.PatternBrushData.TextureChannel;
		TakeTexture(Brush.PatternBrushData.Texture);
		Runtime->Pattern = Brush.PatternBrushData;
		// The copy above brought the texture object along; sampling reads TextureData alone, so
		// the runtime drops its reference to the object.
		Runtime->Pattern.Texture = nullptr;
		break;
	}
	return Runtime;
}

float FVoxelToolBrushRuntime::GetFalloff(const float Distance, const float Radius) const
{
	return ComputeFalloff(Falloff, Distance, Radius);
}

// Amount is the share of the radius that fades. With Radius 100 and Amount 0.4 the core reaches 60
// and the band is 40 wide; at distance 80, C is 0.5 and the result is 0.5 for Linear and Smooth,
// about 0.87 for Spherical and about 0.13 for Tip.
float FVoxelToolBrushRuntime::ComputeFalloff(const FVoxelFalloff& Falloff, const float Distance, const float Radius)
{
	const float Amount = FMath::Max(FMath::Min(Falloff.Amount, 1.f), 0.f);
	// An amount of 0 would give a band of no width, so it is a hard disc. Here the rim itself
	// counts as inside, whereas a fading brush has reached 0 there.
	if (Falloff.Type == EVoxelFalloffType::None || Amount == 0.f)
	{
		return Distance <= Radius ? 1.f : 0.f;
	}

	const float Core = (1.f - Amount) * Radius;
	const float Band = Amount * Radius;
	if (Distance <= Core)
	{
		return 1.f;
	}
	if (Distance >= Core + Band)
	{
		return 0.f;
	}
	// Both tests above have excluded the ends, so for a finite distance Band is positive and C
	// lies between 0 and 1. A zero radius never gets this far.
	const float C = (Distance - Core) / Band;
	switch (Falloff.Type)
	{
	case EVoxelFalloffType::Linear:
		return 1.f - C;
	case EVoxelFalloffType::Smooth:
	{
		const float T = 1.f - C;
		if (T < 0.f)
		{
			return 0.f;
		}
		if (T >= 1.f)
		{
			return 1.f;
		}
		// The smoothstep curve, level at both ends: T = 0.25 gives 0.0625 * 2.5, about 0.16.
		return T * T * (3.f - 2.f * T);
	}
	case EVoxelFalloffType::Spherical:
		// A quarter circle: level where it leaves the core and steepest at the rim.
		return FMath::Sqrt(1.f - C * C);
	case EVoxelFalloffType::Tip:
	{
		// S runs from 1 at the core to 0 at the rim. This is the circle turned over: a steep drop
		// next to the core and a level end at the rim.
		const float S = (Core + Band - Distance) / Band;
		return 1.f - FMath::Sqrt(1.f - S * S);
	}
	default:
		break;
	}
	// A type from outside the enumeration (a damaged value) acts as a hard disc.
	return 1.f;
}

// U and V are in texels, and anything beyond the texture is 0, so the mask does not repeat. The
// upper limit leaves room for a next texel: at SizeX 256, U must stay below 255. TextureData must
// not be null; GetStrength checks it first.
float FVoxelToolBrushRuntime::SampleAlpha(const float U, const float V) const
{
	const FVoxelTextureData& Data = *TextureData;
	// The negated test also turns a non-finite coordinate into 0.
	if (!(U >= 0.f && V >= 0.f && U < float(Data.SizeX - 1) && V < float(Data.SizeY - 1)))
	{
		return 0.f;
	}
	return FVoxelTextureData::SampleBilinear(Data, FVector2D(U, V), TextureChannel);
}

float FVoxelToolBrushRuntime::SamplePattern(const FVector2D& Position) const
{
	const FVoxelTextureData& Data = *TextureData;
	const double Rotation = FMath::DegreesToRadians(double(Pattern.TextureRotation));
	// One texture height covers twice RepeatSize, and the width follows the aspect ratio so that
	// texels stay square in the world. A 512 x 256 texture with RepeatSize 500 covers 2000 by 1000
	// units.
	const FVector2f Scale(0.5f / (Pattern.RepeatSize * float(Data.SizeX) / float(Data.SizeY)), 0.5f / Pattern.RepeatSize);
	FVector2D Offset = -Pattern.Origin * FVector2D(Scale);
	if (Pattern.bCenterTextureOnOrigin)
	{
		// Half a texture, turned by Rotation in advance because the turn by -Rotation below will
		// undo it. At 90 degrees on a 256 x 256 texture the offset is (-128, 128) texels, which
		// turns back to the centre (128, 128) at Origin.
		Offset += FVector2D(
			0.5 * FMath::Cos(Rotation) - 0.5 * FMath::Sin(Rotation),
			0.5 * FMath::Sin(Rotation) + 0.5 * FMath::Cos(Rotation));
	}
	// Turning happens in texels, after the scale: since texels are square in the world, the
	// pattern is not skewed.
	const FVector2D Texel = (Position * FVector2D(Scale) + Offset) * FVector2D(Data.SizeX, Data.SizeY);
	const double Cos = FMath::Cos(-Rotation);
	const double Sin = FMath::Sin(-Rotation);
	const FVector2D UV(Cos * Texel.X - Sin * Texel.Y, Cos * Texel.Y + Sin * Texel.X);
	if (UV.ContainsNaN())
	{
		return 0.f;
	}
	return FVoxelTextureData::SampleBilinear(Data, UV, TextureChannel);
}

// The 2D form, which flattens the plane axes to be seen from above. A vertical axis becomes zero,
// and its texture coordinate then stays at the middle for every position.
float FVoxelToolBrushRuntime::GetStrength(const FVector2D& Center, const FVector2D& Position, const float Radius) const
{
	if (BrushType == EVoxelBrushType::Circular || !TextureData)
	{
		return 1.f;
	}
	if (BrushType == EVoxelBrushType::Pattern)
	{
		return SamplePattern(Position);
	}
	if (BrushType != EVoxelBrushType::Alpha)
	{
		return 1.f;
	}

	// Subtracted in double precision before narrowing to float, so detail survives far from the
	// world origin.
	const FVector2f Offset = FVector2f(Position - Center);
	const FVector2f AxisX = FlatAxis(PlaneX);
	const FVector2f AxisY = FlatAxis(PlaneY);
	const float HalfX = float(TextureData->SizeX) * 0.5f;
	const float HalfY = float(TextureData->SizeY) * 0.5f;
	// Maps -Radius..Radius onto the width of the texture: with SizeX 256 and Radius 100, an offset
	// of 50 along the axis gives 128 + 64 = 192. A zero radius gives a non-finite coordinate,
	// which SampleAlpha turns into 0.
	const float U = HalfX + (1.f / Radius) * HalfX * FVector2f::DotProduct(AxisX, Offset);
	const float V = HalfY + (1.f / Radius) * HalfY * FVector2f::DotProduct(AxisY, Offset);
	return SampleAlpha(U, V);
}

// The 3D form measures the offset along the plane axes as they are. Both are perpendicular to the
// plane's normal, so the distance along the normal has no effect and the mask is projected
// straight through.
float FVoxelToolBrushRuntime::GetStrength(const FVector& Center, const FVector& Position, const float Radius) const
{
	if (BrushType == EVoxelBrushType::Circular || !TextureData)
	{
		return 1.f;
	}
	if (BrushType == EVoxelBrushType::Pattern)
	{
		// The pattern tiles the world seen from above.
		return SamplePattern(FVector2D(Position.X, Position.Y));
	}
	if (BrushType != EVoxelBrushType::Alpha)
	{
		return 1.f;
	}

	const FVector3f Offset = FVector3f(Position - Center);
	const float HalfX = float(TextureData->SizeX) * 0.5f;
	const float HalfY = float(TextureData->SizeY) * 0.5f;
	const float U = HalfX + FVector3f::DotProduct(Offset, PlaneX) * HalfX / Radius;
	const float V = HalfY + FVector3f::DotProduct(Offset, PlaneY) * HalfY / Radius;
	return SampleAlpha(U, V);
}
