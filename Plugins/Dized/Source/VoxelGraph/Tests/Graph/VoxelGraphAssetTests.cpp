/*
 * Checks the graph asset's own bookkeeping: its terminal graphs and parameters keyed by guid,
 * lookups through a chain of base graphs, and the repairs made when a saved graph is loaded. The
 * first fixture roots every graph it makes and unroots them at teardown. The second adds a mounted
 * temporary directory and a helper that saves a graph, discards it and loads it back, so what is
 * compared afterwards comes from disk. The last test applies the same load path to files with one
 * byte altered.
 */
#include "VoxelGraphTestOwner.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "PinTypes/VoxelRuntimeCurve.h"
#include "PinTypes/VoxelSeed.h"
#include "UObject/UnrealType.h"
#include "Misc/Crc.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "UObject/UObjectHash.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace VoxelGraphTest;

namespace
{
	// Graphs made here stay alive until the test ends, whatever collects garbage meanwhile.
	class FVoxelGraphAssetTest : public testing::Test
	{
	protected:
		void TearDown() override
		{
			// Unrooting only lets a later collection take the graphs; nothing is destroyed here.
			for (UObject* Object : Rooted)
			{
				Object->RemoveFromRoot();
			}
		}

		UVoxelGraph* MakeGraph(UObject* Outer = nullptr, const TCHAR* Name = nullptr)
		{
			// An empty FName lets the engine choose a unique name, so several unnamed graphs can
			// share the transient package. The public and standalone flags are those of an asset,
			// which saving and reloading depend on.
			UVoxelGraph* Graph = NewObject<UVoxelGraph>(Outer ? Outer : GetTransientPackage(), Name ? FName(Name) : FName(), RF_Public | RF_Standalone);
			Graph->AddToRoot();
			Rooted.Add(Graph);
			return Graph;
		}

		// Holds plain pointers, so an entry must be taken out before its graph is collected.
		// SaveAndLoad does this when it swaps a graph for its loaded copy.
		TArray<UObject*> Rooted;
	};

	// Records the walk exactly as it happens, repeats included, so callers can check the order as
	// well as the content. Names, when given, runs parallel to the returned guids.
	TArray<FGuid> Visited(const UVoxelGraph& Graph, TArray<FName>* Names = nullptr)
	{
		TArray<FGuid> Guids;
		Graph.ForeachParameter([&](const FGuid& Guid, const FVoxelParameter& Parameter)
		{
			Guids.Add(Guid);
			if (Names)
			{
				Names->Add(Parameter.Name);
			}
		});
		return Guids;
	}
}

TEST_F(FVoxelGraphAssetTest, ANewGraphHasItsMainAndEditorGraphsUnderTheFixedGuids)
{
	// These guids are keys inside saved graphs. With other values, existing assets would no longer
	// have their main and editor graphs found.
	EXPECT_EQ(MainTerminalGraphGuid, FGuid(0, 0xFFFFFFFF, 0, 0x29A672A2));
	EXPECT_EQ(EditorTerminalGraphGuid, FGuid(0, 0xFFFFFFFF, 0, 0x7FEB8321));

	UVoxelGraph* Graph = MakeGraph();
	const TMap<FGuid, TObjectPtr<UVoxelTerminalGraph>>& Map = Graph->GetGuidToTerminalGraph();
	ASSERT_EQ(Map.Num(), 2);
	ASSERT_TRUE(Map.Contains(MainTerminalGraphGuid));
	ASSERT_TRUE(Map.Contains(EditorTerminalGraphGuid));
	UVoxelTerminalGraph* Main = Map[MainTerminalGraphGuid];
	UVoxelTerminalGraph* Editor = Map[EditorTerminalGraphGuid];
	EXPECT_EQ(Main->GetName(), TEXT("MainGraph"));
	EXPECT_EQ(Editor->GetName(), TEXT("EditorGraph"));
	EXPECT_EQ(Main->GetOuter(), Graph);
	EXPECT_TRUE(Main->HasAnyFlags(RF_Public));
	EXPECT_EQ(Main->GetGuid(), MainTerminalGraphGuid);
	EXPECT_EQ(Editor->GetGuid(), EditorTerminalGraphGuid);
	EXPECT_TRUE(Graph->HasMainTerminalGraph());
	EXPECT_EQ(&Graph->GetMainTerminalGraph(), Main);
	EXPECT_EQ(Graph->FindMainTerminalGraphInHierarchy(), Main);
	EXPECT_EQ(Graph->GetTerminalGraphGuids().Num(), 2);
	EXPECT_EQ(Graph->GetOutputNodeStruct(), nullptr);
	EXPECT_EQ(Graph->GetParameterOverridesProperty(), FindFProperty<FProperty>(UVoxelGraph::StaticClass(), TEXT("ParameterOverrides")));
	EXPECT_NE(Graph->GetParameterOverridesProperty(), nullptr);
	// The interface sits at its own offset inside the graph, so the cast from UObject must yield
	// the same adjusted pointer as the compile-time conversion.
	EXPECT_EQ(Cast<IVoxelParameterOverridesOwner>(static_cast<UObject*>(Graph)), static_cast<IVoxelParameterOverridesOwner*>(Graph));
	EXPECT_TRUE(UVoxelGraph::StaticClass()->ImplementsInterface(UVoxelParameterOverridesObjectOwner::StaticClass()));
	EXPECT_EQ(static_cast<IVoxelParameterOverridesOwner*>(Graph)->GetOwnerObject(), Graph);
}

