/*
 * Provides owning and observing smart pointers for objects that need no count of their own. Each
 * pointer stores an object address beside a TControllerReference, and the controller behind that
 * holds a strong and a weak count. A raw pointer enters through TakeOwnership, while MakeShared
 * builds object and controller together; from then on copies add references and destructors give
 * them back. The object is destroyed when the strong count reaches zero, the controller when the
 * weak count does. A weak pointer gives access to the object through Pin, which may return null.
 * Objects derived from TSharedFromThis receive a weak pointer to themselves when first owned.
 */
#pragma once

#include "CoreTypes.h"
#include "Templates/ContainerChecks.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <atomic>
#include <new>
#include <type_traits>

// Reference counting is atomic in both modes; the mode stays part of the pointer type
// so that code written against the two-mode API compiles and cannot mix them.
enum class ESPMode : uint8
{
	NotThreadSafe = 0,
	ThreadSafe = 1,
};

// The default for Mode is given on these forward declarations, and the definitions further down
// may not repeat it. The classes also name each other in their signatures, so they must be
// declared before the first definition.
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe>
class TSharedRef;
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe>
class TSharedPtr;
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe>
class TWeakPtr;
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe>
class TSharedFromThis;

namespace SharedPointerInternals
{
	// Counts the strong and weak references of one object. The strong references hold
	// one weak reference together, so the controller outlives the object until the last
	// weak pointer is gone.
	class FReferenceControllerBase
	{
	public:
		FReferenceControllerBase() = default;
		FReferenceControllerBase(const FReferenceControllerBase&) = delete;
		FReferenceControllerBase& operator=(const FReferenceControllerBase&) = delete;
		// ReleaseWeakReference deletes the controller through this base, so the destructor must be
		// virtual for a stored deleter to be destroyed too.
		virtual ~FReferenceControllerBase() = default;

		// Ends the object's life but leaves the controller in place, because weak pointers may
		// still need to read the counts.
		virtual void DestroyObject() = 0;

		int32 GetSharedReferenceCount() const
		{
			return SharedReferenceCount.load(std::memory_order_relaxed);
		}

		// The caller must know that a strong reference exists for the length of the call. Raising
		// the count from zero would claim an object already destroyed, which is why pinning uses
		// ConditionallyAddSharedReference instead.
		void AddSharedReference()
		{
			SharedReferenceCount.fetch_add(1, std::memory_order_relaxed);
		}

		// Adds a strong reference unless the object is already gone (weak pointer pinning).
		bool ConditionallyAddSharedReference()
		{
			int32 Count = SharedReferenceCount.load(std::memory_order_relaxed);
			// A failed exchange writes the current value into Count, so each pass tests a fresh
			// number. Example: Count is 1, another thread releases the last reference, the
			// exchange fails, Count becomes 0 and the next pass returns false. Zero is final,
			// since destruction has begun by then.
			do
			{
				if (Count == 0)
				{
					return false;
				}
			} while (!SharedReferenceCount.compare_exchange_weak(Count, Count + 1, std::memory_order_acquire, std::memory_order_relaxed));
			return true;
		}

