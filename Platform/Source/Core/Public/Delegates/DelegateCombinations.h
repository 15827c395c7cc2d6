/*
 * Turns a name and a list of parameter types into a delegate type, with one macro for each
 * parameter count from none to nine. The single-cast, multicast, thread-safe and event families
 * produce plain aliases of TDelegate, TMulticastDelegate or TTSMulticastDelegate. The dynamic
 * families go through two helper macros that produce a struct deriving from the template instead.
 * Nothing is included here: the templates have to be visible where a macro is used, which
 * Delegate.h arranges by including this header after the ones it depends on. The last three macros
 * rename calls made on a delegate object.
 */
#pragma once

// The declaration macros: each names a delegate type for a signature. Parameter types that contain
// a comma must be given through an alias, as with any macro argument.

// Single-cast, void
#define DECLARE_DELEGATE(DelegateName) using DelegateName = TDelegate<void()>
// DECLARE_DELEGATE_OneParam(FOnValue, int32) becomes using FOnValue = TDelegate<void(int32)>, and
// the caller's semicolon ends it. Being an alias, it is the same type as any other alias with that
// signature, so functions cannot be overloaded on two such names, and the name cannot be forward
// declared as a class.
#define DECLARE_DELEGATE_OneParam(DelegateName, Param1Type) using DelegateName = TDelegate<void(Param1Type)>
// Shows why commas need an alias: given FOnMap, TMap<int32, float>, the preprocessor sees three
// arguments and pastes them back as void(TMap<int32, float>). That compiles, but as a delegate
// with one parameter instead of two. In the OneParam macro the same text is an error, because
// there is one argument too many.
#define DECLARE_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) using DelegateName = TDelegate<void(Param1Type, Param2Type)>
// Parameter types are kept exactly as written. In TDelegateInstance a by-value parameter is
// forwarded from Execute to Call and then to the target, so it is moved along the way, while a
// parameter declared as T& stays the caller's own variable and lets the target write a result back
// through it.
#define DECLARE_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type)>
// TDelegateInstance returns the target's result straight from a lambda with the declared return
// type. For these void signatures the target must therefore return void itself; one that returns a
// value does not compile, even if nobody wants the value.
#define DECLARE_DELEGATE_FourParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)>
// Only the arguments given at the call belong in the signature. Values bound together with the
// target are a payload that TDelegateInstance appends: with five parameters and two bound values
// the target is invoked with seven arguments, the five from the call first.
#define DECLARE_DELEGATE_FiveParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_DELEGATE_SixParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
#define DECLARE_DELEGATE_SevenParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type)>
#define DECLARE_DELEGATE_EightParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type)>
// Nine is the highest count offered. For the alias families a longer signature can be written
// directly as using Name = TDelegate<void(...)>, which is all these macros expand to.
#define DECLARE_DELEGATE_NineParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type)>

// Single-cast with a return value
#define DECLARE_DELEGATE_RetVal(ReturnValueType, DelegateName) using DelegateName = TDelegate<ReturnValueType()>
// The return type comes first and the name second, the reverse of what the void macros might
// suggest. DECLARE_DELEGATE_RetVal_OneParam(bool, FCanUse, int32) gives TDelegate<bool(int32)>.
#define DECLARE_DELEGATE_RetVal_OneParam(ReturnValueType, DelegateName, Param1Type) using DelegateName = TDelegate<ReturnValueType(Param1Type)>
// The result is only available through the instance's Execute, which asserts that the bound object
// is still alive. ExecuteIfSafe returns whether the target ran and drops what it returned, so its
// bool must not be taken for the target's answer, least of all when ReturnValueType is bool too.
#define DECLARE_DELEGATE_RetVal_TwoParams(ReturnValueType, DelegateName, Param1Type, Param2Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type)>
// The target's own return type may differ from ReturnValueType as long as it converts implicitly,
// because the instance returns the invoke result as RetValType. Returning a reference type hands
// out whatever the target refers to, so that object has to outlive the call.
#define DECLARE_DELEGATE_RetVal_ThreeParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type)>
#define DECLARE_DELEGATE_RetVal_FourParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_DELEGATE_RetVal_FiveParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_DELEGATE_RetVal_SixParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
#define DECLARE_DELEGATE_RetVal_SevenParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type)>
#define DECLARE_DELEGATE_RetVal_EightParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type)>
#define DECLARE_DELEGATE_RetVal_NineParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type)>

