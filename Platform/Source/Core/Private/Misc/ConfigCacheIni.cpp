/*
 * Reads, merges, edits and saves ini files, and applies ini sections to console variables.
 * FConfigSection keeps ordered key/value entries in which a key may repeat, FConfigFile parses and
 * writes named sections, and FConfigCacheIni caches files by name and loads them on first use. A
 * known file is built from a project default layer with the saved file on top. Setters change only
 * the cached copy and mark it dirty; Flush writes it out. The cache's public methods lock its
 * mutex, directly or through GetString and SetString, while FindOrLoad, FindValue and
 * FindSectionForWrite expect it to be held.
 */
#include "Misc/ConfigCacheIni.h"

#include "HAL/IConsoleManager.h"
#include "Logging/LogMacros.h"
#include "Misc/CString.h"
#include "Misc/Char.h"
#include "Misc/FileHelper.h"
#include "Misc/NumberText.h"
#include "Misc/Paths.h"

#include <algorithm>
#include <set>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogConfig, Log, All);

FConfigCacheIni* GConfig = nullptr;

FString GEngineIni;
FString GGameIni;
FString GGameUserSettingsIni;
FString GInputIni;
FString GScalabilityIni;
FString GEditorIni;

namespace
{
	bool EqualsIgnoreCase(const FString& A, const FString& B)
	{
		// The length test turns away unequal pairs before any characters are compared.
		return A.Len() == B.Len() && FCString::Stricmp(*A, *B) == 0;
	}

	// Folds case so that a std::set treats keys as EqualsIgnoreCase does: "Speed" and "speed"
	// become one element.
	std::u16string LowerKey(const FString& Text)
	{
		std::u16string Key;
		for (int32 Index = 0; Index < Text.Len(); ++Index)
		{
			Key.push_back(FChar::ToLower(Text[Index]));
		}
		return Key;
	}

	FString Unquote(const FString& Value)
	{
		if (Value.Len() < 2 || Value[0] != TEXT('"') || Value[Value.Len() - 1] != TEXT('"'))
		{
			return Value;
		}
		FString Result;
		for (int32 Index = 1; Index < Value.Len() - 1; ++Index)
		{
			// The bound leaves out the closing quote, so a backslash right before it is an
			// ordinary character: "a\" gives a\.
			if (Value[Index] == TEXT('\\') && Index + 1 < Value.Len() - 1 && (Value[Index + 1] == TEXT('"') || Value[Index + 1] == TEXT('\\')))
			{
				++Index;
			}
			Result.AppendChar(Value[Index]);
		}
		return Result;
	}

	// Values that would not read back as they are get quoted.
	FString QuoteIfNeeded(const FString& Value)
	{
		// The reader trims values and strips outer quotes, so blanks at either end or a leading
		// quote would be lost. Blanks and quotes further inside survive unquoted.
		const bool bNeedsQuotes = !Value.IsEmpty()
			&& (FChar::IsWhitespace(Value[0]) || FChar::IsWhitespace(Value[Value.Len() - 1]) || Value[0] == TEXT('"'));
		if (!bNeedsQuotes)
		{
			return Value;
		}
		FString Result = TEXT("\"");
		for (int32 Index = 0; Index < Value.Len(); ++Index)
		{
			// Within quotes both characters are escaped, so that Unquote restores them: a value of
			// blank, a\b is written as " a\\b" and reads back the same.
			if (Value[Index] == TEXT('"') || Value[Index] == TEXT('\\'))
			{
				Result.AppendChar(TEXT('\\'));
			}
			Result.AppendChar(Value[Index]);
		}
		Result.AppendChar(TEXT('"'));
		return Result;
	}

	// Lines end at '\n' only; a '\r' inside a line is kept, and at its ends it is white space, which quotes keep.
	bool HasLineBreak(const FString& Text)
	{
		int32 Unused = 0;
		return Text.FindChar(TEXT('\n'), Unused);
	}

