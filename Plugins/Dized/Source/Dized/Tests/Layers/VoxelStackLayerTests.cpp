// Stack-layer handles (the membership rule), the layer pin-value operations, layer-object pin types
// and buffers.

#include "Layers/VoxelStackLayer.h"
#include "Layers/VoxelLayerPinTypes.h"
#include "PinValues/VoxelPinValue.h"
#include "LayerTestUtilities.h"

namespace
{
	// Adds nothing to FLayerTest; the derived class gives these tests a suite name of their own.
	class VoxelStackLayerTest : public FLayerTest
	{
	};
}

TEST_F(VoxelStackLayerTest, WeakHandlesFollowTheMembershipRule)
{
	UVoxelHeightLayer* H1 = New<UVoxelHeightLayer>();
	UVoxelHeightLayer* H2 = New<UVoxelHeightLayer>();
	UVoxelHeightLayer* Unlisted = New<UVoxelHeightLayer>();
	UVoxelVolumeLayer* V1 = New<UVoxelVolumeLayer>();
	UVoxelVolumeLayer* V2 = New<UVoxelVolumeLayer>();
	UVoxelLayerStack* Both = NewStack({H1, H2}, {V1, V2});
	UVoxelLayerStack* HeightsOnly = NewStack({H1, H2}, {});
	UVoxelLayerStack* Empty = NewStack({}, {});

	// Stack and Layer go into the handle; the expected values are what must come out, with a null
	// ExpectedLayer for a handle that has no layer.
	struct FCase
	{
		const char* Name;
		UVoxelLayerStack* Stack;
		UVoxelLayer* Layer;
		EVoxelLayerType ExpectedType;
		UObject* ExpectedLayer;
	};
	// A missing layer and a wrong one are treated differently. With no layer given the stack's top
	// layer is taken, so Both gives V2; a layer that the stack does not list gives null and never
	// falls back to the top one. In those cases the type is Height, even for the volume layer V1.
	const FCase Cases[] = {
		{"listed volume", Both, V1, EVoxelLayerType::Volume, V1},
		{"listed height", Both, H1, EVoxelLayerType::Height, H1},
		{"no layer: last volume", Both, nullptr, EVoxelLayerType::Volume, V2},
		{"no layer, no volumes: last height", HeightsOnly, nullptr, EVoxelLayerType::Height, H2},
		{"no layer, empty stack", Empty, nullptr, EVoxelLayerType::Height, nullptr},
		{"unlisted height", Both, Unlisted, EVoxelLayerType::Height, nullptr},
		{"volume, stack without volumes", HeightsOnly, V1, EVoxelLayerType::Height, nullptr},
	};
	for (const FCase& Case : Cases)
	{
		const FVoxelWeakStackLayer Weak(FVoxelStackLayer(Case.Stack, Case.Layer));
		EXPECT_EQ(Weak.Type, Case.ExpectedType) << Case.Name;
		// The stack stays in the handle even when its layer was dropped, unlike in GetTopLayer,
		// which clears both.
		EXPECT_EQ(Weak.Stack.Resolve(), Case.Stack) << Case.Name;
		EXPECT_EQ(Weak.Layer.Resolve(), Case.ExpectedLayer) << Case.Name;
		// Resolve gives null for a missing layer; IsNull checks in addition that the handle itself
		// was left unset.
		EXPECT_EQ(Weak.Layer.IsNull(), Case.ExpectedLayer == nullptr) << Case.Name;
		// The editable handle has to work out the same type as the weak one built from it.
		EXPECT_EQ(FVoxelStackLayer(Case.Stack, Case.Layer).GetType(), Case.ExpectedType) << Case.Name;
	}

	// V1 is a valid layer, but without a stack nothing can list it: it is dropped and the type
	// falls back to Height.
	const FVoxelWeakStackLayer NullStack(FVoxelStackLayer(nullptr, V1));
	EXPECT_TRUE(NullStack.Stack.IsNull() && NullStack.Layer.IsNull());
	EXPECT_EQ(NullStack.Type, EVoxelLayerType::Height);

	// The typed handles default to the default stack and its layers, and follow the same rule.
	const FVoxelWeakStackLayer DefaultVolume{FVoxelStackVolumeLayer()};
	const FVoxelWeakStackLayer DefaultHeight{FVoxelStackHeightLayer()};
	EXPECT_EQ(DefaultVolume.Type, EVoxelLayerType::Volume);
	EXPECT_EQ(DefaultVolume.Layer.Resolve(), UVoxelVolumeLayer::GetDefaultLayer());
	EXPECT_EQ(DefaultVolume.Stack.Resolve(), UVoxelLayerStack::GetDefaultStack());
	EXPECT_EQ(DefaultHeight.Type, EVoxelLayerType::Height);
	EXPECT_EQ(DefaultHeight.Layer.Resolve(), UVoxelHeightLayer::GetDefaultLayer());
	// A plain handle defaults to the volume layer, not the height layer. Equality leaves the type
	// out, which is why the types are checked on their own above.
	EXPECT_EQ(FVoxelWeakStackLayer(FVoxelStackLayer()), DefaultVolume);
}

