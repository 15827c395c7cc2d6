/*
 * Provides one kernel that adds two inputs and a template of kernels that note how they were
 * called. Every recording kernel writes to the same static record, so a test has to reset it or
 * compare with its earlier state. Each call replaces the stored arguments and raises the call
 * count.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelComputeNode.h"

// The scalar kernels of the runtime tests' compute nodes, registered under their structure names.
namespace VoxelRuntimeTest
{
	inline float ReadFloat(const VoxelKernels::FVoxelInputBuffer& Input, const int32 Index)
	{
		// Bit 0 marks a constant input, whose element 0 serves every index; the other flag bits
		// are ignored.
		return static_cast<const float*>(Input.Data)[(Input.bIsConstant & 1) ? 0 : Index];
	}

	inline void AddKernel(const VoxelKernels::FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			static_cast<float*>(Outputs[0])[Index] = ReadFloat(Inputs[0], Index) + ReadFloat(Inputs[1], Index);
		}
	}

	// What the recording kernel was last given.
	struct FKernelRecord
	{
		int32 NumCalls = 0;
		int32 Num = -1;
		TArray<VoxelKernels::FVoxelInputBuffer> Inputs;
		TArray<void*> Outputs;
	};
	inline FKernelRecord& GetKernelRecord()
	{
		static FKernelRecord Record;
		return Record;
	}

	template <int32 NumInputs, int32 NumOutputs>
	void RecordingKernel(const VoxelKernels::FVoxelInputBuffer* Inputs, void* const* Outputs, const int32 Num)
	{
		FKernelRecord& Record = GetKernelRecord();
		Record.NumCalls++;
		Record.Num = Num;
		// Copies the descriptors, not the data they point to, which the record does not keep
		// alive.
		Record.Inputs = TArray<VoxelKernels::FVoxelInputBuffer>(Inputs, NumInputs);
		Record.Outputs = TArray<void*>(Outputs, NumOutputs);
		for (int32 Output = 0; Output < NumOutputs; Output++)
		{
			for (int32 Index = 0; Index < Num; Index++)
			{
				// Differs per output: index 2 gives 2 in output 0 and 3 in output 1.
				static_cast<float*>(Outputs[Output])[Index] = float(Index + Output);
			}
		}
	}
}
