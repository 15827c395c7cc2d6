/*
 * Holds the bodies behind UVoxelBasicFunctionLibrary: position hashing, random unit vectors,
 * wrapping a value as a buffer, and reads of the query's LOD and environment. A body is a free
 * function in VoxelBasic that receives its caller as a parameter; the library method passes
 * itself, and a static registration hands the same body to the native call path. HashPosition
 * returns the buffer type RandUnitVector takes, so the two chain into a repeatable direction per
 * position. The functions that read the query fall back to a neutral value when the caller has
 * none.
 */
#include "FunctionLibraries/VoxelBasicFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Utilities/VoxelHashUtilities.h"

#include <bit>
#include <cmath>

namespace VoxelBasic
{
	// Shift must be 1 to 31: at 0 the right shift would be by 32, which is undefined for a 32-bit
	// value. HashWords passes 15 and 13.
	FORCEINLINE uint32 RotateLeft(const uint32 Value, const int32 Shift)
	{
		return (Value << Shift) | (Value >> (32 - Shift));
	}

	// The block loop of 32-bit MurmurHash3 over three words, without its finaliser.
	FORCEINLINE uint32 HashWords(const uint32 X, const uint32 Y, const uint32 Z)
	{
		uint32 Hash = FVoxelUtilities::HashSeed;
		for (uint32 Word : {X, Y, Z})
		{
			Word *= 0xcc9e2d51u;
			Word = RotateLeft(Word, 15);
			Word *= 0x1b873593u;
			Hash ^= Word;
			Hash = RotateLeft(Hash, 13);
			Hash = Hash * 5 + 0xe6546b64u;
		}
		return Hash ^ 3u;
	}

	FVoxelSeedBuffer HashPosition(const FVoxelFunctionCallBase& Caller, const FVoxelVectorBuffer& Position, const FVoxelSeed& Seed, const int32 RoundingDecimals)
	{
		// Members that disagree would be read past their end.
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({Position.X.Num(), Position.Y.Num(), Position.Z.Num()}, Num))
		{
			FVoxelSeedBuffer Zero;
			Zero.AllocateZeroed(1);
			return Zero;
		}

		constexpr float Powers[] = {1.f, 10.f, 100.f, 1000.f, 10000.f, 100000.f, 1000000.f, 10000000.f, 100000000.f};
		// The clamp keeps the table index in range: a negative RoundingDecimals acts as 0 and
		// anything above 8 as 8.
		const float Scale = Powers[FMath::Clamp(RoundingDecimals, 0, 8)];
		const float InvScale = 1.f / Scale;
		const uint64 SeedMix = FVoxelUtilities::MurmurHash64(uint64(int64(Seed.Seed)));

		const float* X = static_cast<const float*>(Position.X.GetRawData());
		const float* Y = static_cast<const float*>(Position.Y.GetRawData());
		const float* Z = static_cast<const float*>(Position.Z.GetRawData());
		const auto Round = [&](const float Value)
		{
			// Rounds to the nearest step and hands on the float's bits, so positions that round to
			// the same step get the same seed. With two decimals Scale is 100: 1.234 becomes
			// 123.4, then 123 after adding 0.5 and flooring, then about 1.23. Adding 0.5 also
			// turns -0 into 0, whose bits would otherwise differ.
			return std::bit_cast<uint32>(std::floor(Value * Scale + 0.5f) * InvScale);
		};
		const auto Hash = [&](const float PX, const float PY, const float PZ)
		{
			return uint32(FVoxelUtilities::MurmurHash64(SeedMix ^ FVoxelUtilities::MurmurHash64(uint64(HashWords(Round(PX), Round(PY), Round(PZ))))));
		};

