/*
 * Builds surface type blends from typed, weighted layers and takes them apart again, one buffer
 * element at a time. Both graph nodes generate their layer pins from NumLayerPins, in the
 * constructor and again after loading, and Initialize then binds the stored pin refs. Compute
 * queues a task that reads the input pins, hands plain buffers to MakeBlends or BreakBlends and
 * puts the results into the query's value slots. Layer weights inside a blend are fractions of
 * 65535, while pins carry floats.
 */
#include "Surface/VoxelSurfaceTypeBlendNodes.h"

#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Surface/VoxelSurfaceTypeBlendBuilder.h"

namespace
{
	FVoxelPinType SurfaceTypeBufferType()
	{
		return FVoxelPinType::MakeStruct(FVoxelSurfaceType::StaticStruct()).GetBufferType();
	}
	FVoxelPinType BlendBufferType()
	{
		return FVoxelPinType::MakeStruct(FVoxelSurfaceTypeBlend::StaticStruct()).GetBufferType();
	}

	template <typename BufferType>
	const BufferType* FindBuffer(const FVoxelRuntimePinValue& Value)
	{
		// The result points into the buffer Value holds, so Value must outlive it. A value without
		// a buffer, or with a buffer of another struct, gives null.
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		return Buffer && Buffer->GetStruct()->IsChildOf(BufferType::StaticStruct()) ? static_cast<const BufferType*>(Buffer) : nullptr;
	}

	template <typename BufferType>
	void StoreOutput(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, BufferType&& Buffer)
	{
		// A pin without a value slot carries -1, which would index Query.Values out of range, so
		// its buffer is dropped.
		if (Pin.ValueSlotIndex == -1)
		{
			return;
		}
		FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
		Value.SetType(Pin.Type);
		Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
	}
}

FVoxelNode_MakeSurfaceTypeBlend::FVoxelNode_MakeSurfaceTypeBlend()
{
	FixupLayerPins();
}

void FVoxelNode_MakeSurfaceTypeBlend::FixupLayerPins()
{
	// The Type pin type of each layer, first occurrence by layer index.
	TArray<FVoxelPinType> Types;
	for (const FVoxelSurfaceTypeBlendLayerPins& Layer : LayerPins)
	{
		// Types are read before the pins are removed, as GetPin could not find them afterwards.
		// When the count shrinks from 3 to 2, the first two layers keep their types and the third
		// is forgotten.
		Types.Add(GetPin(Layer.TypePin.Name).Type);
		RemovePin(Layer.TypePin.Name);
		RemovePin(Layer.WeightPin.Name);
	}
	LayerPins.Reset();

	const int32 NumPins = FMath::Clamp(NumLayerPins, 0, GVoxelMaxGeneratedPins);
	for (int32 Index = 0; Index < NumPins; Index++)
	{
		FVoxelSurfaceTypeBlendLayerPins& Layer = LayerPins.AddDefaulted_GetRef();
		// An FName number is one more than the suffix it prints, so Index 0 gives Type_0 and
		// Weight_0; passing 0 would print no suffix at all.
		Layer.TypePin = CreateInputPin(FVoxelPinType::MakeWildcard().GetBufferType(), FName(TEXT("Type"), Index + 1), EVoxelPinMetadataFlags::None, EVoxelPinFlags::Promotable);
		Layer.WeightPin = CreateInputPin(FVoxelPinType::Make<float>().GetBufferType(), FName(TEXT("Weight"), Index + 1));

		FVoxelPinType Type = Types.IsValidIndex(Index) ? Types[Index] : FVoxelPinType();
		if (!Type.IsValid() || (Type != SurfaceTypeBufferType() && Type != BlendBufferType()))
		{
			Type = SurfaceTypeBufferType();
		}
		// The ref and the pin must agree, because Compute looks at the ref's type to decide which
		// buffer class to expect. Anything but the two supported types has been replaced by the
		// surface type above.
		Layer.TypePin.Type = Type;
		GetPin(Layer.TypePin.Name).Type = Type;
	}
}

void FVoxelNode_MakeSurfaceTypeBlend::Initialize(FVoxelPinRefInitializer& Initializer)
{
	for (FVoxelSurfaceTypeBlendLayerPins& Layer : LayerPins)
	{
		Initializer.InitializeInputPinRef(Layer.TypePin);
		Initializer.InitializeInputPinRef(Layer.WeightPin);
	}
}

void FVoxelNode_MakeSurfaceTypeBlend::PostSerialize()
{
	// Runs before the base class, so that it sees pins matching the loaded NumLayerPins and not
	// the count the constructor used.
	FixupLayerPins();
	FVoxelNode::PostSerialize();
}

