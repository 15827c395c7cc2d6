#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/UObjectBase.h"
#include "UObject/UObjectGlobals.h"

class FReferenceCollector;
class UWorld;
struct FAssetRegistryTag;
struct FPrimaryAssetId;

// Why an object is being duplicated.
namespace EDuplicateMode
{
	enum Type
	{
		Normal,
		World,
		PIE,
	};
}

// The base of every reflected class.
class UObject : public UObjectBaseUtility
{
	DECLARE_INTRINSIC_CLASS(UObject, UObject, TEXT("/Script/CoreUObject"))

public:
	UObject();
	explicit UObject(const FObjectInitializer& ObjectInitializer);
	~UObject() override;

	// Called once the constructor has run and default subobjects exist.
	virtual void PostInitProperties();
	// Called after the object's properties were read from a package.
	virtual void PostLoad();
	// Called on a copy once its properties were copied from the source.
	virtual void PostDuplicate(bool bDuplicateForPIE);
	// Forwards to the boolean overload, true for a play-in-editor duplication.
	virtual void PostDuplicate(EDuplicateMode::Type DuplicateMode);
	void ConditionalPostLoad();
	// Destruction in two steps: BeginDestroy when the collector finds the object unreachable,
	// FinishDestroy right before the memory goes.
	virtual void BeginDestroy();
	virtual bool IsReadyForFinishDestroy() { return true; }
	virtual void FinishDestroy();
	void ConditionalBeginDestroy();

	// Reads or writes the reflected properties (tagged, against the archetype's values).
	virtual void Serialize(FArchive& Ar);
	// References the collector cannot see through reflected properties.
	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

	virtual UWorld* GetWorld() const;
	virtual bool Modify(bool bAlwaysMarkDirty = true);
	bool MarkPackageDirty() const;
	virtual bool IsAsset() const;
	virtual void GetAssetRegistryTags(TArray<FAssetRegistryTag>& OutTags) const;
	virtual FPrimaryAssetId GetPrimaryAssetId() const;

	UObject* GetArchetype() const;
	bool IsDefaultSubobject() const;
	bool Rename(const TCHAR* NewName = nullptr, UObject* NewOuter = nullptr);

	// Reflected functions.
	UFunction* FindFunction(FName InName) const;
	UFunction* FindFunctionChecked(FName InName) const;
	// Calls a reflected function with a parameter block laid out as its properties say.
	virtual void ProcessEvent(UFunction* Function, void* Parms);

	// Config-backed properties, from the ini section named after the class path.
	void LoadConfig(UClass* ConfigClass = nullptr, const TCHAR* Filename = nullptr);
	void SaveConfig(const TCHAR* Filename = nullptr);
	FString GetDefaultConfigFilename() const;
	static FString GetConfigFilename(const UObject* SourceObject);

	template<typename TReturnType>
	TReturnType* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false)
	{
		return static_cast<TReturnType*>(CreateDefaultSubobject(SubobjectName, TReturnType::StaticClass(), TReturnType::StaticClass(), true, bTransient));
	}
	UObject* CreateDefaultSubobject(FName SubobjectFName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired, bool bIsTransient);

	void GetDefaultSubobjects(TArray<UObject*>& OutDefaultSubobjects) const;
	bool ImplementsInterface(const UClass* InterfaceClass) const;
	void* GetInterfaceAddress(UClass* InterfaceClass);
};
