/*
 * Samples single-channel textures of 8-bit, 16-bit or float texels at a list of positions, with
 * nearest, bilinear or bicubic filtering. Sample handles the empty texture, builds one frame for
 * the call and walks the positions in vector groups. SampleStep then turns one group of
 * coordinates into filtered values, and Normalize scales integer results to 0-1. The macro at the
 * end stamps out an exported function for each pairing of filter and texel type.
 */
#include "VoxelKernelSimd.h"
#include "VoxelKernelSteps.h"
#include "VoxelTextureKernelSampling.h"
#include "VoxelTextureFunctionLibraryKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace TextureSampling;

	// Integer texels are filtered in their own units and only the result is normalised, by a true division.
	VOXEL_LANE_INLINE FFloatV Normalize(const FFloatV Value, const uint8*)
	{
		// The unnamed pointer only selects the overload by texel type and is not read. Texels 0
		// and 255 blended halfway give 127.5, and so 0.5 here.
		return Value / 255.0f;
	}

	VOXEL_LANE_INLINE FFloatV Normalize(const FFloatV Value, const uint16*)
	{
		return Value / 65535.0f;
	}

	VOXEL_LANE_INLINE FFloatV Normalize(const FFloatV Value, const float*)
	{
		return Value;
	}

	enum class EFilter
	{
		Nearest,
		Bilinear,
		Bicubic,
	};

	template <EFilter Filter, typename TexelType>
	VOXEL_LANE_INLINE FFloatV SampleStep(const FTextureFrame& Frame, const TexelType* Data, const FFloatV U, const FFloatV V, const FIntV Active)
	{
		const int32 SizeX = Frame.SizeX;
		if constexpr (Filter == EFilter::Nearest)
		{
			// Wrapping follows rounding because rounding can leave the texture: in a row of 4
			// texels, 3.6 rounds to 4. Ties go to the even texel, so 2.5 picks 2 and 3.5 picks 4.
			const FIntV X = Wrap(TruncToInt(RoundHalfToEven(U)), SizeX, Frame.bPowerOfTwo);
			const FIntV Y = Wrap(TruncToInt(RoundHalfToEven(V)), Frame.SizeY, Frame.bPowerOfTwo);
			return Normalize(GatherValues(Data, Y * SizeX + X, Active), Data);
		}
		else if constexpr (Filter == EFilter::Bilinear)
		{
			FFloatV FracX;
			FFloatV FracY;
			FIntV X0;
			FIntV X1;
			FIntV Y0;
			FIntV Y1;
			BilinearTaps(FloorCell(U, FracX), SizeX, Frame.bPowerOfTwo, X0, X1);
			BilinearTaps(FloorCell(V, FracY), Frame.SizeY, Frame.bPowerOfTwo, Y0, Y1);
			const FIntV Row0 = Y0 * SizeX;
			const FIntV Row1 = Y1 * SizeX;
			const FFloatV T00 = GatherValues(Data, Row0 + X0, Active);
			const FFloatV T10 = GatherValues(Data, Row0 + X1, Active);
			const FFloatV T01 = GatherValues(Data, Row1 + X0, Active);
			const FFloatV T11 = GatherValues(Data, Row1 + X1, Active);
			using HeightmapSampling::Lerp;
			// Blends along X in both rows, then along Y. Texels 0, 10 in the first row and 20, 30
			// in the second, with FracX 0.5 and FracY 0.25, give 5 and 25, then 10.
			return Normalize(Lerp(Lerp(T00, T10, FracX), Lerp(T01, T11, FracX), FracY), Data);
		}
		else
		{
			const FCubicStencil Stencil = MakeCubicStencil(Frame, U, V, Active);
			FFloatV Taps[4][4];
			for (int32 Row = 0; Row < 4; Row++)
			{
				const FIntV RowStart = Stencil.Rows[Row] * SizeX;
				for (int32 Column = 0; Column < 4; Column++)
				{
					// Taps is indexed by column first, although the loops go row by row.
					Taps[Column][Row] = GatherValues(Data, RowStart + Stencil.Columns[Column], Active);
				}
			}
			return Normalize(FilterCubic(Stencil, Taps), Data);
		}
	}

	template <EFilter Filter, typename TexelType>
	VOXEL_LANE_INLINE void Sample(float* OutValue, const TexelType* Data, const float* PositionX, const float* PositionY,
		const bool& bConstantPositionX, const bool& bConstantPositionY, const int32 Num, const float Scale, const int32 SizeX, const int32 SizeY)
	{
		// This must come before the frame and any gather: with no texels there is nothing to
		// filter, so each output becomes NaN and Data is not read.
		if (IsEmpty(SizeX, SizeY))
		{
			ForEachStep(Num, [&](const int32 Index, const int32 Count)
			{
				StoreLanes(OutValue + Index, QuietNaN(), Count);
			});
			return;
		}
		const FTextureFrame Frame = MakeFrame(Scale, SizeX, SizeY, bConstantPositionX, bConstantPositionY);
		ForEachStep(Num, [&](const int32 Index, const int32 Count)
		{
			FFloatV U;
			FFloatV V;
			LoadCoordinates(Frame, PositionX, PositionY, Index, Count, U, V);
			// A short group masks off its unused lanes so that the gathers do not read texels for
			// them.
			const FIntV Active = Count == W ? AllLanes() : ActiveLanes(0, Count);
			StoreLanes(OutValue + Index, SampleStep<Filter>(Frame, Data, U, V, Active), Count);
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

// The body uses the parameter names supplied by VOXEL_TEXTURE_KERNEL_PARAMS, so the two must
// agree. Sample deduces the texel type from Data.
#define VOXEL_DEFINE_TEXTURE_VARIANT(Name, Filter, TexelType) \
	extern "C" void VOXEL_KERNEL_VARIANT(Name) VOXEL_TEXTURE_KERNEL_PARAMS(TexelType) \
	{ \
		Sample<Filter>(OutValue, Data, PositionX, PositionY, bConstantPositionX, bConstantPositionY, Num, Scale, SizeX, SizeY); \
	}

VOXEL_DEFINE_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleNearest_uint8, EFilter::Nearest, uint8)
VOXEL_DEFINE_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleNearest_uint16, EFilter::Nearest, uint16)
VOXEL_DEFINE_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleNearest_float, EFilter::Nearest, float)
VOXEL_DEFINE_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleBilinear_uint8, EFilter::Bilinear, uint8)
VOXEL_DEFINE_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleBilinear_uint16, EFilter::Bilinear, uint16)
VOXEL_DEFINE_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleBilinear_float, EFilter::Bilinear, float)
VOXEL_DEFINE_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleBicubic_uint8, EFilter::Bicubic, uint8)
VOXEL_DEFINE_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleBicubic_uint16, EFilter::Bicubic, uint16)
VOXEL_DEFINE_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleBicubic_float, EFilter::Bicubic, float)
