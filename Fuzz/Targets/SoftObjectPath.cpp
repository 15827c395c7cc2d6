// Object paths and package names as files and ini hold them (UTF-8): soft object paths
// ("/Game/Package.Asset:Sub", quoted, "Class'...'"), top-level asset paths and long package
// names. A soft path is saved as its text, so the text it prints must read back as the same
// path; a package name that is valid must map to a file name that maps back to it.

#include "KavriFuzz.h"

#include "Misc/PackageName.h"
#include "Misc/OutputDevice.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "UObject/ObjectMacros.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	void CheckSoftPath(const FString& Text)
	{
		const FSoftObjectPath Path(Text);
		const FString Printed = Path.ToString();
		const FSoftObjectPath Again(Printed);
		Kavri::Fuzz::Require(Again == Path, "a soft path's text reads back as the same path");
		Kavri::Fuzz::Require(Again.ToString().Equals(Printed, ESearchCase::CaseSensitive), "a soft path's text reads back to the same text");

		// As a save writes it and as text in a record.
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		FSoftObjectPath Saved = Path;
		Saved.Serialize(Writer);
		FMemoryReader Reader(Bytes);
		FSoftObjectPath Loaded;
		Loaded.Serialize(Reader);
		Kavri::Fuzz::Require(Loaded == Path, "a saved soft path loads as the same path");

		FString Exported;
		Path.ExportTextItem(Exported, FSoftObjectPath(), nullptr, PPF_Delimited, nullptr);
		FSoftObjectPath Imported;
		const TCHAR* Buffer = *Exported;
		FOutputDeviceNull Errors;
		Kavri::Fuzz::Require(Imported.ImportTextItem(Buffer, PPF_Delimited, nullptr, &Errors) && Imported == Path, "a soft path's quoted text imports as the same path");

		// The text as a record's member holds it, bare or quoted.
		FSoftObjectPath Member;
		const TCHAR* Raw = *Text;
		Member.ImportTextItem(Raw, PPF_None, nullptr, &Errors);
	}

	void CheckTopLevelPath(const FString& Text)
	{
		FTopLevelAssetPath Path;
		if (!Path.TrySetPath(Text))
		{
			Kavri::Fuzz::Require(Path.IsNull(), "a refused top-level path is left null");
			return;
		}
		FTopLevelAssetPath Again;
		Kavri::Fuzz::Require(Again.TrySetPath(Path.ToString()) && Again == Path, "a top-level path's text reads back as the same path");
	}

	void CheckPackageName(const FString& Text)
	{
		FPackageName::ObjectPathToPackageName(Text);
		FPackageName::ObjectPathToObjectName(Text);
		FPackageName::GetShortName(Text);
		FPackageName::GetLongPackagePath(Text);
		if (!FPackageName::IsValidLongPackageName(Text))
		{
			return;
		}
		FString Filename;
		if (FPackageName::TryConvertLongPackageNameToFilename(Text, Filename, FPackageName::GetAssetPackageExtension()))
		{
			FString Back;
			Kavri::Fuzz::Require(FPackageName::TryConvertFilenameToLongPackageName(Filename, Back) && Back.Equals(Text, ESearchCase::IgnoreCase),
				"a valid package name's file maps back to the package");
		}
	}
}

KAVRI_FUZZ_INIT()
{
	ProcessNewlyLoadedUObjects();
	FPackageName::RegisterMountPoint(TEXT("/Game/"), TEXT("/tmp/kavri-fuzz/Content/"));
	FPackageName::RegisterMountPoint(TEXT("/Dized/"), TEXT("/tmp/kavri-fuzz/Plugins/Dized/Content/"));
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	const FString Text = Kavri::Fuzz::BytesToText(Data, Size);
	CheckSoftPath(Text);
	CheckTopLevelPath(Text);
	CheckPackageName(Text);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What paths print and packages are named.
	const FSoftObjectPath Paths[] = {
		FSoftObjectPath(TEXT("/Game/Folder/Asset.Asset")),
		FSoftObjectPath(FTopLevelAssetPath(FName(TEXT("/Game/Maps/Level")), FName(TEXT("Level"))), TEXT("PersistentLevel.Actor_2")),
		FSoftObjectPath(TEXT("/Dized/Default/Material")),
		FSoftObjectPath(),
	};
	for (const FSoftObjectPath& Path : Paths)
	{
		Seeds.Add(Kavri::Fuzz::TextToBytes(Path.ToString()));
		FString Exported;
		Path.ExportTextItem(Exported, FSoftObjectPath(), nullptr, PPF_Delimited, nullptr);
		Seeds.Add(Kavri::Fuzz::TextToBytes(Exported));
	}
	for (const TCHAR* Text : {TEXT("/Script/CoreUObject.Object"), TEXT("Texture2D'/Game/T.T'"), TEXT("/s/Level.a.b:"), TEXT("/s/Pkg  .:x"), TEXT("None")})
	{
		Seeds.Add(Kavri::Fuzz::TextToBytes(Text));
	}

	// A megabyte and more: a path deep in sub-objects, printed and exported.
	FString SubPath = TEXT("PersistentLevel");
	while (SubPath.Len() < 1000000)
	{
		SubPath += TEXT(".Actor_2");
	}
	const FSoftObjectPath Deep(FTopLevelAssetPath(FName(TEXT("/Game/Maps/Level")), FName(TEXT("Level"))), SubPath);
	Seeds.Add(Kavri::Fuzz::TextToBytes(Deep.ToString()));
	FString DeepExported;
	Deep.ExportTextItem(DeepExported, FSoftObjectPath(), nullptr, PPF_Delimited, nullptr);
	Seeds.Add(Kavri::Fuzz::TextToBytes(DeepExported));
}
