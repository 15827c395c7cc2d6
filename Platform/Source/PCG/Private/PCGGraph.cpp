/*
 * Builds a graph from nodes it is the outer of and edges between their named pins.
 */
#include "PCGGraph.h"

UPCGNode* UPCGGraph::AddNode(UPCGSettings* Settings)
{
	UPCGNode* Node = NewObject<UPCGNode>(this);
	Node->Settings = Settings;
	Nodes.Add(Node);
	return Node;
}

void UPCGGraph::AddEdge(UPCGNode* From, const FName FromPin, const UPCGNode* To, const FName ToPin)
{
	Edges.Add(FEdge{From, FromPin, To, ToPin});
	// From must not be null.
	From->ConnectedOutputPins.Add(FromPin);
}
