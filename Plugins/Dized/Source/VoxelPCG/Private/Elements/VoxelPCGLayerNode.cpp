/*
 * Gathers the steps shared by PCG nodes that read a voxel layer at given points. A node first
 * checks its component and layer and duplicates its point inputs to the output, then collects
 * surface weights, and finally writes them and the metadata values as attributes on point data.
 * The functions hold no state of their own; the map from each input to its duplicates connects
 * reading with writing.
 */
#include "Elements/VoxelPCGLayerNode.h"
#include "PCGComponent.h"
#include "PCGCommon.h"
#include "PCGPointData.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/PCGMetadata.h"
#include "Metadata/VoxelPCGUtilities.h"
#include "Serialization/Archive.h"
#include "Startup/DizedCustomVersions.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Metadata/VoxelMetadata.h"

// The comparison includes LastVersionWithoutSmartSurfaceTypes itself, and an archive that is not
// loading gives false whatever its version.
bool FVoxelPCGLayerNode::LoadsWithoutSmartSurfaceTypes(const FArchive& Ar)
{
	return Ar.IsLoading() && Ar.CustomVer(FDizedCustomVersion::GUID) <= LastVersionWithoutSmartSurfaceTypes;
}

FString FVoxelPCGLayerNode::GetAdditionalTitleInformation(const FVoxelStackLayer& Layer)
{
	FString Result = Layer.GetType() == EVoxelLayerType::Volume ? TEXT("3D") : TEXT("2D");
	if (Layer.Layer)
	{
		Result += TEXT(" (") + Layer.Layer->GetName() + TEXT(")");
	}
	return Result;
}

TArray<FPCGPinProperties> FVoxelPCGLayerNode::PointInputPins()
{
	FPCGPinProperties In(PCGPinConstants::DefaultInputLabel, EPCGDataType::Point);
	In.PinStatus = EPCGPinStatus::Required;
	return {In};
}

TArray<FPCGPinProperties> FVoxelPCGLayerNode::PointOutputPins()
{
	return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel, EPCGDataType::Point)};
}

// A missing component gives null quietly, an invalid layer gives null with an error message.
const UPCGComponent* FVoxelPCGLayerNode::GetComponentWithLayer(const FPCGContext& Context, const FVoxelStackLayer& Layer)
{
	const UPCGComponent* Component = Cast<UPCGComponent>(Context.ExecutionSource.Get());
	if (!Component)
	{
		return nullptr;
	}
	if (!Layer.IsValid())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Invalid layer"));
		return nullptr;
	}
	return Component;
}

FVoxelPCGLayerNode::FOutputMap FVoxelPCGLayerNode::DuplicatePointInputs(FPCGContext& Context)
{
	FOutputMap Outputs;
	for (const FPCGTaggedData& Input : Context.InputData.GetInputsByPin(PCGPinConstants::DefaultInputLabel))
	{
		const UPCGPointData* PointData = Cast<UPCGPointData>(Input.Data.Get());
		if (!PointData)
		{
			continue;
		}
		UPCGPointData* Duplicate = PointData->DuplicateData(true);

		// Copying the input entry first keeps its tags; only the data and the pin are then
		// replaced.
		FPCGTaggedData& Output = Context.OutputData.TaggedData.Add_GetRef(Input);
		Output.Data = Duplicate;
		// Downstream nodes read what leaves on "Out".
		Output.Pin = PCGPinConstants::DefaultOutputLabel;

		// The same data can arrive more than once, so an input maps to a collection of duplicates.
		Outputs.FindOrAdd(FVoxelObjectPtr(PointData)).Add(FVoxelObjectPtr(Duplicate));
	}
	return Outputs;
}

TArray<FVoxelMetadataRef> FVoxelPCGLayerNode::MakeMetadataRefs(const TArray<TObjectPtr<UVoxelMetadata>>& Metadatas)
{
	TArray<const UVoxelMetadata*> Pointers;
	Pointers.Reserve(Metadatas.Num());
	for (const TObjectPtr<UVoxelMetadata>& Metadata : Metadatas)
	{
		Pointers.Add(Metadata.Get());
	}
	return FVoxelMetadataRef::MakeUniqueRefs(Pointers);
}

// Adds each blend's weights to one array per surface type, scaled so that 65535 becomes 1 and
// 13107 becomes 0.2. Repeated calls add up, so all calls on the same Weights need the same number
// of blends.
void FVoxelPCGLayerNode::AddSurfaceWeights(const TConstArrayView<FVoxelSurfaceTypeBlend> Blends, const TConstArrayView<float> SkipWhereNaN, FSurfaceWeights& Weights)
{
	const int32 Num = Blends.Num();
	for (int32 Index = 0; Index < Num; Index++)
	{
		// An array of another length, such as an empty one, turns the skipping off.
		if (SkipWhereNaN.Num() == Num && FMath::IsNaN(SkipWhereNaN[Index]))
		{
			continue;
		}
		for (const FVoxelSurfaceTypeBlendLayer& Layer : Blends[Index].GetLayers())
		{
			TArray<float>* Array = Weights.Find(Layer.Type);
			if (!Array)
			{
				Array = &Weights.Add(Layer.Type, TArray<float>());
				// Points without this type have to read as zero, so the array starts at full
				// length.
				Array->SetNumZeroed(Num);
			}
			(*Array)[Index] += float(Layer.Weight) / 65535.f;
		}
	}
}

void FVoxelPCGLayerNode::AddMetadataEntries(UPCGMetadata& Metadata, TArray<FPCGPoint>& Points)
{
	TArray<TTuple<PCGMetadataEntryKey, PCGMetadataEntryKey>> Entries;
	Entries.Reserve(Points.Num());
	for (FPCGPoint& Point : Points)
	{
		const PCGMetadataEntryKey Key = Metadata.AddEntryPlaceholder();
		Entries.Emplace(Key, Point.MetadataEntry);
		Point.MetadataEntry = Key;
	}
	Metadata.AddDelayedEntries(Entries);
}

void FVoxelPCGLayerNode::WriteSurfaceAttributes(UPCGPointData& Data, const TArray<FPCGPoint>& Points, const FSurfaceWeights& Weights, const FString& Suffix)
{
	for (const auto& It : Weights)
	{
		const FName Name(It.Key.GetName() + Suffix);
		FVoxelPCGUtilities::WriteFloatAttribute(Data, Points.GetData(), Points.Num(), Name, It.Value.GetData(), It.Value.Num(), 0.f, true);
	}
	UPCGMetadata* Metadata = Data.MutableMetadata();
	if (!Metadata)
	{
		return;
	}
	// Types without any weight still get an attribute with default 0, so the set of attributes
	// does not depend on where the points lie. An existing attribute of that name is left alone.
	FVoxelSurfaceType::ForEachSurfaceType([&](const FVoxelSurfaceType Type)
	{
		const FName Name(Type.GetName() + Suffix);
		if (!Metadata->HasAttribute(Name))
		{
			Metadata->FindOrCreateAttribute<float>(Name, 0.f, true, true, false);
		}
	});
}

void FVoxelPCGLayerNode::WriteMetadataAttributes(UPCGPointData& Data, const TArray<FPCGPoint>& Points, const FMetadataValues& Values, const FString& Suffix)
{
	for (const auto& It : Values)
	{
		It.Key.WritePCGAttribute(Data, Points.GetData(), Points.Num(), FName(It.Key.GetFName().ToString() + Suffix), *It.Value);
	}
}
