/*
 * Supplies the vocabulary shared by hand-written reflected types and the sources the header tool
 * generates. The markup macros vanish for the compiler, while the GENERATED_BODY family expands
 * into code written by the tool. The flag sets describe objects, classes, properties, functions
 * and structures as bit masks. The function macros give native thunks one signature, and the
 * templates at the end lead from a C++ type to its type object, by default through the type's own
 * static functions.
 */
#pragma once

#include "CoreTypes.h"
#include "Misc/EnumClassFlags.h"

#include <atomic>
#include <type_traits>

// Reflection-only declarations sit in "#if !CPP" blocks: the header tool reads them, the
// compiler does not.
#ifndef CPP
#define CPP 1
#endif

// Flags, markup macros and the declarations generated code relies on.

class UObject;
class UClass;
class UStruct;
class UScriptStruct;
class UEnum;
class UFunction;
class UPackage;
class UInterface;
class FProperty;
class FObjectInitializer;
struct FFrame;

// Reflection markup. The header tool reads these; the compiler sees nothing.
#define UCLASS(...)
#define USTRUCT(...)
#define UENUM(...)
#define UINTERFACE(...)
#define UPROPERTY(...)
#define UFUNCTION(...)
#define UMETA(...)
#define UPARAM(...)
#define UDELEGATE(...)

// GENERATED_BODY() expands to the macro the header tool wrote for this header and line.
#define BODY_MACRO_COMBINE_INNER(A, B, C, D) A##B##C##D
// The extra level makes the preprocessor expand the arguments before ## joins them. Pasting
// directly would glue the words CURRENT_FILE_ID and __LINE__ into the name in place of their
// values.
#define BODY_MACRO_COMBINE(A, B, C, D) BODY_MACRO_COMBINE_INNER(A, B, C, D)
#define GENERATED_BODY(...) BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_BODY)
#define GENERATED_USTRUCT_BODY(...) BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_USTRUCT_BODY)
#define GENERATED_UCLASS_BODY(...) BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_UCLASS_BODY)
#define GENERATED_UINTERFACE_BODY(...) BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_UINTERFACE_BODY)
#define GENERATED_IINTERFACE_BODY(...) BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_IINTERFACE_BODY)

// The byte distance from the start of the structure; in one made of four floats the third member
// gives 8.
#define STRUCT_OFFSET(Struct, Member) offsetof(Struct, Member)

// Generated sources take offsets of members of classes with virtual functions; the compiler
// lays them out without virtual bases, so offsetof is exact there.
#define UE_GENERATED_CODE_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
// Restores the warning state saved by the push in UE_GENERATED_CODE_BEGIN, so the two must be used
// in pairs.
#define UE_GENERATED_CODE_END _Pragma("GCC diagnostic pop")

// One bit for each flag, combined with | and tested with &. Bit 0x04000000 is unassigned, and
// RF_AllFlags below covers bits 0 to 28, so a flag above 0x10000000 would need a wider mask there.
enum EObjectFlags : int32
{
	RF_NoFlags = 0x00000000,
	RF_Public = 0x00000001,
	RF_Standalone = 0x00000002,
	RF_MarkAsNative = 0x00000004,
	RF_Transactional = 0x00000008,
	RF_ClassDefaultObject = 0x00000010,
	RF_ArchetypeObject = 0x00000020,
	RF_Transient = 0x00000040,
	RF_MarkAsRootSet = 0x00000080,
	RF_TagGarbageTemp = 0x00000100,
	RF_NeedInitialization = 0x00000200,
	RF_NeedLoad = 0x00000400,
	RF_KeepForCooker = 0x00000800,
	RF_NeedPostLoad = 0x00001000,
	RF_NeedPostLoadSubobjects = 0x00002000,
	RF_NewerVersionExists = 0x00004000,
	RF_BeginDestroyed = 0x00008000,
	RF_FinishDestroyed = 0x00010000,
	RF_BeingRegenerated = 0x00020000,
	RF_DefaultSubObject = 0x00040000,
	RF_WasLoaded = 0x00080000,
	RF_TextExportTransient = 0x00100000,
	RF_LoadCompleted = 0x00200000,
	RF_InheritableComponentTemplate = 0x00400000,
	RF_DuplicateTransient = 0x00800000,
	RF_StrongRefOnFrame = 0x01000000,
	RF_NonPIEDuplicateTransient = 0x02000000,
	RF_WillBeLoaded = 0x08000000,
	RF_HasExternalPackage = 0x10000000,
};
// Supplies the bitwise operators, so RF_Public | RF_Transient stays an EObjectFlags with the value
// 0x41 and needs no cast back from an integer.
ENUM_CLASS_FLAGS(EObjectFlags)

