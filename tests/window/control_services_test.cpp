#include "window/control_services.h"

#include <gtest/gtest.h>

#include <random>

namespace tolvani {
namespace {

// The user clicks a row as the window shows it, while another thread has already deleted
// or added rows the window has not shown yet: the selection is the row clicked, not
// whatever row now stands at the clicked index.
TEST(SelectionFromView, IsTheRowClickedWhileOtherThreadsChangeTheList) {
    constexpr ControlId kList = ControlId::FullResultList;
    ControlServices ui;
    for (int i = 0; i < 5; ++i)
        ui.append_row(kList, {std::to_string(i), "t", "link " + std::to_string(i), "", ""});
    ui.take_changes();  // the window now shows rows 0..4

    const auto clicked = [&](int view_row) {
        ui.set_selection_from_view(kList, view_row);
        const int row = ui.current_selection(kList);
        return row < 0 ? Text("(none)") : ui.cell_text(kList, row, ResultColumn::Link);
    };
    EXPECT_EQ(clicked(3), "link 3");  // nothing changed meanwhile

    ui.delete_row(kList, 0);  // not shown yet
    ui.delete_row(kList, 1);  // "link 2"
    ui.append_row(kList, {"5", "t", "link 5", "", ""});
    EXPECT_EQ(clicked(3), "link 3");
    EXPECT_EQ(clicked(4), "link 4");
    EXPECT_EQ(clicked(0), "(none)");  // deleted: nothing is selected
    EXPECT_EQ(clicked(2), "(none)");

    ui.take_changes();  // the window caught up: its rows are the store's again
    EXPECT_EQ(clicked(3), "link 5");

    ui.delete_all_rows(kList);
    ui.append_row(kList, {"1", "t", "new", "", ""});
    EXPECT_EQ(clicked(0), "(none)");  // the row clicked was cleared away
}

// The store against the straightforward way: plain ResultRows, a changed flag per row and
// a scan of every row at each take. Random writes from both lists, texts with zero bytes,
// high bytes and 70,000-byte titles; every take must hand over the same events and the
// same changed rows, and replaying them must rebuild the store's rows byte for byte.
class ReferenceStore {
  public:
    struct List {
        std::vector<ResultRow> rows;
        std::vector<bool> changed;
        std::vector<ListEvent> events;
    };
    List lists[2];

