#include "Misc/CString.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace UE::Core::Private
{
	double ParseDouble(const char* Text)
	{
		// from_chars does not read a leading '+', which atof-style parsing accepts.
		const char* Begin = Text[0] == '+' ? Text + 1 : Text;
		double Value = 0.0;
		const std::from_chars_result Result = std::from_chars(Begin, Begin + std::strlen(Begin), Value);
		if (Result.ec == std::errc::result_out_of_range)
		{
			return std::strtod(Begin, nullptr);
		}
		return Result.ec == std::errc() ? Value : 0.0;
	}
}
