/*
 * Drives the console manager through registration, setting, change notification, typed input and
 * input checking. A line of input is matched to a registered object by name and then runs a
 * command, or prints or sets a variable; a local output device catches what is printed. The
 * manager is shared by the whole process, so names registered by one test must be gone before the
 * next. The fixture removes the objects passed to Keep, while self-registering objects such as
 * FAutoConsoleVariableRef end their registration with their own lifetime.
 */
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDevice.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace
{
	// Stores the text of each message in order and drops its verbosity and category. Nothing
	// clears the list during a test, so a test with several inputs looks at the last entry.
	class FCapturingOutputDevice : public FOutputDevice
	{
	public:
		virtual void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
		{
			Lines.push_back(FString(Message));
		}

		std::vector<FString> Lines;
	};

	// Registered at static initialisation, as the system's own variables are.
	bool GTestStaticFlag = false;
	// Bound to GTestStaticFlag by reference, so setting the variable writes the flag itself.
	FAutoConsoleVariableRef CVarTestStaticFlag(TEXT("test.StaticFlag"), GTestStaticFlag, TEXT("A flag registered at static initialisation"));
	TAutoConsoleVariable<int32> CVarTestStaticInt(TEXT("test.StaticInt"), 7, TEXT("An owned integer"), ECVF_RenderThreadSafe);

	// Registers its objects under unique names and removes them at the end of each test.
	class FConsoleTest : public testing::Test
	{
	protected:
		// GoogleTest calls this even when a fatal assertion has cut the test short, so names do
		// not leak into the next test.
		virtual void TearDown() override
		{
			for (IConsoleObject* Object : Registered)
			{
				IConsoleManager::Get().UnregisterConsoleObject(Object, false);
			}
			if (SinkHandle.IsValid())
			{
				// The sink captures a local of the test by reference; left registered, it would
				// write to a dead variable the next time the sinks are called.
				IConsoleManager::Get().UnregisterConsoleVariableSink_Handle(SinkHandle);
			}
		}

		// Returns the object with its own type, so a registration can be wrapped in Keep and still
		// be assigned to an IConsoleVariable pointer. Objects that unregister themselves must stay
		// out, or they would be unregistered twice.
		template <typename T>
		T* Keep(T* Object)
		{
			Registered.push_back(Object);
			return Object;
		}

		// Feeds one line to the console without a world. The result tells whether the line named a
		// known object, not whether a value was taken: setting a read-only variable also returns
		// true.
		bool Run(const TCHAR* Input)
		{
			return IConsoleManager::Get().ProcessUserConsoleInput(Input, Output, nullptr);
		}

		std::vector<IConsoleObject*> Registered;
		FConsoleVariableSinkHandle SinkHandle;
		FCapturingOutputDevice Output;
	};
}

TEST_F(FConsoleTest, StaticRegistrationsAreFoundByNameWithoutRegardToCase)
{
	IConsoleVariable* Flag = IConsoleManager::Get().FindConsoleVariable(TEXT("TEST.staticflag"));
	ASSERT_NE(Flag, nullptr);
	EXPECT_TRUE(Flag->IsVariableBool());
	EXPECT_EQ(FString(Flag->GetHelp()), FString(TEXT("A flag registered at static initialisation")));

	Flag->Set(true);
	EXPECT_TRUE(GTestStaticFlag);
	// Puts the flag back, since this variable lives as long as the process and the fixture does
	// not remove it.
	Flag->Set(false);

	EXPECT_EQ(CVarTestStaticInt.GetValueOnGameThread(), 7);
	EXPECT_TRUE(CVarTestStaticInt->TestFlags(ECVF_RenderThreadSafe));
	EXPECT_EQ(IConsoleManager::Get().FindConsoleObject(TEXT("test.Missing")), nullptr);
}

