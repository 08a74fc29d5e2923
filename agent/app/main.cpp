// trovarexagent: the background indexing agent.
#include "agent/agentmain.h"
#include "platform/memory.h"

int main(int argc, char **argv)
{
    plat::useOneHeap();
    return agentMain(argc, argv);
}
