#pragma once

#include "CoreMinimal.h"
#include "ComputeDataInterface.h"
#include "MeshDeformerDataInterface.generated.h"

// The domains a pin's data runs over; a pin with no domain is a single value.
namespace MeshDeformerDomains
{
	inline const FName Vertex = FName(TEXT("Vertex"));
	inline const FName Triangle = FName(TEXT("Triangle"));
}

// One pin a deformer graph shows on the interface's node: its data function and, for per-element
// data, the domain and the function giving the element count.
struct FMeshDeformerPinDefinition
{
	FName PinName;
	FString DataFunctionName;
	FName DomainName;
	FString CountFunctionName;

	bool operator==(const FMeshDeformerPinDefinition& Other) const
	{
		return PinName == Other.PinName && DataFunctionName == Other.DataFunctionName && DomainName == Other.DomainName && CountFunctionName == Other.CountFunctionName;
	}
};

// A data interface as a deformer graph shows it: a node with a display name and pins.
UCLASS(Abstract)
class UMeshDeformerDataInterface : public UComputeDataInterface
{
	GENERATED_BODY()

public:
	virtual FString GetDisplayName() const
	{
		return FString();
	}
	virtual TArray<FMeshDeformerPinDefinition> GetPinDefinitions() const
	{
		return {};
	}
};