    void append(int l, ResultRow row) {
        lists[l].rows.push_back(std::move(row));
        lists[l].changed.push_back(true);
        lists[l].events.push_back({ListEvent::Kind::Insert, static_cast<int>(lists[l].rows.size()) - 1});
    }
    void insert(int l) {
        append(l, {});
        lists[l].changed.back() = false;
    }
    void set(int l, int row, ResultColumn column, const Text& text) {
        if (row < 0 || row >= static_cast<int>(lists[l].rows.size())) return;
        Text& cell = lists[l].rows[row].cell(column);
        if (cell == text) return;
        cell = text;
        lists[l].changed[row] = true;
    }
    void mark(int l, int row, LinkState state, const Text& note) {
        if (row < 0 || row >= static_cast<int>(lists[l].rows.size())) return;
        ResultRow& r = lists[l].rows[row];
        if (r.link_state == link_state_text(state) && r.link_note == note) return;
        r.link_state = link_state_text(state);
        r.link_note = note;
        lists[l].changed[row] = true;
    }
    void remove(int l, int row) {
        if (row < 0 || row >= static_cast<int>(lists[l].rows.size())) return;
        lists[l].rows.erase(lists[l].rows.begin() + row);
        lists[l].changed.erase(lists[l].changed.begin() + row);
        lists[l].events.push_back({ListEvent::Kind::Remove, row});
    }
    void clear(int l) {
        lists[l] = {};
        lists[l].events.push_back({ListEvent::Kind::Clear, 0});
    }
    // Every flagged row, found by scanning them all.
    std::vector<std::pair<int, ResultRow>> take(int l, std::vector<ListEvent>& events) {
        std::vector<std::pair<int, ResultRow>> updates;
        for (std::size_t r = 0; r < lists[l].rows.size(); ++r)
            if (lists[l].changed[r]) {
                lists[l].changed[r] = false;
                updates.emplace_back(static_cast<int>(r), lists[l].rows[r]);
            }
        events = std::move(lists[l].events);
        lists[l].events.clear();
        return updates;
    }
};

Text random_text(std::mt19937& random) {
    static const Text kSamples[] = {
        "", "1", "?", Text("a\0b", 3), "\xB0\xD9\xB6\xC8", "\xFF\x80\x00\x7F", "http://pan.baidu.com/s/1abc"};
    switch (random() % 8) {
        case 0:
            return Text(70000 + random() % 3, static_cast<char>(random() % 256));
        case 1: {
            Text t(random() % 40, '\0');
            for (char& c : t) c = static_cast<char>(random() % 256);
            return t;
        }
        default:
            return kSamples[random() % std::size(kSamples)];
    }
}

TEST(ControlServicesDifferential, TakesTheSameChangesAsScanningEveryRow) {
    const ControlId ids[2] = {ControlId::FullResultList, ControlId::FilteredResultList};
    std::mt19937 random(2024);
    ControlServices ui;
    ReferenceStore reference;
    std::vector<SharedRow> mirror[2];  // the window's rows, rebuilt from the takes
    for (int step = 0; step < 6000; ++step) {
        const int l = static_cast<int>(random() % 2);
        const ControlId list = ids[l];
        const int rows = static_cast<int>(reference.lists[l].rows.size());
        const int row =
            rows == 0 ? 0 : static_cast<int>(random() % (rows + 2)) - 1;  // one out of range each side
        switch (random() % 12) {
            case 0:
            case 1: {
                ResultRow r{random_text(random), random_text(random), random_text(random),
                            random_text(random), random_text(random)};
                EXPECT_EQ(ui.append_row(list, r), rows);
                reference.append(l, std::move(r));
                break;
            }
            case 2:
                EXPECT_EQ(ui.insert_row(list), rows);
                reference.insert(l);
                break;
            case 3:
            case 4:
            case 5: {
                const auto column = static_cast<ResultColumn>(random() % kResultColumnCount);
                const Text text = random_text(random);
                ui.set_cell_text(list, row, column, text);
                reference.set(l, row, column, text);
                break;
            }
            case 6: {
                const auto state = static_cast<LinkState>(random() % 4);
                const Text note = random_text(random);
                ui.mark_link(list, row, state, note);
                reference.mark(l, row, state, note);
                break;
            }
            case 7:
            case 8:
                ui.delete_row(list, row);
                reference.remove(l, row);
                break;
            case 9:
                if (random() % 25 == 0) {
                    ui.delete_all_rows(list);
                    reference.clear(l);
                }
                break;
            case 10: {
                std::vector<SharedRow> batch;
                for (int i = static_cast<int>(random() % 4); i > 0; --i) {
                    ResultRow r{random_text(random), random_text(random), random_text(random), "", ""};
                    batch.emplace_back(r);
                    reference.append(l, std::move(r));
                }
                EXPECT_EQ(ui.append_rows(list, std::move(batch)), rows);
                break;
            }
            default: {
                ControlChanges changes = ui.take_changes();
                for (int i = 0; i < 2; ++i) {
                    std::vector<ListEvent> events;
                    const auto expected = reference.take(i, events);
                    ASSERT_EQ(changes.list_events[i].size(), events.size()) << step;
                    for (std::size_t e = 0; e < events.size(); ++e) {
                        ASSERT_EQ(changes.list_events[i][e].kind, events[e].kind) << step;
                        ASSERT_EQ(changes.list_events[i][e].row, events[e].row) << step;
                    }
                    ASSERT_EQ(changes.row_updates[i].size(), expected.size()) << step;
                    for (std::size_t u = 0; u < expected.size(); ++u) {
                        ASSERT_EQ(changes.row_updates[i][u].row, expected[u].first) << step;
                        ASSERT_EQ(changes.row_updates[i][u].cells.unpack(), expected[u].second) << step;
                    }
                    // Replayed as the window does, the takes give the store's rows.
                    for (const ListEvent& e : events) {
                        if (e.kind == ListEvent::Kind::Insert) mirror[i].emplace_back();
                        if (e.kind == ListEvent::Kind::Remove) mirror[i].erase(mirror[i].begin() + e.row);
                        if (e.kind == ListEvent::Kind::Clear) mirror[i].clear();
                    }
                    for (RowUpdate& u : changes.row_updates[i]) mirror[i][u.row] = std::move(u.cells);
                    ASSERT_EQ(mirror[i].size(), reference.lists[i].rows.size());
                    for (std::size_t r = 0; r < mirror[i].size(); ++r)
                        ASSERT_EQ(mirror[i][r].unpack(), reference.lists[i].rows[r]) << step << " row " << r;
                }
            }
        }
    }
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(ui.rows(ids[l]), reference.lists[l].rows);
        std::vector<ResultRow> visited;
        ui.visit_rows(ids[l], [&](int, const SharedRow& row) { visited.push_back(row.unpack()); });
        EXPECT_EQ(visited, reference.lists[l].rows);
    }
}

// A row's texts come back byte for byte, whatever they hold, and a changed copy leaves
// the row it came from as it was.
TEST(SharedRowTest, KeepsEveryTextByteForByte) {
    const ResultRow row{"12", Text("ti\0tle", 6), "", "\xFF", Text(100000, '\x81')};
    const SharedRow packed(row);
    EXPECT_EQ(packed.unpack(), row);
    EXPECT_EQ(packed.cell(ResultColumn::Title), row.title);
    EXPECT_EQ(packed.cell(ResultColumn::LinkState), "\xFF");
    EXPECT_EQ(SharedRow().unpack(), ResultRow());
    EXPECT_EQ(SharedRow(ResultRow{}), SharedRow());

    SharedRow copy = packed;
    const SharedRow changed = copy.with_cell(ResultColumn::Link, "http://a");
    copy = SharedRow();
    EXPECT_EQ(packed.unpack(), row);
    ResultRow expected = row;
    expected.link = "http://a";
    EXPECT_EQ(changed.unpack(), expected);
    EXPECT_EQ(changed.with_link("2", "").state(), LinkState::Gone);
    EXPECT_FALSE(changed == packed);
}

}  // namespace
}  // namespace tolvani
