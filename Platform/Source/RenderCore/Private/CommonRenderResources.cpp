/*
 * Hands out render resources shared by the whole program, each built in a function-local static on
 * the first call, so every later call returns the same object.
 */
#include "CommonRenderResources.h"

#include <cstring>

const FEmptyVertexDeclaration& GetEmptyVertexDeclaration()
{
	static FRHIVertexDeclaration Declaration(0, TEXT("EmptyVertexDeclaration"));
	static const FEmptyVertexDeclaration Resource{&Declaration};
	return Resource;
}

const FTwoTrianglesIndexBuffer& GetTwoTrianglesIndexBuffer()
{
	static const FBufferRHIRef Buffer = []
	{
		// Two triangles over four corners, sharing the diagonal from 0 to 3: 0-1-3 and 0-3-2.
		// Vertices must be supplied in that corner order.
		static constexpr uint16 Indices[6] = {0, 1, 3, 0, 3, 2};
		FBufferRHIRef Result = RHICreateBuffer(sizeof(Indices), sizeof(uint16), BUF_Static | BUF_IndexBuffer, TEXT("TwoTrianglesIndexBuffer"));
		std::memcpy(Result->GetData(), Indices, sizeof(Indices));
		return Result;
	}();
	static const FTwoTrianglesIndexBuffer Resource{Buffer.GetReference()};
	return Resource;
}

const FTexture* GetBlackTexture()
{
	// Texture memory starts zeroed, which is black with zero alpha.
	static const FTexture Texture{RHICreateTexture2D(1, 1, PF_B8G8R8A8, TEXT("BlackDummy"))};
	return &Texture;
}
