#pragma once

#include "CoreTypes.h"

#include <type_traits>

// Allocation policies of the containers. A policy gives the index type and, per
// element type, the inline storage it carries (none for the heap policies). The
// containers themselves own the heap block, so the policies hold no pointers.
template <int IndexSize>
struct TBitsToSizeType
{
	static_assert(IndexSize == 8 || IndexSize == 16 || IndexSize == 32 || IndexSize == 64, "Unsupported index size");
	using Type = std::conditional_t<IndexSize == 64, int64, int32>;
};

template <int IndexSize>
class TSizedHeapAllocator
{
public:
	using SizeType = typename TBitsToSizeType<IndexSize>::Type;
	static constexpr bool bCanUseHeap = true;

	template <typename ElementType>
	class ForElementType
	{
	public:
		static constexpr SizeType NumInlineElements = 0;

		ElementType* GetInlineElements()
		{
			return nullptr;
		}
		const ElementType* GetInlineElements() const
		{
			return nullptr;
		}
	};
};

template <int IndexSize>
class TSizedDefaultAllocator : public TSizedHeapAllocator<IndexSize>
{
};

using FHeapAllocator = TSizedHeapAllocator<32>;
using FDefaultAllocator = TSizedDefaultAllocator<32>;
using FDefaultAllocator64 = TSizedDefaultAllocator<64>;

// The first NumInlineElements elements live inside the container; beyond that the
// elements move to the heap.
template <uint32 NumInlineElementsValue, typename SecondaryAllocator = FDefaultAllocator>
class TInlineAllocator
{
public:
	using SizeType = typename SecondaryAllocator::SizeType;
	static constexpr bool bCanUseHeap = true;

	template <typename ElementType>
	class ForElementType
	{
	public:
		static constexpr SizeType NumInlineElements = NumInlineElementsValue;

		ElementType* GetInlineElements()
		{
			return reinterpret_cast<ElementType*>(InlineData);
		}
		const ElementType* GetInlineElements() const
		{
			return reinterpret_cast<const ElementType*>(InlineData);
		}

	private:
		alignas(ElementType) unsigned char InlineData[NumInlineElementsValue * sizeof(ElementType)];
	};
};

template <uint32 NumInlineElements, typename SecondaryAllocator = FDefaultAllocator>
using TNonRelocatableInlineAllocator = TInlineAllocator<NumInlineElements, SecondaryAllocator>;

template <uint32 NumInlineElements, int IndexSize, typename SecondaryAllocator = TSizedDefaultAllocator<IndexSize>>
using TSizedInlineAllocator = TInlineAllocator<NumInlineElements, SecondaryAllocator>;

// Inline storage only: growing past NumInlineElements is a checked failure.
template <uint32 NumInlineElementsValue>
class TFixedAllocator
{
public:
	using SizeType = int32;
	static constexpr bool bCanUseHeap = false;

	template <typename ElementType>
	class ForElementType
	{
	public:
		static constexpr SizeType NumInlineElements = NumInlineElementsValue;

		ElementType* GetInlineElements()
		{
			return reinterpret_cast<ElementType*>(InlineData);
		}
		const ElementType* GetInlineElements() const
		{
			return reinterpret_cast<const ElementType*>(InlineData);
		}

	private:
		alignas(ElementType) unsigned char InlineData[NumInlineElementsValue * sizeof(ElementType)];
	};
};

// Set and map allocation policies. The hashed containers keep their storage in
// arrays with the element allocator named here.
template <typename InElementAllocator = FDefaultAllocator>
class TSetAllocator
{
public:
	using ElementAllocator = InElementAllocator;
};

using FDefaultSetAllocator = TSetAllocator<FDefaultAllocator>;
using FDefaultSparseArrayAllocator = FDefaultAllocator;

template <uint32 NumInlineElements>
using TInlineSetAllocator = TSetAllocator<TInlineAllocator<NumInlineElements>>;

template <uint32 NumInlineElements>
using TFixedSetAllocator = TSetAllocator<TFixedAllocator<NumInlineElements>>;

// Whether growing, shrinking or removing may give memory back.
enum class EAllowShrinking : uint8
{
	No,
	Yes,
};

namespace UE::Core::Private
{
	constexpr EAllowShrinking ToAllowShrinking(bool bAllowShrinking)
	{
		return bAllowShrinking ? EAllowShrinking::Yes : EAllowShrinking::No;
	}
}
