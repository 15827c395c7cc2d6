#include "Deformer/KavriPBDFleshDeformation.h"
#include "RenderGraphBufferView.h"
#include "RenderGraphUtils.h"
#include "RenderingThread.h"
#include "RHICommandList.h"

#include <gtest/gtest.h>

namespace
{
	template<typename T>
	FRDGBufferSRVRef MakeView(FRDGBuilder& GraphBuilder, const TCHAR* Name, const TArray<T>& Data)
	{
		return GraphBuilder.CreateSRV(CreateStructuredBuffer(GraphBuilder, Name, sizeof(T), uint32(Data.Num()), Data.GetData(), uint64(Data.Num()) * sizeof(T)));
	}

	FVector4f Row(const float X, const float Y, const float Z, const float W)
	{
		return FVector4f(X, Y, Z, W);
	}

	// Two characters' worth of solver data, the second's starting at particle 2, cluster 1 and bind 1:
	// - particles 2 to 4 are 1, 2 and 3 cm off their targets along x, y and z;
	// - cluster 1's final fit is its target fit moved by (0, 0, 4); cluster 2's final fit is its
	//   target fit turned a quarter about z (x -> y), both fits otherwise the identity.
	class FKavriPBDFleshDeformationTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			GRDGCheckBufferBounds = true;
			FlushRenderingCommands();
			GraphBuilder = MakeUnique<FRDGBuilder>(FRHICommandListExecutor::GetImmediateCommandList());
			const uint32 Empty = 0xFFFFFFFFu;
			// Bind 0 is the first character's; binds 1 to 5 are vertices 0 to 4 of the second.
			P.BindClusters = MakeView<FUintVector4>(*GraphBuilder, TEXT("BindClusters"),
				{FUintVector4(0u, Empty, Empty, Empty), FUintVector4(0u, Empty, Empty, Empty), FUintVector4(0u, 1u, Empty, Empty), FUintVector4(Empty, 2u, 0u, Empty),
					FUintVector4(9u, 0u, Empty, Empty), FUintVector4(0u, Empty, Empty, Empty)});
			P.BindWeights = MakeView<FVector4f>(*GraphBuilder, TEXT("BindWeights"),
				{Row(1.f, 0.f, 0.f, 0.f), Row(1.f, 0.f, 0.f, 0.f), Row(0.25f, 0.25f, 0.f, 0.f), Row(0.7f, 0.3f, 0.4f, 0.f), Row(1.f, 0.5f, 0.f, 0.f),
					Row(0.f, 0.f, 0.f, 0.f)});
			P.BindRestPos = MakeView<FVector4f>(*GraphBuilder, TEXT("BindRestPos"),
				{Row(0.f, 0.f, 0.f, 0.f), Row(1.f, 0.f, 0.f, 0.f), Row(2.f, 0.f, 0.f, 0.f), Row(3.f, 1.f, 0.f, 0.f), Row(1.f, 1.f, 1.f, 0.f), Row(0.f, 0.f, 0.f, 0.f)});
			P.ParticlePos = MakeView<FVector4f>(*GraphBuilder, TEXT("Pos"),
				{Row(9.f, 9.f, 9.f, 0.f), Row(9.f, 9.f, 9.f, 0.f), Row(11.f, 0.f, 0.f, 0.f), Row(0.f, 12.f, 0.f, 0.f), Row(0.f, 0.f, 13.f, 0.f)});
			P.ParticleTarget = MakeView<FVector4f>(*GraphBuilder, TEXT("Target"),
				{Row(0.f, 0.f, 0.f, 1.f), Row(0.f, 0.f, 0.f, 1.f), Row(10.f, 0.f, 0.f, 1.f), Row(0.f, 10.f, 0.f, 1.f), Row(0.f, 0.f, 10.f, 1.f)});
			const FVector4f Identity[3] = {Row(1.f, 0.f, 0.f, 0.f), Row(0.f, 1.f, 0.f, 0.f), Row(0.f, 0.f, 1.f, 0.f)};
			TArray<FVector4f> Xform;
			TArray<FVector4f> State;
			for (int32 Cluster = 0; Cluster < 3; ++Cluster)
			{
				for (int32 R = 0; R < 3; ++R)
				{
					FVector4f Fitted = Identity[R];
					if (Cluster == 1 && R == 2)
					{
						Fitted.W = 4.f;
					}
					if (Cluster == 2)
					{
						const FVector4f Quarter[3] = {Row(0.f, -1.f, 0.f, 0.f), Row(1.f, 0.f, 0.f, 0.f), Row(0.f, 0.f, 1.f, 0.f)};
						Fitted = Quarter[R];
					}
					Xform.Add(Fitted);
					State.Add(Identity[R]);
				}
				Xform.Append({Row(0.f, 0.f, 0.f, 0.f), Row(0.f, 0.f, 0.f, 0.f), Row(0.f, 0.f, 0.f, 0.f)});
				State.Add(Row(0.f, 0.f, 0.f, 0.f));
			}
			P.ClusterXform = MakeView<FVector4f>(*GraphBuilder, TEXT("Xform"), Xform);
			P.ClusterState = MakeView<FVector4f>(*GraphBuilder, TEXT("State"), State);
			P.ParticleClusterStart = MakeView<uint32>(*GraphBuilder, TEXT("PCStart"), {0u});
			P.ParticleClusterList = MakeView<uint32>(*GraphBuilder, TEXT("PCList"), {0u});
			P.NumVertices = 6;
			P.NumBoundVertices = 5;
			P.BindStart = 1;
			P.ParticleStart = 2;
			P.ClusterStart = 1;
			GraphBuilder->Execute();
		}
		void TearDown() override
		{
			GraphBuilder.Reset();
			GRDGCheckBufferBounds = false;
		}

		void Expect(const uint32 Vertex, const FVector3f& Delta, const float Weight, const char* What)
		{
			const FKavriPBDFleshVertexDeformation Result = KavriPBD::EvaluateFleshDeformation(P, Vertex);
			EXPECT_NEAR(Result.Delta.X, Delta.X, 1e-5f) << What;
			EXPECT_NEAR(Result.Delta.Y, Delta.Y, 1e-5f) << What;
			EXPECT_NEAR(Result.Delta.Z, Delta.Z, 1e-5f) << What;
			EXPECT_NEAR(Result.Weight, Weight, 1e-6f) << What;
		}

		TUniquePtr<FRDGBuilder> GraphBuilder;
		FKavriPBDFleshDeformerParameters P;
	};
}