// The callback and the multicast delegate run inside Set, before it returns. A sink waits for
// CallAllConsoleVariableSinks, and a second such call without a new change does not run it again.
TEST_F(FConsoleTest, SettingCallsOnChangedAndTheSinkOnce)
{
	IConsoleVariable* Variable = Keep(IConsoleManager::Get().RegisterConsoleVariable(TEXT("test.Changes"), 1, TEXT("")));
	int32 CallbackCalls = 0;
	int32 DelegateCalls = 0;
	int32 SinkCalls = 0;
	Variable->SetOnChangedCallback(FConsoleVariableDelegate::CreateLambda([&](IConsoleVariable* Changed)
		{
			EXPECT_EQ(Changed, Variable);
			EXPECT_EQ(Changed->GetInt(), 5);
			++CallbackCalls;
		}));
	Variable->OnChangedDelegate().AddLambda([&](IConsoleVariable*) { ++DelegateCalls; });
	SinkHandle = IConsoleManager::Get().RegisterConsoleVariableSink_Handle(FConsoleCommandDelegate::CreateLambda([&] { ++SinkCalls; }));

	// Whatever ran before may have left a change pending; start from a clean slate.
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	SinkCalls = 0;

	Variable->Set(TEXT("5"));
	EXPECT_EQ(CallbackCalls, 1);
	EXPECT_EQ(DelegateCalls, 1);
	EXPECT_EQ(SinkCalls, 0);

	IConsoleManager::Get().CallAllConsoleVariableSinks();
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	EXPECT_EQ(SinkCalls, 1);

	// A rejected set changes nothing and notifies nobody.
	Variable->Set(TEXT("five"));
	EXPECT_EQ(Variable->GetInt(), 5);
	EXPECT_EQ(CallbackCalls, 1);
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	EXPECT_EQ(SinkCalls, 1);

	// A second callback replaces the first; the multicast binding stays.
	int32 ReplacementCalls = 0;
	Variable->SetOnChangedCallback(FConsoleVariableDelegate::CreateLambda([&](IConsoleVariable*) { ++ReplacementCalls; }));
	// The value is already 5, yet the set still notifies: an accepted set counts as a change even
	// when the value stays the same.
	Variable->Set(5);
	EXPECT_EQ(CallbackCalls, 1);
	EXPECT_EQ(ReplacementCalls, 1);
	EXPECT_EQ(DelegateCalls, 2);
}

// A set is taken when its priority is at least that of the last accepted one. 1 from the command
// line holds against 2 from the ini file, 3 from the command line replaces it because equal
// priority is enough, 4 from the console wins, and 5 from code is ignored.
TEST_F(FConsoleTest, LowerPrioritySetsAfterHigherOnesAreIgnored)
{
	IConsoleVariable* Variable = Keep(IConsoleManager::Get().RegisterConsoleVariable(TEXT("test.Priority"), 0, TEXT("")));
	const EConsoleVariableFlags Order[] = {ECVF_SetByConstructor, ECVF_SetByScalability, ECVF_SetByGameSetting, ECVF_SetByProjectSetting,
		ECVF_SetBySystemSettingsIni, ECVF_SetByDeviceProfile, ECVF_SetByConsoleVariablesIni, ECVF_SetByCommandline, ECVF_SetByCode, ECVF_SetByConsole};
	// Starts at 1 because each entry is compared with the one before it. The strict comparison
	// also rules out two sources sharing a priority.
	for (int32 Index = 1; Index < int32(UE_ARRAY_COUNT(Order)); ++Index)
	{
		EXPECT_LT(uint32(Order[Index - 1]), uint32(Order[Index]));
	}
	EXPECT_EQ(uint32(ECVF_SetBySystemSettingsIni), 0x04000000u);

	Variable->Set(TEXT("1"), ECVF_SetByCommandline);
	EXPECT_EQ(Variable->GetFlags() & ECVF_SetByMask, ECVF_SetByCommandline);
	Variable->Set(TEXT("2"), ECVF_SetBySystemSettingsIni);
	EXPECT_EQ(Variable->GetInt(), 1);
	Variable->Set(TEXT("3"), ECVF_SetByCommandline);
	EXPECT_EQ(Variable->GetInt(), 3);
	Variable->Set(TEXT("4"), ECVF_SetByConsole);
	Variable->Set(TEXT("5"), ECVF_SetByCode);
	EXPECT_EQ(Variable->GetInt(), 4);
	EXPECT_EQ(Variable->GetFlags() & ECVF_SetByMask, ECVF_SetByConsole);
}

