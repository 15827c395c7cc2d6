#pragma once

#include "RHIStaticStates.h"

// A blend state with blending on the first target (the others write everything, unblended):
//
// 	GraphicsPSOInit.BlendState = TStaticBlendState<CW_RED, BO_Add, BF_One, BF_One>::GetRHI();  // additive red
//
// One shared record per set of arguments, as the other static states.
template<EColorWriteMask RT0ColorWriteMask = CW_RGBA, EBlendOperation RT0ColorBlendOp = BO_Add, EBlendFactor RT0ColorSrcBlend = BF_One,
	EBlendFactor RT0ColorDestBlend = BF_Zero, EBlendOperation RT0AlphaBlendOp = BO_Add, EBlendFactor RT0AlphaSrcBlend = BF_One,
	EBlendFactor RT0AlphaDestBlend = BF_Zero>
class TStaticBlendState
{
public:
	static FRHIBlendState* GetRHI()
	{
		static FRHIBlendState State = []
		{
			FRHIBlendState Result;
			FRHIBlendState::FRenderTarget& Target = Result.RenderTargets[0];
			Target.ColorBlendOp = RT0ColorBlendOp;
			Target.ColorSrcBlend = RT0ColorSrcBlend;
			Target.ColorDestBlend = RT0ColorDestBlend;
			Target.AlphaBlendOp = RT0AlphaBlendOp;
			Target.AlphaSrcBlend = RT0AlphaSrcBlend;
			Target.AlphaDestBlend = RT0AlphaDestBlend;
			Target.ColorWriteMask = RT0ColorWriteMask;
			Result.bUseIndependentRenderTargetBlendStates = true;
			return Result;
		}();
		return &State;
	}
};
