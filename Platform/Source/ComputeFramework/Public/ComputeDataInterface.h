#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "ComputeDataInterface.generated.h"

class UComputeDataProvider;

// The fundamental types a kernel function passes; with a component count they name an HLSL type.
enum class EShaderFundamentalType : uint8
{
	Bool,
	Int,
	Uint,
	Float,
};

struct FShaderValueType
{
	EShaderFundamentalType Type = EShaderFundamentalType::Float;
	int32 NumComponents = 1;

	// The HLSL spelling: "uint", "float3".
	FString ToString() const;
	bool operator==(const FShaderValueType& Other) const
	{
		return Type == Other.Type && NumComponents == Other.NumComponents;
	}
};

// One function a data interface offers a kernel: its name, its result when it has one, and its parameters.
struct FShaderFunctionDefinition
{
	FString Name;
	bool bHasReturnType = false;
	// The result first when there is one, then the parameters in order.
	TArray<FShaderValueType> ParamTypes;

	FShaderFunctionDefinition& SetName(const FString& InName)
	{
		Name = InName;
		return *this;
	}
	FShaderFunctionDefinition& AddReturnType(const EShaderFundamentalType Type, const int32 NumComponents = 1)
	{
		check(!bHasReturnType && ParamTypes.IsEmpty());
		bHasReturnType = true;
		ParamTypes.Add({Type, NumComponents});
		return *this;
	}
	FShaderFunctionDefinition& AddParam(const EShaderFundamentalType Type, const int32 NumComponents = 1)
	{
		ParamTypes.Add({Type, NumComponents});
		return *this;
	}
};

// Collects the parameter structures the data interfaces of a kernel declare, each nested under
// the name the framework gives the interface's instance.
class FShaderParametersMetadataBuilder
{
public:
	struct FNestedStruct
	{
		FString Name;
		uint32 Size = 0;
	};

	template<typename ParameterStructType>
	void AddNestedStruct(const TCHAR* Name)
	{
		NestedStructs.Add({FString(Name), uint32(sizeof(ParameterStructType))});
	}

	TArray<FNestedStruct> NestedStructs;
};

// What a compute kernel reads or writes beyond its own buffers. The framework asks an interface
// for its fixed answers when it compiles a kernel (class name, functions, parameter structure,
// shader file, hash and HLSL) and for a data provider per bound object; the provider makes a
// render proxy per frame, which fills the parameters of each dispatch.
//
// 	UCLASS(Const)
// 	class UMyDataInterface : public UComputeDataInterface
// 	{
// 		GENERATED_BODY()
// 	public:
// 		TCHAR const* GetClassName() const override { return TEXT("My"); }
// 		void GetSupportedInputs(TArray<FShaderFunctionDefinition>& OutFunctions) const override;
// 		UComputeDataProvider* CreateDataProvider() const override { return NewObject<UMyDataProvider>(); }
// 	};
//
// Game thread; the answers never change for one class.
UCLASS(Abstract)
class UComputeDataInterface : public UObject
{
	GENERATED_BODY()

public:
	// The name generated shader code knows the interface by.
	virtual TCHAR const* GetClassName() const
	{
		return TEXT("");
	}
	// The functions a kernel may read through.
	virtual void GetSupportedInputs(TArray<FShaderFunctionDefinition>& OutFunctions) const
	{
	}
	// The functions a kernel may write through.
	virtual void GetSupportedOutputs(TArray<FShaderFunctionDefinition>& OutFunctions) const
	{
	}
	// Declares the interface's parameter structure under UID, the instance's unique name.
	virtual void GetShaderParameters(TCHAR const* UID, FShaderParametersMetadataBuilder& InOutBuilder) const
	{
	}
	// The shader file the HLSL comes from; empty for none.
	virtual TCHAR const* GetShaderVirtualPath() const
	{
		return nullptr;
	}
	// Appends what the HLSL depends on to the kernel's key.
	virtual void GetShaderHash(FString& InOutKey) const
	{
	}
	// Appends the HLSL of the interface instance named InDataInterfaceName.
	virtual void GetHLSL(FString& OutHLSL, FString const& InDataInterfaceName) const
	{
	}
	// A new provider; the framework initialises it with the bound object.
	virtual UComputeDataProvider* CreateDataProvider() const
	{
		return nullptr;
	}
};