TEST_F(FConsoleTest, ValuesConvertBetweenTypes)
{
	IConsoleManager& Manager = IConsoleManager::Get();
	IConsoleVariable* Bool = Keep(Manager.RegisterConsoleVariable(TEXT("test.Bool"), false, TEXT("")));
	IConsoleVariable* Int = Keep(Manager.RegisterConsoleVariable(TEXT("test.Int"), 0, TEXT("")));
	IConsoleVariable* Float = Keep(Manager.RegisterConsoleVariable(TEXT("test.Float"), 0.f, TEXT("")));
	IConsoleVariable* String = Keep(Manager.RegisterConsoleVariable(TEXT("test.String"), TEXT("none"), TEXT("")));

	// The cases run in order on shared variables, so a refused text expects the value left by the
	// case before it. Int takes 2.9 as 2; then 12abc, and 99999999999, which is beyond int32, both
	// leave 2. Reordering the cases changes what they must expect.
	struct FCase
	{
		IConsoleVariable* Variable;
		const TCHAR* Text;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {
		{Bool, TEXT("True"), TEXT("true")},
		{Bool, TEXT("off"), TEXT("false")},
		{Bool, TEXT("2"), TEXT("true")},
		{Bool, TEXT("maybe"), TEXT("true")},
		{Int, TEXT("-12"), TEXT("-12")},
		{Int, TEXT("2.9"), TEXT("2")},
		{Int, TEXT("12abc"), TEXT("2")},
		{Int, TEXT("99999999999"), TEXT("2")},
		{Float, TEXT("0.1"), TEXT("0.1")},
		{Float, TEXT("1e3"), TEXT("1000")},
		{Float, TEXT("nan"), TEXT("1000")},
		{String, TEXT("with spaces"), TEXT("with spaces")},
	};
	for (const FCase& Case : Cases)
	{
		Case.Variable->Set(Case.Text);
		EXPECT_EQ(Case.Variable->GetString(), FString(Case.Expected)) << FString(Case.Text).Len();
	}
	// nan was refused, so Float still holds the 1000 it got from 1e3.
	EXPECT_FLOAT_EQ(Float->GetFloat(), 1000.f);
	EXPECT_EQ(Float->GetInt(), 1000);
	EXPECT_TRUE(Float->GetBool());
	String->Set(TEXT("3"));
	EXPECT_EQ(String->GetInt(), 3);

	// Floats beyond the integer range read as its ends, not as whatever the cast makes of them.
	const std::pair<float, int32> FloatsAsInts[] = {
		{1e20f, std::numeric_limits<int32>::max()},
		{-1e20f, std::numeric_limits<int32>::min()},
		{-2.75f, -2},
	};
	// Within the integer range the fraction is cut toward zero, so -2.75 reads as -2 and not -3.
	for (const auto& [Value, Expected] : FloatsAsInts)
	{
		Float->Set(Value);
		EXPECT_EQ(Float->GetInt(), Expected) << Value;
	}
}

TEST_F(FConsoleTest, OwnedVariablesOfEachType)
{
	// Declared before the variables so that it outlives the callback that holds a reference to it.
	int32 Changes = 0;
	TAutoConsoleVariable<bool> Bool(TEXT("test.OwnedBool"), true, TEXT(""));
	TAutoConsoleVariable<float> Float(TEXT("test.OwnedFloat"), 0.5f, TEXT(""));
	TAutoConsoleVariable<FString> String(TEXT("test.OwnedString"), TEXT("start"), TEXT(""),
		FConsoleVariableDelegate::CreateLambda([&Changes](IConsoleVariable*) { ++Changes; }));

	EXPECT_TRUE(Bool.GetValueOnGameThread());
	EXPECT_EQ(Float.GetValueOnAnyThread(), 0.5f);
	EXPECT_EQ(String.GetValueOnRenderThread(), FString(TEXT("start")));
	EXPECT_TRUE(String->IsVariableString());

	Bool->Set(false);
	Float->Set(2.25f);
	String->Set(FString(TEXT("next")));
	EXPECT_FALSE(Bool.GetValueOnGameThread());
	EXPECT_EQ(Float.GetValueOnGameThread(), 2.25f);
	EXPECT_EQ(String.GetValueOnGameThread(), FString(TEXT("next")));
	// Exactly one: creating the variable with its start value does not call the callback, only the
	// later Set does.
	EXPECT_EQ(Changes, 1);
}

TEST_F(FConsoleTest, ReferencesWriteTheCallersStorage)
{
	// This and the two values below must outlive the references that write into them; the inner
	// scope ends the references first.
	int32 Storage = 3;
	std::atomic<bool> AtomicFlag{false};
	FString Text = TEXT("a");
	{
		FAutoConsoleVariableRef IntRef(TEXT("test.IntRef"), Storage, TEXT("An int"));
		FAutoConsoleVariableRef FlagRef(TEXT("test.AtomicRef"), AtomicFlag, TEXT("An atomic flag"));
		FAutoConsoleVariableRef TextRef(TEXT("test.TextRef"), Text, TEXT("Text"));
		EXPECT_EQ(IntRef->GetInt(), 3);
		// Written without going through the variable. The next read still gives 4, because the
		// variable reads this storage rather than a copy.
		Storage = 4;
		EXPECT_EQ(IntRef->GetInt(), 4);

		EXPECT_TRUE(Run(TEXT("test.IntRef 9")));
		EXPECT_TRUE(Run(TEXT("test.AtomicRef 1")));
		EXPECT_TRUE(Run(TEXT("test.TextRef \"two words\"")));
		EXPECT_EQ(Storage, 9);
		EXPECT_TRUE(AtomicFlag.load());
		EXPECT_EQ(Text, FString(TEXT("two words")));
	}
	// The registrations ended with their owners.
	EXPECT_EQ(IConsoleManager::Get().FindConsoleObject(TEXT("test.IntRef")), nullptr);
}

TEST_F(FConsoleTest, CommandsReceiveArgumentsSplitAsTyped)
{
	std::vector<TArray<FString>> Received;
	// An address used only for comparison; nothing may dereference it, as no world exists there.
	UWorld* const FakeWorld = reinterpret_cast<UWorld*>(uintptr_t(0x1000));
	UWorld* ReceivedWorld = nullptr;
	FAutoConsoleCommand WithArgs(TEXT("test.Args"), TEXT("Records its arguments"),
		FConsoleCommandWithArgsDelegate::CreateLambda([&](const TArray<FString>& Args) { Received.push_back(Args); }));
	FAutoConsoleCommandWithWorldAndArgs WithWorld(TEXT("test.World"), TEXT(""),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([&](const TArray<FString>& Args, UWorld* World) { ReceivedWorld = World; }));

	// Quotes that open an argument group its words and are dropped, and an empty pair still makes
	// an empty argument. Quotes further inside stay as typed, so -Key="v w" arrives as one
	// argument with its quotes. Without an end quote the argument runs to the end of the line.
	struct FCase
	{
		const TCHAR* Input;
		std::vector<FString> Expected;
	};
	const FCase Cases[] = {
		{TEXT("test.Args"), {}},
		{TEXT("  test.args   1  two\tthree "), {TEXT("1"), TEXT("two"), TEXT("three")}},
		{TEXT("test.Args \"a b\" c"), {TEXT("a b"), TEXT("c")}},
		{TEXT("test.Args \"\" x"), {TEXT(""), TEXT("x")}},
		{TEXT("test.Args -Key=\"v w\""), {TEXT("-Key=\"v w\"")}},
		{TEXT("test.Args \"unterminated text"), {TEXT("unterminated text")}},
	};
	for (const FCase& Case : Cases)
	{
		// Emptied for each case, so that the size check proves one run per input and Received[0]
		// holds the arguments of that run.
		Received.clear();
		ASSERT_TRUE(Run(Case.Input));
		ASSERT_EQ(Received.size(), 1u);
		ASSERT_EQ(Received[0].Num(), int32(Case.Expected.size())) << FString(Case.Input).Len();
		for (int32 Index = 0; Index < Received[0].Num(); ++Index)
		{
			EXPECT_EQ(Received[0][Index], Case.Expected[Index]);
		}
	}

	// Calls the manager directly because Run passes no world.
	EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("test.World"), Output, FakeWorld));
	EXPECT_EQ(ReceivedWorld, FakeWorld);

	int32 PlainCalls = 0;
	FAutoConsoleCommand Plain(TEXT("test.Plain"), TEXT(""), FConsoleCommandDelegate::CreateLambda([&PlainCalls] { ++PlainCalls; }));
	FAutoConsoleCommandWithOutputDevice Printing(TEXT("test.Printing"), TEXT(""),
		FConsoleCommandWithOutputDeviceDelegate::CreateLambda([](FOutputDevice& Ar) { Ar.Log(TEXT("printed")); }));
	// A delegate without parameters still runs when arguments are typed; they are dropped.
	EXPECT_TRUE(Run(TEXT("test.Plain ignored arguments")));
	EXPECT_EQ(PlainCalls, 1);
	EXPECT_TRUE(Run(TEXT("test.Printing")));
	ASSERT_FALSE(Output.Lines.empty());
	EXPECT_EQ(Output.Lines.back(), FString(TEXT("printed")));
	EXPECT_FALSE(Run(TEXT("test.NoSuchThing 1")));
	EXPECT_FALSE(Run(TEXT("   ")));
}

