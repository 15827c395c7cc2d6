#pragma once

#include "RHIResources.h"

// Resources every renderer shares: the empty vertex declaration of shaders that fetch their own
// data, the index buffer of a quad drawn as two triangles (0, 1, 3, 0, 3, 2; 16-bit), and a 1x1
// black texture (B8G8R8A8, all zero) to bind where a texture is missing.
// Made on first use, read-only afterwards, any thread.
struct FEmptyVertexDeclaration
{
	FRHIVertexDeclaration* VertexDeclarationRHI;
};
struct FTwoTrianglesIndexBuffer
{
	FRHIBuffer* IndexBufferRHI;
};

struct FTexture
{
	FTextureRHIRef TextureRHI;
};

#define GBlackTexture (GetBlackTexture())
#define GEmptyVertexDeclaration (GetEmptyVertexDeclaration())
#define GTwoTrianglesIndexBuffer (GetTwoTrianglesIndexBuffer())
const FEmptyVertexDeclaration& GetEmptyVertexDeclaration();
const FTwoTrianglesIndexBuffer& GetTwoTrianglesIndexBuffer();
const FTexture* GetBlackTexture();
