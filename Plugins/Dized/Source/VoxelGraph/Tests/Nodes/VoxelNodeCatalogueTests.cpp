/*
 * Fixes the reflected shape of the node types: their direct supers, struct flags, property names
 * and order, initial values, copying and enumerations. Tables pair a struct or enum with what
 * reflection should report, and a trace or message names the failing entry. Initial values are
 * read through FConstructedStruct, which builds a struct with the reflection operations on memory
 * filled with a garbage pattern, so a field that is left uninitialized does not pass as zero.
 * PropertyNames supplies the property lists, and its second argument decides whether inherited
 * properties are included.
 */
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelAdvancedNoiseNodes.h"
#include "Nodes/VoxelBooleanNodes.h"
#include "Nodes/VoxelCallFunctionNodes.h"
#include "Graph/VoxelFunctionLibraryAsset.h"
#include "Graph/VoxelGraph.h"
#include "Nodes/VoxelClampNodes.h"
#include "Nodes/VoxelComparisonNodes.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelFilterBufferNodes.h"
#include "Nodes/VoxelFloatMathNodes.h"
#include "Nodes/VoxelFunctionInputNodes.h"
#include "Nodes/VoxelInterpolateNodes.h"
#include "Nodes/VoxelLerpNodes.h"
#include "Nodes/VoxelLocalVariableNodes.h"
#include "Nodes/VoxelNode_CustomizeParameter.h"
#include "Nodes/VoxelNode_Equal.h"
#include "Nodes/VoxelNode_FunctionOutput.h"
#include "Nodes/VoxelNode_HeightSplitter.h"
#include "Nodes/VoxelNode_MakeValue.h"
#include "Nodes/VoxelNode_Parameter.h"
#include "Nodes/VoxelNode_Select.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelNoiseNodes.h"
#include "Nodes/VoxelOperatorNodes.h"
#include "Nodes/VoxelOutputNode.h"
#include "Nodes/VoxelPositionSpace.h"
#include "Nodes/VoxelPreviewDataNode.h"
#include "Nodes/VoxelRandomNodes.h"
#include "Nodes/VoxelRoundingNodes.h"
#include "Nodes/VoxelTemplateNode.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
	// Returns names in iteration order: the struct's own properties in declared order, then those
	// of its super. Tests compare whole lists, so the order counts. Standard strings and vectors
	// are used since gtest can print them.
	std::vector<std::string> PropertyNames(const UStruct* Struct, const EFieldIteratorFlags Super = EFieldIteratorFlags::IncludeSuper)
	{
		std::vector<std::string> Names;
		for (TFieldIterator<FProperty> It(Struct, Super); It; ++It)
		{
			Names.push_back(TCHAR_TO_UTF8(*It->GetName()));
		}
		return Names;
	}

	// A value built by the structure operations on memory that held garbage, as the engine
	// builds a structure it only knows by name.
	class FConstructedStruct
	{
	public:
		// Allocates 64 spare bytes so that the start can be moved up to a 64-byte boundary, as the
		// vector itself does not promise that alignment.
		explicit FConstructedStruct(const UScriptStruct* InStruct)
			: Struct(InStruct)
			, Memory(InStruct->GetStructureSize() + 64)
		{
			// Rounds up to the next multiple of 64. An address 16 past a boundary moves by 48; an
			// aligned one moves by (64 - 0) % 64 = 0. The shift is at most 63, so the struct still
			// fits in the buffer.
			Data = Memory.data() + (64 - reinterpret_cast<uintptr_t>(Memory.data()) % 64) % 64;
			// Must come before InitializeStruct. A field which that call misses then reads as 0xAB
			// bytes and not as a plausible zero.
			std::memset(Data, 0xAB, Struct->GetStructureSize());
			Struct->InitializeStruct(Data);
		}
		~FConstructedStruct()
		{
			// Runs before the members are destroyed, so the memory is still there while the struct
			// releases what it holds.
			Struct->DestroyStruct(Data);
		}
		// Data points into this object's own Memory. A copied pointer would refer to the other
		// object's buffer, and the struct there would be destroyed twice.
		FConstructedStruct(const FConstructedStruct&) = delete;
		FConstructedStruct& operator=(const FConstructedStruct&) = delete;

		const FProperty* Find(const TCHAR* Name) const
		{
			return Struct->FindPropertyByName(FName(Name));
		}
		// Reads a property in place by name. The check stops on an unknown name or a size
		// mismatch, but equal size is the only test of T, so the caller must name the right type.
		// The reference is valid as long as this object lives.
		template<typename T>
		const T& Get(const TCHAR* Name) const
		{
			const FProperty* Property = Find(Name);
			check(Property && Property->GetSize() == sizeof(T));
			return *Property->ContainerPtrToValuePtr<T>(Data);
		}

	private:
		const UScriptStruct* Struct;
		// Must not be resized after construction, or Data would dangle.
		std::vector<uint8> Memory;
		uint8* Data = nullptr;
	};
}

