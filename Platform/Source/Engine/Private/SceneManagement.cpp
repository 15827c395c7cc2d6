/*
 * Draws wireframe shapes as separate lines through a primitive draw interface and picks the colour
 * for selected or hovered items. A sphere is three circles, one in each plane of the transform's
 * scaled axes, and a box is twelve edges between computed corners. Both shapes draw nothing
 * without a draw interface.
 */
#include "SceneManagement.h"

namespace
{
	void DrawCircle(FPrimitiveDrawInterface* PDI, const FVector& Base, const FVector& X, const FVector& Y, const FLinearColor& Color, const double Radius, const int32 NumSides, const uint8 DepthPriority, const float Thickness)
	{
		// NumSides must be positive, which DrawWireSphere checks first. Four sides give steps of
		// 90 degrees, with points at X, Y, -X, -Y and back at X.
		const double Step = 2.0 * UE_DOUBLE_PI / double(NumSides);
		FVector Last = Base + X * Radius;
		for (int32 Side = 1; Side <= NumSides; Side++)
		{
			const double Angle = Step * Side;
			const FVector Next = Base + (X * FMath::Cos(Angle) + Y * FMath::Sin(Angle)) * Radius;
			PDI->DrawLine(Last, Next, Color, DepthPriority, Thickness);
			Last = Next;
		}
	}
}

void DrawWireSphere(FPrimitiveDrawInterface* PDI, const FTransform& Transform, const FLinearColor& Color, const double Radius, const int32 NumSides, const uint8 DepthPriority, const float Thickness, float, bool)
{
	if (!PDI || NumSides <= 0)
	{
		return;
	}
	const FVector Base = Transform.GetLocation();
	// The axes carry the transform's scale, so uneven scaling turns the circles into ellipses.
	const FVector X = Transform.GetScaledAxis(EAxis::X);
	const FVector Y = Transform.GetScaledAxis(EAxis::Y);
	const FVector Z = Transform.GetScaledAxis(EAxis::Z);
	DrawCircle(PDI, Base, X, Y, Color, Radius, NumSides, DepthPriority, Thickness);
	DrawCircle(PDI, Base, X, Z, Color, Radius, NumSides, DepthPriority, Thickness);
	DrawCircle(PDI, Base, Y, Z, Color, Radius, NumSides, DepthPriority, Thickness);
}

void DrawOrientedWireBox(FPrimitiveDrawInterface* PDI, const FVector& Base, const FVector& X, const FVector& Y, const FVector& Z, const FVector Extent, const FLinearColor& Color, const uint8 DepthPriority, const float Thickness, float, bool)
{
	if (!PDI)
	{
		return;
	}
	// Extent is measured from the centre, so the box is twice as long on each axis.
	const FVector Axes[3] = {X * Extent.X, Y * Extent.Y, Z * Extent.Z};
	// Corner c has axis a on its positive side when bit a of c is set; an edge joins two corners
	// one bit apart.
	const auto Corner = [&](const int32 Index)
	{
		FVector Result = Base;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// Index 5 is binary 101, which gives Base + X - Y + Z with the scaled axes.
			Result += (Index >> Axis & 1) ? Axes[Axis] : -Axes[Axis];
		}
		return Result;
	};
	for (int32 Index = 0; Index < 8; Index++)
	{
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// Drawing only from the corner whose bit is clear gives each edge once: 8 corners
			// times 3 axes, halved, is 12. Corner 5 has only bit 1 clear and draws one edge, to
			// corner 7.
			if (!(Index >> Axis & 1))
			{
				PDI->DrawLine(Corner(Index), Corner(Index | 1 << Axis), Color, DepthPriority, Thickness);
			}
		}
	}
}

FLinearColor GetSelectionColor(const FLinearColor& BaseColor, const bool bSelected, const bool bHovered, bool)
{
	// The stand-in editor's selection colour: a saturated orange, brighter while hovered.
	const FLinearColor Selected(1.f, 0.45f, 0.f, 1.f);
	FLinearColor Result = bSelected ? Selected : BaseColor;
	if (bHovered)
	{
		// Alpha is kept and the channels are not clamped: the selected orange becomes 1.5, 0.675,
		// 0.
		Result = FLinearColor(Result.R * 1.5f, Result.G * 1.5f, Result.B * 1.5f, Result.A);
	}
	return Result;
}