TEST_F(FVoxelGraphAssetTest, ALoopingBaseChainIsTheGraphAlone)
{
	UVoxelGraph* A = MakeGraph();
	UVoxelGraph* B = MakeGraph();
	const FGuid OwnParameter = AddParameter(*A, TEXT("Own"), FVoxelPinType::Make<float>());
	const FGuid BaseParameter = AddParameter(*B, TEXT("Base"), FVoxelPinType::Make<float>());
	const FGuid Function = FGuid::NewGuid();
	// The function is placed in B alone, so finding it from A would mean that the walk had
	// followed the loop.
	B->GetGuidToTerminalGraph().Add(Function, NewObject<UVoxelTerminalGraph>(B, TEXT("Function")));
	A->SetBaseGraph(B);
	// This closes the loop, A to B and back to A. Setting the base does not refuse it, so the
	// detection has to happen in whatever walks the chain.
	B->SetBaseGraph(A);

	TArray<FString> Messages;
	{
		// The consumer takes the messages only while this block lasts, so the expected errors are
		// captured and checked for severity.
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message)
		{
			EXPECT_EQ(Message->Severity, EVoxelMessageSeverity::Error);
			Messages.Add(Message->ToString());
		});
		// On a loop the result is the starting graph alone, not the part of the chain walked so
		// far: B is left out although it was reached before the repeat.
		const TArray<UVoxelGraph*, TInlineAllocator<1>> BaseGraphs = A->GetBaseGraphs();
		ASSERT_EQ(BaseGraphs.Num(), 1);
		EXPECT_EQ(BaseGraphs[0], A);

		// Every walk stops at the guard.
		EXPECT_EQ(A->NumParameters(), 1);
		EXPECT_EQ(Visited(*A), TArray<FGuid>{OwnParameter});
		EXPECT_EQ(A->FindParameter(BaseParameter), nullptr);
		EXPECT_EQ(A->FindTerminalGraph(Function), nullptr);
		EXPECT_EQ(A->GetParameterGuids().Num(), 1);
		EXPECT_FALSE(A->GetTerminalGraphGuids().Contains(Function));
		EXPECT_EQ(A->GetMainTerminalGraph().GetBaseTerminalGraphs().Num(), 1);
		EXPECT_FALSE(A->HasParameter(TEXT("Base")));
	}
	// The first report must name both graphs by path, so a user can see which links form the loop.
	ASSERT_FALSE(Messages.IsEmpty());
	EXPECT_TRUE(Messages[0].StartsWith(TEXT("Hierarchy loop detected: "))) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_TRUE(Messages[0].Contains(A->GetPathName()));
	EXPECT_TRUE(Messages[0].Contains(B->GetPathName()));

	// A graph whose own base is itself.
	UVoxelGraph* Self = MakeGraph();
	Self->SetBaseGraph(Self);
	// Swallows the messages until the test ends, as only the result matters for this shortest
	// possible loop.
	FVoxelScopedMessageConsumer Quiet([](const TSharedRef<FVoxelMessage>&) {});
	EXPECT_EQ(Self->GetBaseGraphs().Num(), 1);
}