TEST(VoxelNodeCatalogue, AdvancedNoiseFoundByNameCarriesTheNodeRecordOnly)
{
	// With a null outer the full path is needed: the script package, then the struct name without
	// its F prefix.
	const UScriptStruct* Struct = FindObject<UScriptStruct>(nullptr, TEXT("/Script/VoxelGraph.VoxelNode_AdvancedNoise2D"));
	ASSERT_NE(Struct, nullptr);
	EXPECT_EQ(Struct, FVoxelNode_AdvancedNoise2D::StaticStruct());
	EXPECT_EQ(Struct->GetSuperStruct(), FVoxelNode::StaticStruct());
	// The three names come from the FVoxelNode base.
	EXPECT_EQ(PropertyNames(Struct), (std::vector<std::string>{"NodeGuid", "Version", "SerializedDataProperty"}));
	// The node adds no reflected property of its own, so its three properties above are purely
	// inherited.
	EXPECT_TRUE(PropertyNames(Struct, EFieldIteratorFlags::ExcludeSuper).empty());
}

TEST(VoxelNodeCatalogue, SupersFollowTheFamilies)
{
	// Super is the immediate parent, not just some ancestor, so inserting or removing a class
	// between two entries shows up here. A null super marks a plain record that is not a node.
	const struct
	{
		const UScriptStruct* Struct;
		const UScriptStruct* Super;
	} Cases[] = {
		{ FVoxelTemplateNode::StaticStruct(), FVoxelNode::StaticStruct() },
		{ FVoxelComputeNode::StaticStruct(), FVoxelNode::StaticStruct() },
		{ FVoxelOutputNode::StaticStruct(), FVoxelNode::StaticStruct() },
		{ FVoxelPreviewDataNode::StaticStruct(), FVoxelNode::StaticStruct() },
		// Derived from the equality node, not from the node base.
		{ FVoxelNode_NotEqual::StaticStruct(), FVoxelNode_Equal::StaticStruct() },
		{ FVoxelNode_CallMemberFunction::StaticStruct(), FVoxelNode_CallFunction::StaticStruct() },
		{ FVoxelNode_CallParentMainGraph::StaticStruct(), FVoxelNode_CallFunction::StaticStruct() },
		{ FVoxelNode_FunctionInput_WithDefaults::StaticStruct(), FVoxelNode_FunctionInputBase::StaticStruct() },
		// Unary although only Float and Double compute nodes exist for it.
		{ FVoxelTemplateNode_OneMinus::StaticStruct(), FVoxelTemplateNode_UnaryOperator::StaticStruct() },
		{ FVoxelTemplateNode_UnaryOperator::StaticStruct(), FVoxelTemplateNode_OperatorBase::StaticStruct() },
		{ FVoxelTemplateNode_Add::StaticStruct(), FVoxelTemplateNode_CommutativeAssociativeOperator::StaticStruct() },
		{ FVoxelTemplateNode_Subtract::StaticStruct(), FVoxelTemplateNode_BinaryOperator::StaticStruct() },
		{ FVoxelTemplateNode_Clamp::StaticStruct(), FVoxelTemplateNode_ClampBase::StaticStruct() },
		{ FVoxelTemplateNode_MappedRangeValueUnclamped::StaticStruct(), FVoxelTemplateNode_MappedClampBase::StaticStruct() },
		{ FVoxelTemplateNode_MappedClampBase::StaticStruct(), FVoxelTemplateNode_AbstractClampBase::StaticStruct() },
		{ FVoxelTemplateNode_GreaterEqual::StaticStruct(), FVoxelTemplateNode_CompareBase::StaticStruct() },
		{ FVoxelTemplateNode_BooleanNAND::StaticStruct(), FVoxelTemplateNode_MultiInputBooleanNode::StaticStruct() },
		{ FVoxelTemplateNode_SmoothStep::StaticStruct(), FVoxelTemplateNode_LerpBase::StaticStruct() },
		{ FVoxelTemplateNode_Floor::StaticStruct(), FVoxelTemplateNode_AbstractMathConvert::StaticStruct() },
		{ FVoxelTemplateNode_Atan2Degrees::StaticStruct(), FVoxelTemplateNode_FloatMathNode::StaticStruct() },
		{ FVoxelTemplateNode_Interpolate::StaticStruct(), FVoxelTemplateNode::StaticStruct() },
		{ FVoxelTemplateNode_RandomVector::StaticStruct(), FVoxelTemplateNode::StaticStruct() },
		{ FVoxelTemplateNode_FilterBuffer::StaticStruct(), FVoxelTemplateNode::StaticStruct() },
		// Every compute node derives directly from the compute-node base.
		{ FVoxelComputeNode_Floor_DoubleToInt64::StaticStruct(), FVoxelComputeNode::StaticStruct() },
		{ FVoxelComputeNode_Max_Int64::StaticStruct(), FVoxelComputeNode::StaticStruct() },
		{ FVoxelComputeNode_TrueDistanceCellularNoise3D::StaticStruct(), FVoxelComputeNode::StaticStruct() },
		{ FVoxelComputeNode_RandomRotator::StaticStruct(), FVoxelComputeNode::StaticStruct() },
		{ FVoxelNode_MakeSeeds::StaticStruct(), FVoxelNode::StaticStruct() },
		// Plain records.
		{ FVoxelFunctionNodeMetadataMap::StaticStruct(), nullptr },
		{ FVoxelRandomVectorSettings::StaticStruct(), nullptr },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Struct->GetName()));
		EXPECT_EQ(Case.Struct->GetSuperStruct(), Case.Super);
		// The outer of a native struct is its script package, which ties the type to this module.
		EXPECT_EQ(Case.Struct->GetOuter()->GetName(), TEXT("/Script/VoxelGraph"));
		EXPECT_TRUE(Case.Struct->HasAnyStructFlags(STRUCT_Native));
		// Nodes are exported from the module; the two plain records are not.
		EXPECT_EQ(Case.Struct->HasAnyStructFlags(STRUCT_RequiredAPI), Case.Super != nullptr);
	}
}

