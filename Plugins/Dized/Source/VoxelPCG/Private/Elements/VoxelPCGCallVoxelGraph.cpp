#include "Elements/VoxelPCGCallVoxelGraph.h"
#include "Evaluation/VoxelPCGGraphOnPoints.h"
#include "Conversion/VoxelPCGConversion.h"
#include "Graph/VoxelPCGGraph.h"
#include "Nodes/VoxelPCGPointNodes.h"
#include "PCGComponent.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Graph/VoxelParameterOverridesView.h"
#include "Layers/VoxelLayers.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Components/SceneComponent.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "PinTypes/VoxelSoftObjectPath.h"

namespace
{
	const FName PointsLabel = "Points";
	const FName BoundingShapeLabel = "Bounding Shape";

	// Characters a pin name cannot hold.
	FName CleanParameterName(const FName Name)
	{
		static const TCHAR Invalid[] = TEXT("\"' ,/.:|&!~\n\r\t@#(){}[]=;^%$`");
		FString Text;
		for (const TCHAR Char : Name.ToString())
		{
			bool bValid = true;
			for (const TCHAR* It = Invalid; *It; ++It)
			{
				bValid &= *It != Char;
			}
			if (bValid)
			{
				Text.AppendChar(Char);
			}
		}
		return FName(*Text);
	}

	// Such attributes stay paths: nothing to load or convert.
	bool IsPlainSoftObjectPath(const FVoxelPinType& Type)
	{
		return !Type.IsBuffer() && Type == FVoxelPinType::Make<FVoxelSoftObjectPath>();
	}

	bool SameLayout(const FPropertyBagPropertyDesc& A, const FPropertyBagPropertyDesc& B)
	{
		return A.ValueType == B.ValueType && A.ValueTypeObject == B.ValueTypeObject && A.ContainerTypes == B.ContainerTypes;
	}

	// The bounding shape's box and the actor data's, where they overlap; all zero otherwise.
	FVoxelBox ComputeBounds(const FPCGContext& Context, const UPCGComponent& Component)
	{
		const FVoxelBox Zero(FVector::ZeroVector, FVector::ZeroVector);
		if (Context.InputData.GetInputsByPin(BoundingShapeLabel).Num() == 0)
		{
			return Zero;
		}
		const UPCGSpatialData* ActorData = Component.GetActorPCGData();
		const UPCGSpatialData* Shape = Context.InputData.GetSpatialUnionOfInputsByPin(BoundingShapeLabel);
		if (!Shape)
		{
			Shape = ActorData;
		}
		if (!Shape || !ActorData)
		{
			return Zero;
		}
		const FBox A = Shape->GetBounds();
		const FBox B = ActorData->GetBounds();
		if (!A.IsValid || !B.IsValid || !A.Intersect(B))
		{
			return Zero;
		}
		return FVoxelBox(FVector::Max(A.Min, B.Min), FVector::Min(A.Max, B.Max));
	}
}

UVoxelGraph* UPCGCallVoxelGraphSettings::GetGraph() const
{
	return Graph;
}

void UPCGCallVoxelGraphSettings::PostInitProperties()
{
	Super::PostInitProperties();
	OnParameterOverridesChanged();
}

void UPCGCallVoxelGraphSettings::PostLoad()
{
	Super::PostLoad();
	OnParameterOverridesChanged();
}

void UPCGCallVoxelGraphSettings::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

TArray<FPCGSettingsOverridableParam> UPCGCallVoxelGraphSettings::GatherOverridableParams() const
{
	TArray<FPCGSettingsOverridableParam> Params;
	for (const FInstancedPropertyBag::FProperty& Property : ParameterPinOverrides.GetProperties())
	{
		FPCGSettingsOverridableParam& Param = Params.AddDefaulted_GetRef();
		Param.Label = Property.Desc.Name;
		Param.PropertiesNames = {Property.Desc.Name};
	}
	return Params;
}

