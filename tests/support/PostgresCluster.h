#pragma once
// The PostgreSQL server the tests run against, and a fresh schema on it for each test, so that
// tests run in parallel without seeing each other's tables. The server is the one named by
// OUTPOST_TEST_POSTGRES (scripts/test starts one for the whole run); without it, a developer's
// test process starts a throwaway cluster of its own through scripts/postgres-cluster and stops
// it at exit. Under CI the variable must be set: its absence is an error, so no PostgreSQL test
// is silently skipped or quietly slowed down. It does not know the service's tables.

#include <memory>
#include <string>

namespace testing_support {

class PostgresCluster {
public:
    // The cluster of this test process. Throws std::runtime_error when there is none to be had.
    static PostgresCluster& Shared();

    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // The URL of the cluster's maintenance database.
    const std::string& url() const { return url_; }
    // Creates an empty schema of a name no other test uses and answers it.
    std::string CreateSchema();
    // The URL that makes `schema` the connection's first and only schema.
    std::string UrlOf(const std::string& schema) const;
    void DropSchema(const std::string& schema);
    // Runs SQL without parameters on the maintenance database.
    void Execute(const std::string& sql);

private:
    PostgresCluster(std::string url, std::string ownFolder);

    std::string url_;
    std::string ownFolder_;  // the folder of a cluster this process started, or empty
};

}  // namespace testing_support
