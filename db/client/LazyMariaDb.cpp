// The MariaDB client library is loaded when the first connection is made, not at start: most users
// never log to a database, and the library brings TLS and Kerberos with it. These are the client
// functions the database code calls, each handing on to the library's own. Should the library be
// missing, mysql_init() answers nullptr, which the caller takes as a connection that failed.
// A function the database code comes to call must be added here: the link says so.
#include <mysql.h>

#include <dlfcn.h>
#include <mutex>

namespace {

// The library's soname, as the -dev package links it.
constexpr const char* LibraryName = "libmariadb.so.3";

struct Client
{
    decltype(&mysql_init) init = nullptr;
    decltype(&mysql_options) options = nullptr;
    decltype(&mysql_real_connect) realConnect = nullptr;
    decltype(&mysql_close) close = nullptr;
    decltype(&mysql_select_db) selectDb = nullptr;
    decltype(&mysql_real_query) realQuery = nullptr;
    decltype(&mysql_error) error = nullptr;
    decltype(&mysql_thread_id) threadId = nullptr;
    decltype(&mysql_real_escape_string) realEscapeString = nullptr;
    decltype(&mysql_errno) errorNumber = nullptr;
    decltype(&mysql_store_result) storeResult = nullptr;
    decltype(&mysql_num_fields) numFields = nullptr;
    decltype(&mysql_num_rows) numRows = nullptr;
    decltype(&mysql_fetch_row) fetchRow = nullptr;
    decltype(&mysql_fetch_lengths) fetchLengths = nullptr;
    decltype(&mysql_free_result) freeResult = nullptr;
    bool loaded = false;
};

template <typename F> bool resolve(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

Client load()
{
    Client c;
    void* library = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return c;
    }
    c.loaded = resolve(library, "mysql_init", c.init) && resolve(library, "mysql_options", c.options) &&
               resolve(library, "mysql_real_connect", c.realConnect) &&
               resolve(library, "mysql_close", c.close) && resolve(library, "mysql_select_db", c.selectDb) &&
               resolve(library, "mysql_real_query", c.realQuery) &&
               resolve(library, "mysql_error", c.error) && resolve(library, "mysql_thread_id", c.threadId) &&
               resolve(library, "mysql_real_escape_string", c.realEscapeString) &&
               resolve(library, "mysql_errno", c.errorNumber) &&
               resolve(library, "mysql_store_result", c.storeResult) &&
               resolve(library, "mysql_num_fields", c.numFields) &&
               resolve(library, "mysql_num_rows", c.numRows) &&
               resolve(library, "mysql_fetch_row", c.fetchRow) &&
               resolve(library, "mysql_fetch_lengths", c.fetchLengths) &&
               resolve(library, "mysql_free_result", c.freeResult);
    // Kept loaded for the rest of the run, as a linked library would be.
    return c;
}

// Loaded once, from whichever thread connects first.
const Client& client()
{
    static std::once_flag once;
    static Client c;
    std::call_once(once, [] { c = load(); });
    return c;
}

} // namespace

extern "C" {

MYSQL* STDCALL mysql_init(MYSQL* mysql)
{
    return client().loaded ? client().init(mysql) : nullptr;
}

int STDCALL mysql_options(MYSQL* mysql, enum mysql_option option, const void* arg)
{
    return client().options(mysql, option, arg);
}

MYSQL* STDCALL mysql_real_connect(MYSQL* mysql, const char* host, const char* user, const char* passwd,
                                  const char* db, unsigned int port, const char* unix_socket,
                                  unsigned long clientflag)
{
    return client().realConnect(mysql, host, user, passwd, db, port, unix_socket, clientflag);
}

void STDCALL mysql_close(MYSQL* sock)
{
    client().close(sock);
}

int STDCALL mysql_select_db(MYSQL* mysql, const char* db)
{
    return client().selectDb(mysql, db);
}

int STDCALL mysql_real_query(MYSQL* mysql, const char* q, unsigned long length)
{
    return client().realQuery(mysql, q, length);
}

const char* STDCALL mysql_error(MYSQL* mysql)
{
    return client().error(mysql);
}

unsigned long STDCALL mysql_thread_id(MYSQL* mysql)
{
    return client().threadId(mysql);
}

unsigned long STDCALL mysql_real_escape_string(MYSQL* mysql, char* to, const char* from, unsigned long length)
{
    return client().realEscapeString(mysql, to, from, length);
}

unsigned int STDCALL mysql_errno(MYSQL* mysql)
{
    return client().errorNumber(mysql);
}

MYSQL_RES* STDCALL mysql_store_result(MYSQL* mysql)
{
    return client().storeResult(mysql);
}

unsigned int STDCALL mysql_num_fields(MYSQL_RES* result)
{
    return client().numFields(result);
}

my_ulonglong STDCALL mysql_num_rows(MYSQL_RES* result)
{
    return client().numRows(result);
}

MYSQL_ROW STDCALL mysql_fetch_row(MYSQL_RES* result)
{
    return client().fetchRow(result);
}

unsigned long* STDCALL mysql_fetch_lengths(MYSQL_RES* result)
{
    return client().fetchLengths(result);
}

void STDCALL mysql_free_result(MYSQL_RES* result)
{
    client().freeResult(result);
}
}
