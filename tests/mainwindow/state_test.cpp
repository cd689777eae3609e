/*
 * Checks the state a new window starts with, the table and the locked values that hold its shared
 * data, and the life of the single window instance. Most window state is read straight from
 * members, while filelist, faillist and the current file names go through a guard with get() or
 * with(). The last test follows one instance from its first reference, through handlers that refer
 * to it again, to its deletion.
 */
#include "mainwindow/mainmodule.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(WindowState, DefaultsWhenMade) {
    mainmodule w;
    // These values are cell positions in a list row, so code that reads or fills rows depends on
    // them. Nothing here names 12 to 14, which is why fulldate follows 11 with 15.
    const std::pair<std::int64_t, std::int64_t> columns[] = {
        {w.iFilename, 0},         {w.iCreationDate, 1},     {w.iModificationDate, 2}, {w.iExifDate, 3},
        {w.iFullPath, 4},         {w.sCreationDate, 5},     {w.sModificationDate, 6}, {w.sExifDate, 7},
        {w.oCreationDate, 8},     {w.oModificationDate, 9}, {w.oExifDate, 10},        {w.oexifgood, 11},
        {w.fulldate, 15},
    };
    for (const auto& [value, expected] : columns) EXPECT_EQ(value, expected);

    // Rows count from 0, so -1 stands for no current row.
    EXPECT_EQ(w.currentrow, -1);
    EXPECT_FALSE(w.multiselect || w.isdirty || w.reacttochange || w.gotprog || w.isrunning || w.ibackuporg || w.mt);
    EXPECT_FALSE(w.bcreationdate || w.bmodificationdate || w.bexifdate);
    // The last row and column are indexes, not counts: 0 and 0 mean one empty cell, not an empty
    // table.
    w.filelist.with([](const TextTable& t) {
        EXPECT_EQ(t.lastRow(), 0);
        EXPECT_EQ(t.lastColumn(), 0);
        EXPECT_EQ(t.at(0, 0), "");
    });
    EXPECT_EQ(w.llistcount, 0);
    EXPECT_TRUE(w.faillist.get().isEmpty());
    EXPECT_TRUE(w.sandboxfolder.isEmpty() && w.listoffolder.isEmpty());
    for (const auto* n : {&w.fstx, &w.fend, &w.sstx, &w.ssend, &w.tttx, &w.ttend, &w.fttx, &w.ftend, &w.thecurrentno,
                          &w.thecurrentno1, &w.thecurrentno2, &w.thecurrentno3})
        EXPECT_EQ(n->load(), 0);
    EXPECT_FALSE(w.boliao);
    EXPECT_FALSE(w.boliao1);
    EXPECT_TRUE(w.boliao2);
    EXPECT_TRUE(w.boliao3);
    for (const auto* name : {&w.cfilename, &w.cfilename1, &w.cfilename2, &w.cfilename3, &w.ibackuppath})
        EXPECT_EQ(name->get(), "");
    EXPECT_FALSE(w.orgfolder.get() || w.tf || w.thesavefolder || w.fx);
    EXPECT_TRUE(w.scopedfolder.isEmpty());
    EXPECT_EQ(w.MainToolbar, nullptr);

    ASSERT_NE(w.Timer1, nullptr);
    EXPECT_TRUE(w.Timer1->Enabled());
    EXPECT_EQ(w.Timer1->Period(), 100);
    EXPECT_TRUE(w.Timer1->repeating());
    // The window never gets smaller than its content area's design size.
    w.show();
    w.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(w.content()->size(), QSize(930, 650));
}

TEST(WindowState, TextTableKeepsCellsAcrossARedim) {
    TextTable t;
    // redim takes the highest indexes, so (2, 11) gives 3 rows of 12 cells, 36 in all.
    t.redim(2, 11);
    EXPECT_EQ(t.cellCount(), 36);
    t.at(1, 4) = "path";
    t.redim(3, 11);
    EXPECT_EQ(t.at(1, 4), "path");
    EXPECT_EQ(t.at(3, 11), "");
    // A last row of -1 gives 0 rows of 12 cells, so even at(0, 0) is out of range and throws.
    t.redim(-1, 11);  // an empty list
    EXPECT_EQ(t.lastRow(), -1);
    EXPECT_EQ(t.cellCount(), 0);
    EXPECT_THROW(t.at(0, 0), std::out_of_range);
    t.redim(0, 0);
    EXPECT_EQ(t.at(0, 0), "");
}

TEST(WindowState, SharedTextsAreSafeFromTwoThreads) {
    Guarded<QStringList> list;
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) list.with([&](QStringList& l) { l << QString::number(i); });
    });
    // Both threads append to the same list, 2000 texts each; a lost append would show as a size
    // below 4000.
    for (int i = 0; i < 2000; ++i) list.with([&](QStringList& l) { l << "main"; });
    worker.join();
    EXPECT_EQ(list.get().size(), 4000);
}

// The first reference makes the window in two steps; a reference made while its opening steps
// run gets the same window, and so does every later one.
TEST(WindowState, OneInstanceAlsoWhenReferredToWhileItOpens) {
    // The subsystems' opening steps touch the preferences and the application-support folder.
    QTemporaryDir home;
    const char* const vars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
    std::vector<QByteArray> saved;
    for (const char* var : vars) {
        saved.push_back(qgetenv(var));
        qputenv(var, (home.path() + "/" + var).toUtf8());
    }
    // An instance left by another test would already be open, and its opening could not be counted
    // here.
    ASSERT_FALSE(mainmodule::exists());
    std::vector<mainmodule*> seen;
    int openings = 0;
    // The callback gets the window before its opening steps run. The handlers bound in it then
    // call instance() in the middle of the opening, which must hand back this window and not start
    // a second opening.
    mainmodule& w = mainmodule::instanceWith([&](mainmodule& made) {
        // Handlers bound before the opening steps run, as the subsystems bind theirs.
        made.dCreationTime->Open = [&] { seen.push_back(&mainmodule::instance()); };
        made.Opening = [&] {
            ++openings;
            seen.push_back(&mainmodule::instance());
        };
    });
    EXPECT_EQ(openings, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], &w);
    EXPECT_EQ(seen[1], &w);
    EXPECT_EQ(&mainmodule::instance(), &w);
    EXPECT_EQ(openings, 1);
    EXPECT_TRUE(w.isVisible());
    // The test deletes the instance itself, and exists() must follow. The environment is put back
    // afterwards, so the window is gone before the paths change.
    delete &w;
    EXPECT_FALSE(mainmodule::exists());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // qgetenv gives an empty array for a variable that was not set, so such a one is removed
        // again and not left behind with an empty value.
        if (saved[i].isEmpty()) qunsetenv(vars[i]);
        else qputenv(vars[i], saved[i]);
    }
}