TEST_F(FVoxelGraphAssetTest, LookupsGoFromTheDerivedGraphToItsBases)
{
	UVoxelGraph* Base = MakeGraph();
	UVoxelGraph* Derived = MakeGraph();
	Derived->SetBaseGraph(Base);

	const FGuid Shared = AddParameter(*Base, TEXT("Shared"), FVoxelPinType::Make<float>());
	const FGuid BaseOnly = AddParameter(*Base, TEXT("BaseOnly"), FVoxelPinType::Make<int32>());
	// The same guid is declared again with another name and type. Identity follows the guid, so
	// this counts as an override of the base's parameter and not as a new one.
	Derived->GetGuidToParameter().Add(Shared, FVoxelParameter{TEXT("Redeclared"), FVoxelPinType::Make<double>()});
	const FGuid DerivedOnly = AddParameter(*Derived, TEXT("DerivedOnly"), FVoxelPinType::Make<bool>());

	ASSERT_NE(Derived->FindParameter(Shared), nullptr);
	EXPECT_EQ(Derived->FindParameter(Shared)->Name, FName(TEXT("Redeclared"))) << "the most derived declaration";
	EXPECT_EQ(Derived->FindParameter(BaseOnly)->Name, FName(TEXT("BaseOnly")));
	TArray<FName> Names;
	// The walk runs from base to derived and does not merge, so Shared is visited twice, first
	// under its base name. Lookup by guid goes the other way and finds the derived declaration
	// first.
	EXPECT_EQ(Visited(*Derived, &Names), (TArray<FGuid>{Shared, BaseOnly, Shared, DerivedOnly}));
	EXPECT_EQ(Names, (TArray<FName>{TEXT("Shared"), TEXT("BaseOnly"), TEXT("Redeclared"), TEXT("DerivedOnly")}));
	// Two declarations in each graph make 4, while the set of guids below has 3 because Shared is
	// in both.
	EXPECT_EQ(Derived->NumParameters(), 4);
	EXPECT_EQ(Derived->GetParameterGuids().Array(), (TArray<FGuid>{Shared, BaseOnly, DerivedOnly}));
	// An inherited parameter may be left without an override, but one that the graph declares
	// itself is always enabled.
	EXPECT_FALSE(Derived->ShouldForceEnableOverride(BaseOnly));
	EXPECT_TRUE(Derived->ShouldForceEnableOverride(DerivedOnly));

	UVoxelTerminalGraph* DerivedMain = Derived->GetGuidToTerminalGraph()[MainTerminalGraphGuid];
	UVoxelTerminalGraph* BaseMain = Base->GetGuidToTerminalGraph()[MainTerminalGraphGuid];
	EXPECT_EQ(Derived->FindTerminalGraph(MainTerminalGraphGuid), DerivedMain);
	EXPECT_EQ(DerivedMain->GetBaseTerminalGraphs().Array(), (TArray<UVoxelTerminalGraph*>{DerivedMain, BaseMain}));

	// A null entry is passed over; a missing main entry is remade on request.
	Derived->GetGuidToTerminalGraph()[MainTerminalGraphGuid] = nullptr;
	// The key is still present here with a null value, and the search moves on to the base. The
	// next lines remove the key altogether, which must lead to the same graph.
	EXPECT_EQ(Derived->FindTerminalGraph(MainTerminalGraphGuid), BaseMain);
	Derived->GetGuidToTerminalGraph().Remove(MainTerminalGraphGuid);
	EXPECT_FALSE(Derived->HasMainTerminalGraph());
	EXPECT_EQ(Derived->FindMainTerminalGraphInHierarchy(), BaseMain);
	// The old one is out of the way, as after an edit that deleted it.
	DerivedMain->Rename(TEXT("DeletedMainGraph"), nullptr);
	// This request creates the object under the name MainGraph. Two objects with one name cannot
	// share an outer, hence the rename just before.
	UVoxelTerminalGraph& Remade = Derived->GetMainTerminalGraph();
	EXPECT_EQ(Remade.GetName(), TEXT("MainGraph"));
	EXPECT_NE(&Remade, DerivedMain);
	EXPECT_EQ(Remade.GetOuter(), Derived);
	// The order of these three checks matters: GetPrivateGuid reads the stored value, still zero,
	// and GetGuid then fills it in from the graph's map, so the second private read sees the
	// change.
	EXPECT_EQ(Remade.GetPrivateGuid(), FGuid()) << "repaired on first use";
	EXPECT_EQ(Remade.GetGuid(), MainTerminalGraphGuid);
	EXPECT_EQ(Remade.GetPrivateGuid(), MainTerminalGraphGuid);
	// A zero guid is the answer for "not found". BaseMain is in Base's map only.
	EXPECT_EQ(Derived->FindTerminalGraphGuid(BaseMain), FGuid()) << "bases are not searched";
}

