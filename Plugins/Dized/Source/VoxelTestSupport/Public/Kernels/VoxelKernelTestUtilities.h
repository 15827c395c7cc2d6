#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelTargets.h"
#include "TestSkips.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

// What the kernel tests share: a fixture over the targets (see VoxelKernelTargets.h), the table of a
// kernel's five symbols, and arrays whose last element sits flush against an inaccessible page.

inline std::string KernelTargetName(const testing::TestParamInfo<EVoxelKernelTarget>& Info)
{
	return GetKernelTargetInfo(Info.param).Name;
}

#define VOXEL_ALL_KERNEL_TARGETS testing::Values(EVoxelKernelTarget::Sse4, EVoxelKernelTarget::Avx, \
	EVoxelKernelTarget::Avx2, EVoxelKernelTarget::Avx512Skx, EVoxelKernelTarget::Entry)

// A parameterised fixture over the targets; variants this processor cannot run are skipped.
class FVoxelKernelTargetTest : public testing::TestWithParam<EVoxelKernelTarget>
{
protected:
	void SetUp() override
	{
		if (!IsKernelTargetSupported(GetParam()))
		{
			KAVRI_SKIP_WITHOUT_CPU_FEATURES(GetKernelTargetInfo(GetParam()).Features) << ", which the " << GetKernelTargetInfo(GetParam()).Name << " variant needs";
		}
	}

	int32 Lanes() const { return GetKernelTargetInfo(GetParam()).Lanes; }
	bool IsFused() const { return GetKernelTargetInfo(GetParam()).bFused; }
};

// Restores a kernel file's cached level (VOXEL_KERNEL_FILE_LEVEL) when a test is done with it.
class FScopedKernelLevel
{
public:
	explicit FScopedKernelLevel(std::atomic<int32>& InLevel)
		: Level(InLevel), Saved(InLevel.load())
	{
	}
	~FScopedKernelLevel()
	{
		Level.store(Saved);
	}

	FScopedKernelLevel(const FScopedKernelLevel&) = delete;
	FScopedKernelLevel& operator=(const FScopedKernelLevel&) = delete;

private:
	std::atomic<int32>& Level;
	int32 Saved;
};

// The five symbols of one kernel.
template <typename FunctionType>
struct TVoxelKernel
{
	const char* Name;
	FunctionType* Entry;
	FunctionType* Variants[4];

	FunctionType* Get(const EVoxelKernelTarget Target) const
	{
		return Target == EVoxelKernelTarget::Entry ? Entry : Variants[int32(Target)];
	}
};

#define VOXEL_TEST_KERNEL(Name) \
	(TVoxelKernel<decltype(Name)>{#Name, &Name, {&Name##_sse4, &Name##_avx, &Name##_avx2, &Name##_avx512skx}})

// Element Num - 1 is the last byte before a PROT_NONE page, so any access at index Num or beyond faults.
// With a count of 0 or less the data pointer sits on the guard page itself.
template <typename T>
class TVoxelGuardedArray
{
public:
	explicit TVoxelGuardedArray(const int32 InNum)
		: Count(InNum > 0 ? InNum : 0)
	{
		const size_t PageSize = size_t(sysconf(_SC_PAGESIZE));
		const size_t Bytes = size_t(Count) * sizeof(T);
		const size_t DataPages = (Bytes + PageSize - 1) / PageSize;
		MappedBytes = (DataPages + 1) * PageSize;
		void* Mapping = mmap(nullptr, MappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		if (Mapping == MAP_FAILED)
		{
			ADD_FAILURE() << "mmap of " << MappedBytes << " bytes failed";
			Mapping = nullptr;
			return;
		}
		Base = static_cast<uint8*>(Mapping);
		mprotect(Base + DataPages * PageSize, PageSize, PROT_NONE);
		Data = reinterpret_cast<T*>(Base + DataPages * PageSize - Bytes);
	}

	TVoxelGuardedArray(const int32 InNum, const T* Values)
		: TVoxelGuardedArray(InNum)
	{
		if (Data && Count > 0)
		{
			std::memcpy(static_cast<void*>(Data), Values, size_t(Count) * sizeof(T));
		}
	}

	template <typename ContainerType>
	static TVoxelGuardedArray From(const ContainerType& Values)
	{
		return TVoxelGuardedArray(int32(Values.size()), Values.data());
	}

	TVoxelGuardedArray(TVoxelGuardedArray&& Other) noexcept
		: Count(Other.Count), Base(Other.Base), Data(Other.Data), MappedBytes(Other.MappedBytes)
	{
		Other.Base = nullptr;
		Other.Data = nullptr;
	}

	TVoxelGuardedArray(const TVoxelGuardedArray&) = delete;
	TVoxelGuardedArray& operator=(const TVoxelGuardedArray&) = delete;

	~TVoxelGuardedArray()
	{
		if (Base)
		{
			munmap(Base, MappedBytes);
		}
	}

	// Any write to the elements now faults: shows that a kernel did not store.
	void MakeReadOnly() const
	{
		const size_t PageSize = size_t(sysconf(_SC_PAGESIZE));
		const size_t DataBytes = MappedBytes - PageSize;
		if (DataBytes > 0)
		{
			mprotect(Base, DataBytes, PROT_READ);
		}
	}

	T* GetData() const { return Data; }
	int32 Num() const { return Count; }
	T& operator[](const int32 Index) const { return Data[Index]; }

private:
	int32 Count = 0;
	uint8* Base = nullptr;
	T* Data = nullptr;
	size_t MappedBytes = 0;
};

template <typename T>
inline uint64 BitsOf(const T Value)
{
	uint64 Bits = 0;
	std::memcpy(&Bits, &Value, sizeof(T));
	return Bits;
}

// Counts every kernel is tried with: empty, negative, one, around one step of the target, and large.
inline std::vector<int32> KernelTestCounts(const int32 Lanes)
{
	return {0, -5, 1, Lanes - 1, Lanes, Lanes + 1, 2 * Lanes + 3, 1000, 4099};
}