void UPCGCallVoxelGraphSettings::FixingOverridableParamPropertyClass(FPCGSettingsOverridableParam& Param) const
{
	const FInstancedPropertyBag::FProperty* Property = Param.PropertiesNames.Num() > 0 ? ParameterPinOverrides.FindPropertyByName(Param.PropertiesNames[0]) : nullptr;
	if (ParameterPinOverrides.IsValid() && ParameterPinOverrides.GetValue() && Property)
	{
		Param.PropertyClass = nullptr;
		Param.Property = Property->CachedProperty;
		return;
	}
	Super::FixingOverridableParamPropertyClass(Param);
}

FString UPCGCallVoxelGraphSettings::GetAdditionalTitleInformation() const
{
	return Graph ? Graph->GetName() : TEXT("Missing Graph");
}

TArray<FPCGPinProperties> UPCGCallVoxelGraphSettings::InputPinProperties() const
{
	FPCGPinProperties Points(PointsLabel, EPCGDataType::Point);
	Points.PinStatus = EPCGPinStatus::Required;
	FPCGPinProperties Shape(BoundingShapeLabel, EPCGDataType::Spatial);
	Shape.bAllowMultipleConnections = false;
	Shape.bAllowMultipleData = false;
	return {Points, Shape};
}

TArray<FPCGPinProperties> UPCGCallVoxelGraphSettings::OutputPinProperties() const
{
	TArray<FPCGPinProperties> Pins = {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel, EPCGDataType::Point)};
	if (!Graph)
	{
		return Pins;
	}
	UVoxelTerminalGraph* TerminalGraph = nullptr;
	for (UVoxelGraph* BaseGraph : Graph->GetBaseGraphs())
	{
		if (BaseGraph && BaseGraph->HasMainTerminalGraph())
		{
			TerminalGraph = &BaseGraph->GetMainTerminalGraph();
			break;
		}
	}
	if (!TerminalGraph)
	{
		return Pins;
	}
	for (const auto& It : TerminalGraph->GetRuntime().GetSerializedGraph().NodeNameToNode)
	{
		const FVoxelNode* Node = It.Value.GetNode();
		if (!Node || !Node->GetStruct()->IsChildOf(FVoxelOutputNode_OutputPoints::StaticStruct()))
		{
			continue;
		}
		for (const FName& Name : static_cast<const FVoxelOutputNode_OutputPoints*>(Node)->PinNames)
		{
			Pins.Add(FPCGPinProperties(Name, EPCGDataType::Point));
		}
	}
	return Pins;
}

FPCGElementPtr UPCGCallVoxelGraphSettings::CreateElement() const
{
	return MakeShared<FPCGCallVoxelGraphElement, ESPMode::ThreadSafe>();
}

void UPCGCallVoxelGraphSettings::OnParameterOverridesChanged()
{
	FixupParameterOverrides();

	TArray<FInstancedPropertyBag::FProperty> Properties;
	if (const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(*this))
	{
		const TSet<FGuid> Guids = Graph ? Graph->GetParameterGuids() : TSet<FGuid>();
		// The view lists the hierarchy's parameters base-most first.
		for (const FVoxelParameterOverridesView::FParameter& Parameter : View->GetParameters())
		{
			if (!Guids.Contains(Parameter.Guid))
			{
				continue;
			}
			FPropertyBagPropertyDesc Desc = Parameter.Type.MakePropertyBagPropertyDesc();
			if (Desc.ValueType == EPropertyBagPropertyType::None)
			{
				continue;
			}
			Desc.Name = CleanParameterName(Parameter.Name);
			while (Properties.ContainsByPredicate([&](const FInstancedPropertyBag::FProperty& Other) { return Other.Desc.Name == Desc.Name; }))
			{
				Desc.Name.SetNumber(Desc.Name.GetNumber() + 1);
			}
			Properties.Add({Desc, Parameter.Guid});
		}
	}

	// A bag that already matches keeps its properties, so the node's override pins stay.
	if (ParameterPinOverrides.GetNumPropertiesInType() == Properties.Num())
	{
		bool bSame = true;
		for (const FInstancedPropertyBag::FProperty& Property : Properties)
		{
			const FInstancedPropertyBag::FProperty* Existing = ParameterPinOverrides.FindPropertyByName(Property.Desc.Name);
			bSame &= Existing && SameLayout(Existing->Desc, Property.Desc);
		}
		if (bSame)
		{
			// A bag just loaded matches, but its override parameters were never resolved.
			if (OverridableParams().Num() != ParameterPinOverrides.GetNumPropertiesInType())
			{
				InitializeCachedOverridableParams();
			}
			return;
		}
	}
	ParameterPinOverrides.Reset();
	for (const FInstancedPropertyBag::FProperty& Property : Properties)
	{
		ParameterPinOverrides.AddProperty(Property.Desc, Property.ID);
	}
	InitializeCachedOverridableParams();
}

