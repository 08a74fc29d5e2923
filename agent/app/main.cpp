// trovarexagent: the background indexing agent.
#include "agent/agentmain.h"

int main(int argc, char **argv)
{
    return agentMain(argc, argv);
}
