// The reflection header tool.
//
//   KavriHeaderTool --module <Name> --output <Dir> --stamp <File> <Header>...
//
// For every header it writes <Dir>/Inc/<Stem>.generated.h and <Dir>/<Stem>.gen.cpp, and once per
// module <Dir>/<Module>.init.gen.cpp. Files are rewritten only when their text changes, so an
// unchanged header does not recompile anything. A header it cannot read stops the run with
// "file:line: reason".

#include "CodeGenerator.h"
#include "HeaderParser.h"
#include "HeaderTokenizer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
	// Reads in binary, so line endings stay as stored and WriteIfChanged can compare the text byte
	// for byte. An empty file succeeds with empty text; only a failed open returns false.
	bool ReadFile(const std::string& Path, std::string& OutText)
	{
		std::ifstream Stream(Path, std::ios::binary);
		if (!Stream)
		{
			return false;
		}
		std::ostringstream Buffer;
		Buffer << Stream.rdbuf();
		OutText = Buffer.str();
		return true;
	}

	// Returns true when the file already holds Text or has been replaced, and false after printing
	// the reason. An equal file is not opened for writing, so its timestamp stays.
	bool WriteIfChanged(const std::filesystem::path& Path, const std::string& Text)
	{
		std::string Existing;
		if (ReadFile(Path.string(), Existing) && Existing == Text)
		{
			return true;
		}
		std::filesystem::create_directories(Path.parent_path());
		// The text goes to a sibling file first, so a write that fails halfway leaves the old file
		// whole. Staying in the same directory keeps the rename cheap.
		const std::filesystem::path Temporary = Path.string() + ".tmp";
		{
			// The inner scope closes the stream before the rename, because Windows can refuse to
			// rename a file that is still open.
			std::ofstream Stream(Temporary, std::ios::binary | std::ios::trunc);
			// The flush pushes buffered text out now, so a full disk shows up here and not in the
			// destructor, where the error would be lost.
			if (!Stream || !(Stream << Text) || !(Stream.flush()))
			{
				std::fprintf(stderr, "%s: error: cannot write file\n", Path.string().c_str());
				return false;
			}
		}
		std::error_code Error;
		std::filesystem::rename(Temporary, Path, Error);
		if (Error)
		{
			std::fprintf(stderr, "%s: error: cannot write file (%s)\n", Path.string().c_str(), Error.message().c_str());
			return false;
		}
		return true;
	}

	// The generated header must be the header's last include, so that CURRENT_FILE_ID is this
	// header's while its GENERATED_BODY lines expand.
	bool CheckGeneratedInclude(const std::string& Source, const std::string& Stem, bool bHasMarkup, int& OutLine, std::string& OutMessage)
	{
		// Scans the raw source, since TokenizeHeader drops preprocessor directives.
		const std::string Wanted = Stem + ".generated.h";
		std::istringstream Stream(Source);
		std::string Line;
		int LineNumber = 0;
		int GeneratedLine = 0;
		int LastIncludeLine = 0;
		std::string LastInclude;
		while (std::getline(Stream, Line))
		{
			++LineNumber;
			size_t Begin = Line.find_first_not_of(" \t");
			if (Begin == std::string::npos || Line[Begin] != '#')
			{
				continue;
			}
			// Blanks may stand between the # and the word, so "#  include" counts as well.
			size_t Directive = Line.find_first_not_of(" \t", Begin + 1);
			if (Directive == std::string::npos || Line.compare(Directive, 7, "include") != 0)
			{
				continue;
			}
			LastIncludeLine = LineNumber;
			LastInclude = Line;
			if (Line.find("\"" + Wanted + "\"") != std::string::npos)
			{
				GeneratedLine = LineNumber;
			}
		}
		// A header without markup passes only if it does not include the generated header.
		if (!bHasMarkup)
		{
			if (GeneratedLine != 0)
			{
				OutLine = GeneratedLine;
				OutMessage = "includes " + Wanted + " but has no reflection markup";
				return false;
			}
			return true;
		}
		if (GeneratedLine == 0)
		{
			// There is no include to point at, so the error is placed on the first line.
			OutLine = 1;
			OutMessage = "header with reflection markup must include \"" + Wanted + "\" as its last include";
			return false;
		}
		if (GeneratedLine != LastIncludeLine)
		{
			OutLine = LastIncludeLine;
			OutMessage = "\"" + Wanted + "\" must be the last include of the header";
			return false;
		}
		return true;
	}

	// Appends one entry per non-empty line, so headers from --headers-file add to those named on
	// the command line.
	bool ReadLines(const std::string& Path, std::vector<std::string>& OutLines)
	{
		std::string List;
		if (!ReadFile(Path, List))
		{
			std::fprintf(stderr, "%s: error: cannot read the list\n", Path.c_str());
			return false;
		}
		std::istringstream Stream(List);
		std::string Line;
		while (std::getline(Stream, Line))
		{
			if (!Line.empty())
			{
				OutLines.push_back(Line);
			}
		}
		return true;
	}

	void PrintUsage()
	{
		std::fprintf(stderr, "usage: KavriHeaderTool --module <Name> --output <Dir> [--stamp <File>] [--headers-file <File>]"
			" [--compiled-file <File> --pending-file <File>] <Header>...\n");
	}
}

