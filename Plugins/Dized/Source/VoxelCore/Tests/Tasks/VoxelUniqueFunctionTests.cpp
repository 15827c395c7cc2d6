#include "Tasks/VoxelUniqueFunction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
	// A capture of Size bytes filled from a seed, that counts its destructions and sums its bytes
	// when called: a block shared by two live functions, or reused while one still owns it, shows
	// as a wrong sum or a wrong count.
	template <std::size_t Size, std::size_t Alignment = alignof(void*)>
	struct alignas(Alignment) TTestCapture
	{
		uint8 Bytes[Size];
		std::atomic<int32>* NumDestroyed;

		TTestCapture(uint32 Seed, std::atomic<int32>& InNumDestroyed)
			: NumDestroyed(&InNumDestroyed)
		{
			for (std::size_t Index = 0; Index < Size; ++Index)
			{
				Bytes[Index] = uint8(Seed * 31 + Index * 7);
			}
		}
		TTestCapture(TTestCapture&& Other)
			: NumDestroyed(Exchange(Other.NumDestroyed, nullptr))
		{
			std::memcpy(Bytes, Other.Bytes, Size);
		}
		TTestCapture(const TTestCapture&) = delete;
		~TTestCapture()
		{
			if (NumDestroyed)
			{
				NumDestroyed->fetch_add(1);
			}
		}

		uint32 operator()() const
		{
			EXPECT_EQ(reinterpret_cast<uintptr_t>(this) % Alignment, 0u);
			uint32 Sum = 0;
			for (std::size_t Index = 0; Index < Size; ++Index)
			{
				Sum += Bytes[Index];
			}
			return Sum;
		}

		static uint32 ExpectedSum(uint32 Seed)
		{
			uint32 Sum = 0;
			for (std::size_t Index = 0; Index < Size; ++Index)
			{
				Sum += uint8(Seed * 31 + Index * 7);
			}
			return Sum;
		}
	};

	template <typename CaptureType>
	void CheckOneCapture()
	{
		std::atomic<int32> NumDestroyed{0};
		std::vector<TVoxelUniqueFunction<uint32()>> Functions;
		constexpr uint32 NumFunctions = 300;
		for (uint32 Seed = 0; Seed < NumFunctions; ++Seed)
		{
			Functions.emplace_back(CaptureType(Seed, NumDestroyed));
		}
		// Every other one destroyed and made again: blocks come back and go out while others live.
		for (uint32 Seed = 0; Seed < NumFunctions; Seed += 2)
		{
			Functions[Seed].Reset();
			Functions[Seed] = CaptureType(Seed, NumDestroyed);
		}
		for (uint32 Seed = 0; Seed < NumFunctions; ++Seed)
		{
			TVoxelUniqueFunction<uint32()> Moved = MoveTemp(Functions[Seed]);
			EXPECT_FALSE(Functions[Seed].IsSet());
			ASSERT_TRUE(Moved.IsSet());
			EXPECT_EQ(Moved(), CaptureType::ExpectedSum(Seed)) << "function " << Seed;
		}
		EXPECT_EQ(NumDestroyed.load(), int32(NumFunctions + NumFunctions / 2));
	}
}

// Captures around the task block size classes (a block holds the capture, which here is its bytes
// rounded up to 8 and a pointer), a larger one, one aligned as operator new aligns and an
// over-aligned one: each keeps its bytes and alignment, and is destroyed once.
TEST(VoxelUniqueFunction, CapturesOfEverySizeKeepTheirBytesAndAreDestroyedOnce)
{
	CheckOneCapture<TTestCapture<1>>();     // 16-byte block
	CheckOneCapture<TTestCapture<48>>();    // 56
	CheckOneCapture<TTestCapture<49>>();    // 64: the largest of the smallest class
	CheckOneCapture<TTestCapture<112>>();   // 120
	CheckOneCapture<TTestCapture<113>>();   // 128
	CheckOneCapture<TTestCapture<496>>();   // 504
	CheckOneCapture<TTestCapture<497>>();   // 512: the largest task block
	CheckOneCapture<TTestCapture<1000>>();
	CheckOneCapture<TTestCapture<24, 16>>();
	CheckOneCapture<TTestCapture<8, 64>>();
}

