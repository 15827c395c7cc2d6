#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "UObject/NameTypes.h"

#include <cstring>

// The CPU functions a particle simulation calls on a data interface. The simulation binds a
// function by name once (UNiagaraDataInterface::GetVMExternalFunction) and calls it for batches of
// particles: inputs and outputs are registers of one 32-bit value per instance, read and written
// in the order the function declares them.
//
// 	void GetCount(FVectorVMExternalFunctionContext& Context)
// 	{
// 		VectorVM::FUserPtrHandler<FMyInstanceData> InstanceData(Context);
// 		FNDIInputParam<int32> Index(Context);
// 		FNDIOutputParam<int32> Count(Context);
// 		for (int32 Instance = 0; Instance < Context.GetNumInstances(); ++Instance)
// 		{
// 			Index.GetAndAdvance();
// 			Count.SetAndAdvance(InstanceData->Count);
// 		}
// 	}
//
// A context belongs to the thread that runs the batch. A bool travels as an int32 register,
// 0xFFFFFFFF for true and 0 for false.
struct FVMExternalFunctionBindingInfo
{
	FName Name;
	int32 NumInputs = 0;
	int32 NumOutputs = 0;
};

class FVectorVMExternalFunctionContext
{
public:
	FVectorVMExternalFunctionContext(void* InUserPtr, const int32 InNumInstances, TArray<TArray<uint32>>& InInputs, TArray<TArray<uint32>>& InOutputs)
		: UserPtr(InUserPtr)
		, NumInstances(InNumInstances)
		, Inputs(InInputs)
		, Outputs(InOutputs)
	{
	}

	int32 GetNumInstances() const
	{
		return NumInstances;
	}
	void* GetUserPtr() const
	{
		return UserPtr;
	}
	// The next input register, NumInstances values; a missing register reads as zeros.
	const uint32* NextInput()
	{
		return NextRegister(Inputs, NextInputIndex);
	}
	uint32* NextOutput()
	{
		return NextRegister(Outputs, NextOutputIndex);
	}

private:
	uint32* NextRegister(TArray<TArray<uint32>>& Registers, int32& Next)
	{
		const int32 Index = Next++;
		while (Registers.Num() <= Index)
		{
			Registers.AddDefaulted();
		}
		Registers[Index].SetNumZeroed(FMath::Max(NumInstances, 1));
		return Registers[Index].GetData();
	}

	void* UserPtr;
	int32 NumInstances;
	TArray<TArray<uint32>>& Inputs;
	TArray<TArray<uint32>>& Outputs;
	int32 NextInputIndex = 0;
	int32 NextOutputIndex = 0;
};

using FVMExternalFunction = TFunction<void(FVectorVMExternalFunctionContext&)>;

namespace VectorVM
{
	// The per-instance data of the data interface the batch runs for.
	template<typename InstanceDataType>
	class FUserPtrHandler
	{
	public:
		explicit FUserPtrHandler(FVectorVMExternalFunctionContext& Context)
			: Data(static_cast<InstanceDataType*>(Context.GetUserPtr()))
		{
		}
		InstanceDataType* operator->() const
		{
			return Data;
		}

	private:
		InstanceDataType* Data;
	};
}

template<typename T>
class FNDIInputParam
{
	static_assert(sizeof(T) == 4, "An input register holds 32-bit values");

public:
	explicit FNDIInputParam(FVectorVMExternalFunctionContext& Context)
		: Register(Context.NextInput())
	{
	}
	T GetAndAdvance()
	{
		T Value;
		std::memcpy(&Value, Register++, sizeof(T));
		return Value;
	}

private:
	const uint32* Register;
};

template<typename T>
class FNDIOutputParam
{
public:
	explicit FNDIOutputParam(FVectorVMExternalFunctionContext& Context)
	{
		for (int32 Component = 0; Component < NumComponents; ++Component)
		{
			Registers[Component] = Context.NextOutput();
		}
	}
	void SetAndAdvance(const T& Value)
	{
		if constexpr (std::is_same_v<T, bool>)
		{
			*Registers[0]++ = Value ? 0xFFFFFFFFu : 0u;
		}
		else if constexpr (std::is_same_v<T, FVector3f>)
		{
			const float Components[3] = {Value.X, Value.Y, Value.Z};
			for (int32 Component = 0; Component < 3; ++Component)
			{
				std::memcpy(Registers[Component]++, &Components[Component], 4);
			}
		}
		else
		{
			static_assert(sizeof(T) == 4, "An output register holds 32-bit values");
			std::memcpy(Registers[0]++, &Value, 4);
		}
	}

private:
	static constexpr int32 NumComponents = std::is_same_v<T, FVector3f> ? 3 : 1;
	uint32* Registers[NumComponents];
};