TEST_F(FVoxelGraphAssetTest, FunctionMembersAreInheritedFromTheBaseTerminalGraphs)
{
	UVoxelGraph* Base = MakeGraph();
	UVoxelGraph* Derived = MakeGraph();
	Derived->SetBaseGraph(Base);
	const FGuid Function = FGuid::NewGuid();
	// The two functions are tied together by the guid they are stored under in each graph. The
	// equal names play no part in it.
	UVoxelTerminalGraph* BaseFunction = NewObject<UVoxelTerminalGraph>(Base, TEXT("Function"));
	UVoxelTerminalGraph* DerivedFunction = NewObject<UVoxelTerminalGraph>(Derived, TEXT("Function"));
	Base->GetGuidToTerminalGraph().Add(Function, BaseFunction);
	Derived->GetGuidToTerminalGraph().Add(Function, DerivedFunction);

	const FGuid Shared = FGuid::NewGuid();
	const FGuid BaseInput = FGuid::NewGuid();
	FVoxelGraphFunctionInput Input;
	Input.Name = TEXT("Base");
	BaseFunction->GetGuidToFunctionInput().Add(Shared, Input);
	BaseFunction->GetGuidToFunctionInput().Add(BaseInput, Input);
	Input.Name = TEXT("Derived");
	DerivedFunction->GetGuidToFunctionInput().Add(Shared, Input);
	const FGuid Output = FGuid::NewGuid();
	BaseFunction->GetGuidToFunctionOutput().Add(Output, FVoxelGraphFunctionOutput());

	// Shared is in both maps and the derived entry wins; BaseInput is only in the base and is
	// inherited.
	EXPECT_EQ(DerivedFunction->FindInput(Shared)->Name, FName(TEXT("Derived")));
	EXPECT_EQ(DerivedFunction->FindInput(BaseInput)->Name, FName(TEXT("Base")));
	// Inputs and outputs are separate maps, so an output's guid finds nothing among the inputs.
	EXPECT_EQ(DerivedFunction->FindInput(Output), nullptr);
	EXPECT_NE(DerivedFunction->FindOutput(Output), nullptr);
	EXPECT_EQ(DerivedFunction->GetAllFunctionInputGuids().Array(), (TArray<FGuid>{Shared, BaseInput}));
	EXPECT_EQ(DerivedFunction->GetAllFunctionOutputGuids().Array(), TArray<FGuid>{Output});
	// Inheritance goes one way, and the base still sees just its own two inputs.
	EXPECT_EQ(BaseFunction->GetAllFunctionInputGuids().Num(), 2);
}

namespace
{
	// A content directory of its own, mounted at "/VoxelGraphAssetTests/".
	class FVoxelGraphPackageTest : public FVoxelGraphAssetTest
	{
	protected:
		void SetUp() override
		{
			// The process id keeps test processes running at the same time apart. Ids are reused,
			// so anything left behind by an earlier run is deleted first.
			const std::filesystem::path Path = std::filesystem::temp_directory_path() / ("KavriVoxelGraphAssetTests_" + std::to_string(getpid()));
			std::filesystem::remove_all(Path);
			std::filesystem::create_directories(Path);
			ContentDir = FString(Path.string().c_str()) + TEXT("/");
			// From here a package such as /VoxelGraphAssetTests/Repairs maps to a file in
			// ContentDir. The root and the directory both end in a slash, as the mapping swaps one
			// prefix for the other.
			FPackageName::RegisterMountPoint(TEXT("/VoxelGraphAssetTests/"), ContentDir);
		}
		void TearDown() override
		{
			// The graphs are unrooted first, then the mount goes, and the directory last, so no
			// mounted path ever points to a deleted directory.
			FVoxelGraphAssetTest::TearDown();
			FPackageName::UnRegisterMountPoint(TEXT("/VoxelGraphAssetTests/"), ContentDir);
			std::filesystem::remove_all(std::filesystem::path(TCHAR_TO_UTF8(*ContentDir)));
		}

