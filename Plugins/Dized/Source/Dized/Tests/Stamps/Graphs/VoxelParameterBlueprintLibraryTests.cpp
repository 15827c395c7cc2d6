/*
 * Drives the by-name parameter getters, setters and existence checks of graph stamps and sculpt
 * wrappers. Most tests fill a call frame through named parameters, run the exec function on it and
 * read the result back from the same frame. The failure tests also call the typed functions
 * directly, passing a property for the type and a raw pointer for the value. Outputs are seeded
 * with odd values first, so that an untouched output can be told from a written one, and a message
 * log collects what each failure reports.
 */
#include "Stamps/Graphs/VoxelParameterBlueprintLibrary.h"
#include "PinValues/VoxelPinValue.h"
#include "GraphStampTestCallSite.h"
#include "Stamps/GraphStampTestUtilities.h"
#include "Stamps/StampComponentTestUtilities.h"
#include "TestCallFrame.h"

#include <gtest/gtest.h>

using namespace GraphStampTest;

namespace
{
	// The named function of the call site class supplies the signature, and with it the type of
	// the value pin. The same exec function can so be run against a float or a double by choosing
	// GetFloat or GetDouble. The names given to Param must match that function's parameters.
	class FCallFrame : public FTestCallFrame
	{
	public:
		explicit FCallFrame(const TCHAR* Name)
			: FTestCallFrame(UGraphStampTestCallSite::StaticClass()->FindFunctionByName(FName(Name)))
		{
		}
	};

	// A graph with the parameters Speed (float) and Scale (double).
	template <typename GraphType>
	GraphType& MakeParameterGraph()
	{
		GraphType* Graph = NewObject<GraphType>(GetTransientPackage());
		// The fixed guids let a test look an override up by key: FGuid(1, 0, 0, 0) is Speed. The
		// failure messages list the parameters in the order they are added here.
		Graph->GetGuidToParameter().Add(FGuid(1, 0, 0, 0), FVoxelParameter{FName(TEXT("Speed")), FVoxelPinType::Make<float>()});
		Graph->GetGuidToParameter().Add(FGuid(2, 0, 0, 0), FVoxelParameter{FName(TEXT("Scale")), FVoxelPinType::Make<double>()});
		return *Graph;
	}

	FVoxelHeightGraphStampRef MakeStampRef()
	{
		// A default reference already holds a stamp, so its graph can be set at once. The cast is
		// unchecked and relies on this reference type holding a height graph stamp.
		FVoxelHeightGraphStampRef Ref;
		static_cast<FVoxelHeightGraphStamp*>(Ref.GetStamp())->Graph = &MakeParameterGraph<UVoxelHeightGraph>();
		return Ref;
	}
}

TEST(VoxelParameterBlueprintLibrary, AStampSetterStoresWhatTheGetterReads)
{
	const FVoxelHeightGraphStampRef Stamp = MakeStampRef();
	EXPECT_TRUE(UVoxelParameterBlueprintLibrary::HasVoxelHeightGraphParameter(Stamp, TEXT("Speed")));
	EXPECT_FALSE(UVoxelParameterBlueprintLibrary::HasVoxelHeightGraphParameter(Stamp, TEXT("Missing")));

	FCallFrame Set(TEXT("SetFloat"));
	Set.Param<FVoxelHeightGraphStampRef>(TEXT("Stamp")) = Stamp;
	Set.Param<FName>(TEXT("Name")) = TEXT("Speed");
	Set.Param<float>(TEXT("Value")) = 2.5f;
	Set.Param<float>(TEXT("OutValue")) = -1.f;
	Set.Call(&UVoxelParameterBlueprintLibrary::execK2_SetVoxelHeightGraphParameter);
	// The setter leaves OutValue alone: the seeded -1 is still there after the call.
	EXPECT_EQ(Set.Param<float>(TEXT("OutValue")), -1.f);

	// Every copy of the reference sees the override; a float parameter widens into a double.
	FCallFrame Get(TEXT("GetDouble"));
	Get.Param<FVoxelHeightGraphStampRef>(TEXT("Stamp")) = Stamp;
	Get.Param<FName>(TEXT("Name")) = TEXT("Speed");
	Get.Call(&UVoxelParameterBlueprintLibrary::execK2_GetVoxelHeightGraphParameter);
	// The value was stored through another frame. 2.5 has an exact form in both float and double,
	// so the widened value can be compared exactly.
	EXPECT_EQ(Get.Param<double>(TEXT("Value")), 2.5);
}

