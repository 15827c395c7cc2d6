#include "Containers/StringConv.h"
#include "Misc/CommandLine.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(Paths, FileNameParts)
{
	struct FCase
	{
		const TCHAR* Path;
		const TCHAR* Clean;
		const TCHAR* Base;
		const TCHAR* Extension;
		const TCHAR* Directory;
	};
	const FCase Cases[] = {
		{TEXT("a/b/c.txt"), TEXT("c.txt"), TEXT("c"), TEXT("txt"), TEXT("a/b")},
		{TEXT("a/b.d/c"), TEXT("c"), TEXT("c"), TEXT(""), TEXT("a/b.d")},
		{TEXT("c.tar.gz"), TEXT("c.tar.gz"), TEXT("c.tar"), TEXT("gz"), TEXT("")},
		{TEXT("a\\b\\c.ini"), TEXT("c.ini"), TEXT("c"), TEXT("ini"), TEXT("a\\b")},
		{TEXT("/dir/"), TEXT(""), TEXT(""), TEXT(""), TEXT("/dir")},
	};
	for (const FCase& Case : Cases)
	{
		const FString Path = Case.Path;
		EXPECT_EQ(FPaths::GetCleanFilename(Path), FString(Case.Clean)) << Path.Len();
		EXPECT_EQ(FPaths::GetBaseFilename(Path), FString(Case.Base)) << Path.Len();
		EXPECT_EQ(FPaths::GetExtension(Path), FString(Case.Extension)) << Path.Len();
		EXPECT_EQ(FPaths::GetPath(Path), FString(Case.Directory)) << Path.Len();
	}
	EXPECT_EQ(FPaths::GetExtension(TEXT("a/c.txt"), true), FString(TEXT(".txt")));
	EXPECT_EQ(FPaths::GetBaseFilename(TEXT("a/c.txt"), false), FString(TEXT("a/c")));
	EXPECT_EQ(FPaths::SetExtension(TEXT("a/c.txt"), TEXT("ini")), FString(TEXT("a/c.ini")));
	EXPECT_EQ(FPaths::SetExtension(TEXT("a/c"), TEXT(".ini")), FString(TEXT("a/c.ini")));
	EXPECT_EQ(FPaths::ChangeExtension(TEXT("a/c"), TEXT("ini")), FString(TEXT("a/c")));
	EXPECT_EQ(FPaths::ChangeExtension(TEXT("a/c.txt"), TEXT("ini")), FString(TEXT("a/c.ini")));
}

TEST(Paths, CombineNormalizeAndCollapse)
{
	EXPECT_EQ(FPaths::Combine(TEXT("a"), TEXT("b"), FString(TEXT("c.txt"))), FString(TEXT("a/b/c.txt")));
	EXPECT_EQ(FPaths::Combine(TEXT("a/"), TEXT("/b"), TEXT(""), TEXT("c")), FString(TEXT("a/b/c")));
	EXPECT_EQ(FString(TEXT("a")) / TEXT("b"), FString(TEXT("a/b")));

	FString Windows = TEXT("a\\b\\c");
	FPaths::NormalizeFilename(Windows);
	EXPECT_EQ(Windows, FString(TEXT("a/b/c")));
	FString Directory = TEXT("a/b//");
	FPaths::NormalizeDirectoryName(Directory);
	EXPECT_EQ(Directory, FString(TEXT("a/b")));

	struct FCase
	{
		const TCHAR* Path;
		bool bCollapses;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {
		{TEXT("a/b/../c"), true, TEXT("a/c")},
		{TEXT("/a/./b/../../c/"), true, TEXT("/c/")},
		{TEXT("a/.."), true, TEXT("")},
		{TEXT("../a"), false, TEXT("../a")},
		{TEXT("/a/../../b"), false, TEXT("/a/../../b")},
	};
	for (const FCase& Case : Cases)
	{
		FString Path = Case.Path;
		EXPECT_EQ(FPaths::CollapseRelativeDirectories(Path), Case.bCollapses) << Path.Len();
		EXPECT_EQ(Path, FString(Case.Expected)) << Path.Len();
	}

	EXPECT_TRUE(FPaths::IsRelative(TEXT("a/b")));
	EXPECT_FALSE(FPaths::IsRelative(TEXT("/a/b")));
	EXPECT_EQ(FPaths::ConvertRelativePathToFull(TEXT("/base"), TEXT("x/../y")), FString(TEXT("/base/y")));
	EXPECT_EQ(FPaths::ConvertRelativePathToFull(TEXT("/base"), TEXT("/abs//z")), FString(TEXT("/abs/z")));

	FString Standard = TEXT("sub/../file.txt");
	FPaths::MakeStandardFilename(Standard);
	EXPECT_FALSE(FPaths::IsRelative(Standard));
	EXPECT_TRUE(Standard.EndsWith(TEXT("/file.txt")));
	EXPECT_FALSE(Standard.Contains(TEXT("..")));
}

TEST(Paths, ProjectDirectoriesFollowTheCommandLine)
{
	const FString Saved = FCommandLine::Get();
	const FString Current = FString(UTF8_TO_TCHAR(std::filesystem::current_path().generic_string().c_str())) + TEXT("/");

	FCommandLine::Set(TEXT("-frames=1"));
	EXPECT_EQ(FPaths::ProjectDir(), Current);
	EXPECT_EQ(FPaths::ProjectConfigDir(), Current + TEXT("Config/"));
	EXPECT_EQ(FPaths::ProjectSavedDir(), Current + TEXT("Saved/"));
	EXPECT_EQ(FPaths::ProjectContentDir(), Current + TEXT("Content/"));
	EXPECT_EQ(FPaths::EngineDir(), Current + TEXT("Platform/"));

	FCommandLine::Set(TEXT("-ProjectDir=/opt/game/../kavri -frames=1"));
	EXPECT_EQ(FPaths::ProjectDir(), FString(TEXT("/opt/kavri/")));
	FCommandLine::Set(TEXT("-ProjectDir=\"rel dir\""));
	EXPECT_EQ(FPaths::ProjectDir(), Current + TEXT("rel dir/"));

	FCommandLine::Set(*Saved);
	EXPECT_TRUE(FPaths::DirectoryExists(FPaths::ProjectDir()));
	EXPECT_FALSE(FPaths::FileExists(FPaths::ProjectDir()));
}