// Functions made on some threads and destroyed on others, as every dispatched task is, by threads
// that come and go: every capture runs with its own bytes and is destroyed once.
TEST(VoxelUniqueFunction, FunctionsMadeAndDestroyedOnDifferentThreadsStayIntact)
{
	using FSmall = TTestCapture<24>;
	using FMedium = TTestCapture<56>;
	constexpr int32 NumMakers = 4;
	constexpr int32 NumRounds = 6;
	constexpr uint32 NumPerMaker = 20000;

	std::atomic<int32> NumDestroyed{0};
	std::atomic<int32> NumWrong{0};
	int32 NumMade = 0;
	for (int32 Round = 0; Round < NumRounds; ++Round)
	{
		std::mutex Mutex;
		std::vector<std::pair<uint32, TVoxelUniqueFunction<uint32()>>> Handed;
		std::atomic<int32> NumMakersDone{0};
		std::vector<std::thread> Threads;
		for (int32 Maker = 0; Maker < NumMakers; ++Maker)
		{
			Threads.emplace_back([&, Maker]
			{
				for (uint32 Index = 0; Index < NumPerMaker; ++Index)
				{
					const uint32 Seed = uint32(Maker) * NumPerMaker + Index;
					TVoxelUniqueFunction<uint32()> Function;
					if (Seed % 3 == 0)
					{
						Function = FMedium(Seed, NumDestroyed);
					}
					else
					{
						Function = FSmall(Seed, NumDestroyed);
					}
					std::lock_guard Lock(Mutex);
					Handed.emplace_back(Seed, MoveTemp(Function));
				}
				NumMakersDone.fetch_add(1);
			});
		}
		// Takers run what the makers hand over, and destroy it, until every maker is done.
		for (int32 Taker = 0; Taker < 3; ++Taker)
		{
			Threads.emplace_back([&]
			{
				while (true)
				{
					const bool bMakersDone = NumMakersDone.load() == NumMakers;
					std::vector<std::pair<uint32, TVoxelUniqueFunction<uint32()>>> Taken;
					{
						std::lock_guard Lock(Mutex);
						Taken.swap(Handed);
					}
					for (auto& [Seed, Function] : Taken)
					{
						const uint32 Expected = Seed % 3 == 0 ? FMedium::ExpectedSum(Seed) : FSmall::ExpectedSum(Seed);
						if (Function() != Expected)
						{
							NumWrong.fetch_add(1);
						}
					}
					if (bMakersDone && Taken.empty())
					{
						return;
					}
				}
			});
		}
		for (std::thread& Thread : Threads)
		{
			Thread.join();
		}
		NumMade += NumMakers * int32(NumPerMaker);
		// This thread destroys what the others left, after they exited.
		Handed.clear();
		ASSERT_EQ(NumDestroyed.load(), NumMade) << "round " << Round;
	}
	EXPECT_EQ(NumWrong.load(), 0);
}

// A capture whose copy throws leaves no function behind and gives its block back.
TEST(VoxelUniqueFunction, ThrowingCaptureLeavesTheFunctionEmpty)
{
	struct FThrowsOnCopy
	{
		FThrowsOnCopy() = default;
		FThrowsOnCopy(const FThrowsOnCopy&)
		{
			throw std::runtime_error("copy");
		}
		void operator()() const
		{
		}
	};
	const FThrowsOnCopy Capture;
	TVoxelUniqueFunction<void()> Function;
	EXPECT_THROW(Function = TVoxelUniqueFunction<void()>(Capture), std::runtime_error);
	EXPECT_FALSE(Function.IsSet());
}

namespace
{
	// Counts its destructions through the pointer it holds: too big to be kept in the function.
	struct FCountedHeapCapture
	{
		std::atomic<int32>* NumDestroyed;
		uint64 Padding = 0;

