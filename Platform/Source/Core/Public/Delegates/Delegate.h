#pragma once

#include "CoreTypes.h"
#include "Delegates/IDelegateInstance.h"
#include "Delegates/DelegateSignatureImpl.h"
#include "Delegates/MulticastDelegateBase.h"
#include "Delegates/DelegateCombinations.h"

// The delegate used for "something happened" notifications without arguments.
DECLARE_DELEGATE(FSimpleDelegate);
DECLARE_MULTICAST_DELEGATE(FSimpleMulticastDelegate);