		FVoxelSeedBuffer Result;
		Result.Allocate(Num);
		uint32* Seeds = static_cast<uint32*>(Result.GetRawData());
		const int32 MaskX = Position.X.GetIndexMask();
		const int32 MaskY = Position.Y.GetIndexMask();
		const int32 MaskZ = Position.Z.GetIndexMask();
		if ((MaskX & MaskY & MaskZ) == -1)
		{
			// No constant member: plain arrays, the loop the compiler schedules best.
			for (int32 Index = 0; Index < Num; Index++)
			{
				Seeds[Index] = Hash(X[Index], Y[Index], Z[Index]);
			}
			return Result;
		}
		for (int32 Index = 0; Index < Num; Index++)
		{
			// A mask of 0 pins that member to its first element while the others advance with
			// Index.
			Seeds[Index] = Hash(X[Index & MaskX], Y[Index & MaskY], Z[Index & MaskZ]);
		}
		return Result;
	}

	// The random stream's unit-vector draw, seeded per element.
	FVoxelVectorBuffer RandUnitVector(const FVoxelFunctionCallBase&, const FVoxelSeedBuffer& Seed)
	{
		const int32 Num = Seed.Num();
		FVoxelVectorBuffer Result;
		Result.Allocate(Num);
		const uint32* Seeds = static_cast<const uint32*>(Seed.GetRawData());
		float* OutX = static_cast<float*>(Result.X.GetRawData());
		float* OutY = static_cast<float*>(Result.Y.GetRawData());
		float* OutZ = static_cast<float*>(Result.Z.GetRawData());
		const auto Next = [](uint32& State)
		{
			// One step of a linear congruential generator. The top 23 bits of the state fill the
			// mantissa of a float in [1, 2), which is then mapped to [-1, 1): mantissa 0 gives -1,
			// and 0x400000 gives 1.5, then 0.5, then 0.
			State = State * 196314165u + 907633515u;
			return (std::bit_cast<float>(0x3F800000u | (State >> 9)) - 1.f) * 2.f - 1.f;
		};
		for (int32 Index = 0; Index < Num; Index++)
		{
			uint32 State = Seeds[Index];
			while (true)
			{
				// Separate statements fix the draw order; as arguments of one call it would be
				// unspecified, and results could differ between compilers.
				const float X = Next(State);
				const float Y = Next(State);
				const float Z = Next(State);
				const double Length = double(X) * X + double(Y) * Y + double(Z) * Z;
				// Length is still squared here. Points outside the unit ball are redrawn so that
				// directions do not crowd towards the cube's corners, and so are points within
				// about 0.01 of the centre, too short to normalise well. A retry goes on from the
				// current State, so the result depends on the seed alone.
				if (Length > 1. || Length < double(1.e-4f))
				{
					continue;
				}
				const double Norm = std::sqrt(Length);
				OutX[Index] = float(X / Norm);
				OutY[Index] = float(Y / Norm);
				OutZ[Index] = float(Z / Norm);
				break;
			}
		}
		return Result;
	}

	FVoxelRuntimePinValue ToBuffer(const FVoxelFunctionCallBase&, const FVoxelRuntimePinValue& Value)
	{
		// An invalid value and one that is already a buffer come back unchanged; anything else
		// becomes a constant buffer.
		if (!Value.IsValid() || Value.GetType().IsBuffer())
		{
			return Value;
		}
		return FVoxelRuntimePinValue::Make(MoveTemp(*FVoxelBuffer::MakeConstant(Value)));
	}

	int32 GetLOD(const FVoxelFunctionCallBase& Caller)
	{
		// A caller without a query and a query without the parameter both give LOD 0.
		const FVoxelGraphParameters::FLOD* LOD = Caller.Query ? Caller.Query->FindParameter<FVoxelGraphParameters::FLOD>() : nullptr;
		return LOD ? LOD->Value : 0;
	}

	int32 GetLODStep(const FVoxelFunctionCallBase& Caller)
	{
		// The step doubles per LOD, so LOD 3 gives 8. The mask keeps the shift between 0 and 31,
		// as a larger or negative one would be undefined; LOD 32 therefore gives 1 again.
		return 1 << (GetLOD(Caller) & 31);
	}

	FTransform GetLocalToWorldTransform(const FVoxelFunctionCallBase& Caller)
	{
		return Caller.Query ? Caller.Query->Context.Environment.LocalToWorld : FTransform::Identity;
	}

	bool IsPreviewScene(const FVoxelFunctionCallBase& Caller)
	{
		return Caller.Query && Caller.Query->Context.Environment.bIsPreviewScene;
	}

	ECollisionEnabled::Type GetCollisionEnabled(const FVoxelFunctionCallBase&, const FBodyInstance& BodyInstance)
	{
		return BodyInstance.GetCollisionEnabled();
	}
}

