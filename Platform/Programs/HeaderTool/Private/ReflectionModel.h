#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What the parser learns from one header: the reflected types with their members,
// specifiers and metadata, in declaration order.

using FMetaData = std::vector<std::pair<std::string, std::string>>;

// One specifier of a UCLASS/UPROPERTY/... list: `Name`, `Name=Value` or `Name=(a, b)`.
struct FSpecifier
{
	std::string Key;
	std::string Value;
	std::vector<std::string> Values;
	int Line = 0;
};

struct FSpecifierList
{
	std::vector<FSpecifier> Specifiers;
	FMetaData Meta;
};

struct FPropertyDecl
{
	std::string Name;
	std::string TypeText;
	std::vector<std::string> Flags;
	FMetaData Meta;
	bool bBitfield = false;
	std::vector<std::string> ReferencedClasses;
	int Line = 0;
};

struct FParamDecl
{
	std::string Name;
	std::string DeclType;       // as written in the declaration, const and & included
	std::string TypeText;       // as written, without const/&
	std::string StorageType;    // member type of the parameter block
	bool bConst = false;
	bool bReference = false;
	bool bUParamRef = false;
	std::string DefaultValue;
	FMetaData Meta;
	std::vector<std::string> ReferencedClasses;
};

struct FFunctionDecl
{
	std::string Name;
	std::string ReturnType;     // empty for void
	std::vector<std::string> ReturnReferencedClasses;
	std::vector<FParamDecl> Params;
	std::vector<std::string> Flags;
	FMetaData Meta;
	bool bStatic = false;
	bool bConst = false;
	bool bImplementableEvent = false;
	bool bNativeEvent = false;
	bool bCustomThunk = false;
	int Line = 0;
};

enum class ETypeKind
{
	Struct,
	Class,
	Interface,        // the U-side of a UINTERFACE
	NativeInterface,  // the I-side: class IFoo { GENERATED_BODY() }
};

struct FTypeDecl
{
	ETypeKind Kind = ETypeKind::Struct;
	std::string CppName;       // FFoo / UFoo
	std::string Name;          // without the prefix
	std::string SuperName;     // first base, as written
	std::vector<std::string> OtherBases;
	std::vector<std::string> Flags;  // class or structure flags
	std::string ConfigName;
	std::string WithinName;
	FMetaData Meta;
	std::vector<FPropertyDecl> Properties;
	std::vector<FFunctionDecl> Functions;
	int Line = 0;
	int GeneratedBodyLine = 0;
	std::string GeneratedBodyMacro;  // GENERATED_BODY, GENERATED_USTRUCT_BODY, GENERATED_UCLASS_BODY
	bool bNoExport = false;
	bool bHasObjectInitializerConstructor = false;
	bool bHasDefaultConstructor = false;
};

struct FEnumEntry
{
	std::string Name;
	FMetaData Meta;
};

struct FEnumDecl
{
	std::string Name;            // EFoo (or the namespace name for namespaced enums)
	std::string CppType;         // EFoo or EFoo::Type
	std::string UnderlyingType;  // uint8, int32... (empty when not fixed)
	bool bScoped = false;        // enum class
	bool bNamespaced = false;    // namespace EFoo { enum Type }
	bool bFlags = false;
	FMetaData Meta;
	std::vector<FEnumEntry> Entries;
	int Line = 0;
};

// DECLARE_DYNAMIC_[MULTICAST_]DELEGATE[_RetVal][_NParams](...) at namespace scope.
struct FDelegateDecl
{
	std::string CppName;       // FOnEvent
	std::string Name;          // OnEvent: the signature function is OnEvent__DelegateSignature
	bool bMulticast = false;
	std::string ReturnType;    // empty for void
	std::vector<FParamDecl> Params;
	int Line = 0;
};

struct FHeaderDecl
{
	std::string Path;
	std::string Stem;
	bool bHasMarkup = false;
	bool bIncludesGeneratedHeader = false;
	std::vector<FTypeDecl> Types;
	std::vector<FEnumDecl> Enums;
	std::vector<FDelegateDecl> Delegates;
};

// A parse error with its position; the tool prints it as "file:line: reason".
struct FHeaderError
{
	int Line = 0;
	std::string Message;
};