		void ReleaseSharedReference()
		{
			// fetch_sub returns the value before the subtraction, so 1 means this was the last
			// strong reference. Acquire-release order makes writes by earlier owners visible
			// before the object is destroyed.
			if (SharedReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
			{
				DestroyObject();
				// This must come after DestroyObject. An object with a WeakThis member and no
				// other observers has a weak count of 2, and its destructor lowers that to 1. If
				// the strong side's share were given back first, that destructor would take the
				// count to 0 and delete the controller while DestroyObject is still running in it.
				ReleaseWeakReference();
			}
		}

		void AddWeakReference()
		{
			WeakReferenceCount.fetch_add(1, std::memory_order_relaxed);
		}

		void ReleaseWeakReference()
		{
			if (WeakReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
			{
				delete this;
			}
		}

	private:
		// Both counts begin at 1: the creator's strong reference, and the weak one that the strong
		// references hold together. A new controller is therefore adopted, not counted again. With
		// one owner and two weak pointers the counts are 1 and 3.
		std::atomic<int32> SharedReferenceCount{1};
		std::atomic<int32> WeakReferenceCount{1};
	};

	// Deletes through the pointer type given when ownership was taken. A TSharedPtr to a base
	// class made from a derived pointer thus destroys the derived object even if the base
	// destructor is not virtual.
	template <typename ObjectType>
	struct DefaultDeleter
	{
		void operator()(ObjectType* Object) const
		{
			delete Object;
		}
	};

	template <typename ObjectType, typename DeleterType>
	class TReferenceControllerWithDeleter final : public FReferenceControllerBase
	{
	public:
		TReferenceControllerWithDeleter(ObjectType* InObject, DeleterType&& InDeleter)
			: Object(InObject)
			, Deleter(MoveTemp(InDeleter))
		{
		}

		void DestroyObject() override
		{
			Deleter(Object);
		}

	private:
		ObjectType* Object;
		// Lives as long as the controller, so anything the deleter captured stays alive until the
		// last weak pointer is gone as well.
		DeleterType Deleter;
	};

	// The controller and the object in one allocation (MakeShared).
	template <typename ObjectType>
	class TIntrusiveReferenceController final : public FReferenceControllerBase
	{
	public:
		template <typename... ArgTypes>
		explicit TIntrusiveReferenceController(ArgTypes&&... Args)
		{
			::new (static_cast<void*>(ObjectStorage)) ObjectType(Forward<ArgTypes>(Args)...);
		}

		ObjectType* GetObjectPtr()
		{
			// The storage is declared as bytes, so launder is needed to get a usable pointer to
			// the object that placement new built there.
			return std::launder(reinterpret_cast<ObjectType*>(ObjectStorage));
		}

		void DestroyObject() override
		{
			// Runs the destructor without freeing memory. The storage belongs to the controller,
			// so a remaining weak pointer keeps the object's bytes allocated although the object
			// itself is gone.
			GetObjectPtr()->~ObjectType();
		}

	private:
		// Being raw bytes, this is not destroyed by the controller's own destructor, which would
		// otherwise end the object a second time.
		alignas(ObjectType) unsigned char ObjectStorage[sizeof(ObjectType)];
	};

	// Carries a raw pointer from MakeShareable to the shared pointer that will own it. The proxy
	// owns nothing, so convert it exactly once: unconverted, the object has no owner, and
	// converted twice, it gets two independent controllers.
	template <typename ObjectType>
	struct TRawPtrProxy
	{
		ObjectType* Object;
	};

	template <typename ObjectType, typename DeleterType>
	struct TRawPtrProxyWithDeleter
	{
		ObjectType* Object;
		DeleterType Deleter;
	};

	template <typename ObjectType, typename DeleterType>
	FReferenceControllerBase* NewCustomReferenceController(ObjectType* Object, DeleterType&& Deleter)
	{
		// decay_t drops the reference from the deduced type, so the controller stores a deleter of
		// its own and not a reference to the caller's. Forward then copies an lvalue deleter and
		// moves an rvalue one.
		return new TReferenceControllerWithDeleter<ObjectType, std::decay_t<DeleterType>>(Object, std::decay_t<DeleterType>(Forward<DeleterType>(Deleter)));
	}

	template <typename ObjectType>
	FReferenceControllerBase* NewDefaultReferenceController(ObjectType* Object)
	{
		return new TReferenceControllerWithDeleter<ObjectType, DefaultDeleter<ObjectType>>(Object, DefaultDeleter<ObjectType>());
	}

	// Objects deriving from TSharedFromThis learn about their first owner here.
	template <ESPMode Mode, typename ObjectType, typename OtherType>
	void EnableSharedFromThis(FReferenceControllerBase* Controller, const ObjectType* Object, const TSharedFromThis<OtherType, Mode>* Base)
	{
		// This overload is chosen when ObjectType derives from a TSharedFromThis with the same
		// Mode, because OtherType is deduced from that base.
		if (Base)
		{
			Base->UpdateWeakReferenceInternal(Controller, const_cast<OtherType*>(static_cast<const OtherType*>(Object)));
		}
	}

	// An ellipsis parameter ranks last in overload resolution, so this empty version serves types
	// without a matching TSharedFromThis base.
	template <ESPMode Mode>
	void EnableSharedFromThis(FReferenceControllerBase*, ...)
	{
	}

	// Ownership of a raw pointer, for TSharedRef and TSharedPtr alike: a controller counting one
	// strong reference, and the object's TSharedFromThis base told about it. Null gives null.
	template <ESPMode Mode, typename ObjectType>
	FReferenceControllerBase* TakeOwnership(ObjectType* Object)
	{
		if (!Object)
		{
			return nullptr;
		}
		FReferenceControllerBase* Controller = NewDefaultReferenceController(Object);
		// The object is passed twice: once with its own type, and once to be matched against a
		// TSharedFromThis base. The controller has to exist first, as the object records a weak
		// reference to it.
		EnableSharedFromThis<Mode>(Controller, Object, Object);
		return Controller;
	}

	template <ESPMode Mode, typename ObjectType, typename DeleterType>
	FReferenceControllerBase* TakeOwnership(ObjectType* Object, DeleterType&& Deleter)
	{
		// Null gets no controller, so a deleter supplied along with a null pointer is not called.
		if (!Object)
		{
			return nullptr;
		}
		FReferenceControllerBase* Controller = NewCustomReferenceController(Object, Forward<DeleterType>(Deleter));
		EnableSharedFromThis<Mode>(Controller, Object, Object);
		return Controller;
	}

	// Selects the constructors that do not count. A new controller already starts with one strong
	// reference, and Pin and FromValidSharedPtr have just added theirs; counting again would keep
	// the object alive forever.
	struct FAdoptTag
	{
	};

	// One counted reference (strong or weak) to a controller, or none. Copying counts another,
	// moving hands the one held over, destruction gives it back: the three pointer types keep their
	// object pointer beside one of these and leave all reference counting to it.
	template <bool bStrong>
	class TControllerReference
	{
	public:
		TControllerReference() = default;

		// Counts a new reference on InController (null holds nothing).
		explicit TControllerReference(FReferenceControllerBase* InController)
			: Controller(InController)
		{
			if (Controller)
			{
				if constexpr (bStrong)
				{
					Controller->AddSharedReference();
				}
				else
				{
					Controller->AddWeakReference();
				}
			}
		}

		// Takes over a reference that the caller has already counted.
		TControllerReference(FReferenceControllerBase* InController, FAdoptTag)
			: Controller(InController)
		{
		}

		TControllerReference(const TControllerReference& Other)
			: TControllerReference(Other.Controller)
		{
		}

		TControllerReference(TControllerReference&& Other)
			: Controller(Exchange(Other.Controller, nullptr))
		{
		}

		~TControllerReference()
		{
			if (Controller)
			{
				if constexpr (bStrong)
				{
					Controller->ReleaseSharedReference();
				}
				else
				{
					Controller->ReleaseWeakReference();
				}
			}
		}

		// Taking the parameter by value lets one operator serve both copy and move assignment.
		// After the swap the parameter holds the old controller and releases it when destroyed, so
		// assigning a reference to itself leaves the count unchanged.
		TControllerReference& operator=(TControllerReference Other)
		{
			Swap(Other);
			return *this;
		}

		FReferenceControllerBase* Get() const
		{
			return Controller;
		}

		FReferenceControllerBase* operator->() const
		{
			return Controller;
		}

		explicit operator bool() const
		{
			return Controller != nullptr;
		}

		void Swap(TControllerReference& Other)
		{
			::Swap(Controller, Other.Controller);
		}

	private:
		FReferenceControllerBase* Controller = nullptr;
	};

	using FSharedReference = TControllerReference<true>;
	using FWeakReference = TControllerReference<false>;

	struct FStaticCastTag
	{
	};
	struct FConstCastTag
	{
	};

	template <typename From, typename To>
	concept CPointerConvertible = std::is_convertible_v<From*, To*>;
}

// A non-null, reference-counted owner of an object.
template <typename ObjectType, ESPMode Mode>
class TSharedRef
{
	template <typename, ESPMode>
	friend class TSharedRef;
	template <typename, ESPMode>
	friend class TSharedPtr;
	template <typename, ESPMode>
	friend class TWeakPtr;
	template <typename OtherType, ESPMode OtherMode, typename... ArgTypes>
	friend TSharedRef<OtherType, OtherMode> MakeShared(ArgTypes&&... Args);

