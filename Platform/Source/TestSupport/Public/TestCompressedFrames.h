#pragma once

#include "CoreTypes.h"

#include <vector>

// Hand-made frames of the platform codec's payload format, for tests that need a payload whose
// headers say one thing and whose blocks hold another, which no compressor writes:
//
//	std::vector<uint8> Payload;
//	AppendTestFrameHeader(Payload, 1 << 30);                          // claims a gigabyte
//	AppendTestRawBlock(Payload, std::vector<uint8>(1000, 7), true);    // holds 1000 bytes
//
// A frame is a header recording its content size, then blocks, the last one flagged; no
// checksum is written.
inline void AppendTestFrameHeader(std::vector<uint8>& Out, uint32 ContentSize)
{
	// Magic, then a descriptor for one segment, a four-byte content size and no checksum.
	for (const uint8 Byte : { uint8(0x28), uint8(0xB5), uint8(0x2F), uint8(0xFD), uint8(0xA0) })
	{
		Out.push_back(Byte);
	}
	for (int32 Shift = 0; Shift < 32; Shift += 8)
	{
		Out.push_back(uint8(ContentSize >> Shift));
	}
}

// Kind: 0 raw, 1 one byte repeated (Size times), 2 compressed.
inline void AppendTestBlockHeader(std::vector<uint8>& Out, uint32 Kind, uint32 Size, bool bLast)
{
	const uint32 Header = (Size << 3) | (Kind << 1) | (bLast ? 1u : 0u);
	for (int32 Shift = 0; Shift < 24; Shift += 8)
	{
		Out.push_back(uint8(Header >> Shift));
	}
}

inline void AppendTestRawBlock(std::vector<uint8>& Out, const std::vector<uint8>& Bytes, bool bLast)
{
	AppendTestBlockHeader(Out, 0, uint32(Bytes.size()), bLast);
	Out.insert(Out.end(), Bytes.begin(), Bytes.end());
}

// The least compressed block: one literal byte and no sequences, so it decodes to one byte.
inline void AppendTestTinyCompressedBlock(std::vector<uint8>& Out, uint8 Literal, bool bLast)
{
	AppendTestBlockHeader(Out, 2, 3, bLast);
	for (const uint8 Byte : { uint8(1 << 3), Literal, uint8(0) })
	{
		Out.push_back(Byte);
	}
}