	// Keys that would read as a section, a comment or a command, or lose their edges or an '=', get quoted.
	FString QuoteKeyIfNeeded(const FString& Key)
	{
		static const FString LeadingSpecials(TEXT("[;#+-.!\""));
		int32 Unused = 0;
		// Key must not be empty, as its first and last characters are read; BuildText skips empty
		// keys before calling this. An '=' needs quotes because the reader ends an unquoted key at
		// the first one.
		const bool bNeedsQuotes = LeadingSpecials.FindChar(Key[0], Unused) || FChar::IsWhitespace(Key[0])
			|| FChar::IsWhitespace(Key[Key.Len() - 1]) || Key.Contains(TEXT("="));
		if (!bNeedsQuotes)
		{
			return Key;
		}
		FString Result = TEXT("\"");
		for (int32 Index = 0; Index < Key.Len(); ++Index)
		{
			if (Key[Index] == TEXT('"') || Key[Index] == TEXT('\\'))
			{
				Result.AppendChar(TEXT('\\'));
			}
			Result.AppendChar(Key[Index]);
		}
		Result.AppendChar(TEXT('"'));
		return Result;
	}

	// A quoted key at the start of Line: its text, and the index just past the closing quote; INDEX_NONE when unterminated.
	int32 ReadQuotedKey(const FString& Line, FString& OutKey)
	{
		OutKey.Empty();
		// Starts at 1 because the caller has already seen the opening quote at 0. For "a=b"=1 the
		// closing quote is at 4, so the key is a=b and the result is 5.
		for (int32 Index = 1; Index < Line.Len(); ++Index)
		{
			if (Line[Index] == TEXT('\\') && Index + 1 < Line.Len() && (Line[Index + 1] == TEXT('"') || Line[Index + 1] == TEXT('\\')))
			{
				OutKey.AppendChar(Line[++Index]);
			}
			else if (Line[Index] == TEXT('"'))
			{
				return Index + 1;
			}
			else
			{
				OutKey.AppendChar(Line[Index]);
			}
		}
		return INDEX_NONE;
	}

	// Ties a short name to the global that holds the file's saved path. The global is held by
	// pointer because InitializeConfigSystem fills in the path later and may do so again.
	struct FKnownConfigFile
	{
		const TCHAR* BaseName;
		FString* Global;
	};

	const FKnownConfigFile KnownConfigFiles[] = {
		{TEXT("Engine"), &GEngineIni},
		{TEXT("Game"), &GGameIni},
		{TEXT("GameUserSettings"), &GGameUserSettingsIni},
		{TEXT("Input"), &GInputIni},
		{TEXT("Scalability"), &GScalabilityIni},
		{TEXT("Editor"), &GEditorIni},
	};

	// The known file a name refers to (its saved path, or its short name such as "Engine"), or null.
	const FKnownConfigFile* FindKnownConfigFile(const FString& Filename)
	{
		for (const FKnownConfigFile& Known : KnownConfigFiles)
		{
			// Both spellings lead to the same entry, so "Engine" and the path in GEngineIni share
			// one cached file.
			if (Filename == *Known.Global || EqualsIgnoreCase(Filename, Known.BaseName))
			{
				return &Known;
			}
		}
		return nullptr;
	}

	// Sets up the config system during static initialization. It must stay below the path globals
	// and the table: statics of one source file are initialized in order, so the strings exist
	// before their paths are assigned.
	struct FConfigStartup
	{
		FConfigStartup()
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
	} GConfigStartup;
}

// FConfigSection ---------------------------------------------------------------------------

const FString* FConfigSection::Find(const FString& Key) const
{
	// The first match wins, so for a repeated key this gives its first value. The pointer refers
	// to the stored entry and must not be kept across changes to the section.
	for (const FEntry& Entry : Entries)
	{
		if (EqualsIgnoreCase(Entry.Key, Key))
		{
			return &Entry.Value;
		}
	}
	return nullptr;
}

// Adds the values in file order and does not clear OutValues first.
void FConfigSection::MultiFind(const FString& Key, TArray<FString>& OutValues) const
{
	for (const FEntry& Entry : Entries)
	{
		if (EqualsIgnoreCase(Entry.Key, Key))
		{
			OutValues.Add(Entry.Value);
		}
	}
}