	using FController = SharedPointerInternals::FReferenceControllerBase;

public:
	using ElementType = ObjectType;
	static constexpr ESPMode SPMode = Mode;

	TSharedRef() = delete;

	// Object is declared before Controller, so the null check runs before a controller is
	// allocated. TakeOwnership receives the pointer as OtherType, so deletion and the
	// TSharedFromThis lookup use the type passed in, not ObjectType.
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	explicit TSharedRef(OtherType* InObject)
		: Object(CheckNotNull(InObject))
		, Controller(SharedPointerInternals::TakeOwnership<Mode>(InObject), SharedPointerInternals::FAdoptTag())
	{
	}

	template <typename OtherType, typename DeleterType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedRef(OtherType* InObject, DeleterType&& InDeleter)
		: Object(CheckNotNull(InObject))
		, Controller(SharedPointerInternals::TakeOwnership<Mode>(InObject, Forward<DeleterType>(InDeleter)), SharedPointerInternals::FAdoptTag())
	{
	}

	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedRef(const SharedPointerInternals::TRawPtrProxy<OtherType>& Proxy)
		: TSharedRef(Proxy.Object)
	{
	}

	template <typename OtherType, typename DeleterType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedRef(SharedPointerInternals::TRawPtrProxyWithDeleter<OtherType, DeleterType>&& Proxy)
		: TSharedRef(Proxy.Object, MoveTemp(Proxy.Deleter))
	{
	}

	TSharedRef(const TSharedRef& Other) = default;

	// Moving leaves the source valid (a copy): a shared reference is never null.
	TSharedRef(TSharedRef&& Other)
		: TSharedRef(static_cast<const TSharedRef&>(Other))
	{
	}

	// With multiple inheritance the converted address can differ from Other's, but the controller
	// keeps the original pointer for destruction.
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedRef(const TSharedRef<OtherType, Mode>& Other)
		: Object(Other.Object)
		, Controller(Other.Controller)
	{
	}

	// Shares ownership with Owner but points at another object (a member, usually).
	template <typename OtherType>
	TSharedRef(const TSharedRef<OtherType, Mode>& Owner, ObjectType* InObject)
		: Object(InObject)
		, Controller(Owner.Controller)
	{
		UE_CORE_CHECKF(InObject != nullptr, "TSharedRef cannot alias a null pointer");
	}

	TSharedRef& operator=(const TSharedRef& Other)
	{
		// The new object is counted before the old reference goes, which happens when Copy leaves
		// scope. By then this reference already has its new value, so an old object's destructor
		// that reads it finds a complete pair of object and controller.
		TSharedRef Copy(Other);
		Swap(Copy);
		return *this;
	}
	TSharedRef& operator=(TSharedRef&& Other)
	{
		// Copies instead of swapping, so Other still refers to its own object afterwards.
		return *this = static_cast<const TSharedRef&>(Other);
	}
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedRef& operator=(const TSharedRef<OtherType, Mode>& Other)
	{
		TSharedRef Copy(Other);
		Swap(Copy);
		return *this;
	}
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedRef& operator=(const SharedPointerInternals::TRawPtrProxy<OtherType>& Proxy)
	{
		TSharedRef Copy(Proxy);
		Swap(Copy);
		return *this;
	}

	// Making T a template parameter delays the check until use. TSharedRef<void> can then exist
	// although void& is not a type; it merely has no Get.
	template <typename T = ObjectType>
		requires(!std::is_void_v<T>)
	[[nodiscard]] T& Get() const
	{
		return *Object;
	}
	template <typename T = ObjectType>
		requires(!std::is_void_v<T>)
	[[nodiscard]] T& operator*() const
	{
		return *Object;
	}
	[[nodiscard]] ObjectType* operator->() const
	{
		return Object;
	}

