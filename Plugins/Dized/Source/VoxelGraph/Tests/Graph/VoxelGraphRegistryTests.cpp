/*
 * Checks the module's reflection data: preview handlers, function libraries and message tokens are
 * looked up by name and compared with their static types, supers, flags and properties. The
 * helpers search the VoxelGraph script package, list property names, and build a value through the
 * reflected structure operations. Table-driven tests apply the same checks to each row, and the
 * last two tests query the list of registered types as a whole. Names are written without the F or
 * U prefix of the C++ type, while enumerations keep their E. Adding, removing or moving a type
 * usually means changing a table or a count here.
 */
#include "VoxelRegisteredTypes.h"
#include "FunctionLibraries/VoxelAutocastFunctionLibrary.h"
#include "FunctionLibraries/VoxelBasicFunctionLibrary.h"
#include "Preview/VoxelBoolPreviewHandler.h"
#include "FunctionLibraries/VoxelBoxFunctionLibrary.h"
#include "FunctionLibraries/VoxelCurveFunctionLibrary.h"
#include "Preview/VoxelDistanceFieldPreviewHandlers.h"
#include "Preview/VoxelDoublePreviewHandlers.h"
#include "Preview/VoxelEnumPreviewHandler.h"
#include "Preview/VoxelFloatPreviewHandlers.h"
#include "Graph/VoxelFunctionLibraryAsset.h"
#include "Graph/VoxelGraph.h"
#include "Preview/VoxelGenericPreviewHandler.h"
#include "Graph/VoxelGraphCallstack.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Preview/VoxelIntegerPreviewHandlers.h"
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "PinValues/VoxelPinValueBlueprintLibrary.h"
#include "FunctionLibraries/VoxelPositionFunctionLibrary.h"
#include "FunctionLibraries/VoxelRandomNodesFunctionLibrary.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
	// Builds the full object path, so "VoxelNode" becomes "/Script/VoxelGraph.VoxelNode".
	// FindObject searches objects already in memory and returns null when there is no match, so
	// callers compare or assert the result before using it.
	UScriptStruct* FindGraphStruct(const TCHAR* Name)
	{
		return FindObject<UScriptStruct>(*(FString(TEXT("/Script/VoxelGraph.")) + Name));
	}

	// Same lookup for classes. The type argument matters: a structure of that name is not returned
	// as a class.
	UClass* FindGraphClass(const TCHAR* Name)
	{
		return FindObject<UClass>(*(FString(TEXT("/Script/VoxelGraph.")) + Name));
	}

	// TFieldIterator also walks the super structures by default, so inherited properties are in
	// the list. They come after the structure's own, and callers that compare whole lists sort
	// them first.
	TArray<FString> PropertyNames(const UStruct* Struct)
	{
		TArray<FString> Names;
		for (TFieldIterator<FProperty> It(Struct); It; ++It)
		{
			Names.Add(It->GetName());
		}
		return Names;
	}

	// Constructs a value through the registered structure operations, as the engine does.
	template <typename Visitor>
	void WithFreshValue(UScriptStruct* Struct, Visitor&& Visit)
	{
		// Raw memory holds no object until InitializeStruct has run, and size and alignment have
		// to come from the structure because its C++ type is not known here.
		void* Memory = FMemory::Malloc(Struct->GetStructureSize(), Struct->GetMinAlignment());
		Struct->InitializeStruct(Memory);
		Visit(Memory);
		// Destruction has to come before the free, or whatever the value owns would leak. Visit
		// must not keep the pointer, which is dead after this call.
		Struct->DestroyStruct(Memory);
		FMemory::Free(Memory);
	}
}