		// Saves, takes everything out of memory and loads the graph again.
		UVoxelGraph* SaveAndLoad(UPackage* Package, UVoxelGraph* Graph)
		{
			// Both names are read before the rename below, which would otherwise change them and
			// send the load to the wrong path.
			const FString PackageName = Package->GetName();
			const FString ObjectPath = Graph->GetPathName();
			const FString Filename = FPackageName::LongPackageNameToFilename(PackageName, FPackageName::GetAssetPackageExtension());
			EXPECT_TRUE(UPackage::SavePackage(Package, Graph, *Filename));
			// Moves the old package out of the way, so that LoadObject cannot find the graph in
			// memory under its path and has to read the file.
			Package->Rename(*(PackageName + TEXT("_Unloaded")), nullptr);
			// The graph must leave Rooted before it is collected, or TearDown would call into a
			// dead object.
			Rooted.Remove(Graph);
			Graph->RemoveFromRoot();
			// Standalone objects can survive a collection without being referenced, so the flag
			// has to go as well as the root.
			Graph->ClearFlags(RF_Standalone);
			Graph->MarkAsGarbage();
			Package->MarkAsGarbage();
			CollectGarbage();

			UVoxelGraph* Loaded = LoadObject<UVoxelGraph>(nullptr, *ObjectPath);
			if (Loaded)
			{
				// The loaded copy takes the old graph's place in Rooted. On a failed load nothing
				// is rooted and the caller gets null.
				Loaded->AddToRoot();
				Rooted.Add(Loaded);
			}
			return Loaded;
		}

		FString ContentDir;
	};
}

