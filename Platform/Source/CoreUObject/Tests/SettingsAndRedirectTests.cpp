/*
 * Exercises three services through their public calls: reading ini values into a class default
 * object, redirecting old type and package names to new ones, and an archive proxy that stores
 * objects and names as text. Config, redirects and live objects are looked up globally, so what
 * one test leaves behind is visible to the next. The redirect tests therefore remove the lists
 * they add, with the same entries and the same label they were added under. The archive tests save
 * to a byte array and load from it again, each in its own package path so that their object names
 * cannot collide.
 */
#include "ObjectTestTypes.h"
#include "TestHelpers.h"

#include "Misc/ConfigCacheIni.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/CoreRedirects.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

TEST(DeveloperSettings, DefaultObjectReadsTheSectionNamedByClassPath)
{
	ASSERT_NE(GConfig, nullptr);
	// The default object is made on first use, after the ini is in place.
	GConfig->LoadFromString(GEngineIni, TEXT("[/Script/CoreUObjectTests.TestSettings]\nNumber=42\nText=\"from ini\"\nMode=Three\nNotConfig=9\n"));
	const UTestSettings* Settings = GetDefault<UTestSettings>();
	ASSERT_NE(Settings, nullptr);
	EXPECT_EQ(Settings->Number, 42);
	EXPECT_EQ(Settings->Text, TEXT("from ini"));
	// The ini gives the bare enumerator, "Three", without the "ETestEnum::" prefix, and it must
	// still resolve.
	EXPECT_EQ(Settings->Mode, ETestEnum::Three);
	// The section does hold NotConfig=9, so 3 shows that the key was ignored, not that it was
	// missing.
	EXPECT_EQ(Settings->NotConfig, 3) << "only config properties are read";
	EXPECT_EQ(Settings->GetContainerName(), FName(TEXT("Project")));
	EXPECT_EQ(Settings->GetSectionName(), FName(TEXT("TestSettings")));
	// New instances start from the class defaults, which came from the ini.
	EXPECT_EQ(NewObject<UTestSettings>()->Number, 1);
}

TEST(CoreRedirects, RenamedTypesAreFoundUnderTheirNewNames)
{
	// Type paths leave out the U of UTestObject but keep the E of ETestEnum, so the new names must
	// be spelled that way to be found.
	const FCoreRedirect Redirects[] = {
		FCoreRedirect(ECoreRedirectFlags::Type_Class, TEXT("/Script/CoreUObjectTests.OldTestObject"), TEXT("/Script/CoreUObjectTests.TestObject")),
		FCoreRedirect(ECoreRedirectFlags::Type_Enum, TEXT("/Script/CoreUObjectTests.EOldTestEnum"), TEXT("/Script/CoreUObjectTests.ETestEnum")),
	};
	// The lookups below mean nothing without the list, so a refusal ends the test here.
	ASSERT_TRUE(FCoreRedirects::AddRedirectList(Redirects, TEXT("RedirectTest")));
	// The old path must give the very same UClass pointer, which shows that object lookup itself
	// applies redirects.
	EXPECT_EQ(FindObject<UClass>(TEXT("/Script/CoreUObjectTests.OldTestObject")), UTestObject::StaticClass());
	EXPECT_EQ(FindObject<UEnum>(TEXT("/Script/CoreUObjectTests.EOldTestEnum")), StaticEnum<ETestEnum>());
	const FCoreRedirectObjectName Unchanged(TEXT("/Script/CoreUObjectTests.Other"));
	EXPECT_TRUE(FCoreRedirects::GetRedirectedName(ECoreRedirectFlags::Type_Class, Unchanged) == Unchanged);
	EXPECT_TRUE(FCoreRedirects::RemoveRedirectList(Redirects, TEXT("RedirectTest")));
	// Finding nothing now shows that the earlier hit came from the redirect and not from a type
	// registered under the old name.
	EXPECT_EQ(FindObject<UClass>(TEXT("/Script/CoreUObjectTests.OldTestObject")), nullptr);
}

TEST(ObjectAndNameAsStringProxyArchive, ObjectsAndNamesTravelAsText)
{
	UPackage* Package = CreatePackage(TEXT("/Game/Proxy/Targets"));
	UTestObject* Target = NewObject<UTestObject>(Package, TEXT("Target"));
	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		// The proxy takes a reference to a UObject pointer, which a UTestObject pointer cannot
		// bind to, hence this local.
		UObject* Object = Target;
		UObject* Null = nullptr;
		FName Name(TEXT("Proxied_4"));
		Proxy << Object << Null << Name;
		EXPECT_FALSE(Proxy.IsError());
	}
	FMemoryReader Reader(Bytes);
	FObjectAndNameAsStringProxyArchive Proxy(Reader, true);
	UObject* Object = nullptr;
	// Starts non-null so that the check for null below proves the load overwrote it; Object starts
	// null for the opposite reason.
	UObject* Null = Target;
	FName Name;
	// The order must match the writing side, since values are read back in sequence.
	Proxy << Object << Null << Name;
	EXPECT_EQ(Object, Target);
	EXPECT_EQ(Null, nullptr);
	EXPECT_EQ(Name, FName(TEXT("Proxied_4")));
	EXPECT_EQ(Proxy.GetArchiveName(), Reader.GetArchiveName());
}