// Exit code 0 means success, 1 a failure to read, parse, check or write, and 2 bad usage. Each
// header is tokenized, parsed, checked and written in turn; the files for the whole module come
// last.
int main(int ArgC, char** ArgV)
{
	FModuleInfo Module;
	std::string OutputDir;
	std::string StampFile;
	std::vector<std::string> Headers;
	// The build compiles the registration of the headers in the compiled list on their own (it
	// picks them when configuring, by a quick look for markup). The registration of a header that
	// gained markup since goes into the module's unit, and the header is named in the pending
	// list, which the build watches so that it configures again.
	bool bHasCompiledList = false;
	std::set<std::string> CompiledStems;
	std::string PendingFile;
	for (int Arg = 1; Arg < ArgC; ++Arg)
	{
		const std::string Text = ArgV[Arg];
		if (Text == "--compiled-file" && Arg + 1 < ArgC)
		{
			std::vector<std::string> Stems;
			if (!ReadLines(ArgV[++Arg], Stems))
			{
				return 1;
			}
			// Set even when the list is empty: then every header with markup is pending, while
			// without the option none is.
			bHasCompiledList = true;
			CompiledStems.insert(Stems.begin(), Stems.end());
		}
		else if (Text == "--pending-file" && Arg + 1 < ArgC)
		{
			PendingFile = ArgV[++Arg];
		}
		else if ((Text == "--module" || Text == "--output" || Text == "--stamp" || Text == "--headers-file") && Arg + 1 < ArgC)
		{
			const std::string Value = ArgV[++Arg];
			if (Text == "--module")
			{
				Module.ModuleName = Value;
			}
			else if (Text == "--output")
			{
				OutputDir = Value;
			}
			else if (Text == "--stamp")
			{
				StampFile = Value;
			}
			else if (!ReadLines(Value, Headers))
			{
				return 1;
			}
		}
		else if (!Text.empty() && Text[0] == '-')
		{
			// An option that is unknown, or that comes last without its value, ends up here.
			PrintUsage();
			return 2;
		}
		else
		{
			Headers.push_back(Text);
		}
	}
	if (Module.ModuleName.empty() || OutputDir.empty())
	{
		PrintUsage();
		return 2;
	}
	Module.PackageName = "/Script/" + Module.ModuleName;

	// Outputs are named by stem alone, so A/Foo.h and B/Foo.h would both write Foo.gen.cpp; the
	// second one is refused.
	std::map<std::string, std::string> StemToPath;
	// A bad header sets this and the loop moves on, so one run can report errors in several
	// headers.
	bool bFailed = false;
	bool bAnyMarkup = false;
	std::vector<std::string> PendingSources;
	std::string PendingStems;
	for (const std::string& Path : Headers)
	{
		FHeaderDecl Header;
		Header.Path = std::filesystem::absolute(Path).lexically_normal().string();
		Header.Stem = std::filesystem::path(Path).stem().string();
		const auto Existing = StemToPath.find(Header.Stem);
		if (Existing != StemToPath.end())
		{
			std::fprintf(stderr, "%s:1: error: another header of module %s has the same name (%s)\n", Path.c_str(), Module.ModuleName.c_str(), Existing->second.c_str());
			bFailed = true;
			continue;
		}
		StemToPath[Header.Stem] = Path;

		std::string Source;
		if (!ReadFile(Path, Source))
		{
			std::fprintf(stderr, "%s:1: error: cannot read header\n", Path.c_str());
			bFailed = true;
			continue;
		}
		std::vector<FToken> Tokens;
		FHeaderError Error;
		if (!TokenizeHeader(Source, Tokens, Error) || !ParseHeader(Tokens, Header, Error))
		{
			std::fprintf(stderr, "%s:%d: error: %s\n", Path.c_str(), Error.Line, Error.Message.c_str());
			bFailed = true;
			continue;
		}
		int IncludeLine = 0;
		std::string IncludeMessage;
		if (!CheckGeneratedInclude(Source, Header.Stem, Header.bHasMarkup, IncludeLine, IncludeMessage))
		{
			std::fprintf(stderr, "%s:%d: error: %s\n", Path.c_str(), IncludeLine, IncludeMessage.c_str());
			bFailed = true;
			continue;
		}
		bAnyMarkup = bAnyMarkup || Header.bHasMarkup;
		const std::filesystem::path Out(OutputDir);
		if (Header.bHasMarkup && bHasCompiledList && !CompiledStems.count(Header.Stem))
		{
			PendingSources.push_back(std::filesystem::absolute(Out / (Header.Stem + ".gen.cpp")).lexically_normal().string());
			PendingStems += Header.Stem + "\n";
		}
		// Both files are written even for a header without markup. If the first write fails, the
		// second is skipped.
		if (!WriteIfChanged(Out / "Inc" / (Header.Stem + ".generated.h"), GenerateHeader(Module, Header))
			|| !WriteIfChanged(Out / (Header.Stem + ".gen.cpp"), GenerateSource(Module, Header)))
		{
			bFailed = true;
		}
	}
	if (bFailed)
	{
		// Leaves before the module source, the pending list and the stamp are touched, so a bad
		// header keeps them as they were.
		return 1;
	}
	if (!WriteIfChanged(std::filesystem::path(OutputDir) / (Module.ModuleName + ".init.gen.cpp"), GenerateModuleSource(Module, bAnyMarkup, PendingSources)))
	{
		return 1;
	}
	// An empty list is written too, which clears names left by an earlier run.
	if (!PendingFile.empty() && !WriteIfChanged(PendingFile, PendingStems))
	{
		return 1;
	}
	if (!StampFile.empty())
	{
		// Rewritten on each run that gets this far, unlike the other outputs, so its timestamp
		// moves even when no generated text changed.
		std::ofstream Stamp(StampFile, std::ios::trunc);
		Stamp << Headers.size() << " headers\n";
	}
	return 0;
}
