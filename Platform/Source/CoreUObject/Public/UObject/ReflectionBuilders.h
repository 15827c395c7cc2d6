/*
 * Turns C++ types into reflection objects, with templates reading size, alignment and member types
 * at compile time and non-template functions taking the rest. A type's construct call goes through
 * its slot, which lets one thread build while others wait, and lets a nested call on the building
 * thread get the unfinished object. Between the begin and finish halves the object is stored in
 * the slot, so that types which refer to themselves or each other can be built. Property creation
 * then picks a property class from the member's C++ type and recurses into elements, keys and
 * values.
 */
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Templates/SubclassOf.h"
#include "UObject/Class.h"
#include "UObject/CppStructOps.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/UnrealType.h"
#include "UObject/WeakObjectPtr.h"

#include <atomic>
#include <initializer_list>
#include <new>
#include <type_traits>

// What the header tool's generated code calls to build type objects. Each type is built on the
// first call to its StaticClass/StaticStruct/StaticEnum (and for every compiled-in type when
// the object system starts): the type object is created, published to its slot so recursive
// references see it, then given its properties and functions.
namespace UECodeGen_Private
{
	struct FMetaDataPair
	{
		const TCHAR* Key;
		const TCHAR* Value;
	};
	using FMetaDataList = std::initializer_list<FMetaDataPair>;

	// The build state of one type, moving from both pointers null, to InProgress set, to Published
	// set. Published is atomic because it is read without the lock; InProgress is a plain pointer,
	// so touch it only while holding the registration lock. InProgress stays set after publishing,
	// which does no harm because Published is tested first.
	template<typename T>
	struct TTypeSlot
	{
		std::atomic<T*> Published{nullptr};
		T* InProgress = nullptr;
	};

	class FPropertyListBuilder;
	class FClassBuilder;

	struct FStructParams
	{
		const TCHAR* PackageName;
		const TCHAR* Name;
		const TCHAR* CppName;
		EStructFlags Flags;
		// A function rather than a pointer, so filling in these parameters does not itself build
		// the base type. The call may return null when there is no reflected base, as
		// GetSuperStruct does.
		UScriptStruct* (*GetSuper)();
		void (*Build)(FPropertyListBuilder&);
		// An initializer_list refers to its elements without owning them, so the array behind it
		// must stay alive until the type has been finished.
		FMetaDataList Meta;
	};

	struct FClassParams
	{
		const TCHAR* PackageName;
		const TCHAR* Name;
		const TCHAR* CppName;
		EClassFlags Flags;
		const TCHAR* ConfigName;
		// Null for a root class: the intrinsic class macro returns null when a class is its own
		// Super, which would otherwise ask for itself as its base.
		UClass* (*GetSuper)();
		UClass* (*GetWithin)();
		void (*Build)(FPropertyListBuilder&);
		void (*BuildClass)(FClassBuilder&);
		FMetaDataList Meta;
	};

	struct FEnumEntryParams
	{
		const TCHAR* Name;
		int64 Value;
		FMetaDataList Meta;
	};

	struct FEnumParams
	{
		const TCHAR* PackageName;
		const TCHAR* Name;
		const TCHAR* CppType;
		UEnum::ECppForm CppForm;
		bool bFlags;
		std::initializer_list<FEnumEntryParams> Entries;
		FMetaDataList Meta;
	};

	// The lock all type construction runs under (recursive: building a type builds the types
	// its properties name).
	void LockRegistration();
	void UnlockRegistration();

	void ApplyMetaData(FMetaDataMap& Map, FMetaDataList Meta);

	// Non-template halves of the constructors below.
	UScriptStruct* BeginScriptStruct(const FStructParams& Params, int32 Size, int32 Alignment, UScriptStruct::ICppStructOps* Ops);
	void FinishScriptStruct(UScriptStruct* Struct, const FStructParams& Params);
	UClass* BeginClass(const FClassParams& Params, int32 Size, int32 Alignment, UClass::ClassConstructorType Constructor, UClass::ClassAddReferencedObjectsType AddReferencedObjects);
	void FinishClass(UClass* Class, const FClassParams& Params);
	UEnum* BeginEnum(const FEnumParams& Params);
	void FinishEnum(UEnum* Enum, const FEnumParams& Params);

