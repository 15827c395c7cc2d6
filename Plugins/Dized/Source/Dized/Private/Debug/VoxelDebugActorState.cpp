#include "Debug/VoxelDebugActorState.h"

FColor FVoxelDebugActorState::GetDistanceColor(const float Distance, const double Scale)
{
	const FColor NoValue(169, 7, 228, 255);
	const float H = float(double(Distance) / Scale / 100.0);
	// A zero scale gives an infinite height, whose bands (a cosine of it) would be NaN.
	if (!FMath::IsFinite(H))
	{
		return NoValue;
	}
	const float Sign = H > 0.f ? 1.f : H < 0.f ? -1.f : 0.f;
	const float AbsH = FMath::Abs(H);
	const float Shade = (1.f - FMath::Exp(-3.f * AbsH)) * (0.8f + 0.2f * FMath::Cos(150.f * H));
	float T = 1.f;
	if (AbsH < 0.01f)
	{
		const float U = AbsH / 0.01f;
		T = U * U * (3.f - 2.f * U);
	}
	const auto Channel = [&](const float Base)
	{
		float C = Base * Shade;
		C += (1.f - C) * (1.f - T);
		return uint8(int32(FMath::Clamp(C, 0.f, 1.f) * 255.f + 0.5f));
	};
	return FColor(Channel(1.f - 0.1f * Sign), Channel(1.f - 0.4f * Sign), Channel(1.f - 0.7f * Sign), 255);
}
