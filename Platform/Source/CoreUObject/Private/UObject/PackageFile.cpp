#include "PackageFile.h"

#include "Misc/Crc.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "UObject/Class.h"
#include "UObject/CoreRedirects.h"
#include "UObject/Package.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogPackageFile, Log, All);

namespace UE::CoreUObject::Private
{
	namespace
	{
		constexpr uint32 PackageMagic = 0x474B504Bu; // "KPKG"
		constexpr int32 PackageVersion = 1;

		void SerializeSummary(FArchive& Ar, FPackageFileSummary& Summary)
		{
			Ar << Summary.PackageName;
			int32 NumExports = Summary.Exports.Num();
			Ar << NumExports;
			if (Ar.IsLoading())
			{
				if (Ar.IsError() || NumExports < 0 || NumExports > Ar.TotalSize())
				{
					Ar.SetError();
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
					if (Ar.IsError() || NumTags < 0 || NumTags > Ar.TotalSize())
					{
						Ar.SetError();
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

	bool ReadPackageFile(const TArray<uint8>& Bytes, FPackageFileSummary& OutSummary, int64& OutDataStart, FString& OutError)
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
		FMemoryReader Reader(Bytes, true);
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
		for (int32 Index = 0; Index < OutSummary.Exports.Num(); ++Index)
		{
			const FPackageExportEntry& Entry = OutSummary.Exports[Index];
			if (Entry.DataOffset < 0 || Entry.DataSize < 0 || Entry.DataOffset > DataSize || Entry.DataSize > DataSize - Entry.DataOffset || Entry.OuterIndex < INDEX_NONE || Entry.OuterIndex >= Index || Entry.ObjectName.IsEmpty())
			{
				OutError = FString::Printf(TEXT("corrupt export table (entry %d)"), Index);
				return false;
			}
		}
		return true;
	}

	namespace
	{
		// Takes the objects of a failed load out of the way: renamed into the transient package
		// and marked as garbage.
		void DiscardLoadedObjects(const TArray<UObject*>& Objects)
		{
			for (int32 Index = Objects.Num() - 1; Index >= 0; --Index)
			{
				if (UObject* Object = Objects[Index])
				{
					Object->Rename(nullptr, GetTransientPackage());
					Object->MarkAsGarbage();
				}
			}
		}

		UPackage* LoadPackageFileContents(UPackage* InOuter, const FString& Filename, uint32 LoadFlags)
		{
			TArray<uint8> Bytes;
			if (!FFileHelper::LoadFileToArray(Bytes, *Filename))
			{
				UE_LOG(LogPackageFile, Error, TEXT("cannot read package file %s"), *Filename);
				return nullptr;
			}
			FPackageFileSummary Summary;
			int64 DataStart = 0;
			FString Error;
			if (!ReadPackageFile(Bytes, Summary, DataStart, Error))
			{
				UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: %s"), *Filename, *Error);
				return nullptr;
			}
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
					UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: unknown or abstract class %s of %s"), *Filename, *Entry.ClassPath, *Entry.ObjectName);
					return nullptr;
				}
				Classes.Add(Class);
			}
			// The name inside the file must agree with where the file lies: a damaged or misplaced
			// file must not fill another package (the transient one, or a script package).
			FString ExpectedName;
			if (!InOuter && FPackageName::TryConvertFilenameToLongPackageName(Filename, ExpectedName) && ExpectedName != Summary.PackageName)
			{
				UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: it holds package %s, not %s"), *Filename, *Summary.PackageName, *ExpectedName);
				return nullptr;
			}
			if (!InOuter && (!FPackageName::IsValidLongPackageName(Summary.PackageName) || FPackageName::IsScriptPackage(Summary.PackageName)
				|| Summary.PackageName == GetTransientPackage()->GetName()))
			{
				UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: invalid package name %s"), *Filename, *Summary.PackageName);
				return nullptr;
			}
			UPackage* Package = InOuter ? InOuter : CreatePackage(*Summary.PackageName);
			TArray<UObject*> Created;
			TArray<UObject*> Objects;
			for (int32 Index = 0; Index < Summary.Exports.Num(); ++Index)
			{
				const FPackageExportEntry& Entry = Summary.Exports[Index];
				UObject* Outer = Entry.OuterIndex == INDEX_NONE ? Package : Objects[Entry.OuterIndex];
				UObject* Object = StaticFindObjectFast(nullptr, Outer, FName(*Entry.ObjectName));
				if (Object && Object->GetClass() != Classes[Index])
				{
					UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: %s exists with another class"), *Filename, *Object->GetPathName());
					DiscardLoadedObjects(Created);
					return nullptr;
				}
				if (!Object)
				{
					Object = NewObject<UObject>(Outer, Classes[Index], FName(*Entry.ObjectName), EObjectFlags(Entry.ObjectFlags | RF_WasLoaded | RF_NeedPostLoad));
					if (!Object)
					{
						DiscardLoadedObjects(Created);
						return nullptr;
					}
					Created.Add(Object);
				}
				else
				{
					Object->SetFlags(EObjectFlags(RF_WasLoaded | RF_NeedPostLoad));
				}
				Objects.Add(Object);
			}
			for (int32 Index = 0; Index < Summary.Exports.Num(); ++Index)
			{
				const FPackageExportEntry& Entry = Summary.Exports[Index];
				TArray<uint8> Data;
				Data.Append(Bytes.GetData() + DataStart + Entry.DataOffset, int32(Entry.DataSize));
				FMemoryReader Reader(Data, true);
				Reader.SetIsPersistent(true);
				Objects[Index]->Serialize(Reader);
				if (Reader.IsError())
				{
					UE_LOG(LogPackageFile, Error, TEXT("cannot load %s: corrupt data of %s"), *Filename, *Entry.ObjectName);
					DiscardLoadedObjects(Created);
					return nullptr;
				}
			}
			for (UObject* Object : Objects)
			{
				Object->ConditionalPostLoad();
				Object->SetFlags(RF_LoadCompleted);
			}
			Package->SetLoadedPath(Filename);
			Package->SetDirtyFlag(false);
			return Package;
		}
	}

	UPackage* LoadPackageFromFile(UPackage* InOuter, const FString& Filename, uint32 LoadFlags)
	{
		// A reference into a package that is still loading (its target missing, or the data
		// corrupt) would load that package again, and again: it resolves to null instead.
		static TArray<FString> LoadingFiles;
		if (LoadingFiles.Contains(Filename))
		{
			UE_LOG(LogPackageFile, Warning, TEXT("%s is already being loaded; a reference into it that is not there yet stays null"), *Filename);
			return nullptr;
		}
		LoadingFiles.Add(Filename);
		UPackage* Package = LoadPackageFileContents(InOuter, Filename, LoadFlags);
		LoadingFiles.RemoveSingle(Filename);
		return Package;
	}
}