// Leaves exactly one entry for Key. With A=1, B=2, A=3, setting A to 9 gives A=9, B=2: the first A
// is overwritten in place and the later one erased.
void FConfigSection::Set(const FString& Key, const FString& Value)
{
	// The key keeps its place in the section, which keeps saved files stable.
	auto First = std::find_if(Entries.begin(), Entries.end(), [&Key](const FEntry& Entry) { return EqualsIgnoreCase(Entry.Key, Key); });
	if (First == Entries.end())
	{
		Entries.push_back(FEntry{Key, Value});
		return;
	}
	First->Value = Value;
	// Kept as a position because erasing shifts the entries while the predicate runs.
	const size_t FirstIndex = size_t(First - Entries.begin());
	size_t Index = 0;
	// Index++ must stay on the left of &&, so it counts every entry visited. It is captured by
	// reference, so copies of the predicate share one count.
	std::erase_if(Entries, [&](const FEntry& Entry) { return Index++ > FirstIndex && EqualsIgnoreCase(Entry.Key, Key); });
}

// Allows duplicates, which is how a key comes to hold an array.
void FConfigSection::Add(const FString& Key, const FString& Value)
{
	Entries.push_back(FEntry{Key, Value});
}

// Keys match without regard to case. An entry with the same key and another value does not stop
// the add.
void FConfigSection::AddUnique(const FString& Key, const FString& Value)
{
	for (const FEntry& Entry : Entries)
	{
		if (EqualsIgnoreCase(Entry.Key, Key) && Entry.Value == Value)
		{
			return;
		}
	}
	Add(Key, Value);
}

int32 FConfigSection::Remove(const FString& Key)
{
	return int32(std::erase_if(Entries, [&Key](const FEntry& Entry) { return EqualsIgnoreCase(Entry.Key, Key); }));
}

// Takes out every entry with this key and value, not just the first, and returns how many went.
// Other values of the key stay.
int32 FConfigSection::RemoveSingle(const FString& Key, const FString& Value)
{
	return int32(std::erase_if(Entries, [&](const FEntry& Entry) { return EqualsIgnoreCase(Entry.Key, Key) && Entry.Value == Value; }));
}

// FConfigFile -------------------------------------------------------------------------------

