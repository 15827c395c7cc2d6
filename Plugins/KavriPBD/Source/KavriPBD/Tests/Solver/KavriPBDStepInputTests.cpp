#include "Solver/KavriPBDStepInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
	// Written straight from the definition: the poly6 sum over the 7 x 7 x 7 lattice of spacing 0.6 h.
	float ReferenceRestDensity(const float H)
	{
		const float S = 0.6f * H;
		float Sum = 0.f;
		for (int32 I = -3; I <= 3; ++I)
		{
			for (int32 J = -3; J <= 3; ++J)
			{
				for (int32 K = -3; K <= 3; ++K)
				{
					const float R2 = (I * S) * (I * S) + (J * S) * (J * S) + (K * S) * (K * S);
					if (R2 < H * H)
					{
						const float D = H * H - R2;
						Sum += 315.f / (201.06194f * std::pow(H, 9.f)) * D * D * D;
					}
				}
			}
		}
		return std::max(Sum, 1e-6f);
	}
}

TEST(KavriPBDStepInput, RestDensityIsThePoly6LatticeSum)
{
	for (const float H : {0.5f, 1.f, 1.2f, 2.f, 7.5f})
	{
		EXPECT_FLOAT_EQ(ComputeFluidRestDensity(H), ReferenceRestDensity(H)) << H;
	}
	// 1 + 6 neighbours at 0.6 h and 12 at 0.6 h * sqrt 2 with nothing beyond: about 2.57 at h = 1.2.
	EXPECT_NEAR(ComputeFluidRestDensity(1.2f), 2.572f, 0.005f);
	// A huge radius spreads the kernel so thin that the floor holds.
	EXPECT_EQ(ComputeFluidRestDensity(1000.f), 1e-6f);
}

TEST(KavriPBDStepInput, AFreshRecordHoldsItsDocumentedDefaults)
{
	const FKavriPBDStepInput Input;
	EXPECT_EQ(Input.NumSubsteps, 0);
	EXPECT_FLOAT_EQ(Input.SubstepDeltaTime, 1.f / 60.f);
	EXPECT_EQ(Input.Gravity, FVector3f(0.f, 0.f, -980.f));
	EXPECT_TRUE(Input.Characters.IsEmpty() && Input.Emits.IsEmpty() && Input.Materials.IsEmpty());
	EXPECT_EQ(Input.FleshIterations, 3);
	EXPECT_FLOAT_EQ(Input.SCorrK, 0.1f);
	EXPECT_FLOAT_EQ(Input.FluidMaxSpeed, 2000.f);
	EXPECT_EQ(Input.bGlobalDistanceFieldCollision, 1);
	EXPECT_EQ(Input.bDebugReadback, 0);

	// The placeholder elements of empty lists.
	const FPBDCharacter Character;
	EXPECT_EQ(Character.LOD, 3);
	EXPECT_FLOAT_EQ(Character.FluidKillDistance, 1500.f);
	EXPECT_FLOAT_EQ(Character.InertiaScale, 1.f);
	const FPBDEmit Emit;
	EXPECT_FLOAT_EQ(Emit.Lifetime, 5.f);
	EXPECT_EQ(Emit.OwnerSlot, 0xFFFFu);
	const FPBDCollider Collider;
	EXPECT_FLOAT_EQ(Collider.Rotation[3], 1.f);
	EXPECT_FLOAT_EQ(Collider.OwnerSlot, -1.f);
	const FPBDFluidMaterial Material;
	EXPECT_FLOAT_EQ(Material.SettleTime, 1.5f);
	EXPECT_FLOAT_EQ(Material.Drag, 0.05f);
}
