/*
 * Turns virtual shader paths into file text, hashes that text per platform and fills in named
 * placeholders. Loading picks the longest mapped directory, checks the rest of the path and only
 * then reads the disk. Hashing goes through the same loader, so it fails and logs in the same
 * cases.
 */
#include "ShaderSourceFile.h"

#include "Logging/LogMacros.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "ShaderCore.h"

DEFINE_LOG_CATEGORY_STATIC(LogShaderSourceFile, Log, All);

namespace
{
	// Only plain names below the mapped directory; anything else could reach files outside it.
	bool IsSafeRelativePath(const FString& Relative)
	{
		if (Relative.IsEmpty() || Relative.Contains(TEXT("\\")) || Relative.Contains(TEXT(":")))
		{
			return false;
		}
		TArray<FString> Segments;
		// Passing false keeps empty segments, so "a//b.ush" and a trailing slash are seen and
		// refused below.
		Relative.ParseIntoArray(Segments, TEXT("/"), false);
		for (const FString& Segment : Segments)
		{
			if (Segment.IsEmpty() || Segment == TEXT(".") || Segment == TEXT(".."))
			{
				return false;
			}
		}
		return true;
	}

	bool ResolveVirtualPath(const FString& VirtualPath, FString& OutRealPath)
	{
		const FString* BestReal = nullptr;
		int32 BestLength = 0;
		for (const TPair<FString, FString>& Mapping : AllShaderSourceDirectoryMappings())
		{
			const FString& Directory = Mapping.Key;
			// The character after the directory must be a slash, so a mapping of "/Plugin/My" does
			// not claim "/Plugin/MyOther/X.ush".
			if (Directory.Len() > BestLength && VirtualPath.Len() > Directory.Len() && VirtualPath.StartsWith(Directory, ESearchCase::CaseSensitive)
				&& VirtualPath[Directory.Len()] == TEXT('/'))
			{
				BestReal = &Mapping.Value;
				BestLength = Directory.Len();
			}
		}
		if (!BestReal)
		{
			return false;
		}
		// The extra 1 drops the separating slash, which would otherwise give an empty first
		// segment and fail the check.
		const FString Relative = VirtualPath.RightChop(BestLength + 1);
		if (!IsSafeRelativePath(Relative))
		{
			return false;
		}
		OutRealPath = FPaths::Combine(*BestReal, Relative);
		return true;
	}
}

bool LoadShaderSourceFile(const TCHAR* VirtualFilePath, const EShaderPlatform ShaderPlatform, FString* OutFileContents)
{
	if (OutFileContents)
	{
		// Cleared before anything can fail, so a failed load never leaves the caller's old text
		// behind.
		OutFileContents->Empty();
	}
	const FString VirtualPath(VirtualFilePath ? VirtualFilePath : TEXT(""));
	FString RealPath;
	if (!VirtualPath.StartsWith(TEXT("/")) || !ResolveVirtualPath(VirtualPath, RealPath))
	{
		UE_LOG(LogShaderSourceFile, Error, TEXT("Shader file \"%s\" is not under a mapped shader directory"), *VirtualPath);
		return false;
	}
	FString Text;
	if (!FFileHelper::LoadFileToString(Text, *RealPath))
	{
		UE_LOG(LogShaderSourceFile, Error, TEXT("Shader file \"%s\" could not be read from \"%s\""), *VirtualPath, *RealPath);
		return false;
	}
	if (OutFileContents)
	{
		*OutFileContents = MoveTemp(Text);
	}
	return true;
}

FSHAHash GetShaderFileHash(const TCHAR* VirtualFilePath, const EShaderPlatform ShaderPlatform)
{
	FString Text;
	if (!LoadShaderSourceFile(VirtualFilePath, ShaderPlatform, &Text))
	{
		return FSHAHash();
	}
	FSHA1 Hasher;
	Hasher.UpdateWithString(*Text, uint32(Text.Len()));
	// The platform is hashed after the text, so the same file gives different hashes on different
	// platforms.
	const uint16 Platform = uint16(ShaderPlatform);
	Hasher.Update(reinterpret_cast<const uint8*>(&Platform), sizeof(Platform));
	return Hasher.Finalize();
}

FString FormatShaderTemplate(const FString& Template, const TMap<FString, FString>& NamedArguments)
{
	FString Result;
	Result.Reserve(Template.Len());
	int32 Index = 0;
	while (Index < Template.Len())
	{
		if (Template[Index] == TEXT('{'))
		{
			const int32 Close = Template.Find(TEXT("}"), ESearchCase::CaseSensitive, ESearchDir::FromStart, Index + 1);
			if (Close != INDEX_NONE)
			{
				// Names are matched case-sensitively, as the shader text spells them.
				const FString Name = Template.Mid(Index + 1, Close - Index - 1);
				const FString* Value = nullptr;
				// The map is scanned rather than looked up because FString keys compare without
				// regard to case by default.
				for (const TPair<FString, FString>& Argument : NamedArguments)
				{
					Value = Argument.Key.Equals(Name, ESearchCase::CaseSensitive) ? &Argument.Value : Value;
				}
				if (Value)
				{
					Result += *Value;
					// Scanning resumes after the closing brace in the template, so braces inside
					// an inserted value are not expanded again.
					Index = Close + 1;
					continue;
				}
			}
		}
		// An unmatched brace is copied alone and scanning moves on one character. In "{ {Name} }"
		// the first brace finds no argument called " {Name", yet {Name} is still replaced.
		Result.AppendChar(Template[Index]);
		++Index;
	}
	return Result;
}
