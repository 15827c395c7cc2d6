/*
 * Turns four float channels into the raw bytes of a render target, interleaved texel by texel in
 * the layout of the requested format. Pack checks the sizes, gives each view a stride, allocates
 * the result once and lets PackTexels fill it with a converter for bytes, halves or floats; only
 * the sRGB format has its own loop. The sizes in GetBytesPerTexel and the template arguments in
 * Pack's switch describe the same layouts and must change together. Rejected input gives an empty
 * array.
 */
#include "Query/VoxelRenderTargetPacking.h"

#include "Math/Float16.h"

namespace
{
	// A view read at Index * Stride: stride 0 broadcasts a constant.
	struct FChannel
	{
		const float* Data = nullptr;
		int32 Stride = 0;

		float operator[](const int32 Index) const
		{
			return Data[Index * Stride];
		}
	};

	// Floors instead of rounding, which cuts 0..1 into 256 nearly equal steps: 0.5 gives
	// floor(127.9995) = 127 and 1 gives 255. Negative values end at 0, values above 1 and infinity
	// at 255.
	uint8 ToByte(const float Value)
	{
		const float Scaled = FMath::FloorToFloat(Value * 255.999f);
		// Also false for NaN, whose integer conversion would be undefined.
		if (!(Scaled > 0.f))
		{
			return 0;
		}
		return Scaled >= 255.f ? 255 : uint8(Scaled);
	}

	// Applied before the sRGB conversion, so that a NaN channel counts as 0 there, as it does in
	// ToByte.
	float NaNToZero(const float Value)
	{
		return FMath::IsNaN(Value) ? 0.f : Value;
	}

	// The output is written through its own element type and the channels are read through
	// locals, so that the stores are not taken to alias the channel pointers.
	template <int32 NumChannels, typename OutputType, typename ConvertType>
	void PackTexels(uint8* Bytes, const int32 NumTexels, const FChannel (&Channels)[4], ConvertType Convert)
	{
		const float* Data[NumChannels];
		int32 Strides[NumChannels];
		for (int32 Channel = 0; Channel < NumChannels; Channel++)
		{
			Data[Channel] = Channels[Channel].Data;
			Strides[Channel] = Channels[Channel].Stride;
		}
		OutputType* Output = reinterpret_cast<OutputType*>(Bytes);
		bool bAllFull = true;
		for (int32 Channel = 0; Channel < NumChannels; Channel++)
		{
			bAllFull &= Strides[Channel] == 1;
		}
		// Exports of whole channels are the common case: no stride to multiply by.
		if (bAllFull)
		{
			const float* R = Data[0];
			// Data has only NumChannels entries, so an absent channel falls back to entry 0 to
			// stay in bounds; the if constexpr blocks below then leave it unread.
			const float* G = Data[NumChannels > 1 ? 1 : 0];
			const float* B = Data[NumChannels > 2 ? 2 : 0];
			const float* A = Data[NumChannels > 3 ? 3 : 0];
			for (int32 Index = 0; Index < NumTexels; Index++)
			{
				OutputType* Texel = Output + Index * NumChannels;
				Texel[0] = Convert(R[Index]);
				if constexpr (NumChannels > 1)
				{
					Texel[1] = Convert(G[Index]);
				}
				// No format has three channels.
				if constexpr (NumChannels > 2)
				{
					Texel[2] = Convert(B[Index]);
					Texel[3] = Convert(A[Index]);
				}
			}
			return;
		}
		// Some channel is a constant. For RG8 with a constant G, texel 5 reads R[5] and G[0] and
		// fills elements 10 and 11.
		for (int32 Index = 0; Index < NumTexels; Index++)
		{
			for (int32 Channel = 0; Channel < NumChannels; Channel++)
			{
				Output[Index * NumChannels + Channel] = Convert(Data[Channel][Index * Strides[Channel]]);
			}
		}
	}

	// Lambdas rather than function pointers, so that each call is direct.
	const auto ToByteFunction = [](const float Value) { return ToByte(Value); };
	const auto ToHalfFunction = [](const float Value) { return FFloat16::FloatToHalfBits(Value); };
	const auto ToFloatFunction = [](const float Value) { return Value; };
}

