/*
 * Matches a spline's per-point metadata to the spline parameters of a stamp graph.
 * FixupSplineMetadata collects those parameters, builds a new map that reuses existing entries by
 * GUID, carries changed defaults over to the points and finally lets the metadata fix its array
 * sizes. FindSplineComponent gives access to the spline from a stamp runtime.
 */
#include "Stamps/VoxelSplineStampEvaluation.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelParameterOverridesView.h"
#include "Stamps/VoxelSplineMetadata.h"
#include "Stamps/VoxelSplineStampParameters.h"

namespace VoxelSplineStamp
{
	UVoxelSplineComponent* FindSplineComponent(const FVoxelStampRuntime& Runtime)
	{
		const IVoxelStampComponentInterface* Interface = Cast<IVoxelStampComponentInterface>(Runtime.GetComponent().Resolve());
		// Null when the component is gone, does not implement the interface or has no voxel
		// spline.
		return Interface ? Cast<UVoxelSplineComponent>(Interface->FindComponent(UVoxelSplineComponent::StaticClass())) : nullptr;
	}

	namespace
	{
		struct FSplineParameter
		{
			FGuid Guid;
			FName Name;
			FVoxelPinType Type;
		};

		// The spline parameters of Graph's hierarchy, base-most first, each GUID once.
		TArray<FSplineParameter> CollectSplineParameters(const UVoxelGraph& Graph)
		{
			const FVoxelPinType SplineParameterType = FVoxelPinType::MakeStruct(FVoxelSplineParameter::StaticStruct());
			TArray<FSplineParameter> Parameters;
			Graph.ForeachParameter([&](const FGuid& Guid, const FVoxelParameter& Parameter)
			{
				// Comparing GUIDs keeps the first occurrence, so a parameter visited again does
				// not replace it.
				if (Parameter.Type.CanBeUsedAs(SplineParameterType)
					&& !Parameters.ContainsByPredicate([&](const FSplineParameter& Other) { return Other.Guid == Guid; }))
				{
					Parameters.Add({Guid, Parameter.Name, Parameter.Type});
				}
			});
			return Parameters;
		}

		FVoxelInstancedStruct MakeValue(const FVoxelPinValue& Value)
		{
			return FVoxelInstancedStruct::Make(Value);
		}
	}

	void FixupSplineMetadata(UVoxelGraph* Graph, const IVoxelStampComponentInterface& Interface)
	{
		UVoxelSplineComponent* Spline = Graph ? Cast<UVoxelSplineComponent>(Interface.FindComponent(UVoxelSplineComponent::StaticClass())) : nullptr;
		UVoxelSplineMetadata* Metadata = Spline ? Spline->Metadata.Get() : nullptr;
		if (!Metadata)
		{
			return;
		}
		const TArray<FSplineParameter> Parameters = CollectSplineParameters(*Graph);
		const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(*Graph);

		TMap<FGuid, FVoxelSplineMetadataValues> GuidToValues;
		for (const FSplineParameter& Parameter : Parameters)
		{
			FVoxelSplineMetadataValues Entry;
			if (FVoxelSplineMetadataValues* Existing = Metadata->GuidToValues.Find(Parameter.Guid))
			{
				// The lookup is by GUID, so a renamed parameter keeps its point values. Moving is
				// possible because the whole old map is replaced below.
				Entry = MoveTemp(*Existing);
			}
			const UScriptStruct* Struct = Cast<UScriptStruct>(Parameter.Type.GetInternalField());
			FVoxelInstancedStruct Default;
			// A default instance is created just to ask the parameter struct for its value type.
			Default.InitializeAs(const_cast<UScriptStruct*>(Struct));
			Entry.Parameter.Name = Parameter.Name;
			Entry.Parameter.Type = Default.Get<FVoxelSplineParameter>().GetValueType();

			const FVoxelParameterOverridesView::FParameter* ViewParameter = View ? View->FindParameter(Parameter.Guid) : nullptr;
			const FVoxelPinValue Value = ViewParameter ? View->GetValue(*ViewParameter) : FVoxelPinValue();
			// The type is tested before GetStruct is used. Without a view or a matching parameter
			// Value is empty, and the entry keeps its old default.
			if (Value.GetType().GetInternalType() == EVoxelPinInternalType::Struct && Value.GetStruct().IsA<FVoxelSplineParameter>())
			{
				const FVoxelPinValue NewDefault = Value.GetStruct().Get<FVoxelSplineParameter>().GetDefaultValue();
				if (!(NewDefault == Entry.DefaultValue))
				{
					// Points still at the old default follow it; values set by hand stay.
					for (FVoxelInstancedStruct& PointValue : Entry.Values)
					{
						const FVoxelPinValue* Old = PointValue.GetPtr<FVoxelPinValue>();
						// Compared before DefaultValue is overwritten. If the default goes from 1
						// to 5, points 1, 3, 1 become 5, 3, 5; a point set to 1 by hand follows
						// too.
						if (Old && *Old == Entry.DefaultValue)
						{
							PointValue = MakeValue(NewDefault);
						}
					}
					Entry.DefaultValue = NewDefault;
				}
			}
			GuidToValues.Add(Parameter.Guid, MoveTemp(Entry));
		}
		// In the graph's parameter order; parameters the graph no longer has are dropped.
		Metadata->GuidToValues = MoveTemp(GuidToValues);
		// Runs last, on the new map: a parameter just added has no values yet and gets its default
		// for each spline point.
		Metadata->Fixup(Spline->GetNumberOfSplinePoints(), Spline);
	}
}