void FPCGCallVoxelGraphContext::InitializeParameterPinOverrides()
{
	ParameterPinOverrides.Reset();
	const UPCGCallVoxelGraphSettings* Settings = GetSettings();
	if (!Settings || Settings->OverridableParams().Num() == 0 || !Settings->ParameterPinOverrides.IsValid() || !Settings->ParameterPinOverrides.GetValue())
	{
		return;
	}
	int32 NumOnParamPins = 0;
	for (const FPCGSettingsOverridableParam& Param : Settings->OverridableParams())
	{
		NumOnParamPins = InputData.GetInputsByPin(Param.Label).Num();
		if (NumOnParamPins > 0)
		{
			break;
		}
	}
	if (NumOnParamPins == 0 && InputData.GetInputsByPin(PCGPinConstants::DefaultParamsLabel).Num() == 0)
	{
		return;
	}

	ParameterPinOverrides.InitializeFromBagStruct(Settings->ParameterPinOverrides);
	// The view only reads the graph and overrides through the owner interface, which is not const.
	const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(const_cast<UPCGCallVoxelGraphSettings&>(*Settings));
	if (!View)
	{
		return;
	}
	// Pins without data keep the value the settings give their parameter.
	for (const FVoxelParameterOverridesView::FParameter& Parameter : View->GetParameters())
	{
		const FInstancedPropertyBag::FProperty* Property = ParameterPinOverrides.FindPropertyByID(Parameter.Guid);
		if (Property && Property->CachedProperty)
		{
			View->GetValue(Parameter).ExportToProperty(*Property->CachedProperty, Property->CachedProperty->ContainerPtrToValuePtr<void>(ParameterPinOverrides.GetMutableValue()));
		}
	}
}

void* FPCGCallVoxelGraphContext::GetOverrideContainer(const FPCGSettingsOverridableParam& Param)
{
	if (!ParameterPinOverrides.GetValue())
	{
		return nullptr;
	}
	for (const FInstancedPropertyBag::FProperty& Property : ParameterPinOverrides.GetProperties())
	{
		if (Property.CachedProperty && Property.CachedProperty == Param.Property)
		{
			return ParameterPinOverrides.GetMutableValue();
		}
	}
	return nullptr;
}

void FPCGCallVoxelGraphElement::PostInitializeContext(FPCGContext* Context) const
{
	static_cast<FPCGCallVoxelGraphContext*>(Context)->InitializeParameterPinOverrides();
}