TEST(VoxelGraphRegistry, PreviewHandlersAreFoundByNameWithTheirSupers)
{
	struct FCase
	{
		const TCHAR* Name;
		UScriptStruct* Struct;
		// The direct parent, not just any ancestor: the grayscale rows name
		// FVoxelGrayscalePreviewHandler although they also derive from the scalar handler.
		UScriptStruct* Super;
	};
	const FCase Cases[] = {
		{TEXT("VoxelPreviewHandler"), FVoxelPreviewHandler::StaticStruct(), FVoxelVirtualStruct::StaticStruct()},
		{TEXT("VoxelPreviewHandler_Bool"), FVoxelPreviewHandler_Bool::StaticStruct(), FVoxelPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_DistanceField_Base"), FVoxelPreviewHandler_DistanceField_Base::StaticStruct(), FVoxelPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_Enum"), FVoxelPreviewHandler_Enum::StaticStruct(), FVoxelPreviewHandler::StaticStruct()},
		{TEXT("VoxelGenericPreviewHandler"), FVoxelGenericPreviewHandler::StaticStruct(), FVoxelPreviewHandler::StaticStruct()},
		{TEXT("VoxelScalarPreviewHandler"), FVoxelScalarPreviewHandler::StaticStruct(), FVoxelPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_DistanceField_Float"), FVoxelPreviewHandler_DistanceField_Float::StaticStruct(), FVoxelPreviewHandler_DistanceField_Base::StaticStruct()},
		{TEXT("VoxelPreviewHandler_DistanceField_Double"), FVoxelPreviewHandler_DistanceField_Double::StaticStruct(), FVoxelPreviewHandler_DistanceField_Base::StaticStruct()},
		{TEXT("VoxelGrayscalePreviewHandler"), FVoxelGrayscalePreviewHandler::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_Byte"), FVoxelPreviewHandler_Byte::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_Integer"), FVoxelPreviewHandler_Integer::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_IntPoint"), FVoxelPreviewHandler_IntPoint::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_IntVector"), FVoxelPreviewHandler_IntVector::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_IntVector4"), FVoxelPreviewHandler_IntVector4::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_Vector2D"), FVoxelPreviewHandler_Vector2D::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_Vector"), FVoxelPreviewHandler_Vector::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_Color"), FVoxelPreviewHandler_Color::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_DoubleVector2D"), FVoxelPreviewHandler_DoubleVector2D::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_DoubleVector"), FVoxelPreviewHandler_DoubleVector::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_DoubleColor"), FVoxelPreviewHandler_DoubleColor::StaticStruct(), FVoxelScalarPreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_Grayscale_Float"), FVoxelPreviewHandler_Grayscale_Float::StaticStruct(), FVoxelGrayscalePreviewHandler::StaticStruct()},
		{TEXT("VoxelPreviewHandler_Grayscale_Double"), FVoxelPreviewHandler_Grayscale_Double::StaticStruct(), FVoxelGrayscalePreviewHandler::StaticStruct()},
	};

	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		// Compares pointers: the name has to lead to the very object StaticStruct returns, not to
		// a second registration.
		EXPECT_EQ(FindGraphStruct(Case.Name), Case.Struct);
		EXPECT_EQ(Case.Struct->GetSuperStruct(), Case.Super);
		// The native flag marks a structure declared in C++, and the API flag one that its module
		// exports for others to link against.
		EXPECT_TRUE(Case.Struct->HasAnyStructFlags(STRUCT_Native));
		EXPECT_TRUE(Case.Struct->HasAnyStructFlags(STRUCT_RequiredAPI));

		// Every handler carries the two display flags; scalar handlers add the normalize flag.
		TArray<FString> Expected = {TEXT("bShowFullDistance"), TEXT("bShowFullValue")};
		// IsChildOf is also true for the structure itself, so FVoxelScalarPreviewHandler expects
		// bNormalize too. The byte handler, for example, ends up with bNormalize,
		// bShowFullDistance and bShowFullValue.
		if (Case.Struct->IsChildOf(FVoxelScalarPreviewHandler::StaticStruct()))
		{
			Expected.Add(TEXT("bNormalize"));
		}
		if (Case.Struct == FVoxelPreviewHandler_Enum::StaticStruct())
		{
			Expected.Add(TEXT("EnumType"));
		}
		TArray<FString> Found = PropertyNames(Case.Struct);
		// Own properties are listed before inherited ones, so both lists are sorted to compare
		// content rather than order.
		Found.Sort();
		Expected.Sort();
		// Whole lists are compared, so a handler that gains a reflected property fails here until
		// the expectation above includes it.
		EXPECT_EQ(Found, Expected);
	}
}

