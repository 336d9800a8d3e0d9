/*
 * Chooses the database from the prefix of the given text and leaves the opening to that store.
 */
#include "board/store/OpenBoardStore.h"

#include "board/store/SqliteStore.h"
#ifdef KAVORYN_BOARD_POSTGRES
#include "board/store/PostgresStore.h"
#endif

std::unique_ptr<BoardStore> openBoardStore(const std::string& where, std::string& error) {
    // rfind from position 0 tests the prefix alone.
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0) {
#ifdef KAVORYN_BOARD_POSTGRES
        return PostgresStore::open(where, error);
#else
        error = "this board was built without PostgreSQL";
        return nullptr;
#endif
    }
    return SqliteStore::open(where, error);
}
