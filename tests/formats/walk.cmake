# The walk test indexes a folder of documents through the agent's walk.
target_link_libraries(test_formats PRIVATE trx_test_walk)