	[[nodiscard]] TSharedPtr<ObjectType, Mode> ToSharedPtr() const
	{
		return TSharedPtr<ObjectType, Mode>(*this);
	}
	[[nodiscard]] TWeakPtr<ObjectType, Mode> ToWeakPtr() const
	{
		return TWeakPtr<ObjectType, Mode>(*this);
	}

	[[nodiscard]] int32 GetSharedReferenceCount() const
	{
		return Controller->GetSharedReferenceCount();
	}
	// Weak pointers are not counted here, and another thread may pin one right after the test. The
	// answer is lasting only if no one else can reach the object.
	[[nodiscard]] bool IsUnique() const
	{
		return GetSharedReferenceCount() == 1;
	}
	// Always true; kept for code that treats references and pointers alike.
	[[nodiscard]] bool IsValid() const
	{
		return Object != nullptr;
	}

	void Swap(TSharedRef& Other)
	{
		::Swap(Object, Other.Object);
		Controller.Swap(Other.Controller);
	}

private:
	static ObjectType* CheckNotNull(ObjectType* InObject)
	{
		UE_CORE_CHECKF(InObject != nullptr, "TSharedRef cannot be made from a null pointer");
		return InObject;
	}

	// Takes over a reference that the caller has already counted.
	TSharedRef(ObjectType* InObject, FController* InController, SharedPointerInternals::FAdoptTag)
		: Object(InObject)
		, Controller(InController, SharedPointerInternals::FAdoptTag())
	{
	}

	// Changes the type of the stored address alone. The controller is shared with Other, so the
	// original deleter still applies to the original pointer.
	template <typename OtherType>
	TSharedRef(const TSharedRef<OtherType, Mode>& Other, SharedPointerInternals::FStaticCastTag)
		: Object(static_cast<ObjectType*>(Other.Object))
		, Controller(Other.Controller)
	{
	}

	template <typename OtherType>
	TSharedRef(const TSharedRef<OtherType, Mode>& Other, SharedPointerInternals::FConstCastTag)
		: Object(const_cast<ObjectType*>(Other.Object))
		, Controller(Other.Controller)
	{
	}

	// Taking over a valid shared pointer's reference (ToSharedRef).
	static TSharedRef FromValidSharedPtr(ObjectType* InObject, FController* InController)
	{
		// The calling TSharedPtr holds a strong reference during the call, so the count is at
		// least 1 and needs no zero check. The constructor below adopts what is counted here.
		InController->AddSharedReference();
		return TSharedRef(InObject, InController, SharedPointerInternals::FAdoptTag());
	}

	template <typename To, typename From, ESPMode M>
	friend TSharedRef<To, M> StaticCastSharedRef(const TSharedRef<From, M>& Ref);
	template <typename To, typename From, ESPMode M>
	friend TSharedRef<To, M> ConstCastSharedRef(const TSharedRef<From, M>& Ref);

	ObjectType* Object;
	SharedPointerInternals::FSharedReference Controller;
};

// A nullable, reference-counted owner of an object.
template <typename ObjectType, ESPMode Mode>
class TSharedPtr
{
	template <typename, ESPMode>
	friend class TSharedRef;
	template <typename, ESPMode>
	friend class TSharedPtr;
	template <typename, ESPMode>
	friend class TWeakPtr;

	using FController = SharedPointerInternals::FReferenceControllerBase;

public:
	using ElementType = ObjectType;
	static constexpr ESPMode SPMode = Mode;

	TSharedPtr() = default;
	TSharedPtr(std::nullptr_t)
	{
	}

	// Make one pointer this way per object and copy it for further owners. Each call with a raw
	// pointer starts a separate controller, with a count that knows nothing of the others.
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	explicit TSharedPtr(OtherType* InObject)
		: Object(InObject)
		, Controller(SharedPointerInternals::TakeOwnership<Mode>(InObject), SharedPointerInternals::FAdoptTag())
	{
	}

	template <typename OtherType, typename DeleterType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr(OtherType* InObject, DeleterType&& InDeleter)
		: Object(InObject)
		, Controller(SharedPointerInternals::TakeOwnership<Mode>(InObject, Forward<DeleterType>(InDeleter)), SharedPointerInternals::FAdoptTag())
	{
	}

	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr(const SharedPointerInternals::TRawPtrProxy<OtherType>& Proxy)
		: TSharedPtr(Proxy.Object)
	{
	}

	template <typename OtherType, typename DeleterType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr(SharedPointerInternals::TRawPtrProxyWithDeleter<OtherType, DeleterType>&& Proxy)
		: TSharedPtr(Proxy.Object, MoveTemp(Proxy.Deleter))
	{
	}

	TSharedPtr(const TSharedPtr& Other) = default;

	// Object is cleared by hand so that the source becomes null in both members. A defaulted move
	// would leave an address there with no controller behind it.
	TSharedPtr(TSharedPtr&& Other)
		: Object(Exchange(Other.Object, nullptr))
		, Controller(MoveTemp(Other.Controller))
	{
	}

	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr(const TSharedPtr<OtherType, Mode>& Other)
		: Object(Other.Object)
		, Controller(Other.Controller)
	{
	}

	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr(TSharedPtr<OtherType, Mode>&& Other)
		: Object(Exchange(Other.Object, nullptr))
		, Controller(MoveTemp(Other.Controller))
	{
	}

	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr(const TSharedRef<OtherType, Mode>& Other)
		: Object(Other.Object)
		, Controller(Other.Controller)
	{
	}

