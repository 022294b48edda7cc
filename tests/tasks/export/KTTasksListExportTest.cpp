/*
 * Exports a task list's records to CSV and checks the bytes, the fields as an independent reader
 * sees them, and the default path. Tests add tasks and records to the list, write it to a
 * temporary folder and pass the file to Python's csv module, so quoting is judged by another
 * implementation. Start dates depend on the locale and are compared with the calendar's own
 * formatting instead of fixed text.
 */
#include "platform/foundation/Calendar.h"
#include "tasks/KTTasksList.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/TemporaryFolder.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string fileText(const std::string& path) {
    // Binary mode keeps the \r row ends as they were written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rows as Python's csv module reads them: one escaped field a line, "--" after each row.
std::string readByPython(const std::string& path) {
    // newline="" hands the \r row ends to the csv module untranslated, and unicode_escape turns
    // line breaks inside a field into visible text, so a field cannot spread over several output
    // lines.
    const std::string command =
        "python3 -c 'import csv,sys\n"
        "for row in csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\")):\n"
        "    print(\"\\n\".join(f.encode(\"unicode_escape\").decode() for f in row)); print(\"--\")' " +
        path;
    std::string out;
    // If Python cannot be started the result is empty, and the field count check in the caller
    // fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class ExportTest : public ::testing::Test {
  protected:
    std::shared_ptr<KTTask> addTask(const std::string& title) {
        auto task = ZKTreeItem::create<KTTask>();
        task->setTitle(title);
        task->setNeedsReloading(false);
        list->tasksContainer()->addChild(task, 0);
        return task;
    }
    std::shared_ptr<KTPomodoro> addRecord(const std::string& taskID, double length) {
        // Raised before use, so the first record starts at 1'700'003'600, the value the start date
        // check below relies on. Each later record starts an hour after the one before, in the
        // order of the rows.
        start += 3600;
        auto record = KTPomodorosContainer::pomodoroWith(length, taskID, start);
        list->pomodorosContainer()->addChild(record, list->pomodorosContainer()->totalChildsCount());
        return record;
    }
    std::string exported() {
        const std::string path = folder.path() + "/out.csv";
        bool succeeded = false;
        // The callback must have run by the time the call returns, since the flag is checked right
        // after it.
        list->saveInCSVAtPath(
            path, [&](bool ok, const std::string& written) { succeeded = ok && written == path; });
        EXPECT_TRUE(succeeded);
        return path;
    }

    TemporaryFolder folder;
    FakeScheduler scheduler;
    double start = 1'700'000'000;
    std::shared_ptr<KTTasksList> list = ZKTreeItem::create<KTTasksList>();
};

} // namespace

TEST_F(ExportTest, WithoutRecordsOnlyTheHeaderLines) {
    // Rows end with \r alone, and the second row is four empty fields.
    EXPECT_EQ(fileText(exported()), "Start date, Duration, Assigned task, Task state \r,,,\r");
}

TEST_F(ExportTest, FieldsReadBackExactly) {
    auto done = addTask("buy milk, eggs");
    done->setCompletionState(3);
    addRecord(done->ID(), 1500);
    // 1530 seconds are 25.5 minutes and are exported as 26.
    addRecord(addTask("say \"hi\"")->ID(), 1530);
    addRecord(addTask("line\rreturn")->ID(), 60);
    addRecord(addTask("line\nfeed")->ID(), 60);
    // Titles a spreadsheet would run as formulas are written as text; others keep their dash.
    for (const char* title : {"=SUM(A1)", "+1", "-2+3", "@cmd", "\rCR", "a-b", "not \xFFUTF-8"})
        addRecord(addTask(title)->ID(), 60);
    // No task has this id, so the row carries the default task's title "Other" and the state "To
    // Do ".
    addRecord("deleted", 60);
    // This rest record and the next one, in state 4, get no row: 14 records are added and 12 rows
    // expected.
    addRecord(done->ID(), 60)->setIsRest(true);
    addRecord(done->ID(), 60)->setCompletionState(4);

    std::string rows = readByPython(exported());
    // The start column depends on the locale; compare the rest of each row.
    std::vector<std::string> fields;
    std::istringstream lines(rows);
    for (std::string line; std::getline(lines, line);)
        fields.push_back(line);
    // Duration in minutes, title and task state, with the state's trailing space. A line feed in a
    // title becomes a space while \r is kept, and the invalid byte 0xFF becomes U+FFFD.
    const std::vector<std::vector<std::string>> expected = {
        {"25", "buy milk, eggs", "Done "},
        {"26", "say \"hi\"", "To Do "},
        {"1", "line\\rreturn", "To Do "},
        {"1", "line feed", "To Do "},
        {"1", "'=SUM(A1)", "To Do "},
        {"1", "'+1", "To Do "},
        {"1", "'-2+3", "To Do "},
        {"1", "'@cmd", "To Do "},

        {"1", "'\\rCR", "To Do "},
        {"1", "a-b", "To Do "},
        {"1", "not \\ufffdUTF-8", "To Do "},
        {"1", "Other", "To Do "},
    };
    // Header, the empty row, then one row per record: four fields and "--" each.
    ASSERT_EQ(fields.size(), 5u + 5u + expected.size() * 5u) << rows;
    // One formatter for the export gives the text a new one per date would.
    auto calendar = Calendar::current();
    std::string firstStart =
        calendar->format(1'700'003'600, calendar->stylePattern(DateStyle::Medium, DateStyle::Medium));
    // Commas in the formatted date become spaces in the export, so the expected text gets the same
    // treatment.
    for (char& c : firstStart)
        if (c == ',') c = ' ';
    // The searched text begins with the \r that ends the empty row, so it is found at the length
    // of the header and empty row without that \r.
    EXPECT_EQ(list->csvText().find("\r" + firstStart + ",25,"),
              std::string("Start date, Duration, Assigned task, Task state \r,,,").size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::size_t at = 10 + i * 5;
        EXPECT_EQ(fields[at].find(','), std::string::npos);
        EXPECT_EQ((std::vector<std::string>(fields.begin() + at + 1, fields.begin() + at + 4)), expected[i]);
        EXPECT_EQ(fields[at + 4], "--");
    }
}

TEST_F(ExportTest, DefaultPathIsInThePrivateTemporaryFolder) {
    const std::string path = KTTasksList::defaultPath();
    // 13 is the length of the expected file name with its slash. The next check makes sure the
    // file does not lie directly in /tmp.
    EXPECT_EQ(path.substr(path.size() - 13), "/Trellune.csv");
    EXPECT_EQ(path.rfind("/tmp/Trellune.csv"), std::string::npos);
}
