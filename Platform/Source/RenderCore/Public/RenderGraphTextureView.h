#pragma once

#include "CoreTypes.h"
#include "RenderGraphBufferView.h"
#include "RenderGraphResources.h"

#include <cstring>
#include <type_traits>

// Typed, bounds-checked access to a 2D graph texture from a compute shader's C++ body, as a shader
// reads a Texture2D<T> or writes a RWTexture2D<T>:
//
// 	const TRDGTextureView<float> Depth(Parameters.LinearDepthIn);
// 	const float Z = Depth.Load(X, Y);          // 0 outside the texture, as a GPU reads
// 	Out.Store(X, Y, Z);                         // dropped outside, as a GPU drops it
//
// The texel must be sizeof(T) bytes (checked; a mismatched view is empty). Accesses outside count
// in GRDGOutOfBoundsAccesses and fail a check while GRDGCheckBufferBounds is set, as buffer views
// do. Plain loads and stores: a pass must not read texels another thread of it writes.
namespace UE::RDG::Private
{
	// Counts (or, while checking, fails on) an access at (X, Y) of a texture.
	void ReportOutOfBoundsTextureAccess(const FRDGTexture* Texture, int32 X, int32 Y);
	// Whether the texture's texels are ElementSize bytes; checked.
	bool IsTextureViewElementSize(const FRDGTexture* Texture, uint32 ElementSize);
}

template<typename T>
class TRDGTextureView
{
	static_assert(std::is_trivially_copyable_v<T>, "Texels are plain bytes");

public:
	TRDGTextureView() = default;
	explicit TRDGTextureView(const FRDGTexture* InTexture)
	{
		Init(InTexture);
	}
	explicit TRDGTextureView(const FRDGTextureUAV* View)
	{
		Init(View ? View->Texture : nullptr);
	}

	int32 GetSizeX() const
	{
		return SizeX;
	}
	int32 GetSizeY() const
	{
		return SizeY;
	}
	bool IsValid() const
	{
		return Data != nullptr;
	}
	bool Contains(const int32 X, const int32 Y) const
	{
		return uint32(X) < uint32(SizeX) && uint32(Y) < uint32(SizeY);
	}

	T Load(const int32 X, const int32 Y) const
	{
		T Value{};
		if (Contains(X, Y))
		{
			std::memcpy(&Value, Data + (int64(Y) * SizeX + X) * int64(sizeof(T)), sizeof(T));
		}
		else
		{
			UE::RDG::Private::ReportOutOfBoundsTextureAccess(Texture, X, Y);
		}
		return Value;
	}

	void Store(const int32 X, const int32 Y, const T& Value) const
	{
		if (Contains(X, Y))
		{
			std::memcpy(Data + (int64(Y) * SizeX + X) * int64(sizeof(T)), &Value, sizeof(T));
		}
		else
		{
			UE::RDG::Private::ReportOutOfBoundsTextureAccess(Texture, X, Y);
		}
	}

private:
	void Init(const FRDGTexture* InTexture)
	{
		if (!InTexture || !UE::RDG::Private::IsTextureViewElementSize(InTexture, sizeof(T)))
		{
			return;
		}
		Texture = InTexture;
		SizeX = InTexture->GetRHI()->GetSizeX();
		SizeY = InTexture->GetRHI()->GetSizeY();
		Data = InTexture->GetRHI()->GetData();
	}

	const FRDGTexture* Texture = nullptr;
	uint8* Data = nullptr;
	int32 SizeX = 0;
	int32 SizeY = 0;
};