TEST(VoxelParameterBlueprintLibrary, ADoubleIntoAFloatIsReportedAndChangesNothing)
{
	FStampMessageLog Log;
	FCallFrame Get(TEXT("GetFloat"));
	Get.Param<FVoxelHeightGraphStampRef>(TEXT("Stamp")) = MakeStampRef();
	Get.Param<FName>(TEXT("Name")) = TEXT("Scale");
	// Seeded with 7, so that a refused read which still wrote a zero would show.
	Get.Param<float>(TEXT("Value")) = 7.f;
	Get.Call(&UVoxelParameterBlueprintLibrary::execK2_GetVoxelHeightGraphParameter);
	EXPECT_EQ(Get.Param<float>(TEXT("Value")), 7.f);
	ASSERT_EQ(Log.Messages.Num(), 1);
	EXPECT_EQ(Log.Messages[0], TEXT("Parameter Scale has type Double, but type Float was expected"));
}

TEST(VoxelParameterBlueprintLibrary, StampFailuresAreReported)
{
	struct FCase
	{
		const TCHAR* Name;
		bool bWithGraph;
		const TCHAR* Message;
	};
	// The first stamp exists but has no graph, so the name is not looked at. The second has a
	// graph without that name, and the message then lists what the graph does have.
	const FCase Cases[] = {
		{TEXT("Speed"), false, TEXT("Failed to get parameter: Graph is null")},
		{TEXT("Missing"), true, TEXT("Failed to get parameter: Failed to find Missing. Valid parameters: Speed (Float), Scale (Double)")},
	};
	for (const FCase& Case : Cases)
	{
		FStampMessageLog Log;
		FVoxelHeightGraphStampRef Stamp = Case.bWithGraph ? MakeStampRef() : FVoxelHeightGraphStampRef();
		float Value = 3.f;
		// The property gives the type of the memory that the last argument points to, so the two
		// must agree: here both are float.
		UVoxelParameterBlueprintLibrary::GetStampParameter(Stamp, Case.Name, UGraphStampTestCallSite::StaticClass()->FindFunctionByName(TEXT("GetFloat"))->FindPropertyByName(TEXT("Value")), &Value);
		EXPECT_EQ(Value, 3.f);
		ASSERT_EQ(Log.Messages.Num(), 1);
		EXPECT_EQ(Log.Messages[0], Case.Message);
	}

	// An empty reference; no value connected does nothing at all.
	FStampMessageLog Log;
	FVoxelHeightGraphStampRef Empty;
	// A new inner holder has no stamp in it, unlike a default reference, whose stamp merely lacks
	// a graph. That is why the message differs from the one in the cases above.
	Empty.Holder = FVoxelStampRefInner::Create();
	EXPECT_FALSE(UVoxelParameterBlueprintLibrary::HasVoxelHeightGraphParameter(Empty, TEXT("Speed")));
	UVoxelParameterBlueprintLibrary::SetStampParameter(Empty, TEXT("Speed"), nullptr, nullptr);
	ASSERT_EQ(Log.Messages.Num(), 1);
	EXPECT_EQ(Log.Messages[0], TEXT("Stamp is not valid"));
}