	// Shares Owner's lifetime while pointing at InObject, often a part of the owned object.
	// Neither is checked: a null InObject with a live Owner still keeps that object alive although
	// IsValid is false, and an empty Owner gives an address with a reference count of 0.
	template <typename OtherType>
	TSharedPtr(const TSharedPtr<OtherType, Mode>& Owner, ObjectType* InObject)
		: Object(InObject)
		, Controller(Owner.Controller)
	{
	}

	template <typename OtherType>
	TSharedPtr(const TSharedRef<OtherType, Mode>& Owner, ObjectType* InObject)
		: Object(InObject)
		, Controller(Owner.Controller)
	{
	}

	TSharedPtr& operator=(const TSharedPtr& Other)
	{
		TSharedPtr Copy(Other);
		Swap(Copy);
		return *this;
	}
	TSharedPtr& operator=(TSharedPtr&& Other)
	{
		// Moved takes Other's value and, after the swap, holds the old one until it leaves scope.
		// Moving a pointer onto itself keeps the value: Moved empties it, then the swap puts it
		// back.
		TSharedPtr Moved(MoveTemp(Other));
		Swap(Moved);
		return *this;
	}
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr& operator=(const TSharedPtr<OtherType, Mode>& Other)
	{
		TSharedPtr Copy(Other);
		Swap(Copy);
		return *this;
	}
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr& operator=(TSharedPtr<OtherType, Mode>&& Other)
	{
		TSharedPtr Moved(MoveTemp(Other));
		Swap(Moved);
		return *this;
	}
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr& operator=(const TSharedRef<OtherType, Mode>& Other)
	{
		TSharedPtr Copy(Other);
		Swap(Copy);
		return *this;
	}
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr& operator=(const SharedPointerInternals::TRawPtrProxy<OtherType>& Proxy)
	{
		TSharedPtr Copy(Proxy);
		Swap(Copy);
		return *this;
	}
	template <typename OtherType, typename DeleterType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TSharedPtr& operator=(SharedPointerInternals::TRawPtrProxyWithDeleter<OtherType, DeleterType>&& Proxy)
	{
		TSharedPtr Copy(MoveTemp(Proxy));
		Swap(Copy);
		return *this;
	}
	TSharedPtr& operator=(std::nullptr_t)
	{
		Reset();
		return *this;
	}

	[[nodiscard]] TSharedRef<ObjectType, Mode> ToSharedRef() const
	{
		// Both members are tested, because an aliasing pointer can hold an address without a
		// controller, and then there is no ownership to share.
		UE_CORE_CHECKF(IsValid() && Controller, "ToSharedRef called on a null TSharedPtr");
		return TSharedRef<ObjectType, Mode>::FromValidSharedPtr(Object, Controller.Get());
	}
	[[nodiscard]] TWeakPtr<ObjectType, Mode> ToWeakPtr() const
	{
		return TWeakPtr<ObjectType, Mode>(*this);
	}

	[[nodiscard]] ObjectType* Get() const
	{
		return Object;
	}
	[[nodiscard]] bool IsValid() const
	{
		return Object != nullptr;
	}
	[[nodiscard]] explicit operator bool() const
	{
		return Object != nullptr;
	}
	template <typename T = ObjectType>
		requires(!std::is_void_v<T>)
	[[nodiscard]] T& operator*() const
	{
		UE_CORE_CHECKF(IsValid(), "Dereferencing a null TSharedPtr");
		return *Object;
	}
	[[nodiscard]] ObjectType* operator->() const
	{
		UE_CORE_CHECKF(IsValid(), "Dereferencing a null TSharedPtr");
		return Object;
	}

	void Reset()
	{
		// Swapping with an empty pointer clears this one before the old reference is released, so
		// a destructor that reaches back here sees null.
		TSharedPtr Empty;
		Swap(Empty);
	}

	[[nodiscard]] int32 GetSharedReferenceCount() const
	{
		// An empty pointer reports 0, so IsUnique is false for it.
		return Controller ? Controller->GetSharedReferenceCount() : 0;
	}
	[[nodiscard]] bool IsUnique() const
	{
		return GetSharedReferenceCount() == 1;
	}

	void Swap(TSharedPtr& Other)
	{
		::Swap(Object, Other.Object);
		Controller.Swap(Other.Controller);
	}

private:
	// Takes over a reference that the caller has already counted.
	TSharedPtr(ObjectType* InObject, FController* InController, SharedPointerInternals::FAdoptTag)
		: Object(InObject)
		, Controller(InController, SharedPointerInternals::FAdoptTag())
	{
	}

	// Shares the owner of a cast source.
	TSharedPtr(ObjectType* InObject, const SharedPointerInternals::FSharedReference& InController)
		: Object(InObject)
		, Controller(InController)
	{
	}

	template <typename To, typename From, ESPMode M>
	friend TSharedPtr<To, M> StaticCastSharedPtr(const TSharedPtr<From, M>& Ptr);
	template <typename To, typename From, ESPMode M>
	friend TSharedPtr<To, M> ConstCastSharedPtr(const TSharedPtr<From, M>& Ptr);

	ObjectType* Object = nullptr;
	SharedPointerInternals::FSharedReference Controller;
};

// Observes an object owned by shared pointers without keeping it alive.
template <typename ObjectType, ESPMode Mode>
class TWeakPtr
{
	template <typename, ESPMode>
	friend class TWeakPtr;
	template <typename, ESPMode>
	friend class TSharedFromThis;