#define RF_AllFlags ((EObjectFlags)0x1fffffff)
#define GARBAGE_COLLECTION_KEEPFLAGS RF_NoFlags

enum class EInternalObjectFlags : int32
{
	None = 0,
	// These bits overlap numerically with EObjectFlags: 1 << 25 is 0x02000000, the value of
	// RF_NonPIEDuplicateTransient. The two sets must therefore be kept in separate variables.
	Native = 1 << 25,
	Async = 1 << 26,
	AsyncLoading = 1 << 27,
	Unreachable = 1 << 28,
	Garbage = 1 << 29,
	// 1 << 30 is the highest single bit that stays positive in the signed int32 underneath.
	RootSet = 1 << 30,
	// An alias of Garbage: setting, testing or clearing one does the same to the other.
	PendingKill = Garbage,
};
ENUM_CLASS_FLAGS(EInternalObjectFlags)

enum EClassFlags : uint32
{
	// The underlying type is unsigned because the last flag takes the top bit. Bit 0x00020000 is
	// unassigned.
	CLASS_None = 0x00000000u,
	CLASS_Abstract = 0x00000001u,
	CLASS_DefaultConfig = 0x00000002u,
	CLASS_Config = 0x00000004u,
	CLASS_Transient = 0x00000008u,
	CLASS_Optional = 0x00000010u,
	CLASS_MatchedSerializers = 0x00000020u,
	CLASS_ProjectUserConfig = 0x00000040u,
	CLASS_Native = 0x00000080u,
	CLASS_NoExport = 0x00000100u,
	CLASS_NotPlaceable = 0x00000200u,
	CLASS_PerObjectConfig = 0x00000400u,
	CLASS_ReplicationDataIsSetUp = 0x00000800u,
	CLASS_EditInlineNew = 0x00001000u,
	CLASS_CollapseCategories = 0x00002000u,
	CLASS_Interface = 0x00004000u,
	CLASS_CustomConstructor = 0x00008000u,
	CLASS_Const = 0x00010000u,
	CLASS_CompiledFromBlueprint = 0x00040000u,
	CLASS_MinimalAPI = 0x00080000u,
	CLASS_RequiredAPI = 0x00100000u,
	CLASS_DefaultToInstanced = 0x00200000u,
	CLASS_TokenStreamAssembled = 0x00400000u,
	CLASS_HasInstancedReference = 0x00800000u,
	CLASS_Hidden = 0x01000000u,
	CLASS_Deprecated = 0x02000000u,
	CLASS_HideDropDown = 0x04000000u,
	CLASS_GlobalUserConfig = 0x08000000u,
	CLASS_Intrinsic = 0x10000000u,
	CLASS_Constructed = 0x20000000u,
	CLASS_ConfigDoNotCheckDefaults = 0x40000000u,
	CLASS_NewerVersionExists = 0x80000000u,
};
ENUM_CLASS_FLAGS(EClassFlags)

enum class EClassCastFlags : uint64
{
	// Zero is the one named value, so no bit of this type has a meaning here.
	None = 0,
};
ENUM_CLASS_FLAGS(EClassCastFlags)

