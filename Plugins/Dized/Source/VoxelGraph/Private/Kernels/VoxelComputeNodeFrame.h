#pragma once

// The loop every compute-node kernel (and every buffer-math kernel of the same operations) shares, for one
// target: the node's inputs as streams (each constant or not by bit 0 of its flag byte), whole steps on
// aligned output, and around them at most one partial step on each side, staged so that only the elements
// below Num are read and written. A node states its element types and one step of its formula:
//
//     RunComputeNode<TNodeOutputs<uint8>, TNodeInputs<float, float>>(Inputs, Outputs, Num,
//         [](const auto A, const auto B) VOXEL_LANE_LAMBDA { return ToBool(A < B); });
//
// A step holds as many elements as one register of the node's widest element type (W for 1- and 4-byte
// elements only, HalfW once a double or int64 is involved), so every input and output of a step is one
// vector of that many lanes. Several outputs come back from the step as a std::tuple, in output order.
// Bool inputs arrive as their bytes (use IsTrue); bool outputs must be 0 or 1 (use ToBool). A node whose
// one output is a bool and whose steps are W lanes may return the lane mask itself (A < B on 4-byte
// lanes): the frame then turns four steps' masks into one register of bytes at once.
// Num <= 0 reads nothing, not even the Inputs and Outputs arrays. A call's floating-point outputs hang
// only on its inputs and Num, never on where its buffers lie (NaN signs and payloads included): a
// formula that adds or multiplies two values which may both be NaN puts them in order with AddInOrder
// and MulInOrder, since every loop copies its step (unrolling too) and each copy may commute A + B.

#include "Kernels/VoxelKernelStreams.h"
#include "Kernels/VoxelGraphKernelTypes.h"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <utility>

namespace VOXEL_KERNEL_NAMESPACE
{
	using VoxelKernels::FVoxelInputBuffer;

	template <typename T, int32 N>
	struct TLaneVector
	{
		typedef T Type __attribute__((vector_size(N * sizeof(T))));
	};
	// N elements of T in one vector.
	template <typename T, int32 N>
	using TLanes = typename TLaneVector<T, N>::Type;

	template <typename V>
	using TElementOf = std::remove_cvref_t<decltype(std::declval<V>()[0])>;
	template <typename V>
	constexpr int32 LaneCountOf = int32(sizeof(V) / sizeof(TElementOf<V>));
	// The lanes' bits as unsigned integers of the element's width: integer arithmetic on them wraps by definition.
	template <typename V>
	using TBitsOf = TLanes<std::conditional_t<sizeof(TElementOf<V>) == 4, uint32, uint64>, LaneCountOf<V>>;

	template <typename... T>
	struct TNodeInputs
	{
	};
	template <typename... T>
	struct TNodeOutputs
	{
	};

	template <typename... T>
	constexpr int32 NodeLanes = std::min({LanesOf<T>...});

	// A bool byte is true when its bit 0 is set: 2 reads false, 3 and 255 true. Gives 0 or 1 per lane.
	template <typename V>
	VOXEL_LANE_INLINE V IsTrue(const V Bytes)
	{
		return Bytes & 1;
	}

	// Bool bytes 0 or 1 from a lane mask of any element width (all ones or all zeros per lane).
	template <typename M>
	VOXEL_LANE_INLINE TLanes<uint8, LaneCountOf<M>> ToBool(const M Mask)
	{
		typedef TLanes<uint8, LaneCountOf<M>> FBytes;
#if VOXEL_KERNEL_TARGET != VOXEL_KERNEL_TARGET_AVX512SKX
		// Without a narrowing move the compiler would narrow lane by lane: two saturating packs instead,
		// which keep all ones and all zeros as they are.
		if constexpr (sizeof(M) == W * 4 && sizeof(M{}[0]) == 4)
		{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
			const __m128i Words = _mm_packs_epi32((__m128i)Mask, (__m128i)Mask);
#else
			const __m128i Words = _mm_packs_epi32(_mm256_castsi256_si128((__m256i)Mask), _mm256_extractf128_si256((__m256i)Mask, 1));
#endif
			const __m128i Bytes = _mm_and_si128(_mm_packs_epi16(Words, Words), _mm_set1_epi8(1));
			FBytes Result;
			__builtin_memcpy(&Result, &Bytes, sizeof(Result));
			return Result;
		}
#endif
		return __builtin_convertvector(Mask & 1, FBytes);
	}

