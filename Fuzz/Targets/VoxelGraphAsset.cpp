// Graph asset packages from outside bytes: the package loader, then the graph's and its terminal
// graphs' load repairs and override fix-ups, then every lookup through the hierarchy. A loaded
// graph must come out repaired (each terminal graph under its own key, unique valid parameters)
// and is taken out of memory again, so every input starts from the same object world.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Graph/VoxelGraph.h"
#include "Graph/VoxelParameterOverridesView.h"
#include "PinTypes/VoxelSeed.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Misc/FileHelper.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectHash.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
	void Unload(UPackage* Package)
	{
		TArray<UObject*> Objects;
		GetObjectsWithPackage(Package, Objects);
		for (UObject* Object : Objects)
		{
			Object->ClearFlags(RF_Standalone);
			Object->MarkAsGarbage();
		}
		Package->MarkAsGarbage();
		CollectGarbage();
	}

	void Exercise(UVoxelGraph& Graph)
	{
		TSet<FName> Names;
		for (const auto& It : Graph.GetGuidToParameter())
		{
			Kavri::Fuzz::Require(It.Value.Type.IsValid(), "a loaded parameter has a valid type");
			Kavri::Fuzz::Require(!It.Value.Type.IsBuffer() || It.Value.Type.IsBufferArray(), "a loaded buffer parameter is uniform or an array");
			Kavri::Fuzz::Require(!Names.Contains(It.Value.Name), "loaded parameter names are unique");
			Names.Add(It.Value.Name);
		}
		for (const auto& It : Graph.GetGuidToTerminalGraph())
		{
			Kavri::Fuzz::Require(It.Value != nullptr, "a loaded graph has no null terminal graph");
			Kavri::Fuzz::Require(It.Value->GetOuter() == &Graph, "a loaded graph's terminal graphs are its own");
			// Stored under several keys, it knows the last one.
			Kavri::Fuzz::Require(It.Value->GetPrivateGuid() == Graph.FindTerminalGraphGuid(It.Value), "a terminal graph knows its key");
			Kavri::Fuzz::Require(It.Key.IsValid(), "a loaded terminal graph has a non-zero key");
			(void)It.Value->GetBaseTerminalGraphs();
			(void)It.Value->GetAllFunctionInputGuids();
		}

		(void)Graph.GetBaseGraphs();
		(void)Graph.GetTerminalGraphGuids();
		(void)Graph.FindMainTerminalGraphInHierarchy();
		// Every parameter through one view, the first ones also by name as a caller asks: each
		// such call builds a view of all parameters, so asking for all of them that way grows
		// with the square of their number.
		const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(Graph);
		int32 NumAskedByName = 0;
		Graph.ForeachParameter([&](const FGuid& Guid, const FVoxelParameter& Parameter)
		{
			if (NumAskedByName++ < 64)
			{
				FString Error;
				(void)Graph.GetParameter(Parameter.Name, &Error);
			}
			if (const FVoxelParameterOverridesView::FParameter* Found = View ? View->FindParameter(Parameter.Name) : nullptr)
			{
				(void)View->GetValue(*Found);
			}
			(void)Graph.FindParameter(Guid);
		});
		Graph.FixupParameterOverrides();
	}

	void LoadAndExercise(const TConstArrayView<uint8> Bytes)
	{
		UPackage* Package = LoadPackageFromBytes(Bytes);
		if (!Package)
		{
			return;
		}
		TArray<UObject*> Objects;
		GetObjectsWithPackage(Package, Objects);
		for (UObject* Object : Objects)
		{
			if (UVoxelGraph* Graph = Cast<UVoxelGraph>(Object))
			{
				Exercise(*Graph);
			}
		}
		Unload(Package);
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size > size_t(MAX_int32))
	{
		return;
	}
	LoadAndExercise(TConstArrayView<uint8>(Data, int32(Size)));
	// A mutated file almost never keeps a valid checksum: signed again, the input reaches the
	// export data and the graph's repairs behind it.
	if (Size >= sizeof(uint32))
	{
		LoadAndExercise(Kavri::Fuzz::WithPackageChecksum(Data, Size));
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What the graph asset tests save: a bare graph, and a graph with every kind of repair to do,
	// overrides, a seed, a function with members and a base graph in the same package.
	const std::filesystem::path Directory = std::filesystem::temp_directory_path() / ("KavriFuzzGraphSeeds_" + std::to_string(getpid()));
	std::filesystem::create_directories(Directory);
	// The last variant is a megabyte and more: a graph with many parameters.
	for (int32 Variant = 0; Variant < 3; ++Variant)
	{
		const FString Name = FString::Printf(TEXT("/Game/FuzzGraphs/Graph%d"), Variant);
		UPackage* Package = CreatePackage(*Name);
		UVoxelGraph* Graph = NewObject<UVoxelGraph>(Package, *FString::Printf(TEXT("Graph%d"), Variant), RF_Public | RF_Standalone);
		if (Variant == 1)
		{
			UVoxelGraph* Base = NewObject<UVoxelGraph>(Package, TEXT("Base"), RF_Public | RF_Standalone);
			const FGuid Height = FGuid::NewGuid();
			Base->GetGuidToParameter().Add(Height, FVoxelParameter{TEXT("Height"), FVoxelPinType::Make<float>()});
			Base->GetGuidToParameter().Add(FGuid::NewGuid(), FVoxelParameter{TEXT("Seed"), FVoxelPinType::Make<FVoxelSeed>()});
			Graph->SetBaseGraph(Base);
			Graph->GetGuidToParameter().Add(FGuid::NewGuid(), FVoxelParameter{TEXT("Speed"), FVoxelPinType::Make<float>().GetBufferType()});
			Graph->GetGuidToParameter().Add(FGuid::NewGuid(), FVoxelParameter{TEXT("Speed"), FVoxelPinType::Make<int32>().GetBufferArrayType()});
			Graph->GetGuidToParameter().Add(FGuid::NewGuid(), FVoxelParameter{FName(), FVoxelPinType()});
			Graph->SetParameter(TEXT("Height"), FVoxelPinValue::Make(2.5f));
			Graph->GetParameterOverrides().GuidToValueOverride.Add(FGuid::NewGuid(), FVoxelParameterValueOverride{false, FVoxelPinValue::Make(FVector(1, 2, 3)), TEXT("Gone")});

			UVoxelTerminalGraph* Function = NewObject<UVoxelTerminalGraph>(Graph, TEXT("Function"));
			Graph->GetGuidToTerminalGraph().Add(FGuid(), Function);
			FVoxelGraphFunctionInput Input;
			Input.Type = FVoxelPinType::Make<int32>();
			Input.DefaultPinValue = FVoxelPinValue::Make(1.5f);
			Function->GetGuidToFunctionInput().Add(FGuid::NewGuid(), Input);
			Function->GetGuidToFunctionInput().Add(FGuid::NewGuid(), Input);
			Function->GetGuidToFunctionOutput().Add(FGuid::NewGuid(), FVoxelGraphFunctionOutput());
			FVoxelGraphLocalVariable Variable;
			Variable.Name = TEXT("Local");
			Function->GetGuidToLocalVariable().Add(FGuid::NewGuid(), Variable);
		}
		if (Variant == 2)
		{
			for (int32 Index = 0; Index < 2600; Index++)
			{
				Graph->GetGuidToParameter().Add(FGuid(7, 7, 7, uint32(Index)), FVoxelParameter{FName(TEXT("Parameter"), Index), FVoxelPinType::Make<float>()});
			}
		}
		const FString Filename = FString((Directory / ("Graph" + std::to_string(Variant) + ".uasset")).string().c_str());
		TArray<uint8> Bytes;
		if (UPackage::SavePackage(Package, Graph, *Filename) && FFileHelper::LoadFileToArray(Bytes, *Filename))
		{
			Seeds.Add(MoveTemp(Bytes));
		}
		Package->Rename(*(Name + TEXT("_Saved")), nullptr);
		Unload(Package);
	}
	std::error_code Error;
	std::filesystem::remove_all(Directory, Error);
}
