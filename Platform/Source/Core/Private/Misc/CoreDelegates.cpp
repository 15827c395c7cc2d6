#include "Misc/CoreDelegates.h"

// Constant-initialised, so that a binding made by a static initialiser of another translation unit
// is not wiped when this one's initialisers run.
constinit FSimpleMulticastDelegate FCoreDelegates::OnBeginFrame;
constinit FSimpleMulticastDelegate FCoreDelegates::OnEndFrame;
constinit FSimpleMulticastDelegate FCoreDelegates::OnBeginFrameRT;
constinit FSimpleMulticastDelegate FCoreDelegates::OnEndFrameRT;
constinit FSimpleMulticastDelegate FCoreDelegates::OnPostEngineInit;
constinit FSimpleMulticastDelegate FCoreDelegates::OnPreExit;
constinit FSimpleMulticastDelegate FCoreDelegates::OnEnginePreExit;
constinit FSimpleMulticastDelegate FCoreDelegates::OnExit;
