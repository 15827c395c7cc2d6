/*
 * Keeps one value per spline point for each spline parameter of a graph, keyed by the parameter's
 * GUID. The engine's point callbacks edit these arrays in step with the spline, so an index means
 * the same point in each. UpdateFromGraph rebuilds the set of entries when the graph's parameters
 * change, carrying existing values over, and Fixup then restores lengths and types.
 */
#include "Stamps/Splines/VoxelSplineMetadata.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelParameterOverridesView.h"
#include "Stamps/Splines/VoxelSplineStampParameters.h"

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
			if (Parameter.Type.CanBeUsedAs(SplineParameterType)
				&& !Parameters.ContainsByPredicate([&](const FSplineParameter& Other) { return Other.Guid == Guid; }))
			{
				Parameters.Add({Guid, Parameter.Name, Parameter.Type});
			}
		});
		return Parameters;
	}

	// The per-point value type of a spline parameter type: that of a default instance.
	FVoxelPinType GetValueType(const FVoxelPinType& ParameterType)
	{
		// An empty type is returned for anything that is not a struct derived from
		// FVoxelSplineParameter. The check must come first, as the instance made below is read as
		// that base type.
		const UScriptStruct* Struct = Cast<UScriptStruct>(ParameterType.GetInternalField());
		if (!Struct || !Struct->IsChildOf(FVoxelSplineParameter::StaticStruct()))
		{
			return {};
		}
		FVoxelInstancedStruct Default;
		Default.InitializeAs(const_cast<UScriptStruct*>(Struct));
		return Default.Get<FVoxelSplineParameter>().GetValueType();
	}

	// A point the engine creates starts at its type's zero, not at the parameter's default.
	FVoxelInstancedStruct MakeZeroValue(const FVoxelSplineMetadataValues& Values)
	{
		return FVoxelInstancedStruct::Make(FVoxelPinValue(Values.Parameter.Type));
	}
}

void UVoxelSplineMetadata::InsertPoint(const int32 Index, float, bool)
{
	for (auto& It : GuidToValues)
	{
		TArray<FVoxelInstancedStruct>& Values = It.Value.Values;
		// An index equal to the count appends, a smaller valid one shifts later points up, and
		// anything else leaves the array unchanged.
		if (Index == Values.Num())
		{
			Values.Add(MakeZeroValue(It.Value));
		}
		else if (Values.IsValidIndex(Index))
		{
			Values.Insert(MakeZeroValue(It.Value), Index);
		}
	}
}

void UVoxelSplineMetadata::UpdatePoint(int32, float, bool)
{
}

void UVoxelSplineMetadata::AddPoint(float)
{
	for (auto& It : GuidToValues)
	{
		It.Value.Values.Add(MakeZeroValue(It.Value));
	}
}

void UVoxelSplineMetadata::RemovePoint(const int32 Index)
{
	for (auto& It : GuidToValues)
	{
		if (It.Value.Values.IsValidIndex(Index))
		{
			It.Value.Values.RemoveAt(Index);
		}
	}
}

void UVoxelSplineMetadata::DuplicatePoint(const int32 Index)
{
	for (auto& It : GuidToValues)
	{
		TArray<FVoxelInstancedStruct>& Values = It.Value.Values;
		if (Values.IsValidIndex(Index))
		{
			// Copied out first, since inserting can move or reallocate the array the element lives
			// in. Duplicating index 0 of [A, B] gives [A, A, B].
			const FVoxelInstancedStruct Copy = Values[Index];
			Values.Insert(Copy, Index);
		}
	}
}

void UVoxelSplineMetadata::CopyPoint(const USplineMetadata* FromSplineMetadata, const int32 FromIndex, const int32 ToIndex)
{
	const UVoxelSplineMetadata* From = Cast<UVoxelSplineMetadata>(FromSplineMetadata);
	if (!From)
	{
		return;
	}
	for (auto& It : GuidToValues)
	{
		// Matched by GUID, so a parameter missing from the source, or an index outside either
		// array, leaves the target value as it was.
		const FVoxelSplineMetadataValues* FromValues = From->GuidToValues.Find(It.Key);
		if (FromValues && FromValues->Values.IsValidIndex(FromIndex) && It.Value.Values.IsValidIndex(ToIndex))
		{
			It.Value.Values[ToIndex] = FromValues->Values[FromIndex];
		}
	}
}

