/*
 * Wraps a callable of a fixed signature in a type-erased, copyable value. The Create functions
 * pair the callable with a lifetime policy, the object it belongs to and payload values; they all
 * end in Make, which puts one concrete instance behind the single owning pointer. The Bind
 * functions build a fresh delegate that way and move it over the current one. Calls, liveness
 * queries and handle lookups go through that pointer, and null means unbound. Multicast delegates
 * take the instance out, by clone or by move, to fill their own lists.
 */
#pragma once

#include "CoreTypes.h"
#include "Delegates/DelegateInstancesImpl.h"
#include "Templates/SharedPointer.h"

template <typename FuncType>
class TDelegate;

// Declared here only for the friend declaration below; its definition includes this header.
template <typename FuncType, typename LockType>
class TMulticastDelegateBase;

// A single-cast delegate: at most one bound function, called with Execute.
// Copying a delegate copies its binding (and its payload); both copies keep the same handle.
template <typename RetValType, typename... ParamTypes>
class TDelegate<RetValType(ParamTypes...)>
{
	using FuncType = RetValType(ParamTypes...);
	using InstanceType = IBaseDelegateInstance<FuncType>;

	// The callable and payload types are decayed, so the instance stores values rather than
	// references to the caller's arguments.
	template <typename LifetimeType, typename CallableType, typename... VarTypes>
	using TInstance = UE::Delegates::Private::TDelegateInstance<FuncType, LifetimeType, std::decay_t<CallableType>, std::decay_t<VarTypes>...>;

	// Its Add functions clone Instance or move it out directly.
	template <typename, typename>
	friend class TMulticastDelegateBase;

public:
	using TFuncType = FuncType;

	TDelegate() = default;

	// Implicit, so nullptr can be passed or assigned where an unbound delegate is wanted.
	TDelegate(std::nullptr_t)
	{
	}

	TDelegate(const TDelegate& Other)
		: Instance(Other.Instance ? Other.Instance->Clone() : nullptr)
	{
	}

	// Moving hands over the instance, which leaves the source unbound.
	TDelegate(TDelegate&& Other) = default;

	TDelegate& operator=(const TDelegate& Other)
	{
		if (this != &Other)
		{
			// The clone is finished before the old binding is released.
			Instance = Other.Instance ? Other.Instance->Clone() : nullptr;
		}
		return *this;
	}

	TDelegate& operator=(TDelegate&& Other) = default;

	// Creation -----------------------------------------------------------------------------

	template <typename... VarTypes>
	[[nodiscard]] static TDelegate CreateStatic(std::type_identity_t<RetValType (*)(ParamTypes..., std::decay_t<VarTypes>...)> InFunc, VarTypes&&... Vars)
	{
		using namespace UE::Delegates::Private;
		// The identity wrapper on InFunc keeps it out of type deduction, so the payload types come
		// from Vars alone. For a void(float) delegate, CreateStatic(&F, 5) deduces int and
		// requires F to convert to void(*)(float, int): call arguments first, payload last.
		return Make<TInstance<FNoLifetime, decltype(InFunc), VarTypes...>>(FNoLifetime{}, nullptr, InFunc, std::forward<VarTypes>(Vars)...);
	}

	template <typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateLambda(FunctorType&& InFunctor, VarTypes&&... Vars)
	{
		using namespace UE::Delegates::Private;
		// With a null bound object, a multicast RemoveAll cannot find this binding; it has to be
		// removed by its handle.
		return Make<TInstance<FNoLifetime, FunctorType, VarTypes...>>(FNoLifetime{}, nullptr, std::forward<FunctorType>(InFunctor), std::forward<VarTypes>(Vars)...);
	}

	// Binds a member function of an object the caller keeps alive for as long as the delegate may run.
	template <typename UserClass, typename MethodType, typename... VarTypes>
		requires std::is_member_function_pointer_v<MethodType>
	[[nodiscard]] static TDelegate CreateRaw(UserClass* InUserObject, MethodType InMethod, VarTypes&&... Vars)
	{
		using namespace UE::Delegates::Private;
		using FCaller = TMethodCaller<UserClass, MethodType>;
		// Liveness is not tracked here. The object pointer is passed a second time so that
		// IsBoundToObject and RemoveAll can match it.
		return Make<TInstance<FNoLifetime, FCaller, VarTypes...>>(FNoLifetime{}, InUserObject, FCaller{InUserObject, InMethod}, std::forward<VarTypes>(Vars)...);
	}