	// Every constructor below publishes its object as in progress before attaching it: attaching
	// creates the package, which may run the start-up pass over all compiled-in types, this one
	// included, and that nested call must find the object being built rather than build another.
	template<typename T, typename ConstructType>
	T* ConstructWithSlot(TTypeSlot<T>& Slot, ConstructType&& Construct)
	{
		// Fast path for a finished type, taken without the lock. The acquire load pairs with the
		// release store below, so a thread that sees the pointer also sees everything written to
		// the object while it was built.
		if (T* Published = Slot.Published.load(std::memory_order_acquire))
		{
			return Published;
		}
		// The lock is held through the whole construction, and each return below releases it by
		// hand. A new early return has to do the same.
		LockRegistration();
		// Looked at again because another thread may have finished the type while this one waited
		// for the lock.
		if (T* Existing = Slot.Published.load(std::memory_order_acquire))
		{
			UnlockRegistration();
			return Existing;
		}
		// Only the thread that is building the type can get here, since any other thread is still
		// waiting for the lock. Take a struct Node with a TArray<Node> member: finishing Node
		// creates the array's inner property, which asks for Node again and gets the partial
		// object. The caller may keep that pointer, but must not yet rely on the type's properties
		// being complete.
		if (Slot.InProgress)
		{
			T* Partial = Slot.InProgress;
			UnlockRegistration();
			return Partial;
		}
		// The slot is passed in because InProgress has to be set halfway through, after the object
		// exists and before its members are added. Setting it after this call would be too late
		// for recursive types.
		T* Result = Construct(Slot);
		// Publishing comes last, so the path without the lock can never hand out a half-built
		// type.
		Slot.Published.store(Result, std::memory_order_release);
		UnlockRegistration();
		return Result;
	}

	// What a generated StaticStruct's slow path returns: Result, also stored in the type's inline
	// cache once its slot holds it fully built (a type still in progress is not cached, so
	// nested callers keep coming back here until it is done).
	template<typename T>
	T* CachePublished(std::atomic<T*>& Cache, const TTypeSlot<T>& Slot, T* Result)
	{
		// While a type is in progress Published is still null, so a partial Result fails this
		// comparison and is returned without being cached. A null Result is not cached either.
		if (Result && Slot.Published.load(std::memory_order_acquire) == Result)
		{
			Cache.store(Result, std::memory_order_release);
		}
		return Result;
	}

	template<typename CPPSTRUCT>
	UScriptStruct* ConstructScriptStruct(TTypeSlot<UScriptStruct>& Slot, const FStructParams& Params)
	{
		return ConstructWithSlot(Slot, [&Params](TTypeSlot<UScriptStruct>& InSlot)
		{
			// Only this template knows the C++ type, so its size, alignment and typed operations
			// are captured here and passed on as plain values.
			UScriptStruct* Struct = BeginScriptStruct(Params, sizeof(CPPSTRUCT), alignof(CPPSTRUCT), new UScriptStruct::TCppStructOps<CPPSTRUCT>());
			// Must come before the finish call, which runs the code that may ask for this type
			// again. If both slot pointers were still null then, the nested call would build a
			// second object for the same type.
			InSlot.InProgress = Struct;
			FinishScriptStruct(Struct, Params);
			return Struct;
		});
	}

	template<typename CPPCLASS>
	UClass* ConstructClass(TTypeSlot<UClass>& Slot, const FClassParams& Params)
	{
		return ConstructWithSlot(Slot, [&Params](TTypeSlot<UClass>& InSlot)
		{
			// An abstract class cannot be instantiated, so it is registered with a null
			// constructor. Both arms of the conditional are still compiled, so even an abstract
			// class has to declare __DefaultConstructor.
			UClass* Class = BeginClass(Params, sizeof(CPPCLASS), alignof(CPPCLASS), std::is_abstract_v<CPPCLASS> ? nullptr : &CPPCLASS::__DefaultConstructor, &CPPCLASS::AddReferencedObjects);
			InSlot.InProgress = Class;
			FinishClass(Class, Params);
			return Class;
		});
	}

