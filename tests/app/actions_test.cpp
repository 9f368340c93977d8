// Send File and Cart Dumping: the selector's choice recorded for the transfer,
// the directory remembered, the tail the tool is given.
#include <string>

#include "app/actions.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "app/transfer_file.h"
#include "dialogs/selector_fixture.h"

namespace selector_test {
namespace {

struct Action {
    const char* what;
    void (*run)();
    const char* title;
    BYTE ctrl;
};
const Action kActions[] = {
    {"Send File", Choose_Send_File, "   Select File to Send   ", 2},
    {"Cart Dumping", Choose_Cart_Dumping, "   Enter Save Name   ", 1},
};

// The tail for the selector's choice, as the screen composes it.
BYTE Compose_Chosen() {
    char file[File_Path_Size];
    Transfer_File(file);
    return Build_Command(file);
}

class Actions : public SelectorTest {
protected:
    void SetUp() override {
        SelectorTest::SetUp();
        Str_Copy(BankModeName, "F8");  // the type the main screen has selected
        Make_File("ROMS/GAME.BIN", 4096);
        Make_File("TOP.BIN", 2048);
    }
    // From the root: into ROMS, then onto GAME.BIN (after "." and "..") and Enter.
    void Pick_Game_In_Roms() {
        script().key(keys::Tab).idle(1).key(keys::Enter).idle(1).key(keys::Down).idle(1).key(keys::Down).idle(1).key(keys::Enter).idle(1);
    }
};

TEST_F(Actions, EachActionOpensTheSelectorWithItsTitleAt16And3) {
    for (const Action& a : kActions) {
        SCOPED_TRACE(a.what);
        const int len = static_cast<int>(std::string(a.title).size());
        std::string title;
        Then([&] { title = Text(X + 24 - len / 2, Y, len); });
        script().key(keys::Esc).idle(1);
        Str_Copy(Path, "C:\\*.*");
        a.run();
        EXPECT_EQ(title, a.title);
    }
}

TEST_F(Actions, AChoiceRecordsTheActionAndRemembersTheDirectory) {
    for (const Action& a : kActions) {
        SCOPED_TRACE(a.what);
        TolvaneCtrl = 0;
        Str_Copy(Path, "C:\\*.*");
        Pick_Game_In_Roms();
        a.run();
        EXPECT_EQ(TolvaneCtrl, a.ctrl);
        EXPECT_STREQ(Path, "C:\\ROMS\\*.*");
        EXPECT_STREQ(File_Path, "C:\\ROMS");
        EXPECT_STREQ(File_Name, "GAME.BIN");
        EXPECT_EQ(Key, 13) << "no action letter is left for the rest of the pass";
        EXPECT_TRUE(Screen_Unchanged());
    }
}

TEST_F(Actions, TheNextChoiceOpensWhereTheLastWasMade) {
    Pick_Game_In_Roms();
    Choose_Send_File();
    std::string field;
    Then([&] { field = Path_Field(); });
    script().key(keys::Esc).idle(1);
    Choose_Send_File();
    EXPECT_EQ(field, "C:\\ROMS\\*.*");
}

TEST_F(Actions, ACancelChangesNothing) {
    const std::vector<platform::KeyStroke> ways[] = {
        {keys::Esc}, {keys::for_char('q')}, {keys::Enter}, {keys::Tab, keys::Enter, keys::Esc}};
    for (const Action& a : kActions) {
        for (const auto& keys_in : ways) {
            SCOPED_TRACE(a.what);
            TolvaneCtrl = 0;
            Str_Copy(Path, "C:\\*.*");
            for (const platform::KeyStroke& k : keys_in) script().key(k).idle(1);
            a.run();
            EXPECT_EQ(Error, 2);
            EXPECT_EQ(TolvaneCtrl, 0);
            EXPECT_STREQ(Path, "C:\\*.*");
            EXPECT_TRUE(Screen_Unchanged());
        }
    }
}

TEST_F(Actions, SendFileInASubdirectoryGivesTheFullNameAtTheTailsEnd) {
    Pick_Game_In_Roms();
    Choose_Send_File();
    ASSERT_EQ(Compose_Chosen(), 1);
    const std::string tail = COMMAND;
    const std::string end = "-tSEND C:\\ROMS\\GAME.BIN";
    ASSERT_GE(tail.size(), end.size());
    EXPECT_TRUE(tail.ends_with(end)) << tail;
}

TEST_F(Actions, AFileInTheRootGivesTheDriveABackslashAndTheName) {
    script().key(keys::Tab).idle(1).key(keys::Down).idle(1).key(keys::Enter).idle(1);  // ROMS, then TOP.BIN
    Choose_Send_File();
    EXPECT_STREQ(Path, "C:\\*.*");
    ASSERT_EQ(Compose_Chosen(), 1);
    const std::string tail = COMMAND;
    EXPECT_TRUE(tail.ends_with(" C:\\TOP.BIN")) << tail;
}

TEST_F(Actions, CartDumpingToANewNameTypedInThePathField) {
    std::string field;
    int rows_used = -1;
    script().key(keys::for_char('p')).idle(1).key(keys::F(1)).idle(1).type("C:\\ROMS\\NEW.BIN").key(keys::Enter).idle(1);
    Then([&] {
        field = Path_Field();
        rows_used = 0;
        for (int i = 0; i < 10; ++i) rows_used += List_Row(i).empty() ? 0 : 1;
    });
    script().key(keys::for_char('o')).idle(1);
    Choose_Cart_Dumping();
    EXPECT_EQ(field, "C:\\ROMS\\NEW.BIN");
    EXPECT_EQ(rows_used, 0) << "nothing matches the new name";
    EXPECT_EQ(TolvaneCtrl, 1);
    EXPECT_STREQ(File_Path, "C:\\ROMS");
    EXPECT_STREQ(File_Name, "NEW.BIN");
    EXPECT_STREQ(Path, "C:\\ROMS\\*.*");
    EXPECT_FALSE(fs::exists(root_ / "c" / "ROMS" / "NEW.BIN")) << "the front end never creates the file";
    ASSERT_EQ(Compose_Chosen(), 1);
    const std::string tail = COMMAND;
    const std::string end = "-tF8 C:\\ROMS\\NEW.BIN";
    EXPECT_TRUE(tail.ends_with(end)) << tail;
}

TEST_F(Actions, ADirectoryTooLongForTheMaskIsRememberedByItsNearestParentThatFits) {
    // C: and eight levels of nine characters make 74; the ninth level brings 77.
    std::string host_dir;
    std::string dos_dir = "C:";
    for (int i = 0; i < 8; ++i) {
        const std::string level = "LEVEL" + std::to_string(100 + i);
        host_dir += level + "/";
        dos_dir += "\\" + level;
    }
    const std::string parent = dos_dir;
    host_dir += "AB";
    dos_dir += "\\AB";
    ASSERT_EQ(dos_dir.size(), 77u);
    Make_Dir(host_dir);
    script().key(keys::for_char('p')).idle(1).key(keys::F(1)).idle(1).type(dos_dir + "\\X").key(keys::Enter).idle(1);
    script().key(keys::for_char('o')).idle(1);
    Choose_Cart_Dumping();
    EXPECT_EQ(TolvaneCtrl, 1);
    EXPECT_EQ(std::string(File_Path), dos_dir);
    EXPECT_STREQ(File_Name, "X");
    EXPECT_EQ(std::string(Path), parent + "\\*.*");
}

TEST_F(Actions, ATypedPathInAMissingDirectoryIsDropped) {
    std::string field;
    script().key(keys::for_char('p')).idle(1).key(keys::F(1)).idle(1).type("C:\\NOWHERE\\NEW.BIN").key(keys::Enter).idle(1);
    Then([&] { field = Path_Field(); });
    script().key(keys::Esc).idle(1);
    Choose_Cart_Dumping();
    EXPECT_EQ(field, "C:\\*.*");
    EXPECT_EQ(TolvaneCtrl, 0);
}

TEST_F(Actions, EscInThePathEditorReloadsTheSameDirectoryFromItsTop) {
    for (int i = 0; i < 15; ++i) Make_File("F" + std::to_string(10 + i) + ".BIN", 1);
    std::string top_paged, top_after;
    script().key(keys::PgDn).idle(1);
    Then([&] { top_paged = List_Row(0); });
    script().key(keys::for_char('p')).idle(1).type("XYZ").key(keys::Esc).idle(1);
    Then([&] { top_after = List_Row(0); });
    script().key(keys::Esc).idle(1);
    Choose_Send_File();
    EXPECT_EQ(top_paged, "F17.BIN");  // 17 entries: the last window starts at 7
    EXPECT_EQ(top_after, "F10.BIN");
    EXPECT_EQ(TolvaneCtrl, 0);
}

TEST_F(Actions, DumpAndSendTailsDifferOnlyInTheTypePiece) {
    std::string tails[2];
    for (int i = 0; i < 2; ++i) {
        Str_Copy(Path, "C:\\*.*");
        Pick_Game_In_Roms();
        kActions[i].run();
        ASSERT_EQ(Compose_Chosen(), 1);
        tails[i] = COMMAND;
    }
    std::string dump_as_send = tails[1];
    const size_t at = dump_as_send.find("-tF8 ");
    ASSERT_NE(at, std::string::npos) << tails[1];
    dump_as_send.replace(at, 5, "-tSEND ");
    EXPECT_EQ(dump_as_send, tails[0]);
}

}  // namespace
}  // namespace selector_test
