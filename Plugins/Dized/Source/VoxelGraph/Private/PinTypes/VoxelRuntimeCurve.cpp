#include "PinTypes/VoxelRuntimeCurve.h"
#include "Curves/CurveFloat.h"
#include "Templates/Casts.h"
#include "Dependencies/VoxelDependency.h"
#include "Tasks/VoxelSpinLock.h"

FVoxelRuntimeCurve::FVoxelRuntimeCurve(const FString& Name)
	: Dependency(FVoxelDependency::Create(Name))
{
}

FVoxelCurve::FVoxelCurve()
{
	Curve.AddKey(0.f, 0.f);
}

TSharedRef<const FVoxelRuntimeCurve> FVoxelCurveRef::FindOrAddRuntimeCurve(const UCurveFloat& Asset)
{
	// Keyed by the weak reference (slot and serial): a new asset in a reused slot gets its own curve.
	static FVoxelSpinLock Lock;
	static TMap<uint64, TSharedRef<const FVoxelRuntimeCurve>> Cache;
	const FVoxelObjectPtr Object(&Asset);
	const uint64 Key = (uint64(uint32(Object.ObjectIndex)) << 32) | uint32(Object.SerialNumber);

	TVoxelScopeLock<FVoxelSpinLock> ScopeLock(Lock);
	if (const TSharedRef<const FVoxelRuntimeCurve>* Existing = Cache.Find(Key))
	{
		return *Existing;
	}
	const TSharedRef<const FVoxelRuntimeCurve> Curve = MakeShared<FVoxelRuntimeCurve>(TEXT("Curve ") + Asset.GetName());
	Cache.Add(Key, Curve);
	return Curve;
}

UClass* FVoxelCurveRefPinType::GetAllowedClass() const
{
	return UCurveFloat::StaticClass();
}

FVoxelObjectPtr FVoxelCurveRefPinType::GetObject(const UScriptStruct* Struct, const void* Memory) const
{
	if (Struct != GetStruct() || !Memory)
	{
		return {};
	}
	return static_cast<const FVoxelCurveRef*>(Memory)->Object;
}

FVoxelInstancedStruct FVoxelCurveRefPinType::MakeStructValue(const UObject* Object) const
{
	FVoxelInstancedStruct Result = FVoxelObjectPinType::MakeStructValue(Object);
	if (const UCurveFloat* Asset = Cast<UCurveFloat>(Object))
	{
		FVoxelCurveRef& Ref = Result.Get<FVoxelCurveRef>();
		Ref.Object = Asset;
		Ref.Curve = FVoxelCurveRef::FindOrAddRuntimeCurve(*Asset);
	}
	return Result;
}
