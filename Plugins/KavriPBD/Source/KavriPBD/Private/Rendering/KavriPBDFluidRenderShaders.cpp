#include "Rendering/KavriPBDFluidRenderShaders.h"

#include "ComputeShaderDispatch.h"
#include "RenderGraphTextureView.h"

#include <cmath>
#include <limits>

IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidSplatVS, "/Plugin/KavriPBD/Private/KavriPBDFluidRender.usf", "SplatVS", SF_Vertex);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidSplatDepthPS, "/Plugin/KavriPBD/Private/KavriPBDFluidRender.usf", "SplatDepthPS", SF_Pixel);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidSplatThicknessPS, "/Plugin/KavriPBD/Private/KavriPBDFluidRender.usf", "SplatThicknessPS", SF_Pixel);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidLinearizeCS, "/Plugin/KavriPBD/Private/KavriPBDFluidRender.usf", "LinearizeCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidBlurCS, "/Plugin/KavriPBD/Private/KavriPBDFluidRender.usf", "BlurCS", SF_Compute);
IMPLEMENT_GLOBAL_SHADER(FKavriPBDFluidCompositePS, "/Plugin/KavriPBD/Private/KavriPBDFluidRender.usf", "CompositePS", SF_Pixel);

namespace
{
	// The largest blur radius the body honours; the renderer always asks for 6.
	constexpr int32 MaxBlurRadius = 16;

	// The pixels a pass covers: the view rectangle's size, cut to what both textures hold.
	FIntPoint GetPassExtent(const FIntPoint& ViewRectSize, const TRDGTextureView<float>& In, const TRDGTextureView<float>& Out)
	{
		return FIntPoint(FMath::Min3(ViewRectSize.X, In.GetSizeX(), Out.GetSizeX()), FMath::Min3(ViewRectSize.Y, In.GetSizeY(), Out.GetSizeY()));
	}

	// The smallest and largest k with 0 <= P + k * Step < Num (Step -1, 0 or 1); unbounded for a step of 0.
	int32 GetFirstOffset(const int32 P, const int32 Step, const int32 Num)
	{
		return Step > 0 ? -P : Step < 0 ? P - (Num - 1) : MIN_int32;
	}
	int32 GetLastOffset(const int32 P, const int32 Step, const int32 Num)
	{
		return Step > 0 ? Num - 1 - P : Step < 0 ? P : MAX_int32;
	}

	// The two directions the renderer blurs along, known when compiled; any other comes as an FIntPoint.
	struct FAlongX
	{
		static constexpr int32 X = 1;
		static constexpr int32 Y = 0;
	};
	struct FAlongY
	{
		static constexpr int32 X = 0;
		static constexpr int32 Y = 1;
	};

	// One pixel of the blur. Everything comes by value, so the samples' loop keeps it in registers across the calls to exp.
	template<typename DirType>
	float BlurPixel(const TRDGTextureView<float> In, const int32 X, const int32 Y, const DirType Dir, const FIntPoint Extent, const int32 Radius,
		const float* Spatial, const float InvFalloff)
	{
		const float Centre = In.Load(X, Y);
		if (!(Centre > 0.f))
		{
			return 0.f;
		}
		// The offsets whose samples lie inside the pass, so the loop needs no edge test.
		const int32 First = FMath::Max(-Radius, FMath::Max(GetFirstOffset(X, Dir.X, Extent.X), GetFirstOffset(Y, Dir.Y, Extent.Y)));
		const int32 Last = FMath::Min(Radius, FMath::Min(GetLastOffset(X, Dir.X, Extent.X), GetLastOffset(Y, Dir.Y, Extent.Y)));
		float Sum = 0.f;
		float WeightSum = 0.f;
		// A finite centre differs from itself by 0, whose exponential is 1 exactly, so its weight
		// is the spatial one without a call; an infinite one takes the call, which gives NaN.
		const bool bFiniteCentre = Centre < std::numeric_limits<float>::infinity();
		for (int32 Offset = First; Offset <= Last; ++Offset)
		{
			const float Sample = Offset == 0 ? Centre : In.Load(X + Offset * Dir.X, Y + Offset * Dir.Y);
			if (!(Sample > 0.f))
			{
				continue;
			}
			const float Delta = (Sample - Centre) * InvFalloff;
			const float Weight = Offset == 0 && bFiniteCentre ? Spatial[0] : Spatial[FMath::Abs(Offset)] * std::exp(-Delta * Delta);
			Sum += Weight * Sample;
			WeightSum += Weight;
		}
		// The centre itself weighs 1, so the sum of weights is never 0.
		return Sum / WeightSum;
	}

