#include "PackageFile.h"

#include "Misc/Crc.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "ObjectRegistry.h"
#include "UObject/UObjectHash.h"
#include "UObject/UObjectIterator.h"
#include "UObject/Class.h"
#include "UObject/CoreRedirects.h"
#include "UObject/Package.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>

DEFINE_LOG_CATEGORY_STATIC(LogPackageFile, Log, All);

namespace UE::CoreUObject::Private
{
	FArchive& FPackageReferenceArchive::operator<<(UObject*& Value)
	{
		const bool bTransientTarget = Value && IsSaving()
			&& (Value->HasAnyFlags(RF_Transient) || Value->GetOutermost()->HasAnyFlags(RF_Transient));
		FString Path = Value && !bTransientTarget ? Value->GetPathName() : FString(TEXT("None"));
		InnerArchive << Path;
		if (IsLoading())
		{
			Value = nullptr;
			if (!IsError() && !Path.IsEmpty() && Path != TEXT("None"))
			{
				Value = StaticFindObject(nullptr, nullptr, *Path);
				if (!Value && !Path.StartsWith(TEXT("/Script/")))
				{
					Value = StaticLoadObject(UObject::StaticClass(), nullptr, *Path, nullptr, LOAD_Quiet | LOAD_NoWarn);
				}
			}
		}
		return *this;
	}

	namespace
	{
		constexpr uint32 PackageMagic = 0x474B504Bu; // "KPKG"
		constexpr int32 PackageVersion = 1;

		// The fewest bytes an export entry and a tag take in the file: an empty string is its
		// int32 length, a bool a uint32.
		constexpr int64 MinStoredTagSize = 2 * sizeof(int32);
		constexpr int64 MinStoredExportSize = 3 * sizeof(int32) + sizeof(uint32) + sizeof(uint32) + sizeof(int32) + 2 * sizeof(int64);

		void SerializeSummary(FArchive& Ar, FPackageFileSummary& Summary)
		{
			Ar << Summary.PackageName;
			int32 NumExports = Summary.Exports.Num();
			Ar << NumExports;
			if (Ar.IsLoading())
			{
				if (!UE::Serialization::Private::CheckLoadedCount(Ar, NumExports, MinStoredExportSize, int64(sizeof(FPackageExportEntry))))
				{
					return;
				}
				Summary.Exports.SetNum(NumExports);
			}
			for (FPackageExportEntry& Entry : Summary.Exports)
			{
				Ar << Entry.ClassPath << Entry.OuterIndex << Entry.ObjectName << Entry.ObjectFlags << Entry.bIsAsset;
				int32 NumTags = Entry.Tags.Num();
				Ar << NumTags;
				if (Ar.IsLoading())
				{
					if (!UE::Serialization::Private::CheckLoadedCount(Ar, NumTags, MinStoredTagSize, int64(sizeof(TPair<FString, FString>))))
					{
						return;
					}
					Entry.Tags.SetNum(NumTags);
				}
				for (TPair<FString, FString>& Tag : Entry.Tags)
				{
					Ar << Tag.Key << Tag.Value;
				}
				Ar << Entry.DataOffset << Entry.DataSize;
				if (Ar.IsError())
				{
					return;
				}
			}
		}
	}

	bool WritePackageFile(const FPackageFileSummary& InSummary, const TArray<uint8>& ExportData, TArray<uint8>& OutBytes)
	{
		FPackageFileSummary Summary = InSummary;
		FMemoryWriter Writer(OutBytes, true);
		uint32 Magic = PackageMagic;
		int32 Version = PackageVersion;
		Writer << Magic << Version;
		SerializeSummary(Writer, Summary);
		int64 DataSize = ExportData.Num();
		Writer << DataSize;
		Writer.Serialize(const_cast<uint8*>(ExportData.GetData()), ExportData.Num());
		uint32 Checksum = FCrc::MemCrc32(OutBytes.GetData(), OutBytes.Num());
		Writer << Checksum;
		return !Writer.IsError();
	}

