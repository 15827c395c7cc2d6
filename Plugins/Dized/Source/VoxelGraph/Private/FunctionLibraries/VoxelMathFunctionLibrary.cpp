#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "PinValues/VoxelRuntimePinValue.h"

namespace
{
	// Whatever the element type: each output takes over one component's storage and count.
	void BreakTwoComponents(const FVoxelBufferStruct& Value, FVoxelTerminalBuffer& First, FVoxelTerminalBuffer& Second)
	{
		check(Value.NumTerminalBuffers() == 2);
		First = Value.GetTerminalBuffer(0);
		Second = Value.GetTerminalBuffer(1);
	}

	FVoxelTerminalBuffer& EditTerminal(FVoxelRuntimePinValue& Record)
	{
		return *static_cast<FVoxelTerminalBuffer*>(const_cast<void*>(Record.GetStructMemory(FVoxelTerminalBuffer::StaticStruct())));
	}

	void BreakTwoComponents_Native(const FVoxelFunctionCallContext&, FVoxelRuntimePinValue* const* Arguments, int32)
	{
		const FVoxelBufferStruct& Value = *static_cast<const FVoxelBufferStruct*>(Arguments[0]->GetStructMemory(FVoxelBufferStruct::StaticStruct()));
		BreakTwoComponents(Value, EditTerminal(*Arguments[1]), EditTerminal(*Arguments[2]));
	}
}

#define VOXEL_BREAK_TWO_COMPONENTS(Name, ValueType, ComponentType, First, Second) \
	void UVoxelMathFunctionLibrary::Name(const ValueType& Value, ComponentType& First, ComponentType& Second) const \
	{ \
		BreakTwoComponents(Value, First, Second); \
	} \
	static const FVoxelNativeFunctionRegistration GVoxelMathRegistration_##Name(&UVoxelMathFunctionLibrary::StaticClass, TEXT(#Name), &BreakTwoComponents_Native);

VOXEL_BREAK_TWO_COMPONENTS(BreakVector2D, FVoxelVector2DBuffer, FVoxelFloatBuffer, X, Y)
VOXEL_BREAK_TWO_COMPONENTS(BreakDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelDoubleBuffer, X, Y)
VOXEL_BREAK_TWO_COMPONENTS(BreakIntPoint, FVoxelIntPointBuffer, FVoxelInt32Buffer, X, Y)
VOXEL_BREAK_TWO_COMPONENTS(BreakInt64Point, FVoxelInt64PointBuffer, FVoxelInt64Buffer, X, Y)
VOXEL_BREAK_TWO_COMPONENTS(BreakFloatRange, FVoxelFloatRangeBuffer, FVoxelFloatBuffer, Min, Max)
VOXEL_BREAK_TWO_COMPONENTS(BreakInt32Range, FVoxelInt32RangeBuffer, FVoxelInt32Buffer, Min, Max)

#undef VOXEL_BREAK_TWO_COMPONENTS
