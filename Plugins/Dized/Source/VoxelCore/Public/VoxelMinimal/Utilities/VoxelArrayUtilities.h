#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Misc/AssertionMacros.h"

namespace FVoxelUtilities
{
	// Sets the count without constructing the new elements: for buffers that are filled
	// right after. Grows the capacity to exactly NewNum when it is smaller; a smaller
	// NewNum only lowers the count and keeps the capacity.
	template <typename ElementType, typename AllocatorType>
	void ResizeUninitialized(TArray<ElementType, AllocatorType>& Array, const typename TArray<ElementType, AllocatorType>::SizeType NewNum)
	{
		if (!ensureMsgf(NewNum >= 0, TEXT("ResizeUninitialized: negative count %lld"), static_cast<long long>(NewNum)))
		{
			return;
		}
		Array.Reserve(NewNum);
		Array.SetNumUninitialized(NewNum, EAllowShrinking::No);
	}
}
