# The search task tests run over indexes built by the agent's walk.
target_link_libraries(test_search PRIVATE trx_test_walk)
