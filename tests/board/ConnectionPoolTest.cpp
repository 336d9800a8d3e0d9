// The stores' shared pool, on fake connections: a broken one is dropped, never lent again, and
// the pool never holds more than its limit.
#include "board/store/ConnectionPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The serial tells one connection from another; broken is set by a test while it holds the
// connection and read by the driver's health check.
struct FakeConnection {
    int serial = 0;
    bool broken = false;
};

// The driver's callbacks capture this object's address, so it has to outlive the pool. Each test
// declares it before the pool, and so it is destroyed after it.
struct FakeDatabase {
    int opened = 0, closed = 0;
    bool refuse = false;

    ConnectionPool<FakeConnection>::Driver driver() {
        // The three callbacks are, in order, open, health check and close. A failed open returns
        // null and puts its reason in `error`.
        return {[this](std::string& error) -> FakeConnection* {
                    if (refuse) {
                        error = "refused";
                        return nullptr;
                    }
                    // The count is raised before use, so serials start at 1 and are not repeated.
                    // A refused open leaves the count alone.
                    return new FakeConnection{++opened};
                },
                [](FakeConnection* c) { return !c->broken; },
                [this](FakeConnection* c) {
                    ++closed;
                    delete c;
                }};
    }
};

using Pool = ConnectionPool<FakeConnection>;

} // namespace

TEST(ConnectionPool, AHealthyConnectionIsLentAgainABrokenOneIsClosedAndReplaced) {
    FakeDatabase db;
    Pool pool(db.driver());
    int first = 0;
    {
        // A lease gives its connection back when it goes out of scope, hence the inner blocks.
        Pool::Lease a(pool);
        first = a.db->serial;
    }
    {
        Pool::Lease again(pool);
        EXPECT_EQ(again.db->serial, first) << "a healthy connection should be reused";
        // Broken while on loan, so the fault is found at the return: closed is already 1 when the
        // block has ended.
        again.db->broken = true;
    }
    EXPECT_EQ(db.closed, 1) << "the broken connection should be closed when given back";
    EXPECT_EQ(pool.openConnections(), 0);
    Pool::Lease fresh(pool);
    EXPECT_NE(fresh.db->serial, first) << "a broken connection was lent again";
}

TEST(ConnectionPool, AConnectionThatCannotBeOpenedThrowsAndFreesItsPlace) {
    FakeDatabase db;
    Pool pool(db.driver(), 1);
    db.refuse = true;
    EXPECT_THROW(Pool::Lease failed(pool), std::runtime_error);
    EXPECT_EQ(pool.openConnections(), 0);
    db.refuse = false;
    Pool::Lease works(pool); // would wait forever if the failed attempt still held the one place
    EXPECT_EQ(pool.openConnections(), 1);
}

TEST(ConnectionPool, ManyThreadsShareAtMostTheLimit) {
    FakeDatabase db;
    Pool pool(db.driver(), 3);
    std::atomic<int> inUse{0}, most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 12; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                Pool::Lease l(pool);
                const int now = ++inUse;
                // Raises `most` to `now` without a lock. A failed exchange reloads `seen`, so the
                // loop ends once this thread's value is stored or another has stored one at least
                // as high.
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                // Yielding while the lease is held gives other threads a chance to overlap with
                // this one.
                std::this_thread::yield();
                --inUse;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_LE(most.load(), 3);
    EXPECT_GE(most.load(), 2) << "the threads never overlapped: the test proves nothing";
    // 2400 leases (12 threads of 200) on at most three opened connections: healthy ones are
    // reused, not reopened.
    EXPECT_LE(db.opened, 3);
}