TEST_F(FVoxelGraphPackageTest, LoadingRepairsTypesNamesAndGuids)
{
	UPackage* Package = CreatePackage(TEXT("/VoxelGraphAssetTests/Repairs"));
	UVoxelGraph* Graph = MakeGraph(Package, TEXT("Repairs"));

	const FGuid Speed = AddParameter(*Graph, TEXT("Speed"), FVoxelPinType::Make<float>());
	// The parameters up to Curve each set up one case for loading: a repeated name, no name, a
	// buffer type, a buffer array, no type, and a curve type that has a runtime form.
	const FGuid SpeedAgain = AddParameter(*Graph, TEXT("Speed"), FVoxelPinType::Make<int32>());
	const FGuid Unnamed = AddParameter(*Graph, TEXT("None"), FVoxelPinType::Make<float>());
	const FGuid Buffer = AddParameter(*Graph, TEXT("Buffer"), FVoxelPinType::Make<float>().GetBufferType());
	const FGuid Array = AddParameter(*Graph, TEXT("Array"), FVoxelPinType::Make<float>().GetBufferArrayType());
	const FGuid Invalid = AddParameter(*Graph, TEXT("Invalid"), FVoxelPinType());
	const FGuid Curve = AddParameter(*Graph, TEXT("Curve"), FVoxelPinType::Make<FVoxelCurve>());

	// A function saved under a zero key, and a null entry.
	UVoxelTerminalGraph* Function = NewObject<UVoxelTerminalGraph>(Graph, TEXT("Function"));
	Graph->GetGuidToTerminalGraph().Add(FGuid(), Function);
	Graph->GetGuidToTerminalGraph().Add(FGuid::NewGuid(), nullptr);
	FVoxelGraphFunctionInput Input;
	Input.Type = FVoxelPinType::Make<int32>();
	// The default is a float on an int32 input, so loading must convert it. Input also has no name
	// and is added twice, which forces a made-up name to be made unique.
	Input.DefaultPinValue = FVoxelPinValue::Make(2.5f);
	const FGuid InputA = FGuid::NewGuid();
	const FGuid InputB = FGuid::NewGuid();
	Function->GetGuidToFunctionInput().Add(InputA, Input);
	Function->GetGuidToFunctionInput().Add(InputB, Input);
	FVoxelGraphFunctionOutput Output;
	const FGuid OutputGuid = FGuid::NewGuid();
	Function->GetGuidToFunctionOutput().Add(OutputGuid, Output);
	FVoxelGraphLocalVariable Variable;
	Variable.Name = TEXT("Value");
	Variable.Type = FVoxelPinType::Make<FVoxelCurve>();
	const FGuid VariableGuid = FGuid::NewGuid();
	Function->GetGuidToLocalVariable().Add(VariableGuid, Variable);
	Function->bDisableNodeMerging = true;
	// Two parameters are called Speed at this point. The value has to be readable under that name
	// after loading, when only the first still bears it.
	ASSERT_TRUE(Graph->SetParameter(TEXT("Speed"), FVoxelPinValue::Make(4.f)));

	UVoxelGraph* Loaded = SaveAndLoad(Package, Graph);
	ASSERT_NE(Loaded, nullptr);

	const TMap<FGuid, FVoxelParameter>& Parameters = Loaded->GetGuidToParameter();
	ASSERT_EQ(Parameters.Num(), 7);
	EXPECT_EQ(Parameters[Speed].Name, FName(TEXT("Speed")));
	// An FName stores its number one higher than it displays, so the internal number 1 reads as
	// Speed_0.
	EXPECT_EQ(Parameters[SpeedAgain].Name, FName(FName(TEXT("Speed")), 1)) << "the next number suffix";
	EXPECT_EQ(Parameters[SpeedAgain].Name.ToString(), TEXT("Speed_0"));
	EXPECT_EQ(Parameters[Unnamed].Name, FName(TEXT("Parameter")));
	// Only the plain buffer loses its buffer form. A buffer array is a type in its own right and
	// keeps it.
	EXPECT_EQ(Parameters[Buffer].Type, FVoxelPinType::Make<float>()) << "a plain buffer parameter is uniform";
	EXPECT_EQ(Parameters[Array].Type, FVoxelPinType::Make<float>().GetBufferArrayType());
	EXPECT_EQ(Parameters[Invalid].Type, FVoxelPinType::Make<float>());
	EXPECT_EQ(Parameters[Curve].Type, FVoxelPinType::Make<FVoxelRuntimeCurveRef>());
	EXPECT_EQ(Loaded->GetParameter(TEXT("Speed")).Get<float>(), 4.f);

	const TMap<FGuid, TObjectPtr<UVoxelTerminalGraph>>& TerminalGraphs = Loaded->GetGuidToTerminalGraph();
	// The main, editor and function graphs remain.
	ASSERT_EQ(TerminalGraphs.Num(), 3) << "the null entry is dropped";
	EXPECT_FALSE(TerminalGraphs.Contains(FGuid()));
	UVoxelTerminalGraph* LoadedFunction = nullptr;
	// The function was given a new key on loading that the test cannot know, so it is looked up by
	// object name. Along the way every graph must agree with its key and belong to the loaded
	// graph.
	for (const auto& It : TerminalGraphs)
	{
		EXPECT_EQ(It.Value->GetPrivateGuid(), It.Key);
		EXPECT_EQ(It.Value->GetOuter(), Loaded);
		if (It.Value->GetName() == TEXT("Function"))
		{
			LoadedFunction = It.Value;
		}
	}
	ASSERT_NE(LoadedFunction, nullptr);
	EXPECT_TRUE(LoadedFunction->GetPrivateGuid().IsValid()) << "a fresh key for the zero one";
	EXPECT_NE(LoadedFunction->GetPrivateGuid(), MainTerminalGraphGuid);
	EXPECT_TRUE(LoadedFunction->bDisableNodeMerging);
	EXPECT_EQ(TerminalGraphs[MainTerminalGraphGuid]->GetName(), TEXT("MainGraph"));

	TMap<FGuid, FVoxelGraphFunctionInput>& Inputs = LoadedFunction->GetGuidToFunctionInput();
	EXPECT_EQ(Inputs[InputA].Name, FName(TEXT("MyMember")));
	EXPECT_EQ(Inputs[InputB].Name.ToString(), TEXT("MyMember_0"));
	ASSERT_TRUE(Inputs[InputA].DefaultPinValue.Is<int32>()) << "defaults follow their input's type";
	// The saved 2.5 becomes 2.
	EXPECT_EQ(Inputs[InputA].DefaultPinValue.Get<int32>(), 2);
	EXPECT_EQ(LoadedFunction->GetGuidToFunctionOutput()[OutputGuid].Name, FName(TEXT("MyMember"))) << "unique per map only";
	EXPECT_EQ(LoadedFunction->GetGuidToLocalVariable()[VariableGuid].Type, FVoxelPinType::Make<FVoxelRuntimeCurveRef>());
}