// Multicast
#define DECLARE_MULTICAST_DELEGATE(DelegateName) using DelegateName = TMulticastDelegate<void()>
// The multicast families have no RetVal variants: their signatures are fixed to void, so a
// listener that has something to report needs a reference parameter or state of its own.
#define DECLARE_MULTICAST_DELEGATE_OneParam(DelegateName, Param1Type) using DelegateName = TMulticastDelegate<void(Param1Type)>
// With a reference parameter the listeners can share one caller variable, so a change made by one
// may be seen by another. Use a const reference when listeners should only read it.
#define DECLARE_MULTICAST_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type)>
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type)>
#define DECLARE_MULTICAST_DELEGATE_FourParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_MULTICAST_DELEGATE_FiveParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_MULTICAST_DELEGATE_SixParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
#define DECLARE_MULTICAST_DELEGATE_SevenParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type)>
#define DECLARE_MULTICAST_DELEGATE_EightParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type)>
#define DECLARE_MULTICAST_DELEGATE_NineParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type)>

// Thread-safe multicast
#define DECLARE_TS_MULTICAST_DELEGATE(DelegateName) using DelegateName = TTSMulticastDelegate<void()>
// Takes the same arguments as the plain multicast macro but names a different template,
// TTSMulticastDelegate. Code that spells out TMulticastDelegate<void(Param1Type)> for a parameter
// or member has to be changed along with the declaration when switching between the two.
#define DECLARE_TS_MULTICAST_DELEGATE_OneParam(DelegateName, Param1Type) using DelegateName = TTSMulticastDelegate<void(Param1Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_FourParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_FiveParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_SixParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_SevenParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_EightParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_NineParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type)>

// Events: multicast delegates meant to be broadcast only by their owning type (not enforced here)
#define DECLARE_EVENT(OwningType, EventName) using EventName = TMulticastDelegate<void()>
// OwningType does not appear in the expansion. DECLARE_EVENT_OneParam(FOwner, FOnChanged, int32)
// gives TMulticastDelegate<void(int32)>, the same type that DECLARE_MULTICAST_DELEGATE_OneParam
// gives, and a misspelled owner goes unnoticed by the compiler. The argument still has to be
// present, or the event name would be taken for the owner.
#define DECLARE_EVENT_OneParam(OwningType, EventName, Param1Type) using EventName = TMulticastDelegate<void(Param1Type)>
#define DECLARE_EVENT_TwoParams(OwningType, EventName, Param1Type, Param2Type) using EventName = TMulticastDelegate<void(Param1Type, Param2Type)>
#define DECLARE_EVENT_ThreeParams(OwningType, EventName, Param1Type, Param2Type, Param3Type) using EventName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type)>
#define DECLARE_EVENT_FourParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type) using EventName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_EVENT_FiveParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using EventName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_EVENT_SixParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using EventName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
#define DECLARE_EVENT_SevenParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) using EventName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type)>
#define DECLARE_EVENT_EightParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) using EventName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type)>
#define DECLARE_EVENT_NineParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) using EventName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type)>

// Dynamic delegates: their own types, so that reflection can tell them apart and find their
// signature function ("<Name without F>__DelegateSignature" in the declaring module's script
// package, defined by the header tool's registration code). They bind natively like the other
// delegates: AddDynamic/BindDynamic bind the member function directly; RemoveDynamic removes
// every binding of the object. Declared at namespace scope, in a header the header tool reads.
class UFunction;

// Unlike an alias, the struct is a new type even when two signatures match. The constructors are
// not explicit, so nullptr and a plain TDelegate of the same signature convert to it; the default
// one has to be spelled out because declaring the others suppresses it. MoveTemp is needed because
// Other is a named variable and would be copied otherwise, and cloning a binding with a move-only
// functor asserts. FDynamicDelegateTag and bIsMulticast can be tested at compile time. The
// struct's closing semicolon comes from the place of use.
#define FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ...) \
	struct DelegateName : public TDelegate<__VA_ARGS__> \
	{ \
		using Super = TDelegate<__VA_ARGS__>; \
		using FDynamicDelegateTag = void; \
		static constexpr bool bIsMulticast = false; \
		DelegateName() = default; \
		DelegateName(std::nullptr_t) {} \
		DelegateName(const Super& Other) : Super(Other) {} \
		DelegateName(Super&& Other) : Super(MoveTemp(Other)) {} \
		static UFunction* GetSignatureFunction(); \
	}
// Declares no constructors, so it is default constructible as far as its base is, and a plain
// TMulticastDelegate of the same signature does not convert to it implicitly, unlike in the
// single-cast struct. bIsMulticast is the compile-time way to tell the two kinds apart, since both
// carry FDynamicDelegateTag. GetSignatureFunction is only declared here, so calling it needs the
// generated definition at link time.
#define FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, ...) \
	struct DelegateName : public TMulticastDelegate<__VA_ARGS__> \
	{ \
		using Super = TMulticastDelegate<__VA_ARGS__>; \
		using FDynamicDelegateTag = void; \
		static constexpr bool bIsMulticast = true; \
		static UFunction* GetSignatureFunction(); \
	}