TEST(VoxelGraphRegistry, PreviewHandlerPropertiesHaveTheirFlagsAndDefaults)
{
	for (const TCHAR* Name : {TEXT("bShowFullDistance"), TEXT("bShowFullValue")})
	{
		const FProperty* Property = FVoxelPreviewHandler::StaticStruct()->FindPropertyByName(Name);
		// CastField returns null for a null property as well as for one of another kind, so this
		// covers both a missing and a mistyped property. It must be an ASSERT, since the next line
		// dereferences the pointer.
		ASSERT_NE(CastField<FBoolProperty>(Property), nullptr) << TCHAR_TO_UTF8(Name);
		EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_Edit));
	}
	const FProperty* Normalize = FVoxelScalarPreviewHandler::StaticStruct()->FindPropertyByName(TEXT("bNormalize"));
	// The property is looked up on the scalar handler, the type that introduces it; the base
	// handler's expected list has no bNormalize.
	ASSERT_NE(CastField<FBoolProperty>(Normalize), nullptr);
	EXPECT_TRUE(Normalize->HasAnyPropertyFlags(CPF_Edit));

	// Not saved: the previewed type is set again with every value.
	const FProperty* EnumType = FVoxelPreviewHandler_Enum::StaticStruct()->FindPropertyByName(TEXT("EnumType"));
	ASSERT_NE(CastField<FStructProperty>(EnumType), nullptr);
	// Being a structure property is not enough; its type has to be the pin type.
	EXPECT_EQ(CastField<FStructProperty>(EnumType)->Struct, FVoxelPinType::StaticStruct());
	EXPECT_TRUE(EnumType->HasAnyPropertyFlags(CPF_Transient));
	EXPECT_FALSE(EnumType->HasAnyPropertyFlags(CPF_Edit));

	// A fresh scalar handler of any kind normalizes; the display flags start off.
	for (UScriptStruct* Struct : {FVoxelScalarPreviewHandler::StaticStruct(), FVoxelPreviewHandler_Grayscale_Float::StaticStruct(),
			 FVoxelPreviewHandler_Grayscale_Double::StaticStruct(), FVoxelPreviewHandler_IntVector4::StaticStruct(),
			 FVoxelPreviewHandler_DoubleColor::StaticStruct()})
	{
		WithFreshValue(Struct, [&](void* Memory) {
			// The cast from void* is unchecked, so a structure added to this list has to derive
			// from FVoxelScalarPreviewHandler. Any other handler has no bNormalize at that place
			// in memory.
			EXPECT_TRUE(static_cast<FVoxelScalarPreviewHandler*>(Memory)->bNormalize) << TCHAR_TO_UTF8(*Struct->GetName());
			EXPECT_FALSE(static_cast<FVoxelPreviewHandler*>(Memory)->bShowFullDistance);
			EXPECT_FALSE(static_cast<FVoxelPreviewHandler*>(Memory)->bShowFullValue);
			// The registered operations build the most derived type, not a slice of it.
			EXPECT_EQ(static_cast<FVoxelVirtualStruct*>(Memory)->GetStruct(), Struct);
		});
	}
}

