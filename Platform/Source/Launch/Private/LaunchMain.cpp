#include "CoreTypes.h"

#include <cstdio>

int main(int argc, char** argv)
{
	std::printf("Kavri: starting\n");
	std::printf("Kavri: shut down\n");
	return 0;
}