void FConfigFile::ProcessInputFileContents(const FString& Contents, const FString& FileHint)
{
	const FString Hint = FileHint.IsEmpty() ? FString(TEXT("(text)")) : FileHint;
	FConfigSection* Section = nullptr;
	FString SectionName;
	// Tells the first plain Key=Value of this text from repeats. The first replaces what earlier
	// layers stored and repeats add to it: over a layer with A=1, the lines A=2 and A=3 leave A as
	// 2, 3.
	std::set<std::u16string> KeysSetInThisText;

	int32 LineNumber = 0;
	int32 LineStart = 0;
	// Runs one step past the last character so that a final line without '\n' is handled too.
	for (int32 Index = 0; Index <= Contents.Len(); ++Index)
	{
		if (Index < Contents.Len() && Contents[Index] != TEXT('\n'))
		{
			continue;
		}
		++LineNumber;
		FString Line = Contents.Mid(LineStart, Index - LineStart).TrimStartAndEnd();
		LineStart = Index + 1;
		// A byte order mark can only stand at the start of the text; left in place it would hide a
		// '[' or a comment sign.
		if (LineNumber == 1 && !Line.IsEmpty() && Line[0] == TCHAR(0xFEFF))
		{
			Line = Line.Mid(1).TrimStartAndEnd();
		}
		if (Line.IsEmpty() || Line[0] == TEXT(';') || Line[0] == TEXT('#'))
		{
			continue;
		}

		if (Line[0] == TEXT('['))
		{
			// Everything between the outer brackets is the name, so it may contain ']' itself. "["
			// and "[]" give an empty name and are refused.
			const FString Name = Line.Len() >= 2 ? Line.Mid(1, Line.Len() - 2).TrimStartAndEnd() : FString();
			if (Line[Line.Len() - 1] != TEXT(']') || Name.IsEmpty())
			{
				UE_LOG(LogConfig, Warning, TEXT("%s:%d: malformed section header '%s'; its keys are skipped"), *Hint, LineNumber, *Line);
				// Without this the keys below a broken header would land in the section before it.
				Section = nullptr;
				continue;
			}
			SectionName = Name;
			// Sections are added only here, and Section is set again each time, so the pointer
			// stays good until the next header. A repeated header continues the existing section.
			Section = &FindOrAddSection(SectionName);
			continue;
		}

		if (!Section)
		{
			UE_LOG(LogConfig, Warning, TEXT("%s:%d: '%s' is outside any section; skipped"), *Hint, LineNumber, *Line);
			continue;
		}

		// Zero stands for a plain assignment without a command character.
		TCHAR Command = 0;
		if (Line[0] == TEXT('+') || Line[0] == TEXT('-') || Line[0] == TEXT('.') || Line[0] == TEXT('!'))
		{
			Command = Line[0];
			Line = Line.Mid(1);
		}
		FString QuotedKey;
		int32 KeyEnd = 0;
		if (!Line.IsEmpty() && Line[0] == TEXT('"'))
		{
			KeyEnd = ReadQuotedKey(Line, QuotedKey);
			// Only blanks may stand between the closing quote and '=' or the end of the line.
			while (KeyEnd != INDEX_NONE && KeyEnd < Line.Len() && FChar::IsWhitespace(Line[KeyEnd]))
			{
				++KeyEnd;
			}
			if (KeyEnd == INDEX_NONE || (KeyEnd < Line.Len() && Line[KeyEnd] != TEXT('=')))
			{
				UE_LOG(LogConfig, Warning, TEXT("%s:%d: malformed quoted key in '%s'; skipped"), *Hint, LineNumber, *Line);
				continue;
			}
		}
		int32 EqualsIndex = INDEX_NONE;
		// Starting at KeyEnd steps over any '=' inside a quoted key. For an unquoted key KeyEnd is
		// 0 and the whole line is searched.
		for (int32 CharIndex = KeyEnd; CharIndex < Line.Len(); ++CharIndex)
		{
			if (Line[CharIndex] == TEXT('='))
			{
				EqualsIndex = CharIndex;
				break;
			}
		}
		// An unquoted key is trimmed, while a quoted one keeps its blanks. KeyEnd tells them
		// apart, as it is above 0 only after a quoted key.
		const FString Key = KeyEnd > 0 ? QuotedKey : (EqualsIndex == INDEX_NONE ? Line : Line.Left(EqualsIndex)).TrimStartAndEnd();
		// Only the two removing commands make sense without a value.
		if (Key.IsEmpty() || (EqualsIndex == INDEX_NONE && Command != TEXT('-') && Command != TEXT('!')))
		{
			UE_LOG(LogConfig, Warning, TEXT("%s:%d: expected Key=Value, found '%s'; skipped"), *Hint, LineNumber, *Line);
			continue;
		}
		// Trimmed before unquoting, so blanks around the quotes go and blanks within them stay.
		const FString Value = EqualsIndex == INDEX_NONE ? FString() : Unquote(Line.Mid(EqualsIndex + 1).TrimStartAndEnd());

		switch (Command)
		{
		case TEXT('+'):
			Section->AddUnique(Key, Value);
			break;
		case TEXT('.'):
			Section->Add(Key, Value);
			break;
		case TEXT('-'):
			// "-Key" clears the whole key and "-Key=V" only that value. "-Key=" has an '=', so it
			// removes just entries with an empty value.
			if (EqualsIndex == INDEX_NONE)
			{
				Section->Remove(Key);
			}
			else
			{
				Section->RemoveSingle(Key, Value);
			}
			break;
		case TEXT('!'):
			// Any value given after '!Key' is ignored.
			Section->Remove(Key);
			break;
		default:
			// Lines are split at '\n', so neither name can contain it and the joined text stands
			// for one section and key pair. Commands do not mark a key as set: after +A=1, a plain
			// A=2 still replaces the 1.
			if (KeysSetInThisText.insert(LowerKey(SectionName) + u'\n' + LowerKey(Key)).second)
			{
				Section->Set(Key, Value);
			}
			else
			{
				Section->Add(Key, Value);
			}
			break;
		}
	}
}

// Layers the file over what is already held. When it cannot be loaded this returns false and the
// contents stay as they were.
bool FConfigFile::Combine(const FString& Filename)
{
	FString Contents;
	if (!FFileHelper::LoadFileToString(Contents, *Filename))
	{
		return false;
	}
	ProcessInputFileContents(Contents, Filename);
	return true;
}

