// The replay driver of a fuzz target, for builds without libFuzzer:
//   Fuzz<Name>Replay [PATH...]             runs the target's seeds, then every file under each PATH
//   Fuzz<Name>Replay --write-seeds DIR      writes the seeds to DIR (a libFuzzer corpus)
// A missing PATH is skipped, so a target without kept inputs replays its seeds alone. Exits 0
// when every input ran; a parser fault ends the process (under the sanitizers, with a report).

#include "KavriFuzz.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
	int WriteSeeds(const std::filesystem::path& Dir)
	{
		TArray<TArray<uint8>> Seeds;
		KavriFuzzSeeds(Seeds);
		std::error_code Error;
		std::filesystem::create_directories(Dir, Error);
		for (int32 Index = 0; Index < Seeds.Num(); Index++)
		{
			const std::filesystem::path File = Dir / ("seed-" + std::to_string(Index));
			std::ofstream Stream(File, std::ios::binary | std::ios::trunc);
			Stream.write(reinterpret_cast<const char*>(Seeds[Index].GetData()), Seeds[Index].Num());
			if (!Stream)
			{
				std::fprintf(stderr, "cannot write %s\n", File.c_str());
				return 1;
			}
		}
		std::printf("%d seeds written to %s\n", Seeds.Num(), Dir.c_str());
		return 0;
	}

	bool ReplayFile(const std::filesystem::path& File)
	{
		std::ifstream Stream(File, std::ios::binary);
		if (!Stream)
		{
			std::fprintf(stderr, "cannot read %s\n", File.c_str());
			return false;
		}
		const std::vector<char> Bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
		Kavri::Fuzz::RunOne(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
		return true;
	}
}

int main(int Argc, char** Argv)
{
	Kavri::Fuzz::StartUp();
	if (Argc == 3 && std::string(Argv[1]) == "--write-seeds")
	{
		return WriteSeeds(Argv[2]);
	}

	TArray<TArray<uint8>> Seeds;
	KavriFuzzSeeds(Seeds);
	for (const TArray<uint8>& Seed : Seeds)
	{
		Kavri::Fuzz::RunOne(Seed.GetData(), size_t(Seed.Num()));
	}
	int32 NumFiles = 0;
	bool bOk = true;
	for (int Arg = 1; Arg < Argc; Arg++)
	{
		const std::filesystem::path Path(Argv[Arg]);
		std::error_code Error;
		if (std::filesystem::is_regular_file(Path, Error))
		{
			bOk &= ReplayFile(Path);
			NumFiles++;
		}
		else if (std::filesystem::is_directory(Path, Error))
		{
			for (const auto& Entry : std::filesystem::recursive_directory_iterator(Path))
			{
				if (Entry.is_regular_file() && Entry.path().filename() != "README.md")
				{
					bOk &= ReplayFile(Entry.path());
					NumFiles++;
				}
			}
		}
	}
	std::printf("replayed %d seeds and %d kept inputs\n", Seeds.Num(), NumFiles);
	return bOk ? 0 : 1;
}
