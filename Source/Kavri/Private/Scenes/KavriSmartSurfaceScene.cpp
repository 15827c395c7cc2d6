/*
 * Builds a smart surface in memory that chooses between two given surfaces by position.
 * MakeTexture writes a two-texel image into a render target and turns it into a voxel texture;
 * MakeStriped then wires a graph that samples it and uses the red channel as one surface's weight
 * and its complement as the other's. The finished graph moves into a graph asset that the returned
 * surface type points to. The objects made on the way are rooted against garbage collection and
 * listed in GRooted until Reset lets them go.
 */
#include "Scenes/KavriSmartSurfaceScene.h"
#include "Scenes/KavriStampSceneGraphs.h"

#include "Engine/TextureRenderTarget2D.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Math/Float16.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelOperatorNodes.h"
#include "RenderingThread.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Surface/VoxelOutputNode_OutputSurface.h"
#include "Surface/VoxelSmartSurfaceType.h"
#include "Surface/VoxelSurfaceTypeBlendNodes.h"
#include "Textures/VoxelTexture.h"
#include "Textures/VoxelTextureBlueprintLibrary.h"
#include "Textures/VoxelTextureFunctionLibrary.h"
#include "UObject/Package.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriSmartSurface, Log, All);

namespace
{
	using KavriStampScenes::StorePins;
	using KavriStampScenes::AddNode;
	using KavriStampScenes::AddCall;

	// Plain pointers that the garbage collector does not see; the entries stay valid because the
	// objects are in the root set.
	TArray<UObject*> GRooted;


	// Records the link at both ends, the flag telling whether the pin named is an input.
	// FindChecked asserts on an unknown name, so both nodes and their pins must exist first.
	void Link(FVoxelSerializedGraph& Graph, const FName FromNode, const FName FromPin, const FName ToNode, const FName ToPin)
	{
		Graph.NodeNameToNode.FindChecked(FromNode).OutputPins.FindChecked(FromPin).LinkedTo.Add({ToNode, ToPin, true});
		Graph.NodeNameToNode.FindChecked(ToNode).InputPins.FindChecked(ToPin).LinkedTo.Add({FromNode, FromPin, false});
	}

	// The default is first recreated with the type the pin expects for defaults, and only then
	// given the object.
	void SetAsset(FVoxelSerializedNode& Node, const FName PinName, UObject* Asset)
	{
		FVoxelSerializedPin& Pin = Node.InputPins.FindChecked(PinName);
		Pin.DefaultValue = FVoxelPinValue(Pin.Type.GetPinDefaultValueType());
		Pin.DefaultValue.SetObject(Asset);
	}

	UVoxelTexture* MakeTexture()
	{
		UTextureRenderTarget2D* Target = KavriStampScenes::NewRooted<UTextureRenderTarget2D>(GRooted, TEXT("KavriStripesTarget"));
		Target->RenderTargetFormat = RTF_RGBA16f;
		Target->InitAutoFormat(2, 1);
		// The target's texture is created on the render thread, so wait for it before asking for
		// the RHI texture.
		FlushRenderingCommands();
		FRHITexture* RHITexture = Target->GameThread_GetRenderTargetResource() ? Target->GameThread_GetRenderTargetResource()->GetTexture2DRHI() : nullptr;
		const float Texels[2][4] = {{1.f, 0.f, 0.f, 1.f}, {0.f, 0.f, 0.f, 1.f}};
		// Two texels of four 2-byte channels make 16 bytes. The check keeps the copies below
		// within the texture's memory.
		if (!RHITexture || RHITexture->GetNumBytes() != int64(sizeof(FFloat16) * 8))
		{
			UE_LOG(LogKavriSmartSurface, Error, TEXT("voxel smart surface: the stripes render target has no 2 x 1 RGBA16f texture"));
			return nullptr;
		}
		uint8* const Bytes = RHITexture->GetData();
		for (int32 Texel = 0; Texel < 2; Texel++)
		{
			for (int32 Channel = 0; Channel < 4; Channel++)
			{
				// Channels are packed without gaps: texel 1, channel 0 goes to byte (1 * 4 + 0) *
				// 2 = 8.
				const uint16 Half = FFloat16(Texels[Texel][Channel]).Encoded;
				FMemory::Memcpy(Bytes + (Texel * 4 + Channel) * sizeof(uint16), &Half, sizeof(uint16));
			}
		}

		UVoxelTexture* Texture = nullptr;
		UVoxelTextureBlueprintLibrary_BlueprintOnly::CreateVoxelTextureFromRenderTarget(Texture, Target);
		if (Texture)
		{
			// Rooting and listing go together: an object rooted but not listed would never be
			// released by Reset.
			Texture->AddToRoot();
			GRooted.Add(Texture);
		}
		return Texture;
	}
}