// Writes what can be read back and leaves out the rest. A result of false means that something was
// left out; OutText still holds the remainder and OutProblem names the first case.
bool FConfigFile::BuildText(FString& OutText, FString& OutProblem) const
{
	OutText.Empty();
	OutProblem.Empty();
	auto LeaveOut = [&OutProblem](const FString& Problem)
	{
		if (OutProblem.IsEmpty())
		{
			OutProblem = Problem;
		}
	};
	for (const FNamedSection& Named : Sections)
	{
		// The reader trims section names and ends lines at '\n', so a name with outer blanks or a
		// line break would come back different. Its keys are skipped with it.
		if (Named.Name.IsEmpty() || HasLineBreak(Named.Name) || Named.Name.TrimStartAndEnd() != Named.Name)
		{
			LeaveOut(FString::Printf(TEXT("section name '%s' cannot be written"), *Named.Name));
			continue;
		}
		if (!OutText.IsEmpty())
		{
			OutText += TEXT("\n");
		}
		OutText += TEXT("[") + Named.Name + TEXT("]\n");
		for (const FConfigSection::FEntry& Entry : Named.Section)
		{
			// Quotes cannot protect a line break, because the reader splits lines before it looks
			// at quotes.
			if (Entry.Key.IsEmpty() || HasLineBreak(Entry.Key) || HasLineBreak(Entry.Value))
			{
				LeaveOut(FString::Printf(TEXT("[%s] key '%s' cannot be written (empty, or a line break in it or its value)"), *Named.Name, *Entry.Key));
				continue;
			}
			OutText += QuoteKeyIfNeeded(Entry.Key) + TEXT("=") + QuoteIfNeeded(Entry.Value) + TEXT("\n");
		}
	}
	return OutProblem.IsEmpty();
}

// Gives whatever BuildText could write and drops the problem; Write is the one that refuses.
FString FConfigFile::ToString() const
{
	FString Text;
	FString Problem;
	BuildText(Text, Problem);
	return Text;
}

bool FConfigFile::Write(const FString& Filename) const
{
	FString Text;
	FString Problem;
	// Refuses before touching the disk, so an existing file is not replaced by one with entries
	// missing.
	if (!BuildText(Text, Problem))
	{
		UE_LOG(LogConfig, Error, TEXT("cannot write %s: %s"), *Filename, *Problem);
		return false;
	}
	return FFileHelper::SaveStringToFile(Text, *Filename);
}

const FConfigSection* FConfigFile::FindSection(const FString& SectionName) const
{
	for (const FNamedSection& Named : Sections)
	{
		if (EqualsIgnoreCase(Named.Name, SectionName))
		{
			return &Named.Section;
		}
	}
	return nullptr;
}

FConfigSection* FConfigFile::FindSection(const FString& SectionName)
{
	// The cast only takes off the const added for the call, as this object is not const here.
	return const_cast<FConfigSection*>(static_cast<const FConfigFile*>(this)->FindSection(SectionName));
}

// New sections go to the end, so a saved file lists them in the order in which they were first
// added.
FConfigSection& FConfigFile::FindOrAddSection(const FString& SectionName)
{
	if (FConfigSection* Existing = FindSection(SectionName))
	{
		return *Existing;
	}
	Sections.push_back(FNamedSection{SectionName, FConfigSection()});
	return Sections.back().Section;
}

bool FConfigFile::RemoveSection(const FString& SectionName)
{
	return std::erase_if(Sections, [&SectionName](const FNamedSection& Named) { return EqualsIgnoreCase(Named.Name, SectionName); }) > 0;
}

void FConfigFile::GetSectionNames(TArray<FString>& OutSectionNames) const
{
	for (const FNamedSection& Named : Sections)
	{
		OutSectionNames.Add(Named.Name);
	}
}

// FConfigCacheIni ---------------------------------------------------------------------------

void FConfigCacheIni::InitializeConfigSystem()
{
	// GConfig starts as null without running code, so this test works even during static
	// initialization.
	if (!GConfig)
	{
		// Never destroyed: settings may be read during static destruction.
		GConfig = new FConfigCacheIni();
	}
	std::scoped_lock Lock(GConfig->Mutex);
	const FString SavedConfigDir = FPaths::ProjectSavedDir() + TEXT("Config/");
	for (const FKnownConfigFile& Known : KnownConfigFiles)
	{
		*Known.Global = SavedConfigDir + Known.BaseName + TEXT(".ini");
	}
	// A repeated call drops all cached files, unsaved changes included, since their names were
	// built from the old paths.
	GConfig->Files.clear();
}