	bool ReadPackageFile(TConstArrayView<uint8> Bytes, FPackageFileSummary& OutSummary, int64& OutDataStart, FString& OutError)
	{
		if (Bytes.Num() < int32(sizeof(uint32) * 2 + sizeof(uint32)))
		{
			OutError = TEXT("the file is too short to be a package");
			return false;
		}
		uint32 StoredChecksum = 0;
		std::memcpy(&StoredChecksum, Bytes.GetData() + Bytes.Num() - sizeof(uint32), sizeof(uint32));
		if (FCrc::MemCrc32(Bytes.GetData(), Bytes.Num() - int32(sizeof(uint32))) != StoredChecksum)
		{
			OutError = TEXT("the file is truncated or corrupt (checksum mismatch)");
			return false;
		}
		FMemoryReaderView Reader(Bytes, true);
		uint32 Magic = 0;
		int32 Version = 0;
		Reader << Magic << Version;
		if (Magic != PackageMagic)
		{
			OutError = TEXT("not a package file");
			return false;
		}
		if (Version != PackageVersion)
		{
			OutError = FString::Printf(TEXT("unsupported package version %d"), Version);
			return false;
		}
		SerializeSummary(Reader, OutSummary);
		int64 DataSize = 0;
		Reader << DataSize;
		OutDataStart = Reader.Tell();
		if (Reader.IsError() || DataSize < 0 || OutDataStart + DataSize + int64(sizeof(uint32)) != int64(Bytes.Num()))
		{
			OutError = TEXT("corrupt package header");
			return false;
		}
		// Two exports with one outer and one name would be one object written twice.
		std::set<std::pair<int32, std::u16string>> Names;
		for (int32 Index = 0; Index < OutSummary.Exports.Num(); ++Index)
		{
			const FPackageExportEntry& Entry = OutSummary.Exports[Index];
			if (Entry.DataOffset < 0 || Entry.DataSize < 0 || Entry.DataOffset > DataSize || Entry.DataSize > DataSize - Entry.DataOffset || Entry.OuterIndex < INDEX_NONE || Entry.OuterIndex >= Index || Entry.ObjectName.IsEmpty()
				|| !Names.insert({Entry.OuterIndex, std::u16string(*Entry.ObjectName.ToLower())}).second)
			{
				OutError = FString::Printf(TEXT("corrupt export table (entry %d)"), Index);
				return false;
			}
		}
		return true;
	}

	namespace
	{
		// Objects this load made (new exports, scratch copies, the package itself) go again at
		// once, so a failed load leaves exactly the objects there were before it.
		void DiscardCreatedObjects(const TArray<UObject*>& Created)
		{
			// One pass over all objects finds the made ones and everything inside them (default
			// subobjects their constructors made).
			const std::unordered_set<const UObject*> Made(Created.begin(), Created.end());
			TArray<UObject*> All;
			for (FObjectIterator It; It; ++It)
			{
				for (const UObject* Object = *It; Object; Object = Object->GetOuter())
				{
					if (Made.count(Object))
					{
						All.Add(*It);
						break;
					}
				}
			}
			DestroyObjectsNow(All);
		}

		// The object an export names, when it exists already; null when it would be new.
		UObject* FindExistingExport(UPackage* Package, const FPackageExportEntry& Entry, const TArray<UObject*>& Existing)
		{
			UObject* Outer = Entry.OuterIndex == INDEX_NONE ? Package : Existing[Entry.OuterIndex];
			return Outer ? StaticFindObjectFast(nullptr, Outer, FName(*Entry.ObjectName)) : nullptr;
		}

		bool SerializeExport(UObject* Object, TConstArrayView<uint8> Data)
		{
			FMemoryReaderView Reader(Data, true);
			Reader.SetIsPersistent(true);
			FPackageReferenceArchive Archive(Reader);
			Object->Serialize(Archive);
			return !Reader.IsError();
		}

