#pragma once

// What the height and the volume graph tools share: the brush radius their sculpt graph computes,
// for the preview, and the property that holds their parameter overrides.
//
//     const TOptional<float> Radius = VoxelGraphTool::EvaluateRadius<FVoxelOutputNode_OutputSculptDistance>(*this, GetGraphTransform());

#include "CoreMinimal.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Objects/VoxelObjectPtr.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "UObject/UnrealType.h"

namespace VoxelGraphTool
{
	// ToolType's "ParameterOverrides" property, looked up once per class.
	template <typename ToolType>
	FProperty* GetParameterOverridesProperty()
	{
		static FProperty* const Property = FindFProperty<FProperty>(ToolType::StaticClass(), TEXT("ParameterOverrides"));
		return Property;
	}

	// The "Radius" of the tool's graph, evaluated at Transform with the tool's parameter overrides.
	// Unset without a graph, or when the graph does not compile to an OutputNodeType. Game thread.
	template <typename OutputNodeType, typename ToolType>
	TOptional<float> EvaluateRadius(ToolType& Tool, const FTransform& Transform)
	{
		if (!Tool.Graph)
		{
			return {};
		}
		const TSharedPtr<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::CreateForOwner(
			FVoxelObjectPtr(&Tool),
			Tool,
			Transform,
			FVoxelDependencyCollector::Null);
		if (!Environment)
		{
			return {};
		}
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(OutputNodeType::StaticStruct(), Environment.ToSharedRef());
		if (!Evaluator.IsValid())
		{
			return {};
		}
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		return Evaluator.template GetNode<OutputNodeType>().RadiusPin.GetSynchronous(Query).template Get<float>();
	}
}