void UVoxelSplineMetadata::Reset(const int32 NumPoints)
{
	for (auto& It : GuidToValues)
	{
		// Empties the array and only reserves room for NumPoints; no values are created here.
		It.Value.Values.Reset(NumPoints);
	}
}

void UVoxelSplineMetadata::Fixup(const int32 NumPoints, USplineComponent*)
{
	for (auto& It : GuidToValues)
	{
		FVoxelSplineMetadataValues& Entry = It.Value;
		// The default is fixed before the loop because it is copied into the points below.
		Entry.DefaultValue.Fixup(Entry.Parameter.Type);
		// Growing adds empty structs, which the loop turns into the default: 2 values and 4 points
		// leave the last two at the default, unlike inserted points, which start at zero. A
		// negative count is treated as zero.
		Entry.Values.SetNum(FMath::Max(NumPoints, 0));
		for (FVoxelInstancedStruct& Value : Entry.Values)
		{
			if (!Value.IsA<FVoxelPinValue>())
			{
				Value = FVoxelInstancedStruct::Make(Entry.DefaultValue);
			}
			Value.Get<FVoxelPinValue>().Fixup(Entry.Parameter.Type);
		}
	}
}

void UVoxelSplineMetadata::UpdateFromGraph(UVoxelGraph& Graph)
{
	const TArray<FSplineParameter> Parameters = CollectSplineParameters(Graph);
	const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(Graph);

	TMap<FGuid, FVoxelSplineMetadataValues> Updated;
	for (const FSplineParameter& Parameter : Parameters)
	{
		FVoxelSplineMetadataValues Entry;
		if (FVoxelSplineMetadataValues* Existing = GuidToValues.Find(Parameter.Guid))
		{
			// Moving out of the old entry is fine because the whole map is replaced at the end.
			// Entries whose GUID is no longer collected are dropped with it.
			Entry = MoveTemp(*Existing);
		}
		// Name and type are refreshed each time while the GUID stays the key, so a renamed
		// parameter keeps its point values.
		Entry.Parameter.Name = Parameter.Name;
		Entry.Parameter.Type = GetValueType(Parameter.Type);

		const FVoxelParameterOverridesView::FParameter* ViewParameter = View ? View->FindParameter(Parameter.Guid) : nullptr;
		const FVoxelPinValue Value = ViewParameter ? View->GetValue(*ViewParameter) : FVoxelPinValue();
		// If the view gives no spline parameter struct, the entry keeps the default it already
		// had.
		if (Value.GetType().GetInternalType() == EVoxelPinInternalType::Struct && Value.GetStruct().IsA<FVoxelSplineParameter>())
		{
			const FVoxelPinValue NewDefault = Value.GetStruct().Get<FVoxelSplineParameter>().GetDefaultValue();
			// With an old default of 1 and a new one of 2, points [1, 5, 1] become [2, 5, 2]. The
			// old default must stay in Entry until the loop is done, as it is what the points are
			// compared with.
			if (!(NewDefault == Entry.DefaultValue))
			{
				// Points still at the old default follow it; values set by hand stay.
				for (FVoxelInstancedStruct& PointValue : Entry.Values)
				{
					const FVoxelPinValue* Old = PointValue.GetPtr<FVoxelPinValue>();
					if (Old && *Old == Entry.DefaultValue)
					{
						PointValue = FVoxelInstancedStruct::Make(NewDefault);
					}
				}
				Entry.DefaultValue = NewDefault;
			}
		}
		Updated.Add(Parameter.Guid, MoveTemp(Entry));
	}
	// Built in the collected order, so the map follows the graph's parameter order.
	GuidToValues = MoveTemp(Updated);

	if (USplineComponent* Spline = Cast<USplineComponent>(GetOuter()))
	{
		// New entries have no point values yet, so this fills them with the default. Without a
		// spline component as outer the arrays keep their current lengths.
		Fixup(Spline->GetNumberOfSplinePoints(), Spline);
	}
}
