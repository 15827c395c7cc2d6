#pragma once

#include "CoreMinimal.h"

// The per-primitive shader parameters a pass binds when it draws or shades on behalf of one
// primitive. Built with the builder, whose defaults are those of a visible, shadow-casting
// primitive at the origin:
//
// 	const FPrimitiveUniformShaderParameters Parameters = FPrimitiveUniformShaderParametersBuilder{}
// 		.Defaults()
// 		.LocalToWorld(Matrix)
// 		.PreviousLocalToWorld(Matrix)
// 		.ActorWorldPosition(Translation)
// 		.Build();
//
// Plain values: any thread.
struct FPrimitiveUniformShaderParameters
{
	FMatrix LocalToWorld = FMatrix::Identity;
	FMatrix WorldToLocal = FMatrix::Identity;
	FMatrix PreviousLocalToWorld = FMatrix::Identity;
	FMatrix PreviousWorldToLocal = FMatrix::Identity;
	FVector ActorWorldPosition = FVector::ZeroVector;
	FVector ObjectWorldPosition = FVector::ZeroVector;
	float ObjectRadius = 0.f;
	FVector3f LocalObjectBoundsMin = FVector3f(0.f, 0.f, 0.f);
	FVector3f LocalObjectBoundsMax = FVector3f(0.f, 0.f, 0.f);
	uint32 LightingChannelMask = 1;
	bool bReceivesDecals = true;
	bool bCastShadow = true;
	bool bVisibleInGame = true;
	bool bUseVolumetricLightmap = false;
	int32 PersistentPrimitiveIndex = -1;
};

class FPrimitiveUniformShaderParametersBuilder
{
public:
	FPrimitiveUniformShaderParametersBuilder& Defaults()
	{
		Parameters = FPrimitiveUniformShaderParameters();
		return *this;
	}
	// Also sets the inverse and the object position.
	FPrimitiveUniformShaderParametersBuilder& LocalToWorld(const FMatrix& Matrix)
	{
		Parameters.LocalToWorld = Matrix;
		Parameters.WorldToLocal = Matrix.Inverse();
		Parameters.ObjectWorldPosition = Matrix.GetOrigin();
		return *this;
	}
	FPrimitiveUniformShaderParametersBuilder& PreviousLocalToWorld(const FMatrix& Matrix)
	{
		Parameters.PreviousLocalToWorld = Matrix;
		Parameters.PreviousWorldToLocal = Matrix.Inverse();
		return *this;
	}
	FPrimitiveUniformShaderParametersBuilder& ActorWorldPosition(const FVector& Position)
	{
		Parameters.ActorWorldPosition = Position;
		return *this;
	}
	const FPrimitiveUniformShaderParameters& Build() const
	{
		return Parameters;
	}

private:
	FPrimitiveUniformShaderParameters Parameters;
};