	// Bytes 0 or 1 of four steps' lane masks (all ones or all zeros per lane), in element order.
	VOXEL_LANE_INLINE TLanes<uint8, 4 * W> PackBools(const FIntV M0, const FIntV M1, const FIntV M2, const FIntV M3)
	{
		typedef TLanes<uint8, 4 * W> FBytes;
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		const __m128i Bytes = _mm_packs_epi16(_mm_packs_epi32((__m128i)M0, (__m128i)M1), _mm_packs_epi32((__m128i)M2, (__m128i)M3));
		return (FBytes)_mm_and_si128(Bytes, _mm_set1_epi8(1));
#elif VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX
		// No 256-bit integer packs: each half of the result from two steps' 128-bit halves.
		const auto Half = [](const FIntV A, const FIntV B) VOXEL_LANE_LAMBDA
		{
			const __m128i WordsA = _mm_packs_epi32(_mm256_castsi256_si128((__m256i)A), _mm256_extractf128_si256((__m256i)A, 1));
			const __m128i WordsB = _mm_packs_epi32(_mm256_castsi256_si128((__m256i)B), _mm256_extractf128_si256((__m256i)B, 1));
			return _mm_and_si128(_mm_packs_epi16(WordsA, WordsB), _mm_set1_epi8(1));
		};
		return (FBytes)_mm256_insertf128_si256(_mm256_castsi128_si256(Half(M0, M1)), Half(M2, M3), 1);
#else
		// The packs work within 128-bit halves: the dwords come out as (M0, M1, M2, M3) low halves, then
		// high halves, and one permutation puts each step's two halves together.
		const __m256i Bytes = _mm256_packs_epi16(_mm256_packs_epi32((__m256i)M0, (__m256i)M1), _mm256_packs_epi32((__m256i)M2, (__m256i)M3));
		const __m256i Ordered = _mm256_permutevar8x32_epi32(Bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
		return (FBytes)_mm256_and_si256(Ordered, _mm256_set1_epi8(1));
#endif
	}

namespace ComputeNode
{
	template <typename T>
	struct TIsTuple : std::false_type
	{
	};
	template <typename... T>
	struct TIsTuple<std::tuple<T...>> : std::true_type
	{
	};

	// One step of an input or output, aligned for a whole load or a streaming store of it. Left
	// uninitialised, also in a tuple (which value-initialises its elements): a step writes it whole before
	// anything reads it, and clearing every staged step on every call cost more than a step of Combine.
	template <typename T, int32 N>
	struct alignas(32) TStagedStep
	{
		T Elements[N];

		VOXEL_LANE_MEMBER_INLINE TStagedStep()
		{
		}
	};

	// Every step of a call runs one copy of the step's code: the whole steps in place, from the first element
	// of the first output that starts a step's worth of aligned bytes (so that no store of the loop splits a
	// cache line, nor any load of an input laid out as that output is; a call of one output that runs from the
	// last-level cache starts them at element 0, ShouldAlignSteps, and so does a call from the core's caches
	// whose other arrays that start would not align), and the steps before and after them on a staged copy
	// of their few elements. A second copy of the step, inlined elsewhere, could order the
	// operands of a commutative operation its own way, and of two NaN operands the first one's sign and
	// payload come out: with one copy where a step falls (which hangs on where the output lies) cannot change
	// a single bit, as long as the formula orders its commutative operations itself (the unrolled loop
	// holds several copies, AddInOrder). With bStream, when every output starts its whole steps aligned, every store of the loop is
	// a streaming one (the staged steps are aligned too), so that the loop tests nothing per store. That is a
	// second copy of the step, for large calls only; the placement test holds its bits to the first copy's on
	// NaN operands.
	template <int32 N, typename... TOuts, typename FOp, typename... TStreams>
	VOXEL_LANE_INLINE void RunAligned(TNodeOutputs<TOuts...>, void* const* Outputs, const int32 Num, const bool bStream, FOp& Op, const TStreams&... Streams)
	{
		constexpr int32 NumOutputs = sizeof...(TOuts);
		typedef std::tuple_element_t<0, std::tuple<TOuts...>> FFirstOut;
		[&]<size_t... O, size_t... I>(std::index_sequence<O...>, std::index_sequence<I...>) VOXEL_LANE_LAMBDA
		{
			// The output pointers are read once, outside the loop.
			const std::tuple<TOuts*...> Targets{static_cast<TOuts*>(Outputs[O])...};
			// Several outputs keep their stores aligned from the last-level cache too: their split stores
			// cost more than an unaligned loop gives back there (Combine ran a third slower so).
			const int64 CallBytes = int64(Num) * (int64((sizeof(TOuts) + ...)) + ((Streams.IsVarying() ? int64(sizeof(typename std::remove_cvref_t<TStreams>::FElement)) : 0) + ... + 0));
			const bool bInCache = ShouldAlignSteps(CallBytes, false);
			const bool bAlign = NumOutputs > 1 || bStream || bInCache;
			int64 HeadEnd = bAlign ? AlignedHead<N>(Num, std::get<0>(Targets)) : 0;
			// From the core's caches, a start that aligns the first output but not every other array runs
			// from element 0 instead: the split loads of an input that the head would misalign cost more
			// than split stores (TransformDistance of 4,096 elements, its input aligned and its output not,
			// took twice as long aligned to the output).
			const auto StartsStep = [&](const auto* Array) VOXEL_LANE_LAMBDA
			{
				constexpr uint64 StepBytes = N * sizeof(*Array);
				return (reinterpret_cast<uint64>(Array) + uint64(HeadEnd) * sizeof(*Array)) % StepBytes == 0;
			};
			if (HeadEnd > 0 && bInCache && !bStream && !(((!Streams.IsVarying() || StartsStep(Streams.Data)) && ...) && (StartsStep(std::get<O>(Targets)) && ...)))
			{
				HeadEnd = 0;
			}
			const int64 Whole = HeadEnd + (Num - HeadEnd) / N * N;

			// One step of each input and output (lanes past the staged elements of an input hold zeros).
			std::tuple<TStagedStep<typename std::remove_cvref_t<TStreams>::FElement, N>...> StagedIn;
			std::tuple<TStagedStep<TOuts, N>...> StagedOut;

			const auto RunSegments = [&]<bool bStreamed>(std::bool_constant<bStreamed>) VOXEL_LANE_LAMBDA
			{
				const auto Store = [](auto* Pointer, const auto& Value) VOXEL_LANE_LAMBDA
				{
					if constexpr (bStreamed)
					{
						StoreStream(Pointer, Value);
					}
					else
					{
						StoreU(Pointer, Value);
					}
				};
				// The steps of one segment. A step of more than ten streams, none of them constant, runs
				// its loop in a call of its own: inlined among the segment loop's values, the compiler
				// kept some of the streams' pointers on the stack and read them again every step (two of
				// Combine's twelve), where on its own the loop holds every pointer in a register. Still
				// the one copy of the step. Streams that may be constant stay inlined: out of line, the
				// loop would reach their broadcast copies through memory that any store may alias.
				constexpr bool bApart = sizeof...(TStreams) + NumOutputs > 10 && (std::remove_cvref_t<TStreams>::bAlwaysVarying && ...);
				const auto RunSteps = [&](const auto& From, const auto& To, const int64 Steps) VOXEL_LANE_LAMBDA
				{
					// Copies that nothing else can reach, so that no store of the loop makes it read
					// a pointer again.
					[[maybe_unused]] const auto FromCopy = From;
					const auto ToCopy = To;
					const auto RunStep = [&](const int64 Index) VOXEL_LANE_LAMBDA
					{
						auto Result = Op(Streams.template LoadWhole<TLanes<typename std::remove_cvref_t<TStreams>::FElement, N>>(std::get<I>(FromCopy) + Index)...);
						if constexpr (TIsTuple<decltype(Result)>::value)
						{
							static_assert(std::tuple_size_v<decltype(Result)> == NumOutputs);
							(Store(std::get<O>(ToCopy) + Index, TLanes<TOuts, N>(std::get<O>(Result))), ...);
						}
						else
						{
							// On a parameter of RunSteps, a generic lambda: a condition that hangs on
							// nothing of it is checked even in the branch a call discards.
							static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(To)>> == 1);
							Store(std::get<0>(ToCopy) + Index, TLanes<FFirstOut, N>(Result));
						}
					};
					// The loop apart is not unrolled: its steps are long enough that the loop's own count
					// costs nothing, and unrolled four times Combine of 4,096 elements from the core's
					// caches took 2-3% longer than the compiler's plain loop (which is not unrolled either),
					// not unrolled within 1% of it.
					if constexpr (bApart)
					{
#pragma GCC unroll 1
						for (int64 Index = 0; Index < Steps; Index += N)
						{
							RunStep(Index);
						}
					}
					else
					{
#pragma GCC unroll 4
						for (int64 Index = 0; Index < Steps; Index += N)
						{
							RunStep(Index);
						}
					}
				};
				const auto RunStepsApart = [&](const auto& From, const auto& To, const int64 Steps) __attribute__((noinline))
				{
					RunSteps(From, To, Steps);
				};
				// Three segments (head, whole steps, tail) through the one loop below: kept a loop, so that
				// its body is not copied once per segment.
#pragma GCC unroll 1
				for (int32 Segment = 0; Segment < 3; Segment++)
				{
					const int64 Begin = Segment == 0 ? 0 : Segment == 1 ? HeadEnd : Whole;
					const int64 End = Segment == 0 ? HeadEnd : Segment == 1 ? Whole : int64(Num);
					if (Begin == End)
					{
						continue;
					}
					const bool bStaged = Segment != 1;
					const int32 Count = int32(End - Begin);
					std::tuple<const typename std::remove_cvref_t<TStreams>::FElement*...> From{(bStaged ? std::get<I>(StagedIn).Elements : Streams.Data + (Streams.IsVarying() ? Begin : 0))...};
					std::tuple<TOuts*...> To{(bStaged ? std::get<O>(StagedOut).Elements : std::get<O>(Targets) + Begin)...};
					if (bStaged)
					{
						((Streams.IsVarying() ? StoreU(std::get<I>(StagedIn).Elements, LoadFew<TLanes<typename std::remove_cvref_t<TStreams>::FElement, N>>(Streams.Data + Begin, Count)) : (void)0), ...);
					}
					const int64 Steps = bStaged ? N : End - Begin;
					if constexpr (bApart)
					{
						RunStepsApart(From, To, Steps);
					}
					else
					{
						RunSteps(From, To, Steps);
					}
					if (bStaged)
					{
						// A staged step read back after streaming stores to it still reads what they wrote:
						// a processor's own stores are seen in program order.
						(CopyFew<TOuts, N>(std::get<O>(Targets) + Begin, std::get<O>(StagedOut).Elements, Count), ...);
					}
				}
			};
			// Several outputs whose steps are 16 bytes each keep several lines half written at once, and the
			// processor then writes lines out in parts (SSE4 Combine ran 6x slower streamed): those keep
			// ordinary stores.
			if constexpr ((bStreamable<TLanes<TOuts, N>> && ...) && (NumOutputs == 1 || ((sizeof(TLanes<TOuts, N>) >= 32) && ...)))
			{
				if (bStream && (CanStoreStream<TLanes<TOuts, N>>(std::get<O>(Targets) + HeadEnd) && ...))
				{
					RunSegments(std::true_type{});
					StreamFence();
					return;
				}
			}
			RunSegments(std::false_type{});
		}(std::make_index_sequence<NumOutputs>{}, std::index_sequence_for<TStreams...>{});
	}

	template <int32 N, typename... TOuts, typename FOp, typename... TStreams>
	VOXEL_LANE_INLINE void Run(TNodeOutputs<TOuts...>, void* const* Outputs, const int32 Num, FOp& Op, const TStreams&... Streams)
	{
		constexpr int32 NumOutputs = sizeof...(TOuts);
		// Outputs that outgrow the last-level cache skip it: by the time anything reads them they would have
		// left it, and a streaming store does not read each line first.
		const bool bStream = ShouldStreamStores(int64(Num) * int64((sizeof(TOuts) + ...)));
		const auto Step = [&]([[maybe_unused]] const int64 Index, [[maybe_unused]] const int32 Count) VOXEL_LANE_LAMBDA
		{
			return Op(Streams.template Load<TLanes<typename std::remove_cvref_t<decltype(Streams)>::FElement, N>>(Index, Count)...);
		};
		typedef decltype(Step(0, N)) FResult;
		if constexpr (NumOutputs == 1 && (std::is_same_v<TOuts, uint8> && ...) && N == W && std::is_same_v<FResult, FIntV>)
		{
			uint8* const Out = static_cast<uint8*>(Outputs[0]);
			// One copy of the loop per store kind, chosen once per call: chosen per store, the compiler moves
			// one kind of store out of line and every step of a streamed call takes two jumps.
			const auto RunBools = [&]<bool bStreamed>(std::bool_constant<bStreamed>) VOXEL_LANE_LAMBDA
			{
				ForEachAlignedStep<4 * N>(Num, Out, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
				{
					if (Count == 4 * N)
					{
						// Every whole step starts aligned, so each may be streamed.
						StoreWhole(Out + Index, PackBools(Step(Index, N), Step(Index + N, N), Step(Index + 2 * N, N), Step(Index + 3 * N, N)), bStreamed);
						return;
					}
					for (int32 First = 0; First < Count; First += N)
					{
						const int32 SubCount = Count - First < N ? Count - First : N;
						StoreStep(Out, Index + First, SubCount, ToBool(Step(Index + First, SubCount)));
					}
				});
			};
			if (bStream)
			{
				RunBools(std::true_type{});
				StreamFence();
			}
			else
			{
				RunBools(std::false_type{});
			}
		}
		else
		{
			RunAligned<N>(TNodeOutputs<TOuts...>{}, Outputs, Num, bStream, Op, Streams...);
		}
	}

	template <typename T, int32 N, bool bMayBeConstant = true>
	struct TNodeStream : TInputStream<T, N, bMayBeConstant>
	{
		typedef T FElement;
		// Known varying: a load reads nothing of the stream but its pointer.
		static constexpr bool bAlwaysVarying = !bMayBeConstant;

		VOXEL_LANE_MEMBER_INLINE TNodeStream(const FVoxelInputBuffer& Buffer, const int32 Num)
			: TInputStream<T, N, bMayBeConstant>(static_cast<const T*>(Buffer.Data), Buffer.bIsConstant, Num)
		{
		}
	};
}

