/*
 * Finds and implements the special handling that some structure types need as pin values, such as
 * a different type for editing and a conversion to the runtime value. The registry matches each
 * operations structure to its value structure by name and is built once, at Initialize or at the
 * first lookup that needs it. The octahedron is edited as a vector and the runtime curve reference
 * as an inline curve.
 */
#include "PinValues/VoxelPinValueOps.h"
#include "PinValues/VoxelPinValue.h"
#include "PinTypes/VoxelRuntimeCurve.h"
#include "Math/VoxelOctahedron.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "UObject/Package.h"
#include "Tasks/VoxelSpinLock.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

FVoxelPinValueOpsRegistry* GVoxelPinValueOpsRegistry = new FVoxelPinValueOpsRegistry();

TSharedPtr<const FVoxelPinValueOps> FVoxelPinValueOps::Find(const FVoxelPinType& Type, const EVoxelPinValueOpsUsage Usage)
{
	// Asked for values of every kind: the others are answered before the registry.
	if (Type.IsBuffer() || Type.GetInternalType() != EVoxelPinInternalType::Struct)
	{
		return nullptr;
	}
	const TSharedPtr<const FVoxelPinValueOps> Ops = GVoxelPinValueOpsRegistry->Find(Type);
	// Operations are handed out only for usages they declare, so callers fall back to their
	// default behaviour for the rest.
	if (!Ops || !EnumHasAllFlags(Ops->GetUsage(), Usage))
	{
		return nullptr;
	}
	return Ops;
}

void FVoxelPinValueOpsRegistry::Initialize()
{
	Build();
}

TSharedPtr<const FVoxelPinValueOps> FVoxelPinValueOpsRegistry::Find(const FVoxelPinType& Type) const
{
	// Keys are uniform structure types only: nothing else needs the registry built.
	if (Type.IsBuffer() || Type.GetInternalType() != EVoxelPinInternalType::Struct)
	{
		return nullptr;
	}
	// Values are repaired while assets load, which may come before the singletons start.
	if (!bBuilt.load(std::memory_order_acquire))
	{
		const_cast<FVoxelPinValueOpsRegistry*>(this)->Build();
	}
	// Read without the lock: the map is not changed once bBuilt is set, and the acquire load above
	// makes its contents visible to this thread.
	const TSharedRef<const FVoxelPinValueOps>* Ops = TypeToOps.Find(Type);
	return Ops ? TSharedPtr<const FVoxelPinValueOps>(*Ops) : nullptr;
}

void FVoxelPinValueOpsRegistry::Build()
{
	TVoxelScopeLock<FVoxelSpinLock> ScopeLock(BuildLock);
	// Checked again under the lock, since another thread may have finished the build while this
	// one waited.
	if (bBuilt.load(std::memory_order_acquire))
	{
		return;
	}

	const TArray<UScriptStruct*> OpsStructs = FVoxelUtilities::GetDerivedStructs(FVoxelPinValueOps::StaticStruct(), false);
	TypeToOps.Reserve(OpsStructs.Num());
	for (UScriptStruct* OpsStruct : OpsStructs)
	{
		// Reflected names lack the F. FVoxelPinValueOps_FVoxelOctahedron is reported without its
		// first letter; adding it back lets the prefix be cut, leaving FVoxelOctahedron, and then
		// VoxelOctahedron to search for.
		FString Name = TEXT("F") + OpsStruct->GetName();
		Name.RemoveFromStart(TEXT("FVoxelPinValueOps_"), ESearchCase::IgnoreCase);
		Name.RemoveFromStart(TEXT("F"), ESearchCase::IgnoreCase);

		// Operations of the graph module may serve structures of the core module.
		FString Path = OpsStruct->GetOutermost()->GetName() + TEXT(".") + Name;
		UScriptStruct* ValueStruct = FindObject<UScriptStruct>(nullptr, *Path);
		if (!ValueStruct)
		{
			Path.ReplaceInline(TEXT("VoxelGraph"), TEXT("VoxelCore"), ESearchCase::IgnoreCase);
			ValueStruct = FindObject<UScriptStruct>(nullptr, *Path);
		}

		const FVoxelPinType Key = FVoxelPinType::MakeStruct(ValueStruct);
		if (TypeToOps.Contains(Key))
		{
			continue;
		}
		TypeToOps.Add(Key, FVoxelUtilities::MakeSharedStruct<FVoxelPinValueOps>(OpsStruct));
	}
	// Set last, with release order, so a thread that sees the flag also sees the filled map.
	bBuilt.store(true, std::memory_order_release);
}

