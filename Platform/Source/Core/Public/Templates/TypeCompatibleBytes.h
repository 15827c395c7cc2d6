#pragma once

#include "CoreTypes.h"

#include <new>

// Raw storage of the size and alignment of a type, for values constructed in place.
template <typename ElementType>
struct TTypeCompatibleBytes
{
	alignas(ElementType) uint8 Pad[sizeof(ElementType)];

	ElementType* GetTypedPtr()
	{
		return std::launder(reinterpret_cast<ElementType*>(Pad));
	}
	const ElementType* GetTypedPtr() const
	{
		return std::launder(reinterpret_cast<const ElementType*>(Pad));
	}
};