	// One call of a compute-node kernel: Op gets one vector per input, in pin order, and returns the
	// output vector (or a tuple of them). Each constant input is decided once, here.
	template <typename FOutputs, typename FInputs, typename FOp>
	VOXEL_LANE_INLINE void RunComputeNode(const FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num, FOp&& Op)
	{
		if (Num <= 0)
		{
			return;
		}
		[&]<typename... TOuts, typename... TIns>(TNodeOutputs<TOuts...>, TNodeInputs<TIns...>) VOXEL_LANE_LAMBDA
		{
			constexpr int32 N = NodeLanes<TOuts..., TIns...>;
			[&]<size_t... I>(std::index_sequence<I...>) VOXEL_LANE_LAMBDA
			{
				// Most calls have no constant input: they get a loop of their own that tests no flag.
				if (!(IsConstantFlag(Inputs[I].bIsConstant) || ...))
				{
					ComputeNode::Run<N>(FOutputs{}, Outputs, Num, Op, ComputeNode::TNodeStream<TIns, N, false>(Inputs[I], Num)...);
				}
				else
				{
					ComputeNode::Run<N>(FOutputs{}, Outputs, Num, Op, ComputeNode::TNodeStream<TIns, N, true>(Inputs[I], Num)...);
				}
			}(std::index_sequence_for<TIns...>{});
		}(FOutputs{}, FInputs{});
	}
}
