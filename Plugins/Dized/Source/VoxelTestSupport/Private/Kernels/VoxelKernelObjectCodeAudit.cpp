#include "Kernels/VoxelKernelObjectCodeAudit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
	struct FKernelObject
	{
		std::string Target;
		std::string Path;
	};

	std::vector<FKernelObject> FindKernelObjects(const char* ObjectListDir)
	{
		std::vector<FKernelObject> Objects;
		for (const auto& Entry : std::filesystem::directory_iterator(ObjectListDir))
		{
			if (Entry.path().extension() != ".objects")
			{
				continue;
			}
			std::ifstream List(Entry.path());
			std::string Line;
			while (std::getline(List, Line))
			{
				std::istringstream Words(Line);
				std::string Target;
				std::string Path;
				Words >> Target;
				while (Words >> Path)
				{
					Objects.push_back({Target, Path});
				}
			}
		}
		return Objects;
	}

	std::vector<std::string> RunTool(const std::string& Command)
	{
		std::vector<std::string> Lines;
		FILE* Pipe = popen((Command + " 2>/dev/null").c_str(), "r");
		if (!Pipe)
		{
			return Lines;
		}
		char Buffer[4096];
		while (std::fgets(Buffer, sizeof(Buffer), Pipe))
		{
			Lines.emplace_back(Buffer);
		}
		pclose(Pipe);
		return Lines;
	}

	// The runtime a compiler's instrumentation calls into (sanitizers, coverage, fuzzing, profiling),
	// found among the symbols an object needs from outside: empty when the kernels are plain code.
	std::string FindInstrumentation(const std::vector<FKernelObject>& Objects)
	{
		static const std::regex Runtime(R"(\b(__asan_|__hwasan_|__msan_|__tsan_|__ubsan_|__sanitizer_cov|__gcov_|__llvm_profile|__llvm_gcov)\w*)");
		for (const FKernelObject& Object : Objects)
		{
			for (const std::string& Line : RunTool("nm -u '" + Object.Path + "'"))
			{
				std::smatch Match;
				if (std::regex_search(Line, Match, Runtime))
				{
					return Match[0].str();
				}
			}
		}
		return {};
	}

	std::string NamespaceOf(const std::string& Target)
	{
		if (Target == "sse4")
		{
			return "VoxelKernels_SSE4";
		}
		if (Target == "avx")
		{
			return "VoxelKernels_AVX";
		}
		if (Target == "avx2")
		{
			return "VoxelKernels_AVX2";
		}
		return "VoxelKernels_AVX512SKX";
	}

	// Functions a kernel may call outside its own object: the math library for the double-precision
	// trigonometry kernels, the chunk lookup of the chunk-tree iterators, and the C library's block
	// moves, which clang calls for the long copies and fills of the array kernels (the library picks
	// its own code for the machine; no target's code comes with them). The one datum they read is the
	// streaming-store threshold, which holds no code.
	bool IsAllowedCallee(const std::string& Symbol)
	{
		static const std::regex Allowed(R"(^(sin|cos|tan|asin|acos|atan|atan2|pow|memcpy|memmove|memset)(@.*)?(-0x[0-9a-f]+)?$|FindChunk|^_ZN12VoxelKernels26GKernelStreamingStoreBytesE)");
		return std::regex_search(Symbol, Allowed);
	}
}