using EPropertyFlags = uint64;
// Property flags are plain uint64 constants rather than an enum. They combine without casts or
// operator macros, but the compiler will not object when another kind of flag is mixed in.
inline constexpr EPropertyFlags CPF_None = 0;
inline constexpr EPropertyFlags CPF_Edit = 0x0000000000000001ull;
inline constexpr EPropertyFlags CPF_ConstParm = 0x0000000000000002ull;
inline constexpr EPropertyFlags CPF_BlueprintVisible = 0x0000000000000004ull;
inline constexpr EPropertyFlags CPF_ExportObject = 0x0000000000000008ull;
inline constexpr EPropertyFlags CPF_BlueprintReadOnly = 0x0000000000000010ull;
inline constexpr EPropertyFlags CPF_Net = 0x0000000000000020ull;
inline constexpr EPropertyFlags CPF_EditFixedSize = 0x0000000000000040ull;
inline constexpr EPropertyFlags CPF_Parm = 0x0000000000000080ull;
inline constexpr EPropertyFlags CPF_OutParm = 0x0000000000000100ull;
inline constexpr EPropertyFlags CPF_ZeroConstructor = 0x0000000000000200ull;
inline constexpr EPropertyFlags CPF_ReturnParm = 0x0000000000000400ull;
inline constexpr EPropertyFlags CPF_DisableEditOnTemplate = 0x0000000000000800ull;
inline constexpr EPropertyFlags CPF_NonNullable = 0x0000000000001000ull;
inline constexpr EPropertyFlags CPF_Transient = 0x0000000000002000ull;
inline constexpr EPropertyFlags CPF_Config = 0x0000000000004000ull;
inline constexpr EPropertyFlags CPF_RequiredParm = 0x0000000000008000ull;
inline constexpr EPropertyFlags CPF_DisableEditOnInstance = 0x0000000000010000ull;
inline constexpr EPropertyFlags CPF_EditConst = 0x0000000000020000ull;
inline constexpr EPropertyFlags CPF_GlobalConfig = 0x0000000000040000ull;
inline constexpr EPropertyFlags CPF_InstancedReference = 0x0000000000080000ull;
inline constexpr EPropertyFlags CPF_DuplicateTransient = 0x0000000000200000ull;
inline constexpr EPropertyFlags CPF_SaveGame = 0x0000000001000000ull;
inline constexpr EPropertyFlags CPF_NoClear = 0x0000000002000000ull;
inline constexpr EPropertyFlags CPF_ReferenceParm = 0x0000000008000000ull;
inline constexpr EPropertyFlags CPF_BlueprintAssignable = 0x0000000010000000ull;
inline constexpr EPropertyFlags CPF_Deprecated = 0x0000000020000000ull;
inline constexpr EPropertyFlags CPF_IsPlainOldData = 0x0000000040000000ull;
inline constexpr EPropertyFlags CPF_RepSkip = 0x0000000080000000ull;
// From here on the flags lie above bit 31, so a mask kept in a 32-bit variable silently loses
// them.
inline constexpr EPropertyFlags CPF_RepNotify = 0x0000000100000000ull;
inline constexpr EPropertyFlags CPF_Interp = 0x0000000200000000ull;
inline constexpr EPropertyFlags CPF_NonTransactional = 0x0000000400000000ull;
inline constexpr EPropertyFlags CPF_EditorOnly = 0x0000000800000000ull;
inline constexpr EPropertyFlags CPF_NoDestructor = 0x0000001000000000ull;
inline constexpr EPropertyFlags CPF_AutoWeak = 0x0000004000000000ull;
inline constexpr EPropertyFlags CPF_ContainsInstancedReference = 0x0000008000000000ull;
inline constexpr EPropertyFlags CPF_AssetRegistrySearchable = 0x0000010000000000ull;
inline constexpr EPropertyFlags CPF_SimpleDisplay = 0x0000020000000000ull;
inline constexpr EPropertyFlags CPF_AdvancedDisplay = 0x0000040000000000ull;
inline constexpr EPropertyFlags CPF_Protected = 0x0000080000000000ull;
inline constexpr EPropertyFlags CPF_BlueprintCallable = 0x0000100000000000ull;
inline constexpr EPropertyFlags CPF_BlueprintAuthorityOnly = 0x0000200000000000ull;
inline constexpr EPropertyFlags CPF_TextExportTransient = 0x0000400000000000ull;
inline constexpr EPropertyFlags CPF_NonPIEDuplicateTransient = 0x0000800000000000ull;
inline constexpr EPropertyFlags CPF_ExposeOnSpawn = 0x0001000000000000ull;
inline constexpr EPropertyFlags CPF_PersistentInstance = 0x0002000000000000ull;
inline constexpr EPropertyFlags CPF_UObjectWrapper = 0x0004000000000000ull;
inline constexpr EPropertyFlags CPF_HasGetValueTypeHash = 0x0008000000000000ull;
// Public, protected and private take a bit each, so code that sets one has to leave the other two
// clear.
inline constexpr EPropertyFlags CPF_NativeAccessSpecifierPublic = 0x0010000000000000ull;
inline constexpr EPropertyFlags CPF_NativeAccessSpecifierProtected = 0x0020000000000000ull;
inline constexpr EPropertyFlags CPF_NativeAccessSpecifierPrivate = 0x0040000000000000ull;
inline constexpr EPropertyFlags CPF_SkipSerialization = 0x0080000000000000ull;
// The union of the parameter-related bits, 0x08008582. Masking a property's flags with it keeps
// what concerns its role as a parameter and drops the rest, such as CPF_Edit.
inline constexpr EPropertyFlags CPF_ParmFlags = CPF_Parm | CPF_OutParm | CPF_ReturnParm | CPF_RequiredParm | CPF_ReferenceParm | CPF_ConstParm;