	// Binds a member function of a shared object; the binding holds it weakly and lapses when it dies.
	template <typename UserClass, ESPMode Mode, typename MethodType, typename... VarTypes>
		requires std::is_member_function_pointer_v<MethodType>
	[[nodiscard]] static TDelegate CreateSP(const TSharedRef<UserClass, Mode>& InUserObjectRef, MethodType InMethod, VarTypes&&... Vars)
	{
		using namespace UE::Delegates::Private;
		using FLifetime = TSharedLifetime<TWeakPtr<UserClass, Mode>>;
		using FCaller = TMethodCaller<UserClass, MethodType>;
		// The caller uses this plain pointer, while the weak pointer in the lifetime decides
		// whether it may still be used. Neither keeps the object alive.
		UserClass* Object = &*InUserObjectRef;
		return Make<TInstance<FLifetime, FCaller, VarTypes...>>(FLifetime{TWeakPtr<UserClass, Mode>(InUserObjectRef)}, Object, FCaller{Object, InMethod}, std::forward<VarTypes>(Vars)...);
	}

	template <typename UserClass, ESPMode Mode, typename MethodType, typename... VarTypes>
		requires std::is_member_function_pointer_v<MethodType>
	[[nodiscard]] static TDelegate CreateSP(const TSharedPtr<UserClass, Mode>& InUserObjectPtr, MethodType InMethod, VarTypes&&... Vars)
	{
		using namespace UE::Delegates::Private;
		// A null pointer would otherwise yield a binding with no live object behind it, which
		// ExecuteIfBound would silently skip.
		checkf(InUserObjectPtr.IsValid(), TEXT("CreateSP needs a valid shared pointer"));
		using FLifetime = TSharedLifetime<TWeakPtr<UserClass, Mode>>;
		using FCaller = TMethodCaller<UserClass, MethodType>;
		UserClass* Object = InUserObjectPtr.Get();
		return Make<TInstance<FLifetime, FCaller, VarTypes...>>(FLifetime{TWeakPtr<UserClass, Mode>(InUserObjectPtr)}, Object, FCaller{Object, InMethod}, std::forward<VarTypes>(Vars)...);
	}

	// Binds a member function of an object that derives from TSharedFromThis.
	template <typename UserClass, typename MethodType, typename... VarTypes>
		requires std::is_member_function_pointer_v<MethodType> && UE::Delegates::Private::CHasAsShared<UserClass>
	[[nodiscard]] static TDelegate CreateSP(UserClass* InUserObject, MethodType InMethod, VarTypes&&... Vars)
	{
		// AsShared may return a reference to a base class, so it is cast back to UserClass. The
		// object must already be owned by a shared pointer, which rules out calling this from its
		// constructor.
		return CreateSP(StaticCastSharedRef<UserClass>(InUserObject->AsShared()), InMethod, std::forward<VarTypes>(Vars)...);
	}

	template <typename UserObjectType, typename MethodType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateThreadSafeSP(const UserObjectType& InUserObject, MethodType InMethod, VarTypes&&... Vars)
	{
		// Adds no protection of its own: the reference counting is as thread-safe as the Mode of
		// the pointer passed in.
		return CreateSP(InUserObject, InMethod, std::forward<VarTypes>(Vars)...);
	}

	// A lambda that runs only while the shared object is alive.
	template <typename UserClass, ESPMode Mode, typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSPLambda(const TSharedRef<UserClass, Mode>& InUserObjectRef, FunctorType&& InFunctor, VarTypes&&... Vars)
	{
		using namespace UE::Delegates::Private;
		using FLifetime = TSharedLifetime<TWeakPtr<UserClass, Mode>>;
		// The functor is not handed the object, but the object is recorded so that the lambda can
		// be removed by it.
		return Make<TInstance<FLifetime, FunctorType, VarTypes...>>(FLifetime{TWeakPtr<UserClass, Mode>(InUserObjectRef)}, &*InUserObjectRef, std::forward<FunctorType>(InFunctor), std::forward<VarTypes>(Vars)...);
	}

	// A lambda that runs only while the object is alive: objects of the object model are tracked
	// through TDelegateObjectPolicy, objects deriving from TSharedFromThis through a weak pointer.
	template <typename UserClass, typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateWeakLambda(UserClass* InUserObject, FunctorType&& InFunctor, VarTypes&&... Vars)
	{
		using namespace UE::Delegates::Private;
		// The policy is looked up for the non-const class, so a const object finds the same
		// specialisation. It takes precedence when a class also has AsShared.
		if constexpr (TDelegateObjectPolicy<std::remove_const_t<UserClass>>::bIsSupported)
		{
			using FLifetime = TObjectLifetime<UserClass>;
			return Make<TInstance<FLifetime, FunctorType, VarTypes...>>(FLifetime{FLifetime::FPolicy::MakeWeak(InUserObject)}, InUserObject, std::forward<FunctorType>(InFunctor), std::forward<VarTypes>(Vars)...);
		}
		else
		{
			static_assert(CHasAsShared<UserClass>, "CreateWeakLambda needs an object-model object or a TSharedFromThis object");
			return CreateSPLambda(StaticCastSharedRef<UserClass>(InUserObject->AsShared()), std::forward<FunctorType>(InFunctor), std::forward<VarTypes>(Vars)...);
		}
	}

