#include "FunctionLibrary/KavriFunctionLib.h"

namespace
{
	constexpr int32 NumWaves = 16;
	constexpr float WaveFactors[NumWaves] = {0.732f, 0.198f, 0.554f, 0.881f, 0.312f, 0.679f, 0.945f, 0.201f, 0.413f, 0.806f, 0.115f, 0.528f, 0.963f, 0.387f, 0.741f, 0.052f};

	// Sine and cosine after reducing the angle to [-pi, pi], as the engine's fast form does.
	void ReducedSinCos(float& OutSin, float& OutCos, float Theta)
	{
		const float Reduced = Theta - 6.28318530718f * FMath::RoundToFloat(Theta / 6.28318530718f);
		OutSin = FMath::Sin(Reduced);
		OutCos = FMath::Cos(Reduced);
	}

	FGerstnerResult FlatSea()
	{
		FGerstnerResult Result;
		Result.Normal = FVector(0, 0, -1);
		return Result;
	}
}

FGerstnerResult UKavriFunctionLib::GetGerstnerWaterData(FVector WorldPos, float Time, float Speed, float Wavelength, float Steepness, float Intensity)
{
	// A non-positive wavelength makes every wave number infinite or negative and every output NaN.
	if (!(Wavelength > 0.0f))
	{
		return FlatSea();
	}
	FVector Displacement = FVector::ZeroVector;
	FVector Velocity = FVector::ZeroVector;
	FVector B(1, 0, 0);
	FVector T(0, 1, 0);
	const float PhaseTime = Time * Speed;
	for (int32 Index = 0; Index < NumWaves; ++Index)
	{
		const float R = WaveFactors[Index];
		const float Angle = float(Index) * 2.39996f;
		const float Dx = FMath::Cos(Angle);
		const float Dy = FMath::Sin(Angle);
		const float L = (R + 0.4f) * Wavelength;
		const float K = 6.28318f / L;
		const float W = FMath::Sqrt(9.81f * K);
		const float SpeedFactor = 1.0f + 0.5f * R;
		const float Theta = float(double(K) * (double(Dx) * WorldPos.X + double(Dy) * WorldPos.Y) - double(PhaseTime * W * SpeedFactor));
		float SinTheta = 0.0f;
		float CosTheta = 0.0f;
		ReducedSinCos(SinTheta, CosTheta, Theta);
		const float Q = Steepness / K;
		const float A = Q * W * SpeedFactor * Speed;
		const float S = K * Q;
		Displacement += FVector(Dx * Q * CosTheta, Dy * Q * CosTheta, Q * SinTheta);
		Velocity += FVector(Dx * A * SinTheta, Dy * A * SinTheta, -A * CosTheta);
		B.X -= Dx * Dx * S * SinTheta;
		B.Y -= Dx * Dy * S * SinTheta;
		B.Z += Dx * S * CosTheta;
		T.Y -= Dy * Dy * S * SinTheta;
		T.Z += Dy * S * CosTheta;
	}
	T.X = B.Y;
	FGerstnerResult Result;
	Result.Displacement = Displacement * Intensity;
	Result.Velocity = Velocity * Intensity;
	Result.Normal = FVector::CrossProduct(T, B).GetSafeNormal(1e-8);
	return Result;
}

FGerstnerResult UKavriFunctionLib::GetAccurateWaterData(FVector TargetPos, float Time, float Speed, float Wavelength, float Steepness, float Intensity)
{
	FGerstnerResult Result = GetGerstnerWaterData(TargetPos, Time, Speed, Wavelength, Steepness, Intensity);
	for (int32 Step = 0; Step < 3; ++Step)
	{
		const FVector Source(TargetPos.X - Result.Displacement.X, TargetPos.Y - Result.Displacement.Y, TargetPos.Z);
		Result = GetGerstnerWaterData(Source, Time, Speed, Wavelength, Steepness, Intensity);
	}
	return Result;
}

bool UKavriFunctionLib::IsPointInSplineLoop(const FVector& TestPoint, const TArray<FVector>& Points)
{
	bool bInside = false;
	const int32 Num = Points.Num();
	for (int32 I = 0, J = Num - 1; I < Num; J = I++)
	{
		if ((Points[I].Y > TestPoint.Y) != (Points[J].Y > TestPoint.Y))
		{
			const double CrossingX = (TestPoint.Y - Points[I].Y) * (Points[J].X - Points[I].X) / (Points[J].Y - Points[I].Y) + Points[I].X;
			if (float(CrossingX) > TestPoint.X)
			{
				bInside = !bInside;
			}
		}
	}
	return bInside;
}

FClosestVectorResult UKavriFunctionLib::FindClosestVectorInArray(const TArray<FVector>& VectorArray, FVector LocationToCheck)
{
	FClosestVectorResult Result;
	if (VectorArray.Num() == 0)
	{
		return Result;
	}
	Result.Location = VectorArray[0];
	Result.Index = 0;
	float Best = float(FVector::DistSquared(VectorArray[0], LocationToCheck));
	for (int32 Index = 1; Index < VectorArray.Num(); ++Index)
	{
		const float Distance = float(FVector::DistSquared(VectorArray[Index], LocationToCheck));
		if (Distance < Best)
		{
			Best = Distance;
			Result.Location = VectorArray[Index];
			Result.Index = Index;
		}
	}
	return Result;
}

FTransform UKavriFunctionLib::GetTransformFromCache(const TArray<FTransform>& TransformArray, float Alpha)
{
	const int32 Num = TransformArray.Num();
	if (Num == 0)
	{
		return FTransform::Identity;
	}
	if (Num == 1)
	{
		return TransformArray[0];
	}
	const float X = FMath::Clamp(Alpha, 0.0f, 1.0f) * float(Num - 1);
	const int32 A = FMath::FloorToInt(X);
	const int32 B = FMath::CeilToInt(X);
	if (B >= Num)
	{
		return TransformArray[Num - 1];
	}
	const float F = X - float(A);
	const FTransform& From = TransformArray[A];
	const FTransform& To = TransformArray[B];
	const FQuat Rotation = FQuat::Slerp_NotNormalized(From.GetRotation(), To.GetRotation(), F).GetNormalized(1e-8);
	return FTransform(Rotation, FMath::Lerp(From.GetTranslation(), To.GetTranslation(), double(F)), FMath::Lerp(From.GetScale3D(), To.GetScale3D(), double(F)));
}