TEST(VoxelGraphRegistry, FunctionLibrariesDeriveFromTheVoxelLibraryBase)
{
	struct FCase
	{
		const TCHAR* Name;
		UClass* Class;
		UClass* Super;
	};
	const FCase Cases[] = {
		{TEXT("VoxelFunctionLibrary"), UVoxelFunctionLibrary::StaticClass(), UObject::StaticClass()},
		{TEXT("VoxelAutocastFunctionLibrary"), UVoxelAutocastFunctionLibrary::StaticClass(), UVoxelFunctionLibrary::StaticClass()},
		{TEXT("VoxelBasicFunctionLibrary"), UVoxelBasicFunctionLibrary::StaticClass(), UVoxelFunctionLibrary::StaticClass()},
		{TEXT("VoxelBoxFunctionLibrary"), UVoxelBoxFunctionLibrary::StaticClass(), UVoxelFunctionLibrary::StaticClass()},
		{TEXT("VoxelCurveFunctionLibrary"), UVoxelCurveFunctionLibrary::StaticClass(), UVoxelFunctionLibrary::StaticClass()},
		{TEXT("VoxelMathFunctionLibrary"), UVoxelMathFunctionLibrary::StaticClass(), UVoxelFunctionLibrary::StaticClass()},
		{TEXT("VoxelPositionFunctionLibrary"), UVoxelPositionFunctionLibrary::StaticClass(), UVoxelFunctionLibrary::StaticClass()},
		{TEXT("VoxelRandomNodesFunctionLibrary"), UVoxelRandomNodesFunctionLibrary::StaticClass(), UVoxelFunctionLibrary::StaticClass()},
		// Blueprint-only: not a library that graphs call.
		{TEXT("VoxelPinValueBlueprintLibrary"), UVoxelPinValueBlueprintLibrary::StaticClass(), UBlueprintFunctionLibrary::StaticClass()},
		{TEXT("VoxelFunctionLibraryAsset"), UVoxelFunctionLibraryAsset::StaticClass(), UVoxelAsset::StaticClass()},
	};
	// VoxelFunctionLibraryAsset is the one row that meets neither half of the exported-class
	// condition below, so for it the test demands that the API flag is absent.
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		EXPECT_EQ(FindGraphClass(Case.Name), Case.Class);
		EXPECT_EQ(Case.Class->GetSuperClass(), Case.Super);
		// An abstract class could not be created with NewObject, as is done with the math library
		// further down.
		EXPECT_FALSE(Case.Class->HasAnyClassFlags(CLASS_Abstract));
		EXPECT_TRUE(Case.Class->HasAnyClassFlags(CLASS_Native));
		// Library classes are exported from the module; the graph asset classes are not library classes.
		EXPECT_EQ(Case.Class->HasAnyClassFlags(CLASS_RequiredAPI), Case.Class->IsChildOf(UVoxelFunctionLibrary::StaticClass()) || Case.Class == UVoxelPinValueBlueprintLibrary::StaticClass());
	}

	// A function library asset owns its graph from construction, under the name "Graph".
	UVoxelFunctionLibraryAsset* LibraryAsset = NewObject<UVoxelFunctionLibraryAsset>();
	ASSERT_NE(LibraryAsset, nullptr);
	// GetGraph is called straight after construction, with no setup in between, so the graph has
	// to be created by the asset itself.
	EXPECT_EQ(LibraryAsset->GetGraph().GetFName(), FName(TEXT("Graph")));
	// With the asset as outer, the graph is a subobject that belongs to it and is not shared with
	// other assets.
	EXPECT_EQ(LibraryAsset->GetGraph().GetOuter(), LibraryAsset);
	// FObjectPropertyBase is the common base of the object property kinds, so the check does not
	// depend on how the pointer is declared.
	const FObjectPropertyBase* GraphProperty = CastField<FObjectPropertyBase>(UVoxelFunctionLibraryAsset::StaticClass()->FindPropertyByName(TEXT("Graph")));
	ASSERT_NE(GraphProperty, nullptr);
	EXPECT_EQ(GraphProperty->PropertyClass, UVoxelGraph::StaticClass());
	// Only marks the asset; it is freed by the collection at the end of the test, together with
	// the library.
	LibraryAsset->MarkAsGarbage();

	// Libraries can be instantiated like any object class.
	UVoxelFunctionLibrary* Library = NewObject<UVoxelMathFunctionLibrary>();
	ASSERT_NE(Library, nullptr);
	EXPECT_TRUE(Library->IsA<UVoxelFunctionLibrary>());
	Library->MarkAsGarbage();
	CollectGarbage();
}

