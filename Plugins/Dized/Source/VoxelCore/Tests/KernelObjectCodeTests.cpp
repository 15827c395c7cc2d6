#include "CoreTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Disassembles every kernel object of the module and checks that each variant keeps to its instruction set.
// Numeric tests cannot see a wrong flag or a helper linked in from another target; this can.
// Every module with kernel files builds this file into its tests, under a suite name of its own.

#ifndef VOXEL_KERNEL_AUDIT_SUITE
#define VOXEL_KERNEL_AUDIT_SUITE KernelObjectCodeTest
#endif

namespace
{
	struct FKernelObject
	{
		std::string Target;
		std::string Path;
	};

	std::vector<FKernelObject> FindKernelObjects()
	{
		std::vector<FKernelObject> Objects;
		for (const auto& Entry : std::filesystem::directory_iterator(VOXEL_KERNEL_OBJECT_LISTS))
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
	// trigonometry kernels and the chunk lookup of the chunk-tree iterators.
	bool IsAllowedCallee(const std::string& Symbol)
	{
		static const std::regex Allowed(R"(^(sin|cos|tan|asin|acos|atan|atan2|pow)(@.*)?$|FindChunk)");
		return std::regex_search(Symbol, Allowed);
	}
}

TEST(VOXEL_KERNEL_AUDIT_SUITE, VariantsUseOnlyTheirInstructionSets)
{
	const std::vector<FKernelObject> Objects = FindKernelObjects();
	ASSERT_FALSE(Objects.empty()) << "no kernel object lists in " << VOXEL_KERNEL_OBJECT_LISTS;
	ASSERT_FALSE(RunTool("objdump --version").empty()) << "objdump is needed to audit the kernel objects";

	const std::regex Fused(R"(\bvf(n)?m(add|sub)[a-z0-9]*\b)");
	const std::regex Ymm(R"(%ymm)");
	const std::regex Zmm(R"(%zmm)");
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

TEST(VOXEL_KERNEL_AUDIT_SUITE, VariantsShareNoCodeAndCallNothing)
{
#if defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "Sanitizer instrumentation adds calls to every kernel";
#endif
	const std::vector<FKernelObject> Objects = FindKernelObjects();
	ASSERT_FALSE(Objects.empty());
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
