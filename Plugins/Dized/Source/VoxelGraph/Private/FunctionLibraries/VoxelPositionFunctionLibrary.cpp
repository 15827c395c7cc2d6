/*
 * Serves the positions of the current query to graph calls, in world or local space and in float
 * or double. The functions in VoxelPosition do the work. The class methods forward to them with
 * the library object as the caller, and the registrations at the end hand the same functions to
 * the native lookup, so both routes share one body. A call looks for position parameters on the
 * query, then picks the getter for space and precision; if it finds none it can use, it reports an
 * error and returns a single zero position.
 */
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"

namespace VoxelPosition
{
	template <typename BufferType>
	BufferType MakeOrigin()
	{
		BufferType Buffer;
		Buffer.AllocateZeroed(1);
		return Buffer;
	}

	// BufferType fixes the precision at compile time, Space picks the getter at run time, and a
	// space other than WorldSpace is read as local. The branch that if constexpr discards is not
	// instantiated, so each getter's result only has to convert to a buffer of its own precision.
	template <typename BufferType, typename ParameterType>
	BufferType GetPositions(ParameterType& Positions, const FVoxelGraphQuery& Query, const EVoxelPositionSpace Space)
	{
		// Only these two types count as double: another double buffer must be added here, or it
		// would be filled from the float getters.
		constexpr bool bDouble = std::is_same_v<BufferType, FVoxelDoubleVector2DBuffer> || std::is_same_v<BufferType, FVoxelDoubleVectorBuffer>;
		if (Space == EVoxelPositionSpace::WorldSpace)
		{
			if constexpr (bDouble)
			{
				return Positions.GetWorldDouble(Query);
			}
			else
			{
				return Positions.GetWorldFloat(Query);
			}
		}
		if constexpr (bDouble)
		{
			return Positions.GetLocalDouble(Query);
		}
		else
		{
			return Positions.GetLocalFloat(Query);
		}
	}

	// The query's 2D positions, or null (reported) without any.
	FVoxelGraphParameters::FPosition2D* FindPosition2D(const FVoxelFunctionCallBase& Caller)
	{
		// A null Query is handled like a query without 2D positions. A non-null result therefore
		// proves that Caller.Query is set, which GetPosition2D relies on when it dereferences it.
		FVoxelGraphParameters::FPosition2D* Positions = Caller.Query ? Caller.Query->FindPosition2D() : nullptr;
		if (!Positions)
		{
			Caller.RaiseError(TEXT("{0}: Cannot query positions here"));
		}
		return Positions;
	}

	template <typename BufferType>
	BufferType GetPosition2D(const FVoxelFunctionCallBase& Caller, const EVoxelPositionSpace Space)
	{
		FVoxelGraphParameters::FPosition2D* Positions = FindPosition2D(Caller);
		return Positions ? GetPositions<BufferType>(*Positions, *Caller.Query, Space) : MakeOrigin<BufferType>();
	}

	// Prefers 3D positions. With 2D ones only, bFallbackTo2D decides between an error and a flat
	// result: (5, 7) becomes (5, 7, 0). The two buffer types must match in precision, since X and
	// Y are assigned straight across.
	template <typename BufferType, typename Buffer2DType>
	BufferType GetPosition3D(const FVoxelFunctionCallBase& Caller, const EVoxelPositionSpace Space, const bool bFallbackTo2D)
	{
		if (FVoxelGraphParameters::FPosition3D* Positions = Caller.Query ? Caller.Query->FindParameter<FVoxelGraphParameters::FPosition3D>() : nullptr)
		{
			return GetPositions<BufferType>(*Positions, *Caller.Query, Space);
		}
		// Tested before bFallbackTo2D, so that the message advising GetPosition2D appears only
		// when the query does have 2D positions.
		if (!Caller.Query || !Caller.Query->FindParameter<FVoxelGraphParameters::FPosition2D>())
		{
			Caller.RaiseError(TEXT("{0}: Cannot query positions here"));
			return MakeOrigin<BufferType>();
		}
		if (!bFallbackTo2D)
		{
			Caller.RaiseError(TEXT("{0}: Cannot query 3D positions here, use GetPosition2D"));
			return MakeOrigin<BufferType>();
		}
		const Buffer2DType Positions2D = GetPosition2D<Buffer2DType>(Caller, Space);
		BufferType Result;
		Result.X = Positions2D.X;
		Result.Y = Positions2D.Y;
		// Z holds one zero however many elements X and Y have, so readers of the result must
		// accept a one-element component beside longer ones.
		Result.Z.AllocateZeroed(1);
		return Result;
	}