	using FController = SharedPointerInternals::FReferenceControllerBase;

public:
	using ElementType = ObjectType;
	static constexpr ESPMode SPMode = Mode;

	TWeakPtr() = default;
	TWeakPtr(std::nullptr_t)
	{
	}

	// Strong and weak references are different types, so the bare controller pointer is passed on,
	// and the FWeakReference constructor adds a weak count of its own.
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TWeakPtr(const TSharedRef<OtherType, Mode>& Ref)
		: Object(Ref.Object)
		, Controller(Ref.Controller.Get())
	{
	}

	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TWeakPtr(const TSharedPtr<OtherType, Mode>& Ptr)
		: Object(Ptr.Object)
		, Controller(Ptr.Controller.Get())
	{
	}

	TWeakPtr(const TWeakPtr& Other) = default;

	TWeakPtr(TWeakPtr&& Other)
		: Object(Exchange(Other.Object, nullptr))
		, Controller(MoveTemp(Other.Controller))
	{
	}

	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TWeakPtr(const TWeakPtr<OtherType, Mode>& Other)
		: Object(Other.Object)
		, Controller(Other.Controller)
	{
	}

	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TWeakPtr(TWeakPtr<OtherType, Mode>&& Other)
		: Object(Exchange(Other.Object, nullptr))
		, Controller(MoveTemp(Other.Controller))
	{
	}

	TWeakPtr& operator=(const TWeakPtr& Other)
	{
		TWeakPtr Copy(Other);
		Swap(Copy);
		return *this;
	}
	TWeakPtr& operator=(TWeakPtr&& Other)
	{
		TWeakPtr Moved(MoveTemp(Other));
		Swap(Moved);
		return *this;
	}
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TWeakPtr& operator=(const TWeakPtr<OtherType, Mode>& Other)
	{
		TWeakPtr Copy(Other);
		Swap(Copy);
		return *this;
	}
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TWeakPtr& operator=(const TSharedRef<OtherType, Mode>& Ref)
	{
		TWeakPtr Copy(Ref);
		Swap(Copy);
		return *this;
	}
	template <typename OtherType>
		requires SharedPointerInternals::CPointerConvertible<OtherType, ObjectType>
	TWeakPtr& operator=(const TSharedPtr<OtherType, Mode>& Ptr)
	{
		TWeakPtr Copy(Ptr);
		Swap(Copy);
		return *this;
	}
	TWeakPtr& operator=(std::nullptr_t)
	{
		Reset();
		return *this;
	}

	// A strong reference if the object still lives, else null; safe against a
	// concurrent release of the last strong reference.
	[[nodiscard]] TSharedPtr<ObjectType, Mode> Pin() const
	{
		// The strong reference is won first, so the object cannot be destroyed between the test
		// and the caller's use. The returned pointer adopts that reference, leaving the strong
		// count one higher until it is released.
		if (Controller && Controller->ConditionallyAddSharedReference())
		{
			return TSharedPtr<ObjectType, Mode>(Object, Controller.Get(), SharedPointerInternals::FAdoptTag());
		}
		return TSharedPtr<ObjectType, Mode>();
	}

	[[nodiscard]] bool IsValid() const
	{
		// A true result may be outdated at once if another thread releases the last owner, so code
		// that wants the object should call Pin and test what it returns.
		return Controller && Object && Controller->GetSharedReferenceCount() > 0;
	}

	// If the object is already gone and this was the last weak pointer, giving up the reference
	// deletes the controller.
	void Reset()
	{
		TWeakPtr Empty;
		Swap(Empty);
	}

	[[nodiscard]] bool HasSameObject(const void* InOtherPtr) const
	{
		// The pinned pointer is a temporary that lives until the comparison is done. An expired or
		// empty pointer pins to null and so matches a null argument.
		return Pin().Get() == InOtherPtr;
	}

	void Swap(TWeakPtr& Other)
	{
		::Swap(Object, Other.Object);
		Controller.Swap(Other.Controller);
	}

	template <typename OtherType>
	[[nodiscard]] bool operator==(const TWeakPtr<OtherType, Mode>& Other) const
	{
		// Two pointers whose objects have died compare equal, even if they once observed different
		// objects, as both pin to null.
		return Pin().Get() == Other.Pin().Get();
	}
	[[nodiscard]] bool operator==(std::nullptr_t) const
	{
		return !IsValid();
	}

	friend uint32 GetTypeHash(const TWeakPtr& WeakPtr)
	{
		// Hashes the stored address without pinning, so the value does not change when the object
		// dies.
		return PointerHash(WeakPtr.Object);
	}

private:
	TWeakPtr(ObjectType* InObject, FController* InController)
		: Object(InObject)
		, Controller(InController)
	{
	}

	// Used by the weak casts. It copies the source's weak reference without pinning, so casting an
	// expired pointer gives another expired one.
	TWeakPtr(ObjectType* InObject, const SharedPointerInternals::FWeakReference& InController)
		: Object(InObject)
		, Controller(InController)
	{
	}

	template <typename To, typename From, ESPMode M>
	friend TWeakPtr<To, M> StaticCastWeakPtr(const TWeakPtr<From, M>& Ptr);
	template <typename To, typename From, ESPMode M>
	friend TWeakPtr<To, M> ConstCastWeakPtr(const TWeakPtr<From, M>& Ptr);

