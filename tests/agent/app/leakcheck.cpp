// Qt 5.15's offscreen platform never frees the screen it makes with the application; full
// stacks are recorded so that this chain is told apart from leaks of our own.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}