// Gives the cached file for a path or short name and loads it on first use; an empty name gives
// null. A file not found on disk is cached empty with bExists unset, so the disk is not asked
// again until the entry is dropped.
FConfigCacheIni::FCachedFile* FConfigCacheIni::FindOrLoad(const FString& Filename)
{
	if (Filename.IsEmpty())
	{
		return nullptr;
	}
	const FKnownConfigFile* Known = FindKnownConfigFile(Filename);
	// Short names are turned into the saved path first, so the cache never holds a known file
	// twice.
	const FString Name = Known ? *Known->Global : Filename;
	for (const std::unique_ptr<FCachedFile>& Cached : Files)
	{
		if (Cached->Name == Name)
		{
			return Cached.get();
		}
	}

	std::unique_ptr<FCachedFile> Cached = std::make_unique<FCachedFile>();
	Cached->Name = Name;
	if (Known)
	{
		// The known files always exist: their layers are optional.
		Cached->bExists = true;
		const FString DefaultFile = FPaths::ProjectConfigDir() + TEXT("Default") + Known->BaseName + TEXT(".ini");
		// The order matters: the saved file comes second, so its plain assignments replace the
		// project defaults.
		for (const FString& Layer : {DefaultFile, Name})
		{
			if (FPaths::FileExists(Layer))
			{
				Cached->File.Combine(Layer);
			}
		}
	}
	else if (FPaths::FileExists(Name))
	{
		Cached->bExists = Cached->File.Combine(Name);
	}
	Files.push_back(std::move(Cached));
	// Entries are held by unique_ptr, so pointers to them survive growth of the list but not
	// UnloadFile or a removing Flush.
	return Files.back().get();
}

// The pointer leads into the cache and is good only while the caller holds the mutex, which is why
// GetString copies the text.
const FString* FConfigCacheIni::FindValue(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
	FCachedFile* Cached = FindOrLoad(Filename);
	if (!Cached || !Section || !Key)
	{
		return nullptr;
	}
	const FConfigSection* Found = Cached->File.FindSection(Section);
	return Found ? Found->Find(Key) : nullptr;
}

// Creates the section when it is absent and marks the file dirty before the caller has changed
// anything, so call it only when a write will follow.
FConfigSection* FConfigCacheIni::FindSectionForWrite(const TCHAR* Section, const FString& Filename)
{
	FCachedFile* Cached = FindOrLoad(Filename);
	if (!Cached || !Section)
	{
		return nullptr;
	}
	Cached->bExists = true;
	Cached->File.bDirty = true;
	return &Cached->File.FindOrAddSection(Section);
}

// Value is untouched when the key is missing, so callers can preset a default.
bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename)
{
	std::scoped_lock Lock(Mutex);
	const FString* Found = FindValue(Section, Key, Filename);
	if (!Found)
	{
		return false;
	}
	Value = *Found;
	return true;
}

namespace
{
	// Shared path of the typed getters. It takes no lock, as GetString does so and hands back a
	// copy to parse. Text that does not parse is logged and reported as if the key were missing.
	template <typename T, typename ParseType>
	bool GetParsed(FConfigCacheIni& Config, const TCHAR* Section, const TCHAR* Key, T& Value, const FString& Filename, const TCHAR* TypeName, ParseType&& Parse)
	{
		FString Text;
		if (!Config.GetString(Section, Key, Text, Filename))
		{
			return false;
		}
		if (!Parse(*Text, Value))
		{
			UE_LOG(LogConfig, Warning, TEXT("[%s] %s=%s in '%s' is not %s; ignored"), Section, Key, *Text, *Filename, TypeName);
			return false;
		}
		return true;
	}

	template <typename T>
	bool GetNumber(FConfigCacheIni& Config, const TCHAR* Section, const TCHAR* Key, T& Value, const FString& Filename, const TCHAR* TypeName)
	{
		return GetParsed(Config, Section, Key, Value, Filename, TypeName, [](const TCHAR* Text, T& Out) { return UE::Core::Private::ParseNumberStrict(Text, Out); });
	}
}

bool FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename)
{
	return GetNumber(*this, Section, Key, Value, Filename, TEXT("an integer"));
}

bool FConfigCacheIni::GetInt64(const TCHAR* Section, const TCHAR* Key, int64& Value, const FString& Filename)
{
	return GetNumber(*this, Section, Key, Value, Filename, TEXT("an integer"));
}