TEST_F(FConsoleTest, ConsoleInputPrintsSetsAndRespectsReadOnly)
{
	IConsoleVariable* Variable = Keep(IConsoleManager::Get().RegisterConsoleVariable(TEXT("test.Printed"), 2, TEXT("Help text")));
	IConsoleVariable* ReadOnly = Keep(IConsoleManager::Get().RegisterConsoleVariable(TEXT("test.ReadOnly"), 1, TEXT(""), ECVF_ReadOnly));

	EXPECT_TRUE(Run(TEXT("test.Printed")));
	// A bare name prints the value and who set it last. A variable not set since its registration
	// reports Constructor.
	ASSERT_EQ(Output.Lines.size(), 1u);
	EXPECT_TRUE(Output.Lines[0].StartsWith(TEXT("test.Printed = \"2\"")));
	EXPECT_TRUE(Output.Lines[0].Contains(TEXT("LastSetBy: Constructor")));

	EXPECT_TRUE(Run(TEXT("test.Printed ?")));
	EXPECT_TRUE(Output.Lines.back().Contains(TEXT("Help text")));

	EXPECT_TRUE(Run(TEXT("test.Printed 3")));
	EXPECT_EQ(Variable->GetInt(), 3);
	EXPECT_EQ(Variable->GetFlags() & ECVF_SetByMask, ECVF_SetByConsole);

	// Succeeds although nothing is set: the name was found, and the refusal shows only in the
	// printed line. The flag stops console input, while the Set from code below goes through.
	EXPECT_TRUE(Run(TEXT("test.ReadOnly 5")));
	EXPECT_EQ(ReadOnly->GetInt(), 1);
	EXPECT_TRUE(Output.Lines.back().Contains(TEXT("read only")));
	ReadOnly->Set(TEXT("6"), ECVF_SetByCode);
	EXPECT_EQ(ReadOnly->GetInt(), 6);
}