TEST(VoxelNodeCatalogue, ReflectedPropertiesInOrder)
{
	// OwnProperties leaves out inherited ones, and an empty list asserts that the type adds
	// nothing. Renaming, reordering or adding a reflected property of a listed struct therefore
	// requires an edit here.
	const struct
	{
		const UScriptStruct* Struct;
		std::vector<std::string> OwnProperties;
	} Cases[] = {
		{ FVoxelNode_CallFunction::StaticStruct(), {} },
		{ FVoxelNode_CallMemberFunction::StaticStruct(), { "Guid", "ContextOverride" } },
		{ FVoxelNode_CallExternalFunction::StaticStruct(), { "FunctionLibrary", "Guid" } },
		{ FVoxelNode_CallParentMainGraph::StaticStruct(), { "ContextOverride" } },
		{ FVoxelNode_FunctionInputBase::StaticStruct(), { "Guid" } },
		{ FVoxelNode_FunctionInput::StaticStruct(), {} },
		{ FVoxelNode_FunctionInput_WithDefaults::StaticStruct(), { "bHasDefaultNode", "bHasPreviewNode", "DefaultValue" } },
		{ FVoxelNode_LocalVariableDeclaration::StaticStruct(), { "Guid" } },
		{ FVoxelNode_LocalVariableUsage::StaticStruct(), { "Guid" } },
		{ FVoxelNode_CustomizeParameter::StaticStruct(), { "ParameterGuid", "ParameterName" } },
		{ FVoxelNode_FunctionOutput::StaticStruct(), { "Guid" } },
		{ FVoxelNode_HeightSplitter::StaticStruct(), { "NumLayerPins" } },
		{ FVoxelNode_MakeValue::StaticStruct(), { "Value" } },
		{ FVoxelNode_Parameter::StaticStruct(), { "ParameterGuid", "ParameterName" } },
		{ FVoxelNode_Select::StaticStruct(), { "NumIntegerOptions" } },
		{ FVoxelNode_UFunction::StaticStruct(), { "Function", "CachedName", "CachedPath", "MetadataMapCache" } },
		{ FVoxelNode_MakeSeeds::StaticStruct(), { "NumNewSeeds" } },
		{ FVoxelTemplateNode_FilterBuffer::StaticStruct(), { "NumBufferPins" } },
		{ FVoxelFunctionNodeMetadataMap::StaticStruct(), { "MetadataMap" } },
		{ FVoxelRandomVectorSettings::StaticStruct(), { "Type", "RangeX", "RangeY", "RangeZ" } },
		{ FVoxelTemplateNode::StaticStruct(), {} },
		{ FVoxelComputeNode_Add_Float::StaticStruct(), {} },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Struct->GetName()));
		EXPECT_EQ(PropertyNames(Case.Struct, EFieldIteratorFlags::ExcludeSuper), Case.OwnProperties);
	}

	// The four function-input nodes carry their base's GUID (own fields come before the super's).
	EXPECT_EQ(PropertyNames(FVoxelNode_FunctionInputPreview::StaticStruct()),
		(std::vector<std::string>{"Guid", "NodeGuid", "Version", "SerializedDataProperty"}));

	// The edit flag decides whether a property can be changed in a details panel. Value has it,
	// the option count of Select does not, and the random vector settings have it on each of their
	// properties.
	EXPECT_TRUE(FVoxelNode_MakeValue::StaticStruct()->FindPropertyByName(TEXT("Value"))->HasAnyPropertyFlags(CPF_Edit));
	EXPECT_FALSE(FVoxelNode_Select::StaticStruct()->FindPropertyByName(TEXT("NumIntegerOptions"))->HasAnyPropertyFlags(CPF_Edit));
	for (TFieldIterator<FProperty> It(FVoxelRandomVectorSettings::StaticStruct()); It; ++It)
	{
		EXPECT_TRUE(It->HasAnyPropertyFlags(CPF_Edit)) << TCHAR_TO_UTF8(*It->GetName());
	}

	// CastField returns null for a missing property as well as for one of another kind, so the
	// null check below covers both.
	const FMapProperty* Cache = CastField<FMapProperty>(FVoxelNode_UFunction::StaticStruct()->FindPropertyByName(TEXT("MetadataMapCache")));
	ASSERT_NE(Cache, nullptr);
	EXPECT_NE(CastField<FNameProperty>(Cache->KeyProp), nullptr);
	const FStructProperty* CacheValue = CastField<FStructProperty>(Cache->ValueProp);
	ASSERT_NE(CacheValue, nullptr);
	// The key and value types are checked separately, because the map property alone says nothing
	// about what it maps.
	EXPECT_EQ(CacheValue->Struct, FVoxelFunctionNodeMetadataMap::StaticStruct());

	// The base class of object properties is used, so the check does not depend on how the pointer
	// is declared. PropertyClass is what limits the objects the property accepts.
	const FObjectPropertyBase* Function = CastField<FObjectPropertyBase>(FVoxelNode_UFunction::StaticStruct()->FindPropertyByName(TEXT("Function")));
	ASSERT_NE(Function, nullptr);
	EXPECT_EQ(Function->PropertyClass, UFunction::StaticClass());

	const FObjectPropertyBase* Library = CastField<FObjectPropertyBase>(FVoxelNode_CallExternalFunction::StaticStruct()->FindPropertyByName(TEXT("FunctionLibrary")));
	ASSERT_NE(Library, nullptr);
	EXPECT_EQ(Library->PropertyClass, UVoxelFunctionLibraryAsset::StaticClass());
	const FObjectPropertyBase* Context = CastField<FObjectPropertyBase>(FVoxelNode_CallParentMainGraph::StaticStruct()->FindPropertyByName(TEXT("ContextOverride")));
	ASSERT_NE(Context, nullptr);
	EXPECT_EQ(Context->PropertyClass, UVoxelGraph::StaticClass());
}

