/*
 * Saves a package's objects to a file and starts the loading of packages by name, file name or
 * bytes. Saving lists the objects outer first, serializes each into its own buffer, joins the
 * buffers behind an export table and writes the result in one go. Loading here only finds the
 * file; reading and object creation happen in the package file code. The table order and offsets
 * made here are what that code relies on.
 */
#include "UObject/Package.h"

#include "AssetRegistry/AssetData.h"
#include "HAL/FileManager.h"
#include "Misc/Crc.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "PackageFile.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "UObject/Class.h"
#include "UObject/CoreRedirects.h"
#include "UObject/ReflectionBuilders.h"
#include "UObject/UObjectHash.h"

DEFINE_LOG_CATEGORY_STATIC(LogPackage, Log, All);

IMPLEMENT_INTRINSIC_CLASS(UPackage, CLASS_None)

using namespace UE::CoreUObject::Private;

UPackage* UPackage::StaticPackageOf(const UObject* Object)
{
	return Object ? Object->GetOutermost() : nullptr;
}

namespace
{
	// Exports in outer-before-inner order, so loading can create each after its outer.
	void CollectExports(UPackage* Package, TArray<UObject*>& OutExports)
	{
		TArray<UObject*> All;
		GetObjectsWithOuter(Package, All, true);
		TArray<UObject*> Pending;
		for (UObject* Object : All)
		{
			// Transient objects, garbage and class default objects are left out; whatever lies
			// inside them drops out in the passes below.
			if (!Object->HasAnyFlags(RF_Transient) && !Object->IsGarbage() && !Object->IsTemplate(RF_ClassDefaultObject))
			{
				Pending.Add(Object);
			}
		}
		// Each pass moves over the objects whose outer is already listed. With C in B in A pending
		// in the order C, B, A, the three passes add A, then B, then C.
		while (!Pending.IsEmpty())
		{
			bool bProgress = false;
			for (int32 Index = 0; Index < Pending.Num();)
			{
				UObject* Outer = Pending[Index]->GetOuter();
				if (Outer == Package || OutExports.Contains(Outer))
				{
					OutExports.Add(Pending[Index]);
					Pending.RemoveAt(Index);
					bProgress = true;
				}
				else if (!Pending.Contains(Outer))
				{
					// Inside a transient object: not saved.
					Pending.RemoveAt(Index);
				}
				else
				{
					++Index;
				}
			}
			// If a pass adds nothing, no remaining object reaches the package through listed
			// outers, so the rest is not saved.
			if (!bProgress)
			{
				break;
			}
		}
	}
}

bool UPackage::SavePackage(UPackage* InOuter, UObject* InAsset, const TCHAR* Filename, const FSavePackageArgs& SaveArgs)
{
	if (!InOuter || !Filename || !*Filename)
	{
		UE_LOG(LogPackage, Error, TEXT("SavePackage: no package or file name"));
		return false;
	}
	if (InOuter->HasAnyFlags(RF_Transient))
	{
		UE_LOG(LogPackage, Error, TEXT("SavePackage: %s is transient"), *InOuter->GetName());
		return false;
	}
	FPackageFileSummary Summary;
	Summary.PackageName = InOuter->GetName();
	TArray<UObject*> Exports;
	CollectExports(InOuter, Exports);
	TArray<uint8> ExportData;
	for (UObject* Object : Exports)
	{
		FPackageExportEntry Entry;
		Entry.ClassPath = Object->GetClass()->GetPathName();
		// The outer's index is always lower than the entry's own, and ReadPackageFile rejects a
		// table where it is not. A directly in the package gets INDEX_NONE, and B inside A gets
		// A's index.
		Entry.OuterIndex = Object->GetOuter() == InOuter ? INDEX_NONE : Exports.Find(Object->GetOuter());
		Entry.ObjectName = Object->GetName();
		// Only these flags are stored; the loader adds RF_WasLoaded and RF_NeedPostLoad to new
		// objects itself.
		Entry.ObjectFlags = uint32(Object->GetFlags() & (RF_Public | RF_Standalone | RF_Transactional | RF_DefaultSubObject));
		Entry.bIsAsset = Object == InAsset || (Object->GetOuter() == InOuter && Object->HasAnyFlags(SaveArgs.TopLevelFlags));
		if (Entry.bIsAsset)
		{
			TArray<FAssetRegistryTag> Tags;
			Object->GetAssetRegistryTags(Tags);
			for (const FAssetRegistryTag& Tag : Tags)
			{
				Entry.Tags.Add(TPair<FString, FString>(Tag.Name.ToString(), Tag.Value));
			}
		}
		TArray<uint8> Data;
		FMemoryWriter Writer(Data, true);
		Writer.SetIsPersistent(true);
		// Wrapping the writer makes raw object references go out as path text rather than
		// pointers.
		FPackageReferenceArchive Archive(Writer);
		Object->Serialize(Archive);
		if (Writer.IsError())
		{
			UE_LOG(LogPackage, Error, TEXT("SavePackage: cannot serialize %s"), *Object->GetPathName());
			return false;
		}
		// Taken before the append and counted from the start of the export data, not of the file:
		// exports of 10 and 6 bytes get offsets 0 and 10. The loader adds where the data starts.
		Entry.DataOffset = ExportData.Num();
		Entry.DataSize = Data.Num();
		ExportData.Append(Data);
		Summary.Exports.Add(MoveTemp(Entry));
	}
	TArray<uint8> Bytes;
	if (!WritePackageFile(Summary, ExportData, Bytes))
	{
		UE_LOG(LogPackage, Error, TEXT("SavePackage: cannot write %s"), *InOuter->GetName());
		return false;
	}
	// The file helper writes beside the target and renames over it, so a failed save leaves the
	// old file whole.
	const FString Target(Filename);
	if (!FFileHelper::SaveArrayToFile(Bytes, *Target))
	{
		UE_LOG(LogPackage, Error, TEXT("SavePackage: cannot write file %s"), Filename);
		return false;
	}
	// Reached only once the file is written, so a failed save leaves the package's dirty flag as
	// it was.
	InOuter->SetDirtyFlag(false);
	InOuter->SetLoadedPath(Target);
	return true;
}

UPackage* LoadPackage(UPackage* InOuter, const TCHAR* InLongPackageName, uint32 LoadFlags)
{
	if (!InLongPackageName || !*InLongPackageName)
	{
		return nullptr;
	}
	const FString PackageName(InLongPackageName);
	FString Filename;
	// On success this also fills Filename with the file that holds the package.
	if (!FPackageName::DoesPackageExist(PackageName, &Filename))
	{
		// A file name may be given directly.
		if (IFileManager::Get().FileExists(InLongPackageName))
		{
			Filename = PackageName;
		}
		else
		{
			// These flags silence only the warning; the result is null either way.
			if (!(LoadFlags & (LOAD_NoWarn | LOAD_Quiet)))
			{
				UE_LOG(LogPackage, Warning, TEXT("LoadPackage: %s does not exist"), InLongPackageName);
			}
			return nullptr;
		}
	}
	return LoadPackageFromFile(InOuter, Filename, LoadFlags);
}

UPackage* LoadPackageFromBytes(TConstArrayView<uint8> Bytes, UPackage* InOuter, uint32 LoadFlags)
{
	// No file name goes along, so the package name inside the bytes is not compared with a place
	// on disk.
	return LoadPackageBytes(InOuter, Bytes, LoadFlags);
}