TEST_F(FVoxelGraphPackageTest, ABaseGraphReferenceAndOverridesSurviveALoad)
{
	// Base is never saved. It stays rooted in memory, so the loaded graph's reference must resolve
	// to this very object.
	UVoxelGraph* Base = MakeGraph(CreatePackage(TEXT("/VoxelGraphAssetTests/Base")), TEXT("Base"));
	const FGuid Height = AddParameter(*Base, TEXT("Height"), FVoxelPinType::Make<float>());
	const FGuid Seed = AddParameter(*Base, TEXT("Seed"), FVoxelPinType::Make<FVoxelSeed>());
	UPackage* Package = CreatePackage(TEXT("/VoxelGraphAssetTests/Derived"));
	UVoxelGraph* Derived = MakeGraph(Package, TEXT("Derived"));
	Derived->SetBaseGraph(Base);
	ASSERT_TRUE(Derived->SetParameter(TEXT("Height"), FVoxelPinValue::Make(7.f)));
	// The parameter is declared as FVoxelSeed, but its value is set and read back as
	// FVoxelExposedSeed, the form that holds the text.
	ASSERT_TRUE(Derived->SetParameter(TEXT("Seed"), FVoxelPinValue::Make(FVoxelExposedSeed{TEXT("Forest")})));
	// A copy, because Derived itself is discarded by SaveAndLoad before the comparison.
	const FVoxelParameterOverrides Overrides = Derived->GetParameterOverrides();

	UVoxelGraph* Loaded = SaveAndLoad(Package, Derived);
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Loaded->GetBaseGraph(), Base);
	EXPECT_TRUE(Loaded->GetParameterOverrides() == Overrides);
	EXPECT_EQ(Loaded->GetParameter(TEXT("Height")).Get<float>(), 7.f);
	EXPECT_EQ(Loaded->GetParameter(TEXT("Seed")).Get<FVoxelExposedSeed>().Seed, TEXT("Forest"));
	EXPECT_EQ(Loaded->FindParameter(Height)->Name, FName(TEXT("Height")));
	EXPECT_EQ(Loaded->FindParameter(Seed)->Name, FName(TEXT("Seed")));
}

TEST(VoxelEditedDocumentInfoTest, DefaultsToNoDocumentAtTheOriginWithNoZoom)
{
	const FVoxelEditedDocumentInfo Info;
	EXPECT_TRUE(Info.EdGraph.IsNull());
	EXPECT_EQ(Info.ViewLocation, FVector2D::ZeroVector);
	EXPECT_EQ(Info.ZoomAmount, -1.f);
	const UScriptStruct* Struct = FVoxelEditedDocumentInfo::StaticStruct();
	EXPECT_EQ(Struct->GetName(), TEXT("VoxelEditedDocumentInfo"));
	// The properties are looked up by name, so renaming a member breaks this check even if the
	// defaults still hold.
	EXPECT_NE(FindFProperty<FProperty>(Struct, TEXT("EdGraph")), nullptr);
	EXPECT_NE(FindFProperty<FProperty>(Struct, TEXT("ViewLocation")), nullptr);
	EXPECT_NE(FindFProperty<FProperty>(Struct, TEXT("ZoomAmount")), nullptr);
}