TEST(VoxelNodeCatalogue, InitialValuesThroughTheStructureOperations)
{
	{
		// Two options are the starting count. The zero GUID and version also prove that the base's
		// fields are initialized, as the buffer was filled with 0xAB beforehand.
		const FConstructedStruct Select(FVoxelNode_Select::StaticStruct());
		EXPECT_EQ(Select.Get<int32>(TEXT("NumIntegerOptions")), 2);
		EXPECT_EQ(Select.Get<FGuid>(TEXT("NodeGuid")), FGuid());
		EXPECT_EQ(Select.Get<int32>(TEXT("Version")), 0);
	}
	// Nodes with generated pins that begin with one of them, unlike Select, which begins with two.
	const struct
	{
		const UScriptStruct* Struct;
		const TCHAR* Property;
	} StartAtOne[] = {
		{ FVoxelNode_MakeSeeds::StaticStruct(), TEXT("NumNewSeeds") },
		{ FVoxelNode_HeightSplitter::StaticStruct(), TEXT("NumLayerPins") },
		{ FVoxelTemplateNode_FilterBuffer::StaticStruct(), TEXT("NumBufferPins") },
	};
	for (const auto& Case : StartAtOne)
	{
		const FConstructedStruct Value(Case.Struct);
		EXPECT_EQ(Value.Get<int32>(Case.Property), 1) << TCHAR_TO_UTF8(Case.Property);
	}
	{
		const FConstructedStruct Input(FVoxelNode_FunctionInput_WithDefaults::StaticStruct());
		EXPECT_FALSE(Input.Get<bool>(TEXT("bHasDefaultNode")));
		EXPECT_FALSE(Input.Get<bool>(TEXT("bHasPreviewNode")));
		EXPECT_EQ(Input.Get<FGuid>(TEXT("Guid")), FGuid());
		// The default value starts as an invalid pin value, which matches bHasDefaultNode being
		// false: neither offers a default yet.
		EXPECT_FALSE(Input.Get<FVoxelPinValue>(TEXT("DefaultValue")).IsValid());
	}
	{
		const FConstructedStruct Parameter(FVoxelNode_Parameter::StaticStruct());
		EXPECT_TRUE(Parameter.Get<FName>(TEXT("ParameterName")).IsNone());
	}
	{
		const FConstructedStruct Function(FVoxelNode_UFunction::StaticStruct());
		// T has to be the stored pointer type, since Get compares its size with that of the
		// property.
		EXPECT_EQ(Function.Get<TObjectPtr<UFunction>>(TEXT("Function")), nullptr);
		EXPECT_TRUE(Function.Get<FString>(TEXT("CachedPath")).IsEmpty());
	}
}

