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