	// An enumeration needs no size, alignment or lifetime operations from its C++ type, so this
	// one is an ordinary function. It has to be inline because it is defined in a header.
	inline UEnum* ConstructEnum(TTypeSlot<UEnum>& Slot, const FEnumParams& Params)
	{
		return ConstructWithSlot(Slot, [&Params](TTypeSlot<UEnum>& InSlot)
		{
			UEnum* Enum = BeginEnum(Params);
			InSlot.InProgress = Enum;
			FinishEnum(Enum, Params);
			return Enum;
		});
	}

	// The signature function of a dynamic delegate declared at namespace scope: owned by the
	// module's script package; its properties are the parameters a binding receives.
	struct FDelegateSignatureParams
	{
		const TCHAR* PackageName;
		// "OnEvent__DelegateSignature" for FOnEvent.
		const TCHAR* Name;
		EFunctionFlags Flags;
		int32 ParmsSize;
		int32 ParmsAlignment;
		void (*Build)(FPropertyListBuilder&);
		FMetaDataList Meta;
	};
	UFunction* ConstructDelegateSignature(TTypeSlot<UFunction>& Slot, const FDelegateSignatureParams& Params);

	// The requires-expression makes a missing StaticStruct yield false instead of a compile error.
	// An inherited StaticStruct counts as well, and types marked with TIsNoExportStruct qualify
	// without having the member at all.
	template<typename T>
	constexpr bool THasStaticStruct = requires { T::StaticStruct(); } || TIsNoExportStruct<T>::Value;

	// A structure's reflected base, or null when the C++ base is not reflected.
	template<typename BaseType>
	UScriptStruct* GetSuperStruct()
	{
		// The branch not taken is discarded at compile time, so an ordinary C++ base needs no
		// reflection support.
		if constexpr (THasStaticStruct<BaseType>)
		{
			return StaticStruct<BaseType>();
		}
		else
		{
			return nullptr;
		}
	}

	// These traits match one exact template each, so cv-qualifiers have to be removed first and a
	// class derived from TArray does not count as an array. The element types exist only on a
	// match; read them after testing the trait.
	template<typename T> struct TIsArray : std::false_type {};
	template<typename E, typename A> struct TIsArray<TArray<E, A>> : std::true_type { using ElementType = E; };
	template<typename T> struct TIsSet : std::false_type {};
	template<typename E, typename K, typename A> struct TIsSet<TSet<E, K, A>> : std::true_type { using ElementType = E; };
	template<typename T> struct TIsMap : std::false_type {};
	template<typename K, typename V, typename A, typename F> struct TIsMap<TMap<K, V, A, F>> : std::true_type { using KeyType = K; using ValueType = V; };
	template<typename T> struct TIsObjectPtr : std::false_type {};
	template<typename U> struct TIsObjectPtr<TObjectPtr<U>> : std::true_type { using ElementType = U; };
	// The general form covers TObjectPtr and the specialization covers raw pointers, so both give
	// the pointed-to type. For other types there is no ElementType and compilation stops.
	template<typename T> struct TObjectElement { using Type = typename TIsObjectPtr<T>::ElementType; };
	template<typename U> struct TObjectElement<U*> { using Type = U; };
	template<typename T> struct TIsSubclassOf : std::false_type {};
	template<typename U> struct TIsSubclassOf<TSubclassOf<U>> : std::true_type { using ElementType = U; };
	template<typename T> struct TIsWeakPtr : std::false_type {};
	template<typename U> struct TIsWeakPtr<TWeakObjectPtr<U>> : std::true_type { using ElementType = U; };
	template<typename T> struct TIsSoftPtr : std::false_type {};
	template<typename U> struct TIsSoftPtr<TSoftObjectPtr<U>> : std::true_type { using ElementType = U; };
	template<typename T> struct TIsSoftClassPtr : std::false_type {};
	template<typename U> struct TIsSoftClassPtr<TSoftClassPtr<U>> : std::true_type { using ElementType = U; };
	template<typename T> struct TIsEnumAsByte : std::false_type {};
	template<typename E> struct TIsEnumAsByte<TEnumAsByte<E>> : std::true_type { using EnumType = E; };

