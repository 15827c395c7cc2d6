/*
 * Builds a set of shared FName constants at start-up, so that later code can pass and compare
 * names as integers instead of looking their text up again. Constructing a constant enters its
 * text in Unreal's global name table, or finds it there, and the constant then holds an index and
 * a number rather than characters. A name built elsewhere from the same text therefore compares
 * equal to the constant. All entries but the last are plain literals in case-sensitive
 * alphabetical order; the last goes through a string and an explicit length.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/NameTypes.h"

// The module-wide names of the graph module: pin names, the metadata keys that function nodes
// read from a library function's parameters, and the name of a deferred node computation. One
// constant per text, each made from its text with number 0:
//
//     CreateInputPin(FVoxelGraphNames::Position, ...);
//     if (Property.HasMetaData(FVoxelGraphNames::HidePin)) {...}
//
// The constants are inline variables: each is made during static initialisation, before any
// constant that a later definition in the same translation unit builds from it, and never
// changes afterwards, so any thread may read them without a lock.
namespace FVoxelGraphNames
{
	// Pin names are also saved data: a serialized node keys its pins by name. Changing the text of
	// a constant that names a pin makes pins saved under the old text miss until they are moved to
	// the new name, while renaming only the C++ identifier leaves saved graphs alone.
	inline const FName A = FName(TEXT("A"));
	inline const FName Alpha = FName(TEXT("Alpha"));
	inline const FName Amplitude = FName(TEXT("Amplitude"));
	inline const FName Array = FName(TEXT("Array"));
	inline const FName ArrayPin = FName(TEXT("ArrayPin"));
	inline const FName B = FName(TEXT("B"));
	inline const FName Base = FName(TEXT("Base"));
	inline const FName CellPosition = FName(TEXT("CellPosition"));
	inline const FName CellularJitter = FName(TEXT("CellularJitter"));
	inline const FName Clamp = FName(TEXT("Clamp"));
	inline const FName Color = FName(TEXT("Color"));
	inline const FName Condition = FName(TEXT("Condition"));
	inline const FName Data = FName(TEXT("Data"));
	inline const FName Default = FName(TEXT("Default"));
	inline const FName DefaultOctaveType = FName(TEXT("DefaultOctaveType"));
	inline const FName DisplayLast = FName(TEXT("DisplayLast"));
	inline const FName DisplayName = FName(TEXT("DisplayName"));
	inline const FName Distance = FName(TEXT("Distance"));
	inline const FName Error = FName(TEXT("Error"));
	inline const FName ErrorTolerance = FName(TEXT("ErrorTolerance"));
	inline const FName Exp = FName(TEXT("Exp"));
	inline const FName Fallback = FName(TEXT("Fallback"));
	inline const FName FeatureScale = FName(TEXT("FeatureScale"));
	inline const FName FirstNeighborDistance = FName(TEXT("FirstNeighborDistance"));
	inline const FName FirstNeighborPosition = FName(TEXT("FirstNeighborPosition"));
	inline const FName Gain = FName(TEXT("Gain"));
	inline const FName Gradient = FName(TEXT("Gradient"));
	inline const FName Granularity = FName(TEXT("Granularity"));
	inline const FName Height = FName(TEXT("Height"));
	inline const FName HideDefault = FName(TEXT("HideDefault"));
	// A metadata key is found only when the declaration spells it as it is spelled here, letter
	// case aside, because FName comparison ignores case. A misspelling compiles and the lookup
	// simply finds nothing.
	inline const FName HidePin = FName(TEXT("HidePin"));
	inline const FName In = FName(TEXT("In"));
	inline const FName InMax = FName(TEXT("InMax"));
	inline const FName InMin = FName(TEXT("InMin"));
	// Capitals sort before small letters in this list, so InMax and InMin precede Index. Keeping
	// that order makes a repeated text easy to spot; two constants with one text would be equal
	// names.
	inline const FName Index = FName(TEXT("Index"));
	inline const FName Input = FName(TEXT("Input"));
	inline const FName InputPin = FName(TEXT("InputPin"));
	inline const FName InterpolationType = FName(TEXT("InterpolationType"));
	inline const FName IsReadOnly = FName(TEXT("IsReadOnly"));
	inline const FName IsVisible = FName(TEXT("IsVisible"));
	inline const FName Item = FName(TEXT("Item"));
	inline const FName Jitter = FName(TEXT("Jitter"));
	inline const FName Lacunarity = FName(TEXT("Lacunarity"));
	inline const FName Max = FName(TEXT("Max"));
	inline const FName Min = FName(TEXT("Min"));
	inline const FName Name = FName(TEXT("Name"));
	inline const FName Names = FName(TEXT("Names"));
	inline const FName Normal = FName(TEXT("Normal"));
	inline const FName Normalize = FName(TEXT("Normalize"));
	inline const FName NumOctaves = FName(TEXT("NumOctaves"));
	inline const FName Object = FName(TEXT("Object"));
	inline const FName OctaveStrength = FName(TEXT("OctaveStrength"));
	inline const FName OctaveType = FName(TEXT("OctaveType"));
	inline const FName Out = FName(TEXT("Out"));
	inline const FName OutData = FName(TEXT("OutData"));
	inline const FName OutMax = FName(TEXT("OutMax"));
	inline const FName OutMin = FName(TEXT("OutMin"));
	inline const FName OutValue = FName(TEXT("OutValue"));
	inline const FName OutputPin = FName(TEXT("OutputPin"));
	inline const FName Pitch = FName(TEXT("Pitch"));
	inline const FName Position = FName(TEXT("Position"));
	inline const FName PositionPin = FName(TEXT("PositionPin"));
	inline const FName Preview = FName(TEXT("Preview"));
	inline const FName Quat = FName(TEXT("Quat"));
	inline const FName Range = FName(TEXT("Range"));
	inline const FName RangeX = FName(TEXT("RangeX"));
	inline const FName RangeY = FName(TEXT("RangeY"));
	inline const FName RangeZ = FName(TEXT("RangeZ"));
	inline const FName Result = FName(TEXT("Result"));
	// Unreal's reflection gives the return property of a UFUNCTION this exact name, so the text
	// must stay as it is to match one.
	inline const FName ReturnValue = FName(TEXT("ReturnValue"));
	inline const FName Roll = FName(TEXT("Roll"));
	inline const FName Scale = FName(TEXT("Scale"));
	inline const FName SecondNeighborDistance = FName(TEXT("SecondNeighborDistance"));
	inline const FName SecondNeighborPosition = FName(TEXT("SecondNeighborPosition"));
	inline const FName Seed = FName(TEXT("Seed"));
	inline const FName Settings = FName(TEXT("Settings"));
	inline const FName Shift = FName(TEXT("Shift"));
	inline const FName ShowInDetail = FName(TEXT("ShowInDetail"));
	inline const FName Slope = FName(TEXT("Slope"));
	inline const FName SplineKeyPin = FName(TEXT("SplineKeyPin"));
	inline const FName Steps = FName(TEXT("Steps"));
	inline const FName Struct = FName(TEXT("Struct"));
	inline const FName ThirdNeighborDistance = FName(TEXT("ThirdNeighborDistance"));
	inline const FName ThirdNeighborPosition = FName(TEXT("ThirdNeighborPosition"));
	inline const FName Type = FName(TEXT("Type"));
	// FName splits off a trailing number only after an underscore: V1 stays whole with number 0,
	// whereas V_1 would become V with the stored number 2.
	inline const FName V1 = FName(TEXT("V1"));
	inline const FName V2 = FName(TEXT("V2"));
	inline const FName Value = FName(TEXT("Value"));
	inline const FName Values = FName(TEXT("Values"));
	inline const FName Vector = FName(TEXT("Vector"));
	inline const FName WeightedStrength = FName(TEXT("WeightedStrength"));
	inline const FName Weights = FName(TEXT("Weights"));
	inline const FName X = FName(TEXT("X"));
	// The digits are part of the text here too, so these four are separate name table entries, not
	// one base name with four numbers.
	inline const FName X0Y0 = FName(TEXT("X0Y0"));
	inline const FName X0Y1 = FName(TEXT("X0Y1"));
	inline const FName X1Y0 = FName(TEXT("X1Y0"));
	inline const FName X1Y1 = FName(TEXT("X1Y1"));
	inline const FName Y = FName(TEXT("Y"));
	inline const FName Yaw = FName(TEXT("Yaw"));
	inline const FName Z = FName(TEXT("Z"));
	// The text of every deferred node computation; built from a string as the queue builds it.
	inline const FName OperatorCall = []
	{
		// A local string is enough, since the name table keeps its own copy of the characters and
		// the name stays valid after the lambda returns.
		const FString Text = TEXT("operator()");
		// Len leaves out the terminating null, so exactly the 10 characters of the text enter the
		// name. The text ends in a bracket, not in an underscore and digits, so the number stays
		// 0.
		return FName(Text.Len(), *Text);
	}();
}
