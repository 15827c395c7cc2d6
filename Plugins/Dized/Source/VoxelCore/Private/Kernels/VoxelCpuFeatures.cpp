#include "Kernels/VoxelCpuFeatures.h"

#include "Logging/LogMacros.h"

#include <cpuid.h>

DEFINE_LOG_CATEGORY_STATIC(LogVoxelKernels, Log, All);

namespace
{
	constexpr bool HasBit(const uint32 Value, const int32 Bit)
	{
		return ((Value >> Bit) & 1) != 0;
	}

	constexpr bool HasAllBits(const uint32 Value, const uint32 Mask)
	{
		return (Value & Mask) == Mask;
	}

	struct FBits
	{
		const FVoxelCpuFeatures& F;

		bool Sse2() const { return HasBit(F.Leaf1Edx, 26); }
		bool Fma() const { return HasBit(F.Leaf1Ecx, 12); }
		bool Sse41() const { return HasBit(F.Leaf1Ecx, 19); }
		bool Sse42() const { return HasBit(F.Leaf1Ecx, 20); }
		bool Popcnt() const { return HasBit(F.Leaf1Ecx, 23); }
		bool OsXSave() const { return HasBit(F.Leaf1Ecx, 27); }
		bool Avx() const { return HasBit(F.Leaf1Ecx, 28); }
		bool F16c() const { return HasBit(F.Leaf1Ecx, 29); }
		bool Rdrand() const { return HasBit(F.Leaf1Ecx, 30); }
		bool Bmi1() const { return HasBit(F.Leaf7Ebx, 3); }
		bool Avx2() const { return HasBit(F.Leaf7Ebx, 5); }
		bool Avx512F() const { return HasBit(F.Leaf7Ebx, 16); }
		bool Lzcnt() const { return HasBit(F.LeafExt1Ecx, 5); }
		bool AvxVnni() const { return HasBit(F.Leaf7Sub1Eax, 4); }

		bool Avx512Gate() const
		{
			return OsXSave() && Avx2() && Avx512F() && (F.Xcr0 & 0xE6) == 0xE6;
		}
		bool AvxGate() const
		{
			return OsXSave() && Avx() && (F.Xcr0 & 0x6) == 0x6;
		}
		bool Level7Set() const
		{
			// DQ 17, CD 28, BW 30, VL 31
			return HasAllBits(F.Leaf7Ebx, (1u << 17) | (1u << 28) | (1u << 30) | (1u << 31));
		}
		bool Level6Set() const
		{
			// PF 26, ER 27, CD 28
			return HasAllBits(F.Leaf7Ebx, (1u << 26) | (1u << 27) | (1u << 28));
		}
		bool Level8Set() const
		{
			// VBMI2 6, GFNI 8, VAES 9, VPCLMULQDQ 10, VNNI 11, BITALG 12, VPOPCNTDQ 14
			return HasAllBits(F.Leaf7Ecx, (1u << 6) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 14));
		}
		bool Level9Set() const
		{
			// AVX-VNNI 4, BF16 5 of sub-leaf 1; AMX-BF16 22, FP16 23, AMX-TILE 24, AMX-INT8 25 of sub-leaf 0
			return HasAllBits(F.Leaf7Sub1Eax, (1u << 4) | (1u << 5))
				&& HasAllBits(F.Leaf7Edx, (1u << 22) | (1u << 23) | (1u << 24) | (1u << 25));
		}

		int32 SseLevel() const
		{
			if (Sse42())
			{
				return 2;
			}
			if (Sse41())
			{
				return 1;
			}
			if (Sse2())
			{
				return 0;
			}
			return -1;
		}

		int32 AvxLevel() const
		{
			if (AvxVnni())
			{
				return 5;
			}
			if (Avx2() && F16c() && Rdrand())
			{
				return 4;
			}
			return 3;
		}

		int32 TableLevel() const
		{
			if (Avx512Gate())
			{
				if (Level7Set())
				{
					if (Level8Set())
					{
						return Level9Set() ? 9 : 8;
					}
					return 7;
				}
				if (Level6Set())
				{
					return 6;
				}
			}
			if (AvxGate())
			{
				return AvxLevel();
			}
			return SseLevel();
		}
	};
}

int32 VoxelKernels::ClassifyKernelTargetLevel(const FVoxelCpuFeatures& Features)
{
	const FBits Bits{Features};
	int32 Level = Bits.TableLevel();

	// The level table leaves out instruction sets the variants are built with; without them
	// a variant would fault on its first such instruction, so fall back to a variant that fits.
	if (Level >= LevelAvx2 && !(Bits.Avx2() && Bits.Fma() && Bits.Bmi1() && Bits.Lzcnt() && Bits.Popcnt()))
	{
		Level = Bits.AvxGate() ? LevelAvx : Bits.SseLevel();
	}
	if (Level == LevelAvx && !Bits.Popcnt())
	{
		Level = Bits.SseLevel();
	}
	if (Level == LevelSse4 && !(Bits.Sse41() && Bits.Popcnt()))
	{
		Level = Bits.Sse41() ? 1 : (Bits.Sse2() ? 0 : -1);
	}
	return Level;
}