TEST(VoxelParameterBlueprintLibrary, ASculptSetterEditsTheWrapperInPlaceAndHandsItBack)
{
	FVoxelHeightSculptGraphWrapper Wrapper;
	Wrapper.Graph = &MakeParameterGraph<UVoxelHeightSculptGraph>();

	// Without an override the type's default is read, not the graph's value.
	FCallFrame Get(TEXT("SculptGetFloat"));
	Get.Param<FVoxelHeightSculptGraphWrapper>(TEXT("SculptGraph")) = Wrapper;
	Get.Param<FName>(TEXT("Name")) = TEXT("Speed");
	// Seeded with 9, so the 0 read below proves that the getter wrote the float default.
	Get.Param<float>(TEXT("Value")) = 9.f;
	Get.Call(&UVoxelParameterBlueprintLibrary::execK2_GetVoxelHeightSculptGraphParameter);
	EXPECT_EQ(Get.Param<float>(TEXT("Value")), 0.f);

	FCallFrame Set(TEXT("SculptSetFloat"));
	Set.Param<FVoxelHeightSculptGraphWrapper>(TEXT("SculptGraph")) = Wrapper;
	Set.Param<FName>(TEXT("Name")) = TEXT("Speed");
	Set.Param<float>(TEXT("Value")) = 4.f;
	Set.Call(&UVoxelParameterBlueprintLibrary::execK2_SetVoxelHeightSculptGraphParameter);
	const FVoxelHeightSculptGraphWrapper& In = Set.Param<FVoxelHeightSculptGraphWrapper>(TEXT("SculptGraph"));
	const FVoxelHeightSculptGraphWrapper& Out = Set.Param<FVoxelHeightSculptGraphWrapper>(TEXT("OutSculptGraph"));
	EXPECT_EQ(Out.Graph, Wrapper.Graph);
	// The edit must show both in the frame's own input slot and in the returned wrapper, under the
	// guid that Speed was given.
	for (const FVoxelHeightSculptGraphWrapper* Edited : {&In, &Out})
	{
		const FVoxelParameterValueOverride* Override = Edited->ParameterOverrides.GuidToValueOverride.Find(FGuid(1, 0, 0, 0));
		ASSERT_TRUE(Override);
		EXPECT_TRUE(Override->bEnable);
		EXPECT_EQ(Override->Value, FVoxelPinValue::Make(4.f));
	}

	// The frame is used again with its value at 0 from the first read, so 4 can come from the
	// override alone.
	Get.Param<FVoxelHeightSculptGraphWrapper>(TEXT("SculptGraph")) = Out;
	Get.Call(&UVoxelParameterBlueprintLibrary::execK2_GetVoxelHeightSculptGraphParameter);
	EXPECT_EQ(Get.Param<float>(TEXT("Value")), 4.f);
}

TEST(VoxelParameterBlueprintLibrary, SculptFailuresAreReported)
{
	FStampMessageLog Log;
	FVoxelHeightSculptGraphWrapper NoGraph;
	EXPECT_FALSE(UVoxelParameterBlueprintLibrary::HasVoxelHeightSculptGraphParameter(NoGraph, TEXT("Speed")));
	const FProperty* FloatProperty = UGraphStampTestCallSite::StaticClass()->FindFunctionByName(TEXT("SculptGetFloat"))->FindPropertyByName(TEXT("Value"));
	float Value = 1.f;
	UVoxelParameterBlueprintLibrary::GetSculptGraphParameter(NoGraph.Graph, NoGraph.ParameterOverrides, TEXT("Speed"), FloatProperty, &Value);

	FVoxelHeightSculptGraphWrapper Empty;
	Empty.Graph = NewObject<UVoxelHeightSculptGraph>(GetTransientPackage());
	UVoxelParameterBlueprintLibrary::SetSculptGraphParameter(Empty.Graph, Empty.ParameterOverrides, TEXT("Speed"), FloatProperty, &Value);
	// An unknown name must not leave an entry behind.
	EXPECT_TRUE(Empty.ParameterOverrides.GuidToValueOverride.IsEmpty());

	// One message per call, in call order: the existence check, the getter, then the setter. The
	// first two differ in the capital of Graph. The third list is empty because the new graph has
	// no parameters.
	const TArray<FString> Expected = {
		TEXT("Sculpt graph is not valid"),
		TEXT("Sculpt Graph is not valid"),
		TEXT("Failed to find Speed. Valid parameters: "),
	};
	EXPECT_EQ(Log.Messages, Expected);
	EXPECT_EQ(Value, 1.f);
}