	// Binds a member function of an object-model object; needs its TDelegateObjectPolicy.
	template <typename UserClass, typename MethodType, typename... VarTypes>
		requires std::is_member_function_pointer_v<MethodType>
	[[nodiscard]] static TDelegate CreateUObject(UserClass* InUserObject, MethodType InMethod, VarTypes&&... Vars)
	{
		using namespace UE::Delegates::Private;
		// Gives a readable error where the unspecialised policy, which has no MakeWeak, would fail
		// deeper in the templates.
		static_assert(TDelegateObjectPolicy<std::remove_const_t<UserClass>>::bIsSupported, "CreateUObject needs the object model's TDelegateObjectPolicy for this class");
		using FLifetime = TObjectLifetime<UserClass>;
		using FCaller = TMethodCaller<UserClass, MethodType>;
		return Make<TInstance<FLifetime, FCaller, VarTypes...>>(FLifetime{FLifetime::FPolicy::MakeWeak(InUserObject)}, InUserObject, FCaller{InUserObject, InMethod}, std::forward<VarTypes>(Vars)...);
	}

	// Binding in place -----------------------------------------------------------------------

	template <typename... ArgTypes>
	void BindStatic(ArgTypes&&... Args)
	{
		*this = CreateStatic(std::forward<ArgTypes>(Args)...);
	}

	// As with every Bind function, the new binding replaces the old one and brings a new handle,
	// so a handle read earlier no longer matches.
	template <typename... ArgTypes>
	void BindLambda(ArgTypes&&... Args)
	{
		*this = CreateLambda(std::forward<ArgTypes>(Args)...);
	}

	// Unbind or rebind before the object is destroyed, as nothing here notices its death.
	template <typename... ArgTypes>
	void BindRaw(ArgTypes&&... Args)
	{
		*this = CreateRaw(std::forward<ArgTypes>(Args)...);
	}

	// Takes a shared reference, a valid shared pointer or a plain pointer to a TSharedFromThis
	// object; overload resolution picks the matching CreateSP.
	template <typename... ArgTypes>
	void BindSP(ArgTypes&&... Args)
	{
		*this = CreateSP(std::forward<ArgTypes>(Args)...);
	}

	template <typename... ArgTypes>
	void BindThreadSafeSP(ArgTypes&&... Args)
	{
		*this = CreateThreadSafeSP(std::forward<ArgTypes>(Args)...);
	}

	template <typename... ArgTypes>
	void BindSPLambda(ArgTypes&&... Args)
	{
		*this = CreateSPLambda(std::forward<ArgTypes>(Args)...);
	}

	template <typename... ArgTypes>
	void BindWeakLambda(ArgTypes&&... Args)
	{
		*this = CreateWeakLambda(std::forward<ArgTypes>(Args)...);
	}

	template <typename... ArgTypes>
	void BindUObject(ArgTypes&&... Args)
	{
		*this = CreateUObject(std::forward<ArgTypes>(Args)...);
	}

	// Use --------------------------------------------------------------------------------------

	// True when a function is bound and the object it needs (if any) is still alive.
	bool IsBound() const
	{
		return Instance && Instance->IsSafeToExecute();
	}

	bool IsBoundToObject(const void* InUserObject) const
	{
		// The null test matters because static functions and plain lambdas report a null bound
		// object and would otherwise match a null argument.
		return Instance && InUserObject && Instance->GetBoundObject() == InUserObject;
	}

	RetValType Execute(ParamTypes... Params) const
	{
		// Checks only that something is bound, not that its object is alive; for weak bindings ask
		// IsBound first.
		checkf(Instance != nullptr, TEXT("Executing an unbound delegate"));
		// Parameters taken by value are moved into the call, while reference parameters stay
		// references.
		return Instance->Execute(std::forward<ParamTypes>(Params)...);
	}

	// Runs the bound function if there is one whose object is alive; says whether it ran.
	bool ExecuteIfBound(ParamTypes... Params) const
		requires std::is_void_v<RetValType>
	{
		return Instance && Instance->ExecuteIfSafe(std::forward<ParamTypes>(Params)...);
	}

	void Unbind()
	{
		// Destroys the callable and its payload now; GetHandle returns an invalid handle from here
		// on.
		Instance.reset();
	}

	FDelegateHandle GetHandle() const
	{
		// Since clones keep the handle, adding one delegate twice to a multicast list gives two
		// entries with equal handles, and a single Remove takes out only the first.
		return Instance ? Instance->GetHandle() : FDelegateHandle();
	}

private:
	// Arguments arrive in the order the instance's constructor takes them: lifetime, bound object,
	// callable, payload.
	template <typename ConcreteType, typename... ArgTypes>
	static TDelegate Make(ArgTypes&&... Args)
	{
		TDelegate Result;
		Result.Instance = std::make_unique<ConcreteType>(std::forward<ArgTypes>(Args)...);
		return Result;
	}

	// Sole owner of the binding, which is why copying has to clone.
	std::unique_ptr<InstanceType> Instance;
};