TEST(VoxelNodeCatalogue, NodesCopyAndStayTheirOwnType)
{
	FVoxelNode_Select Select;
	Select.NumIntegerOptions = 5;
	FVoxelNode_Select Copy;
	// The destination comes first. Copy starts with the default of 2 options, so reading 5 proves
	// that the value was transferred.
	FVoxelNode_Select::StaticStruct()->CopyScriptStruct(&Copy, &Select);
	EXPECT_EQ(Copy.NumIntegerOptions, 5);

	const FVoxelNode_NotEqual NotEqual;
	const FVoxelNode& AsNode = NotEqual;
	// Asked through a base reference, the node still reports its own struct, so code that holds
	// plain FVoxelNode references can recover the concrete type.
	EXPECT_EQ(AsNode.GetStruct(), FVoxelNode_NotEqual::StaticStruct());
	// IsChildOf accepts indirect parents too; here the equality node is the direct one.
	EXPECT_TRUE(AsNode.GetStruct()->IsChildOf(FVoxelNode_Equal::StaticStruct()));

	FVoxelNode_UFunction Function;
	FVoxelNode_UFunction FunctionCopy;
	// The copied node holds an object pointer, strings and a map. After the copy it must still
	// report its own type.
	FVoxelNode_UFunction::StaticStruct()->CopyScriptStruct(&FunctionCopy, &Function);
	EXPECT_EQ(FunctionCopy.GetStruct(), FVoxelNode_UFunction::StaticStruct());
}

