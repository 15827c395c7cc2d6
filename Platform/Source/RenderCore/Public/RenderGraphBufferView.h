#pragma once

#include "CoreTypes.h"
#include "RenderGraphResources.h"

#include <atomic>
#include <cstring>
#include <type_traits>

// Typed, bounds-checked access to a graph buffer from a compute shader's C++ body, as a shader
// reads a StructuredBuffer<T> or RWBuffer<uint>:
//
// 	const TRDGBufferView<FVector4f> Pos(Parameters.Pos);
// 	FVector4f P = Pos.Load(Index);          // 0 past the end, as a GPU reads
// 	Pos.Store(Index, P);                     // dropped past the end, as a GPU drops it
// 	uint32 Rank = CellCount.AtomicAdd(Cell, 1u); // the value before the add
//
// A structured view (format PF_Unknown) must have elements of sizeof(T); a typed view (a format
// such as PF_R32_UINT) reads the buffer's bytes as T whatever its element size, so a structured
// and a typed view may alias one buffer. An access past the end counts in
// GRDGOutOfBoundsAccesses and, while GRDGCheckBufferBounds is set (tests set it), fails a check
// instead. Atomics are real atomics, so groups may run on several threads; plain loads and stores
// are not ordered against other threads' stores of the same pass.
extern std::atomic<bool> GRDGCheckBufferBounds;
extern std::atomic<uint64> GRDGOutOfBoundsAccesses;

namespace UE::RDG::Private
{
	// Counts (or, while checking, fails on) an access at Index of a view of Num elements.
	void ReportOutOfBoundsAccess(const FRDGBuffer* Buffer, uint64 Index, uint64 Num);
	// The elements of sizeof ElementSize a view sees; checks a structured view's stride.
	uint32 GetViewElementCount(const FRDGBuffer* Buffer, EPixelFormat Format, uint32 ElementSize);
}

template<typename T>
class TRDGBufferView
{
	static_assert(std::is_trivially_copyable_v<T>, "Buffer elements are plain bytes");

public:
	TRDGBufferView() = default;
	explicit TRDGBufferView(const FRDGBufferSRV* View)
	{
		Init(View ? View->Buffer : nullptr, View ? View->Format : PF_Unknown);
	}
	explicit TRDGBufferView(const FRDGBufferUAV* View)
	{
		Init(View ? View->Buffer : nullptr, View ? View->Format : PF_Unknown);
	}

	uint32 Num() const
	{
		return NumElements;
	}
	bool IsValid() const
	{
		return Data != nullptr;
	}

	T Load(const uint32 Index) const
	{
		T Value{};
		if (Index < NumElements)
		{
			std::memcpy(&Value, Data + uint64(Index) * sizeof(T), sizeof(T));
		}
		else
		{
			UE::RDG::Private::ReportOutOfBoundsAccess(Buffer, Index, NumElements);
		}
		return Value;
	}

	void Store(const uint32 Index, const T& Value) const
	{
		if (Index < NumElements)
		{
			std::memcpy(Data + uint64(Index) * sizeof(T), &Value, sizeof(T));
		}
		else
		{
			UE::RDG::Private::ReportOutOfBoundsAccess(Buffer, Index, NumElements);
		}
	}

	// Elements First to First + Count - 1 as plain memory, for a loop that would otherwise check
	// each access; null when any of them lies past the end, so the caller falls back to Load and
	// Store, which report it.
	T* GetElements(const uint32 First, const uint32 Count) const
	{
		return Data && uint64(First) + Count <= NumElements ? reinterpret_cast<T*>(Data + uint64(First) * sizeof(T)) : nullptr;
	}

	// Adds Value and returns what the element held before; 0 (and no write) past the end.
	uint32 AtomicAdd(const uint32 Index, const uint32 Value) const
		requires std::is_same_v<T, uint32>
	{
		if (Index >= NumElements)
		{
			UE::RDG::Private::ReportOutOfBoundsAccess(Buffer, Index, NumElements);
			return 0;
		}
		return std::atomic_ref<uint32>(Element(Index)).fetch_add(Value, std::memory_order_relaxed);
	}

	// Writes Desired when the element holds Expected; returns what it held. 0 past the end.
	uint32 AtomicCompareExchange(const uint32 Index, const uint32 Expected, const uint32 Desired) const
		requires std::is_same_v<T, uint32>
	{
		if (Index >= NumElements)
		{
			UE::RDG::Private::ReportOutOfBoundsAccess(Buffer, Index, NumElements);
			return 0;
		}
		uint32 Original = Expected;
		std::atomic_ref<uint32>(Element(Index)).compare_exchange_strong(Original, Desired, std::memory_order_relaxed);
		return Original;
	}

	// A plain load of a word other threads may change atomically in the same pass.
	uint32 AtomicLoad(const uint32 Index) const
		requires std::is_same_v<T, uint32>
	{
		if (Index >= NumElements)
		{
			UE::RDG::Private::ReportOutOfBoundsAccess(Buffer, Index, NumElements);
			return 0;
		}
		return std::atomic_ref<uint32>(Element(Index)).load(std::memory_order_relaxed);
	}

private:
	void Init(const FRDGBuffer* InBuffer, const EPixelFormat Format)
	{
		if (!InBuffer)
		{
			return;
		}
		Buffer = InBuffer;
		NumElements = UE::RDG::Private::GetViewElementCount(InBuffer, Format, sizeof(T));
		Data = NumElements > 0 ? InBuffer->GetRHI()->GetData() : nullptr;
	}
	uint32& Element(const uint32 Index) const
	{
		return *reinterpret_cast<uint32*>(Data + uint64(Index) * sizeof(uint32));
	}

	const FRDGBuffer* Buffer = nullptr;
	uint8* Data = nullptr;
	uint32 NumElements = 0;
};
