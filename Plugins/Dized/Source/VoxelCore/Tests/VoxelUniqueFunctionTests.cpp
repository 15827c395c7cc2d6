#include "VoxelMinimal/VoxelUniqueFunction.h"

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

// Captures on either side of every task block size class (a block holds an 8-byte header and the
// capture, which here is its bytes rounded up to 8 and a pointer), a larger one, one aligned as
// operator new aligns and an over-aligned one: each keeps its bytes and alignment, and is destroyed
// once.
TEST(VoxelUniqueFunction, CapturesOfEverySizeKeepTheirBytesAndAreDestroyedOnce)
{
	CheckOneCapture<TTestCapture<1>>();     // 24-byte block
	CheckOneCapture<TTestCapture<48>>();    // 64: the largest of the smallest class
	CheckOneCapture<TTestCapture<49>>();    // 72
	CheckOneCapture<TTestCapture<112>>();   // 128
	CheckOneCapture<TTestCapture<113>>();   // 136
	CheckOneCapture<TTestCapture<496>>();   // 512: the largest task block
	CheckOneCapture<TTestCapture<497>>();   // 520: from operator new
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