TEST(VoxelGraphRegistry, GraphTokensAreMessageTokensWithoutReflectedFields)
{
	const TCHAR* Names[] = {TEXT("VoxelMessageToken_NodeRef"), TEXT("VoxelMessageToken_PinRef"), TEXT("VoxelMessageToken_MergedNodeRef"),
		TEXT("VoxelMessageToken_GraphCallstack")};
	for (const TCHAR* Name : Names)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Name));
		const UScriptStruct* Struct = FindGraphStruct(Name);
		ASSERT_NE(Struct, nullptr);
		EXPECT_EQ(Struct->GetSuperStruct(), FVoxelMessageToken::StaticStruct());
		// PropertyNames includes inherited properties, so this also requires FVoxelMessageToken to
		// have none. The tokens' data, such as NodeRef and PinName, is therefore invisible to code
		// that walks properties.
		EXPECT_TRUE(PropertyNames(Struct).IsEmpty());
	}
}

TEST(VoxelGraphRegistry, RegisteredTypesAreListedByKindAndPackage)
{
	// The argument is a package path, and the result holds separate name lists for classes,
	// structures and enumerations.
	const FVoxelRegisteredTypes Types = FVoxelRegisteredTypes::Find(TEXT("/Script/VoxelGraph"));
	EXPECT_TRUE(Types.Structs.Contains(TEXT("VoxelPreviewHandler_Grayscale_Double")));
	EXPECT_TRUE(Types.Structs.Contains(TEXT("VoxelMessageToken_PinRef")));
	EXPECT_TRUE(Types.Classes.Contains(TEXT("VoxelFunctionLibrary")));
	EXPECT_TRUE(Types.Enums.Contains(TEXT("EVoxelPinInternalType")));
	// Each kind is its own list, and other packages stay out.
	EXPECT_FALSE(Types.Classes.Contains(TEXT("VoxelPreviewHandler")));
	// The base structure of the graph tokens is registered by another package, so it is missing
	// here although the structures derived from it are listed.
	EXPECT_FALSE(Types.Structs.Contains(TEXT("VoxelMessageToken")));
	EXPECT_FALSE(Types.Classes.Contains(TEXT("VoxelAsset")));
}

TEST(VoxelGraphRegistry, TheModuleRegistersItsClassesStructuresAndEnumerations)
{
	// Everything the module declares.
	const FVoxelRegisteredTypes Types = FVoxelRegisteredTypes::Find(TEXT("/Script/VoxelGraph"));
	// The counts are exact, so declaring or removing a reflected type in the module means updating
	// the matching number.
	EXPECT_EQ(Types.Classes.Num(), 14);
	EXPECT_EQ(Types.Structs.Num(), 424);
	EXPECT_EQ(Types.Enums.Num(), 5);
	// The counts alone would not notice one type replacing another, so well-known names are
	// checked as well. This is a sample of six of the 14 classes.
	for (const TCHAR* Name : {TEXT("VoxelGraph"), TEXT("VoxelTerminalGraph"), TEXT("VoxelFunctionLibraryAsset"), TEXT("VoxelParameterOverridesObjectOwner"), TEXT("VoxelAutocastFunctionLibrary"), TEXT("VoxelTerminalGraphRuntime")})
	{
		EXPECT_TRUE(Types.Classes.Contains(Name)) << TCHAR_TO_UTF8(Name);
	}
	// Five names against a count of five: together they pin down the complete list of
	// enumerations.
	for (const TCHAR* Name : {TEXT("EVoxelAdvancedNoiseOctaveType"), TEXT("EVoxelInterpolationType"), TEXT("EVoxelPositionSpace"), TEXT("EVoxelRandomVectorType"), TEXT("EVoxelPinInternalType")})
	{
		EXPECT_TRUE(Types.Enums.Contains(Name)) << TCHAR_TO_UTF8(Name);
	}
	// Six of the 424 structures; the rest are covered by the count alone.
	for (const TCHAR* Name : {TEXT("VoxelNode"), TEXT("VoxelSerializedGraph"), TEXT("VoxelParameterOverrides"), TEXT("VoxelGraphMetadata"), TEXT("VoxelEditedDocumentInfo"), TEXT("VoxelRandomVectorSettings")})
	{
		EXPECT_TRUE(Types.Structs.Contains(Name)) << TCHAR_TO_UTF8(Name);
	}
}
