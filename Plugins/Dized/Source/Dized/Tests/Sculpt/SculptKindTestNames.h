#pragma once

#include <string>

// Names the typed tests over both sculpt kinds by the kind ("Height", "Volume"): each kind's
// traits give theirs as Name.
//
//     TYPED_TEST_SUITE(VoxelSculptMessages, FSculptMessageKinds, FSculptKindTestNames);
struct FSculptKindTestNames
{
	template <typename KindType>
	static std::string GetName(int)
	{
		return KindType::Name;
	}
};