FVoxelSeedBuffer UVoxelBasicFunctionLibrary::HashPosition(const FVoxelVectorBuffer& Position, const FVoxelSeed& Seed, const int32 RoundingDecimals) const
{
	return VoxelBasic::HashPosition(*this, Position, Seed, RoundingDecimals);
}

FVoxelVectorBuffer UVoxelBasicFunctionLibrary::RandUnitVector(const FVoxelSeedBuffer& Seed) const
{
	return VoxelBasic::RandUnitVector(*this, Seed);
}

FVoxelRuntimePinValue UVoxelBasicFunctionLibrary::ToBuffer(const FVoxelRuntimePinValue& Value) const
{
	return VoxelBasic::ToBuffer(*this, Value);
}

// StaticClass is passed as a function and not called in this expression, which runs during static
// initialisation. The compiler does not check the string against the method, so the two must be
// renamed together.
static const FVoxelNativeFunctionRegistration GVoxelBasicRegistration_HashPosition(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("HashPosition"), &FVoxelFunctionCallArguments::CallBody<&VoxelBasic::HashPosition>);
static const FVoxelNativeFunctionRegistration GVoxelBasicRegistration_RandUnitVector(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("RandUnitVector"), &FVoxelFunctionCallArguments::CallBody<&VoxelBasic::RandUnitVector>);
int32 UVoxelBasicFunctionLibrary::GetLOD() const
{
	return VoxelBasic::GetLOD(*this);
}

int32 UVoxelBasicFunctionLibrary::GetLODStep() const
{
	return VoxelBasic::GetLODStep(*this);
}

FTransform UVoxelBasicFunctionLibrary::GetLocalToWorldTransform() const
{
	return VoxelBasic::GetLocalToWorldTransform(*this);
}

bool UVoxelBasicFunctionLibrary::IsPreviewScene() const
{
	return VoxelBasic::IsPreviewScene(*this);
}

TEnumAsByte<ECollisionEnabled::Type> UVoxelBasicFunctionLibrary::GetCollisionEnabled(const FBodyInstance& BodyInstance) const
{
	return VoxelBasic::GetCollisionEnabled(*this, BodyInstance);
}

static const FVoxelNativeFunctionRegistration GVoxelBasicRegistration_ToBuffer(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("ToBuffer"), &FVoxelFunctionCallArguments::CallBody<&VoxelBasic::ToBuffer>);
static const FVoxelNativeFunctionRegistration GVoxelBasicRegistration_GetLOD(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("GetLOD"), &FVoxelFunctionCallArguments::CallBody<&VoxelBasic::GetLOD>);
static const FVoxelNativeFunctionRegistration GVoxelBasicRegistration_GetLODStep(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("GetLODStep"), &FVoxelFunctionCallArguments::CallBody<&VoxelBasic::GetLODStep>);
static const FVoxelNativeFunctionRegistration GVoxelBasicRegistration_GetLocalToWorldTransform(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("GetLocalToWorldTransform"), &FVoxelFunctionCallArguments::CallBody<&VoxelBasic::GetLocalToWorldTransform>);
static const FVoxelNativeFunctionRegistration GVoxelBasicRegistration_IsPreviewScene(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("IsPreviewScene"), &FVoxelFunctionCallArguments::CallBody<&VoxelBasic::IsPreviewScene>);
static const FVoxelNativeFunctionRegistration GVoxelBasicRegistration_GetCollisionEnabled(&UVoxelBasicFunctionLibrary::StaticClass, TEXT("GetCollisionEnabled"), &FVoxelFunctionCallArguments::CallBody<&VoxelBasic::GetCollisionEnabled>);

// Graphs saved before the query's transform became the graph environment's named the node
// after the query.
VOXEL_RUN_ON_STARTUP_GAME(RegisterVoxelBasicRedirects)
{
	// Only the old name is a fixed key. The target is looked up under its current name, so
	// renaming GetLocalToWorldTransform means changing this string as well as the one in its
	// registration.
	GVoxelFunctionRedirects->AddRedirect({FName(TEXT("GetQueryToWorld")),
		UVoxelBasicFunctionLibrary::StaticClass()->FindFunctionByName(FName(TEXT("GetLocalToWorldTransform")), EIncludeSuperFlag::IncludeSuper), nullptr});
}
