// The headless run with every scene at once, 600 frames, as a program of its own: its wall time,
// the CPU time of the whole process and the chunks it meshed per second, at one, four and all
// workers. The one-worker run is the reference the others are held against, in this binary, as
// ratios (run with --benchmark_repetitions=3 and compare their min and median): chunks per second
// at all workers at least four times the one-worker figure, and wall time below it; CPU time at all
// workers at most 1.3 times the one-worker figure (idle workers sleep).
//
// The scenes mesh the same chunks whatever the workers, and the 600 frames pace the passes, so
// chunks per second of wall time (chunks_per_s) rises only as fast as the wall time falls. The
// meshing rate is chunks_per_meshing_s: the chunks of the printed passes over the sum of their
// meshing spans (first chunk started to last chunk done, columns running at once).
//
// The worker count is the scheduler's default for the processors the process may use (one per
// processor but one, and never fewer than one foreground and one background worker): each run is
// started on as many processors as it is to have workers, plus one for the game thread, and the
// workers it started with are read back from its output (2 for the one-worker run).

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#if !defined(KAVRI_PROGRAM) || !defined(KAVRI_PROJECT_DIR)
#error "KAVRI_PROGRAM and KAVRI_PROJECT_DIR come from the target that builds this benchmark"
#endif

namespace
{
	constexpr const char* Switches[] = {"-frames=600", "-Render", "-Collision", "-Scatter", "-PCG", "-SculptTool"};

	struct FRunResult
	{
		bool bOk = false;
		std::string Error;
		double WallSeconds = 0.0;
		double CpuSeconds = 0.0;
		long long NumChunksMeshed = 0;
		// Of the printed passes: how long their chunks were being meshed, and how many per second of that.
		double MeshingSeconds = 0.0;
		double ChunksPerMeshingSecond = 0.0;
		long long NumTimeouts = -1;
		int NumWorkers = 0;
	};

	// The processors this process may use, in order.
	std::vector<int> GetAllowedProcessors()
	{
		cpu_set_t Set;
		CPU_ZERO(&Set);
		std::vector<int> Processors;
		if (sched_getaffinity(0, sizeof(Set), &Set) == 0)
		{
			for (int Index = 0; Index < CPU_SETSIZE; ++Index)
			{
				if (CPU_ISSET(Index, &Set))
				{
					Processors.push_back(Index);
				}
			}
		}
		return Processors;
	}