TEST_F(VoxelStackLayerTest, TheTopLayerIsTheLastVolumeElseTheLastHeight)
{
	UVoxelHeightLayer* H1 = New<UVoxelHeightLayer>();
	UVoxelHeightLayer* H2 = New<UVoxelHeightLayer>();
	UVoxelVolumeLayer* V1 = New<UVoxelVolumeLayer>();
	UVoxelVolumeLayer* V2 = New<UVoxelVolumeLayer>();

	struct FCase
	{
		const char* Name;
		UVoxelLayerStack* Stack;
		EVoxelLayerType ExpectedType;
		UObject* ExpectedLayer;
	};
	// The choice looks at the last entry of each list and no further: {V1, null} over {H1, H2}
	// gives H2, not V1, and with both last entries null there is no layer at all.
	const FCase Cases[] = {
		{"both kinds", NewStack({H1, H2}, {V1, V2}), EVoxelLayerType::Volume, V2},
		{"heights only", NewStack({H1, H2}, {}), EVoxelLayerType::Height, H2},
		// A null last entry passes to the other kind, not to the entry before it.
		{"last volume null", NewStack({H1, H2}, {V1, nullptr}), EVoxelLayerType::Height, H2},
		{"last volume and last height null", NewStack({H1, nullptr}, {V1, nullptr}), EVoxelLayerType::Height, nullptr},
		{"empty", NewStack({}, {}), EVoxelLayerType::Height, nullptr},
		{"no stack", nullptr, EVoxelLayerType::Height, nullptr},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// A null stack is valid input and gives the same empty handle as a stack without layers.
		const FVoxelWeakStackLayer Top = FVoxelWeakStackLayer::GetTopLayer(FVoxelObjectPtr(Case.Stack));
		EXPECT_EQ(Top.Type, Case.ExpectedType);
		EXPECT_EQ(Top.Layer.Resolve(), Case.ExpectedLayer);
		// Without a layer there is no stack either: the subsystems compare the whole handle.
		EXPECT_EQ(Top.Stack.Resolve(), Case.ExpectedLayer ? Case.Stack : nullptr);
	}
}

TEST_F(VoxelStackLayerTest, HandlesCompareByStackAndLayerOnly)
{
	UVoxelHeightLayer* H = New<UVoxelHeightLayer>();
	UVoxelLayerStack* Stack = NewStack({H}, {});
	const FVoxelWeakStackLayer A(EVoxelLayerType::Height, FVoxelObjectPtr(Stack), FVoxelObjectPtr(H));
	// This constructor takes the type as given, which allows a pair that differs in nothing but
	// the type, even though H is no volume layer.
	const FVoxelWeakStackLayer B(EVoxelLayerType::Volume, FVoxelObjectPtr(Stack), FVoxelObjectPtr(H));
	EXPECT_EQ(A, B);
	// Equal handles need equal hashes, or a map keyed by them would miss entries. The type must
	// therefore stay out of the hash as it stays out of the comparison.
	EXPECT_EQ(GetTypeHash(A), GetTypeHash(B));
	EXPECT_NE(A, FVoxelWeakStackLayer(EVoxelLayerType::Height, FVoxelObjectPtr(Stack), FVoxelObjectPtr()));
}