	template<typename T>
	UClass* GetClassOf()
	{
		using U = std::remove_cv_t<T>;
		// The two root types are asked directly and other classes go through TReflectedClass.
		// Const was removed above, so a pointer to const maps to the same class as a pointer to
		// non-const.
		if constexpr (std::is_same_v<U, UObject>)
		{
			return UObject::StaticClass();
		}
		else if constexpr (std::is_same_v<U, UClass>)
		{
			return UClass::StaticClass();
		}
		else
		{
			return TReflectedClass<U>::Get();
		}
	}

	// Container operations for one C++ container type.
	template<typename ContainerType>
	const FScriptContainerOps* GetContainerOps()
	{
		// Built once for each container type, on first use, with the thread-safe initialization
		// the language gives function-local statics. The table has static storage, so the
		// properties given its address can keep it. None of the lambdas captures anything; each
		// gets its container through the untyped pointer, which must really point to a
		// ContainerType.
		static const FScriptContainerOps Ops = []()
		{
			FScriptContainerOps Result;
			Result.Size = sizeof(ContainerType);
			Result.Alignment = alignof(ContainerType);
			Result.Construct = [](void* C) { ::new (C) ContainerType(); };
			Result.Destruct = [](void* C) { static_cast<ContainerType*>(C)->~ContainerType(); };
			Result.CopyAssign = [](void* D, const void* S) { *static_cast<ContainerType*>(D) = *static_cast<const ContainerType*>(S); };
			Result.Num = [](const void* C) { return int32(static_cast<const ContainerType*>(C)->Num()); };
			Result.Empty = [](void* C, int32 Slack) { static_cast<ContainerType*>(C)->Empty(Slack); };
			// Beyond the shared operations above, only those that suit the kind of container are
			// filled in. Arrays are reached by index, sets by element and maps by key, so a caller
			// has to know the kind before using an entry from this part.
			if constexpr (TIsArray<ContainerType>::value)
			{
				using E = typename TIsArray<ContainerType>::ElementType;
				Result.GetData = [](void* C) { return static_cast<void*>(static_cast<ContainerType*>(C)->GetData()); };
				Result.Resize = [](void* C, int32 NewNum)
				{
					ContainerType& Array = *static_cast<ContainerType*>(C);
					const int32 OldNum = Array.Num();
					// Shrinking from 5 to 3 removes two elements starting at index 3. Growing from
					// 3 to 5 adds two raw slots and constructs indexes 3 and 4. With equal sizes
					// it adds none and the loop does not run.
					if (NewNum < OldNum)
					{
						Array.RemoveAt(NewNum, OldNum - NewNum);
						return;
					}
					Array.AddUninitialized(NewNum - OldNum);
					for (int32 Index = OldNum; Index < NewNum; ++Index)
					{
						void* Element = &Array.GetData()[Index];
						// The new slots are raw memory. They are cleared before construction
						// because a default constructor need not write every member, nor the
						// padding between them.
						std::memset(Element, 0, sizeof(E));
						::new (Element) E();
					}
				};
				Result.InsertZeroed = [](void* C, int32 Index, int32 Count)
				{
					ContainerType& Array = *static_cast<ContainerType*>(C);
					// Despite the name, the new elements are default-constructed values. Index 2
					// with Count 3 inserts at 2, 3 and 4, so the element that was at 2 ends up at
					// 5. Advancing the position by Step keeps each insertion just behind the
					// previous one.
					for (int32 Step = 0; Step < Count; ++Step)
					{
						Array.Insert(E(), Index + Step);
					}
				};
				Result.RemoveAt = [](void* C, int32 Index, int32 Count) { static_cast<ContainerType*>(C)->RemoveAt(Index, Count); };
			}
			else if constexpr (TIsSet<ContainerType>::value)
			{
				using E = typename TIsSet<ContainerType>::ElementType;
				Result.ForEach = [](void* C, TFunctionRef<void(void*, void*)> Visitor)
				{
					for (E& Element : *static_cast<ContainerType*>(C))
					{
						// A set has no separate value, so the second argument is null. The
						// const_cast gives write access to the stored element, but a visitor must
						// not change what it hashes or compares by, as the set would keep it filed
						// under the old hash.
						Visitor(const_cast<std::remove_const_t<E>*>(&Element), nullptr);
					}
				};
				Result.AddElement = [](void* C, const void* Element) { static_cast<ContainerType*>(C)->Add(*static_cast<const E*>(Element)); };
				Result.Find = [](void* C, const void* Key) -> void* { return static_cast<ContainerType*>(C)->Find(*static_cast<const E*>(Key)); };
			}
			else
			{
				using K = typename TIsMap<ContainerType>::KeyType;
				using V = typename TIsMap<ContainerType>::ValueType;
				Result.ForEach = [](void* C, TFunctionRef<void(void*, void*)> Visitor)
				{
					for (auto& Pair : *static_cast<ContainerType*>(C))
					{
						// The key comes first and the value second. The value may be changed
						// freely; the key has the same restriction as a set element.
						Visitor(const_cast<K*>(&Pair.Key), &Pair.Value);
					}
				};
				// Gives the address of the value, not of the pair, so a caller can fill it in
				// place. Adding more keys can move the storage, so use the pointer before the next
				// addition.
				Result.FindOrAdd = [](void* C, const void* Key) -> void* { return &static_cast<ContainerType*>(C)->FindOrAdd(*static_cast<const K*>(Key)); };
				Result.Find = [](void* C, const void* Key) -> void* { return static_cast<ContainerType*>(C)->Find(*static_cast<const K*>(Key)); };
				(void)sizeof(V);
			}
			return Result;
		}();
		return &Ops;
	}