TEST_F(FVoxelGraphPackageTest, EveryChangedByteLoadsRepairedOrNotAtAll)
{
	UPackage* Package = CreatePackage(TEXT("/VoxelGraphAssetTests/Bytes"));
	UVoxelGraph* Graph = MakeGraph(Package, TEXT("Bytes"));
	AddParameter(*Graph, TEXT("Speed"), FVoxelPinType::Make<float>().GetBufferType());
	AddParameter(*Graph, TEXT("Seed"), FVoxelPinType::Make<FVoxelSeed>());
	ASSERT_TRUE(Graph->SetParameter(TEXT("Speed"), FVoxelPinValue::Make(2.f)));
	UVoxelTerminalGraph* Function = NewObject<UVoxelTerminalGraph>(Graph, TEXT("Function"));
	Graph->GetGuidToTerminalGraph().Add(FGuid::NewGuid(), Function);
	Function->GetGuidToFunctionInput().Add(FGuid::NewGuid(), FVoxelGraphFunctionInput());
	const FString Filename = FPackageName::LongPackageNameToFilename(Package->GetName(), FPackageName::GetAssetPackageExtension());
	ASSERT_TRUE(UPackage::SavePackage(Package, Graph, *Filename));
	// The untouched bytes are kept, and each round starts from a copy, so changes never add up.
	TArray<uint8> Good;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Good, *Filename));
	Package->Rename(TEXT("/VoxelGraphAssetTests/Bytes_Saved"), nullptr);

	// Each byte changed and the file signed again, as a forger would: the damage reaches the
	// graph's load repairs, which must leave a consistent graph whenever the package loads.
	int32 NumLoaded = 0;
	// The last four bytes are the checksum and are left out. For a file of 1000 bytes, Index runs
	// from 0 to 995 and the checksum starts at 996.
	for (int32 Index = 0; Index + int32(sizeof(uint32)) < Good.Num(); ++Index)
	{
		TArray<uint8> Bytes = Good;
		// Flipping all eight bits guarantees a different byte whatever its value was, for example
		// 0x00 becomes 0xFF.
		Bytes[Index] ^= 0xFF;
		const int32 ChecksumOffset = Bytes.Num() - int32(sizeof(uint32));
		// The checksum covers everything before itself. Without this step every altered file would
		// fail on the checksum, and the code behind it would never run.
		const uint32 Checksum = FCrc::MemCrc32(Bytes.GetData(), ChecksumOffset);
		std::memcpy(Bytes.GetData() + ChecksumOffset, &Checksum, sizeof(Checksum));

		UPackage* Loaded = LoadPackageFromBytes(Bytes);
		if (!Loaded)
		{
			// Refusing the file is an accepted result; only a graph that does load has to be
			// consistent.
			continue;
		}
		++NumLoaded;
		TArray<UObject*> Objects;
		GetObjectsWithPackage(Loaded, Objects);
		for (UObject* Object : Objects)
		{
			UVoxelGraph* LoadedGraph = Cast<UVoxelGraph>(Object);
			if (!LoadedGraph)
			{
				continue;
			}
			TSet<FName> Names;
			for (const auto& It : LoadedGraph->GetGuidToParameter())
			{
				EXPECT_TRUE(It.Value.Type.IsValid()) << Index;
				EXPECT_FALSE(Names.Contains(It.Value.Name)) << Index;
				Names.Add(It.Value.Name);
			}
			for (const auto& It : LoadedGraph->GetGuidToTerminalGraph())
			{
				// This stops the test on a null entry, since the checks below call through the
				// pointer.
				ASSERT_NE(It.Value, nullptr) << Index;
				EXPECT_TRUE(It.Key.IsValid()) << Index;
				EXPECT_EQ(It.Value->GetOuter(), LoadedGraph) << Index;
				// The reverse lookup gives the key the graph is stored under, and the graph's own
				// guid has to match it.
				EXPECT_EQ(It.Value->GetPrivateGuid(), LoadedGraph->FindTerminalGraphGuid(It.Value)) << Index;
			}
			(void)LoadedGraph->GetParameter(TEXT("Speed"));
		}
		for (UObject* Object : Objects)
		{
			// Everything from this round must be gone before the next one, or the following load
			// could meet a package of the same name still in memory.
			Object->ClearFlags(RF_Standalone);
			Object->MarkAsGarbage();
		}
		Loaded->MarkAsGarbage();
		CollectGarbage();
	}
	// Without this the test would pass even if every altered file were refused and no graph had
	// been checked.
	EXPECT_GT(NumLoaded, 0) << "some changes only alter values";
}