	ObjectType* Object = nullptr;
	SharedPointerInternals::FWeakReference Controller;
};

// Lets an object owned by shared pointers hand out further shared references to itself.
template <typename ObjectType, ESPMode Mode>
class TSharedFromThis
{
public:
	[[nodiscard]] TSharedRef<ObjectType, Mode> AsShared()
	{
		// During construction WeakThis is still empty, and during destruction by the last owner
		// the strong count is already 0. Pin returns null in both cases, which cannot equal this.
		TSharedPtr<ObjectType, Mode> SharedThisPtr(WeakThis.Pin());
		UE_CORE_CHECKF(SharedThisPtr.Get() == this,
			"AsShared() called on an object that no shared pointer owns (in its constructor or destructor, or never shared)");
		return SharedThisPtr.ToSharedRef();
	}
	[[nodiscard]] TSharedRef<const ObjectType, Mode> AsShared() const
	{
		TSharedPtr<const ObjectType, Mode> SharedThisPtr(WeakThis.Pin());
		UE_CORE_CHECKF(SharedThisPtr.Get() == this,
			"AsShared() called on an object that no shared pointer owns (in its constructor or destructor, or never shared)");
		return SharedThisPtr.ToSharedRef();
	}

	[[nodiscard]] TWeakPtr<ObjectType, Mode> AsWeak()
	{
		// No check is made here, unlike in AsShared: before the first owner exists, the result is
		// simply an empty weak pointer.
		return WeakThis;
	}
	[[nodiscard]] TWeakPtr<const ObjectType, Mode> AsWeak() const
	{
		return WeakThis;
	}

	[[nodiscard]] bool DoesSharedInstanceExist() const
	{
		return WeakThis.IsValid();
	}

	// Called when a shared pointer takes ownership; the first living owner wins.
	template <typename OtherType>
	void UpdateWeakReferenceInternal(SharedPointerInternals::FReferenceControllerBase* Controller, OtherType* Object) const
	{
		// A live entry is left alone, so a later owner cannot redirect it. An expired one is
		// replaced, which matters when a custom deleter kept the object and it is then given to a
		// new shared pointer.
		if (!WeakThis.IsValid())
		{
			WeakThis = TWeakPtr<ObjectType, Mode>(static_cast<ObjectType*>(Object), Controller);
		}
	}

protected:
	TSharedFromThis() = default;
	// Copies do not share the original's owner.
	TSharedFromThis(const TSharedFromThis&)
	{
	}
	TSharedFromThis& operator=(const TSharedFromThis&)
	{
		// Assigning one object's value to another does not change who owns either, so WeakThis
		// stays as it is on both sides.
		return *this;
	}
	~TSharedFromThis() = default;