	// A dynamic delegate type (DECLARE_DYNAMIC_DELEGATE...): it names its signature function.
	template<typename T, typename = void> struct TIsDynamicDelegate : std::false_type {};
	// Recognizes a delegate by its nested FDynamicDelegateTag type; without one, substitution
	// fails and the general false case above applies.
	template<typename T> struct TIsDynamicDelegate<T, std::void_t<typename T::FDynamicDelegateTag>> : std::true_type {};

	template<typename DelegateType>
	const FScriptDelegateOps* GetDelegateOps()
	{
		// Follows the same scheme as the container table: one static table per delegate type,
		// working through untyped pointers.
		static const FScriptDelegateOps Ops = []()
		{
			FScriptDelegateOps Result;
			Result.Size = sizeof(DelegateType);
			Result.Alignment = alignof(DelegateType);
			Result.Construct = [](void* D) { ::new (D) DelegateType(); };
			Result.Destruct = [](void* D) { static_cast<DelegateType*>(D)->~DelegateType(); };
			Result.CopyAssign = [](void* D, const void* S) { *static_cast<DelegateType*>(D) = *static_cast<const DelegateType*>(S); };
			Result.IsBound = [](const void* D) { return static_cast<const DelegateType*>(D)->IsBound(); };
			return Result;
		}();
		return &Ops;
	}

