# The mail plug-ins are walked into an index by the agent's walk.
target_link_libraries(test_mail PRIVATE trx_test_walk)
