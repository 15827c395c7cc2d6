/*
 * Covers custom versions, numbers filed under a GUID that tell a loader which layout the data has.
 * Registration objects feed a process-wide registry; archives consult it and keep versions of
 * their own, and a container writes these to bytes and reads them back. One key is registered for
 * the whole run and another never is, so both outcomes can be checked in each place.
 */
#include "Serialization/ArchiveProxy.h"
#include "Serialization/CustomVersion.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	const FGuid GTestVersionKey(0x1A2B3C4Du, 0x11111111u, 0x22222222u, 0x33333333u);
	const FGuid GUnregisteredKey(0xDEADBEEFu, 1u, 2u, 3u);

	// Registered during static initialisation, the way every versioned format registers.
	FCustomVersionRegistration GRegisterTestVersion(FGuid(0x1A2B3C4Du, 0x11111111u, 0x22222222u, 0x33333333u), 7, TEXT("TestVer"));
}

TEST(CustomVersion, StaticRegistrationIsFoundByGuid)
{
	const TOptional<FCustomVersion> Version = FCurrentCustomVersions::Get(GTestVersionKey);
	ASSERT_TRUE(Version.IsSet());
	EXPECT_EQ(Version->Version, 7);
	EXPECT_EQ(Version->GetFriendlyName(), FName(TEXT("TestVer")));
	EXPECT_FALSE(FCurrentCustomVersions::Get(GUnregisteredKey).IsSet());

	const FCustomVersionContainer All = FCurrentCustomVersions::GetAll();
	ASSERT_NE(All.GetVersion(GTestVersionKey), nullptr);
	EXPECT_EQ(All.GetVersion(GTestVersionKey)->Version, 7);
}

TEST(CustomVersion, RegistrationLastsAsLongAsItsObject)
{
	const FGuid Key(5u, 6u, 7u, 8u);
	{
		FCustomVersionRegistration First(Key, 2, TEXT("Scoped"));
		// The same key with another version is refused; the first one stays.
		FCustomVersionRegistration Conflicting(Key, 3, TEXT("Scoped"));
		ASSERT_TRUE(FCurrentCustomVersions::Get(Key).IsSet());
		EXPECT_EQ(FCurrentCustomVersions::Get(Key)->Version, 2);
	}
	// Both objects have been destroyed here, the refused one first because locals are destroyed in
	// reverse order. The key must be gone once the object that registered it is.
	EXPECT_FALSE(FCurrentCustomVersions::Get(Key).IsSet());
}

TEST(CustomVersion, SaversReportTheLatestVersionOnceDeclared)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	// A writer answers -1 even for a registered key until UsingCustomVersion declares it.
	EXPECT_EQ(Writer.CustomVer(GTestVersionKey), -1);
	Writer.UsingCustomVersion(GTestVersionKey);
	EXPECT_EQ(Writer.CustomVer(GTestVersionKey), 7);
	EXPECT_EQ(Writer.GetCustomVersions().Num(), 1);

	// Declaring a key nobody registered is reported, not recorded.
	Writer.UsingCustomVersion(GUnregisteredKey);
	EXPECT_EQ(Writer.CustomVer(GUnregisteredKey), -1);
	EXPECT_EQ(Writer.GetCustomVersions().Num(), 1);
}