TEST(VoxelNodeCatalogue, Enumerations)
{
	const struct
	{
		UEnum* Enum;
		const TCHAR* Path;
		// Listed in declaration order, which is also index order. The values need not follow it.
		std::vector<std::pair<std::string, int64>> Entries;
	} Cases[] = {
		// Default is declared first but is not 0; the twelve kinds are 3 x noise + shape.
		{ StaticEnum<EVoxelAdvancedNoiseOctaveType>(), TEXT("/Script/VoxelGraph.EVoxelAdvancedNoiseOctaveType"), {
			{ "Default", 200 }, { "SmoothPerlin", 0 }, { "BillowyPerlin", 1 }, { "RidgedPerlin", 2 },
			{ "SmoothCellular", 3 }, { "BillowyCellular", 4 }, { "RidgedCellular", 5 },
			{ "SmoothSimplex", 6 }, { "BillowySimplex", 7 }, { "RidgedSimplex", 8 },
			{ "SmoothValue", 9 }, { "BillowyValue", 10 }, { "RidgedValue", 11 } } },
		{ StaticEnum<EVoxelInterpolationType>(), TEXT("/Script/VoxelGraph.EVoxelInterpolationType"), {
			{ "Linear", 0 }, { "SmoothStep", 1 }, { "Step", 2 }, { "SinusoidalIn", 3 }, { "SinusoidalOut", 4 },
			{ "SinusoidalInOut", 5 }, { "EaseIn", 6 }, { "EaseOut", 7 }, { "EaseInOut", 8 }, { "ExpoIn", 9 },
			{ "ExpoOut", 10 }, { "ExpoInOut", 11 }, { "CircularIn", 12 }, { "CircularOut", 13 }, { "CircularInOut", 14 } } },
		{ StaticEnum<EVoxelPositionSpace>(), TEXT("/Script/VoxelGraph.EVoxelPositionSpace"), {
			{ "LocalSpace", 0 }, { "WorldSpace", 1 } } },
		{ StaticEnum<EVoxelRandomVectorType>(), TEXT("/Script/VoxelGraph.EVoxelRandomVectorType"), {
			{ "Uniform", 0 }, { "Free", 1 }, { "LockXY", 2 } } },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Path));
		ASSERT_NE(Case.Enum, nullptr);
		EXPECT_EQ(Case.Enum->GetPathName(), Case.Path);
		// For an enum class the stored names are qualified with the enum's name, which the loop
		// below relies on when it builds Qualified.
		EXPECT_EQ(Case.Enum->GetCppForm(), UEnum::ECppForm::EnumClass);
		// The declared enumerators, then the generated _MAX.
		ASSERT_EQ(Case.Enum->NumEnums(), static_cast<int32>(Case.Entries.size()) + 1);
		EXPECT_TRUE(Case.Enum->ContainsExistingMax());
		for (int32 Index = 0; Index < static_cast<int32>(Case.Entries.size()); Index++)
		{
			const std::string Qualified = TCHAR_TO_UTF8(*Case.Enum->GetName()) + std::string("::") + Case.Entries[Index].first;
			// The short form drops the enum's name, while GetNameByIndex below keeps it: "Linear"
			// against "EVoxelInterpolationType::Linear".
			EXPECT_EQ(TCHAR_TO_UTF8(*Case.Enum->GetNameStringByIndex(Index)), Case.Entries[Index].first);
			EXPECT_EQ(TCHAR_TO_UTF8(*Case.Enum->GetNameByIndex(Index).ToString()), Qualified);
			EXPECT_EQ(Case.Enum->GetValueByIndex(Index), Case.Entries[Index].second);
			// The way back from value to index works because no two entries of an enum here share
			// a value.
			EXPECT_EQ(Case.Enum->GetIndexByValue(Case.Entries[Index].second), Index);
		}
	}

	UEnum* Octave = StaticEnum<EVoxelAdvancedNoiseOctaveType>();
	// 12 follows the last listed value, 11, but must stay unused: the generated _MAX may not land
	// on it. Deriving _MAX from the last entry and not from the highest value, 200, would make 12
	// valid.
	EXPECT_EQ(Octave->GetIndexByValue(12), INDEX_NONE);
	EXPECT_FALSE(Octave->IsValidEnumValue(12));
	// Index and value differ here: index 0 is Default with value 200, while the value 0 belongs to
	// SmoothPerlin at index 1.
	EXPECT_EQ(Octave->GetValueByIndex(0), 200);

	UEnum* Interpolation = StaticEnum<EVoxelInterpolationType>();
	EXPECT_EQ(Interpolation->GetNameStringByValue(14), TEXT("CircularInOut"));

	// One byte each, which is enough for the largest value, 200, when the underlying type is
	// unsigned.
	static_assert(sizeof(EVoxelAdvancedNoiseOctaveType) == 1 && sizeof(EVoxelInterpolationType) == 1
		&& sizeof(EVoxelPositionSpace) == 1 && sizeof(EVoxelRandomVectorType) == 1);
}