bool FPCGCallVoxelGraphElement::PrepareDataInternal(FPCGContext* InContext) const
{
	check(IsInGameThread());
	FPCGCallVoxelGraphContext& Context = static_cast<FPCGCallVoxelGraphContext&>(*InContext);
	// Called again once the objects asked for are loaded: everything else is in place.
	if (Context.WasLoadRequested())
	{
		return true;
	}

	UPCGComponent* Component = Cast<UPCGComponent>(Context.ExecutionSource.Get());
	const UPCGCallVoxelGraphSettings* Settings = Context.GetSettings();
	if (!Component || !Settings || !Settings->Graph)
	{
		return true;
	}

	Context.Bounds = ComputeBounds(Context, *Component);

	// The values of override pins become enabled overrides of the execution's copy of the settings.
	if (Context.SettingsWithOverride && Context.ParameterPinOverrides.IsValid() && Context.ParameterPinOverrides.GetValue())
	{
		UPCGCallVoxelGraphSettings& Copy = const_cast<UPCGCallVoxelGraphSettings&>(*Settings);
		if (const TSharedPtr<FVoxelParameterOverridesView> View = FVoxelParameterOverridesView::Create(Copy))
		{
			for (const FInstancedPropertyBag::FProperty& Property : Context.ParameterPinOverrides.GetProperties())
			{
				if (!Property.CachedProperty)
				{
					continue;
				}
				const FVoxelPinValue Value = FVoxelPinValue::MakeFromProperty(*Property.CachedProperty, Property.CachedProperty->ContainerPtrToValuePtr<void>(Context.ParameterPinOverrides.GetValue()));
				const FVoxelParameterOverridesView::FParameter* Parameter = View->FindParameter(Property.ID);
				if (Value.IsValid() && Parameter)
				{
					(void)Copy.SetParameter(Parameter->Name, Value);
				}
			}
		}
	}

	UWorld* World = Component->GetWorld();
	Context.WorldOrigin = World ? FVector(World->OriginLocation.X, World->OriginLocation.Y, World->OriginLocation.Z) : FVector::ZeroVector;

	FTransform LocalToWorld = FTransform::Identity;
	if (const AActor* Actor = Component->GetOwner())
	{
		if (const USceneComponent* Root = Actor->GetRootComponent())
		{
			LocalToWorld = Root->GetComponentTransform();
		}
	}
	LocalToWorld.AddToTranslation(Context.WorldOrigin);

	Context.DependencyCollector = MakeShared<FVoxelDependencyCollector>(FName("PCGCallVoxelGraph"));

	// The environment reads the graph and overrides through the owner interface, which is not const.
	UPCGCallVoxelGraphSettings& MutableSettings = const_cast<UPCGCallVoxelGraphSettings&>(*Settings);
	const TSharedPtr<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::CreateForOwner(FVoxelObjectPtr(Component), MutableSettings, LocalToWorld, *Context.DependencyCollector);
	if (!Environment)
	{
		return true;
	}
	Context.Evaluator = FVoxelNodeEvaluator::Create(FVoxelOutputNode_OutputPoints::StaticStruct(), Environment.ToSharedRef());
	if (!Context.Evaluator.IsValid())
	{
		return true;
	}

	static const FName MainPinName = FVoxelOutputNode_OutputPoints().PointsPin.Name;
	if (Context.Node)
	{
		if (Context.Node->IsOutputPinConnected(PCGPinConstants::DefaultOutputLabel))
		{
			Context.OutputPinNames.Add(MainPinName);
		}
		for (const FName& Name : Context.Evaluator.GetNode<FVoxelOutputNode_OutputPoints>().PinNames)
		{
			if (Context.Node->IsOutputPinConnected(Name) && !Context.OutputPinNames.Contains(Name))
			{
				Context.OutputPinNames.Add(Name);
			}
		}
	}
	if (Context.OutputPinNames.Num() == 0)
	{
		return true;
	}

	Context.Layers = FVoxelLayers::Get(World);
	Context.SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();

	TArray<FName> ObjectAttributeNames;
	for (const FVoxelPCGObjectAttributeType& ObjectAttribute : Settings->ObjectAttributeToType)
	{
		if (!IsPlainSoftObjectPath(ObjectAttribute.Type))
		{
			ObjectAttributeNames.Add(ObjectAttribute.Attribute.GetAttributeName());
		}
	}
	TSet<FSoftObjectPath> PathsToLoad;

	for (const FPCGTaggedData& Input : Context.InputData.GetInputsByPin(PointsLabel))
	{
		const UPCGPointData* PointData = Cast<UPCGPointData>(Input.Data.Get());
		if (!PointData)
		{
			continue;
		}
		if (const UPCGMetadata* Metadata = PointData->ConstMetadata())
		{
			for (const FName Name : ObjectAttributeNames)
			{
				const FPCGMetadataAttribute<FSoftObjectPath>* Attribute = Metadata->GetConstTypedAttribute<FSoftObjectPath>(Name);
				if (!Attribute)
				{
					continue;
				}
				for (const FPCGPoint& Point : PointData->GetPoints())
				{
					PathsToLoad.Add(Attribute->GetValueFromItemKey(Point.MetadataEntry));
				}
			}
		}
		Context.InputPointDatas.Add(PointData);

		TVoxelHashMap<FName, FVoxelObjectPtr>& Outputs = Context.OutputPointDatas.Emplace_GetRef();
		for (const FName& Name : Context.OutputPinNames)
		{
			UPCGPointData* OutputData = NewObject<UPCGPointData>(GetTransientPackage());
			OutputData->InitializeFromData(PointData);

			FPCGTaggedData& Output = Context.OutputData.TaggedData.AddDefaulted_GetRef();
			Output.Data = OutputData;
			Output.Tags = Input.Tags;
			Output.Pin = Name == MainPinName ? PCGPinConstants::DefaultOutputLabel : Name;
			Outputs.Add(Name, FVoxelObjectPtr(OutputData));
		}
	}
	if (Context.InputPointDatas.Num() > 0 && Context.InputPointDatas.Num() == Context.OutputPointDatas.Num() && PathsToLoad.Num() > 0)
	{
		return Context.RequestResourceLoad(PathsToLoad.Array(), !Settings->bSynchronousLoad);
	}
	return true;
}