// References found by their stored path, and paths built from objects, are reused only while
// the object stays where it was: a rename, a new object or a destroyed one is seen at once.
TEST(ObjectAndNameAsStringProxyArchive, ObjectReferencesFollowRenamesAndNewObjects)
{
	UPackage* Package = CreatePackage(TEXT("/Game/Proxy/Moving"));
	UTestObject* First = NewObject<UTestObject>(Package, TEXT("Moving"));
	// The bytes hold the object's path as text, so equal arrays from two saves mean equal paths.
	const auto Save = [](UObject* Object)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		Proxy << Object;
		return Bytes;
	};
	const auto Load = [](const TArray<uint8>& Bytes)
	{
		FMemoryReader Reader(Bytes);
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		UObject* Object = nullptr;
		Proxy << Object;
		// Checked even when the path finds no object: the text must be consumed whole, and a
		// missing object is a null result, not an error.
		EXPECT_TRUE(Proxy.AtEnd());
		EXPECT_FALSE(Proxy.IsError());
		return Object;
	};
	const TArray<uint8> OldPath = Save(First);
	// Saving and loading twice in a row lets the second call meet whatever the first one
	// remembered.
	EXPECT_EQ(Save(First), OldPath);
	EXPECT_EQ(Load(OldPath), First);
	EXPECT_EQ(Load(OldPath), First);

	ASSERT_TRUE(First->Rename(TEXT("Moved")));
	// First is still alive at the same address, so a remembered pointer must be checked against
	// its current path before it is reused.
	EXPECT_EQ(Load(OldPath), nullptr);
	const TArray<uint8> NewPath = Save(First);
	EXPECT_NE(NewPath, OldPath);
	EXPECT_EQ(Load(NewPath), First);

	UTestObject* Second = NewObject<UTestObject>(Package, TEXT("Moving"));
	ASSERT_NE(Second, nullptr);
	// The same bytes gave First, then null, and now Second: a failed lookup must not be remembered
	// past the creation of a new object.
	EXPECT_EQ(Load(OldPath), Second);
	EXPECT_EQ(Save(Second), OldPath);
	EXPECT_EQ(Load(NewPath), First);
}

// Redirect names are read from ini text and printed in messages: a name's text must read back
// as that name, including a text that ends where its object would stand.
TEST(CoreRedirects, NameTextReadsBackAsTheSameName)
{
	struct FCase
	{
		const TCHAR* Text;
		const TCHAR* Printed;
	};
	// Printing normalises: a colon becomes a dot, and empty, blank or "None" parts vanish, so
	// "/Script/Module..Class.Object" prints with one dot. Blanks at the ends of a part are
	// trimmed, including the vertical tab \x0b, while the control character \x01 stays.
	const FCase Cases[] = {
		{TEXT("/Script/Module.Class"), TEXT("/Script/Module.Class")},
		{TEXT("/Script/Module.Class:Property"), TEXT("/Script/Module.Class.Property")},
		{TEXT("Class.Function"), TEXT("Class.Function")},
		{TEXT("/Script/Module.Class."), TEXT("/Script/Module.Class")},
		{TEXT("/Script/Module.Class.None"), TEXT("/Script/Module.Class")},
		{TEXT("Class."), TEXT("Class")},
		{TEXT(".Object"), TEXT("Object")},
		{TEXT("./Script/Module.Class"), TEXT("/Script/Module.Class")},
		{TEXT("/Script/Module..Class.Object"), TEXT("/Script/Module.Class.Object")},
		{TEXT("/Script/Module.:."), TEXT("/Script/Module")},
		{TEXT("/Game/Package"), TEXT("/Game/Package")},
		{TEXT("/P\x01\x0b.:."), TEXT("/P\x01")},
		{TEXT("/Script/Module .Class\t:Property"), TEXT("/Script/Module.Class.Property")},
		{TEXT("Class \x0b. Function"), TEXT("Class.Function")},
		{TEXT("/Script/Module. .Object"), TEXT("/Script/Module.Object")},
		{TEXT("/P\x01\x0b.\x0b.:."), TEXT("/P\x01")},
	};
	for (const FCase& Case : Cases)
	{
		const FCoreRedirectObjectName Name(Case.Text);
		EXPECT_EQ(Name.ToString(), FString(Case.Printed)) << TCHAR_TO_UTF8(Case.Text);
		// Compares names, not texts: ".Object" prints as "Object", and reading "Object" must equal
		// what ".Object" read as.
		EXPECT_TRUE(FCoreRedirectObjectName(Name.ToString()) == Name) << TCHAR_TO_UTF8(Case.Text);
	}
}