	template<typename BodyType>
	void ForEachTilePixel(const FIntVector& GroupId, const FIntPoint& Extent, BodyType&& Body)
	{
		constexpr int32 Tile = FKavriPBDFluidTileShader::TileSize;
		FComputeShaderUtils::ForEachGroupThread(Tile * Tile, [&](const int32 Thread)
		{
			const int32 X = GroupId.X * Tile + Thread % Tile;
			const int32 Y = GroupId.Y * Tile + Thread / Tile;
			if (X < Extent.X && Y < Extent.Y)
			{
				Body(X, Y);
			}
		});
	}
}

float KavriPBD::LinearizeDeviceDepth(const FMatrix44f& ViewToClip, const float DeviceZ)
{
	if (!(DeviceZ > 0.f))
	{
		return 0.f;
	}
	// Device z = clip.z / clip.w with clip = (x, y, z, 1) * ViewToClip, solved for the view z.
	const float Denominator = DeviceZ * ViewToClip.M[2][3] - ViewToClip.M[2][2];
	const float Numerator = ViewToClip.M[3][2] - DeviceZ * ViewToClip.M[3][3];
	if (FMath::Abs(Denominator) < 1e-20f)
	{
		return 0.f;
	}
	const float ViewZ = Numerator / Denominator;
	return ViewZ > 0.f && std::isfinite(ViewZ) ? ViewZ : 0.f;
}

void FKavriPBDFluidLinearizeCS::ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
{
	const TRDGTextureView<float> Depth(Parameters.FluidDepthTexture);
	const TRDGTextureView<float> Out(Parameters.LinearDepthOut);
	const FViewUniformShaderParameters* View = Parameters.View.GetContents();
	const FMatrix44f ViewToClip = View ? View->ViewToClip : FMatrix44f();
	ForEachTilePixel(GroupId, GetPassExtent(Parameters.ViewRectSize, Depth, Out), [&](const int32 X, const int32 Y)
	{
		Out.Store(X, Y, KavriPBD::LinearizeDeviceDepth(ViewToClip, Depth.Load(X, Y)));
	});
}

void FKavriPBDFluidBlurCS::ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
{
	const TRDGTextureView<float> In(Parameters.LinearDepthIn);
	const TRDGTextureView<float> Out(Parameters.LinearDepthOut);
	const FIntPoint Extent = GetPassExtent(Parameters.ViewRectSize, In, Out);
	const int32 Radius = int32(FMath::Min(Parameters.BlurRadius, uint32(MaxBlurRadius)));
	// Along an axis, one pixel a step.
	const FIntPoint Dir(FMath::Clamp(Parameters.BlurDir.X, -1, 1), FMath::Clamp(Parameters.BlurDir.Y, -1, 1));

	// Gaussian in pixels with sigma half the radius, and a Gaussian in depth with sigma DepthFalloff / sqrt(2).
	float Spatial[MaxBlurRadius + 1];
	const float InvTwoSigmaSquared = 1.f / (2.f * FMath::Square(0.5f * float(FMath::Max(Radius, 1))));
	for (int32 Offset = 0; Offset <= Radius; ++Offset)
	{
		Spatial[Offset] = std::exp(-float(Offset * Offset) * InvTwoSigmaSquared);
	}
	const float InvFalloff = 1.f / FMath::Max(Parameters.DepthFalloff, 1e-4f);

	const auto Blur = [&](const auto Along)
	{
		ForEachTilePixel(GroupId, Extent, [&](const int32 X, const int32 Y) { Out.Store(X, Y, BlurPixel(In, X, Y, Along, Extent, Radius, Spatial, InvFalloff)); });
	};
	if (Dir == FIntPoint(1, 0))
	{
		Blur(FAlongX());
	}
	else if (Dir == FIntPoint(0, 1))
	{
		Blur(FAlongY());
	}
	else
	{
		Blur(Dir);
	}
}