TEST_F(FKavriPBDFleshDeformationTest, BoundToParticlesAVertexTakesTheWeightedMeanOfItsParticlesOffsets)
{
	P.BindMode = 1;
	Expect(0, FVector3f(1.f, 0.f, 0.f), 1.f, "one particle, from ParticleStart and BindStart");
	Expect(1, FVector3f(0.5f, 1.f, 0.f), 0.5f, "two at a quarter each: the mean, weight 0.5");
	// Particle 2 + 2 = 4 at 0.3 and 2 + 0 at 0.4; the first entry is empty.
	Expect(2, FVector3f(0.4f / 0.7f, 0.f, 0.9f / 0.7f), 0.7f, "an empty entry is skipped");
	// Local 9 is past the particles: only particle 2 counts.
	Expect(3, FVector3f(1.f, 0.f, 0.f), 0.5f, "an index past the buffers is skipped");
	Expect(4, FVector3f(0.f, 0.f, 0.f), 0.f, "zero weights");
	Expect(5, FVector3f(0.f, 0.f, 0.f), 0.f, "at NumBoundVertices");
	Expect(1000, FVector3f(0.f, 0.f, 0.f), 0.f, "far past it");
}

TEST_F(FKavriPBDFleshDeformationTest, BoundToClustersAVertexTakesTheFinalFitMinusTheTargetFit)
{
	P.BindMode = 0;
	Expect(0, FVector3f(0.f, 0.f, 4.f), 1.f, "cluster 1 moved up 4");
	// Rest (2, 0, 0): cluster 1 gives (0, 0, 4); cluster 2 turns it to (0, 2, 0), offset (-2, 2, 0).
	Expect(1, FVector3f(-1.f, 1.f, 2.f), 0.5f, "the mean of a move and a turn");
	// Rest (3, 1, 0): cluster 3 does not exist (skipped); cluster 1 at 0.4 gives (0, 0, 4).
	Expect(2, FVector3f(0.f, 0.f, 4.f), 0.4f, "a cluster past the buffers is skipped");
}

TEST_F(FKavriPBDFleshDeformationTest, TheOffsetIsTurnedIntoMeshSpaceByTheRows)
{
	P.BindMode = 1;
	// World to mesh: a quarter turn about z and half scale (world x becomes mesh -y).
	P.WorldToLocal0 = Row(0.f, 0.5f, 0.f, 0.f);
	P.WorldToLocal1 = Row(-0.5f, 0.f, 0.f, 0.f);
	P.WorldToLocal2 = Row(0.f, 0.f, 0.5f, 0.f);
	Expect(0, FVector3f(0.f, -0.5f, 0.f), 1.f, "x offset of 1");
	Expect(1, FVector3f(0.5f, -0.25f, 0.f), 0.5f, "(0.5, 1, 0)");

	// A bind range past the bind buffers reads nothing.
	P.BindStart = 4;
	Expect(1, FVector3f(0.f, 0.f, 0.f), 0.f, "bind 5 holds only zero weights");
	Expect(2, FVector3f(0.f, 0.f, 0.f), 0.f, "bind 6 does not exist");
	P.BindStart = 0xFFFFFFFFu;
	Expect(1, FVector3f(0.f, 0.f, 0.f), 0.f, "a start that would wrap");
}