bool FVoxelNode_MakeSurfaceTypeBlend::MakeBlends(const TConstArrayView<FLayerInput> Layers, FVoxelSurfaceTypeBlendBuffer& Out)
{
	// A count of 1 goes with any other count, while the remaining counts must be equal: 1, 8, 1
	// and 8 give 8 elements, but 8 and 4 fail. A layer without a type or weight buffer counts as
	// 1, and no layers at all give one element.
	int32 Num = 1;
	for (const FLayerInput& Layer : Layers)
	{
		const int32 TypeCount = Layer.Types ? Layer.Types->Num() : Layer.Blends ? Layer.Blends->Num() : 1;
		for (const int32 Count : {TypeCount, Layer.Weights ? Layer.Weights->Num() : 1})
		{
			if (Count == 1)
			{
				continue;
			}
			if (Num != 1 && Count != Num)
			{
				return false;
			}
			Num = Count;
		}
	}

	Out.Allocate(Num);
	FVoxelSurfaceTypeBlendBuilder Builder;
	for (int32 Index = 0; Index < Num; Index++)
	{
		Builder.Reset();
		for (const FLayerInput& Layer : Layers)
		{
			const float Weight = Layer.Weights && Layer.Weights->Num() > 0 ? (*Layer.Weights)[Index] : 0.f;
			// NaN and infinities are skipped as well: they would make the whole element garbage.
			if (!(Weight > 0.f) || !FMath::IsFinite(Weight))
			{
				continue;
			}
			if (Layer.Types && Layer.Types->Num() > 0)
			{
				Builder.Add((*Layer.Types)[Index], Weight);
			}
			else if (Layer.Blends && Layer.Blends->Num() > 0)
			{
				for (const FVoxelSurfaceTypeBlendLayer& BlendLayer : (*Layer.Blends)[Index].GetLayers())
				{
					// The stored weight becomes a fraction and is scaled by its outer layer: 13107
					// / 65535 is 0.2, which in a layer weighted 0.5 adds 0.1.
					Builder.Add(BlendLayer.Type, BlendLayer.Weight / 65535.f * Weight);
				}
			}
		}
		Builder.Build(Out.Edit(Index), false);
	}
	return true;
}

void FVoxelNode_MakeSurfaceTypeBlend::Compute(FVoxelGraphQuery& Query) const
{
	Query.Context.QueueTask([this, &Query]
	{
		// Values and constants outlive the inputs pointing into them: no reallocation.
		TArray<FVoxelRuntimePinValue> Values;
		TArray<FVoxelFloatBuffer> UniformWeights;
		Values.Reserve(2 * LayerPins.Num());
		UniformWeights.Reserve(LayerPins.Num());
		TArray<FLayerInput> Inputs;
		for (const FVoxelSurfaceTypeBlendLayerPins& Layer : LayerPins)
		{
			const FVoxelRuntimePinValue& TypeValue = Values.Add_GetRef(Layer.TypePin.GetSynchronous(Query));
			const FVoxelRuntimePinValue& WeightValue = Values.Add_GetRef(Layer.WeightPin.GetSynchronous(Query));
			FLayerInput& Input = Inputs.AddDefaulted_GetRef();
			if (Layer.TypePin.Type == SurfaceTypeBufferType())
			{
				Input.Types = FindBuffer<FVoxelSurfaceTypeBuffer>(TypeValue);
			}
			else
			{
				Input.Blends = FindBuffer<FVoxelSurfaceTypeBlendBuffer>(TypeValue);
			}
			Input.Weights = FindBuffer<FVoxelFloatBuffer>(WeightValue);
			// A weight pin may carry a single float instead of a buffer; it is wrapped as a
			// one-element buffer, which MakeBlends accepts beside longer ones.
			if (!Input.Weights && WeightValue.GetType() == FVoxelPinType::Make<float>())
			{
				FVoxelFloatBuffer& Constant = UniformWeights.AddDefaulted_GetRef();
				Constant.Allocate(1);
				Constant.Edit(0) = WeightValue.Get<float>();
				Input.Weights = &Constant;
			}
		}

		FVoxelSurfaceTypeBlendBuffer Result;
		if (!MakeBlends(Inputs, Result))
		{
			RaiseBufferSizeError();
			return;
		}
		StoreOutput(Query, SurfaceTypeBlendPin, MoveTemp(Result));
	});
}

FVoxelNode_BreakSurfaceTypeBlend::FVoxelNode_BreakSurfaceTypeBlend()
{
	FixupLayerPins();
}

