// ConnectionPool: the few database connections one board process holds, lent to one thread at a
// time. Owned by its store; both databases use it, each saying how to open, check and close its
// own kind of connection. Its one rule: a connection that comes back broken (lost, or still
// inside a transaction) is closed, never lent again, so the next call starts from a fresh one.
#pragma once

#include "board/store/StoreError.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

template <typename Connection> class ConnectionPool {
  public:
    struct Driver {
        std::function<Connection*(std::string& error)> open; // null with a one-line reason
        std::function<bool(Connection*)> healthy;            // fit to lend to the next caller
        std::function<void(Connection*)> close;
    };

    // A connection borrowed for one call; given back (or dropped, when broken) by its destructor.
    class Lease {
      public:
        explicit Lease(ConnectionPool& p) : pool(p), db(p.borrow()) {}
        ~Lease() { pool.giveBack(db); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

      private:
        ConnectionPool& pool;

      public:
        Connection* const db;
    };

    explicit ConnectionPool(Driver d, int most = kMaxConnections) : driver(std::move(d)), most(most) {}
    ~ConnectionPool() {
        for (Connection* c : idle)
            driver.close(c);
    }

    // The store's first connection, already opened to make the tables: lent like any other.
    void adopt(Connection* c) {
        std::lock_guard<std::mutex> hold(lock);
        idle.push_back(c);
        ++opened;
    }

    int openConnections() const {
        std::lock_guard<std::mutex> hold(lock);
        return opened;
    }

    static constexpr int kMaxConnections = 8;

  private:
    Connection* borrow() {
        std::unique_lock<std::mutex> hold(lock);
        free.wait(hold, [this] { return !idle.empty() || opened < most; });
        if (!idle.empty()) {
            Connection* c = idle.back();
            idle.pop_back();
            return c;
        }
        ++opened; // counted before connecting, so waiting threads do not all connect at once
        hold.unlock();
        std::string error;
        Connection* c = driver.open(error);
        if (c)
            return c;
        forget();
        throw StoreError(error);
    }

    void giveBack(Connection* c) {
        if (driver.healthy(c)) {
            std::lock_guard<std::mutex> hold(lock);
            idle.push_back(c);
            free.notify_one();
            return;
        }
        driver.close(c);
        forget();
    }

    void forget() {
        std::lock_guard<std::mutex> hold(lock);
        --opened;
        free.notify_one();
    }

    Driver driver;
    const int most;
    mutable std::mutex lock;
    std::condition_variable free;
    std::vector<Connection*> idle; // owned; closed by the destructor
    int opened = 0;                // lent or idle, at most `most`
};