enum EFunctionFlags : uint32
{
	// Bits 0x10 and 0x20 are unassigned.
	FUNC_None = 0x00000000u,
	FUNC_Final = 0x00000001u,
	FUNC_RequiredAPI = 0x00000002u,
	FUNC_BlueprintAuthorityOnly = 0x00000004u,
	FUNC_BlueprintCosmetic = 0x00000008u,
	FUNC_Net = 0x00000040u,
	FUNC_NetReliable = 0x00000080u,
	FUNC_NetRequest = 0x00000100u,
	FUNC_Exec = 0x00000200u,
	FUNC_Native = 0x00000400u,
	FUNC_Event = 0x00000800u,
	FUNC_NetResponse = 0x00001000u,
	FUNC_Static = 0x00002000u,
	FUNC_NetMulticast = 0x00004000u,
	FUNC_UbergraphFunction = 0x00008000u,
	FUNC_MulticastDelegate = 0x00010000u,
	FUNC_Public = 0x00020000u,
	FUNC_Private = 0x00040000u,
	FUNC_Protected = 0x00080000u,
	FUNC_Delegate = 0x00100000u,
	FUNC_NetServer = 0x00200000u,
	FUNC_HasOutParms = 0x00400000u,
	FUNC_HasDefaults = 0x00800000u,
	FUNC_NetClient = 0x01000000u,
	FUNC_DLLImport = 0x02000000u,
	FUNC_BlueprintCallable = 0x04000000u,
	FUNC_BlueprintEvent = 0x08000000u,
	FUNC_BlueprintPure = 0x10000000u,
	FUNC_EditorOnly = 0x20000000u,
	FUNC_Const = 0x40000000u,
	// Takes the top bit, which would turn negative in an int32, hence the unsigned type
	// underneath.
	FUNC_NetValidate = 0x80000000u,
};
ENUM_CLASS_FLAGS(EFunctionFlags)

enum EStructFlags : int32
{
	// Bits 0x80 and 0x100 are unassigned. The values here are independent of EClassFlags: 0x1
	// means native for a structure but abstract for a class.
	STRUCT_NoFlags = 0x00000000,
	STRUCT_Native = 0x00000001,
	STRUCT_IdenticalNative = 0x00000002,
	STRUCT_HasInstancedReference = 0x00000004,
	STRUCT_NoExport = 0x00000008,
	STRUCT_Atomic = 0x00000010,
	STRUCT_Immutable = 0x00000020,
	STRUCT_AddStructReferencedObjects = 0x00000040,
	STRUCT_RequiredAPI = 0x00000200,
	STRUCT_NetSerializeNative = 0x00000400,
	STRUCT_SerializeNative = 0x00000800,
	STRUCT_CopyNative = 0x00001000,
	STRUCT_IsPlainOldData = 0x00002000,
	STRUCT_NoDestructor = 0x00004000,
	STRUCT_ZeroConstructor = 0x00008000,
	STRUCT_ExportTextItemNative = 0x00010000,
	STRUCT_ImportTextItemNative = 0x00020000,
	STRUCT_PostSerializeNative = 0x00040000,
	STRUCT_SerializeFromMismatchedTag = 0x00080000,
	STRUCT_NetDeltaSerializeNative = 0x00100000,
	STRUCT_PostScriptConstruct = 0x00200000,
	STRUCT_NetSharedSerialization = 0x00400000,
};
ENUM_CLASS_FLAGS(EStructFlags)

// How properties read and write text.
enum EPropertyPortFlags : uint32
{
	// No operator macro follows this enum, so PPF_Copy | PPF_Duplicate yields the plain integer
	// 0x1800 and needs a cast to become the enum again. Functions that take port flags, such as
	// those in TCppStructOps, accept integers for them.
	PPF_None = 0,
	PPF_Localized = 1 << 0,
	PPF_Delimited = 1 << 1,
	PPF_CheckReferences = 1 << 2,
	PPF_ExportsNotFullyQualified = 1 << 3,
	PPF_AttemptNonQualifiedSearch = 1 << 4,
	PPF_RestrictImportTypes = 1 << 5,
	PPF_SubobjectsOnly = 1 << 8,
	PPF_DeepComparison = 1 << 9,
	PPF_DeepCompareInstances = 1 << 10,
	PPF_Copy = 1 << 11,
	PPF_Duplicate = 1 << 12,
	PPF_SimpleObjectText = 1 << 13,
	PPF_ParsingDefaultProperties = 1 << 15,
	PPF_IncludeTransient = 1 << 17,
	PPF_DeltaComparison = 1 << 18,
	PPF_PropertyWindow = 1 << 19,
	PPF_DebugDump = 1 << 21,
	PPF_DuplicateForPIE = 1 << 22,
	PPF_UseDeprecatedProperties = 1 << 25,
	PPF_ConsoleVariable = 1 << 27,
	PPF_BlueprintDebugView = 1 << 28,
	// The u suffix keeps the shift unsigned. Passed on as an int32 PortFlags the value is
	// negative, so test it with & and compare against 0 with !=, not with >.
	PPF_ExternalEditor = 1u << 31,
};