	// The property for a member of C++ type T.
	template<typename T>
	FProperty* CreateProperty(FFieldVariant Owner, FName Name, int32 Offset, EPropertyFlags Flags)
	{
		using V = std::remove_cv_t<T>;
		// The branches are chosen at compile time, and only the chosen one is compiled for T. Most
		// of them just create the object and leave offset and flags to the shared lines at the
		// end. A type that no branch claims must be a reflected structure.
		FProperty* Property = nullptr;
		if constexpr (std::is_array_v<V>)
		{
			static_assert(std::rank_v<V> == 1, "only one-dimensional static arrays can be reflected");
			// A static array is described by its element's property with a larger ArrayDim. For
			// int32 Values[4] the nested call makes an FIntProperty at the member's offset, and
			// ArrayDim becomes 4. That call has already set the offset and flags, hence the early
			// return. An int32[2][3] has rank 2 and is rejected above.
			Property = CreateProperty<std::remove_extent_t<V>>(Owner, Name, Offset, Flags);
			Property->ArrayDim = int32(std::extent_v<V>);
			return Property;
		}
		else if constexpr (std::is_same_v<V, bool>)
		{
			FBoolProperty* Bool = new FBoolProperty(Owner, Name);
			// Marks a whole native bool. One-bit bitfields cannot come through here, because they
			// have no address or offset of their own; they use AddBitfieldBool.
			Bool->SetBoolSize(sizeof(bool), true);
			Property = Bool;
		}
		else if constexpr (std::is_same_v<V, int8>) { Property = new FInt8Property(Owner, Name); }
		else if constexpr (std::is_same_v<V, int16>) { Property = new FInt16Property(Owner, Name); }
		else if constexpr (std::is_same_v<V, int32>) { Property = new FIntProperty(Owner, Name); }
		else if constexpr (std::is_same_v<V, int64>) { Property = new FInt64Property(Owner, Name); }
		else if constexpr (std::is_same_v<V, uint8>) { Property = new FByteProperty(Owner, Name); }
		else if constexpr (std::is_same_v<V, uint16>) { Property = new FUInt16Property(Owner, Name); }
		else if constexpr (std::is_same_v<V, uint32>) { Property = new FUInt32Property(Owner, Name); }
		else if constexpr (std::is_same_v<V, uint64>) { Property = new FUInt64Property(Owner, Name); }
		else if constexpr (std::is_same_v<V, float>) { Property = new FFloatProperty(Owner, Name); }
		else if constexpr (std::is_same_v<V, double>) { Property = new FDoubleProperty(Owner, Name); }
		else if constexpr (std::is_same_v<V, FName>) { Property = new FNameProperty(Owner, Name); }
		else if constexpr (std::is_same_v<V, FString>) { Property = new FStrProperty(Owner, Name); }
		else if constexpr (std::is_same_v<V, FText>) { Property = new FTextProperty(Owner, Name); }
		else if constexpr (std::is_enum_v<V>)
		{
			using U = std::underlying_type_t<V>;
			// The enum property is made first because it owns the property for its underlying
			// number. For an enum class over uint8, that is an FByteProperty named UnderlyingType
			// at offset 0, since number and enum share the same bytes.
			FEnumProperty* EnumProperty = new FEnumProperty(Owner, Name, RF_NoFlags, StaticEnum<V>(), nullptr);
			// Plain char is a type distinct from int8 and has no branch here, so an enum based on
			// it is described as int8.
			FProperty* Underlying = CreateProperty<std::conditional_t<std::is_same_v<U, char>, int8, U>>(EnumProperty, FName(TEXT("UnderlyingType")), 0, CPF_None);
			EnumProperty->SetUnderlyingProperty(static_cast<FNumericProperty*>(Underlying));
			Property = EnumProperty;
		}
		else if constexpr (TIsEnumAsByte<V>::value)
		{
			FByteProperty* Byte = new FByteProperty(Owner, Name);
			// TEnumAsByte is stored as a byte, so it uses the byte property with the enum attached
			// rather than an FEnumProperty.
			Byte->Enum = StaticEnum<typename TIsEnumAsByte<V>::EnumType>();
			Property = Byte;
		}
		else if constexpr (std::is_pointer_v<V> || TIsObjectPtr<V>::value)
		{
			using U = std::remove_cv_t<typename TObjectElement<V>::Type>;
			// Raw pointers and TObjectPtr share this branch because they have the same storage. A
			// pointer to UClass gets a class property instead, with UObject as the MetaClass, so
			// the class it holds is not narrowed further.
			if constexpr (std::is_same_v<U, UClass>)
			{
				FClassProperty* ClassProperty = new FClassProperty(Owner, Name);
				ClassProperty->PropertyClass = UClass::StaticClass();
				ClassProperty->MetaClass = UObject::StaticClass();
				Property = ClassProperty;
			}
			else
			{
				FObjectProperty* ObjectProperty = new FObjectProperty(Owner, Name);
				ObjectProperty->PropertyClass = GetClassOf<U>();
				Property = ObjectProperty;
			}
		}
		else if constexpr (TIsSubclassOf<V>::value)
		{
			FClassProperty* ClassProperty = new FClassProperty(Owner, Name);
			ClassProperty->PropertyClass = UClass::StaticClass();
			// PropertyClass says what the reference points at, which is a UClass; MetaClass
			// carries the limit from the template argument. For TSubclassOf<UFoo> they are UClass
			// and UFoo. The soft class branch below splits them the same way.
			ClassProperty->MetaClass = GetClassOf<typename TIsSubclassOf<V>::ElementType>();
			Property = ClassProperty;
		}
		else if constexpr (TIsWeakPtr<V>::value)
		{
			FWeakObjectProperty* Weak = new FWeakObjectProperty(Owner, Name);
			Weak->PropertyClass = GetClassOf<typename TIsWeakPtr<V>::ElementType>();
			Property = Weak;
		}
		else if constexpr (TIsSoftPtr<V>::value)
		{
			FSoftObjectProperty* Soft = new FSoftObjectProperty(Owner, Name);
			Soft->PropertyClass = GetClassOf<typename TIsSoftPtr<V>::ElementType>();
			Property = Soft;
		}
		else if constexpr (TIsSoftClassPtr<V>::value)
		{
			FSoftClassProperty* Soft = new FSoftClassProperty(Owner, Name);
			Soft->PropertyClass = UClass::StaticClass();
			Soft->MetaClass = GetClassOf<typename TIsSoftClassPtr<V>::ElementType>();
			Property = Soft;
		}
		else if constexpr (TIsDynamicDelegate<V>::value)
		{
			// The delegate type supplies its own signature function, which describes the
			// parameters, while the operations table handles its storage.
			if constexpr (V::bIsMulticast)
			{
				Property = new FMulticastDelegateProperty(Owner, Name, RF_NoFlags, V::GetSignatureFunction(), GetDelegateOps<V>());
			}
			else
			{
				Property = new FDelegateProperty(Owner, Name, RF_NoFlags, V::GetSignatureFunction(), GetDelegateOps<V>());
			}
		}
		else if constexpr (TIsArray<V>::value)
		{
			static_assert(!TIsDynamicDelegate<typename TIsArray<V>::ElementType>::value, "delegates cannot be container elements");
			FArrayProperty* Array = new FArrayProperty(Owner, Name, RF_NoFlags, GetContainerOps<V>());
			// The inner property describes one element relative to that element's own address,
			// hence offset 0. Of the member's flags only CPF_Transient is passed down; the rest
			// stay on the array property. Nested element types recurse through the same call.
			Array->Inner = CreateProperty<typename TIsArray<V>::ElementType>(Array, Name, 0, Flags & CPF_Transient);
			Property = Array;
		}
		else if constexpr (TIsSet<V>::value)
		{
			FSetProperty* Set = new FSetProperty(Owner, Name, RF_NoFlags, GetContainerOps<V>());
			Set->ElementProp = CreateProperty<typename TIsSet<V>::ElementType>(Set, Name, 0, CPF_None);
			Property = Set;
		}
		else if constexpr (TIsMap<V>::value)
		{
			FMapProperty* Map = new FMapProperty(Owner, Name, RF_NoFlags, GetContainerOps<V>());
			// Key and value properties have the same owner, so the key gets a suffix to keep the
			// names apart: a map member Scores has Scores_Key and Scores.
			Map->KeyProp = CreateProperty<typename TIsMap<V>::KeyType>(Map, FName(*(Name.ToString() + TEXT("_Key"))), 0, CPF_None);
			Map->ValueProp = CreateProperty<typename TIsMap<V>::ValueType>(Map, Name, 0, CPF_None);
			Property = Map;
		}
		else
		{
			static_assert(THasStaticStruct<V>, "a reflected property's type must be a number, bool, name, string, text, enumeration, object reference, container, or reflected structure");
			Property = new FStructProperty(Owner, Name, RF_NoFlags, StaticStruct<V>());
		}
		// Shared tail for the branches that did not return early. Flags are combined with OR so
		// that any flags the property's constructor set are kept.
		Property->Offset_Internal = Offset;
		Property->PropertyFlags |= Flags;
		return Property;
	}