// Input is checked as it would run, without running it: a variable's own type decides its values,
// a command's own check its arguments; whatever the check takes runs as before.
TEST_F(FConsoleTest, InputIsCheckedAsItWouldRunWithoutRunningIt)
{
	IConsoleManager& Manager = IConsoleManager::Get();
	IConsoleVariable* Bool = Keep(Manager.RegisterConsoleVariable(TEXT("test.CheckBool"), false, TEXT("")));
	IConsoleVariable* Int = Keep(Manager.RegisterConsoleVariable(TEXT("test.CheckInt"), 4, TEXT("")));
	IConsoleVariable* Float = Keep(Manager.RegisterConsoleVariable(TEXT("test.CheckFloat"), 0.5f, TEXT("")));
	Keep(Manager.RegisterConsoleVariable(TEXT("test.CheckString"), TEXT("s"), TEXT("")));
	Keep(Manager.RegisterConsoleVariable(TEXT("test.CheckReadOnly"), 1, TEXT(""), ECVF_ReadOnly));
	int32 NumRuns = 0;
	// The last argument is the command's own check. It gets the split arguments and returns an
	// empty string to accept them or the reason to refuse them. It should have no effects, since
	// checking input must not run anything.
	FAutoConsoleCommand Counted(TEXT("test.CheckCount"), TEXT("Takes one whole number"),
		FConsoleCommandWithArgsDelegate::CreateLambda([&NumRuns](const TArray<FString>&) { ++NumRuns; }),
		[](const TArray<FString>& Args)
		{
			int32 Value = 0;
			// The count is tested first because Args[0] exists only when there is an argument.
			if (Args.Num() != 1)
			{
				return FString::Printf(TEXT("takes one argument, not %d"), Args.Num());
			}
			return LexTryParseString(Value, *Args[0]) ? FString() : FString::Printf(TEXT("\"%s\" is not a whole number"), *Args[0]);
		});
	// Neither this command nor the next has a check of its own. Even so, a delegate without
	// parameters has typed arguments refused by the check, while one that takes arguments accepts
	// whatever is typed.
	FAutoConsoleCommand Plain(TEXT("test.CheckPlain"), TEXT(""), FConsoleCommandDelegate::CreateLambda([&NumRuns] { ++NumRuns; }));
	FAutoConsoleCommand FreeArgs(TEXT("test.CheckFree"), TEXT(""), FConsoleCommandWithArgsDelegate::CreateLambda([&NumRuns](const TArray<FString>&) { ++NumRuns; }));

	// Why is the exact reason for a refusal, empty when the input is acceptable. A bare name only
	// prints, so it passes even for a read-only variable, and 2.5 passes for an integer because a
	// fraction is cut off, not refused.
	struct FCase
	{
		const TCHAR* Input;
		const TCHAR* Why;
	};
	const FCase Cases[] = {
		{TEXT("test.CheckBool on"), TEXT("")},
		{TEXT("test.CheckBool 0"), TEXT("")},
		{TEXT("test.CheckBool banana"), TEXT("the console variable expects a bool (true, false, yes, no, on, off or a number)")},
		{TEXT("test.CheckInt 7"), TEXT("")},
		{TEXT("test.CheckInt \"8\""), TEXT("")},
		{TEXT("test.CheckInt 2.5"), TEXT("")},
		{TEXT("test.CheckInt banana"), TEXT("the console variable expects an integer")},
		{TEXT("test.CheckInt 12abc"), TEXT("the console variable expects an integer")},
		{TEXT("test.CheckInt 99999999999"), TEXT("the console variable expects an integer")},
		{TEXT("test.CheckFloat 1e3"), TEXT("")},
		{TEXT("test.CheckFloat banana"), TEXT("the console variable expects a number")},
		{TEXT("test.CheckFloat nan"), TEXT("the console variable expects a number")},
		{TEXT("test.CheckString anything at all"), TEXT("")},
		{TEXT("test.CheckInt"), TEXT("")},
		{TEXT("test.CheckInt ?"), TEXT("")},
		{TEXT("test.CheckReadOnly 2"), TEXT("the console variable is read-only")},
		{TEXT("test.CheckReadOnly"), TEXT("")},
		{TEXT("test.CheckCount 3"), TEXT("")},
		{TEXT("test.CheckCount banana"), TEXT("\"banana\" is not a whole number")},
		{TEXT("test.CheckCount"), TEXT("takes one argument, not 0")},
		{TEXT("test.CheckCount 1 \"2 3\""), TEXT("takes one argument, not 2")},
		{TEXT("test.CheckPlain"), TEXT("")},
		{TEXT("test.CheckPlain extra"), TEXT("takes no arguments, not 1")},
		{TEXT("test.CheckFree any \"thing\" 1"), TEXT("")},
		{TEXT("test.NoSuchThing 1"), TEXT("no console command or variable has that name")},
		{TEXT("   "), TEXT("names no console command or variable")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Manager.CheckUserConsoleInput(Case.Input), FString(Case.Why)) << TCHAR_TO_UTF8(Case.Input);
	}
	// Nothing ran or changed.
	EXPECT_EQ(NumRuns, 0);
	EXPECT_FALSE(Bool->GetBool());
	EXPECT_EQ(Int->GetInt(), 4);
	EXPECT_EQ(Float->GetFloat(), 0.5f);
	// The priority is compared as well as the value: a check that set the variable and then put
	// the value back would still leave a raised priority behind.
	EXPECT_EQ(Int->GetFlags() & ECVF_SetByMask, ECVF_SetByConstructor);

	// At run time a value its type cannot take is still ignored with a warning, and a command runs
	// whatever its check would say: it refuses what it cannot use itself.
	EXPECT_TRUE(Run(TEXT("test.CheckInt banana")));
	EXPECT_EQ(Int->GetInt(), 4);
	EXPECT_TRUE(Run(TEXT("test.CheckCount banana")));
	EXPECT_TRUE(Run(TEXT("test.CheckPlain extra")));
	// Both commands ran, one with an argument its check refuses and one with an argument it does
	// not take.
	EXPECT_EQ(NumRuns, 2);
	// CheckValue returns the bare reason, while CheckUserConsoleInput puts the words "the console
	// variable" in front of it.
	EXPECT_EQ(Int->CheckValue(TEXT("5")), FString());
	EXPECT_EQ(Bool->CheckValue(TEXT("maybe")), FString(TEXT("expects a bool (true, false, yes, no, on, off or a number)")));
}