bool FConfigCacheIni::GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename)
{
	return GetNumber(*this, Section, Key, Value, Filename, TEXT("a number"));
}

bool FConfigCacheIni::GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename)
{
	return GetNumber(*this, Section, Key, Value, Filename, TEXT("a number"));
}

bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename)
{
	return GetParsed(*this, Section, Key, Value, Filename, TEXT("a bool"), [](const TCHAR* Text, bool& Out) { return UE::Core::Private::ParseBoolStrict(Text, Out); });
}

// Value is emptied even when nothing is found, unlike the single-value getters, which leave it
// alone on a miss.
int32 FConfigCacheIni::GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Value, const FString& Filename)
{
	std::scoped_lock Lock(Mutex);
	Value.Empty();
	FCachedFile* Cached = FindOrLoad(Filename);
	const FConfigSection* Found = (Cached && Section) ? Cached->File.FindSection(Section) : nullptr;
	if (Found && Key)
	{
		Found->MultiFind(Key, Value);
	}
	return Value.Num();
}

bool FConfigCacheIni::GetSection(const TCHAR* Section, TArray<FString>& Result, const FString& Filename)
{
	std::scoped_lock Lock(Mutex);
	Result.Empty();
	FCachedFile* Cached = FindOrLoad(Filename);
	const FConfigSection* Found = (Cached && Section) ? Cached->File.FindSection(Section) : nullptr;
	if (!Found)
	{
		return false;
	}
	for (const FConfigSection::FEntry& Entry : *Found)
	{
		// Raw text, without the quoting used in files. The '=' is present even for an empty value,
		// which ApplyCVarSettingsFromIni relies on.
		Result.Add(Entry.Key + TEXT("=") + Entry.Value);
	}
	return true;
}

bool FConfigCacheIni::DoesSectionExist(const TCHAR* Section, const FString& Filename)
{
	std::scoped_lock Lock(Mutex);
	FCachedFile* Cached = FindOrLoad(Filename);
	return Cached && Section && Cached->File.FindSection(Section) != nullptr;
}

void FConfigCacheIni::GetSectionNames(const FString& Filename, TArray<FString>& OutSectionNames)
{
	std::scoped_lock Lock(Mutex);
	OutSectionNames.Empty();
	if (FCachedFile* Cached = FindOrLoad(Filename))
	{
		Cached->File.GetSectionNames(OutSectionNames);
	}
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
	std::scoped_lock Lock(Mutex);
	// Key is tested first, so a null key neither creates a section nor marks the file dirty.
	if (FConfigSection* Found = Key ? FindSectionForWrite(Section, Filename) : nullptr)
	{
		Found->Set(Key, Value ? Value : TEXT(""));
	}
}

void FConfigCacheIni::SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename)
{
	// SetString takes the mutex, so the typed setters only format their value and must not lock it
	// themselves.
	SetString(Section, Key, *UE::Core::Private::FormatNumber(Value), Filename);
}

void FConfigCacheIni::SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename)
{
	SetString(Section, Key, *UE::Core::Private::FormatNumber(Value), Filename);
}

void FConfigCacheIni::SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename)
{
	SetString(Section, Key, *UE::Core::Private::FormatNumber(Value), Filename);
}

void FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename)
{
	SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename);
}

void FConfigCacheIni::SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Value, const FString& Filename)
{
	std::scoped_lock Lock(Mutex);
	if (FConfigSection* Found = Key ? FindSectionForWrite(Section, Filename) : nullptr)
	{
		// Old values go first, so the array is replaced, its items move to the end of the section,
		// and an empty array removes the key. Add keeps duplicate items.
		Found->Remove(Key);
		for (const FString& Item : Value)
		{
			Found->Add(Key, Item);
		}
	}
}

bool FConfigCacheIni::RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
	std::scoped_lock Lock(Mutex);
	FCachedFile* Cached = FindOrLoad(Filename);
	// Looks the section up without creating it, so the file turns dirty only when something was
	// really removed.
	FConfigSection* Found = (Cached && Section) ? Cached->File.FindSection(Section) : nullptr;
	if (!Found || !Key || Found->Remove(Key) == 0)
	{
		return false;
	}
	Cached->File.bDirty = true;
	return true;
}

