#include "Engine/StaticMesh.h"

void UStaticMesh::InitResources()
{
	if (!RenderData)
	{
		return;
	}
	for (FStaticMeshVertexFactories& Factories : RenderData->LODVertexFactories)
	{
		Factories.VertexFactory.bInitialized = true;
		Factories.VertexFactoryOverrideColorVertexBuffer.bInitialized = true;
	}
	RenderData->bIsInitialized = true;
}
