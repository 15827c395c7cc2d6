#include "KavriPBDFluidRenderTestFixture.h"
#include "ComputeShaderDispatch.h"
#include "GlobalShader.h"
#include "RenderGraphTextureView.h"
#include "Rendering/KavriPBDFluidRenderShaders.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
	constexpr int32 SizeX = 20;
	constexpr int32 SizeY = 12;

	// One graph: Texture filled by Fill, one pass of the shader over ViewRectSize, the output read back.
	template<typename ShaderType>
	TArray<float> RunPass(const std::function<float(int32, int32)>& Fill, const FIntPoint& BlurDir, const FIntPoint& ViewRectSize = FIntPoint(SizeX, SizeY),
		const float DepthFalloff = 0.5f, const float OutputFill = -1.f)
	{
		FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
		const bool bLinearize = std::is_same_v<ShaderType, FKavriPBDFluidLinearizeCS>;
		FRDGTextureRef In = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(SizeX, SizeY), bLinearize ? PF_DepthStencil : PF_R32_FLOAT), TEXT("In"));
		FRDGTextureRef Out = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(SizeX, SizeY), PF_R32_FLOAT), TEXT("Out"));
		const TRDGTextureView<float> InView(In);
		const TRDGTextureView<float> OutView(Out);
		for (int32 Y = 0; Y < SizeY; ++Y)
		{
			for (int32 X = 0; X < SizeX; ++X)
			{
				InView.Store(X, Y, Fill(X, Y));
				OutView.Store(X, Y, OutputFill);
			}
		}
		FKavriPBDFluidComputeParameters* Parameters = GraphBuilder.AllocParameters<FKavriPBDFluidComputeParameters>();
		FViewUniformShaderParameters ViewParameters;
		ViewParameters.ViewToClip = FKavriPBDFluidRenderTestMath::MakeReversedPerspective();
		Parameters->View = TUniformBufferRef<FViewUniformShaderParameters>::CreateUniformBufferImmediate(ViewParameters, UniformBuffer_SingleFrame);
		Parameters->DepthFalloff = DepthFalloff;
		Parameters->BlurRadius = 6;
		Parameters->ViewRectSize = ViewRectSize;
		Parameters->BlurDir = BlurDir;
		(bLinearize ? Parameters->FluidDepthTexture : Parameters->LinearDepthIn) = In;
		Parameters->LinearDepthOut = GraphBuilder.CreateUAV(Out);
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Pass"), TShaderMapRef<ShaderType>(GetGlobalShaderMap(GMaxRHIFeatureLevel)), Parameters,
			FComputeShaderUtils::GetGroupCount(FIntVector(ViewRectSize.X, ViewRectSize.Y, 1), FIntVector(8, 8, 1)));
		GraphBuilder.Execute();
		TArray<float> Result;
		for (int32 Y = 0; Y < SizeY; ++Y)
		{
			for (int32 X = 0; X < SizeX; ++X)
			{
				Result.Add(OutView.Load(X, Y));
			}
		}
		return Result;
	}

	float At(const TArray<float>& Values, const int32 X, const int32 Y)
	{
		return Values[Y * SizeX + X];
	}
}

TEST_F(FKavriPBDFluidRenderTest, DeviceDepthLinearisesThroughTheProjection)
{
	const FMatrix44f Perspective = MakeReversedPerspective();
	for (const float Z : {10.f, 100.f, 1234.5f, 1.0e5f})
	{
		EXPECT_NEAR(KavriPBD::LinearizeDeviceDepth(Perspective, NearPlane / Z), Z, Z * 1e-5f) << Z;
	}
	// Far depth (nothing splat), negative and not-a-number depths are no fluid.
	EXPECT_EQ(KavriPBD::LinearizeDeviceDepth(Perspective, 0.f), 0.f);
	EXPECT_EQ(KavriPBD::LinearizeDeviceDepth(Perspective, -0.5f), 0.f);
	EXPECT_EQ(KavriPBD::LinearizeDeviceDepth(Perspective, NAN), 0.f);
	// A reversed orthographic projection: device z = 1 - z / 1000.
	FMatrix44f Ortho;
	Ortho.M[2][2] = -0.001f;
	Ortho.M[3][2] = 1.f;
	Ortho.M[3][3] = 1.f;
	EXPECT_NEAR(KavriPBD::LinearizeDeviceDepth(Ortho, 0.5f), 500.f, 1e-3f);
	// A matrix that maps nothing to depth (a view without projection) gives no fluid rather than a division by zero.
	EXPECT_EQ(KavriPBD::LinearizeDeviceDepth(FMatrix44f(), 0.5f), 0.f);

	// The pass covers the view rectangle only and writes every pixel of it.
	const TArray<float> Linear = RunPass<FKavriPBDFluidLinearizeCS>([](const int32 X, const int32 Y) { return X == 3 ? 0.f : NearPlane / float(100 + X + 10 * Y); },
		FIntPoint(1, 0), FIntPoint(17, 9));
	for (int32 Y = 0; Y < SizeY; ++Y)
	{
		for (int32 X = 0; X < SizeX; ++X)
		{
			const float Expected = (X >= 17 || Y >= 9) ? -1.f : X == 3 ? 0.f : float(100 + X + 10 * Y);
			EXPECT_NEAR(At(Linear, X, Y), Expected, 1e-2f) << X << ", " << Y;
		}
	}
}

