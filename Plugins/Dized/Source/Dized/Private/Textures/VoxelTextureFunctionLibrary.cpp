/*
 * Answers size and validity queries on a voxel texture and samples it at a buffer of positions.
 * The bodies take the caller as first argument, so the library methods and the native
 * registrations at the end lead to the same code. Sampling checks the texture's sizes against its
 * buffer, then settles the number of positions, then picks a kernel by texel type and
 * interpolation. Failed checks give a one-element zero colour, not an empty buffer.
 */
#include "Textures/VoxelTextureFunctionLibrary.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Kernels/VoxelTextureFunctionLibraryKernels.h"
#include "Kernels/VoxelTextureFunctionLibraryColorKernels.h"

// One body per function, reached by the reflected call on the library object and by the native
// implementation on the call context.
namespace VoxelTextureSampling
{
	// One element is enough, as a length of 1 stands for a constant here. Alpha is zero too, so a
	// failed sample reads (0, 0, 0, 0).
	FVoxelLinearColorBuffer MakeZero()
	{
		FVoxelFloatBuffer Zero;
		Zero.AllocateZeroed(1);
		FVoxelLinearColorBuffer Result;
		Result.R = Zero;
		Result.G = Zero;
		Result.B = Zero;
		Result.A = Zero;
		return Result;
	}

	// Arguments run: output, texels, X, Y, the two constant flags, position count, Scale, SizeX,
	// SizeY. The colour form has four outputs and takes bSRGB between count and Scale. Bools and
	// numbers convert silently, so swapped ones would still compile.
	template <typename TexelType>
	using TScalarKernel = void (*)(float*, const TexelType*, const float*, const float*, bool, bool, int32, float, int32, int32);
	using FColorKernel = void (*)(float*, float*, float*, float*, const VoxelKernels::FColor*, const float*, const float*, bool, bool, int32, bool, float, int32, int32);

	// Values other than Bicubic and Bilinear fall to Nearest. The shared TexelType stops a kernel
	// for another texel type from compiling.
	template <typename TexelType>
	TScalarKernel<TexelType> PickScalar(const EVoxelTextureInterpolation Interpolation,
		TScalarKernel<TexelType> Nearest, TScalarKernel<TexelType> Bilinear, TScalarKernel<TexelType> Bicubic)
	{
		switch (Interpolation)
		{
		case EVoxelTextureInterpolation::Bicubic: return Bicubic;
		case EVoxelTextureInterpolation::Bilinear: return Bilinear;
		default: return Nearest;
		}
	}

	FIntPoint GetSize(const FVoxelFunctionCallBase& Caller, const FVoxelTextureRef& Texture)
	{
		if (!Texture.Data)
		{
			Caller.RaiseError(TEXT("{0}: Texture is null"));
			return FIntPoint(0, 0);
		}
		return FIntPoint(Texture.Data->SizeX, Texture.Data->SizeY);
	}

	// Tests just the data pointer and raises no error. A texture that passes can still be refused
	// by SampleTexture, which also checks sizes and buffer.
	bool IsValid(const FVoxelFunctionCallBase&, const FVoxelTextureRef& Texture)
	{
		return Texture.Data.IsValid();
	}