	template <typename OtherType>
	[[nodiscard]] static TSharedRef<OtherType, Mode> SharedThis(OtherType* ThisPtr)
	{
		// AsShared returns the class named in TSharedFromThis, which may be a base of OtherType,
		// so the cast restores the type of the pointer passed in.
		return StaticCastSharedRef<OtherType>(ThisPtr->AsShared());
	}
	template <typename OtherType>
	[[nodiscard]] static TSharedRef<const OtherType, Mode> SharedThis(const OtherType* ThisPtr)
	{
		return StaticCastSharedRef<const OtherType>(ThisPtr->AsShared());
	}

private:
	// Weak, because a strong reference would make the object own itself and never be destroyed.
	// Mutable, so that an object held through a const pointer can be registered too.
	mutable TWeakPtr<ObjectType, Mode> WeakThis;
};

// Construction

template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe, typename... ArgTypes>
[[nodiscard]] TSharedRef<ObjectType, Mode> MakeShared(ArgTypes&&... Args)
{
	// One allocation holds the counts and the object. The object's constructor runs inside this
	// line, before EnableSharedFromThis, so it cannot call AsShared yet.
	auto* Controller = new SharedPointerInternals::TIntrusiveReferenceController<ObjectType>(Forward<ArgTypes>(Args)...);
	ObjectType* Object = Controller->GetObjectPtr();
	SharedPointerInternals::EnableSharedFromThis<Mode>(Controller, Object, Object);
	// Adopts the strong count of 1 that the controller started with, so the count is still 1 when
	// the caller receives the reference.
	return TSharedRef<ObjectType, Mode>(Object, Controller, SharedPointerInternals::FAdoptTag());
}

// The proxy converts implicitly to TSharedRef or TSharedPtr, whose constructors from a lone raw
// pointer are explicit. Counting starts at that conversion, not here.
template <typename ObjectType>
[[nodiscard]] SharedPointerInternals::TRawPtrProxy<ObjectType> MakeShareable(ObjectType* InObject)
{
	return SharedPointerInternals::TRawPtrProxy<ObjectType>{InObject};
}

template <typename ObjectType, typename DeleterType>
[[nodiscard]] SharedPointerInternals::TRawPtrProxyWithDeleter<ObjectType, std::decay_t<DeleterType>> MakeShareable(ObjectType* InObject, DeleterType&& InDeleter)
{
	return SharedPointerInternals::TRawPtrProxyWithDeleter<ObjectType, std::decay_t<DeleterType>>{InObject, Forward<DeleterType>(InDeleter)};
}

// Casts

template <typename To, typename From, ESPMode Mode>
[[nodiscard]] TSharedRef<To, Mode> StaticCastSharedRef(const TSharedRef<From, Mode>& Ref)
{
	return TSharedRef<To, Mode>(Ref, SharedPointerInternals::FStaticCastTag());
}

template <typename To, typename From, ESPMode Mode>
[[nodiscard]] TSharedRef<To, Mode> ConstCastSharedRef(const TSharedRef<From, Mode>& Ref)
{
	return TSharedRef<To, Mode>(Ref, SharedPointerInternals::FConstCastTag());
}

template <typename To, typename From, ESPMode Mode>
[[nodiscard]] TSharedPtr<To, Mode> StaticCastSharedPtr(const TSharedPtr<From, Mode>& Ptr)
{
	// A null pointer stays null and its empty controller is copied as empty. Nothing verifies a
	// downcast at run time, so the object must really be a To.
	return TSharedPtr<To, Mode>(static_cast<To*>(Ptr.Object), Ptr.Controller);
}

template <typename To, typename From, ESPMode Mode>
[[nodiscard]] TSharedPtr<To, Mode> ConstCastSharedPtr(const TSharedPtr<From, Mode>& Ptr)
{
	return TSharedPtr<To, Mode>(const_cast<To*>(Ptr.Object), Ptr.Controller);
}

template <typename To, typename From, ESPMode Mode>
[[nodiscard]] TWeakPtr<To, Mode> StaticCastWeakPtr(const TWeakPtr<From, Mode>& Ptr)
{
	return TWeakPtr<To, Mode>(static_cast<To*>(Ptr.Object), Ptr.Controller);
}

template <typename To, typename From, ESPMode Mode>
[[nodiscard]] TWeakPtr<To, Mode> ConstCastWeakPtr(const TWeakPtr<From, Mode>& Ptr)
{
	return TWeakPtr<To, Mode>(const_cast<To*>(Ptr.Object), Ptr.Controller);
}

template <typename ObjectType, ESPMode Mode>
[[nodiscard]] TSharedPtr<ObjectType, Mode> ToSharedPtr(const TSharedRef<ObjectType, Mode>& Ref)
{
	return Ref.ToSharedPtr();
}

template <typename ObjectType, ESPMode Mode>
[[nodiscard]] TWeakPtr<ObjectType, Mode> ToWeakPtr(const TSharedRef<ObjectType, Mode>& Ref)
{
	return TWeakPtr<ObjectType, Mode>(Ref);
}

template <typename ObjectType, ESPMode Mode>
[[nodiscard]] TWeakPtr<ObjectType, Mode> ToWeakPtr(const TSharedPtr<ObjectType, Mode>& Ptr)
{
	return TWeakPtr<ObjectType, Mode>(Ptr);
}

// Comparison and hashing follow the pointed-to address.

template <typename A, typename B, ESPMode Mode>
[[nodiscard]] bool operator==(const TSharedRef<A, Mode>& Lhs, const TSharedRef<B, Mode>& Rhs)
{
	// The controller takes no part: references that share one owner but point at different members
	// are unequal.
	return &Lhs.Get() == &Rhs.Get();
}
template <typename A, typename B, ESPMode Mode>
[[nodiscard]] bool operator==(const TSharedPtr<A, Mode>& Lhs, const TSharedPtr<B, Mode>& Rhs)
{
	return Lhs.Get() == Rhs.Get();
}
template <typename A, typename B, ESPMode Mode>
[[nodiscard]] bool operator==(const TSharedPtr<A, Mode>& Lhs, const TSharedRef<B, Mode>& Rhs)
{
	return Lhs.Get() == &Rhs.Get();
}
template <typename A, typename B, ESPMode Mode>
[[nodiscard]] bool operator==(const TSharedRef<A, Mode>& Lhs, const TSharedPtr<B, Mode>& Rhs)
{
	return &Lhs.Get() == Rhs.Get();
}
template <typename A, ESPMode Mode>
[[nodiscard]] bool operator==(const TSharedPtr<A, Mode>& Lhs, std::nullptr_t)
{
	return !Lhs.IsValid();
}
template <typename A, typename B, ESPMode Mode>
[[nodiscard]] bool operator==(const TWeakPtr<A, Mode>& Lhs, const TSharedPtr<B, Mode>& Rhs)
{
	// An expired weak pointer pins to null and therefore equals a null TSharedPtr.
	return Lhs.Pin().Get() == Rhs.Get();
}
template <typename A, typename B, ESPMode Mode>
[[nodiscard]] bool operator==(const TWeakPtr<A, Mode>& Lhs, const TSharedRef<B, Mode>& Rhs)
{
	// A TSharedRef is never null, so an expired weak pointer cannot match it, even if a new object
	// occupies the old address.
	return Lhs.Pin().Get() == &Rhs.Get();
}
template <typename A, typename B, ESPMode Mode>
[[nodiscard]] bool operator<(const TSharedPtr<A, Mode>& Lhs, const TSharedPtr<B, Mode>& Rhs)
{
	// Sorts by address, which suits ordered containers but says nothing about the objects and may
	// differ from run to run.
	return Lhs.Get() < Rhs.Get();
}

template <typename ObjectType, ESPMode Mode>
[[nodiscard]] uint32 GetTypeHash(const TSharedRef<ObjectType, Mode>& Ref)
{
	return PointerHash(&Ref.Get());
}
template <typename ObjectType, ESPMode Mode>
[[nodiscard]] uint32 GetTypeHash(const TSharedPtr<ObjectType, Mode>& Ptr)
{
	// For the same element type, a TSharedPtr and a TSharedRef to one object hash alike, in
	// agreement with the mixed comparisons above. A null pointer is hashed as well, without a
	// special case.
	return PointerHash(Ptr.Get());
}