bool FPCGCallVoxelGraphElement::ExecuteInternal(FPCGContext* InContext) const
{
	check(IsInGameThread());
	FPCGCallVoxelGraphContext& Context = static_cast<FPCGCallVoxelGraphContext&>(*InContext);
	if (!Context.Evaluator.IsValid() || Context.InputPointDatas.Num() != Context.OutputPointDatas.Num())
	{
		return true;
	}

	if (Context.Futures.Num() > 0)
	{
		FVoxelTaskContext::FlushGameThreadTasks();
		for (const FVoxelFuture& Future : Context.Futures)
		{
			if (!Future.IsComplete())
			{
				return false;
			}
		}
		return true;
	}

	if (Context.InputPointDatas.Num() == 0)
	{
		return true;
	}

	Context.bIsPaused = true;
	const TWeakPtr<int32> WeakToken = Context.LifetimeToken;
	FPCGCallVoxelGraphContext* ContextPtr = &Context;

	// A later entry of a name replaces an earlier one.
	TMap<FName, FVoxelPinType> ObjectTypes;
	if (const UPCGCallVoxelGraphSettings* Settings = Context.GetSettings())
	{
		for (const FVoxelPCGObjectAttributeType& ObjectAttribute : Settings->ObjectAttributeToType)
		{
			if (!IsPlainSoftObjectPath(ObjectAttribute.Type))
			{
				ObjectTypes.Add(ObjectAttribute.Attribute.GetAttributeName(), ObjectAttribute.Type);
			}
		}
	}

	for (int32 Index = 0; Index < Context.InputPointDatas.Num(); Index++)
	{
		const UPCGPointData& Input = *Context.InputPointDatas[Index];

		TMap<FName, EPCGMetadataTypes> AttributeTypes;
		TMap<FName, TSharedRef<const FVoxelBuffer>> Attributes;
		if (const UPCGMetadata* Metadata = Input.ConstMetadata())
		{
			TArray<FName> Names;
			TArray<EPCGMetadataTypes> Types;
			Metadata->GetAttributes(Names, Types);
			for (int32 AttributeIndex = 0; AttributeIndex < Names.Num(); AttributeIndex++)
			{
				if (!AttributeTypes.Contains(Names[AttributeIndex]))
				{
					AttributeTypes.Add(Names[AttributeIndex], Types[AttributeIndex]);
				}
				if (const FPCGMetadataAttributeBase* Attribute = Metadata->GetConstAttribute(Names[AttributeIndex]))
				{
					FVoxelPCGUtilities::ReadAttribute(*Attribute, Input.GetPoints(), ObjectTypes, Names[AttributeIndex], Attributes);
				}
			}
		}

		// The worker owns copies of everything it reads: it never looks at the context.
		struct FWork
		{
			FVoxelNodeEvaluator Evaluator;
			TSharedRef<FVoxelDependencyCollector> DependencyCollector;
			FVoxelBox Bounds;
			FVector WorldOrigin;
			TVoxelHashSet<FName> OutputPinNames;
			TSharedPtr<const FVoxelLayers> Layers;
			TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
			TArray<FPCGPoint> Points;
			TMap<FName, EPCGMetadataTypes> AttributeTypes;
			TMap<FName, TSharedRef<const FVoxelBuffer>> Attributes;
			TVoxelHashMap<FName, FVoxelObjectPtr> OutputPointDatas;
		};
		const TSharedRef<FWork> Work = MakeShared<FWork>(FWork{
			Context.Evaluator,
			Context.DependencyCollector.ToSharedRef(),
			Context.Bounds,
			Context.WorldOrigin,
			Context.OutputPinNames,
			Context.Layers,
			Context.SurfaceTypeTable,
			Input.GetPoints(),
			MoveTemp(AttributeTypes),
			MoveTemp(Attributes),
			Context.OutputPointDatas[Index]});

		const FVoxelPromise Promise;
		const FVoxelFuture Future = Promise.GetFuture();
		Dized::AsyncTask(EVoxelTaskThread::Background, [Work, Promise]
		{
			const FVoxelFuture Done = FVoxelPCGUtilities::ComputeGraphOnPoints(
				Work->Evaluator, Work->DependencyCollector, Work->Bounds, Work->WorldOrigin, Work->OutputPinNames,
				Work->Layers, Work->SurfaceTypeTable, Work->Points, Work->AttributeTypes, Work->Attributes, Work->OutputPointDatas);
			if (Done.IsComplete())
			{
				Promise.Set();
			}
			else
			{
				Done.ForwardTo(Promise);
			}
		});

		// Complete (without state) until a continuation is kept: the callback skips its own entry.
		Context.Futures.AddDefaulted();
		if (Future.IsComplete())
		{
			OnInputComputed(WeakToken, ContextPtr, Index);
		}
		else
		{
			const FVoxelPromise Callback;
			Context.Futures.Last() = Callback.GetFuture();
			Future.Then(EVoxelTaskThread::GameThread, [WeakToken, ContextPtr, Index, Callback]
			{
				OnInputComputed(WeakToken, ContextPtr, Index);
				Callback.Set();
			});
		}
	}
	return false;
}

void FPCGCallVoxelGraphElement::OnInputComputed(const TWeakPtr<int32>& WeakToken, FPCGCallVoxelGraphContext* Context, const int32 InputIndex)
{
	check(IsInGameThread());
	const TSharedPtr<int32> Token = WeakToken.Pin();
	if (!Token)
	{
		return;
	}
	for (int32 Index = 0; Index < Context->Futures.Num(); Index++)
	{
		// This input's own promise is set only once the callback returns.
		if (Index != InputIndex && !Context->Futures[Index].IsComplete())
		{
			return;
		}
	}
	Context->bIsPaused = false;
}
