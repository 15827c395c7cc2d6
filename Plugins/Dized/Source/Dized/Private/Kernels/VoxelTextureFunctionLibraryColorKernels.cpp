/*
 * Samples four-channel 8-bit colour textures at a list of positions and writes R, G, B and A to
 * separate float arrays, optionally converting sRGB colour to linear. Sample deals with the empty
 * texture and picks the sRGB or plain path once, and SampleAll then loops over the positions in
 * vector groups. For each group, SampleStep gathers whole texel words, Decode splits them into
 * channels, the filter blends each channel, and Normalize brings the result to 0-1. Decoding comes
 * before filtering, so sRGB colours are blended as linear values.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelSRGBToLinearTable.h"
#include "Kernels/VoxelTextureKernelSampling.h"
#include "Kernels/VoxelTextureFunctionLibraryColorKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace TextureSampling;

	// This variant's own copy of the exported table, so that its reads stay inside its object.
	alignas(64) constexpr float SRGBToLinear[256] = {VOXEL_SRGB_TO_LINEAR_TABLE_ENTRIES};

	// The bytes of a texel word: B at bit 0, G at 8, R at 16, A at 24.
	enum EChannelShift : uint32
	{
		ShiftR = 16,
		ShiftG = 8,
		ShiftB = 0,
		ShiftA = 24,
	};

	// One group of texels with a vector per channel. Between Decode and Normalize the units depend
	// on the path: with sRGB the colours are already linear while alpha is still 0-255.
	struct FChannels
	{
		FFloatV R;
		FFloatV G;
		FFloatV B;
		FFloatV A;
	};

	VOXEL_LANE_INLINE FIntV ByteOf(const FIntV Words, const uint32 Shift)
	{
		// For the word 0xFF804020, ShiftR gives 0x80 = 128, ShiftG 64, ShiftB 32 and ShiftA 255.
		// The mask keeps the result in 0-255, which is what makes it a valid index into the
		// 256-entry table.
		return (FIntV)(((FUIntV)Words >> Shift) & 0xFFu);
	}

	// Colour bytes through the table when decoding sRGB, else as 0-255; alpha always as 0-255.
	template <bool bSRGB>
	VOXEL_LANE_INLINE FFloatV ColorChannel(const FIntV Words, const uint32 Shift)
	{
		const FIntV Byte = ByteOf(Words, Shift);
		if constexpr (bSRGB)
		{
			// Table reads one lane at a time: the table stays in the first-level cache, where plain loads
			// outrun a gather of the same lanes.
			int32 Bytes[W];
			StoreU(Bytes, Byte);
			float Values[W];
			for (int32 Lane = 0; Lane < W; Lane++)
			{
				Values[Lane] = SRGBToLinear[Bytes[Lane]];
			}
			return LoadU<FFloatV>(Values);
		}
		else
		{
			// This converts the integer values to float; a plain vector cast would only
			// reinterpret their bits.
			return __builtin_convertvector(Byte, FFloatV);
		}
	}

	template <bool bSRGB>
	VOXEL_LANE_INLINE FChannels Decode(const FIntV Words)
	{
		// Alpha skips ColorChannel, and so the table, on both paths.
		return {ColorChannel<bSRGB>(Words, ShiftR), ColorChannel<bSRGB>(Words, ShiftG), ColorChannel<bSRGB>(Words, ShiftB),
			__builtin_convertvector(ByteOf(Words, ShiftA), FFloatV)};
	}

	// 0-255 quantities become 0-1 by a true division once filtered; decoded sRGB values are final.
	template <bool bSRGB>
	VOXEL_LANE_INLINE FChannels Normalize(const FChannels& Value)
	{
		if constexpr (bSRGB)
		{
			// Only alpha is still in byte units here; dividing the colours too would scale them
			// down twice.
			return {Value.R, Value.G, Value.B, Value.A / 255.0f};
		}
		else
		{
			return {Value.R / 255.0f, Value.G / 255.0f, Value.B / 255.0f, Value.A / 255.0f};
		}
	}

	template <EFilter Filter, bool bSRGB>
	VOXEL_LANE_INLINE FChannels SampleStep(const FTextureFrame& Frame, const uint32* Words, const FFloatV U, const FFloatV V, const FIntV Active)
	{
		const int32 SizeX = Frame.SizeX;
		if constexpr (Filter == EFilter::Nearest)
		{
			// With a single texel there is nothing to blend, so gathering, decoding and
			// normalising follow directly.
			return Normalize<bSRGB>(Decode<bSRGB>(GatherWords(Words, NearestTexel(Frame, U, V), Active)));
		}
		else if constexpr (Filter == EFilter::Bilinear)
		{
			const FBilinearCell Cell = MakeBilinearCell(Frame, U, V);
			// One gather fetches all four channels of a corner, so the cell costs four gathers
			// rather than sixteen. The first digit of each name is the X tap and the second the
			// row.
			const FChannels T00 = Decode<bSRGB>(GatherWords(Words, Cell.Row0 + Cell.X0, Active));
			const FChannels T10 = Decode<bSRGB>(GatherWords(Words, Cell.Row0 + Cell.X1, Active));
			const FChannels T01 = Decode<bSRGB>(GatherWords(Words, Cell.Row1 + Cell.X0, Active));
			const FChannels T11 = Decode<bSRGB>(GatherWords(Words, Cell.Row1 + Cell.X1, Active));
			return Normalize<bSRGB>({BlendBilinear(Cell, T00.R, T10.R, T01.R, T11.R), BlendBilinear(Cell, T00.G, T10.G, T01.G, T11.G),
				BlendBilinear(Cell, T00.B, T10.B, T01.B, T11.B), BlendBilinear(Cell, T00.A, T10.A, T01.A, T11.A)});
		}
		else
		{
			const FCubicStencil Stencil = MakeCubicStencil(Frame, U, V, Active);
			FFloatV TapsR[4][4];
			FFloatV TapsG[4][4];
			FFloatV TapsB[4][4];
			FFloatV TapsA[4][4];
			// A whole interior group reads each stencil row as one run of four texels per lane.
			const bool bRuns = Stencil.bInterior && !AnyBits(~Active);
			for (int32 Row = 0; Row < 4; Row++)
			{
				const FIntV RowStart = Stencil.Rows[Row] * SizeX;
				// Filled only when bRuns is set, and read below under the same condition. LoadRuns
				// takes no lane mask, which is why a partly active group has to use the masked
				// gathers instead.
				FFloatV Run[4];
				if (bRuns)
				{
					LoadRuns(Words, RowStart + Stencil.Columns[0], Run);
				}
				for (int32 Column = 0; Column < 4; Column++)
				{
					// Run holds raw texel words in float-typed vectors. The cast keeps their bits
					// as they are; a numeric conversion would destroy the packed channels.
					const FIntV TexelWords = bRuns ? (FIntV)Run[Column] : GatherWords(Words, RowStart + Stencil.Columns[Column], Active);
					const FChannels Tap = Decode<bSRGB>(TexelWords);
					TapsR[Column][Row] = Tap.R;
					TapsG[Column][Row] = Tap.G;
					TapsB[Column][Row] = Tap.B;
					TapsA[Column][Row] = Tap.A;
				}
			}
			return Normalize<bSRGB>({FilterCubic(Stencil, TapsR), FilterCubic(Stencil, TapsG), FilterCubic(Stencil, TapsB), FilterCubic(Stencil, TapsA)});
		}
	}

	VOXEL_LANE_INLINE void StoreChannels(float* OutR, float* OutG, float* OutB, float* OutA, const int32 Index, const FChannels& Value, const int32 Count)
	{
		StoreLanes(OutR + Index, Value.R, Count);
		StoreLanes(OutG + Index, Value.G, Count);
		StoreLanes(OutB + Index, Value.B, Count);
		StoreLanes(OutA + Index, Value.A, Count);
	}

	template <EFilter Filter, bool bSRGB>
	VOXEL_LANE_INLINE void SampleAll(float* OutR, float* OutG, float* OutB, float* OutA, const uint32* Words, const FTextureFrame& Frame,
		const float* PositionX, const float* PositionY, const int32 Num)
	{
		ForEachStep(Num, [&](const int32 Index, const int32 Count)
		{
			FFloatV U;
			FFloatV V;
			LoadCoordinates(Frame, PositionX, PositionY, Index, Count, U, V);
			// Lanes beyond Count are masked off, so the gathers read no texels for them.
			const FIntV Active = Count == W ? AllLanes() : ActiveLanes(0, Count);
			StoreChannels(OutR, OutG, OutB, OutA, Index, SampleStep<Filter, bSRGB>(Frame, Words, U, V, Active), Count);
		});
	}

	template <EFilter Filter>
	VOXEL_LANE_INLINE void Sample(float* OutR, float* OutG, float* OutB, float* OutA, const VoxelKernels::FColor* Texels, const float* PositionX, const float* PositionY,
		const bool& bIsPositionXConstant, const bool& bIsPositionYConstant, const int32 Num, const bool& bSRGB, const float Scale, const int32 SizeX, const int32 SizeY)
	{
		if (IsEmpty(SizeX, SizeY))
		{
			// An empty texture gives NaN in all four channels, alpha included, and Texels is not
			// read.
			ForEachStep(Num, [&](const int32 Index, const int32 Count)
			{
				const FFloatV NaN = QuietNaN();
				StoreChannels(OutR, OutG, OutB, OutA, Index, {NaN, NaN, NaN, NaN}, Count);
			});
			return;
		}
		const FTextureFrame Frame = MakeFrame(Scale, SizeX, SizeY, bIsPositionXConstant, bIsPositionYConstant);
		// Relies on a texel being exactly four bytes, in the order that EChannelShift describes.
		const uint32* Words = reinterpret_cast<const uint32*>(Texels);
		// Choosing the path here, outside the loop, makes the sRGB decision a compile-time
		// constant in the per-group code.
		if (FlagBit(bSRGB))
		{
			SampleAll<Filter, true>(OutR, OutG, OutB, OutA, Words, Frame, PositionX, PositionY, Num);
		}
		else
		{
			SampleAll<Filter, false>(OutR, OutG, OutB, OutA, Words, Frame, PositionX, PositionY, Num);
		}
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

// The argument macro brings its own parentheses and must list the arguments in the order of
// Sample's parameters.
#define VOXEL_DEFINE_COLOR_TEXTURE_VARIANT(Name, Filter) \
	extern "C" void VOXEL_KERNEL_VARIANT(Name) VOXEL_COLOR_TEXTURE_KERNEL_PARAMS \
	{ \
		Sample<Filter> VOXEL_COLOR_TEXTURE_KERNEL_ARGS; \
	}

VOXEL_DEFINE_COLOR_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleNearest_Color, EFilter::Nearest)
VOXEL_DEFINE_COLOR_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleBilinear_Color, EFilter::Bilinear)
VOXEL_DEFINE_COLOR_TEXTURE_VARIANT(VoxelTextureFunctionLibrary_SampleBicubic_Color, EFilter::Bicubic)
