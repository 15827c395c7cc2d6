/*
 * Saves reflected properties to binary files and loads them back, through the plain C++ functions
 * as well as the exec functions a Blueprint call enters. The tests share a fixture that gives them
 * a private directory and the reflected Data property, which tells the library how to read the raw
 * memory passed beside it. Most follow one pattern: save Sample(), load into a variable that holds
 * Other(), then check what changed. A successful load replaces the SaveGame members only, and a
 * failed one must leave the whole variable as it was.
 */
#include "FunctionLibrary/KavriFunctionLib.h"
#include "FunctionLibrary/KavriFunctionLibFilesTestTypes.h"
#include "TestCallFrame.h"
#include "TestWarningLog.h"

#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Templates/Function.h"
#include "UObject/Class.h"
#include "UObject/Stack.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
	// Owns the directory on disk and looks up the property descriptor. Path names a file that
	// doesn't exist until a test saves to it.
	class FPropertyFileTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// A directory per process and test: ctest runs the tests of this fixture side by side.
			const testing::TestInfo* Test = testing::UnitTest::GetInstance()->current_test_info();
			Dir = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("KavriPropertyFileTests"),
				FString::Printf(TEXT("%d_%s"), int32(getpid()), UTF8_TO_TCHAR(Test->name())));
			IFileManager::Get().MakeDirectory(*Dir, true);
			Path = FPaths::Combine(Dir, TEXT("data.bin"));
			// Process ids are reused, so a run that ended before TearDown may have left a file
			// under the same name.
			IFileManager::Get().Delete(*Path);
			DataProperty = UKavriSaveTestHolder::StaticClass()->FindPropertyByName(FName(TEXT("Data")));
			// A fatal failure in SetUp makes gtest skip the test body, so the tests can use
			// DataProperty without checking it.
			ASSERT_NE(DataProperty, nullptr);
		}
		void TearDown() override
		{
			// A missing directory is no error here, and the tree is deleted with its contents,
			// including stray files a test made.
			IFileManager::Get().DeleteDirectory(*Dir, false, true);
		}

		// The value that gets saved. It differs from Other() in all four members, so a load that
		// changes even one of them shows up.
		static FKavriSaveTestStruct Sample()
		{
			FKavriSaveTestStruct Value;
			Value.Score = 42;
			Value.Name = TEXT("Kavri");
			Value.Values = {1.5f, -2.0f, 3.25f};
			Value.Session = 7;
			return Value;
		}

		// The value a variable holds before a load. Its Session of 99 is what must survive a
		// successful load, and the whole of it must survive a failed one.
		static FKavriSaveTestStruct Other()
		{
			FKavriSaveTestStruct Value;
			Value.Score = -1;
			Value.Name = TEXT("before");
			Value.Values = {9.0f};
			Value.Session = 99;
			return Value;
		}

		// Compares Session too, although it is never saved, so callers that expect a successful
		// load must set the expected Session themselves.
		static void ExpectSame(const FKavriSaveTestStruct& A, const FKavriSaveTestStruct& B)
		{
			EXPECT_EQ(A.Score, B.Score);
			EXPECT_EQ(A.Name, B.Name);
			EXPECT_EQ(A.Values, B.Values);
			EXPECT_EQ(A.Session, B.Session);
		}

		FString Dir;
		FString Path;
		FProperty* DataProperty = nullptr;
	};

	// Finds the function whose parameter layout a test frame takes. It returns null for an unknown
	// name, and the callers pass the result on unchecked.
	UFunction* CallSite(const TCHAR* Name)
	{
		return UKavriWildcardCallSite::StaticClass()->FindFunctionByName(FName(Name));
	}

	TEST_F(FPropertyFileTest, BlueprintFormsReadTheWildcardFromTheFrame)
	{
		FTestCallFrame Save(CallSite(TEXT("SaveStruct")));
		Save.Param<FString>(TEXT("FullPath")) = Path;
		Save.Param<FKavriSaveTestStruct>(TEXT("AnyStruct")) = Sample();
		// The exec function of the library runs on a frame laid out for SaveStruct, so it must
		// take the type of AnyStruct from the frame and not from its own int32 declaration.
		ASSERT_TRUE(Save.CallReturning<bool>(&UKavriFunctionLib::execSaveAnyPropertyToBinary));

		FTestCallFrame Load(CallSite(TEXT("LoadStruct")));
		Load.Param<FString>(TEXT("FullPath")) = Path;
		Load.Param<FKavriSaveTestStruct>(TEXT("AnyStruct")) = Other();
		ASSERT_TRUE(Load.CallReturning<bool>(&UKavriFunctionLib::execLoadAnyPropertyFromBinary));
		FKavriSaveTestStruct Expected = Sample();
		// Session has no SaveGame flag, so the expected result mixes 42, "Kavri" and the three
		// values from Sample() with the 99 already in the variable.
		Expected.Session = Other().Session;
		ExpectSame(Load.Param<FKavriSaveTestStruct>(TEXT("AnyStruct")), Expected);

		// The reflected placeholder itself is an int32, through the ordinary call path.
		UFunction* SaveInt = UKavriFunctionLib::StaticClass()->FindFunctionByName(FName(TEXT("SaveAnyPropertyToBinary")));
		UFunction* LoadInt = UKavriFunctionLib::StaticClass()->FindFunctionByName(FName(TEXT("LoadAnyPropertyFromBinary")));
		ASSERT_NE(SaveInt, nullptr);
		ASSERT_NE(LoadInt, nullptr);
		FTestCallFrame SaveNumber(SaveInt);
		SaveNumber.Param<FString>(TEXT("FullPath")) = Path;
		SaveNumber.Param<int32>(TEXT("AnyStruct")) = 77;
		// The function is static, so the class default object serves as the target; ProcessEvent
		// fills ReturnValue inside the frame's own memory.
		UKavriFunctionLib::StaticClass()->GetDefaultObject()->ProcessEvent(SaveInt, SaveNumber.Data());
		EXPECT_TRUE(SaveNumber.Param<bool>(TEXT("ReturnValue")));
		FTestCallFrame LoadNumber(LoadInt);
		LoadNumber.Param<FString>(TEXT("FullPath")) = Path;
		EXPECT_TRUE(LoadNumber.CallReturning<bool>(&UKavriFunctionLib::execLoadAnyPropertyFromBinary));
		EXPECT_EQ(LoadNumber.Param<int32>(TEXT("AnyStruct")), 77);

		// A missing file answers false and leaves the variable alone.
		LoadNumber.Param<FString>(TEXT("FullPath")) = FPaths::Combine(Dir, TEXT("missing.bin"));
		// Set to 5 after the earlier load left 77, so the check below would notice both a stale
		// and a zeroed result.
		LoadNumber.Param<int32>(TEXT("AnyStruct")) = 5;
		EXPECT_FALSE(LoadNumber.CallReturning<bool>(&UKavriFunctionLib::execLoadAnyPropertyFromBinary));
		EXPECT_EQ(LoadNumber.Param<int32>(TEXT("AnyStruct")), 5);
	}

	TEST_F(FPropertyFileTest, RoundTripsOnlySaveGameMembers)
	{
		const FKavriSaveTestStruct Saved = Sample();
		ASSERT_TRUE(UKavriFunctionLib::SavePropertyToBinary(Path, DataProperty, &Saved));
		// The save goes through a neighbouring file with this suffix, which must be gone once the
		// call has succeeded.
		EXPECT_FALSE(FPaths::FileExists(Path + TEXT(".saving")));
		FKavriSaveTestStruct Loaded = Other();
		ASSERT_TRUE(UKavriFunctionLib::LoadPropertyFromBinary(Path, DataProperty, &Loaded));
		EXPECT_EQ(Loaded.Score, 42);
		EXPECT_EQ(Loaded.Name, FString(TEXT("Kavri")));
		EXPECT_EQ(Loaded.Values, Saved.Values);
		EXPECT_EQ(Loaded.Session, 99);
	}

	TEST_F(FPropertyFileTest, RefusedPathsLeaveTheValueAlone)
	{
		const FKavriSaveTestStruct Saved = Sample();
		FKavriSaveTestStruct Value = Other();
		const FString Missing = FPaths::Combine(Dir, TEXT("missing.bin"));
		EXPECT_FALSE(UKavriFunctionLib::SavePropertyToBinary(TEXT(""), DataProperty, &Saved));
		// Dir exists but is a directory, so this covers a path that is neither empty nor missing
		// and still can't be written as a file.
		EXPECT_FALSE(UKavriFunctionLib::SavePropertyToBinary(Dir, DataProperty, &Saved));
		EXPECT_FALSE(UKavriFunctionLib::LoadPropertyFromBinary(TEXT(""), DataProperty, &Value));
		EXPECT_FALSE(UKavriFunctionLib::LoadPropertyFromBinary(Dir, DataProperty, &Value));
		EXPECT_FALSE(UKavriFunctionLib::LoadPropertyFromBinary(Missing, DataProperty, &Value));
		EXPECT_FALSE(UKavriFunctionLib::LoadPropertyFromBinary(Path, nullptr, &Value));
		// One comparison at the end is enough, because a change made by any of the loads above
		// would still be in Value.
		ExpectSame(Value, Other());
	}

	TEST_F(FPropertyFileTest, EveryTruncatedOrExtendedFileFailsAndChangesNothing)
	{
		const FKavriSaveTestStruct Saved = Sample();
		ASSERT_TRUE(UKavriFunctionLib::SavePropertyToBinary(Path, DataProperty, &Saved));
		TArray<uint8> Bytes;
		ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Path));
		// Starts at 0, the empty file, and stops one byte short of the full length, which would
		// load.
		for (int32 Length = 0; Length < Bytes.Num(); ++Length)
		{
			TArray<uint8> Prefix(Bytes.GetData(), Length);
			// A fresh value for each length keeps a failure at one prefix from spilling into the
			// next.
			FKavriSaveTestStruct Value = Other();
			EXPECT_FALSE(UKavriFunctionLib::LoadPropertyFromBytes(Prefix, DataProperty, &Value)) << "prefix of " << Length << " bytes";
			ExpectSame(Value, Other());
		}
		TArray<uint8> Longer = Bytes;
		// One extra byte after complete data must fail, so a load has to check that it used up its
		// input as well as that it had enough.
		Longer.Add(0);
		FKavriSaveTestStruct Value = Other();
		EXPECT_FALSE(UKavriFunctionLib::LoadPropertyFromBytes(Longer, DataProperty, &Value));
		ExpectSame(Value, Other());
	}

	TEST_F(FPropertyFileTest, AFileOfAnotherTypeFailsAndChangesNothing)
	{
		FProperty* NumberProperty = UKavriSaveTestHolder::StaticClass()->FindPropertyByName(FName(TEXT("Number")));
		const int32 Number = 12345;
		// The file is intact and holds an int32, so only a check of the stored type or layout
		// against DataProperty can refuse it.
		ASSERT_TRUE(UKavriFunctionLib::SavePropertyToBinary(Path, NumberProperty, &Number));
		FKavriSaveTestStruct Value = Other();
		EXPECT_FALSE(UKavriFunctionLib::LoadPropertyFromBinary(Path, DataProperty, &Value));
		ExpectSame(Value, Other());
	}

	TEST_F(FPropertyFileTest, AFileThatDoesNotLoadIsReportedByItsPath)
	{
		const FKavriSaveTestStruct Saved = Sample();
		ASSERT_TRUE(UKavriFunctionLib::SavePropertyToBinary(Path, DataProperty, &Saved));
		TArray<uint8> Bytes;
		ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Path));
		const int32 Number = 12345;
		FProperty* NumberProperty = UKavriSaveTestHolder::StaticClass()->FindPropertyByName(FName(TEXT("Number")));
		struct FCase
		{
			const TCHAR* Name;
			// Puts the file into the state under test. It returns void because gtest's ASSERT
			// macros leave the enclosing function with a plain return, here only the lambda and
			// not the test.
			TFunction<void()> Write;
			// How many error lines must contain the path. A missing file is an ordinary answer and
			// expects 0, while a file that exists but can't be loaded expects exactly 1.
			int32 Errors;
		};
		const FCase Cases[] = {
			{TEXT("cut short"), [&] { ASSERT_TRUE(FFileHelper::SaveArrayToFile(TArrayView<const uint8>(Bytes.GetData(), Bytes.Num() / 2), *Path)); }, 1},
			{TEXT("of another type"), [&] { ASSERT_TRUE(UKavriFunctionLib::SavePropertyToBinary(Path, NumberProperty, &Number)); }, 1},
			{TEXT("missing"), [&] { IFileManager::Get().Delete(*Path); }, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
			// The cases share one path and run in order: the save of another type overwrites the
			// shortened file, and the last case deletes that one.
			Case.Write();
			FKavriSaveTestStruct Value = Other();
			// Created after Write, so only errors from the load are counted.
			FTestWarningLog Errors(ELogVerbosity::Error);
			EXPECT_FALSE(UKavriFunctionLib::LoadPropertyFromBinary(Path, DataProperty, &Value));
			// The reader may say what it met too; the line that names the file is the one a player's
			// report can be traced by.
			EXPECT_EQ(Errors.Count(*Path), Case.Errors);
			if (Case.Errors == 0)
			{
				// Stricter than the count above: a missing file must not log an error of any
				// wording, even one without the path.
				EXPECT_EQ(Errors.Warnings.Num(), 0);
			}
			ExpectSame(Value, Other());
		}
	}

	// A save over a file keeps its mode, and the file a save of an earlier version left beside the
	// target when it crashed goes; the save leaves nothing else behind.
	TEST_F(FPropertyFileTest, SavesKeepTheReplacedModeAndClearAStraySave)
	{
		const FKavriSaveTestStruct Saved = Sample();
		ASSERT_TRUE(UKavriFunctionLib::SavePropertyToBinary(Path, DataProperty, &Saved));
		const std::string Target(TCHAR_TO_UTF8(*Path));
		// Owner-only access is narrower than the usual mode of a new file, so a save that swaps in
		// a new file without copying the mode would be caught.
		ASSERT_EQ(::chmod(Target.c_str(), 0600), 0);
		ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("half a save"), *(Path + TEXT(".saving"))));

		ASSERT_TRUE(UKavriFunctionLib::SavePropertyToBinary(Path, DataProperty, &Saved));
		struct stat Status;
		ASSERT_EQ(::stat(Target.c_str(), &Status), 0);
		// The mask drops the file type bits that stat returns along with the permissions.
		EXPECT_EQ(Status.st_mode & 07777, 0600u);
		TArray<FString> Names;
		IFileManager::Get().FindFiles(Names, *Dir, true, true);
		// Directories are listed as well as files, so a temporary of either kind under another
		// name would also fail this.
		EXPECT_EQ(Names, TArray<FString>({TEXT("data.bin")}));
		FKavriSaveTestStruct Loaded = Other();
		ASSERT_TRUE(UKavriFunctionLib::LoadPropertyFromBinary(Path, DataProperty, &Loaded));
		EXPECT_EQ(Loaded.Score, Saved.Score);
	}

	TEST_F(FPropertyFileTest, SavingReplacesTheOldFileWhole)
	{
		FKavriSaveTestStruct Big = Sample();
		// Grows the array from 3 to 1000 floats, at least 4000 bytes of data, so the second save
		// is far shorter than the first. Bytes of the old file left after the new end would make
		// the load fail.
		Big.Values.SetNum(1000);
		ASSERT_TRUE(UKavriFunctionLib::SavePropertyToBinary(Path, DataProperty, &Big));
		const FKavriSaveTestStruct Small = Sample();
		ASSERT_TRUE(UKavriFunctionLib::SavePropertyToBinary(Path, DataProperty, &Small));
		FKavriSaveTestStruct Loaded = Other();
		ASSERT_TRUE(UKavriFunctionLib::LoadPropertyFromBinary(Path, DataProperty, &Loaded));
		EXPECT_EQ(Loaded.Values, Small.Values);
	}
}