	FVoxelVector2DBuffer GetPosition2D_Float(const FVoxelFunctionCallBase& Caller, const EVoxelPositionSpace Space)
	{
		return GetPosition2D<FVoxelVector2DBuffer>(Caller, Space);
	}
	FVoxelDoubleVector2DBuffer GetPosition2D_Double(const FVoxelFunctionCallBase& Caller, const EVoxelPositionSpace Space)
	{
		return GetPosition2D<FVoxelDoubleVector2DBuffer>(Caller, Space);
	}
	FVoxelVectorBuffer GetPosition3D_Float(const FVoxelFunctionCallBase& Caller, const EVoxelPositionSpace Space, const bool bFallbackTo2D)
	{
		return GetPosition3D<FVoxelVectorBuffer, FVoxelVector2DBuffer>(Caller, Space, bFallbackTo2D);
	}
	FVoxelDoubleVectorBuffer GetPosition3D_Double(const FVoxelFunctionCallBase& Caller, const EVoxelPositionSpace Space, const bool bFallbackTo2D)
	{
		return GetPosition3D<FVoxelDoubleVectorBuffer, FVoxelDoubleVector2DBuffer>(Caller, Space, bFallbackTo2D);
	}
}

FVoxelVector2DBuffer UVoxelPositionFunctionLibrary::GetPosition2D(const EVoxelPositionSpace Space) const
{
	return VoxelPosition::GetPosition2D_Float(*this, Space);
}

FVoxelVectorBuffer UVoxelPositionFunctionLibrary::GetPosition3D(const EVoxelPositionSpace Space, const bool bFallbackTo2D) const
{
	return VoxelPosition::GetPosition3D_Float(*this, Space, bFallbackTo2D);
}

FVoxelDoubleVector2DBuffer UVoxelPositionFunctionLibrary::GetPosition2D_Double(const EVoxelPositionSpace Space) const
{
	return VoxelPosition::GetPosition2D_Double(*this, Space);
}

FVoxelDoubleVectorBuffer UVoxelPositionFunctionLibrary::GetPosition3D_Double(const EVoxelPositionSpace Space, const bool bFallbackTo2D) const
{
	return VoxelPosition::GetPosition3D_Double(*this, Space, bFallbackTo2D);
}

// Each string must equal the name of a UFunction of this class: a name that is not found is
// skipped without a message, and FindImplementation then returns null. StaticClass is passed as a
// pointer and called only when a lookup resolves the list, not during static initialisation.
static const FVoxelNativeFunctionRegistration GVoxelPositionRegistration_GetPosition3D_Double(&UVoxelPositionFunctionLibrary::StaticClass, TEXT("GetPosition3D_Double"), &FVoxelFunctionCallArguments::CallBody<&VoxelPosition::GetPosition3D_Double>);
static const FVoxelNativeFunctionRegistration GVoxelPositionRegistration_GetPosition3D(&UVoxelPositionFunctionLibrary::StaticClass, TEXT("GetPosition3D"), &FVoxelFunctionCallArguments::CallBody<&VoxelPosition::GetPosition3D_Float>);
static const FVoxelNativeFunctionRegistration GVoxelPositionRegistration_GetPosition2D_Double(&UVoxelPositionFunctionLibrary::StaticClass, TEXT("GetPosition2D_Double"), &FVoxelFunctionCallArguments::CallBody<&VoxelPosition::GetPosition2D_Double>);
static const FVoxelNativeFunctionRegistration GVoxelPositionRegistration_GetPosition2D(&UVoxelPositionFunctionLibrary::StaticClass, TEXT("GetPosition2D"), &FVoxelFunctionCallArguments::CallBody<&VoxelPosition::GetPosition2D_Float>);
