// The main window's choice controls as plain values. Every decision that
// reads or writes a control (settings file, profiles, command building)
// works on these structs, so it can be tested without a window; the widgets
// are only bound to them.
#pragma once

#include <QString>
#include <QStringList>

namespace varnello {

// A drop-down list: its items and the selected index (-1: none). Selecting an
// index the list does not have leaves no item selected, as a list box does.
struct TComboBoxState {
    QStringList Items;
    int ItemIndex = -1;

    QString Text() const { return ItemIndex >= 0 && ItemIndex < Items.size() ? Items.at(ItemIndex) : QString(); }
    void SetItemIndex(int index) { ItemIndex = index >= 0 && index < Items.size() ? index : -1; }
    int Count() const { return int(Items.size()); }
    // Index of the item whose text equals text exactly, -1 when none.
    int IndexOf(const QString& text) const { return int(Items.indexOf(text)); }
};

// An editable combo box: the text the user typed or picked and the items
// its drop-down list offers.
struct TEditComboBoxState {
    QStringList Items;
    QString Text;
};

// A position control with a range (track bar, up-down button): a position
// outside the range is moved onto its nearest end.
struct TRangeState {
    int Min = 0;
    int Max = 0;
    int Position = 0;

    void SetPosition(int value) { Position = value < Min ? Min : (value > Max ? Max : value); }
};

} // namespace varnello
