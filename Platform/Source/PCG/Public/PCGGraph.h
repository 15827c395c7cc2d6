#pragma once

#include "CoreMinimal.h"
#include "PCGNode.h"
#include "PCGGraph.generated.h"

// A procedural graph: nodes in the order they run, and edges that feed a node's output pin to
// another's input pin. Nodes without incoming edges read their component's actor data on "In".
//
//     UPCGNode* Sampler = Graph->AddNode(NewObject<UMySamplerSettings>(Graph));
//     UPCGNode* Filter = Graph->AddNode(NewObject<UMyFilterSettings>(Graph));
//     Graph->AddEdge(Sampler, "Out", Filter, "In");
UCLASS()
class PCG_API UPCGGraph : public UObject
{
	GENERATED_BODY()

public:
	struct FEdge
	{
		const UPCGNode* From = nullptr;
		FName FromPin;
		const UPCGNode* To = nullptr;
		FName ToPin;
	};

	UPCGNode* AddNode(UPCGSettings* Settings);
	void AddEdge(UPCGNode* From, FName FromPin, const UPCGNode* To, FName ToPin);

	const TArray<TObjectPtr<UPCGNode>>& GetNodes() const
	{
		return Nodes;
	}
	const TArray<FEdge>& GetEdges() const
	{
		return Edges;
	}

private:
	UPROPERTY()
	TArray<TObjectPtr<UPCGNode>> Nodes;
	TArray<FEdge> Edges;
};