	FVoxelLinearColorBuffer SampleTexture(
		const FVoxelFunctionCallBase& Caller,
		const FVoxelTextureRef& Texture,
		const FVoxelVector2DBuffer& Position,
		const float Scale,
		const EVoxelTextureInterpolation Interpolation,
		const bool bSRGB)
	{
		if (!Texture.Data)
		{
			Caller.RaiseError(TEXT("{0}: Texture is null"));
			return MakeZero();
		}
		const FVoxelTextureData& Data = *Texture.Data;
		// Widened before multiplying: 65536 x 65536 is 4294967296 texels, which in int32 would
		// wrap to 0 and match an empty buffer.
		const int64 NumTexels = int64(Data.SizeX) * Data.SizeY;
		const FVoxelBuffer* Buffer = Data.Buffer.Get();
		// Sizes below 1 would pass the count check with an empty buffer and then wrap by zero.
		bool bValid = Buffer && Data.SizeX >= 1 && Data.SizeY >= 1 && Buffer->Num() == NumTexels;
		// Linear colour keeps four separate channel buffers, and the kernel reads each with the
		// same SizeX and SizeY, so each must hold all the texels.
		if (bValid && Buffer->GetStruct() == FVoxelLinearColorBuffer::StaticStruct())
		{
			const FVoxelLinearColorBuffer& Color = static_cast<const FVoxelLinearColorBuffer&>(*Buffer);
			bValid = Color.R.Num() == NumTexels && Color.G.Num() == NumTexels && Color.B.Num() == NumTexels && Color.A.Num() == NumTexels;
		}
		if (!bValid)
		{
			Caller.RaiseError(TEXT("{0}: Texture buffer is invalid"));
			return MakeZero();
		}

		// Members of other lengths would have the kernels read past the shorter one.
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({Position.X.Num(), Position.Y.Num()}, Num))
		{
			return MakeZero();
		}
		// With one X and 256 Y values, bXConstant tells the kernel that X points at a single
		// float, which must not be indexed by position.
		const bool bXConstant = Position.X.Num() == 1;
		const bool bYConstant = Position.Y.Num() == 1;
		const float* X = static_cast<const float*>(Position.X.GetRawData());
		const float* Y = static_cast<const float*>(Position.Y.GetRawData());

		const UScriptStruct* Struct = Buffer->GetStruct();
		// Handles single-channel textures: one kernel run fills Value, which then serves as all
		// four channels, so a sample of 0.5 becomes (0.5, 0.5, 0.5, 0.5). Num, X and Y are
		// captured by reference and must be settled before the first call.
		const auto RunGrey = [&](auto Kernel, const auto* Texels)
		{
			FVoxelFloatBuffer Value;
			Value.Allocate(Num);
			Kernel(static_cast<float*>(Value.GetRawData()), Texels, X, Y, bXConstant, bYConstant, Num, Scale, Data.SizeX, Data.SizeY);
			FVoxelLinearColorBuffer Result;
			Result.R = Value;
			Result.G = Value;
			Result.B = Value;
			Result.A = Value;
			return Result;
		};
		// The struct comparison is what makes the static_cast under it valid, so a new texel type
		// needs its own test and a matching kernel.
		if (Struct == FVoxelByteBuffer::StaticStruct())
		{
			return RunGrey(PickScalar<uint8>(Interpolation, &VoxelTextureFunctionLibrary_SampleNearest_uint8, &VoxelTextureFunctionLibrary_SampleBilinear_uint8, &VoxelTextureFunctionLibrary_SampleBicubic_uint8),
				static_cast<const uint8*>(static_cast<const FVoxelTerminalBuffer*>(Buffer)->GetRawData()));
		}
		if (Struct == FVoxelUInt16Buffer::StaticStruct())
		{
			return RunGrey(PickScalar<uint16>(Interpolation, &VoxelTextureFunctionLibrary_SampleNearest_uint16, &VoxelTextureFunctionLibrary_SampleBilinear_uint16, &VoxelTextureFunctionLibrary_SampleBicubic_uint16),
				static_cast<const uint16*>(static_cast<const FVoxelTerminalBuffer*>(Buffer)->GetRawData()));
		}
		// Picked ahead of its branch because linear colour textures run the same kernel, once per
		// channel.
		const TScalarKernel<float> FloatKernel = PickScalar<float>(Interpolation, &VoxelTextureFunctionLibrary_SampleNearest_float, &VoxelTextureFunctionLibrary_SampleBilinear_float, &VoxelTextureFunctionLibrary_SampleBicubic_float);
		if (Struct == FVoxelFloatBuffer::StaticStruct())
		{
			return RunGrey(FloatKernel, static_cast<const float*>(static_cast<const FVoxelTerminalBuffer*>(Buffer)->GetRawData()));
		}
		if (Struct == FVoxelColorBuffer::StaticStruct())
		{
			// Packed colour texels hold all four channels, so one run writes four outputs.
			// Starting from Nearest gives the same fallback as PickScalar. These are the kernels
			// that receive bSRGB; the scalar ones have no such argument.
			FColorKernel Kernel = &VoxelTextureFunctionLibrary_SampleNearest_Color;
			if (Interpolation == EVoxelTextureInterpolation::Bicubic)
			{
				Kernel = &VoxelTextureFunctionLibrary_SampleBicubic_Color;
			}
			else if (Interpolation == EVoxelTextureInterpolation::Bilinear)
			{
				Kernel = &VoxelTextureFunctionLibrary_SampleBilinear_Color;
			}
			FVoxelLinearColorBuffer Result;
			Result.Allocate(Num);
			Kernel(
				static_cast<float*>(Result.R.GetRawData()), static_cast<float*>(Result.G.GetRawData()),
				static_cast<float*>(Result.B.GetRawData()), static_cast<float*>(Result.A.GetRawData()),
				static_cast<const VoxelKernels::FColor*>(static_cast<const FVoxelTerminalBuffer*>(Buffer)->GetRawData()),
				X, Y, bXConstant, bYConstant, Num, bSRGB, Scale, Data.SizeX, Data.SizeY);
			return Result;
		}
		if (Struct == FVoxelLinearColorBuffer::StaticStruct())
		{
			const FVoxelLinearColorBuffer& Texels = static_cast<const FVoxelLinearColorBuffer&>(*Buffer);
			FVoxelLinearColorBuffer Result;
			Result.Allocate(Num);
			// Both arrays must list the channels in the same order, as the shared index pairs
			// source and output.
			const FVoxelFloatBuffer* From[] = {&Texels.R, &Texels.G, &Texels.B, &Texels.A};
			FVoxelFloatBuffer* To[] = {&Result.R, &Result.G, &Result.B, &Result.A};
			for (int32 Channel = 0; Channel < 4; Channel++)
			{
				FloatKernel(static_cast<float*>(To[Channel]->GetRawData()), static_cast<const float*>(From[Channel]->GetRawData()),
					X, Y, bXConstant, bYConstant, Num, Scale, Data.SizeX, Data.SizeY);
			}
			return Result;
		}
		return MakeZero();
	}
}