	// Adds properties to a structure, class or function, in declaration order.
	class FPropertyListBuilder
	{
	public:
		explicit FPropertyListBuilder(UStruct* InOwner) : Owner(InOwner) {}

		template<typename T>
		void Add(const TCHAR* Name, int32 Offset, EPropertyFlags Flags, FMetaDataList Meta)
		{
			// T has to be the member's exact declared type, since it alone decides the property
			// class, and Offset is the member's position inside the owner.
			AddProperty(CreateProperty<T>(Owner, FName(Name), Offset, Flags), Meta);
		}
		// A one-bit bitfield member: its byte and mask are found by setting the bit in a zeroed copy.
		void AddBitfieldBool(const TCHAR* Name, void (*SetBit)(void*), int32 ContainerSize, EPropertyFlags Flags, FMetaDataList Meta);

		UStruct* GetOwner() const { return Owner; }

	private:
		void AddProperty(FProperty* Property, FMetaDataList Meta);
		UStruct* Owner;
	};

	class FClassBuilder
	{
	public:
		explicit FClassBuilder(UClass* InClass) : Class(InClass) {}
		~FClassBuilder();

		template<typename ClassType, typename BaseType>
		void AddInterface()
		{
			// Does nothing for a base without a nested UClassType, so it can be called for any
			// base class and registers only the interfaces.
			if constexpr (requires { typename BaseType::UClassType; })
			{
				// Finds where the base lies inside ClassType without creating an object. The
				// address must not be null, because casting a null pointer gives null again and
				// loses the adjustment; multiplying the alignment keeps it aligned. With an
				// alignment of 8 the address is 512, and a base found at 528 gives an offset of
				// 16. The memory is never read, which holds only while BaseType is not a virtual
				// base.
				ClassType* Fake = reinterpret_cast<ClassType*>(alignof(ClassType) * 64);
				const int32 Offset = int32(reinterpret_cast<const uint8*>(static_cast<BaseType*>(Fake)) - reinterpret_cast<const uint8*>(Fake));
				AddInterfaceClass(BaseType::UClassType::StaticClass(), Offset);
			}
		}
		void AddInterfaceClass(UClass* InterfaceClass, int32 PointerOffset);
		FPropertyListBuilder& AddFunction(const TCHAR* Name, EFunctionFlags Flags, int32 ParmsSize, int32 ParmsAlignment, FNativeFuncPtr Native, FMetaDataList Meta);

