#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Tasks/VoxelParallelFor.h"

#include <initializer_list>
#include <type_traits>

// The pixel pass shared by the handlers' FillColors.
namespace FVoxelPreviewPixels
{
	// The engine's magenta (255, 0, 255, 255) as a linear colour: what shows a value that cannot be
	// painted.
	inline constexpr FLinearColor Magenta = FLinearColor(1.f, 0.f, 1.f, 1.f);

	// How many leading indices every member can be read at: any index (MAX_int32) when each is a
	// constant, else the smallest count of a member holding more than one element. Callers read
	// nothing at or above it, whatever the members' counts.
	[[nodiscard]] inline int32 GetNumReadable(const std::initializer_list<const FVoxelTerminalBuffer*> Members)
	{
		int32 NumReadable = MAX_int32;
		for (const FVoxelTerminalBuffer* Member : Members)
		{
			if (Member->Num() != 1)
			{
				NumReadable = FMath::Min(NumReadable, Member->Num());
			}
		}
		return NumReadable;
	}

	// Whether pixel Index reads an element of Buffer: any index of a constant, else one below its count.
	[[nodiscard]] inline bool IsValidIndex(const FVoxelTerminalBuffer& Buffer, const int32 Index)
	{
		return Index >= 0 && Index < GetNumReadable({ &Buffer });
	}

	// Colours[i] = GetColor(i) for every pixel below NumReadable, magenta above: a buffer whose
	// count is neither one nor the pixel count never gets read past its end. Runs in parallel;
	// GetColor must only read, and should hold what it reads by value: each range calls a copy of
	// it.
	template <typename LambdaType>
	void ForEachPixel(const TArrayView<FLinearColor> Colors, const int32 NumReadable, LambdaType&& GetColor)
	{
		FLinearColor* const Data = Colors.GetData();
		Dized::ParallelFor(Colors.Num(), [&](const int64 Start, const int64 End)
		{
			// A copy of its own, which no colour written can alias: what it reads stays in registers.
			const std::decay_t<LambdaType> LocalGetColor = GetColor;
			const int64 ReadEnd = FMath::Clamp<int64>(NumReadable, Start, End);
			for (int64 Index = Start; Index < ReadEnd; Index++)
			{
				Data[Index] = LocalGetColor(int32(Index));
			}
			for (int64 Index = ReadEnd; Index < End; Index++)
			{
				Data[Index] = Magenta;
			}
		});
	}
}