// Names clash without regard to case. The second registration still returns a working variable of
// its own, so the caller gets no null, but a lookup by that name keeps finding the first.
TEST_F(FConsoleTest, DuplicateAndInvalidNamesAreRefusedButUsable)
{
	IConsoleVariable* First = Keep(IConsoleManager::Get().RegisterConsoleVariable(TEXT("test.Duplicate"), 1, TEXT("")));
	IConsoleVariable* Second = Keep(IConsoleManager::Get().RegisterConsoleVariable(TEXT("TEST.duplicate"), 2, TEXT("")));
	IConsoleVariable* Spaced = Keep(IConsoleManager::Get().RegisterConsoleVariable(TEXT("test bad name"), 3, TEXT("")));
	ASSERT_NE(Second, nullptr);
	ASSERT_NE(Spaced, nullptr);
	EXPECT_NE(First, Second);
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("test.Duplicate")), First);
	Second->Set(5);
	EXPECT_EQ(Second->GetInt(), 5);
	EXPECT_EQ(First->GetInt(), 1);
}

// B is registered before A but visited after it, so the order is by name and not by registration.
// The prefix matches without regard to case, and its final dot keeps test.PrefixOther out.
TEST_F(FConsoleTest, VisitsObjectsByPrefix)
{
	Keep(IConsoleManager::Get().RegisterConsoleVariable(TEXT("test.Prefix.B"), 1, TEXT("")));
	Keep(IConsoleManager::Get().RegisterConsoleVariable(TEXT("test.Prefix.A"), 1, TEXT("")));
	Keep(IConsoleManager::Get().RegisterConsoleCommand(TEXT("test.PrefixOther"), TEXT(""), FConsoleCommandDelegate::CreateLambda([] {})));
	std::vector<FString> Names;
	IConsoleManager::Get().ForEachConsoleObjectThatStartsWith(
		FConsoleObjectVisitor::CreateLambda([&Names](const TCHAR* Name, IConsoleObject*) { Names.push_back(FString(Name)); }), TEXT("TEST.prefix."));
	ASSERT_EQ(Names.size(), 2u);
	// Compared with case, to show that the visitor gets the name as registered rather than as the
	// prefix was typed.
	EXPECT_TRUE(Names[0].Equals(TEXT("test.Prefix.A"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(Names[1].Equals(TEXT("test.Prefix.B"), ESearchCase::CaseSensitive));
}
