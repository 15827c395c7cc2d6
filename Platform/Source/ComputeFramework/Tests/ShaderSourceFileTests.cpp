/*
 * Tests for loading shader sources by virtual path, hashing them per platform and filling in text
 * templates. The fixture builds a small directory tree on disk and maps virtual directories onto
 * it, so the load and hash tests read real files through the mappings. The template test needs no
 * files and walks a table of inputs and expected outputs.
 */
#include "ShaderCore.h"
#include "ShaderSourceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace
{
	// Two mapped directories, one inside the other's virtual path, and a file outside both.
	class FShaderSourceFileTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// The process id keeps test processes running at the same time out of each other's
			// files.
			Root = std::filesystem::temp_directory_path() / ("ShaderSourceFileTest." + std::to_string(::getpid()));
			std::filesystem::create_directories(Root / "Shaders" / "Sub");
			std::filesystem::create_directories(Root / "Other");
			Write(Root / "Shaders" / "A.ush", "float A;");
			Write(Root / "Shaders" / "Sub" / "B.ush", "float B;");
			Write(Root / "Other" / "B.ush", "float OtherB;");
			Write(Root / "Secret.txt", "secret");
			ResetAllShaderSourceDirectoryMappings();
			AddShaderSourceDirectoryMapping(TEXT("/Test/CF"), FString(UTF8_TO_TCHAR((Root / "Shaders").string().c_str())));
			// B.ush exists under both mappings with different text, so the loaded text shows which
			// mapping was used.
			AddShaderSourceDirectoryMapping(TEXT("/Test/CF/Sub"), FString(UTF8_TO_TCHAR((Root / "Other").string().c_str())));
		}
		// Runs even when an ASSERT ends the test body early, so neither mappings nor files are
		// left behind.
		void TearDown() override
		{
			ResetAllShaderSourceDirectoryMappings();
			std::filesystem::remove_all(Root);
		}
		static void Write(const std::filesystem::path& Path, const char* Text)
		{
			// The temporary stream closes at the end of the statement, so the text is on disk
			// before the next load; an existing file is replaced.
			std::ofstream(Path) << Text;
		}

		std::filesystem::path Root;
	};
}

TEST_F(FShaderSourceFileTest, LoadsThroughTheLongestMappingAndRefusesEscapes)
{
	FString Text;
	ASSERT_TRUE(LoadShaderSourceFile(TEXT("/Test/CF/A.ush"), SP_PCD3D_SM5, &Text));
	EXPECT_EQ(Text, TEXT("float A;"));
	ASSERT_TRUE(LoadShaderSourceFile(TEXT("/Test/CF/Sub/B.ush"), SP_PCD3D_SM5, &Text));
	EXPECT_EQ(Text, TEXT("float OtherB;")) << "the longer mapping wins";

	// Several of these would reach a real file if merely joined to the directory:
	// /Test/CF/../Secret.txt becomes Shaders/../Secret.txt, which exists. /Test/CFX shares only
	// leading characters with a mapping, not a whole path component.
	for (const TCHAR* Refused : {TEXT("/Test/CF/../Secret.txt"), TEXT("/Test/CF/Sub/../../Secret.txt"), TEXT("/Test/CF/./A.ush"), TEXT("/Test/CF//A.ush"),
			 TEXT("/Test/CF/Sub\\..\\A.ush"), TEXT("/Test/CFX/A.ush"), TEXT("Test/CF/A.ush"), TEXT("/Test/CF"), TEXT("/Test/CF/"), TEXT("/Test/CF/Missing.ush"),
			 TEXT("/Unmapped/A.ush"), TEXT("")})
	{
		// Filled beforehand so that the check below proves a failed load empties the output.
		Text = TEXT("stale");
		EXPECT_FALSE(LoadShaderSourceFile(Refused, SP_PCD3D_SM5, &Text)) << TCHAR_TO_UTF8(Refused);
		EXPECT_TRUE(Text.IsEmpty()) << TCHAR_TO_UTF8(Refused);
	}
	EXPECT_FALSE(LoadShaderSourceFile(nullptr, SP_PCD3D_SM5, &Text));
}

TEST_F(FShaderSourceFileTest, TheHashFollowsTheTextAndThePlatform)
{
	const FSHAHash A = GetShaderFileHash(TEXT("/Test/CF/A.ush"), SP_PCD3D_SM5);
	EXPECT_NE(A, FSHAHash());
	EXPECT_EQ(A, GetShaderFileHash(TEXT("/Test/CF/A.ush"), SP_PCD3D_SM5));
	EXPECT_NE(A, GetShaderFileHash(TEXT("/Test/CF/A.ush"), SP_VULKAN_SM5));
	EXPECT_NE(A, GetShaderFileHash(TEXT("/Test/CF/Sub/B.ush"), SP_PCD3D_SM5));
	// Same path, new contents: a hash remembered from the first call would fail here.
	Write(Root / "Shaders" / "A.ush", "float A2;");
	EXPECT_NE(A, GetShaderFileHash(TEXT("/Test/CF/A.ush"), SP_PCD3D_SM5));
	EXPECT_EQ(GetShaderFileHash(TEXT("/Test/CF/Missing.ush"), SP_PCD3D_SM5), FSHAHash());
}

TEST(FormatShaderTemplate, ReplacesOnlyTheNamedArguments)
{
	const TMap<FString, FString> Arguments = {{TEXT("Name"), TEXT("DI0")}, {TEXT("Empty"), TEXT("")}};
	struct FCase
	{
		const TCHAR* Template;
		const TCHAR* Expected;
	};
	// Unknown names, names differing in case and unpaired braces stay as written. In {{Name}} only
	// the inner pair is replaced, giving {DI0}.
	const FCase Cases[] = {
		{TEXT(""), TEXT("")},
		{TEXT("{Name}"), TEXT("DI0")},
		{TEXT("uint {Name}_Count; uint Read_{Name}() { return {Name}_Count; }"), TEXT("uint DI0_Count; uint Read_DI0() { return DI0_Count; }")},
		{TEXT("{Other} {name}"), TEXT("{Other} {name}")},
		{TEXT("{{Name}}"), TEXT("{DI0}")},
		{TEXT("a{Empty}b"), TEXT("ab")},
		{TEXT("open { and {Name"), TEXT("open { and {Name")},
		{TEXT("}{Name}{"), TEXT("}DI0{")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FormatShaderTemplate(Case.Template, Arguments), Case.Expected) << TCHAR_TO_UTF8(Case.Template);
	}
}