int32 FVoxelRenderTargetPacking::GetBytesPerTexel(const ETextureRenderTargetFormat Format)
{
	switch (Format)
	{
	case RTF_R8: return 1;
	case RTF_RG8: return 2;
	case RTF_RGBA8: return 4;
	case RTF_RGBA8_SRGB: return 4;
	case RTF_R16f: return 2;
	case RTF_RG16f: return 4;
	case RTF_RGBA16f: return 8;
	case RTF_R32f: return 4;
	case RTF_RG32f: return 8;
	case RTF_RGBA32f: return 16;
	// Pack takes 0 as an unsupported format.
	default: return 0;
	}
}

TArray<uint8> FVoxelRenderTargetPacking::Pack(
	const ETextureRenderTargetFormat Format,
	const int32 NumTexels,
	const TConstArrayView<float> R,
	const TConstArrayView<float> G,
	const TConstArrayView<float> B,
	const TConstArrayView<float> A)
{
	const int32 BytesPerTexel = GetBytesPerTexel(Format);
	// Widened before multiplying: 2^28 RGBA32f texels need 2^32 bytes, which would wrap to 0 in 32
	// bits and pass the limit below.
	const int64 NumBytes = int64(NumTexels) * BytesPerTexel;
	if (BytesPerTexel == 0 || NumTexels <= 0 || NumBytes > int64(MAX_int32))
	{
		return {};
	}

	FChannel Channels[4];
	const TConstArrayView<float> Views[4] = {R, G, B, A};
	for (int32 Index = 0; Index < 4; Index++)
	{
		// Checked for all four views, even those the format drops: an unused channel still needs
		// one value or NumTexels values, and an empty view fails the call.
		if (Views[Index].Num() != 1 && Views[Index].Num() != NumTexels)
		{
			return {};
		}
		Channels[Index] = {Views[Index].GetData(), Views[Index].Num() == 1 ? 0 : 1};
	}

	TArray<uint8> Bytes;
	// Left uninitialized because the loops below write all BytesPerTexel bytes of every texel.
	Bytes.SetNumUninitialized(int32(NumBytes));
	uint8* Data = Bytes.GetData();

	switch (Format)
	{
	case RTF_R8: PackTexels<1, uint8>(Data, NumTexels, Channels, ToByteFunction); break;
	case RTF_RG8: PackTexels<2, uint8>(Data, NumTexels, Channels, ToByteFunction); break;
	case RTF_RGBA8: PackTexels<4, uint8>(Data, NumTexels, Channels, ToByteFunction); break;
	case RTF_RGBA8_SRGB:
		for (int32 Index = 0; Index < NumTexels; Index++)
		{
			const FColor Color = FLinearColor(NaNToZero(Channels[0][Index]), NaNToZero(Channels[1][Index]), NaNToZero(Channels[2][Index]), NaNToZero(Channels[3][Index])).ToFColorSRGB();
			// Stored by component, since the memory order of FColor depends on the platform while
			// the output is R, G, B, A.
			Data[Index * 4 + 0] = Color.R;
			Data[Index * 4 + 1] = Color.G;
			Data[Index * 4 + 2] = Color.B;
			Data[Index * 4 + 3] = Color.A;
		}
		break;
	case RTF_R16f: PackTexels<1, uint16>(Data, NumTexels, Channels, ToHalfFunction); break;
	case RTF_RG16f: PackTexels<2, uint16>(Data, NumTexels, Channels, ToHalfFunction); break;
	case RTF_RGBA16f: PackTexels<4, uint16>(Data, NumTexels, Channels, ToHalfFunction); break;
	case RTF_R32f: PackTexels<1, float>(Data, NumTexels, Channels, ToFloatFunction); break;
	case RTF_RG32f: PackTexels<2, float>(Data, NumTexels, Channels, ToFloatFunction); break;
	case RTF_RGBA32f: PackTexels<4, float>(Data, NumTexels, Channels, ToFloatFunction); break;
	default: return {};
	}
	return Bytes;
}
