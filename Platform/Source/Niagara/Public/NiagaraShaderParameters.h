#pragma once

#include "CoreMinimal.h"
#include "NiagaraSystemInstance.h"
#include "RenderGraphBuilder.h"

struct FNiagaraDataInterfaceProxy;

// How a data interface's shader parameters reach a GPU simulation: it declares one structure of
// its own, nested under its parameter name, and fills a fresh copy of it for every dispatch on
// the render thread.
//
// 	void BuildShaderParameters(FNiagaraShaderParametersBuilder& Builder) const override { Builder.AddNestedStruct<FShaderParameters>(); }
// 	void SetShaderParameters(const FNiagaraDataInterfaceSetShaderParametersContext& Context) const override
// 	{
// 		FShaderParameters* Parameters = Context.GetParameterNestedStruct<FShaderParameters>();
// 		...
// 	}
class FNiagaraShaderParametersBuilder
{
public:
	explicit FNiagaraShaderParametersBuilder(FString InParameterName)
		: ParameterName(MoveTemp(InParameterName))
	{
	}

	template<typename ParameterStructType>
	void AddNestedStruct()
	{
		NestedStructSize = sizeof(ParameterStructType);
		NestedStructName = ParameterName;
	}

	const FString ParameterName;
	// The nested structure's name (the interface's parameter name) and size; 0 until one is added.
	FString NestedStructName;
	uint32 NestedStructSize = 0;
};

// One dispatch's view of a data interface on the render thread.
class FNiagaraDataInterfaceSetShaderParametersContext
{
public:
	FNiagaraDataInterfaceSetShaderParametersContext(FRDGBuilder& InGraphBuilder, FNiagaraDataInterfaceProxy& InProxy, const FNiagaraSystemInstanceID InSystemInstanceID,
		void* InNestedStruct, const uint32 InNestedStructSize)
		: GraphBuilder(InGraphBuilder)
		, Proxy(InProxy)
		, SystemInstanceID(InSystemInstanceID)
		, NestedStruct(InNestedStruct)
		, NestedStructSize(InNestedStructSize)
	{
	}

	FRDGBuilder& GetGraphBuilder() const
	{
		return GraphBuilder;
	}
	FNiagaraSystemInstanceID GetSystemInstanceID() const
	{
		return SystemInstanceID;
	}
	template<typename ProxyType>
	ProxyType& GetProxy() const
	{
		return static_cast<ProxyType&>(Proxy);
	}
	// The structure the interface declared; checked against the declared size.
	template<typename ParameterStructType>
	ParameterStructType* GetParameterNestedStruct() const
	{
		check(sizeof(ParameterStructType) == NestedStructSize);
		return static_cast<ParameterStructType*>(NestedStruct);
	}

private:
	FRDGBuilder& GraphBuilder;
	FNiagaraDataInterfaceProxy& Proxy;
	FNiagaraSystemInstanceID SystemInstanceID;
	void* NestedStruct;
	uint32 NestedStructSize;
};
