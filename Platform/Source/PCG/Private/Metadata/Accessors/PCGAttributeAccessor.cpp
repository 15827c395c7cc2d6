/*
 * Reads and writes typed values held in metadata columns, point fields, a running index or
 * reflected properties, converting between types on request. A factory picks the accessor, and a
 * keys object says which rows or which object it works on. Get and Set go straight to GetNative or
 * SetNative when the types are equal; otherwise the pair must pass Converts, and the value travels
 * through an FAnyValue that ToAny fills and FromAny reads. VisitType turns a run-time type into a
 * C++ type, so a type without a case there cannot be read or written through these paths.
 */
#include "Metadata/Accessors/PCGAttributeAccessor.h"
#include "Metadata/PCGMetadata.h"
#include "PCGParamData.h"
#include "PCGPointData.h"
#include "UObject/UnrealType.h"
#include "UObject/Class.h"

#include <limits>

using EType = EPCGMetadataTypes;

namespace
{
	// Boolean is left out on purpose of the vector conversion in FromAny: only these four types
	// spread over the components of a vector.
	bool IsScalar(const EType Type)
	{
		return Type == EType::Float || Type == EType::Double || Type == EType::Integer32 || Type == EType::Integer64;
	}
	bool IsNumeric(const EType Type)
	{
		return IsScalar(Type) || Type == EType::Boolean;
	}
	// 0 doubles as the answer for a type that is not a vector, which the callers test for.
	int32 VectorDimension(const EType Type)
	{
		switch (Type)
		{
		case EType::Vector2: return 2;
		case EType::Vector: return 3;
		case EType::Vector4: return 4;
		default: return 0;
		}
	}
	// These are the types whose value FAnyValue carries in its Text field; EType::Text itself is
	// not among them.
	bool IsText(const EType Type)
	{
		return Type == EType::String || Type == EType::Name || Type == EType::SoftObjectPath || Type == EType::SoftClassPath;
	}

	// A value of any table type, as the conversions see it.
	struct FAnyValue
	{
		// Says which of the fields below holds the value; the others keep their defaults. FromAny
		// relies on it to refuse a source that has nothing for the target.
		EType Type = EType::Unknown;
		// Holds integers exactly up to 2^53 in magnitude; a larger int64 may be rounded, as
		// 9007199254740993 becomes 9007199254740992.
		double Scalar = 0.;
		FVector4 Vector = FVector4(0., 0., 0., 0.);
		FQuat Quat = FQuat::Identity;
		FTransform Transform = FTransform::Identity;
		FString Text;
	};

	// Packs a native value into the field its kind uses. The Boolean test has to precede the
	// arithmetic one, since bool is arithmetic as well, and the final branch takes the soft paths
	// by their string form.
	template <typename T>
	FAnyValue ToAny(const T& Value)
	{
		FAnyValue Any;
		Any.Type = PCG::Private::TMetadataTypeId<T>::Value;
		if constexpr (std::is_same_v<T, bool>)
		{
			Any.Scalar = Value ? 1. : 0.;
		}
		else if constexpr (std::is_arithmetic_v<T>)
		{
			Any.Scalar = double(Value);
		}
		else if constexpr (std::is_same_v<T, FVector2D>)
		{
			Any.Vector = FVector4(Value.X, Value.Y, 0., 0.);
		}
		else if constexpr (std::is_same_v<T, FVector>)
		{
			Any.Vector = FVector4(Value.X, Value.Y, Value.Z, 0.);
		}
		else if constexpr (std::is_same_v<T, FVector4>)
		{
			Any.Vector = Value;
		}
		else if constexpr (std::is_same_v<T, FQuat>)
		{
			Any.Quat = Value;
		}
		else if constexpr (std::is_same_v<T, FRotator>)
		{
			// A rotator fills two fields: the quaternion for a conversion to FQuat, and the raw
			// angles because going through a quaternion could change them, for example by folding
			// a yaw of 370 degrees to 10.
			Any.Quat = Value.Quaternion();
			Any.Vector = FVector4(Value.Pitch, Value.Yaw, Value.Roll, 0.);
		}
		else if constexpr (std::is_same_v<T, FTransform>)
		{
			Any.Transform = Value;
		}
		else if constexpr (std::is_same_v<T, FString>)
		{
			Any.Text = Value;
		}
		else if constexpr (std::is_same_v<T, FName>)
		{
			Any.Text = Value.ToString();
		}
		else
		{
			Any.Text = Value.ToString();
		}
		return Any;
	}

