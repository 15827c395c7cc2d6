#pragma once

#include "RHIResources.h"

/**
 * Resources every renderer shares: the empty vertex declaration of shaders that fetch their own
 * data, and the index buffer of a quad drawn as two triangles (0, 1, 3, 0, 3, 2; 16-bit).
 * Made on first use, read-only afterwards, any thread.
 */
struct FEmptyVertexDeclaration
{
	FRHIVertexDeclaration* VertexDeclarationRHI;
};
struct FTwoTrianglesIndexBuffer
{
	FRHIBuffer* IndexBufferRHI;
};

#define GEmptyVertexDeclaration (GetEmptyVertexDeclaration())
#define GTwoTrianglesIndexBuffer (GetTwoTrianglesIndexBuffer())
const FEmptyVertexDeclaration& GetEmptyVertexDeclaration();
const FTwoTrianglesIndexBuffer& GetTwoTrianglesIndexBuffer();
