// StoreError: what a BoardStore throws when its database fails (cannot be opened or reached, a
// statement fails, a transaction cannot commit). Every store throws this and nothing else for a
// database's failure, so the board can answer 503 and log the cause for that, and tell it apart
// from a fault of its own.
#pragma once

#include <stdexcept>

class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
