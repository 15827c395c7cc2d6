#include "UObject/SoftObjectPath.h"

#include <gtest/gtest.h>

namespace
{
	struct FPathCase
	{
		const TCHAR* Text;
		const TCHAR* Package;
		const TCHAR* Asset;
		const TCHAR* SubPath;
	};

	// What each text reads as; a null package is a text read as no path.
	const FPathCase PathCases[] = {
		{TEXT("/Game/Folder/Asset.Asset"), TEXT("/Game/Folder/Asset"), TEXT("Asset"), TEXT("")},
		{TEXT("/Game/Map.Map:PersistentLevel.Actor"), TEXT("/Game/Map"), TEXT("Map"), TEXT("PersistentLevel.Actor")},
		{TEXT("/Game/Map.Map.Sub"), TEXT("/Game/Map"), TEXT("Map"), TEXT("Sub")},
		{TEXT("/Game/Map.Map:"), TEXT("/Game/Map"), TEXT("Map"), TEXT("")},
		{TEXT("  /Game/Package  "), TEXT("/Game/Package"), nullptr, TEXT("")},
		{TEXT("Texture2D'/Game/T.T'"), TEXT("/Game/T"), TEXT("T"), TEXT("")},
		{TEXT("\"/Game/T.T\""), TEXT("/Game/T"), TEXT("T"), TEXT("")},
		{TEXT("/Game/P.A: leading blank"), TEXT("/Game/P"), TEXT("A"), TEXT(" leading blank")},
		{TEXT("None"), nullptr, nullptr, TEXT("")},
		{TEXT("relative.Asset"), nullptr, nullptr, TEXT("")},
		// Each would print as text that reads as another path: "/s/Level.a.b" is asset a with
		// sub-path b, and the blanks closing "/s/Pkg  " are trimmed on the next read.
		{TEXT("/s/Level.a.b:"), nullptr, nullptr, TEXT("")},
		{TEXT("/s/Level.a.b:c"), TEXT("/s/Level"), TEXT("a.b"), TEXT("c")},
		{TEXT("/s/Pkg  ."), nullptr, nullptr, TEXT("")},
		{TEXT("/s/Pkg  .:x"), nullptr, nullptr, TEXT("")},
		{TEXT("x'/P.A:'q''"), nullptr, nullptr, TEXT("")},
	};
}

// Soft paths are saved as their text: what a text reads as must print as text that reads back
// as the same path, or the path changes on every save and load.
TEST(SoftObjectPath, TextReadsAsAPathThatReadsBackAsItself)
{
	for (const FPathCase& Case : PathCases)
	{
		const FSoftObjectPath Path(Case.Text);
		const FString Label = FString(TEXT("\"")) + Case.Text + TEXT("\"");
		EXPECT_EQ(Path.GetLongPackageFName(), Case.Package ? FName(Case.Package) : FName()) << TCHAR_TO_UTF8(*Label);
		EXPECT_EQ(Path.GetAssetFName(), Case.Asset ? FName(Case.Asset) : FName()) << TCHAR_TO_UTF8(*Label);
		EXPECT_EQ(Path.GetSubPathString(), FString(Case.SubPath)) << TCHAR_TO_UTF8(*Label);

		const FSoftObjectPath Reread(Path.ToString());
		EXPECT_EQ(Reread, Path) << TCHAR_TO_UTF8(*Label);
		EXPECT_EQ(Reread.ToString(), Path.ToString()) << TCHAR_TO_UTF8(*Label);
	}
}

TEST(SoftObjectPath, TopLevelPathRefusesTextThatReadsBackAsAnotherPath)
{
	FTopLevelAssetPath Path;
	EXPECT_TRUE(Path.TrySetPath(TEXT("/Game/Folder/Asset.Asset")));
	EXPECT_EQ(Path.ToString(), FString(TEXT("/Game/Folder/Asset.Asset")));
	for (const TCHAR* Text : {TEXT("/s/Pkg  ."), TEXT("/s/Pkg:x"), TEXT("Pkg.Asset")})
	{
		EXPECT_FALSE(Path.TrySetPath(Text)) << TCHAR_TO_UTF8(Text);
		EXPECT_TRUE(Path.IsNull()) << TCHAR_TO_UTF8(Text);
	}
}