void FVoxelNode_BreakSurfaceTypeBlend::FixupLayerPins()
{
	for (const FVoxelSurfaceTypeBlendLayerOutputPins& Layer : LayerPins)
	{
		RemovePin(Layer.TypePin.Name);
		RemovePin(Layer.WeightPin.Name);
	}
	LayerPins.Reset();

	const int32 NumPins = FMath::Clamp(NumLayerPins, 0, GVoxelMaxGeneratedPins);
	for (int32 Index = 0; Index < NumPins; Index++)
	{
		FVoxelSurfaceTypeBlendLayerOutputPins& Layer = LayerPins.AddDefaulted_GetRef();
		Layer.TypePin = CreateOutputPin(SurfaceTypeBufferType(), FName(TEXT("Type"), Index + 1));
		Layer.WeightPin = CreateOutputPin(FVoxelPinType::Make<float>().GetBufferType(), FName(TEXT("Weight"), Index + 1));
	}
}

void FVoxelNode_BreakSurfaceTypeBlend::Initialize(FVoxelPinRefInitializer& Initializer)
{
	for (FVoxelSurfaceTypeBlendLayerOutputPins& Layer : LayerPins)
	{
		Initializer.InitializeOutputPinRef(Layer.TypePin);
		Initializer.InitializeOutputPinRef(Layer.WeightPin);
	}
}

void FVoxelNode_BreakSurfaceTypeBlend::PostSerialize()
{
	FixupLayerPins();
	FVoxelNode::PostSerialize();
}

void FVoxelNode_BreakSurfaceTypeBlend::BreakBlends(const FVoxelSurfaceTypeBlendBuffer& Blends, TArray<FVoxelSurfaceTypeBuffer>& Types, TArray<FVoxelFloatBuffer>& Weights, const int32 NumLayers)
{
	const int32 Num = Blends.Num();
	Types.SetNum(NumLayers);
	Weights.SetNum(NumLayers);
	for (int32 Layer = 0; Layer < NumLayers; Layer++)
	{
		Types[Layer].Allocate(Num);
		Weights[Layer].Allocate(Num);
	}
	for (int32 Index = 0; Index < Num; Index++)
	{
		// The input is const, so a copy is sorted. With fewer pins than layers the rest is dropped
		// without rescaling, so the weights can add up to less than 1. With more pins, the extra
		// ones get a null type and weight 0.
		FVoxelSurfaceTypeBlend Sorted = Blends[Index];
		Sorted.SortByWeight();
		for (int32 Layer = 0; Layer < NumLayers; Layer++)
		{
			const bool bHasLayer = Layer < Sorted.Num();
			Types[Layer].Edit(Index) = bHasLayer ? Sorted.GetLayers()[Layer].Type : FVoxelSurfaceType();
			Weights[Layer].Edit(Index) = bHasLayer ? Sorted.GetLayers()[Layer].Weight / 65535.f : 0.f;
		}
	}
}

void FVoxelNode_BreakSurfaceTypeBlend::Compute(FVoxelGraphQuery& Query) const
{
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelRuntimePinValue Value = SurfaceTypeBlendPin.GetSynchronous(Query);
		const FVoxelSurfaceTypeBlendBuffer* Blends = FindBuffer<FVoxelSurfaceTypeBlendBuffer>(Value);
		FVoxelSurfaceTypeBlendBuffer Empty;
		// Without a blend buffer on the pin, one zeroed blend stands in, so the outputs still
		// receive one-element buffers. Empty is declared outside the branch because Blends points
		// at it until BreakBlends returns.
		if (!Blends)
		{
			Empty.AllocateZeroed(1);
			Blends = &Empty;
		}
		TArray<FVoxelSurfaceTypeBuffer> Types;
		TArray<FVoxelFloatBuffer> Weights;
		BreakBlends(*Blends, Types, Weights, LayerPins.Num());
		for (int32 Layer = 0; Layer < LayerPins.Num(); Layer++)
		{
			StoreOutput(Query, LayerPins[Layer].TypePin, MoveTemp(Types[Layer]));
			StoreOutput(Query, LayerPins[Layer].WeightPin, MoveTemp(Weights[Layer]));
		}
	});
}

// Points the function name UnpackMaterial at the break node. GVoxelFunctionRedirects must be set
// up before this or the pack redirect below is called.
void RegisterVoxelUnpackMaterialRedirect()
{
	GVoxelFunctionRedirects->AddRedirect({FName(TEXT("UnpackMaterial")), nullptr, FVoxelNode_BreakSurfaceTypeBlend::StaticStruct()});
}

void RegisterVoxelPackMaterialRedirect()
{
	GVoxelFunctionRedirects->AddRedirect({FName(TEXT("PackMaterial")), nullptr, FVoxelNode_MakeSurfaceTypeBlend::StaticStruct()});
}