// One entry that names nothing costs only that entry: the list is added whole or not at all,
// and an ini's other redirects still apply.
TEST(CoreRedirects, AMalformedEntryAddsNothingHalf)
{
	// The bad entry comes second, so adding entries one by one until a failure would leave the
	// first behind.
	const FCoreRedirect Mixed[] = {
		FCoreRedirect(ECoreRedirectFlags::Type_Class, TEXT("/Script/CoreUObjectTests.FirstOld"), TEXT("/Script/CoreUObjectTests.TestObject")),
		FCoreRedirect(ECoreRedirectFlags::Type_Class, TEXT("None"), TEXT("/Script/CoreUObjectTests.TestObject")),
	};
	const FCoreRedirectObjectName FirstOld(TEXT("/Script/CoreUObjectTests.FirstOld"));
	EXPECT_FALSE(FCoreRedirects::AddRedirectList(Mixed, TEXT("MixedList")));
	EXPECT_TRUE(FCoreRedirects::GetRedirectedName(ECoreRedirectFlags::Type_Class, FirstOld) == FirstOld);

	const FString IniName = TEXT("RedirectTestIni.ini");
	// Here the bad line comes first, so the second applies only if reading carries on past it.
	GConfig->LoadFromString(IniName, TEXT("[CoreRedirects]\n"
		"+ClassRedirects=(OldName=\"None\",NewName=\"/Script/CoreUObjectTests.TestObject\")\n"
		"+ClassRedirects=(OldName=\"/Script/CoreUObjectTests.FirstOld\",NewName=\"/Script/CoreUObjectTests.TestObject\")\n"));
	FCoreRedirects::ReadRedirectsFromIni(IniName);
	EXPECT_EQ(FCoreRedirects::GetRedirectedName(ECoreRedirectFlags::Type_Class, FirstOld).ToString(), FString(TEXT("/Script/CoreUObjectTests.TestObject")));
	// Matches the one entry the ini added, which is registered under the ini's name as its label.
	const FCoreRedirect Read[] = {Mixed[0]};
	EXPECT_TRUE(FCoreRedirects::RemoveRedirectList(Read, IniName));
	GConfig->UnloadFile(IniName);
}

TEST(CoreRedirects, TheFirstMatchingRedirectWinsWhateverItNames)
{
	// A package redirect names no object, so it can match any object of its package; it must
	// still lose to an object redirect added before it and win over one added after it, and a
	// removal must leave the others found.
	const FCoreRedirect Earlier[] = {
		FCoreRedirect(ECoreRedirectFlags::Type_AllMask, TEXT("/Old/Pkg.Thing"), TEXT("/New/First.Thing")),
	};
	const FCoreRedirect Package[] = {
		FCoreRedirect(ECoreRedirectFlags::Type_AllMask, TEXT("/Old/Pkg"), TEXT("/New/Pkg")),
	};
	const FCoreRedirect Later[] = {
		FCoreRedirect(ECoreRedirectFlags::Type_AllMask, TEXT("/Old/Pkg.Other"), TEXT("/New/Later.Other")),
	};
	ASSERT_TRUE(FCoreRedirects::AddRedirectList(Earlier, TEXT("OrderTest")));
	ASSERT_TRUE(FCoreRedirects::AddRedirectList(Package, TEXT("OrderTest")));
	ASSERT_TRUE(FCoreRedirects::AddRedirectList(Later, TEXT("OrderTest")));
	// Asks for a class although the entries are Type_AllMask, which must cover that kind too.
	const auto Redirected = [](const TCHAR* Name)
	{
		return FCoreRedirects::GetRedirectedName(ECoreRedirectFlags::Type_Class, FCoreRedirectObjectName(FString(Name))).ToString();
	};
	EXPECT_EQ(Redirected(TEXT("/Old/Pkg.Thing")), FString(TEXT("/New/First.Thing")));
	// The package entry replaces only the package part and keeps the object: "/Old/Pkg.Other"
	// becomes "/New/Pkg.Other", although a later entry names that object exactly.
	EXPECT_EQ(Redirected(TEXT("/Old/Pkg.Other")), FString(TEXT("/New/Pkg.Other")));
	EXPECT_EQ(Redirected(TEXT("/Old/Pkg.Third")), FString(TEXT("/New/Pkg.Third")));

	// All three lists share one label, so removal has to go by the entries as well, or Earlier and
	// Later would disappear too.
	EXPECT_TRUE(FCoreRedirects::RemoveRedirectList(Package, TEXT("OrderTest")));
	EXPECT_EQ(Redirected(TEXT("/Old/Pkg.Other")), FString(TEXT("/New/Later.Other")));
	EXPECT_EQ(Redirected(TEXT("/Old/Pkg.Thing")), FString(TEXT("/New/First.Thing")));
	// With the package entry gone nothing matches Third, so its name comes back unchanged.
	EXPECT_EQ(Redirected(TEXT("/Old/Pkg.Third")), FString(TEXT("/Old/Pkg.Third")));
	EXPECT_TRUE(FCoreRedirects::RemoveRedirectList(Earlier, TEXT("OrderTest")));
	EXPECT_TRUE(FCoreRedirects::RemoveRedirectList(Later, TEXT("OrderTest")));
}