void VoxelKernelAudit::TestVariantsUseOnlyTheirInstructionSets(const char* ObjectListDir)
{
	const std::vector<FKernelObject> Objects = FindKernelObjects(ObjectListDir);
	ASSERT_FALSE(Objects.empty()) << "no kernel object lists in " << ObjectListDir;
	ASSERT_FALSE(RunTool("objdump --version").empty()) << "objdump is needed to audit the kernel objects";
	// Instrumented kernels are not the ones that ship, and their disassembly is many times larger
	// (and read by an unoptimised, instrumented test): the uninstrumented build audits them.
	ASSERT_EQ(FindInstrumentation(Objects), "") << "the kernels are instrumented although this test is not built as instrumented (TestSkips.h)";

	const std::regex Fused(R"(\bvf(n)?m(add|sub)[a-z0-9]*\b)");
	const std::regex Ymm(R"(%ymm)");
	const std::regex Zmm(R"(%zmm)");
	// Quotients and square roots are correctly rounded everywhere: no estimate, with or without refinement.
	const std::regex Estimate(R"(\bv?(rcp|rsqrt)(14|28)?(ps|ss|pd|sd)\b)");
	int32 NumTargetsSeen[4] = {};
	for (const FKernelObject& Object : Objects)
	{
		const bool bSse4 = Object.Target == "sse4";
		const bool bUnfused = bSse4 || Object.Target == "avx";
		NumTargetsSeen[bSse4 ? 0 : Object.Target == "avx" ? 1 : Object.Target == "avx2" ? 2 : 3]++;

		const std::vector<std::string> Disassembly = RunTool("objdump -d --no-show-raw-insn -C '" + Object.Path + "'");
		ASSERT_GT(Disassembly.size(), 10u) << Object.Path;
		std::string Function;
		int32 NumFaults = 0;
		for (const std::string& Line : Disassembly)
		{
			if (Line.find(">:") != std::string::npos)
			{
				Function = Line;
				continue;
			}
			const char* Fault = nullptr;
			if (std::regex_search(Line, Zmm))
			{
				Fault = "uses a 512-bit register";
			}
			else if (bSse4 && std::regex_search(Line, Ymm))
			{
				Fault = "uses a 256-bit register";
			}
			else if (bUnfused && std::regex_search(Line, Fused))
			{
				Fault = "fuses a multiply-add";
			}
			else if (std::regex_search(Line, Estimate))
			{
				Fault = "uses an estimated reciprocal";
			}
			if (Fault && NumFaults++ < 5)
			{
				ADD_FAILURE() << Object.Target << " variant " << Fault << " in " << Function << Line << "(" << Object.Path << ")";
			}
		}
		EXPECT_EQ(NumFaults, 0) << Object.Path;
	}
	for (const int32 Count : NumTargetsSeen)
	{
		EXPECT_GT(Count, 0) << "every target must be audited";
	}
}

void VoxelKernelAudit::TestCodeSectionsKeepTheirLoopsOnCacheLines(const char* ObjectListDir)
{
	const std::vector<FKernelObject> Objects = FindKernelObjects(ObjectListDir);
	ASSERT_FALSE(Objects.empty());
	ASSERT_EQ(FindInstrumentation(Objects), "") << "the kernels are instrumented although this test is not built as instrumented (TestSkips.h)";
	// "[Nr] Name Type Address Off Size ES Flg Lk Inf Al": the flags hold X for code.
	const std::regex Section(R"(\]\s+(\S+)\s+PROGBITS\s+\S+\s+\S+\s+([0-9a-f]+)\s+\S+\s+([A-Z]+)\s+\d+\s+\d+\s+(\d+))");
	for (const FKernelObject& Object : Objects)
	{
		int32 NumCodeSections = 0;
		for (const std::string& Line : RunTool("readelf -SW '" + Object.Path + "'"))
		{
			std::smatch Match;
			if (!std::regex_search(Line, Match, Section) || Match[3].str().find('X') == std::string::npos
				|| std::stoull(Match[2].str(), nullptr, 16) == 0)
			{
				continue;
			}
			NumCodeSections++;
			EXPECT_GE(std::stoi(Match[4].str()), 64) << Object.Target << ": " << Match[1].str() << " is aligned to "
				<< Match[4].str() << " bytes only (" << Object.Path << ")";
		}
		EXPECT_GT(NumCodeSections, 0) << Object.Path;
	}
}

void VoxelKernelAudit::TestVariantsShareNoCodeAndCallNothing(const char* ObjectListDir)
{
	const std::vector<FKernelObject> Objects = FindKernelObjects(ObjectListDir);
	ASSERT_FALSE(Objects.empty());
	ASSERT_EQ(FindInstrumentation(Objects), "") << "the kernels are instrumented although this test is not built as instrumented (TestSkips.h)";
	const std::regex Call(R"(R_X86_64_(PLT32|PC32|GOTPCREL[A-Z]*)\s+(\S+))");
	for (const FKernelObject& Object : Objects)
	{
		const std::string Namespace = NamespaceOf(Object.Target);

		// A weak or unique definition outside the target's namespace could be merged with another target's copy.
		for (const std::string& Line : RunTool("nm -C '" + Object.Path + "'"))
		{
			if (Line.size() > 19 && (Line[17] == 'W' || Line[17] == 'V' || Line[17] == 'u'))
			{
				EXPECT_NE(Line.find(Namespace), std::string::npos) << Object.Target << ": shared definition " << Line;
			}
		}

		// Calls and references leave the object only towards allowed functions.
		for (const std::string& Line : RunTool("objdump -dr '" + Object.Path + "'"))
		{
			std::smatch Match;
			if (!std::regex_search(Line, Match, Call))
			{
				continue;
			}
			const std::string Symbol = Match[2].str();
			const bool bLocal = Symbol.rfind(".", 0) == 0 || Symbol.find("_" + Object.Target) != std::string::npos;
			EXPECT_TRUE(bLocal || IsAllowedCallee(Symbol)) << Object.Target << " calls out to " << Symbol << " (" << Object.Path << ")";
		}
	}
}