TEST_F(VoxelStackLayerTest, PinValueOpsExposeTheEditableHandleAndBuildTheWeakOne)
{
	UVoxelHeightLayer* H = New<UVoxelHeightLayer>();
	UVoxelVolumeLayer* V = New<UVoxelVolumeLayer>();
	UVoxelLayerStack* Stack = NewStack({H}, {V});

	// Both usages are asked for together, so the object found has to support the two of them.
	const TSharedPtr<const FVoxelPinValueOps> Ops = FVoxelPinValueOps::Find(FVoxelPinType::Make<FVoxelWeakStackVolumeLayer>(), EVoxelPinValueOpsUsage::GetExposedType | EVoxelPinValueOpsUsage::MakeRuntimeValue);
	ASSERT_TRUE(Ops);
	EXPECT_EQ(Ops->GetExposedType(), FVoxelPinType::Make<FVoxelStackVolumeLayer>());
	EXPECT_FALSE(Ops->HasPinDefaultValue());
	EXPECT_EQ(uint32(Ops->GetUsage()), 6u);

	// Goes from the value a user edits to the one used at runtime: the handle (Stack, V) becomes a
	// weak handle, with the membership rule applied on the way.
	const FVoxelRuntimePinValue Runtime = Ops->MakeRuntimeValue(FVoxelPinValue::Make(FVoxelStackVolumeLayer(Stack, V)), {});
	ASSERT_TRUE(Runtime.IsValid());
	const FVoxelWeakStackLayer& Weak = Runtime.Get<FVoxelWeakStackVolumeLayer>();
	EXPECT_EQ(Weak.Type, EVoxelLayerType::Volume);
	EXPECT_EQ(Weak.Layer.Resolve(), V);

	// Another value type gives nothing.
	EXPECT_FALSE(Ops->MakeRuntimeValue(FVoxelPinValue::Make(FVoxelStackHeightLayer(Stack, H)), {}).IsValid());
	EXPECT_TRUE(FVoxelPinValueOps::Find(FVoxelPinType::Make<FVoxelWeakStackLayer>(), EVoxelPinValueOpsUsage::MakeRuntimeValue));
	EXPECT_TRUE(FVoxelPinValueOps::Find(FVoxelPinType::Make<FVoxelWeakStackHeightLayer>(), EVoxelPinValueOpsUsage::MakeRuntimeValue));
}

TEST_F(VoxelStackLayerTest, LayerObjectPinTypesAndBuffers)
{
	UVoxelHeightLayer* H = New<UVoxelHeightLayer>();
	UVoxelVolumeLayer* V = New<UVoxelVolumeLayer>();

	const FVoxelHeightLayerObjectPinType HeightType;
	EXPECT_EQ(HeightType.GetAllowedClass(), UVoxelHeightLayer::StaticClass());
	EXPECT_EQ(HeightType.GetAllowedClasses(), TArray<UClass*>{UVoxelHeightLayer::StaticClass()});
	const FVoxelInstancedStruct Value = HeightType.MakeStructValue(H);
	// An assertion, because the typed Get below relies on the struct being of this type.
	ASSERT_EQ(Value.GetScriptStruct(), FVoxelHeightLayerObject::StaticStruct());
	EXPECT_EQ(Value.Get<FVoxelHeightLayerObject>().Layer.Resolve(), H);
	// The way back: the object is read out of the raw struct memory, with the struct type passed
	// beside it.
	EXPECT_EQ(HeightType.GetObject(Value.GetScriptStruct(), Value.GetStructMemory()).Resolve(), H);
	// A volume layer is no height layer: a zero value, never no value.
	const FVoxelInstancedStruct Wrong = HeightType.MakeStructValue(V);
	ASSERT_EQ(Wrong.GetScriptStruct(), FVoxelHeightLayerObject::StaticStruct());
	EXPECT_TRUE(Wrong.Get<FVoxelHeightLayerObject>().Layer.IsNull());
	// The memory does hold a layer, but the struct type passed is the volume one. The type
	// decides, so the result is null and the memory is not read as a height layer.
	EXPECT_TRUE(HeightType.GetObject(FVoxelVolumeLayerObject::StaticStruct(), Value.GetStructMemory()).IsNull());
	EXPECT_EQ(FVoxelVolumeLayerObjectPinType().MakeStructValue(V).Get<FVoxelVolumeLayerObject>().Layer.Resolve(), V);

	FVoxelVolumeLayerObjectBuffer Buffer;
	Buffer.Allocate(1);
	Buffer.Edit(0).Layer = FVoxelObjectPtr(V);
	// A buffer with one element stands for a constant: index 1000 reads element 0 instead of
	// running past the end.
	for (const int32 Index : {0, 1, 7, 1000})
	{
		EXPECT_EQ(Buffer.GetGeneric(Index).Get<FVoxelVolumeLayerObject>().Layer.Resolve(), V) << Index;
	}
	EXPECT_EQ(Buffer.GetInnerType(), FVoxelPinType::Make<FVoxelVolumeLayerObject>());
	EXPECT_EQ(Buffer.GetTypeSize(), int32(sizeof(FVoxelVolumeLayerObject)));
	// The first call returns a function and the second runs it. The function makes a buffer of one
	// null layer, whereas the one for the empty buffer below makes a buffer with no elements.
	const TSharedRef<FVoxelBuffer> Default = Buffer.GetMakeDefaultFunction()();
	// Has to hold before element 0 is read below.
	ASSERT_EQ(Default->Num(), 1);
	EXPECT_TRUE(static_cast<const FVoxelVolumeLayerObjectBuffer&>(*Default)[0].Layer.IsNull());
	EXPECT_EQ(Buffer.GetMakeEmptyFunction()()->Num(), 0);
}