	// Runs the game on the first NumProcessors allowed processors and reads what it printed.
	FRunResult RunGame(const int NumProcessors)
	{
		FRunResult Result;
		int Pipe[2];
		if (pipe(Pipe) != 0)
		{
			Result.Error = "pipe failed";
			return Result;
		}
		const std::vector<int> Allowed = GetAllowedProcessors();
		const std::string ProjectDir = std::string("-ProjectDir=") + KAVRI_PROJECT_DIR;
		const auto Start = std::chrono::steady_clock::now();
		const pid_t Child = fork();
		if (Child == 0)
		{
			cpu_set_t Set;
			CPU_ZERO(&Set);
			for (int Index = 0; Index < NumProcessors && Index < int(Allowed.size()); ++Index)
			{
				CPU_SET(Allowed[Index], &Set);
			}
			sched_setaffinity(0, sizeof(Set), &Set);
			dup2(Pipe[1], STDOUT_FILENO);
			dup2(Pipe[1], STDERR_FILENO);
			close(Pipe[0]);
			close(Pipe[1]);
			std::vector<char*> Arguments;
			Arguments.push_back(const_cast<char*>(KAVRI_PROGRAM));
			for (const char* Switch : Switches)
			{
				Arguments.push_back(const_cast<char*>(Switch));
			}
			Arguments.push_back(const_cast<char*>(ProjectDir.c_str()));
			Arguments.push_back(nullptr);
			execv(KAVRI_PROGRAM, Arguments.data());
			_exit(127);
		}
		close(Pipe[1]);
		if (Child < 0)
		{
			close(Pipe[0]);
			Result.Error = "fork failed";
			return Result;
		}
		std::string Output;
		char Buffer[65536];
		for (ssize_t Read; (Read = read(Pipe[0], Buffer, sizeof(Buffer))) != 0;)
		{
			if (Read > 0)
			{
				Output.append(Buffer, size_t(Read));
			}
			else if (errno != EINTR)
			{
				break;
			}
		}
		close(Pipe[0]);
		int Status = 0;
		rusage Usage{};
		while (wait4(Child, &Status, 0, &Usage) < 0 && errno == EINTR)
		{
		}
		Result.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
		Result.CpuSeconds = double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) + double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) * 1e-6;
		if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
		{
			Result.Error = "the run failed:\n" + Output.substr(Output.size() > 4000 ? Output.size() - 4000 : 0);
			return Result;
		}

		std::smatch Match;
		if (std::regex_search(Output, Match, std::regex("task scheduler started with ([0-9]+) foreground and ([0-9]+) background workers")))
		{
			Result.NumWorkers = std::stoi(Match[1]) + std::stoi(Match[2]);
		}
		if (std::regex_search(Output, Match, std::regex("([0-9]+) chunks meshed, [0-9]+ triangles built in all")))
		{
			Result.NumChunksMeshed = std::stoll(Match[1]);
		}
		if (std::regex_search(Output, Match, std::regex("printed passes meshed for ([0-9.]+) s, ([0-9]+) chunks per second of meshing")))
		{
			Result.MeshingSeconds = std::stod(Match[1]);
			Result.ChunksPerMeshingSecond = std::stod(Match[2]);
		}
		if (std::regex_search(Output, Match, std::regex("([0-9]+) wait\\(s\\) ended by timeout")))
		{
			Result.NumTimeouts = std::stoll(Match[1]);
		}
		if (Result.NumWorkers == 0 || Result.NumChunksMeshed == 0 || Result.NumTimeouts < 0)
		{
			Result.Error = "the run did not print its workers, its meshed chunks or its timeouts";
			return Result;
		}
		Result.bOk = true;
		return Result;
	}

	// Workers: 1, 4, or 0 for all (one per allowed processor but one).
	void BM_HeadlessRunAllScenes(benchmark::State& State)
	{
		const int NumAllowed = int(GetAllowedProcessors().size());
		const int NumWorkers = State.range(0) == 0 ? NumAllowed - 1 : int(State.range(0));
		if (NumWorkers < 1 || NumWorkers + 1 > NumAllowed)
		{
			State.SkipWithError("not enough processors for that many workers");
			return;
		}
		double Cpu = 0.0;
		double Wall = 0.0;
		long long Chunks = 0;
		double Meshing = 0.0;
		double ChunksPerMeshing = 0.0;
		long long Timeouts = 0;
		int Started = 0;
		for (auto _ : State)
		{
			const FRunResult Result = RunGame(NumWorkers + 1);
			if (!Result.bOk)
			{
				State.SkipWithError(Result.Error.c_str());
				return;
			}
			State.SetIterationTime(Result.WallSeconds);
			Wall += Result.WallSeconds;
			Cpu += Result.CpuSeconds;
			Chunks += Result.NumChunksMeshed;
			Meshing += Result.MeshingSeconds;
			ChunksPerMeshing += Result.ChunksPerMeshingSecond;
			Timeouts += Result.NumTimeouts;
			Started = Result.NumWorkers;
		}
		const double Iterations = double(State.iterations());
		State.counters["workers"] = Started;
		State.counters["wall_s"] = Wall / Iterations;
		State.counters["cpu_s"] = Cpu / Iterations;
		State.counters["chunks"] = double(Chunks) / Iterations;
		State.counters["chunks_per_s"] = Wall > 0.0 ? double(Chunks) / Wall : 0.0;
		State.counters["meshing_s"] = Meshing / Iterations;
		State.counters["chunks_per_meshing_s"] = ChunksPerMeshing / Iterations;
		State.counters["timeouts"] = double(Timeouts) / Iterations;
	}
	BENCHMARK(BM_HeadlessRunAllScenes)->ArgName("workers")->Arg(1)->Arg(4)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
}

BENCHMARK_MAIN();