FVoxelCpuFeatures VoxelKernels::ReadCpuFeatures()
{
	FVoxelCpuFeatures Features;
	uint32 Eax = 0;
	uint32 Ebx = 0;
	uint32 Ecx = 0;
	uint32 Edx = 0;

	// Leaves 1 and 7 are read directly, without asking leaf 0 for the highest basic leaf.
	__cpuid_count(1, 0, Eax, Ebx, Ecx, Edx);
	Features.Leaf1Ecx = Ecx;
	Features.Leaf1Edx = Edx;

	__cpuid_count(7, 0, Eax, Ebx, Ecx, Edx);
	Features.Leaf7Eax = Eax;
	Features.Leaf7Ebx = Ebx;
	Features.Leaf7Ecx = Ecx;
	Features.Leaf7Edx = Edx;

	if (int32(Features.Leaf7Eax) >= 1)
	{
		__cpuid_count(7, 1, Eax, Ebx, Ecx, Edx);
		Features.Leaf7Sub1Eax = Eax;
	}

	if (__get_cpuid(0x80000001u, &Eax, &Ebx, &Ecx, &Edx))
	{
		Features.LeafExt1Ecx = Ecx;
	}

	if (HasBit(Features.Leaf1Ecx, 27))
	{
		// xgetbv by its encoding, so this file needs no -mxsave
		uint32 Low = 0;
		uint32 High = 0;
		__asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(Low), "=d"(High) : "c"(0));
		Features.Xcr0 = (uint64(High) << 32) | Low;
	}
	return Features;
}

int32 VoxelKernels::DetectKernelTargetLevel()
{
	const int32 Level = ClassifyKernelTargetLevel(ReadCpuFeatures());
	if (Level < 0)
	{
		AbortUnsupportedProcessor(Level);
	}
	return Level;
}

namespace
{
	// Bytes of the largest data or unified cache the processor describes at a level up to MaxLevel (CPUID
	// leaf 4, or 0x8000001D), 0 when it describes none.
	int64 ReadLargestCacheBytesUpTo(const uint32 MaxLevel)
	{
		uint32 Eax = 0;
		uint32 Ebx = 0;
		uint32 Ecx = 0;
		uint32 Edx = 0;
		int64 Largest = 0;
		// Both leaves describe one cache per sub-leaf, in the same layout, until a sub-leaf of type 0.
		const auto Walk = [&](const uint32 Leaf)
		{
			for (uint32 SubLeaf = 0; SubLeaf < 16; SubLeaf++)
			{
				__cpuid_count(Leaf, SubLeaf, Eax, Ebx, Ecx, Edx);
				const uint32 Type = Eax & 31;
				if (Type == 0)
				{
					return;
				}
				// 2 is an instruction cache, which holds no output.
				if (Type == 2 || ((Eax >> 5) & 7) > MaxLevel)
				{
					continue;
				}
				const int64 Ways = (Ebx >> 22) + 1;
				const int64 Partitions = ((Ebx >> 12) & 0x3FF) + 1;
				const int64 LineBytes = (Ebx & 0xFFF) + 1;
				const int64 Sets = int64(Ecx) + 1;
				const int64 Bytes = Ways * Partitions * LineBytes * Sets;
				Largest = Bytes > Largest ? Bytes : Largest;
			}
		};
		// Leaf 4 on processors that report it; others (AMD's) read 0 there and describe their caches in
		// leaf 0x8000001D, present when 0x80000001 sets TOPOEXT (ECX bit 22).
		if (uint32(__get_cpuid_max(0, nullptr)) >= 4)
		{
			Walk(4);
		}
		if (Largest == 0 && uint32(__get_cpuid_max(0x80000000u, nullptr)) >= 0x8000001Du
			&& __get_cpuid(0x80000001u, &Eax, &Ebx, &Ecx, &Edx) && HasBit(Ecx, 22))
		{
			Walk(0x8000001Du);
		}
		return Largest;
	}
}

int64 VoxelKernels::ReadLargestCacheBytes()
{
	return ReadLargestCacheBytesUpTo(7);
}

int64 VoxelKernels::ReadCoreCacheBytes()
{
	return ReadLargestCacheBytesUpTo(2);
}

std::atomic<int64> VoxelKernels::GKernelStreamingStoreBytes{int64(32) << 20};
std::atomic<int64> VoxelKernels::GKernelAlignedLoopBytes{int64(512) << 10};

namespace
{
	// Before main, so that every kernel call of the run sees one set of thresholds; a kernel called by an earlier
	// static initialiser sees the 32 MiB default.
	[[maybe_unused]] const bool GKernelStreamingStoreBytesRead = []
	{
		const int64 Bytes = VoxelKernels::ReadLargestCacheBytes();
		if (Bytes > 0)
		{
			VoxelKernels::GKernelStreamingStoreBytes.store(Bytes, std::memory_order_relaxed);
		}
		const int64 CoreBytes = VoxelKernels::ReadCoreCacheBytes();
		if (CoreBytes > 0)
		{
			VoxelKernels::GKernelAlignedLoopBytes.store(CoreBytes, std::memory_order_relaxed);
		}
		return true;
	}();
}

void VoxelKernels::AbortUnsupportedProcessor(const int32 Level)
{
	UE_LOG(LogVoxelKernels, Fatal, TEXT("This processor cannot run the voxel kernels (instruction-set level %d; SSE4.2 and POPCNT are required)"), Level);
}
