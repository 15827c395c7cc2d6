/*
 * Samples single-channel textures of 8-bit, 16-bit or float texels at a list of positions, with
 * nearest, bilinear or bicubic filtering. Sample fills the output with NaN for an empty texture;
 * otherwise it builds one frame and passes each vector group of coordinates to SampleStep. Where
 * neighbouring texels are known to be consecutive, SampleStep fetches several with one read, and
 * otherwise it gathers them one tap at a time. Both routes feed the same filters, so a change to
 * one must keep its texel values equal to the other's.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelTextureKernelSampling.h"
#include "Kernels/VoxelTextureFunctionLibraryKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace TextureSampling;

	// Integer texels are filtered in their own units and only the result is normalised, by a true division.
	VOXEL_LANE_INLINE FFloatV Normalize(const FFloatV Value, const uint8*)
	{
		// The pointer argument serves only to select the overload; its data is not read.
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

	// 32-bit words at the byte offsets Offset of the masked lanes; the others read nothing and hold 0.
	VOXEL_LANE_INLINE FIntV GatherWordsAtBytes(const uint8* Data, const FIntV Offset, const FIntV Mask)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		// The scale of 1 makes Offset count bytes. This instruction tests only the top bit of each
		// mask lane, while the loop below accepts any non-zero lane, so masks must be all ones or
		// all zeros for both to agree.
		return (FIntV)_mm256_mask_i32gather_epi32(_mm256_setzero_si256(), (const int*)Data, (__m256i)Offset, (__m256i)Mask, 1);
#else
		FIntV Words = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				int32 Word;
				// The offset need not be a multiple of 4, so the word is copied rather than read
				// through an int32 pointer. All four bytes from the offset must lie inside the
				// texture.
				__builtin_memcpy(&Word, Data + Offset[Lane], 4);
				Words[Lane] = Word;
			}
		}
		return Words;
#endif
	}

	VOXEL_LANE_INLINE FFloatV ByteOfWord(const FIntV Words, const uint32 Byte)
	{
		// Byte 0 is the lowest eight bits: for the word 0x40302010, Byte 2 gives 0x30 = 48.
		return __builtin_convertvector((FIntV)(((FUIntV)Words >> (8 * Byte)) & 0xFFu), FFloatV);
	}

	// The four consecutive texels from Index of every masked lane, which the caller knows to lie inside the
	// texture (an interior stencil row): one read per lane instead of four.
	VOXEL_LANE_INLINE void GatherRun(const uint8* Data, const FIntV Index, const FIntV Mask, FFloatV (&Out)[4])
	{
		// With one-byte texels the texel index is also the byte offset, and four texels fill
		// exactly one word.
		const FIntV Words = GatherWordsAtBytes(Data, Index, Mask);
		for (int32 Column = 0; Column < 4; Column++)
		{
			Out[Column] = ByteOfWord(Words, Column);
		}
	}

	VOXEL_LANE_INLINE void GatherRun(const uint16* Data, const FIntV Index, const FIntV Mask, FFloatV (&Out)[4])
	{
		// Two pair reads cover the run: Index and Index + 1, then Index + 2 and Index + 3.
		HeightmapSampling::GatherTexelPair(Data, Index, Mask, Out[0], Out[1]);
		HeightmapSampling::GatherTexelPair(Data, Index + 2, Mask, Out[2], Out[3]);
	}

	VOXEL_LANE_INLINE void GatherRun(const float* Data, const FIntV Index, const FIntV Mask, FFloatV (&Out)[4])
	{
		// LoadRuns takes no mask, so it is used only when every lane is active; a partial group
		// falls back to masked gathers.
		if (!AnyBits(~Mask))
		{
			LoadRuns(Data, Index, Out);
			return;
		}
		for (int32 Column = 0; Column < 4; Column++)
		{
			Out[Column] = GatherValues(Data, Index + Column, Mask);
		}
	}

	template <EFilter Filter, typename TexelType>
	VOXEL_LANE_INLINE FFloatV SampleStep(const FTextureFrame& Frame, const TexelType* Data, const FFloatV U, const FFloatV V, const FIntV Active)
	{
		const int32 SizeX = Frame.SizeX;
		if constexpr (Filter == EFilter::Nearest)
		{
			return Normalize(GatherValues(Data, NearestTexel(Frame, U, V), Active), Data);
		}
		else if constexpr (Filter == EFilter::Bilinear)
		{
			const FBilinearCell Cell = MakeBilinearCell(Frame, U, V);
			const FIntV X0 = Cell.X0;
			const FIntV X1 = Cell.X1;
			const FIntV Row0 = Cell.Row0;
			const FIntV Row1 = Cell.Row1;
			FFloatV T00;
			FFloatV T10;
			FFloatV T01;
			FFloatV T11;
			// 8-bit texel pairs that do not wrap come from one word ending at the second texel of the pair,
			// which starts inside the texture when the pair's index is at least 2.
			bool bWordPairs = false;
			// For wider texels bWordPairs stays false, as a four-byte word could not hold the pair
			// at bytes 2 and 3.
			if constexpr (sizeof(TexelType) == 1)
			{
				// A pair at index 11 is read from bytes 9 to 12, and its texels are bytes 2 and 3
				// of the word. Ending at the pair avoids reading past the last texel, but index 1
				// would start at -1, hence the comparisons with 1.
				const FIntV UnwrappedPairs = CompareEqual(X1, X0 + 1) & CompareGreater(Row0 + X0, 1) & CompareGreater(Row1 + X0, 1);
				// Inactive lanes are ignored, but a single active lane that fails sends the whole
				// group to the separate gathers.
				bWordPairs = !AnyBits(~UnwrappedPairs & Active);
			}
			if (bWordPairs)
			{
				// The branch is compiled for every texel type, so the cast is needed even though
				// only one-byte texels reach it.
				const FIntV Words0 = GatherWordsAtBytes((const uint8*)Data, Row0 + X0 - 2, Active);
				const FIntV Words1 = GatherWordsAtBytes((const uint8*)Data, Row1 + X0 - 2, Active);
				T00 = ByteOfWord(Words0, 2);
				T10 = ByteOfWord(Words0, 3);
				T01 = ByteOfWord(Words1, 2);
				T11 = ByteOfWord(Words1, 3);
			}
			else
			{
				T00 = GatherValues(Data, Row0 + X0, Active);
				T10 = GatherValues(Data, Row0 + X1, Active);
				T01 = GatherValues(Data, Row1 + X0, Active);
				T11 = GatherValues(Data, Row1 + X1, Active);
			}
			return Normalize(BlendBilinear(Cell, T00, T10, T01, T11), Data);
		}
		else
		{
			const FCubicStencil Stencil = MakeCubicStencil(Frame, U, V, Active);
			FFloatV Taps[4][4];
			for (int32 Row = 0; Row < 4; Row++)
			{
				const FIntV RowStart = Stencil.Rows[Row] * SizeX;
				// The flag covers the whole group, so one test per row decides for every lane.
				if (Stencil.bInterior)
				{
					// No wrap inside an interior stencil: each row's four taps are consecutive texels.
					FFloatV Run[4];
					GatherRun(Data, RowStart + Stencil.Columns[0], Active, Run);
					for (int32 Column = 0; Column < 4; Column++)
					{
						Taps[Column][Row] = Run[Column];
					}
					continue;
				}
				for (int32 Column = 0; Column < 4; Column++)
				{
					// Near an edge the columns may wrap, so each tap needs its own index.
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
		// Tested before the frame is built, and Data is not read on this path.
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
			// Masks off the unused lanes of a short group, for which the gathers must not read
			// texels.
			const FIntV Active = Count == W ? AllLanes() : ActiveLanes(0, Count);
			StoreLanes(OutValue + Index, SampleStep<Filter>(Frame, Data, U, V, Active), Count);
		});
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

// The parameter names come from VOXEL_TEXTURE_KERNEL_PARAMS and must match those used in the body.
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
