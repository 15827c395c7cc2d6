#pragma once

#include "CoreMinimal.h"
#include "PCGCommon.generated.h"

// Shared vocabulary of procedural graphs: data kinds of pins, execution phases, generation
// triggers and the dependency checksum an element's cached result is keyed by.

UENUM()
enum class EPCGDataType : uint32
{
	None = 0,
	Point = 1 << 1,
	Spline = 1 << 2,
	Spatial = 1 << 3,
	Param = 1 << 4,
	Any = 0xFFFFFFFF,
};

UENUM()
enum class EPCGExecutionPhase : uint8
{
	NotExecuted,
	PrepareData,
	Execute,
	PostExecute,
	Done,
};

// When a component generates by itself.
UENUM()
enum class EPCGComponentGenerationTrigger : uint8
{
	GenerateOnLoad,
	GenerateOnDemand,
	GenerateAtRuntime,
};

using FPCGTaskId = int64;
constexpr FPCGTaskId InvalidPCGTaskId = -1;

// A 32-bit checksum with a validity flag: an invalid checksum never equals another.
struct FPCGCrc
{
	uint32 Value = 0;
	bool bValid = false;

	FPCGCrc() = default;
	explicit FPCGCrc(const uint32 InValue)
		: Value(InValue)
		, bValid(true)
	{
	}

	bool IsValid() const
	{
		return bValid;
	}
	// Mixes Other into this checksum.
	void Combine(const uint32 Other)
	{
		Value = HashCombine(Value, Other);
		bValid = true;
	}
	bool operator==(const FPCGCrc& Other) const
	{
		return bValid && Other.bValid && Value == Other.Value;
	}
};

// How a pin presents itself: a required pin is one whose data the node cannot do without.
UENUM()
enum class EPCGPinStatus : uint8
{
	Normal,
	Required,
	Advanced,
};

// One pin of a node: its label and the data it takes.
struct FPCGPinProperties
{
	FName Label;
	EPCGDataType AllowedTypes = EPCGDataType::Any;
	bool bAllowMultipleConnections = true;
	bool bAllowMultipleData = true;
	EPCGPinStatus PinStatus = EPCGPinStatus::Normal;
	// What the editor shows when the pin is hovered; empty for none.
	FText Tooltip;

	FPCGPinProperties() = default;
	FPCGPinProperties(const FName InLabel, const EPCGDataType InAllowedTypes)
		: Label(InLabel)
		, AllowedTypes(InAllowedTypes)
	{
	}
};

namespace PCGPinConstants
{
	extern PCG_API const FName DefaultInputLabel;
	extern PCG_API const FName DefaultOutputLabel;
}

namespace PCGHelpers
{
	// The tags the plug-in puts on what generation made.
	extern PCG_API const FName DefaultPCGTag;
	extern PCG_API const FName DefaultPCGActorTag;
}

// How a component's generation is kept: Preview leaves what it makes out of saved data.
UENUM()
enum class EPCGEditorDirtyMode : uint8
{
	Normal,
	Preview,
	LoadAsPreview,
};
