#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

#include <memory>
#include <mutex>
#include <vector>

// One section: keys in file order, a key may hold several values (an array). Keys ignore case.
class FConfigSection
{
public:
	struct FEntry
	{
		FString Key;
		FString Value;
	};

	// The first value of the key, or null.
	const FString* Find(const FString& Key) const;

	// Every value of the key, in order.
	void MultiFind(const FString& Key, TArray<FString>& OutValues) const;

	// Replaces all values of the key by this one.
	void Set(const FString& Key, const FString& Value);

	// Appends a value, even if the key already holds it.
	void Add(const FString& Key, const FString& Value);

	// Appends a value unless the key already holds it.
	void AddUnique(const FString& Key, const FString& Value);

	// Removes every value of the key; returns how many.
	int32 Remove(const FString& Key);

	// Removes the values of the key equal to Value; returns how many.
	int32 RemoveSingle(const FString& Key, const FString& Value);

	int32 Num() const
	{
		return int32(Entries.size());
	}

	auto begin() const
	{
		return Entries.begin();
	}

	auto end() const
	{
		return Entries.end();
	}

private:
	std::vector<FEntry> Entries;
};

// One configuration file: named sections (names ignore case), in file order.
//
// Text form: "[Section]" starts a section. "Key=Value" sets a key: its first occurrence in a text
// replaces what earlier layers gave the key, further occurrences in the same text add values (so
// an array may be written as repeated keys). "+Key=Value" adds a value unless present,
// ".Key=Value" adds one even if present, "-Key=Value" removes that value, "-Key" or "!Key" removes
// the key. Lines starting with ';' or '#' are comments. Whitespace around keys and values is
// dropped; a value in double quotes keeps its spaces and has \" and \\ for " and \. A key in
// double quotes may start with any character and hold '=' ("\"[Odd=Key\"=1"); section names
// are trimmed and never empty.
//
// What Write saves, reading gives back: keys and values that would read differently are
// quoted, and what no line can hold (a line break, an empty key or section name, a section name
// with white space at its ends) makes Write fail without writing.
class FConfigFile
{
public:
	// Applies ini text on top of the current contents; malformed lines are skipped with a warning naming FileHint.
	void ProcessInputFileContents(const FString& Contents, const FString& FileHint = FString());

	// Reads a file as one more layer; false (with the reason logged) if it cannot be read.
	bool Combine(const FString& Filename);

	// The text form of the contents, one "Key=Value" line per value (arrays as repeated keys).
	// Entries no line can hold are left out.
	FString ToString() const;

	// Writes ToString() to the file; false, with the reason logged, when an entry cannot be written.
	bool Write(const FString& Filename) const;

	const FConfigSection* FindSection(const FString& SectionName) const;
	FConfigSection* FindSection(const FString& SectionName);
	FConfigSection& FindOrAddSection(const FString& SectionName);
	bool RemoveSection(const FString& SectionName);

	void GetSectionNames(TArray<FString>& OutSectionNames) const;

	void Empty()
	{
		Sections.clear();
	}

	// Set by the Set* functions of the cache, cleared by a flush.
	bool bDirty = false;

private:
	struct FNamedSection
	{
		FString Name;
		FConfigSection Section;
	};

	// Builds the text; false when something had to be left out (OutProblem says the first).
	bool BuildText(FString& OutText, FString& OutProblem) const;

	std::vector<FNamedSection> Sections;
};

// The configuration cache: files by name, loaded on first use.
//
// The well-known names (GEngineIni, GGameIni, GGameUserSettingsIni, ...) are paths under
// "<ProjectSavedDir>/Config/"; reading one layers "<ProjectConfigDir>/Default<Base>.ini" and then
// the saved file itself, and Flush writes the saved file. Any other name is read as that file.
// Tests load text with LoadFromString. All functions may be called from any thread.
class FConfigCacheIni
{
public:
	// Creates GConfig if needed, derives the well-known file names from FPaths, and drops what was cached.
	static void InitializeConfigSystem();

	bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename);
	bool GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename);
	bool GetInt64(const TCHAR* Section, const TCHAR* Key, int64& Value, const FString& Filename);
	bool GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename);
	bool GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename);
	bool GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename);

	// Every value of the key; returns how many.
	int32 GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Value, const FString& Filename);

	// The section as "Key=Value" lines; false if there is no such section.
	bool GetSection(const TCHAR* Section, TArray<FString>& Result, const FString& Filename);

	bool DoesSectionExist(const TCHAR* Section, const FString& Filename);
	void GetSectionNames(const FString& Filename, TArray<FString>& OutSectionNames);

	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);
	void SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename);
	void SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename);
	void SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename);
	void SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename);
	void SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Value, const FString& Filename);

	bool RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename);
	bool EmptySection(const TCHAR* Section, const FString& Filename);

	// Replaces the cached file by the contents of the text, as if read from disk.
	void LoadFromString(const FString& Filename, const FString& Contents);

	// Drops the cached file so the next use reads it again.
	void UnloadFile(const FString& Filename);

	// Writes changed files to disk (only Filename, if given), optionally dropping them from the
	// cache. A known file is written to its saved path with everything it holds, its defaults included.
	void Flush(bool bRemoveFromCache, const FString& Filename = FString());

	// Runs Visitor on the cached file under the cache lock, loading it first; false if it does not exist anywhere.
	template <typename VisitorType>
	bool VisitFile(const FString& Filename, VisitorType&& Visitor)
	{
		std::scoped_lock Lock(Mutex);
		FCachedFile* Cached = FindOrLoad(Filename);
		if (!Cached || !Cached->bExists)
		{
			return false;
		}
		Visitor(Cached->File);
		return true;
	}

private:
	struct FCachedFile
	{
		// The name callers use, which is also the file written by Flush.
		FString Name;
		FConfigFile File;
		// False when no layer of the file was found (it then reads as empty).
		bool bExists = false;
	};

	// The cached file, read on first use; null only for an empty name.
	FCachedFile* FindOrLoad(const FString& Filename);
	const FString* FindValue(const TCHAR* Section, const TCHAR* Key, const FString& Filename);
	FConfigSection* FindSectionForWrite(const TCHAR* Section, const FString& Filename);

	std::recursive_mutex Mutex;
	std::vector<std::unique_ptr<FCachedFile>> Files;
};

extern FConfigCacheIni* GConfig;

extern FString GEngineIni;
extern FString GGameIni;
extern FString GGameUserSettingsIni;
extern FString GInputIni;
extern FString GScalabilityIni;
extern FString GEditorIni;

// Sets the console variables listed in a section ("voxel.NoAsync=1") with the given set-by
// priority; unknown names are reported and skipped.
void ApplyCVarSettingsFromIni(const TCHAR* InSectionBaseName, const TCHAR* InIniFilename, uint32 SetBy, bool bAllowCheating = false);