	// Out from Any; the caller checked that the pair converts.
	template <typename T>
	bool FromAny(const FAnyValue& Any, T& Out)
	{
		// Several branches below assign Out before they test the source type, so Out means
		// something only when the result is true. Get and Set therefore convert into a local value
		// first.
		const EType Target = PCG::Private::TMetadataTypeId<T>::Value;
		if constexpr (std::is_same_v<T, bool>)
		{
			// Any value other than zero is true, fractions such as 0.25 and NaN included.
			Out = Any.Scalar != 0.;
			return IsNumeric(Any.Type);
		}
		else if constexpr (std::is_integral_v<T>)
		{
			// Out-of-range and NaN values saturate rather than wrap (or trap).
			const double Value = FMath::IsNaN(Any.Scalar) ? 0. : Any.Scalar;
			// For int32, 3e9 gives 2147483647, -3e9 gives -2147483648 and 2.9 gives 2. The limit
			// of int64 rounds up to 2^63 as a double, so the comparison must include equality to
			// keep 2^63 itself away from the cast.
			Out = Value <= double(std::numeric_limits<T>::lowest()) ? std::numeric_limits<T>::lowest()
				: Value >= double(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max()
				: T(Value);
			return IsNumeric(Any.Type);
		}
		else if constexpr (std::is_arithmetic_v<T>)
		{
			// Narrowing to float stops at the largest finite value: 1e300 and infinity both become
			// the float maximum.
			Out = T(FMath::Clamp(Any.Scalar, -double(std::numeric_limits<T>::max()), double(std::numeric_limits<T>::max())));
			return IsNumeric(Any.Type);
		}
		else if constexpr (std::is_same_v<T, FVector2D> || std::is_same_v<T, FVector> || std::is_same_v<T, FVector4>)
		{
			// Missing components are zero and surplus ones are dropped: (1, 2) widens to (1, 2, 0,
			// 0), and (1, 2, 3, 4) narrows to (1, 2).
			FVector4 Vector = Any.Vector;
			if (IsScalar(Any.Type))
			{
				// A scalar fills each component, so 2 becomes (2, 2, 2) as an FVector.
				Vector = FVector4(Any.Scalar, Any.Scalar, Any.Scalar, Any.Scalar);
			}
			else if (!VectorDimension(Any.Type))
			{
				return false;
			}
			if constexpr (std::is_same_v<T, FVector2D>)
			{
				Out = FVector2D(Vector.X, Vector.Y);
			}
			else if constexpr (std::is_same_v<T, FVector>)
			{
				Out = FVector(Vector.X, Vector.Y, Vector.Z);
			}
			else
			{
				Out = Vector;
			}
			return Target != EType::Unknown;
		}
		else if constexpr (std::is_same_v<T, FQuat>)
		{
			Out = Any.Quat;
			return Any.Type == EType::Quaternion || Any.Type == EType::Rotator;
		}
		else if constexpr (std::is_same_v<T, FRotator>)
		{
			Out = Any.Type == EType::Rotator ? FRotator(Any.Vector.X, Any.Vector.Y, Any.Vector.Z) : Any.Quat.Rotator();
			return Any.Type == EType::Quaternion || Any.Type == EType::Rotator;
		}
		else if constexpr (std::is_same_v<T, FTransform>)
		{
			Out = Any.Transform;
			return Any.Type == EType::Transform;
		}
		else if constexpr (std::is_same_v<T, FString>)
		{
			Out = Any.Text;
			return IsText(Any.Type);
		}
		else if constexpr (std::is_same_v<T, FName>)
		{
			Out = FName(*Any.Text);
			return IsText(Any.Type);
		}
		else
		{
			Out = T(Any.Text);
			return IsText(Any.Type);
		}
	}

	// Calls Visit with a default value of the C++ type that Type names; visitors use only its
	// type, through decltype. The visitor must compile for each type listed and return bool. Types
	// without a case, such as Byte, Enum, Text and Struct, return false without a call.
	template <typename Visitor>
	bool VisitType(const EType Type, Visitor&& Visit)
	{
		switch (Type)
		{
		case EType::Float: return Visit(float());
		case EType::Double: return Visit(double());
		case EType::Integer32: return Visit(int32());
		case EType::Integer64: return Visit(int64());
		case EType::Vector2: return Visit(FVector2D());
		case EType::Vector: return Visit(FVector());
		case EType::Vector4: return Visit(FVector4());
		case EType::Quaternion: return Visit(FQuat());
		case EType::Transform: return Visit(FTransform());
		case EType::String: return Visit(FString());
		case EType::Boolean: return Visit(bool());
		case EType::Rotator: return Visit(FRotator());
		case EType::Name: return Visit(FName());
		case EType::SoftObjectPath: return Visit(FSoftObjectPath());
		case EType::SoftClassPath: return Visit(FSoftClassPath());
		default: return false;
		}
	}

	// Without either flag only equal types pass. The flags add their tables independently, so a
	// caller who wants both widening and explicit conversions must set both.
	bool Converts(const EType From, const EType To, const EPCGAttributeAccessorFlags Flags)
	{
		return From == To
			|| (EnumHasAnyFlags(Flags, EPCGAttributeAccessorFlags::AllowBroadcast) && PCG::Private::IsBroadcastable(From, To))
			|| (EnumHasAnyFlags(Flags, EPCGAttributeAccessorFlags::AllowConstructible) && PCG::Private::IsConstructible(From, To));
	}

	// Lets a short source serve a longer target by repeating: index 7 over 3 keys gives 1. A
	// negative index or an empty key set gives -1, which the accessors report as a failed read.
	int32 WrapIndex(const int32 Index, const int32 Num)
	{
		return Num > 0 && Index >= 0 ? Index % Num : -1;
	}

	// A column of a table, read by the entry the keys give for an index.
	template <typename T>
	class TMetadataAccessor final : public IPCGAttributeAccessor
	{
	public:
		// The attribute is held by reference, so the metadata that owns it must outlive the
		// accessor.
		explicit TMetadataAccessor(const FPCGMetadataAttribute<T>& InAttribute)
			: IPCGAttributeAccessor(PCG::Private::TMetadataTypeId<T>::Value, true)
			, Attribute(InAttribute)
		{
		}

	protected:
		bool GetNative(void* OutValue, const int32 Index, const IPCGAttributeAccessorKeys& Keys) const override
		{
			// The keys decide the row: an entry list gives it directly, a point list through the
			// entry stored in each point. Other kinds of keys cannot name an entry and fail.
			PCGMetadataEntryKey Entry = PCGInvalidEntryKey;
			if (const FPCGAttributeAccessorKeysEntries* Entries = dynamic_cast<const FPCGAttributeAccessorKeysEntries*>(&Keys))
			{
				const int32 Wrapped = WrapIndex(Index, Entries->GetNum());
				if (Wrapped < 0)
				{
					return false;
				}
				Entry = Entries->Entries[Wrapped];
			}
			else if (const FPCGAttributeAccessorKeysPoints* Points = dynamic_cast<const FPCGAttributeAccessorKeysPoints*>(&Keys))
			{
				const int32 Wrapped = WrapIndex(Index, Points->GetNum());
				if (Wrapped < 0)
				{
					return false;
				}
				Entry = Points->Points[Wrapped].MetadataEntry;
			}
			else
			{
				return false;
			}
			*static_cast<T*>(OutValue) = Attribute.GetValueFromItemKey(Entry);
			return true;
		}

	private:
		const FPCGMetadataAttribute<T>& Attribute;
	};

	class FPointPropertyAccessor final : public IPCGAttributeAccessor
	{
	public:
		FPointPropertyAccessor(const EType Type, const EPCGPointProperties InProperty)
			: IPCGAttributeAccessor(Type, true)
			, Property(InProperty)
		{
		}

		// Must agree with the casts in GetNative, which writes through an untyped pointer into
		// storage that Get sized by this type. Position, Scale and both bounds share the default;
		// a new property of another type needs a case in both places.
		static EType TypeOf(const EPCGPointProperties Property)
		{
			switch (Property)
			{
			case EPCGPointProperties::Density: return EType::Float;
			case EPCGPointProperties::Steepness: return EType::Float;
			case EPCGPointProperties::Seed: return EType::Integer32;
			case EPCGPointProperties::Color: return EType::Vector4;
			case EPCGPointProperties::Rotation: return EType::Quaternion;
			case EPCGPointProperties::Transform: return EType::Transform;
			default: return EType::Vector;
			}
		}

	protected:
		bool GetNative(void* OutValue, const int32 Index, const IPCGAttributeAccessorKeys& Keys) const override
		{
			const FPCGAttributeAccessorKeysPoints* Points = dynamic_cast<const FPCGAttributeAccessorKeysPoints*>(&Keys);
			// Keys of another kind take the same exit as a bad index, so the point access below
			// needs no further check.
			const int32 Wrapped = Points ? WrapIndex(Index, Points->GetNum()) : -1;
			if (Wrapped < 0)
			{
				return false;
			}
			const FPCGPoint& Point = Points->Points[Wrapped];
			switch (Property)
			{
			case EPCGPointProperties::Density: *static_cast<float*>(OutValue) = Point.Density; break;
			case EPCGPointProperties::Steepness: *static_cast<float*>(OutValue) = Point.Steepness; break;
			case EPCGPointProperties::Seed: *static_cast<int32*>(OutValue) = Point.Seed; break;
			case EPCGPointProperties::Color: *static_cast<FVector4*>(OutValue) = Point.Color; break;
			case EPCGPointProperties::Rotation: *static_cast<FQuat*>(OutValue) = Point.Transform.GetRotation(); break;
			case EPCGPointProperties::Transform: *static_cast<FTransform*>(OutValue) = Point.Transform; break;
			case EPCGPointProperties::Position: *static_cast<FVector*>(OutValue) = Point.Transform.GetLocation(); break;
			case EPCGPointProperties::Scale: *static_cast<FVector*>(OutValue) = Point.Transform.GetScale3D(); break;
			case EPCGPointProperties::BoundsMin: *static_cast<FVector*>(OutValue) = Point.BoundsMin; break;
			case EPCGPointProperties::BoundsMax: *static_cast<FVector*>(OutValue) = Point.BoundsMax; break;
			}
			return true;
		}

	private:
		EPCGPointProperties Property;
	};

	// Yields the position of the row itself and reads no data, so it works with any kind of keys.
	// The wrapped index is returned: row 7 over 5 keys reads as 2.
	class FIndexAccessor final : public IPCGAttributeAccessor
	{
	public:
		FIndexAccessor()
			: IPCGAttributeAccessor(EType::Integer32, true)
		{
		}

	protected:
		bool GetNative(void* OutValue, const int32 Index, const IPCGAttributeAccessorKeys& Keys) const override
		{
			const int32 Wrapped = WrapIndex(Index, Keys.GetNum());
			if (Wrapped < 0)
			{
				return false;
			}
			*static_cast<int32*>(OutValue) = Wrapped;
			return true;
		}
	};

	// A reflected property reached from the container through a chain of structure properties.
	class FPropertyChainAccessor final : public IPCGAttributeAccessor
	{
	public:
		// The last property of the chain must have the type given here, since the reads and writes
		// cast to it; CreatePropertyChainAccessorFromProperties derives one from the other.
		FPropertyChainAccessor(const EType Type, TArray<const FProperty*> InChain)
			: IPCGAttributeAccessor(Type, false)
			, Chain(MoveTemp(InChain))
		{
		}

	protected:
		bool GetNative(void* OutValue, const int32 Index, const IPCGAttributeAccessorKeys& Keys) const override
		{
			// Index plays no part here: the keys hold one object, so each index reads the same
			// value.
			const void* Value = Locate(Keys);
			if (!Value)
			{
				return false;
			}
			return VisitType(GetUnderlyingType(), [&](auto Dummy)
			{
				using T = decltype(Dummy);
				*static_cast<T*>(OutValue) = *static_cast<const T*>(Value);
				return true;
			});
		}
		bool SetNative(const void* InValue, const int32 Index, const IPCGAttributeAccessorKeys& Keys) override
		{
			void* Value = Locate(Keys);
			if (!Value)
			{
				return false;
			}
			// Booleans are written through their property, which knows how the value is stored.
			// Plain reading as bool works above because only native bools get the type Boolean.
			if (const FBoolProperty* Bool = CastField<FBoolProperty>(Chain.Last()))
			{
				Bool->SetPropertyValue(Value, *static_cast<const bool*>(InValue));
				return true;
			}
			return VisitType(GetUnderlyingType(), [&](auto Dummy)
			{
				using T = decltype(Dummy);
				*static_cast<T*>(Value) = *static_cast<const T*>(InValue);
				return true;
			});
		}

	private:
		TArray<const FProperty*> Chain;

		// Each step turns a container address into the address of the property's value, and that
		// value is the container for the next step. For a chain of Settings then Radius, the first
		// step lands on the Settings structure and the second on Radius inside it.
		void* Locate(const IPCGAttributeAccessorKeys& Keys) const
		{
			const FPCGAttributeAccessorKeysSingleObjectPtr* Object = dynamic_cast<const FPCGAttributeAccessorKeysSingleObjectPtr*>(&Keys);
			if (!Object || !Object->Container)
			{
				return nullptr;
			}
			void* Container = Object->Container;
			for (const FProperty* Property : Chain)
			{
				Container = Property->ContainerPtrToValuePtr<void>(Container);
			}
			return Container;
		}
	};

	// Only point data and parameter data carry a table here; anything else gives null, and callers
	// must also expect null from ConstMetadata.
	const UPCGMetadata* MetadataOf(const UPCGData* Data)
	{
		if (const UPCGPointData* Points = Cast<UPCGPointData>(Data))
		{
			return Points->ConstMetadata();
		}
		if (const UPCGParamData* Params = Cast<UPCGParamData>(Data))
		{
			return Params->ConstMetadata();
		}
		return nullptr;
	}
}

// The implicit widenings, mostly one way: Float goes to Double, but Double to Float needs the
// constructible table. Integer32 to Float is allowed although integers beyond 2^24 can round, as
// 16777217 becomes 16777216. Quaternion and Rotator convert both ways.
bool PCG::Private::IsBroadcastable(const EType From, const EType To)
{
	if (From == To)
	{
		return true;
	}
	switch (From)
	{
	case EType::Integer32: return To == EType::Integer64 || To == EType::Float || To == EType::Double || VectorDimension(To) > 0;
	case EType::Integer64: return To == EType::Double || VectorDimension(To) > 0;
	case EType::Float: return To == EType::Double || VectorDimension(To) > 0;
	case EType::Double: return VectorDimension(To) > 0;
	case EType::Vector2: return To == EType::Vector || To == EType::Vector4;
	case EType::Vector: return To == EType::Vector4;
	case EType::Quaternion: return To == EType::Rotator;
	case EType::Rotator: return To == EType::Quaternion;
	case EType::Name: return To == EType::String;
	case EType::SoftClassPath: return To == EType::SoftObjectPath;
	default: return false;
	}
}

// The explicit conversions, which may lose information. Scalar to vector is not among them; that
// pair needs the broadcast flag.
bool PCG::Private::IsConstructible(const EType From, const EType To)
{
	// Byte, enumeration, text and object properties accept what an explicit cast would give them.
	if (IsNumeric(From) && (IsNumeric(To) || To == EType::Byte || To == EType::Enum))
	{
		return true;
	}
	if ((From == EType::String || From == EType::Name) && To == EType::Text)
	{
		return true;
	}
	if ((From == EType::SoftObjectPath && (To == EType::Object || To == EType::SoftObject)) || (From == EType::SoftClassPath && (To == EType::Class || To == EType::SoftClass)))
	{
		return true;
	}
	// Any two vector sizes pass, the narrowing pairs that IsBroadcastable refuses included.
	if (VectorDimension(From) > 0 && VectorDimension(To) > 0)
	{
		return true;
	}
	switch (From)
	{
	case EType::String: return To == EType::Name || To == EType::SoftObjectPath || To == EType::SoftClassPath;
	case EType::SoftObjectPath: return To == EType::String || To == EType::SoftClassPath;
	case EType::SoftClassPath: return To == EType::String;
	default: return false;
	}
}

// Falls back to "Unknown" when the enumeration has no name for the value, so the result is fit to
// print even for a number outside the enumeration.
FString PCG::Private::GetMetadataTypeName(const EType Type)
{
	if (const UEnum* Enum = StaticEnum<EPCGMetadataTypes>())
	{
		const FString Name = Enum->GetNameStringByValue(int64(Type));
		if (!Name.IsEmpty())
		{
			return Name;
		}
	}
	return TEXT("Unknown");
}

// Tests run from the derived property class to its base, because CastField also accepts derived
// classes: the soft class must come before the soft object, and the class before the general
// object test. Swapping them would report classes as objects.
EType PCG::Private::GetMetadataTypeOfProperty(const FProperty& Property)
{
	if (CastField<FFloatProperty>(&Property)) return EType::Float;
	if (CastField<FDoubleProperty>(&Property)) return EType::Double;
	if (CastField<FIntProperty>(&Property)) return EType::Integer32;
	if (CastField<FInt64Property>(&Property)) return EType::Integer64;
	if (const FBoolProperty* Bool = CastField<FBoolProperty>(&Property))
	{
		// A bit-field boolean shares its byte with others and cannot be read as a plain bool, so
		// it is reported as Unknown and gets no accessor.
		return Bool->IsNativeBool() ? EType::Boolean : EType::Unknown;
	}
	if (CastField<FStrProperty>(&Property)) return EType::String;
	if (CastField<FNameProperty>(&Property)) return EType::Name;
	if (CastField<FByteProperty>(&Property)) return CastField<FByteProperty>(&Property)->Enum ? EType::Enum : EType::Byte;
	if (CastField<FEnumProperty>(&Property)) return EType::Enum;
	if (CastField<FTextProperty>(&Property)) return EType::Text;
	if (CastField<FSoftClassProperty>(&Property)) return EType::SoftClass;
	if (CastField<FSoftObjectProperty>(&Property)) return EType::SoftObject;
	if (CastField<FClassProperty>(&Property)) return EType::Class;
	if (CastField<FObjectPropertyBase>(&Property)) return EType::Object;
	if (const FStructProperty* Struct = CastField<FStructProperty>(&Property))
	{
		// Structures are matched by identity, so one derived from FVector, say, counts as a plain
		// Struct.
		const UScriptStruct* Type = Struct->Struct;
		if (Type == TBaseStructure<FVector2D>::Get()) return EType::Vector2;
		if (Type == TBaseStructure<FVector>::Get()) return EType::Vector;
		if (Type == TBaseStructure<FVector4>::Get()) return EType::Vector4;
		if (Type == TBaseStructure<FQuat>::Get()) return EType::Quaternion;
		if (Type == TBaseStructure<FTransform>::Get()) return EType::Transform;
		if (Type == TBaseStructure<FRotator>::Get()) return EType::Rotator;
		if (Type == TBaseStructure<FSoftClassPath>::Get()) return EType::SoftClassPath;
		if (Type == TBaseStructure<FSoftObjectPath>::Get()) return EType::SoftObjectPath;
		return EType::Struct;
	}
	return EType::Unknown;
}

// Answers from the types alone; Get can still fail afterwards on the index or the keys.
bool IPCGAttributeAccessor::CanGet(const EType Type, const EPCGAttributeAccessorFlags Flags) const
{
	return Converts(UnderlyingType, Type, Flags);
}

template <typename T>
bool IPCGAttributeAccessor::Get(T& OutValue, const int32 Index, const IPCGAttributeAccessorKeys& Keys, const EPCGAttributeAccessorFlags Flags) const
{
	const EType Wanted = PCG::Private::TMetadataTypeId<T>::Value;
	if (UnderlyingType == Wanted)
	{
		// With equal types the value is stored straight into OutValue, with no detour through
		// FAnyValue and its rounding.
		return GetNative(&OutValue, Index, Keys);
	}
	if (!Converts(UnderlyingType, Wanted, Flags))
	{
		return false;
	}
	FAnyValue Any;
	// Reads in the accessor's own type first, because GetNative writes exactly that type through
	// the untyped pointer.
	const bool bRead = VisitType(UnderlyingType, [&](auto Dummy)
	{
		using FNative = decltype(Dummy);
		FNative Native{};
		if (!GetNative(&Native, Index, Keys))
		{
			return false;
		}
		Any = ToAny(Native);
		return true;
	});
	// Converts into a local so that OutValue keeps its old value when the read or the conversion
	// fails.
	T Converted{};
	if (!bRead || !FromAny(Any, Converted))
	{
		return false;
	}
	OutValue = MoveTemp(Converted);
	return true;
}

template <typename T>
bool IPCGAttributeAccessor::Set(const T& Value, const int32 Index, const IPCGAttributeAccessorKeys& Keys, const EPCGAttributeAccessorFlags Flags)
{
	// Columns, point properties and the index do not override SetNative, so this test has to come
	// before any write.
	if (bReadOnly)
	{
		return false;
	}
	const EType Given = PCG::Private::TMetadataTypeId<T>::Value;
	if (UnderlyingType == Given)
	{
		return SetNative(&Value, Index, Keys);
	}
	// The direction is the reverse of Get: from the caller's type to the stored one. A Float may
	// be broadcast into a Double property, but not a Double into a Float one.
	if (!Converts(Given, UnderlyingType, Flags))
	{
		return false;
	}
	const FAnyValue Any = ToAny(Value);
	return VisitType(UnderlyingType, [&](auto Dummy)
	{
		using FNative = decltype(Dummy);
		FNative Native{};
		// The order matters: SetNative runs only after a successful conversion, so a refused value
		// leaves the target as it was.
		return FromAny(Any, Native) && SetNative(&Native, Index, Keys);
	});
}

// Get and Set are defined in this source file, so other files can link only against the types
// instantiated here. The list mirrors the cases of VisitType and should grow with them.
#define PCG_INSTANTIATE_ACCESSOR(Type) \
	template PCG_API bool IPCGAttributeAccessor::Get<Type>(Type&, int32, const IPCGAttributeAccessorKeys&, EPCGAttributeAccessorFlags) const; \
	template PCG_API bool IPCGAttributeAccessor::Set<Type>(const Type&, int32, const IPCGAttributeAccessorKeys&, EPCGAttributeAccessorFlags);
PCG_INSTANTIATE_ACCESSOR(float)
PCG_INSTANTIATE_ACCESSOR(double)
PCG_INSTANTIATE_ACCESSOR(int32)
PCG_INSTANTIATE_ACCESSOR(int64)
PCG_INSTANTIATE_ACCESSOR(FVector2D)
PCG_INSTANTIATE_ACCESSOR(FVector)
PCG_INSTANTIATE_ACCESSOR(FVector4)
PCG_INSTANTIATE_ACCESSOR(FQuat)
PCG_INSTANTIATE_ACCESSOR(FTransform)
PCG_INSTANTIATE_ACCESSOR(FString)
PCG_INSTANTIATE_ACCESSOR(bool)
PCG_INSTANTIATE_ACCESSOR(FRotator)
PCG_INSTANTIATE_ACCESSOR(FName)
PCG_INSTANTIATE_ACCESSOR(FSoftObjectPath)
PCG_INSTANTIATE_ACCESSOR(FSoftClassPath)
#undef PCG_INSTANTIATE_ACCESSOR

TUniquePtr<const IPCGAttributeAccessor> PCGAttributeAccessorHelpers::CreateConstAccessor(const UPCGData* Data, const FPCGAttributePropertySelector& Selector)
{
	// Extra names would select a part of the value, such as one component; no accessor here does
	// that, so the selector is refused instead of yielding the whole value.
	if (!Data || Selector.GetExtraNames().Num() > 0)
	{
		return nullptr;
	}
	switch (Selector.GetSelection())
	{
	case EPCGAttributePropertySelection::PointProperty:
		if (!Cast<UPCGPointData>(Data))
		{
			return nullptr;
		}
		return MakeUnique<FPointPropertyAccessor>(FPointPropertyAccessor::TypeOf(Selector.PointProperty), Selector.PointProperty);
	case EPCGAttributePropertySelection::ExtraProperty:
		return MakeUnique<FIndexAccessor>();
	default:
		break;
	}
	const UPCGMetadata* Metadata = MetadataOf(Data);
	const FPCGMetadataAttributeBase* Attribute = Metadata ? Metadata->GetConstAttribute(Selector.GetAttributeName()) : nullptr;
	if (!Attribute)
	{
		return nullptr;
	}
	TUniquePtr<const IPCGAttributeAccessor> Result;
	// The cast depends on the attribute's type identifier matching its template argument. A type
	// VisitType does not know leaves Result null, which the caller sees like a missing attribute.
	VisitType(Attribute->GetTypeId(), [&](auto Dummy)
	{
		using T = decltype(Dummy);
		Result = MakeUnique<TMetadataAccessor<T>>(*static_cast<const FPCGMetadataAttribute<T>*>(Attribute));
		return true;
	});
	return Result;
}

// Selector has no influence: the keys depend on the kind of data alone. Data other than points or
// parameters, null included, gives null.
TUniquePtr<const IPCGAttributeAccessorKeys> PCGAttributeAccessorHelpers::CreateConstKeys(const UPCGData* Data, const FPCGAttributePropertySelector& Selector)
{
	if (const UPCGPointData* Points = Cast<UPCGPointData>(Data))
	{
		return MakeUnique<FPCGAttributeAccessorKeysPoints>(TConstArrayView<FPCGPoint>(Points->GetPoints()));
	}
	if (const UPCGParamData* Params = Cast<UPCGParamData>(Data))
	{
		// A parameter table's rows are its own entries, in order.
		TArray<PCGMetadataEntryKey> Entries;
		if (const UPCGMetadata* Metadata = Params->ConstMetadata())
		{
			// Entries inherited from a parent are numbered before the local ones: with 10 in all
			// and 4 local, the rows are 6 to 9. Without metadata the key set is empty and reads
			// from it fail.
			const int64 First = Metadata->GetItemCountForChild() - Metadata->GetLocalItemCount();
			for (int64 Entry = First; Entry < Metadata->GetItemCountForChild(); Entry++)
			{
				Entries.Add(Entry);
			}
		}
		return MakeUnique<FPCGAttributeAccessorKeysEntries>(MoveTemp(Entries));
	}
	return nullptr;
}

TUniquePtr<IPCGAttributeAccessor> PCGAttributeAccessorHelpers::CreatePropertyAccessor(const FProperty* Property)
{
	if (!Property)
	{
		return nullptr;
	}
	return CreatePropertyChainAccessorFromProperties({Property});
}

TUniquePtr<IPCGAttributeAccessor> PCGAttributeAccessorHelpers::CreatePropertyAccessor(const UStruct* Struct, const FName PropertyName)
{
	return CreatePropertyChainAccessor(Struct, {PropertyName});
}

// Resolves the names from the outside in. A null Struct, an unknown name or a name following a
// property that is not a structure gives null.
TUniquePtr<IPCGAttributeAccessor> PCGAttributeAccessorHelpers::CreatePropertyChainAccessor(const UStruct* Struct, const TArray<FName>& Names)
{
	TArray<const FProperty*> Chain;
	const UStruct* Owner = Struct;
	for (const FName Name : Names)
	{
		const FProperty* Property = Owner ? Owner->FindPropertyByName(Name) : nullptr;
		if (!Property)
		{
			return nullptr;
		}
		Chain.Add(Property);
		const FStructProperty* StructProperty = CastField<FStructProperty>(Property);
		// Null after a non-structure property ends the chain: it is harmless for the last name and
		// makes the lookup of a further one fail.
		Owner = StructProperty ? StructProperty->Struct : nullptr;
	}
	return CreatePropertyChainAccessorFromProperties(MoveTemp(Chain));
}

TUniquePtr<IPCGAttributeAccessor> PCGAttributeAccessorHelpers::CreatePropertyChainAccessorFromProperties(TArray<const FProperty*> Chain)
{
	// An empty chain has no value to reach, and a fixed-size array has several, while the accessor
	// reads and writes just one. The length test must come first, as Last needs an element.
	if (Chain.Num() == 0 || Chain.Last()->ArrayDim != 1)
	{
		return nullptr;
	}
	const EType Type = PCG::Private::GetMetadataTypeOfProperty(*Chain.Last());
	if (Type == EType::Unknown)
	{
		return nullptr;
	}
	return MakeUnique<FPropertyChainAccessor>(Type, MoveTemp(Chain));
}

// Reads in the target's own type, so the one conversion happens in Get under Flags and Set can be
// strict. Index picks the source row, while the target is written at index 0. If the read fails,
// Set is not called and the target stays unchanged.
bool PCGAttributeAccessorHelpers::CopyValue(const IPCGAttributeAccessor& From, const IPCGAttributeAccessorKeys& FromKeys, const int32 Index, IPCGAttributeAccessor& To, const IPCGAttributeAccessorKeys& ToKeys, const EPCGAttributeAccessorFlags Flags)
{
	return VisitType(To.GetUnderlyingType(), [&](auto Dummy)
	{
		using T = decltype(Dummy);
		T Value{};
		return From.Get<T>(Value, Index, FromKeys, Flags) && To.Set<T>(Value, 0, ToKeys, EPCGAttributeAccessorFlags::StrictType);
	});
}