		explicit FCountedHeapCapture(std::atomic<int32>& InNumDestroyed)
			: NumDestroyed(&InNumDestroyed)
		{
		}
		FCountedHeapCapture(FCountedHeapCapture&& Other)
			: NumDestroyed(Exchange(Other.NumDestroyed, nullptr))
		{
		}
		~FCountedHeapCapture()
		{
			if (NumDestroyed)
			{
				NumDestroyed->fetch_add(1);
			}
		}
		uint32 operator()() const
		{
			return 0;
		}
	};

	uint32 ReturnSeven()
	{
		return 7;
	}
}

// Callables kept in the function itself (nothing captured, a pointer, a few bytes, a function
// pointer): each call sees the state the last one left, moves carry that state along, and a null
// function pointer binds nothing.
TEST(VoxelUniqueFunction, CallablesKeptInPlaceKeepTheirStateAcrossCallsAndMoves)
{
	uint32 Target = 40;
	std::vector<TVoxelUniqueFunction<uint32()>> Functions;
	Functions.emplace_back([] { return 1u; });
	Functions.emplace_back([Pointer = &Target] { return ++*Pointer; });
	Functions.emplace_back([Count = uint32(0)]() mutable { return ++Count; });
	Functions.emplace_back([Bytes = uint8(200), Count = uint16(0)]() mutable { return uint32(Bytes) + ++Count; });
	Functions.emplace_back(&ReturnSeven);
	const std::vector<std::vector<uint32>> Expected = {{1, 1, 1}, {41, 42, 43}, {1, 2, 3}, {201, 202, 203}, {7, 7, 7}};

	for (std::size_t Index = 0; Index < Functions.size(); ++Index)
	{
		EXPECT_EQ(Functions[Index](), Expected[Index][0]) << "callable " << Index;
	}
	// Moved through a growing array and into a function of their own between calls.
	for (int32 Extra = 0; Extra < 100; ++Extra)
	{
		Functions.emplace_back([] { return 0u; });
	}
	for (std::size_t Index = 0; Index < Expected.size(); ++Index)
	{
		EXPECT_EQ(Functions[Index](), Expected[Index][1]) << "callable " << Index;
		TVoxelUniqueFunction<uint32()> Moved = MoveTemp(Functions[Index]);
		EXPECT_FALSE(Functions[Index].IsSet());
		ASSERT_TRUE(Moved.IsSet());
		EXPECT_EQ(Moved(), Expected[Index][2]) << "callable " << Index;
	}

	uint32 (*Null)() = nullptr;
	const TVoxelUniqueFunction<uint32()> FromNull(Null);
	EXPECT_FALSE(FromNull.IsSet());
}

// Assigning over a function destroys what it held once, whether either side keeps its callable in
// place or on the heap; a function assigned to itself keeps its callable.
TEST(VoxelUniqueFunction, AssignmentDestroysTheOldCallableOnceWhereverEitherIsKept)
{
	std::atomic<int32> NumDestroyed{0};
	{
		TVoxelUniqueFunction<uint32()> Function = FCountedHeapCapture(NumDestroyed);
		Function = [] { return 3u; };
		EXPECT_EQ(NumDestroyed.load(), 1);
		EXPECT_EQ(Function(), 3u);
		Function = FCountedHeapCapture(NumDestroyed);
		EXPECT_EQ(Function(), 0u);
		TVoxelUniqueFunction<uint32()> Other = [] { return 5u; };
		Function = MoveTemp(Other);
		EXPECT_EQ(NumDestroyed.load(), 2);
		EXPECT_EQ(Function(), 5u);
		Function = FCountedHeapCapture(NumDestroyed);
		TVoxelUniqueFunction<uint32()>& Self = Function;
		Function = MoveTemp(Self);
		ASSERT_TRUE(Function.IsSet());
		EXPECT_EQ(NumDestroyed.load(), 2);
	}
	EXPECT_EQ(NumDestroyed.load(), 3);
}