		// Loads the package file in Bytes; Filename (empty for bytes from memory) names it in
		// messages and must agree with the name inside. Nothing in the object world changes
		// unless the whole file loads.
		UPackage* LoadPackageContents(UPackage* InOuter, TConstArrayView<uint8> Bytes, const FString& Filename, const FPackageFileSummary& Summary, int64 DataStart)
		{
			const FString What = Filename.IsEmpty() ? Summary.PackageName : Filename;
			// Every class must exist before anything is created.
			TArray<UClass*> Classes;
			for (const FPackageExportEntry& Entry : Summary.Exports)
			{
				UClass* Class = FindObject<UClass>(*Entry.ClassPath);
				if (!Class)
				{
					const FCoreRedirectObjectName Redirected = FCoreRedirects::GetRedirectedName(ECoreRedirectFlags::Type_Class, FCoreRedirectObjectName(Entry.ClassPath));
					Class = FindObject<UClass>(*Redirected.ToString());
				}
				if (!Class || Class->HasAnyClassFlags(CLASS_Abstract))
				{
					UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: unknown or abstract class %s of %s"), *What, *Entry.ClassPath, *Entry.ObjectName);
					return nullptr;
				}
				Classes.Add(Class);
			}
			// The name inside the file must agree with where the file lies: a damaged or misplaced
			// file must not fill another package (the transient one, or a script package).
			FString ExpectedName;
			if (!InOuter && !Filename.IsEmpty() && FPackageName::TryConvertFilenameToLongPackageName(Filename, ExpectedName) && ExpectedName != Summary.PackageName)
			{
				UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: it holds package %s, not %s"), *What, *Summary.PackageName, *ExpectedName);
				return nullptr;
			}
			if (!InOuter && (!FPackageName::IsValidLongPackageName(Summary.PackageName) || FPackageName::IsScriptPackage(Summary.PackageName)
				|| Summary.PackageName == GetTransientPackage()->GetName()))
			{
				UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: invalid package name %s"), *What, *Summary.PackageName);
				return nullptr;
			}

			// What exists already, checked before anything is made.
			UPackage* ExistingPackage = InOuter ? InOuter : FindObject<UPackage>(nullptr, *Summary.PackageName);
			if (!InOuter && !ExistingPackage && StaticFindObjectFast(nullptr, nullptr, FName(*Summary.PackageName)))
			{
				UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: %s exists and is not a package"), *What, *Summary.PackageName);
				return nullptr;
			}
			TArray<UObject*> Existing;
			for (int32 Index = 0; Index < Summary.Exports.Num(); ++Index)
			{
				UObject* Object = ExistingPackage ? FindExistingExport(ExistingPackage, Summary.Exports[Index], Existing) : nullptr;
				if (Object && Object->GetClass() != Classes[Index])
				{
					UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: %s exists with another class"), *What, *Object->GetPathName());
					return nullptr;
				}
				Existing.Add(Object);
			}

			// New objects are made and filled; existing ones are only read into a scratch copy,
			// so that a corrupt export further on cannot leave them half written.
			TArray<UObject*> Created;
			UPackage* Package = ExistingPackage;
			if (!Package)
			{
				Package = CreatePackage(*Summary.PackageName);
				Created.Add(Package);
			}
			TArray<UObject*> Objects;
			TArray<UObject*> Scratch;
			for (int32 Index = 0; Index < Summary.Exports.Num(); ++Index)
			{
				const FPackageExportEntry& Entry = Summary.Exports[Index];
				UObject* Object = Existing[Index];
				if (!Object)
				{
					UObject* Outer = Entry.OuterIndex == INDEX_NONE ? Package : Objects[Entry.OuterIndex];
					Object = NewObject<UObject>(Outer, Classes[Index], FName(*Entry.ObjectName), EObjectFlags(Entry.ObjectFlags | RF_WasLoaded | RF_NeedPostLoad));
					if (!Object)
					{
						DiscardCreatedObjects(Created);
						return nullptr;
					}
					Created.Add(Object);
				}
				Objects.Add(Object);
			}
			for (int32 Index = 0; Index < Summary.Exports.Num(); ++Index)
			{
				const FPackageExportEntry& Entry = Summary.Exports[Index];
				const TConstArrayView<uint8> Data(Bytes.GetData() + DataStart + Entry.DataOffset, int32(Entry.DataSize));
				UObject* Target = Objects[Index];
				if (Existing[Index])
				{
					Target = NewObject<UObject>(GetTransientPackage(), Classes[Index], NAME_None, RF_Transient);
					Created.Add(Target);
					Scratch.Add(Target);
				}
				if (!Target || !SerializeExport(Target, Data))
				{
					UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: corrupt data of %s"), *What, *Entry.ObjectName);
					DiscardCreatedObjects(Created);
					return nullptr;
				}
			}

			// The whole file has been read: now the existing objects take their data.
			for (int32 Index = 0; Index < Summary.Exports.Num(); ++Index)
			{
				if (Existing[Index])
				{
					const FPackageExportEntry& Entry = Summary.Exports[Index];
					const TConstArrayView<uint8> Data(Bytes.GetData() + DataStart + Entry.DataOffset, int32(Entry.DataSize));
					Existing[Index]->SetFlags(EObjectFlags(RF_WasLoaded | RF_NeedPostLoad));
					if (!SerializeExport(Existing[Index], Data))
					{
						UE_LOG(LogPackageFile, Error, TEXT("%s: %s read differently the second time"), *What, *Existing[Index]->GetPathName());
					}
				}
			}
			DiscardCreatedObjects(Scratch);
			for (UObject* Object : Objects)
			{
				Object->ConditionalPostLoad();
				Object->SetFlags(RF_LoadCompleted);
			}
			Package->SetLoadedPath(Filename);
			Package->SetDirtyFlag(false);
			return Package;
		}