// The native function signature every reflected function's thunk has.
#define RESULT_PARAM Z_Param__Result
// The pointer itself is const but the memory behind it is writable: a thunk stores its return
// value there and cannot redirect the pointer.
#define RESULT_DECL void* const RESULT_PARAM
using FNativeFuncPtr = void (*)(UObject* Context, FFrame& TheStack, RESULT_DECL);

// Declares a static member matching FNativeFuncPtr, so its address can be stored as a plain
// function pointer. DEFINE_FUNCTION leaves out static, which C++ forbids on a definition outside
// the class.
#define DECLARE_FUNCTION(Func) static void Func(UObject* Context, FFrame& Stack, RESULT_DECL)
#define DEFINE_FUNCTION(Func) void Func(UObject* Context, FFrame& Stack, RESULT_DECL)
// The P_ macros refer to the parameter names Context and Stack, so they work just inside a body
// that DEFINE_FUNCTION opened.
#define P_THIS_OBJECT (Context)
// An unchecked cast: the caller of the thunk must pass a Context that really is of ClassType.
#define P_THIS_CAST(ClassType) ((ClassType*)P_THIS_OBJECT)
// ThisClass comes from DECLARE_CLASS and is found because the thunk is a member of that class.
#define P_THIS P_THIS_CAST(ThisClass)
#define P_FINISH Stack.Finish()
#define P_NATIVE_BEGIN
#define P_NATIVE_END

// Leaves the access level at public, so members that follow need their own specifier to be
// private. StaticClass is just declared and must be defined elsewhere. UObject names itself as its
// Super, so a compile-time walk up the Super chain has to stop there explicitly.
#define DECLARE_CLASS(TClass, TSuperClass, TPackage) \
public: \
	using Super = TSuperClass; \
	using ThisClass = TClass; \
	static UClass* StaticClass(); \
	static constexpr const TCHAR* StaticPackage() { return TPackage; }

// Type objects by C++ type. Structures with GENERATED_BODY answer StaticStruct() themselves;
// structures declared elsewhere (the core's math types) are registered through explicit
// specializations, marked by TIsNoExportStruct.
template<typename T>
struct TIsNoExportStruct
{
	// Stays false unless a specialization for the type says otherwise.
	static constexpr bool Value = false;
};

template<typename T>
UScriptStruct* StaticStruct()
{
	// Works for types that have a static StaticStruct member. The core's math types have none, so
	// without an explicit specialization this line would not compile for them.
	return T::StaticStruct();
}

// An enum cannot hold a static function to forward to, so there is no general body and each enum
// needs a specialization of its own.
template<typename T>
UEnum* StaticEnum();

template<typename T>
UClass* StaticClass()
{
	return T::StaticClass();
}

template<typename T>
struct TBaseStructure
{
	static UScriptStruct* Get()
	{
		// Goes through the free template, so explicit specializations of StaticStruct are picked
		// up here as well.
		return StaticStruct<T>();
	}
};

namespace UECodeGen_Private
{
	// The object an interface pointer belongs to.
	template<typename InterfaceType>
	UObject* GetObjectOfInterface(const InterfaceType* Interface)
	{
		// dynamic_cast from a type without virtual functions does not compile, so such types take
		// the null branch.
		if constexpr (std::is_polymorphic_v<InterfaceType>)
		{
			// InterfaceType need not derive from UObject: the cast looks at the complete object at
			// run time and moves across to its UObject base. The result is null if there is no
			// such base or if Interface is null.
			return dynamic_cast<UObject*>(const_cast<InterfaceType*>(Interface));
		}
		else
		{
			return nullptr;
		}
	}

	// The class object of a reflected class, by C++ type. Generated sources specialise it for
	// every class they name, so the class need not be complete there.
	template<typename T>
	struct TReflectedClass
	{
		static UClass* Get()
		{
			// This general version needs T to be complete. A specialization replaces the body and
			// gets by with a forward declaration, provided it is declared before the first use.
			return T::StaticClass();
		}
	};
}

// Classes written by hand in CoreUObject (the type objects themselves, packages): declared
// like generated ones, registered in their .cpp with IMPLEMENT_INTRINSIC_CLASS.
#define DECLARE_INTRINSIC_CLASS(TClass, TSuperClass, TPackage) \
	DECLARE_CLASS(TClass, TSuperClass, TPackage) \
	static void __DefaultConstructor(const FObjectInitializer& X);