TEST(VoxelNodeCatalogue, RandomVectorSettingsStartUniformFromOneToOne)
{
	// First the C++ constructor, then the reflected construction further down; both have to give
	// the same defaults.
	const FVoxelRandomVectorSettings Settings;
	EXPECT_EQ(Settings.Type, EVoxelRandomVectorType::Uniform);
	for (const FVoxelFloatRange& Range : { Settings.RangeX, Settings.RangeY, Settings.RangeZ })
	{
		// Both ends are 1, so a default range holds a single value.
		EXPECT_EQ(Range.Min, 1.f);
		EXPECT_EQ(Range.Max, 1.f);
	}

	// Built by name on garbage, as the engine does.
	const FConstructedStruct Constructed(FVoxelRandomVectorSettings::StaticStruct());
	EXPECT_EQ(Constructed.Get<EVoxelRandomVectorType>(TEXT("Type")), EVoxelRandomVectorType::Uniform);
	// RangeZ is the last property, so its initialization is checked at the far end of the struct.
	EXPECT_EQ(Constructed.Get<FVoxelFloatRange>(TEXT("RangeZ")), FVoxelFloatRange(1.f, 1.f));
	// The property must be an enum property bound to this enum, not a bare byte.
	EXPECT_EQ(CastField<FEnumProperty>(Constructed.Find(TEXT("Type")))->GetEnum(), StaticEnum<EVoxelRandomVectorType>());

	// Type and RangeY are changed and RangeX is left alone, so the copy is checked for changed and
	// unchanged fields alike.
	FVoxelRandomVectorSettings Free;
	Free.Type = EVoxelRandomVectorType::Free;
	Free.RangeY = FVoxelFloatRange(-2.f, 3.f);
	FVoxelRandomVectorSettings Copy;
	FVoxelRandomVectorSettings::StaticStruct()->CopyScriptStruct(&Copy, &Free);
	EXPECT_EQ(Copy.Type, EVoxelRandomVectorType::Free);
	EXPECT_EQ(Copy.RangeX, FVoxelFloatRange(1.f, 1.f));
	EXPECT_EQ(Copy.RangeY, FVoxelFloatRange(-2.f, 3.f));
}