TEST(CustomVersion, LoadersReportTheVersionsTheyWereGiven)
{
	TArray<uint8> Bytes;
	FMemoryReader Reader(Bytes);
	// Without versions from the data, a loader reads as this build writes.
	EXPECT_EQ(Reader.CustomVer(GTestVersionKey), 7);
	EXPECT_EQ(Reader.CustomVer(GUnregisteredKey), -1);

	FCustomVersionContainer Stored;
	Stored.SetVersion(GTestVersionKey, 3, FName(TEXT("TestVer")));
	Reader.SetCustomVersions(Stored);
	Reader.UsingCustomVersion(GTestVersionKey);
	// The 3 given to the reader wins over the registered 7, and declaring the key does not
	// overwrite it.
	EXPECT_EQ(Reader.CustomVer(GTestVersionKey), 3);

	// A version can be set on the reader directly, even for a key the registry does not know.
	Reader.SetCustomVersion(GUnregisteredKey, 12, FName(TEXT("Other")));
	EXPECT_EQ(Reader.CustomVer(GUnregisteredKey), 12);

	// A proxy sees, and changes, the versions of the archive it wraps.
	FArchiveProxy Proxy(Reader);
	EXPECT_EQ(Proxy.CustomVer(GTestVersionKey), 3);
	Proxy.SetCustomVersion(GTestVersionKey, 4, FName(TEXT("TestVer")));
	EXPECT_EQ(Reader.CustomVer(GTestVersionKey), 4);
}

TEST(CustomVersion, ContainerStoresCountKeysAndVersions)
{
	FCustomVersionContainer Container;
	Container.SetVersion(GTestVersionKey, 7, FName(TEXT("TestVer")));
	Container.SetVersion(GUnregisteredKey, 2, FName(TEXT("Other")));

	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	Container.Serialize(Writer);
	// The layout is a 32-bit count, then 20 bytes per entry: four 32-bit GUID parts and a 32-bit
	// version, all little-endian. Two entries make 4 + 2 * 20 = 44 bytes, and the names are not
	// among them.
	const std::vector<uint8> Expected = {
		2, 0, 0, 0,
		0x4D, 0x3C, 0x2B, 0x1A, 0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22, 0x33, 0x33, 0x33, 0x33, 7, 0, 0, 0,
		0xEF, 0xBE, 0xAD, 0xDE, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0,
	};
	EXPECT_EQ(std::vector<uint8>(Bytes.GetData(), Bytes.GetData() + Bytes.Num()), Expected);

	FMemoryReader Reader(Bytes);
	FCustomVersionContainer Loaded;
	Loaded.Serialize(Reader);
	EXPECT_FALSE(Reader.IsError());
	// Equality holds although the name "Other" was not stored, so names do not take part in it.
	EXPECT_TRUE(Loaded == Container);
	// Names come from the registry; an unregistered key has none.
	EXPECT_EQ(Loaded.GetFriendlyName(GTestVersionKey), FName(TEXT("TestVer")));
	EXPECT_TRUE(Loaded.GetFriendlyName(GUnregisteredKey).IsNone());
}

TEST(CustomVersion, MalformedContainersLoadEmpty)
{
	// The count promises three entries, but 24 bytes have room for just one.
	std::vector<uint8> TooMany = { 3, 0, 0, 0 };
	TooMany.resize(4 + 20, 0);
	// The size is right here, but both entries carry the same key, which is refused.
	std::vector<uint8> Repeated = { 2, 0, 0, 0 };
	for (int32 Copy = 0; Copy < 2; ++Copy)
	{
		const uint8 Entry[] = { 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0 };
		Repeated.insert(Repeated.end(), Entry, Entry + sizeof(Entry));
	}
	// Read as a signed 32-bit count, these bytes give -1.
	const std::vector<uint8> Negative = { 0xFF, 0xFF, 0xFF, 0xFF };

	for (const std::vector<uint8>* Case : std::initializer_list<const std::vector<uint8>*>{ &TooMany, &Repeated, &Negative })
	{
		TArray<uint8> Bytes(Case->data(), int32(Case->size()));
		FMemoryReader Reader(Bytes);
		FCustomVersionContainer Loaded;
		// An entry is put in first, so the final count of 0 proves that a failed load also clears
		// what the container held.
		Loaded.SetVersion(GTestVersionKey, 1, FName());
		Loaded.Serialize(Reader);
		EXPECT_TRUE(Reader.IsError());
		EXPECT_EQ(Loaded.Num(), 0);
	}
}