FIntPoint UVoxelTextureFunctionLibrary::GetSize(const FVoxelTextureRef& Texture) const
{
	return VoxelTextureSampling::GetSize(*this, Texture);
}

bool UVoxelTextureFunctionLibrary::IsValid(const FVoxelTextureRef& Texture) const
{
	return VoxelTextureSampling::IsValid(*this, Texture);
}

FVoxelLinearColorBuffer UVoxelTextureFunctionLibrary::SampleTexture(
	const FVoxelTextureRef& Texture,
	const FVoxelVector2DBuffer& Position,
	const float Scale,
	const EVoxelTextureInterpolation Interpolation,
	const bool bSRGB) const
{
	return VoxelTextureSampling::SampleTexture(*this, Texture, Position, Scale, Interpolation, bSRGB);
}

// Built during static initialisation, so the class is passed as the address of StaticClass and not
// looked up here. The compiler can't check the text names against the methods: renaming a method
// means editing its line too.
static const FVoxelNativeFunctionRegistration GVoxelTextureRegistration_GetSize(&UVoxelTextureFunctionLibrary::StaticClass, TEXT("GetSize"), &FVoxelFunctionCallArguments::CallBody<&VoxelTextureSampling::GetSize>);
static const FVoxelNativeFunctionRegistration GVoxelTextureRegistration_IsValid(&UVoxelTextureFunctionLibrary::StaticClass, TEXT("IsValid"), &FVoxelFunctionCallArguments::CallBody<&VoxelTextureSampling::IsValid>);
static const FVoxelNativeFunctionRegistration GVoxelTextureRegistration_SampleTexture(&UVoxelTextureFunctionLibrary::StaticClass, TEXT("SampleTexture"), &FVoxelFunctionCallArguments::CallBody<&VoxelTextureSampling::SampleTexture>);