UVoxelSmartSurfaceType* FKavriSmartSurfaceScene::MakeStriped(UVoxelSurfaceTypeInterface& Rock, UVoxelSurfaceTypeInterface& Grass)
{
	UVoxelTexture* Texture = MakeTexture();
	if (!Texture)
	{
		UE_LOG(LogKavriSmartSurface, Error, TEXT("voxel smart surface: the stripes texture was not created"));
		return nullptr;
	}

	// Output <- MakeSurfaceTypeBlend(Rock at R, Grass at 1 - R), R = SampleTexture(Texture, XY, 3200, nearest).R
	FVoxelSerializedGraph Graph;
	// All nodes are added before the first Link, which looks them up by name.
	Graph.bIsValid = true;
	AddNode(Graph, TEXT("Output"), *FVoxelOutputNode_OutputSurface::StaticStruct());
	AddCall(Graph, TEXT("Position"), *UVoxelPositionFunctionLibrary::StaticClass(), TEXT("GetPosition2D"));
	FVoxelSerializedNode& Sample = AddCall(Graph, TEXT("Sample"), *UVoxelTextureFunctionLibrary::StaticClass(), TEXT("SampleTexture"));
	SetAsset(Sample, TEXT("Texture"), Texture);
	Sample.InputPins.FindChecked(TEXT("Scale")).DefaultValue = FVoxelPinValue::Make(3200.f);
	// Nearest sampling keeps R at exactly 1 or 0, so a position gets Rock at 1 and Grass at 0, or
	// the reverse. Blending between texels would give mixed weights such as 0.5 and 0.5.
	Sample.InputPins.FindChecked(TEXT("Interpolation")).DefaultValue = FVoxelPinValue::MakeEnum(StaticEnum<EVoxelTextureInterpolation>(), uint8(EVoxelTextureInterpolation::NearestNeighbor));
	AddCall(Graph, TEXT("Break"), *UVoxelMathFunctionLibrary::StaticClass(), TEXT("BreakLinearColor"));
	FVoxelSerializedNode& OneMinus = AddNode(Graph, TEXT("OneMinus"), *FVoxelComputeNode_OneMinus_Float::StaticStruct());
	{
		FVoxelNode& Node = *OneMinus.GetNode();
		const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
		// Both pins are promoted from a single float to a buffer, and StorePins runs afterwards so
		// that it sees the promoted types.
		Node.PromotePin(Node.GetPin(TEXT("Value")), FloatBuffer);
		Node.PromotePin(Node.GetPin(TEXT("ReturnValue")), FloatBuffer);
		StorePins(OneMinus);
	}
	FVoxelSerializedNode& Make = AddNode(Graph, TEXT("Make"), *FVoxelNode_MakeSurfaceTypeBlend::StaticStruct());
	// FName numbers are stored one above the printed suffix, so 1 and 2 here name Type_0 and
	// Type_1. The Weight pins linked below use the same numbers, which pairs each weight with its
	// surface.
	SetAsset(Make, FName(TEXT("Type"), 1), &Rock);
	SetAsset(Make, FName(TEXT("Type"), 2), &Grass);

	Link(Graph, TEXT("Position"), TEXT("ReturnValue"), TEXT("Sample"), TEXT("Position"));
	Link(Graph, TEXT("Sample"), TEXT("ReturnValue"), TEXT("Break"), TEXT("Value"));
	Link(Graph, TEXT("Break"), TEXT("R"), TEXT("Make"), FName(TEXT("Weight"), 1));
	Link(Graph, TEXT("Break"), TEXT("R"), TEXT("OneMinus"), TEXT("Value"));
	Link(Graph, TEXT("OneMinus"), TEXT("ReturnValue"), TEXT("Make"), FName(TEXT("Weight"), 2));
	Link(Graph, TEXT("Make"), TEXT("SurfaceTypeBlend"), TEXT("Output"), TEXT("SurfaceType"));

	UVoxelSmartSurfaceTypeGraph* StripedGraph = KavriStampScenes::NewRooted<UVoxelSmartSurfaceTypeGraph>(GRooted, TEXT("KavriStripedGraph"));
	// The move empties the local graph, so every node and link has to be in place by now.
	StripedGraph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = MoveTemp(Graph);
	UVoxelSmartSurfaceType* Striped = KavriStampScenes::NewRooted<UVoxelSmartSurfaceType>(GRooted, TEXT("Striped"));
	// A saved asset carries the GUID voxel saves name it by.
	Striped->Guid = FGuid(0x4B617672, 0x536D6172, 0x74537572, 1);
	Striped->Graph = StripedGraph;
	UE_LOG(LogKavriSmartSurface, Display, TEXT("voxel smart surface: Striped made from a %d x %d texture"), Texture->Data ? Texture->Data->SizeX : 0, Texture->Data ? Texture->Data->SizeY : 0);
	return Striped;
}

// Only drops the rooting: the objects are destroyed by a later garbage collection unless something
// else references them, so a surface from MakeStriped should not be relied on after this.
void FKavriSmartSurfaceScene::Reset()
{
	for (UObject* Object : GRooted)
	{
		Object->RemoveFromRoot();
	}
	GRooted.Reset();
}
