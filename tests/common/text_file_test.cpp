/*
 * Checks the text-file helpers. Text converts between UTF-8 and Windows-1252 in both directions.
 * writeTextFile converts a list of lines to Windows-1252 and ends each with CRLF. The write tests
 * expect it to replace a file without leaving a temporary beside it. It must throw FileWriteError
 * naming the path when the folder is missing, is a file or cannot be written, and it must never
 * create folders.
 */
#include "common/text_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/test_support.hpp"
#include "support/unwritable.hpp"

namespace fs = std::filesystem;

namespace pendolia {
namespace {

TEST(Windows1252, EncodesWhatItCanHoldAndMarksTheRest)
{
    // Characters outside Windows-1252 and malformed UTF-8 become "?". The invalid multi-byte cases
    // give one mark per byte, two for the overlong pair and three for the encoded surrogate, while
    // a well-formed character that Windows-1252 lacks gives a single mark.
    const std::pair<const char*, const char*> cases[] = {
        {"º", "\xba"},   {"ó", "\xf3"},   {"ñ", "\xf1"},     {"Ñ", "\xd1"},  {"€", "\x80"},
        {"Œ", "\x8c"},   {"ž", "\x9e"},   {"—", "\x97"},     {"Ÿ", "\x9f"},  {"abc 1-2", "abc 1-2"},
        {"中", "?"},     {"😀", "?"},     {"\xc3", "?"},     {"\x80", "?"},  {"\xc0\xaf", "??"},
        {"\xed\xa0\x80", "???"},          {"\xc2\x81", "?"}, {"Nº 7 año", "N\xba 7 a\xf1o"},
    };
    for (const auto& [utf8, cp1252] : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(toWindows1252(utf8), cp1252);
    }
}

TEST(Windows1252, EveryDefinedByteReadsBackTheSame)
{
    // The five bytes listed have no character in Windows-1252 and each reads as the same
    // three-byte marker. Every other byte from 1 to 255 must come back unchanged after the round
    // trip through UTF-8.
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string text = fromWindows1252(byte);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            EXPECT_EQ(text, "\xef\xbf\xbd") << b;
            continue;
        }
        EXPECT_EQ(toWindows1252(text), byte) << b;
    }
    EXPECT_EQ(fromWindows1252("\x80 \xf1"), "€ ñ");
}

TEST(WriteTextFile, Windows1252WithCrLfAfterEveryLine)
{
    test::TempDir dir;
    const fs::path file = dir / "sport DCategoria A.txt";
    writeTextFile(file, {"  1     07-123", "Peña", ""});
    // Every line, including the empty last one, ends in CRLF, and ñ is stored as one byte. An
    // empty line list still creates a file, of zero bytes.
    EXPECT_EQ(test::readFile(file), "  1     07-123\r\nPe\xf1" "a\r\n\r\n");
    writeTextFile(dir / "empty.txt", {});
    EXPECT_TRUE(fs::exists(dir / "empty.txt"));
    EXPECT_EQ(fs::file_size(dir / "empty.txt"), 0u);
}

TEST(WriteTextFile, ReplacesAnEarlierFileAndLeavesNoTemporaryFile)
{
    test::TempDir dir;
    const fs::path file = dir / "Claf0701.txt";
    // The earlier file is longer, so a write that left its tail behind would show in the content.
    test::writeFile(file, "an earlier and much longer file\r\nwith two lines\r\n");
    writeTextFile(file, {"new"});
    EXPECT_EQ(test::readFile(file), "new\r\n");
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // Only the written file remains in the folder.
    EXPECT_EQ(entries, 1u);
}

TEST(WriteTextFile, AnUnwritableFolderFailsNamingThePath)
{
    test::TempDir dir;
    test::writeFile(dir / "a file", "x");
    const fs::path targets[] = {dir / "no such folder" / "list.txt", dir / "a file" / "list.txt"};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.string());
        try {
            writeTextFile(target, {"x"});
            ADD_FAILURE() << "no error";
        } catch (const FileWriteError& e) {
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
        }
    }
    // The missing-folder target must fail rather than create the folder.
    EXPECT_FALSE(fs::exists(dir / "no such folder")); // folders are not created here
}

TEST(WriteTextFile, AReadOnlyFolderKeepsTheEarlierFile)
{
    test::TempDir dir;
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    test::writeFile(locked / "list.txt", "old\r\n");
    {
        MAKE_UNWRITABLE(readOnly, locked);
        EXPECT_THROW(writeTextFile(locked / "list.txt", {"new"}), FileWriteError);
    }
    EXPECT_EQ(test::readFile(locked / "list.txt"), "old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1); // no temporary file left
}

TEST(WriteTextFile, AFolderInTheWayIsAnError)
{
    test::TempDir dir;
    fs::create_directory(dir / "list.txt");
    // A folder at the target path makes the write fail even though the folder holding it is
    // writable.
    EXPECT_THROW(writeTextFile(dir / "list.txt", {"x"}), FileWriteError);
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u); // the temporary file was removed
}

} // namespace
} // namespace pendolia