	private:
		void FinishFunction();
		UClass* Class;
		UFunction* CurrentFunction = nullptr;
		UField* LastFunction = nullptr;
		TArray<FPropertyListBuilder*> Builders;
	};

	// Keeps a compiled-in type's constructor for the registration pass at start-up. Constructors
	// return their own type (UClass*, UScriptStruct*, UEnum*...); calling one through another
	// function type is undefined, so each is kept with a thunk that calls it as what it is.
	struct FCompiledInType
	{
		using FErasedConstruct = void (*)();
		using FConstructThunk = void (*)(FErasedConstruct);

		// T is deduced from the constructor's return type, so the erased pointer and its matching
		// thunk are made together and cannot disagree.
		template<typename T>
		explicit FCompiledInType(T* (*Construct)())
			: FCompiledInType(reinterpret_cast<FErasedConstruct>(Construct), &CallAs<T>)
		{
		}

	private:
		FCompiledInType(FErasedConstruct Construct, FConstructThunk Thunk);

		template<typename T>
		static void CallAs(FErasedConstruct Construct)
		{
			// The returned object is dropped on purpose: constructing a type also publishes it in
			// its slot, where later calls find it.
			reinterpret_cast<T* (*)()>(Construct)();
		}
	};

	struct FCompiledInPackage
	{
		explicit FCompiledInPackage(const TCHAR* PackageName);
	};
}

// Classes of CoreUObject written by hand: no properties, registered like generated ones.
#define IMPLEMENT_INTRINSIC_CLASS(TClass, TClassFlags) \
	void TClass::__DefaultConstructor(const FObjectInitializer& X) { ::new (X.GetObj()) TClass(); } \
	UClass* TClass::StaticClass() \
	{ \
		static UECodeGen_Private::TTypeSlot<UClass> Slot; \
		return UECodeGen_Private::ConstructClass<TClass>(Slot, UECodeGen_Private::FClassParams{TClass::StaticPackage(), &TEXT(#TClass)[1], TEXT(#TClass), EClassFlags(TClassFlags | CLASS_Intrinsic), TEXT(""), \
			[]() -> UClass* { return std::is_same_v<TClass, TClass::Super> ? nullptr : TClass::Super::StaticClass(); }, []() -> UClass* { return nullptr; }, \
			[](UECodeGen_Private::FPropertyListBuilder&) {}, [](UECodeGen_Private::FClassBuilder&) {}, {}}); \
	} \
	UClass* Z_Construct_UClass_##TClass##_NoRegister() { return TClass::StaticClass(); } \
	static UECodeGen_Private::FCompiledInType Z_CompiledIn_##TClass(&TClass::StaticClass);