TEST_F(FKavriPBDFluidRenderTest, TheBlurSmoothsAlongItsDirectionAndKeepsEdgesAndEmptyPixels)
{
	// A plane of constant depth stays as it is, empty pixels stay empty and do not pull their neighbours.
	const auto Flat = [](const int32 X, const int32 Y) { return (X == 5 && Y == 5) ? 0.f : 200.f; };
	for (const FIntPoint Dir : {FIntPoint(1, 0), FIntPoint(0, 1)})
	{
		const TArray<float> Blurred = RunPass<FKavriPBDFluidBlurCS>(Flat, Dir);
		for (int32 Y = 0; Y < SizeY; ++Y)
		{
			for (int32 X = 0; X < SizeX; ++X)
			{
				EXPECT_NEAR(At(Blurred, X, Y), Flat(X, Y), 1e-3f) << X << ", " << Y;
			}
		}
	}

	// Depth varying along y only: the pass across leaves it alone, the pass down smooths it.
	const auto Ramp = [](const int32 X, const int32 Y) { return 100.f + ((Y % 2) ? 0.2f : -0.2f); };
	const TArray<float> Across = RunPass<FKavriPBDFluidBlurCS>(Ramp, FIntPoint(1, 0));
	const TArray<float> Down = RunPass<FKavriPBDFluidBlurCS>(Ramp, FIntPoint(0, 1));
	EXPECT_NEAR(At(Across, 7, 6), Ramp(7, 6), 1e-4f);
	EXPECT_LT(FMath::Abs(At(Down, 7, 6) - 100.f), 0.1f);

	// Two surfaces far apart in depth (a step much larger than the falloff) do not mix.
	const auto Step = [](const int32 X, const int32 Y) { return X < 10 ? 100.f : 300.f; };
	const TArray<float> Edge = RunPass<FKavriPBDFluidBlurCS>(Step, FIntPoint(1, 0), FIntPoint(SizeX, SizeY), 2.f);
	EXPECT_NEAR(At(Edge, 9, 4), 100.f, 1e-3f);
	EXPECT_NEAR(At(Edge, 10, 4), 300.f, 1e-3f);
	// With a falloff larger than the step they do.
	const TArray<float> Soft = RunPass<FKavriPBDFluidBlurCS>(Step, FIntPoint(1, 0), FIntPoint(SizeX, SizeY), 1.0e4f);
	EXPECT_GT(At(Soft, 9, 4), 150.f);
	EXPECT_LT(At(Soft, 10, 4), 250.f);
}

TEST_F(FKavriPBDFluidRenderTest, TheBlurGivesTheSameDepthsInAnyOrderOfGroupsAndThreads)
{
	const auto Noise = [](const int32 X, const int32 Y) { return ((X * 7 + Y * 13) % 5 == 0) ? 0.f : 100.f + float((X * 31 + Y * 17) % 11) * 0.1f; };
	const TArray<float> InOrder = RunPass<FKavriPBDFluidBlurCS>(Noise, FIntPoint(0, 1));
	GRDGShuffleComputeSeed = 7;
	const TArray<float> Shuffled = RunPass<FKavriPBDFluidBlurCS>(Noise, FIntPoint(0, 1));
	EXPECT_EQ(InOrder, Shuffled);
}

// Every blurred depth is the depth-aware Gaussian of its line's samples to the bit, centre included:
// noise with holes, an infinite pixel and a NaN, both directions.
TEST_F(FKavriPBDFluidRenderTest, TheBlurIsTheWeightedMeanOfItsSamplesToTheBit)
{
	const auto Noise = [](const int32 X, const int32 Y)
	{
		if (X == 5 && Y == 4)
		{
			return std::numeric_limits<float>::infinity();
		}
		if (X == 12 && Y == 7)
		{
			return std::numeric_limits<float>::quiet_NaN();
		}
		return ((X * 7 + Y * 13) % 5 == 0) ? 0.f : 100.f + float((X * 31 + Y * 17) % 11) * 0.37f;
	};
	constexpr float Falloff = 0.5f;
	constexpr int32 Radius = 6;
	float Spatial[Radius + 1];
	for (int32 Offset = 0; Offset <= Radius; ++Offset)
	{
		Spatial[Offset] = std::exp(-float(Offset * Offset) * (1.f / (2.f * FMath::Square(0.5f * float(Radius)))));
	}
	for (const FIntPoint Dir : {FIntPoint(1, 0), FIntPoint(0, 1)})
	{
		const TArray<float> Blurred = RunPass<FKavriPBDFluidBlurCS>(Noise, Dir, FIntPoint(SizeX, SizeY), Falloff);
		for (int32 Y = 0; Y < SizeY; ++Y)
		{
			for (int32 X = 0; X < SizeX; ++X)
			{
				const float Centre = Noise(X, Y);
				float Expected = 0.f;
				if (Centre > 0.f)
				{
					float Sum = 0.f;
					float WeightSum = 0.f;
					for (int32 Offset = -Radius; Offset <= Radius; ++Offset)
					{
						const int32 SX = X + Offset * Dir.X;
						const int32 SY = Y + Offset * Dir.Y;
						const float Sample = SX >= 0 && SY >= 0 && SX < SizeX && SY < SizeY ? Noise(SX, SY) : 0.f;
						if (Sample > 0.f)
						{
							const float Delta = (Sample - Centre) * (1.f / Falloff);
							const float Weight = Spatial[FMath::Abs(Offset)] * std::exp(-Delta * Delta);
							Sum += Weight * Sample;
							WeightSum += Weight;
						}
					}
					Expected = Sum / WeightSum;
				}
				const float Got = At(Blurred, X, Y);
				EXPECT_TRUE(FMemory::Memcmp(&Got, &Expected, sizeof(float)) == 0 || (std::isnan(Got) && std::isnan(Expected)))
					<< X << ", " << Y << ": " << Got << " against " << Expected;
			}
		}
	}
}

