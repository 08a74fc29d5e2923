// Qt 5.15's offscreen platform never frees the screen it creates with the application, so
// the leak checker is told about that one allocation chain. Full stacks are recorded at each
// allocation so that the chain is told apart from leaks of our own.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}