// The signature is handed on as one function type, void(), which the helper pastes into
// TDelegate<...> both as the base class and as Super.
#define DECLARE_DYNAMIC_DELEGATE(DelegateName) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, void())
// Type and name are separate arguments, so it is int32, Value and not int32 Value; the latter
// leaves the macro one argument short.
#define DECLARE_DYNAMIC_DELEGATE_OneParam(DelegateName, Param1Type, Param1Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, void(Param1Type))
// DECLARE_DYNAMIC_DELEGATE_TwoParams(FOnHit, int32, Damage, float, Time) gives struct FOnHit
// deriving from TDelegate<void(int32, float)>. The names Damage and Time are dropped by the
// preprocessor, so the compiler does not notice when they are wrong or repeated.
#define DECLARE_DYNAMIC_DELEGATE_TwoParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, void(Param1Type, Param2Type))
#define DECLARE_DYNAMIC_DELEGATE_ThreeParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type))
#define DECLARE_DYNAMIC_DELEGATE_FourParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type))
#define DECLARE_DYNAMIC_DELEGATE_FiveParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type))
#define DECLARE_DYNAMIC_DELEGATE_SixParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type))
#define DECLARE_DYNAMIC_DELEGATE_SevenParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name, Param7Type, Param7Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type))
#define DECLARE_DYNAMIC_DELEGATE_EightParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name, Param7Type, Param7Name, Param8Type, Param8Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type))
// Each parameter costs two arguments, so this one takes 1 + 9 * 2 = 19. A miscount is reported as
// a wrong number of macro arguments, not as a problem with a type.
#define DECLARE_DYNAMIC_DELEGATE_NineParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name, Param7Type, Param7Name, Param8Type, Param8Name, Param9Type, Param9Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type))
// The return type is first here but moves behind the name in the helper call, because the helper
// expects the delegate name followed by the complete signature. Swapping the two at the place of
// use would name the struct after the return type.
#define DECLARE_DYNAMIC_DELEGATE_RetVal(ReturnValueType, DelegateName) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ReturnValueType())
// DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(bool, FCanUse, int32, Slot) passes FCanUse and
// bool(int32) to the helper.
#define DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(ReturnValueType, DelegateName, Param1Type, Param1Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ReturnValueType(Param1Type))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_TwoParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ReturnValueType(Param1Type, Param2Type))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_ThreeParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ReturnValueType(Param1Type, Param2Type, Param3Type))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_FourParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_FiveParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_SixParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_SevenParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name, Param7Type, Param7Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type))
#define DECLARE_DYNAMIC_DELEGATE_RetVal_EightParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name, Param7Type, Param7Name, Param8Type, Param8Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type))
// Takes 20 arguments: the return type, the name and nine pairs of type and name.
#define DECLARE_DYNAMIC_DELEGATE_RetVal_NineParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name, Param7Type, Param7Name, Param8Type, Param8Name, Param9Type, Param9Name) FUNC_DECLARE_DYNAMIC_DELEGATE(DelegateName, ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type))
// There is no dynamic multicast family with a return value either; every signature from here to
// the nine-parameter version starts with void.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName) FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, void())
// Differs from DECLARE_DYNAMIC_DELEGATE_OneParam only in the helper used, so changing a
// declaration from one to the other changes the base class, bIsMulticast and the conversions from
// nullptr and Super.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(DelegateName, Param1Type, Param1Name) FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, void(Param1Type))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name) FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, void(Param1Type, Param2Type))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name) FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FourParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name) FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FiveParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name) FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_SixParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name) FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_SevenParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name, Param7Type, Param7Name) FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_EightParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name, Param7Type, Param7Name, Param8Type, Param8Name) FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type))
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_NineParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name, Param7Type, Param7Name, Param8Type, Param8Name, Param9Type, Param9Name) FUNC_DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName, void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type))

// Used like a member call: Delegate.BindDynamic(this, &FFoo::Bar) becomes Delegate.BindRaw(this,
// &FFoo::Bar). FuncName is thus a member function pointer, not a string. Raw pointers count as
// always alive in this delegate system, so the object has to be unbound before it is destroyed. As
// a macro it also rewrites any other function called BindDynamic after this header is included.
#define BindDynamic(UserObject, FuncName) BindRaw(UserObject, FuncName)
// Takes exactly two arguments, so payload values cannot be added here; a call that needs them has
// to use AddRaw directly. The expression has whatever value AddRaw returns. The macro itself does
// not look for an earlier binding of the same function.
#define AddDynamic(UserObject, FuncName) AddRaw(UserObject, FuncName)
// FuncName is discarded before compilation, so even a function that does not exist is accepted. If
// an object added both &FFoo::A and &FFoo::B, RemoveDynamic(this, &FFoo::A) takes away B as well;
// to drop just one binding, a different removal call is needed.
#define RemoveDynamic(UserObject, FuncName) RemoveAll(UserObject)
