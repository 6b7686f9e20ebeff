// Writes the backup archives of this folder, the seeds of the restore's fuzz target: small archives as a
// restore meets them, of an empty database (16 pages), so that the fuzzer spends its time on the archive
// and the checks rather than on pages of cipher text. The database in them is keyed as the program keys
// its own, with its page size (a file of the library's own 1 KiB pages is tried with the program's size
// first, which costs every check and opening a second derivation of the key), and holds the program's
// schema (store/schema.sql, so run it from the top of the source tree). The cipher salts each file anew,
// so the output differs from run to run; re-run only when the set of seeds changes or the schema does:
//
//   g++ -std=c++20 -DSQLITE_HAS_CODEC -I. tests/data/backup/make_backups.cpp components/db/SqliteCipher.cpp \
//       -o /tmp/make_backups $(pkg-config --cflags --libs sqlcipher libzip) && /tmp/make_backups tests/data/backup
//
// backup.zip is the database entry deflated, as a backup writes it; with_settings_stored.zip holds other
// entries and a folder before it and stores it uncompressed. The rest are refused: empty_database.zip holds
// an empty entry, which opens with any key and lacks the tables; no_database.zip holds the settings alone;
// two_databases.zip holds two empty entries of the database's name, which no honest writer makes.

#include "store/DatabaseCipher.h"

#include <sqlite3.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

const char *const EntryName = "Quelmar_Zorvent.db";

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "make_backups: %s\n", what.c_str());
    std::exit(1);
}

std::string database(const std::string &scratch)
{
    std::remove(scratch.c_str());
    {
        std::string error;
        if (!CreateSqliteDatabase(scratch, ItemDatabaseCipher, "store/schema.sql", error))
            fail(scratch + ": " + error);
    }
    std::ifstream in(scratch, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(scratch.c_str());
    return bytes;
}

struct Entry {
    std::string name; // ending in "/" for a folder
    std::string bytes;
    bool deflated = true;
};

void write(const std::string &fileName, const std::vector<Entry> &entries)
{
    int code = 0;
    zip_t *archive = zip_open(fileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        fail(fileName + ": cannot create");
    for (const Entry &e : entries) {
        if (e.name.back() == '/') {
            if (zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                fail(zip_strerror(archive));
            continue;
        }
        zip_source_t *source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0)
            fail(zip_strerror(archive));
        if (zip_set_file_compression(archive, zip_uint64_t(index), e.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                     e.deflated ? 1 : 0)
            != 0)
            fail(zip_strerror(archive));
    }
    if (zip_close(archive) != 0)
        fail(zip_strerror(archive));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        fail("usage: make_backups <folder>");
    const std::string folder = argv[1];
    const std::string db = database(folder + "/scratch.db");
    write(folder + "/backup.zip", {{EntryName, db}});
    write(folder + "/with_settings_stored.zip",
          {{"Zorvent_Config.ini", "[System]\r\nSkin=Caramel.skinres\r\n", true},
           {"backup/", {}},
           {EntryName, db, false}});
    write(folder + "/empty_database.zip", {{EntryName, {}}});
    write(folder + "/no_database.zip", {{"Zorvent_Config.ini", "[System]\r\n"}});
    // The writer takes no name twice: the second entry is renamed in place, in both of its headers.
    const std::string twice = folder + "/two_databases.zip";
    std::string other = EntryName;
    other.back() = 'X';
    write(twice, {{EntryName, {}}, {other, {}}});
    std::string bytes;
    {
        std::ifstream in(twice, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (std::size_t at = bytes.find(other); at != std::string::npos; at = bytes.find(other, at))
        bytes.replace(at, other.size(), EntryName);
    std::ofstream(twice, std::ios::binary | std::ios::trunc) << bytes;
    return 0;
}