bool FConfigCacheIni::EmptySection(const TCHAR* Section, const FString& Filename)
{
	std::scoped_lock Lock(Mutex);
	FCachedFile* Cached = FindOrLoad(Filename);
	if (!Cached || !Section || !Cached->File.RemoveSection(Section))
	{
		return false;
	}
	Cached->File.bDirty = true;
	return true;
}

// Replaces the cached contents with the given text. The name is resolved through FindOrLoad, so
// layers may be read from disk first and are then discarded.
void FConfigCacheIni::LoadFromString(const FString& Filename, const FString& Contents)
{
	std::scoped_lock Lock(Mutex);
	FCachedFile* Cached = FindOrLoad(Filename);
	if (!Cached)
	{
		UE_LOG(LogConfig, Warning, TEXT("Config text given without a file name; ignored"));
		return;
	}
	Cached->File.Empty();
	// The text counts as unchanged, so Flush will not write it until a setter marks the file
	// dirty.
	Cached->File.bDirty = false;
	Cached->File.ProcessInputFileContents(Contents, Filename);
	Cached->bExists = true;
}

// Drops the entry without saving, so unsaved changes are lost and the next access reads the disk
// again.
void FConfigCacheIni::UnloadFile(const FString& Filename)
{
	std::scoped_lock Lock(Mutex);
	const FKnownConfigFile* Known = FindKnownConfigFile(Filename);
	const FString Name = Known ? *Known->Global : Filename;
	std::erase_if(Files, [&Name](const std::unique_ptr<FCachedFile>& Cached) { return Cached->Name == Name; });
}

// Saves the dirty files, either the one named or, for an empty name, all of them.
void FConfigCacheIni::Flush(bool bRemoveFromCache, const FString& Filename)
{
	std::scoped_lock Lock(Mutex);
	const FKnownConfigFile* Known = Filename.IsEmpty() ? nullptr : FindKnownConfigFile(Filename);
	const FString Name = Known ? *Known->Global : Filename;
	for (const std::unique_ptr<FCachedFile>& Cached : Files)
	{
		if ((Name.IsEmpty() || Cached->Name == Name) && Cached->File.bDirty)
		{
			// On failure the file stays dirty, so a later flush tries again; the reason is logged by the save.
			if (Cached->File.Write(Cached->Name))
			{
				Cached->File.bDirty = false;
			}
		}
	}
	if (bRemoveFromCache)
	{
		// Files still dirty after a failed save stay cached, so their changes are not lost.
		std::erase_if(Files, [&Name](const std::unique_ptr<FCachedFile>& Cached) { return (Name.IsEmpty() || Cached->Name == Name) && !Cached->File.bDirty; });
	}
}

void ApplyCVarSettingsFromIni(const TCHAR* InSectionBaseName, const TCHAR* InIniFilename, uint32 SetBy, bool bAllowCheating)
{
	if (!GConfig || !InSectionBaseName || !InIniFilename)
	{
		return;
	}
	TArray<FString> Lines;
	// The lines are copies and the config mutex is free again once this returns, so setting a
	// variable below may itself read the config.
	if (!GConfig->GetSection(InSectionBaseName, Lines, FString(InIniFilename)))
	{
		return;
	}
	for (const FString& Line : Lines)
	{
		int32 EqualsIndex = INDEX_NONE;
		for (int32 Index = 0; Index < Line.Len() && EqualsIndex == INDEX_NONE; ++Index)
		{
			EqualsIndex = Line[Index] == TEXT('=') ? Index : INDEX_NONE;
		}
		const FString Name = Line.Left(EqualsIndex);
		const FString Value = Line.Mid(EqualsIndex + 1);
		IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(*Name);
		if (!Variable)
		{
			UE_LOG(LogConfig, Warning, TEXT("[%s] in '%s' sets '%s', which is not a console variable; skipped"), InSectionBaseName, InIniFilename, *Name);
			continue;
		}
		// Cheat variables pass only when the caller allows them; the other lines of the section
		// are still applied.
		if (Variable->TestFlags(ECVF_Cheat) && !bAllowCheating)
		{
			UE_LOG(LogConfig, Warning, TEXT("[%s] in '%s' sets the cheat variable '%s'; skipped"), InSectionBaseName, InIniFilename, *Name);
			continue;
		}
		// SetBy travels with the value, so the console variable knows which source set it.
		Variable->Set(*Value, EConsoleVariableFlags(SetBy));
	}
}