FVoxelPinType FVoxelPinValueOps_FVoxelOctahedron::GetExposedType() const
{
	return FVoxelPinType::Make<FVector>();
}

// Encodes a direction in two bytes: the vector is projected onto an octahedron and unfolded into a
// square. A value that is not a uniform vector gives an empty result.
FVoxelRuntimePinValue FVoxelPinValueOps_FVoxelOctahedron::MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const
{
	if (!Value.IsUniformStruct(TBaseStructure<FVector>::Get()))
	{
		return {};
	}

	FVector Vector = Value.Get<FVector>();
	const double SquaredLength = Vector.SizeSquared();
	if (SquaredLength != 1.)
	{
		// Too short to have a direction, and dividing by its length could divide by zero, so it
		// becomes straight up.
		if (SquaredLength < double(1e-8f))
		{
			Vector = FVector::UpVector;
		}
		else
		{
			Vector /= std::sqrt(SquaredLength);
		}
	}

	const float X = float(Vector.X);
	const float Y = float(Vector.Y);
	const float Z = float(Vector.Z);
	const float Sum = std::abs(X) + std::abs(Y) + std::abs(Z);
	float PX = X / Sum;
	float PY = Y / Sum;
	// The lower half is folded outwards into the corners of the square: (0, 0, -1) projects to (0,
	// 0) and folds to (1, 1). Both results are computed before either is assigned, as each needs
	// the other's old value.
	if (Z <= 0.f)
	{
		const float FoldedX = (1.f - std::abs(PY)) * (PX >= 0.f ? 1.f : -1.f);
		const float FoldedY = (1.f - std::abs(PX)) * (PY >= 0.f ? 1.f : -1.f);
		PX = FoldedX;
		PY = FoldedY;
	}

	const auto ToByte = [](const float Component)
	{
		// Maps -1..1 to 0..255. The factor just under 256 keeps 1 at 255, while 0 becomes 127.
		const float Scaled = std::floor((Component * 0.5f + 0.5f) * 255.999f);
		return uint8(FMath::Clamp(Scaled, 0.f, 255.f));
	};

	FVoxelOctahedron Octahedron;
	Octahedron.X = ToByte(PX);
	Octahedron.Y = ToByte(PY);
	return FVoxelRuntimePinValue::Make(Octahedron);
}

FVoxelPinType FVoxelPinValueOps_FVoxelRuntimeCurveRef::GetExposedType() const
{
	return FVoxelPinType::Make<FVoxelCurve>();
}

FVoxelRuntimePinValue FVoxelPinValueOps_FVoxelRuntimeCurveRef::MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const
{
	if (!Value.IsUniformStruct(FVoxelCurve::StaticStruct()))
	{
		return {};
	}

	const TSharedRef<FVoxelRuntimeCurve> Curve = MakeShared<FVoxelRuntimeCurve>(TEXT("Inline Curve"));
	// The curve was created just above and nothing can depend on it yet, so there is nothing to
	// invalidate.
	Curve->SetCurve(Value.Get<FVoxelCurve>().Curve, false);

	FVoxelRuntimeCurveRef Ref;
	Ref.Curve = Curve;
	return FVoxelRuntimePinValue::Make(Ref);
}