// Depths worked by hand from the blur's weights: exp(-k * k / 18) for a sample k pixels away (sigma
// 3, half the radius of 6) times exp(-(d / DepthFalloff)^2) for a sample d deeper or shallower than
// the centre. A few depths lie on empty lines, blurred along them in both directions.
TEST_F(FKavriPBDFluidRenderTest, TheBlurOfAFewSamplesGivesTheHandWorkedDepths)
{
	// The depth at position Along of line Line.
	const auto Pattern = [](const int32 Along, const int32 Line)
	{
		switch (Line)
		{
		case 1: // neighbours half a unit apart
			return Along == 8 ? 100.f : Along == 9 ? 100.5f : 0.f;
		case 3: // six pixels apart, the farthest the blur reaches
			return Along == 2 ? 100.f : Along == 8 ? 100.25f : 0.f;
		case 5: // seven pixels apart, out of reach
			return Along == 1 ? 100.f : Along == 8 ? 101.f : 0.f;
		case 7: // line 1's pair against the texture's edge: nothing beyond it counts
			return Along == 0 ? 100.f : Along == 1 ? 100.5f : 0.f;
		case 9: // three in a row
			return Along >= 8 && Along <= 10 ? 100.f + 0.5f * float(Along - 8) : 0.f;
		default:
			return 0.f;
		}
	};
	// With falloff 0.5: w1 = exp(-1/18 - 1) = 0.3479990, w2 = exp(-4/18 - 4) = 0.0146660 and
	// w6 = exp(-36/18 - 1/4) = 0.1053992; with falloff 2: v1 = exp(-1/18 - 1/16) = 0.8886467.
	const struct
	{
		float Falloff;
		int32 Along;
		int32 Line;
		float Depth;
	} Cases[] = {
		{0.5f, 8, 1, 100.129080f}, // 100 + 0.5 w1 / (1 + w1)
		{0.5f, 9, 1, 100.370920f}, // 100.5 - 0.5 w1 / (1 + w1)
		{0.5f, 7, 1, 0.f},
		{0.5f, 10, 1, 0.f},
		{0.5f, 2, 3, 100.023837f}, // 100 + 0.25 w6 / (1 + w6)
		{0.5f, 8, 3, 100.226163f}, // 100.25 - 0.25 w6 / (1 + w6)
		{0.5f, 1, 5, 100.f},
		{0.5f, 8, 5, 101.f},
		{0.5f, 0, 7, 100.129080f},
		{0.5f, 1, 7, 100.370920f},
		{0.5f, 8, 9, 100.138453f}, // (100 + 100.5 w1 + 101 w2) / (1 + w1 + w2)
		{0.5f, 9, 9, 100.5f}, // (100.5 + (100 + 101) w1) / (1 + 2 w1)
		{0.5f, 10, 9, 100.861547f}, // (101 + 100.5 w1 + 100 w2) / (1 + w1 + w2)
		{2.f, 8, 1, 100.235260f}, // 100 + 0.5 v1 / (1 + v1)
		{2.f, 9, 1, 100.264740f}, // 100.5 - 0.5 v1 / (1 + v1)
	};
	for (const float Falloff : {0.5f, 2.f})
	{
		for (const FIntPoint Dir : {FIntPoint(1, 0), FIntPoint(0, 1)})
		{
			const bool bAlongX = Dir.X == 1;
			const TArray<float> Blurred = RunPass<FKavriPBDFluidBlurCS>([&](const int32 X, const int32 Y) { return bAlongX ? Pattern(X, Y) : Pattern(Y, X); },
				Dir, FIntPoint(SizeX, SizeY), Falloff);
			for (const auto& Case : Cases)
			{
				if (Case.Falloff == Falloff)
				{
					const int32 X = bAlongX ? Case.Along : Case.Line;
					const int32 Y = bAlongX ? Case.Line : Case.Along;
					EXPECT_NEAR(At(Blurred, X, Y), Case.Depth, 1e-4f) << "falloff " << Falloff << " at " << X << ", " << Y;
				}
			}
		}
	}
}
