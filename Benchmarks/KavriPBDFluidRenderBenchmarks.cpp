// The screen-space fluid's compute passes at 1920 x 1080 against a plain loop of the same math:
// linearising the splat depth, then three iterations of the separable depth-aware blur (the
// default), each across and then down. Both read and write the same 32-bit float images; the
// render-graph side runs its passes' C++ bodies through the graph, bounds-checked texture views
// included. The task scheduler is not started, so every pass runs on the calling thread: the
// rates are per core.

#include "ComputeShaderDispatch.h"
#include "GlobalShader.h"
#include "RenderGraphBuilder.h"
#include "RenderGraphTextureView.h"
#include "Rendering/KavriPBDFluidRenderShaders.h"
#include "RHICommandList.h"

#include "GameThreadBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
	constexpr int32 Width = 1920;
	constexpr int32 Height = 1080;
	constexpr int32 Iterations = 3;
	// Six pixels to each side plus the centre make up to 13 samples per pixel and direction.
	constexpr int32 Radius = 6;
	constexpr float Near = 10.f;
	// The depth difference, in cm, at which a sample's weight has fallen to 1/e, about 0.37.
	constexpr float Falloff = 2.304f;

	// Reversed depth of a few overlapping puddles of fluid at 200 to 400 cm; 0 (far) elsewhere.
	std::vector<float> MakeDeviceDepth()
	{
		std::vector<float> Depth(size_t(Width) * Height, 0.f);
		for (int32 Y = 0; Y < Height; ++Y)
		{
			for (int32 X = 0; X < Width; ++X)
			{
				const float U = float(X) / Width;
				const float V = float(Y) / Height;
				const float Blob = std::sin(U * 17.f) * std::cos(V * 11.f) + 0.3f * std::sin((U + V) * 53.f);
				if (Blob > 0.f)
				{
					// Stores near over view depth: a Blob of 0.5 with no ripple is 300 cm and
					// gives 10 / 300 = 0.033. The last term adds a ripple of 0 to 2 cm that varies
					// from pixel to pixel, which gives the blur something to smooth.
					Depth[size_t(Y) * Width + X] = Near / (200.f + 200.f * Blob + 0.5f * float((X * 7 + Y * 3) % 5));
				}
			}
		}
		return Depth;
	}

	FMatrix44f MakeProjection()
	{
		FMatrix44f Matrix;
		Matrix.M[0][0] = 1.f;
		Matrix.M[1][1] = 1.f;
		// Together with the 1 below, this makes clip z the near distance and clip w the view
		// depth. At 200 cm the divide gives 10 / 200 = 0.05, the same convention as
		// MakeDeviceDepth.
		Matrix.M[3][2] = Near;
		Matrix.M[2][3] = 1.f;
		return Matrix;
	}

	void BM_FluidLinearizeAndBlur(benchmark::State& State)
	{
		const std::vector<float> Device = MakeDeviceDepth();
		const FTextureRHIRef Depth = RHICreateTexture2D(Width, Height, PF_DepthStencil, TEXT("KavriPBD.FluidDepth"));
		const FTextureRHIRef LinearA = RHICreateTexture2D(Width, Height, PF_R32_FLOAT, TEXT("KavriPBD.FluidLinearA"));
		const FTextureRHIRef LinearB = RHICreateTexture2D(Width, Height, PF_R32_FLOAT, TEXT("KavriPBD.FluidLinearB"));
		// The image is copied as one block, so the texture's rows must be packed, with one float
		// per pixel. It is filled once, since the passes just read it.
		std::memcpy(Depth->GetData(), Device.data(), Device.size() * sizeof(float));
		FViewUniformShaderParameters ViewParameters;
		ViewParameters.ViewToClip = MakeProjection();
		const TUniformBufferRef<FViewUniformShaderParameters> View = TUniformBufferRef<FViewUniformShaderParameters>::CreateUniformBufferImmediate(ViewParameters, UniformBuffer_SingleFrame);
		const FGlobalShaderMap* ShaderMap = GetGlobalShaderMap(GMaxRHIFeatureLevel);
		// One thread group covers 8 x 8 pixels, so the image takes 240 x 135 groups.
		const FIntVector Groups = FComputeShaderUtils::GetGroupCount(FIntVector(Width, Height, 1), FIntVector(8, 8, 1));

		for (auto _ : State)
		{
			FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
			FRDGTextureRef DepthTexture = GraphBuilder.RegisterExternalTexture(Depth);
			FRDGTextureRef A = GraphBuilder.RegisterExternalTexture(LinearA);
			FRDGTextureRef B = GraphBuilder.RegisterExternalTexture(LinearB);
			// Every pass needs its own parameter block: the passes run at Execute, and a shared
			// block would by then hold the last pass's values. The textures are left for the
			// caller to set.
			const auto MakeParameters = [&](const FIntPoint& Dir)
			{
				FKavriPBDFluidComputeParameters* Parameters = GraphBuilder.AllocParameters<FKavriPBDFluidComputeParameters>();
				Parameters->View = View;
				Parameters->DepthFalloff = Falloff;
				Parameters->BlurRadius = Radius;
				Parameters->ViewRectSize = FIntPoint(Width, Height);
				Parameters->BlurDir = Dir;
				return Parameters;
			};
			FKavriPBDFluidComputeParameters* Linearize = MakeParameters(FIntPoint(1, 0));
			Linearize->FluidDepthTexture = DepthTexture;
			// Linearising rewrites A at the start of each timed iteration, so blur does not build
			// up from one to the next.
			Linearize->LinearDepthOut = GraphBuilder.CreateUAV(A);
			FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.FluidLinearize"), TShaderMapRef<FKavriPBDFluidLinearizeCS>(ShaderMap), Linearize, Groups);
			for (int32 Iteration = 0; Iteration < Iterations; ++Iteration)
			{
				FKavriPBDFluidComputeParameters* Across = MakeParameters(FIntPoint(1, 0));
				// Across goes from A to B and down goes from B back to A, so each round starts
				// from the previous result and the final image is in A.
				Across->LinearDepthIn = A;
				Across->LinearDepthOut = GraphBuilder.CreateUAV(B);
				FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.FluidBlurX"), TShaderMapRef<FKavriPBDFluidBlurCS>(ShaderMap), Across, Groups);
				FKavriPBDFluidComputeParameters* Down = MakeParameters(FIntPoint(0, 1));
				Down->LinearDepthIn = B;
				Down->LinearDepthOut = GraphBuilder.CreateUAV(A);
				FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.FluidBlurY"), TShaderMapRef<FKavriPBDFluidBlurCS>(ShaderMap), Down, Groups);
			}
			GraphBuilder.Execute();
			benchmark::DoNotOptimize(LinearA->GetData()[size_t(Width) * Height * 2]);
		}
		State.SetItemsProcessed(State.iterations() * Width * Height);
	}
	BENCHMARK(BM_FluidLinearizeAndBlur)->Unit(benchmark::kMillisecond)->MinTime(2.0);

	// The same work as one plain program over arrays, at full optimisation.
	void BlurReference(const float* In, float* Out, const int32 DirX, const int32 DirY, const float* Spatial)
	{
		const float InvFalloff = 1.f / Falloff;
		for (int32 Y = 0; Y < Height; ++Y)
		{
			for (int32 X = 0; X < Width; ++X)
			{
				const float Centre = In[size_t(Y) * Width + X];
				// Written as a negation so that NaN is treated as empty too. Empty pixels stay 0,
				// so the fluid's outline does not grow.
				if (!(Centre > 0.f))
				{
					Out[size_t(Y) * Width + X] = 0.f;
					continue;
				}
				float Sum = 0.f;
				float WeightSum = 0.f;
				for (int32 Offset = -Radius; Offset <= Radius; ++Offset)
				{
					const int32 SX = X + Offset * DirX;
					const int32 SY = Y + Offset * DirY;
					// Samples outside the image are dropped, not clamped to the edge; the division
					// by WeightSum makes up for the missing ones.
					if (SX < 0 || SY < 0 || SX >= Width || SY >= Height)
					{
						continue;
					}
					const float Sample = In[size_t(SY) * Width + SX];
					if (!(Sample > 0.f))
					{
						continue;
					}
					const float Delta = (Sample - Centre) * InvFalloff;
					// A neighbour at the same depth keeps its full spatial weight, one 2.304 cm
					// away keeps 0.37 of it, and one 23 cm away practically none, so separate
					// surfaces do not blend.
					const float Weight = Spatial[Offset < 0 ? -Offset : Offset] * std::exp(-Delta * Delta);
					Sum += Weight * Sample;
					WeightSum += Weight;
				}
				// The sum cannot be zero, because the centre pixel passes both tests and
				// contributes Spatial[0], which is 1.
				Out[size_t(Y) * Width + X] = Sum / WeightSum;
			}
		}
	}

	void BM_FluidLinearizeAndBlurPlainLoopReference(benchmark::State& State)
	{
		const std::vector<float> Device = MakeDeviceDepth();
		std::vector<float> A(Device.size());
		std::vector<float> B(Device.size());
		float Spatial[Radius + 1];
		for (int32 Offset = 0; Offset <= Radius; ++Offset)
		{
			// A Gaussian with a deviation of half the radius, 3 pixels: offset 3 weighs 0.61 and
			// offset 6 weighs 0.14. It is symmetric, so one side is stored and looked up by the
			// absolute offset.
			Spatial[Offset] = std::exp(-float(Offset * Offset) / (2.f * (0.5f * Radius) * (0.5f * Radius)));
		}
		for (auto _ : State)
		{
			for (size_t Index = 0; Index < Device.size(); ++Index)
			{
				// Reversed infinite perspective: view z = near / device z.
				const float D = Device[Index];
				// A depth of 0.05 becomes 200 cm. Zero marks an empty pixel and is passed on
				// without dividing, which BlurReference relies on.
				A[Index] = D > 0.f ? Near / D : 0.f;
			}
			for (int32 Iteration = 0; Iteration < Iterations; ++Iteration)
			{
				BlurReference(A.data(), B.data(), 1, 0, Spatial);
				BlurReference(B.data(), A.data(), 0, 1, Spatial);
			}
			benchmark::DoNotOptimize(A[size_t(Width) * Height / 2]);
		}
		State.SetItemsProcessed(State.iterations() * Width * Height);
	}
	BENCHMARK(BM_FluidLinearizeAndBlurPlainLoopReference)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

int main(int argc, char** argv)
{
	return RunGameThreadBenchmarks(argc, argv);
}