		// Loads run one at a time: they fill the shared object world. A reference into a package
		// this thread is still loading (its target missing, or the data corrupt) would load that
		// package again, and again: it resolves to null instead. Another thread's load of the
		// same package waits for this one to finish, then runs.
		std::recursive_mutex& GetLoadMutex()
		{
			static std::recursive_mutex Mutex;
			return Mutex;
		}

		thread_local TArray<FString> GPackagesLoadingOnThisThread;

		UPackage* LoadPackageGuarded(UPackage* InOuter, TConstArrayView<uint8> Bytes, const FString& Filename, uint32 LoadFlags)
		{
			FPackageFileSummary Summary;
			int64 DataStart = 0;
			FString Error;
			if (!ReadPackageFile(Bytes, Summary, DataStart, Error))
			{
				UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: %s"), Filename.IsEmpty() ? TEXT("package from memory") : *Filename, *Error);
				return nullptr;
			}
			const FString Key = InOuter ? InOuter->GetPathName() : Summary.PackageName;
			if (GPackagesLoadingOnThisThread.ContainsByPredicate([&Key](const FString& Loading) { return Loading.Equals(Key, ESearchCase::IgnoreCase); }))
			{
				UE_LOG(LogPackageFile, Warning, TEXT("%s is already being loaded; a reference into it that is not there yet stays null"), *Key);
				return nullptr;
			}
			GPackagesLoadingOnThisThread.Add(Key);
			UPackage* Package = LoadPackageContents(InOuter, Bytes, Filename, Summary, DataStart);
			GPackagesLoadingOnThisThread.Pop();
			return Package;
		}
	}

	UPackage* LoadPackageFromFile(UPackage* InOuter, const FString& Filename, uint32 LoadFlags)
	{
		std::scoped_lock Lock(GetLoadMutex());
		TArray<uint8> Bytes;
		if (!FFileHelper::LoadFileToArray(Bytes, *Filename))
		{
			UE_LOG(LogPackageFile, Error, TEXT("cannot read package file %s"), *Filename);
			return nullptr;
		}
		return LoadPackageGuarded(InOuter, Bytes, Filename, LoadFlags);
	}

	UPackage* LoadPackageBytes(UPackage* InOuter, TConstArrayView<uint8> Bytes, uint32 LoadFlags)
	{
		std::scoped_lock Lock(GetLoadMutex());
		return LoadPackageGuarded(InOuter, Bytes, FString(), LoadFlags);
	}
}
